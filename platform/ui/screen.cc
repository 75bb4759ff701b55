/*
 * Tracks live forms, each with a counter stamp of when it last came to the front, and holds
 * harness actions keyed by form name and pump number. OpenForms orders the visible forms by that
 * stamp. RunPumpActions is called from a form's pump and runs and removes the actions that are
 * due.
 */
#include "platform/ui/screen.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/ui/form.h"

namespace platform::ui {
namespace {

struct Scheduled {
  std::string form_name;
  int k;
  PumpAction action;
};

// Every live form with the moment it last came to the front.
std::map<Form*, uint64_t>& forms() {
  static std::map<Form*, uint64_t> f;
  return f;
}

uint64_t& clock() {
  static uint64_t c = 0;
  return c;
}

std::vector<Scheduled>& scheduled() {
  static std::vector<Scheduled> s;
  return s;
}

}  // namespace

void Register(Form* form) { forms()[form] = 0; }
void Unregister(Form* form) { forms().erase(form); }
// Each call takes the next counter value, so the form shown most recently has the largest stamp
// and comes last in OpenForms.
void MarkShown(Form* form) { forms()[form] = ++clock(); }

std::vector<Form*> OpenForms() {
  std::vector<std::pair<uint64_t, Form*>> shown;
  for (auto [form, at] : forms()) {
    if (form->Visible()) shown.emplace_back(at, form);
  }
  std::sort(shown.begin(), shown.end());
  std::vector<Form*> out;
  for (auto [at, form] : shown) out.push_back(form);
  return out;
}

Form* FindOpenForm(const std::string& name_or_caption) {
  auto open = OpenForms();
  // Walks from the back, so when two open forms share a caption the one in front is returned.
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if ((*it)->Name() == name_or_caption || (*it)->Caption() == name_or_caption) return *it;
  }
  return nullptr;
}

void AtPump(const std::string& form_name, int k, PumpAction action) {
  scheduled().push_back({form_name, k, std::move(action)});
}

void ClearPumpActions() { scheduled().clear(); }

void RunPumpActions(Form& form) {
  // Taken out before running: an action may schedule another or pump again.
  std::vector<Scheduled> due;
  auto& all = scheduled();
  for (auto it = all.begin(); it != all.end();) {
    // Matches by name and by the form's current count; an action whose pump number has already
    // passed is never run.
    if (it->form_name == form.Name() && it->k == form.PumpCount()) {
      due.push_back(std::move(*it));
      it = all.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& s : due) s.action(form);
}

}  // namespace platform::ui
