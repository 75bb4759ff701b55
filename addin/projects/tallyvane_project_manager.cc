// TallyvaneProjectManager: the store's lists, its load and its flush.
#include "addin/projects/tallyvane_project_manager.h"

#include "addin-shared/guarded_steps.h"
#include "addin-shared/step_error.h"
#include "addin/core/tallyvane_strings.h"
#include "addin/core/tallyvane_utils.h"
#include "platform/locale/case_fold.h"

namespace {

// Store's answers for a refused flush and for one that wrote the projects but not the name list.
constexpr char kNotStored[] = "The project settings could not be saved.";
constexpr char kMenuNotStored[] =
    "The project settings were saved, but the project menu of the activity tracker could not be updated.";

}  // namespace

void TallyvaneProjectManager::Initialize(ProjectsHub* main, std::shared_ptr<platform::outlook::Application>,
                                         std::shared_ptr<platform::outlook::NameSpace> NSObject,
                                         LogSink* LogObj) {
  main_ = main;
  namespace_ = std::move(NSObject);
  log_ = LogObj;
  mTraceInfo = "TLProjectMan";
  // Cleared so that a manager that was terminated can be set up again.
  terminated_ = false;
  if (log_ != nullptr) log_->Out(mTraceInfo, "Initialize");
}

void TallyvaneProjectManager::Terminate() {
  namespace_.reset();
  log_ = nullptr;
  main_ = nullptr;
  step_label_.clear();
  terminated_ = true;
  // ProjectsChanged runs after terminated_ is set; the lists themselves are not cleared here.
  ProjectsChanged();
}

// The flush after loading writes back only the values that differ from what was read, such as the
// default projects parsed for an empty value.
void TallyvaneProjectManager::InitProjects() {
  if (terminated_) return;
  GuardedSteps steps(log_, mTraceInfo, "init projects error ", ":", step_label_);
  LoadStoredProjects(steps);
  FlushProjects();
}

void TallyvaneProjectManager::PutBackStoredProjects() {
  // Runs only when unstored_ is set, as after a failed flush. It drops the lists, the kept pieces
  // and the cached elements, then reloads what the registry holds.
  if (terminated_ || !unstored_) return;
  GuardedSteps steps(log_, mTraceInfo, "put back projects error ", ":", step_label_);
  steps.Trace("Put back stored projects");
  edit_unstored_ = false;
  for (ProjectList* list : {&mHighProjects, &mMediumProjects, &mLowProjects}) list->clear();
  kept_pieces_.clear();
  elements_.clear();
  ProjectsChanged();
  LoadStoredProjects(steps);
  steps.Run("refresh explorers", [&] { Required(main_).RefreshExplorers(); });
}

void TallyvaneProjectManager::LoadStoredProjects(GuardedSteps& steps) {
  std::string text;
  // stored_xml_ and stored_list_ keep what the registry holds, so StoreValue can skip identical
  // writes. When this step fails, text stays empty and the defaults may load.
  steps.Run("ReadLine", [&] {
    TallyvaneStrings& strings = Required(main_->Strings());
    TallyvaneUtils& utils = Required(main_->Utils());
    text = RegistryDataText(utils.GetRegistryValue(strings.mRegistryValueProjectXML));
    stored_xml_ = text;
    stored_list_ = RegistryDataText(utils.GetRegistryValue(strings.mRegistryValueProjectList));
  });
  ParseStoredProjects(steps, text);
}

void TallyvaneProjectManager::ParseStoredProjects(GuardedSteps& steps, const std::string& xml) {
  const TallyvaneStrings* strings = main_ != nullptr ? main_->Strings() : nullptr;
  const bool new_version = main_ != nullptr && main_->mNewVersion;
  steps.Trace("Init Projects " + xml + " new version? " + (new_version ? "True" : "False"));
  // The default projects are parsed only for an empty value, and only when the hub marks a new
  // version.
  const std::string& text =
      xml.empty() && strings != nullptr && new_version ? strings->mRegistryValueDefaultProjects : xml;
  steps.Run("parse", [&] {
    // Pieces are read in place: a huge value loads in time linear in it.
    std::string previous;
    // previous carries the folded name of the last project loaded, so each kept piece can be
    // written back after it.
    for (const StoredPiece& piece : ReadStore(text)) ParseProject(piece, previous);
  });
}

