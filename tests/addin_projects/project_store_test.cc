#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/win/registry_faults.h"
#include "platform/win/write_faults.h"
#include "tests/addin_projects/fake_projects_hub.h"
#include "tests/addin_shared/add_in_environment.h"

namespace {

using registry = platform::win::registry::WriteFault;

class ProjectStoreTest : public AddInEnvironment {
 protected:
  std::string Value(const std::string& name) { return RegistryDataText(hub_.utils.GetRegistryValue(name)); }
  void Store(const std::string& xml) { hub_.utils.SetRegistryValue("ProjectXML", xml); }
  // A fresh manager loading what the registry holds.
  void Load(bool new_version = false) {
    hub_.mNewVersion = new_version;
    hub_.manager.Terminate();
    hub_.manager = std::move(*FakeProjectsHub::MakeManager());
    hub_.manager.Initialize(&hub_, nullptr, nullptr, &hub_.log);
    hub_.manager.InitProjects();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    hub_.manager.GetProjects(names, false, false, false);
    return names;
  }
  static std::string Element(const std::string& name, const std::string& precedence = "2",
                             const std::string& subject_rule = "") {
    return "<project><name>" + name + "</name><subjrules>" + subject_rule +
           "</subjrules><peoplerules></peoplerules><notsubjrules></notsubjrules><precedence>" + precedence +
           "</precedence><bcmbillable>False</bcmbillable></project>";
  }
  bool Logged(const std::string& text) {
    for (const auto& line : hub_.log.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  FakeProjectsHub hub_;
};

TEST_F(ProjectStoreTest, NewVersionLoadsTheDefaultsInNameOrder) {
  Load(true);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Critical", "Other", "Personal", "Supportive", "Wish"}));
  EXPECT_EQ(Value("Project List"), "Critical|Other|Personal|Supportive|Wish");
  EXPECT_EQ(Value("ProjectXML").rfind(
                "<project><name>Critical</name><subjrules></subjrules><peoplerules></peoplerules><notsubjrules>"
            "</notsubjrules><precedence>2</precedence><bcmbillable>False</bcmbillable></project>|<project>",
                0),
            0u);
  EXPECT_FALSE(hub_.manager.GetProjectBillableRule("critical"));
}

TEST_F(ProjectStoreTest, EmptyStoreOnALaterStartStaysEmpty) {
  Load(false);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(Value("ProjectXML"), "");
  EXPECT_EQ(Value("Project List"), "");
}

TEST_F(ProjectStoreTest, EveryTextSurvivesAFlushAndALoad) {
  Load();
  const std::string name = "R&D <\"Q'3\"> &amp; ünï";
  const std::string rule = "\"a|b\", x & y, <tag>, 'quoted', a line\r\nand a return\r alone";
  ASSERT_EQ(hub_.manager.UpdateorAddProject(name, rule, "no|t", "ann|bob", "1", true, false), "");
  EXPECT_EQ(Value("ProjectXML").find('|'), Value("ProjectXML").size() - 1);  // only the separator
  Load();
  EXPECT_EQ(Names(), std::vector<std::string>{name});
  EXPECT_EQ(hub_.manager.GetProjectSubRule(name), rule);
  EXPECT_EQ(hub_.manager.GetProjectNotSubRule(name), "no|t");
  EXPECT_EQ(hub_.manager.GetProjectPeopleRule(name), "ann|bob");
  EXPECT_EQ(hub_.manager.GetProjectPrecedence(name), "1");
  EXPECT_TRUE(hub_.manager.GetProjectBillableRule(name));
}

TEST_F(ProjectStoreTest, ListsAreInPrecedenceThenFoldedNameOrder) {
  Store(Element("C") + "|" + Element("b", "1") + "|" + Element("a", "5") + "|" + Element("Émile", "3") + "|" +
        Element("zed", "3") + "|");
  Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "C", "zed", "Émile"}));
  EXPECT_EQ(Value("Project List"), "b|a|C|zed|Émile");
  EXPECT_EQ(hub_.manager.GetProjectPrecedence("A"), "2");
  EXPECT_NE(Value("ProjectXML").find("<name>a</name><subjrules></subjrules><peoplerules></peoplerules>"
                                     "<notsubjrules></notsubjrules><precedence>2</precedence>"),
            std::string::npos);
}

