// The harness's view of every dialog form in the process: which are open,
// and actions scheduled for the k-th pump of a form (the user's press of a
// progress dialog's cancel button at its k-th Update).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class Form;

// Shown forms, back to front: the one last shown or brought to the front
// comes last.
std::vector<Form*> OpenForms();
// The front-most shown form with that design name or caption; null when
// none.
Form* FindOpenForm(const std::string& name_or_caption);

// Runs `action` when the form named `form_name` pumps for the `k`-th time
// (1-based, counted per form object), before the queued events run.
using PumpAction = std::function<void(Form&)>;
void AtPump(const std::string& form_name, int k, PumpAction action);
void ClearPumpActions();

// Used by Form.
void Register(Form* form);
void Unregister(Form* form);
void MarkShown(Form* form);
void RunPumpActions(Form& form);

}  // namespace platform::ui