// Each piece ends one of three ways. A valid new name is added, and an empty piece is dropped.
// Anything else is kept as text: a parse problem, a refused name, or a name already loaded,
// compared case folded.
void TallyvaneProjectManager::ParseProject(const StoredPiece& piece, std::string& previous) {
  GuardedSteps steps(log_, mTraceInfo, "ParseProject error ", " ", step_label_);
  steps.Run([&] {
    const std::optional<StoredProject>& project = piece.parsed.project;
    std::string problem = piece.parsed.problem;
    if (project) {
      steps.Trace("project: " + project->name);
      if (piece.text.find('|') != std::string_view::npos) steps.Trace("read across a bare |: " + project->name);
      std::string refusal = ValidateProject(project->name);
      if (!refusal.empty()) {
        problem = refusal;
      } else if (FindProject(project->name) != nullptr) {
        problem = "name already loaded";
      } else {
        AddProject(*project);
        previous = platform::locale::FoldCase(project->name);
        return;
      }
    }
    if (piece.text.empty()) {
      steps.Trace("skipped empty piece");
      return;
    }
    // The projects before and after it load, and the piece itself goes
    // back into the value as it stands.
    kept_pieces_.push_back({previous, std::string(piece.text), project ? platform::locale::FoldCase(project->name) : ""});
    steps.Trace("kept piece (" + problem + "): " + std::string(piece.text));
  });
}

void TallyvaneProjectManager::AddProject(const StoredProject& stored) {
  if (log_ != nullptr) log_->Out(mTraceInfo, "AddProject called");
  auto project = std::make_unique<TallyvaneProject>();
  project->Initialize(log_, stored.name, stored.subject_rule, stored.people_rule, stored.not_subject_rule,
                      stored.precedence, stored.billable);
  AlphaAdd(GetList(stored.precedence), std::move(project));
}

// A folded name already in the list fails the step, for example "Alpha" after "alpha": the project
// is discarded and false is returned.
bool TallyvaneProjectManager::AlphaAdd(ProjectList& list, std::unique_ptr<TallyvaneProject> project) {
  GuardedSteps steps(log_, mTraceInfo, "PM AlphaAdd error ", ":", step_label_);
  bool added = false;
  steps.Run([&] {
    std::string key = platform::locale::FoldCase(project->GetName());
    if (list.count(key) != 0) {
      throw step_error::InvalidArgument("This key is already associated with an element of this collection");
    }
    steps.Trace("PM Addit: " + project->GetName());
    list.emplace(std::move(key), std::move(project));
    ProjectsChanged();
    added = true;
  });
  return added;
}

// Any text other than "1" and "3", including an empty one, files the project under Medium.
TallyvaneProjectManager::ProjectList& TallyvaneProjectManager::GetList(const std::string& precedence) {
  if (precedence == "1") return mHighProjects;
  if (precedence == "3") return mLowProjects;
  return mMediumProjects;
}

TallyvaneProject* TallyvaneProjectManager::FindProject(const std::string& name) {
  std::string key = platform::locale::FoldCase(name);
  for (ProjectList* list : {&mHighProjects, &mMediumProjects, &mLowProjects}) {
    auto found = list->find(key);
    if (found != list->end()) return found->second.get();
  }
  return nullptr;
}

std::vector<const TallyvaneProject*> TallyvaneProjectManager::InStoreOrder() const {
  std::vector<const TallyvaneProject*> projects;
  for (const ProjectList* list : {&mHighProjects, &mMediumProjects, &mLowProjects}) {
    for (const auto& [key, project] : *list) projects.push_back(project.get());
  }
  return projects;
}

// The XML starts with the kept pieces that have no previous project. Then each project, High then
// Medium then Low, adds its element, a "|" and the pieces that followed it. The names are joined
// by "|" in the same order. With projects A and B and one piece kept after A, the XML is A's
// element, "|", the piece, "|", B's element and "|", and the list is "A|B".
TallyvaneProjectManager::Flushed TallyvaneProjectManager::FlushProjects() {
  GuardedSteps steps(log_, mTraceInfo, "flush projects error ", ":", step_label_);
  steps.Trace("Flush Projects");
  // A refresh that leads back here (an explorer refilling its list) must
  // not write again while this flush runs; the running one tells.
  if (flushing_) return Flushed::kStored;
  flushing_ = true;
  Flushed flushed = Flushed::kRefused;
  steps.Run("write lines", [&] {
    TallyvaneStrings& strings = Required(main_->Strings());
    std::string list;
    std::string xml = KeptPiecesAfter("");
    std::map<const TallyvaneProject*, StoredElement> elements;
    for (const TallyvaneProject* p : InStoreOrder()) {
      xml += ElementOf(*p, elements);
      xml += '|';
      xml += KeptPiecesAfter(platform::locale::FoldCase(p->GetName()));
      if (!list.empty()) list += '|';
      list += p->GetName();
    }
    // A piece whose project has been deleted stays, at the end.
    for (const KeptPiece& kept : kept_pieces_) {
      if (!kept.previous.empty() && FindProject(kept.previous) == nullptr) xml += kept.text + '|';
    }
    elements_.swap(elements);
    // "ProjectXML", what the next start loads, goes first; the names follow
    // it, or it is put back: tlwatch's menu and the projects never tell two
    // stories, and a save the user is told failed is not loaded later.
    const std::string xml_before = stored_xml_;
    // If the XML is refused, nothing else is written and the result stays kRefused. If the list is
    // refused, the old XML is put back, leaving kRefused; if that write also fails, the result is
    // kNamesBehind, with the new XML stored beside the old list.
    if (!StoreValue(strings.mRegistryValueProjectXML, xml, stored_xml_)) return;
    if (StoreValue(strings.mRegistryValueProjectList, list, stored_list_)) {
      flushed = Flushed::kStored;
    } else if (!StoreValue(strings.mRegistryValueProjectXML, xml_before, stored_xml_)) {
      flushed = Flushed::kNamesBehind;
    }
  });
  // Any result but kStored marks the lists as not stored, which Store and PutBackStoredProjects
  // act on.
  unstored_ = flushed != Flushed::kStored;
  steps.Run("refresh explorers", [&] { Required(main_).RefreshExplorers(); });
  flushing_ = false;
  return flushed;
}