TEST_F(ProjectStoreTest, ABadPieceIsKeptAsItStandsAndTheRestLoads) {
  struct Case {
    const char* what;
    std::string piece;
  } cases[] = {
      {"empty", ""},
      {"not well-formed", "<project><name>X</name>"},
      {"refused by the DOM", "<!DOCTYPE p [<!ENTITY e 'x'>]><project><name>&e;</name></project>"},
      {"other root", "<task><name>X</name></task>"},
      {"no name", "<project><subjrules>x</subjrules></project>"},
      {"reserved name", Element("No Project")},
      {"blank name", Element("  ")},
      {"name loaded already", Element("FIRST", "1")},
      {"binary", "\x01\xFF<>\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(Element("first") + "|" + c.piece + "|" + Element("Last"));  // the last without its "|"
    hub_.log.lines.clear();
    Load();
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "Last"}));
    EXPECT_EQ(Value("Project List"), "first|Last");
    // An empty piece holds nothing to keep.
    const std::string kept = c.piece.empty() ? "" : c.piece + "|";
    EXPECT_EQ(Value("ProjectXML"), Element("first") + "|" + kept + Element("Last") + "|");
    EXPECT_TRUE(Logged(c.piece.empty() ? "skipped empty piece" : "kept piece"));
  }
}

TEST_F(ProjectStoreTest, StoredValuesLoadWholeAndKeepWhatCannotBeRead) {
  // A value written before "|" was escaped in rules, and pieces no store
  // can take, each with the projects loaded, a rule read back and the value
  // the first start stores. The halves of a bare "|" read as one project,
  // which is then stored escaped; what still does not read stays in place.
  const std::string unreadable = "<project><name>X<name><subjrules>a|b</subjrules></project>";
  struct Case {
    const char* what;
    std::string stored;
    std::vector<std::string> names;
    std::string project, subject_rule;
    std::string loaded;
  } cases[] = {
      {"a bare | in a rule",
       Element("Old", "2", "budget|plan, \"q|r\"") + "|" + Element("Next") + "|",
       {"Next", "Old"}, "Old", "budget|plan, \"q|r\"",
       Element("Next") + "|" + Element("Old", "2", "budget&#124;plan, &quot;q&#124;r&quot;") + "|"},
      {"a bare | in the last element, without its closing |",
       Element("First") + "|" + Element("Old", "1", "a|b"),
       {"Old", "First"}, "Old", "a|b",
       Element("Old", "1", "a&#124;b") + "|" + Element("First") + "|"},
      {"garbage between two good elements",
       Element("A") + "|not a project|" + Element("B") + "|",
       {"A", "B"}, "B", "",
       Element("A") + "|not a project|" + Element("B") + "|"},
      {"garbage first",
       "<junk/>|" + Element("A") + "|",
       {"A"}, "A", "",
       "<junk/>|" + Element("A") + "|"},
      {"an unreadable element with a bare |: both halves stay",
       Element("A") + "|" + unreadable + "|" + Element("B") + "|",
       {"A", "B"}, "A", "",
       Element("A") + "|" + unreadable + "|" + Element("B") + "|"},
      {"an element left open does not swallow the next one",
       "<project><name>Open</name>|" + Element("B", "2", "b") + "|",
       {"B"}, "B", "b",
       "<project><name>Open</name>|" + Element("B", "2", "b") + "|"},
      {"a healed element whose name is taken stays whole",
       Element("A") + "|" + Element("a", "2", "x|y") + "|",
       {"A"}, "A", "",
       Element("A") + "|" + Element("a", "2", "x|y") + "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Store(c.stored);
    Load();
    EXPECT_EQ(Names(), c.names);
    EXPECT_EQ(hub_.manager.GetProjectSubRule(c.project), c.subject_rule);
    EXPECT_EQ(Value("ProjectXML"), c.loaded);
    // A save after an edit elsewhere writes the kept pieces again; "Zz"
    // sorts last, so it lands at the end.
    ASSERT_EQ(hub_.manager.UpdateorAddProject("Zz", "z", "", "", "2", false, false), "");
    EXPECT_EQ(Value("ProjectXML"), c.loaded + Element("Zz", "2", "z") + "|");
    // The next start reads the same and writes nothing.
    hub_.log.lines.clear();
    Load();
    EXPECT_FALSE(Logged("SetRegistryValue")) << c.what;
  }
}

// Each flush writes every project as it now stands, the one just changed
// and those it wrote before.
TEST_F(ProjectStoreTest, EveryFlushWritesEachProjectAsItStands) {
  Load();
  auto& manager = hub_.manager;
  const struct {
    const char* change;
    std::function<void()> edit;
    std::string xml;
  } steps[] = {
      {"two added", [&] { manager.UpdateorAddProject("A", "a", "", "", "2", false, false);
                          manager.UpdateorAddProject("B", "b", "", "", "2", false, false); },
       Element("A", "2", "a") + "|" + Element("B", "2", "b") + "|"},
      {"a rule learned", [&] { manager.UpdateorAddProjectRule("B", "c", ""); },
       Element("A", "2", "a") + "|" + Element("B", "2", "b,c") + "|"},
      {"a precedence changed", [&] { manager.UpdateorAddProject("B", "b,c", "", "", "1", false, false); },
       Element("B", "1", "b,c") + "|" + Element("A", "2", "a") + "|"},
      {"one deleted, one added in its place", [&] { manager.DeleteProject("A");
                                                    manager.UpdateorAddProject("A", "d", "", "", "2", false, false); },
       Element("B", "1", "b,c") + "|" + Element("A", "2", "d") + "|"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.edit();
    EXPECT_EQ(Value("ProjectXML"), step.xml);
  }
}

TEST_F(ProjectStoreTest, KeptPiecesIgnoreMatchingAndOutliveTheProjectBeforeThem) {
  Store(Element("A", "2", "budget") + "|budget|" + Element("B", "2", "plan") + "|");
  hub_.log.lines.clear();
  Load();
  EXPECT_EQ(hub_.manager.WhatProject("budget", ""), "A");
  EXPECT_EQ(hub_.manager.WhatProject("budget plan", ""), "A");
  hub_.manager.DeleteProject("A");
  int kept_lines = 0;
  for (const auto& line : hub_.log.lines) kept_lines += line.find("kept piece") != std::string::npos;
  EXPECT_EQ(kept_lines, 1);  // at the load, not at every flush
  EXPECT_EQ(hub_.manager.WhatProject("budget", ""), "No Project");
  EXPECT_EQ(Value("ProjectXML"), Element("B", "2", "plan") + "|budget|");
  Load();
  EXPECT_EQ(Value("ProjectXML"), Element("B", "2", "plan") + "|budget|");
  EXPECT_EQ(Names(), std::vector<std::string>{"B"});
}

TEST_F(ProjectStoreTest, NamesWithBlanksAtEitherEndWriteNothingAtAStartThatChangesNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {" lead"}, {"trail "}, {" both "}, {" a", "mid", "z "},
  };
  for (const auto& names : cases) {
    SCOPED_TRACE(names.front());
    hub_.utils.DeleteRegistryValue("ProjectXML");
    hub_.utils.DeleteRegistryValue("Project List");
    Load();
    std::string list;
    for (const std::string& name : names) {
      hub_.manager.UpdateorAddProject(name, "", "", "", "2", false, false);
    }
    std::vector<std::string> loaded = Names();
    for (const std::string& name : loaded) list += (list.empty() ? "" : "|") + name;
    hub_.log.lines.clear();
    Load();
    EXPECT_EQ(Names(), loaded);
    EXPECT_FALSE(Logged("SetRegistryValue"));
    // tlwatch reads the list as the registry holds it: trimmed at its ends.
    size_t first = list.find_first_not_of(' ');
    EXPECT_EQ(Value("Project List"), list.substr(first, list.find_last_not_of(' ') - first + 1));
  }
}

TEST_F(ProjectStoreTest, NamesThatMeanNothingSpecialLoadLikeAnyOther) {
  Store(Element("None") + "|" + Element("Unknown") + "|<project><name>Bare</name></project>|");
  Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bare", "None", "Unknown"}));
  EXPECT_EQ(hub_.manager.GetProjectSubRule("Bare"), "");  // a missing element is "", never "None"
}

TEST_F(ProjectStoreTest, AnOperationThatChangesNothingWritesNothing) {
  Load(true);
  int refreshes = hub_.explorer_refreshes;
  hub_.log.lines.clear();
  hub_.manager.UpdateorAddProject("critical", "", "", "", "2", false, false);  // same fields
  hub_.manager.UpdateorAddProject("Wish", "x", "", "", "1", false, true);      // addOnly, exists
  hub_.manager.DeleteProject("Nothing");
  EXPECT_FALSE(hub_.manager.UpdateorAddProjectRule("Nothing|Else", "x", ""));
  EXPECT_EQ(hub_.explorer_refreshes, refreshes);
  for (const auto& line : hub_.log.lines) EXPECT_EQ(line.find("SetRegistryValue"), std::string::npos) << line;
  // A second start over the same values rewrites nothing either.
  hub_.log.lines.clear();
  Load(true);
  for (const auto& line : hub_.log.lines) EXPECT_EQ(line.find("SetRegistryValue"), std::string::npos) << line;
}

TEST_F(ProjectStoreTest, ARefusedWriteKeepsTheOldValuesAndTheNextChangeWritesBoth) {
  Load(true);
  platform::win::registry::SetWriteFault(registry::kBeforeRename);
  hub_.manager.UpdateorAddProject("Acme", "budget", "", "", "1", false, false);
  platform::win::registry::SetWriteFault(registry::kNone);
  EXPECT_EQ(Value("Project List"), "Critical|Other|Personal|Supportive|Wish");
  EXPECT_EQ(Names().front(), "Acme");  // the lists keep the change
  EXPECT_TRUE(Logged("SetRegistryValue error"));
  hub_.manager.DeleteProject("Wish");
  EXPECT_EQ(Value("Project List"), "Acme|Critical|Other|Personal|Supportive");
  EXPECT_NE(Value("ProjectXML").find("<name>Acme</name><subjrules>budget</subjrules>"), std::string::npos);
}

// An edit whose write is refused says so; the lists keep it, and the same
// edit asked for again (nothing left to change) writes it.
TEST_F(ProjectStoreTest, AnEditThatCannotBeStoredSaysSoAndIsStoredWhenAskedAgain) {
  const std::string not_stored = "The project settings could not be saved.";
  const struct {
    const char* what;
    std::function<std::string(TallyvaneProjectManager&)> edit;
    std::string list;
  } cases[] = {
      {"update", [](auto& m) { return m.UpdateorAddProject("Wish", "wiki", "", "", "2", false, false); },
       "Critical|Other|Personal|Supportive|Wish"},
      {"add", [](auto& m) { return m.UpdateorAddProject("Acme", "", "", "", "1", false, false); },
       "Acme|Critical|Other|Personal|Supportive|Wish"},
      {"delete", [](auto& m) { return m.DeleteProject("Wish"); }, "Critical|Other|Personal|Supportive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Store("");
    Load(true);
    const std::string before = Value("ProjectXML");
    for (registry fault : {registry::kWritingNewFile, registry::kBeforeRename}) {
      platform::win::registry::SetWriteFault(fault);
      EXPECT_EQ(c.edit(hub_.manager), not_stored);
      EXPECT_EQ(c.edit(hub_.manager), not_stored);  // asked again: still refused
      platform::win::registry::SetWriteFault(registry::kNone);
      EXPECT_EQ(Value("ProjectXML"), before);
    }
    EXPECT_EQ(c.edit(hub_.manager), "");
    EXPECT_EQ(Value("Project List"), c.list);
    EXPECT_EQ(c.edit(hub_.manager), "");  // stored: nothing to write
  }
}

// A change whose write was refused, put back: the lists are what the
// registry holds again (writing nothing, the explorers' lists refilled), and
// a later change stores without it. A change that was stored stays.
TEST_F(ProjectStoreTest, PutBackDropsOnlyAChangeThatCouldNotBeStored) {
  const std::string defaults = "Critical|Other|Personal|Supportive|Wish";
  const struct {
    const char* what;
    std::function<std::string(TallyvaneProjectManager&)> edit;
    bool refused;
    std::string names;  // after the put back
    std::string wish_rule;
  } cases[] = {
      {"add refused", [](auto& m) { return m.UpdateorAddProject("Acme", "budget", "", "", "1", false, false); },
       true, defaults, ""},
      {"update refused", [](auto& m) { return m.UpdateorAddProject("Wish", "wiki", "", "", "1", false, false); },
       true, defaults, ""},
      {"delete refused", [](auto& m) { return m.DeleteProject("Wish"); }, true, defaults, ""},
      {"add stored", [](auto& m) { return m.UpdateorAddProject("Acme", "budget", "", "", "1", false, false); },
       false, "Acme|" + defaults, ""},
      {"update stored", [](auto& m) { return m.UpdateorAddProject("Wish", "wiki", "", "", "2", false, false); },
       false, defaults, "wiki"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Store("");
    Load(true);
    if (c.refused) platform::win::registry::SetWriteFault(registry::kBeforeRename);
    c.edit(hub_.manager);
    platform::win::registry::SetWriteFault(registry::kNone);
    const std::string xml = Value("ProjectXML");
    const std::string list = Value("Project List");
    const int refreshes = hub_.explorer_refreshes;
    hub_.manager.PutBackStoredProjects();
    EXPECT_EQ(Value("ProjectXML"), xml);
    EXPECT_EQ(Value("Project List"), list);
    EXPECT_EQ(hub_.explorer_refreshes, refreshes + (c.refused ? 1 : 0));
    std::string names;
    for (const std::string& name : Names()) names += (names.empty() ? "" : "|") + name;
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(hub_.manager.GetProjectSubRule("Wish"), c.wish_rule);
    // A later change stores the lists as put back, with itself.
    EXPECT_EQ(hub_.manager.UpdateorAddProject("Other", "notes", "", "", "2", false, false), "");
    EXPECT_EQ(Value("Project List"), c.names);
    EXPECT_NE(Value("ProjectXML").find("<name>Other</name><subjrules>notes</subjrules>"), std::string::npos);
    EXPECT_EQ(Value("ProjectXML").find("<name>Acme</name>") != std::string::npos, c.names != defaults);
  }
}

// An edit whose write was refused, then a project added or a rule learned
// elsewhere: the registry takes that change on what it held, as if the edit
// had never been made. A put back then drops the edit and keeps the
// change; the edit asked again stores the two together.
TEST_F(ProjectStoreTest, AChangeMadeElsewhereIsStoredWithoutAnEditThatCouldNotBeStored) {
  using Change = std::function<std::string(TallyvaneProjectManager&)>;
  const struct {
    const char* what;
    Change edit;
  } edits[] = {
      {"add", [](auto& m) { return m.UpdateorAddProject("Acme", "budget", "", "", "1", false, false); }},
      {"update", [](auto& m) { return m.UpdateorAddProject("Wish", "wiki", "", "", "1", false, false); }},
      {"delete", [](auto& m) { return m.DeleteProject("Wish"); }},
  };
  const struct {
    const char* what;
    Change change;
  } elsewhere[] = {
      {"a rule learned", [](auto& m) { return m.UpdateorAddProjectRule("Other", "notes", "") ? "" : "-"; }},
      {"a project learned", [](auto& m) { return m.UpdateorAddProjectRule("Zed", "notes", "") ? "" : "-"; }},
      {"a project set", [](auto& m) { return m.UpdateorAddProject("Zed", "", "", "", "2", false, true); }},
      {"a project set that is there",
       [](auto& m) { return m.UpdateorAddProject("Critical", "", "", "", "2", false, true); }},
  };
  const Change later = [](auto& m) { return m.UpdateorAddProject("Personal", "home", "", "", "2", false, false); };
  // The registry after `changes`, made on the defaults and each stored.
  auto stored_after = [&](std::vector<Change> changes) {
    Store("");
    Load(true);
    for (const Change& change : changes) change(hub_.manager);
    return std::make_pair(Value("ProjectXML"), Value("Project List"));
  };
  for (const auto& e : edits) {
    for (const auto& other : elsewhere) {
      SCOPED_TRACE(std::string(e.what) + ", then " + other.what);
      const auto without_edit = stored_after({other.change});
      const auto with_edit = stored_after({other.change, e.edit});
      const auto with_later = stored_after({other.change, later});
      for (const bool put_back : {true, false}) {
        Store("");
        Load(true);
        platform::win::registry::SetWriteFault(registry::kBeforeRename);
        EXPECT_EQ(e.edit(hub_.manager), "The project settings could not be saved.");
        platform::win::registry::SetWriteFault(registry::kNone);
        EXPECT_EQ(other.change(hub_.manager), "");
        EXPECT_EQ(std::make_pair(Value("ProjectXML"), Value("Project List")), without_edit);
        if (put_back) {
          hub_.manager.PutBackStoredProjects();
          std::string names;
          for (const std::string& name : Names()) names += (names.empty() ? "" : "|") + name;
          EXPECT_EQ(names, without_edit.second);
          EXPECT_EQ(later(hub_.manager), "");  // stores the change kept, not the edit
          EXPECT_EQ(std::make_pair(Value("ProjectXML"), Value("Project List")), with_later);
        } else {
          EXPECT_EQ(e.edit(hub_.manager), "");  // asked again: stored with the change
          EXPECT_EQ(std::make_pair(Value("ProjectXML"), Value("Project List")), with_edit);
        }
      }
    }
  }
}

// A rule learned whose write was refused is no edit of the user's: the
// next change, made anywhere, stores it with itself.
TEST_F(ProjectStoreTest, ARuleLearnedThatCouldNotBeStoredIsStoredByTheNextChange) {
  const struct {
    const char* what;
    std::function<void(TallyvaneProjectManager&)> next;
  } nexts[] = {
      {"a project set that is there", [](auto& m) { m.UpdateorAddProject("Critical", "", "", "", "2", false, true); }},
      {"another rule learned", [](auto& m) { m.UpdateorAddProjectRule("Zed", "plans", ""); }},
      {"an edit", [](auto& m) { m.UpdateorAddProject("Personal", "home", "", "", "2", false, false); }},
  };
  const std::string learned = Element("Other", "2", "notes");
  for (const auto& n : nexts) {
    SCOPED_TRACE(n.what);
    Store("");
    Load(true);
    platform::win::registry::SetWriteFault(registry::kBeforeRename);
    EXPECT_TRUE(hub_.manager.UpdateorAddProjectRule("Other", "notes", ""));
    platform::win::registry::SetWriteFault(registry::kNone);
    EXPECT_EQ(Value("ProjectXML").find(learned), std::string::npos);
    n.next(hub_.manager);
    EXPECT_NE(Value("ProjectXML").find(learned), std::string::npos);
  }
}

// The registry's hive moves refused by number, from the next one on
// (counting from 1), as a disk would refuse them.
class HiveMovesRefused {
 public:
  explicit HiveMovesRefused(std::set<int> refused) {
    platform::win::SetWriteCheck([this, refused](std::string_view kind, std::string_view member) {
      platform::win::WriteCheckAnswer answer;
      if (kind == "Hive" && member == "Rename" && refused.count(++moves_) != 0) answer.error = ENOSPC;
      return answer;
    });
  }
  ~HiveMovesRefused() { platform::win::SetWriteCheck(nullptr); }

 private:
  int moves_ = 0;
};

// A new project whose first, second, or second and third registry write is
// refused: both values stay as they were, or when the second value and
// putting the first back are both refused, the projects are stored and the
// user is told that only tlwatch's menu lags. The next start loads what
// the message said, and the same save asked again stores both.
TEST_F(ProjectStoreTest, BothValuesChangeTogetherOrTheMessageSaysWhichDidNot) {
  const std::string not_stored = "The project settings could not be saved.";
  const std::string menu_behind =
      "The project settings were saved, but the project menu of the activity tracker could not be updated.";
  const std::string names_before = "Critical|Other|Personal|Supportive|Wish";
  const std::string names_after = "Acme|" + names_before;
  const struct {
    std::set<int> refused;
    std::string message;
    bool loaded_next;  // the next start has Acme
  } cases[] = {
      {{1}, not_stored, false},
      {{2}, not_stored, false},
      {{2, 3}, menu_behind, true},
      {{3}, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.refused));
    Store("");
    Load(true);
    const std::string xml_before = Value("ProjectXML");
    auto save = [&] { return hub_.manager.UpdateorAddProject("Acme", "budget", "", "", "1", false, false); };
    {
      HiveMovesRefused refused(c.refused);
      EXPECT_EQ(save(), c.message);
    }
    EXPECT_EQ(Value("Project List"), c.message.empty() ? names_after : names_before);
    const bool acme_stored = Value("ProjectXML") != xml_before;
    EXPECT_EQ(acme_stored, c.loaded_next);
    if (c.message == not_stored) {
      EXPECT_EQ(save(), "");  // asked again: both written
      EXPECT_EQ(Value("Project List"), names_after);
      EXPECT_NE(Value("ProjectXML"), xml_before);
    }
    Load();
    EXPECT_EQ(Names().front() == "Acme", c.loaded_next || c.message == not_stored);
    EXPECT_EQ(Value("Project List"), Names().front() == "Acme" ? names_after : names_before);
  }
}

TEST_F(ProjectStoreTest, AFlushAskedForDuringAFlushWritesNothing) {
  Load();
  int nested = 0;
  hub_.on_refresh = [&] {
    if (nested++ == 0) hub_.manager.UpdateorAddProject("Inner", "", "", "", "2", false, false);
  };
  hub_.manager.UpdateorAddProject("Outer", "", "", "", "2", false, false);
  EXPECT_EQ(Value("Project List"), "Outer");  // the inner add is in the lists, not yet stored
  EXPECT_EQ(Names(), (std::vector<std::string>{"Inner", "Outer"}));
}

}  // namespace