// Reuses the element text made for the same object at the last flush when all its stored fields
// are equal; otherwise it builds the text anew. Either way the entry lands in `kept`, which
// becomes the cache for the next flush.
std::string TallyvaneProjectManager::ElementOf(const TallyvaneProject& project,
                                               std::map<const TallyvaneProject*, StoredElement>& kept) {
  StoredProject stored{project.GetName(),          project.GetSubjectRule(), project.GetPeopleRule(),
                       project.GetNotSubjectRule(), project.GetPrecedence(),  project.GetBCMBillable()};
  // Compared whole: another project made later at the address of one
  // deleted is made anew.
  auto last = elements_.find(&project);
  StoredElement& element = kept[&project];
  if (last != elements_.end() && last->second.project == stored) {
    element = std::move(last->second);
  } else {
    element.text = ProjectElement(stored);
    element.project = std::move(stored);
  }
  return element.text;
}

std::string TallyvaneProjectManager::Store(bool changed) {
  // With no change and nothing pending, nothing is written. Otherwise the flush's result becomes a
  // message, which is empty on success or when a flush already running answers kStored.
  if (!changed && !unstored_) return "";
  switch (FlushProjects()) {
    case Flushed::kStored:
      return "";
    case Flushed::kNamesBehind:
      return kMenuNotStored;
    case Flushed::kRefused:
      break;
  }
  return kNotStored;
}

std::string TallyvaneProjectManager::StoreEdit(bool changed) {
  std::string message = Store(changed);
  edit_unstored_ = unstored_;
  return message;
}

// After an edit that could not be stored, `change` runs twice. First it runs on the lists reparsed
// from stored_xml_, which are then stored, then on the edited lists again, so it must work on
// either set. unstored_ stays true because the edited lists still differ from the registry. The
// message tells only of the first store.
std::string TallyvaneProjectManager::StoreBeside(GuardedSteps& steps, const std::function<bool()>& change) {
  if (!edit_unstored_ || flushing_) return Store(change());
  steps.Trace("Store beside an unstored edit");
  // The lists with the unstored edit wait here while the lists the
  // registry holds take the change and are stored; then those go.
  ProjectList high, medium, low;
  std::vector<KeptPiece> kept;
  auto swap_lists = [&] {
    mHighProjects.swap(high);
    mMediumProjects.swap(medium);
    mLowProjects.swap(low);
    kept_pieces_.swap(kept);
    elements_.clear();
    ProjectsChanged();
  };
  // The members now start empty while the edited lists wait in the locals. The second swap gives
  // them back, and the stored set is destroyed on return.
  swap_lists();
  ParseStoredProjects(steps, stored_xml_);
  const bool stored_changed = change();
  const std::string message = stored_changed ? Store(true) : "";
  swap_lists();
  const bool changed = change();
  unstored_ = true;
  if (stored_changed || changed) steps.Run("refresh explorers", [&] { Required(main_).RefreshExplorers(); });
  return message;
}

std::string TallyvaneProjectManager::KeptPiecesAfter(const std::string& previous) const {
  std::string pieces;
  for (const KeptPiece& kept : kept_pieces_) {
    // Compared exactly with the folded name; "" picks the pieces before the first project.
    if (kept.previous == previous) pieces += kept.text + '|';
  }
  return pieces;
}

bool TallyvaneProjectManager::StoreValue(const std::string& name, const std::string& text, std::string& stored) {
  // `stored` is what the registry holds, trimmed: compared with the text
  // untrimmed, a name with a blank at either end would be written anew at
  // every start.
  std::string written = RegistryStoredText(text);
  if (written == stored) return true;
  // A refused write keeps `stored` as it was, so the next flush tries again.
  if (!Required(main_->Utils()).SetRegistryValue(name, written)) return false;
  stored = written;
  return true;
}
