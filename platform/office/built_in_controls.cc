/*
 * Builds the built-in controls from a fixed catalogue and assembles the explorer and item-window
 * bar templates from it by id. Make gives each control a face id equal to its id, and
 * BuiltInControl hands out copies of catalogue entries. Each template call returns fresh copies,
 * so callers can edit them without touching the catalogue.
 */
#include "platform/office/built_in_controls.h"

namespace platform::office {
namespace {

ControlSpec Make(int type, int id, const char* caption, std::vector<ControlSpec> children = {}) {
  ControlSpec c;
  c.type = type;
  c.id = id;
  c.face_id = id;
  c.caption = caption;
  c.children = std::move(children);
  return c;
}

// Built once on first use and kept until exit; callers get a reference, never a copy of the table.
const std::vector<ControlSpec>& Catalogue() {
  static const std::vector<ControlSpec> controls = {
      Make(kControlButton, kIdHelpButton, "Help"),
      Make(kControlButton, kIdOpenSeries, "Open Series"),
      Make(kControlButton, kIdSaveAndClose, "&Save and Close"),
      Make(kControlButton, kIdPrint, "&Print"),
      Make(kControlButton, kIdDelete, "&Delete"),
      Make(kControlPopup, kIdPreviousItem, "Previous Item",
           {Make(kControlButton, 3571, "Previous Item"), Make(kControlButton, 3572, "First Item")}),
      Make(kControlPopup, kIdNextItem, "Next Item",
           {Make(kControlButton, 3573, "Next Item"), Make(kControlButton, 3574, "Last Item")}),
      Make(kControlPopup, 30002, "&File", {Make(kControlButton, 3575, "&Close")}),
      Make(kControlPopup, 30003, "&Edit", {Make(kControlButton, 3576, "&Undo")}),
      Make(kControlPopup, 30004, "&View", {Make(kControlButton, 3577, "&Reading Pane")}),
      Make(kControlPopup, kIdHelpMenu, "&Help", {Make(kControlButton, kIdHelpButton, "Help")}),
  };
  return controls;
}

BarSpec Bar(const char* name, std::vector<int> ids) {
  BarSpec bar;
  bar.name = name;
  bar.built_in = true;
  // Each id passed here must be a top-level catalogue entry, since the optional is dereferenced
  // unchecked; the copy includes any pop-up children.
  for (int id : ids) bar.controls.push_back(*BuiltInControl(id));
  return bar;
}

}  // namespace

std::optional<ControlSpec> BuiltInControl(int id) {
  for (const auto& c : Catalogue()) {
    // Only top-level entries are searched, so 3571 gives nothing, while 984 is found before the
    // Help menu's child of the same id.
    if (c.id == id) return c;
  }
  return std::nullopt;
}

std::vector<BarSpec> ExplorerBarsTemplate() {
  return {Bar("Menu Bar", {30002, 30003, 30004, kIdHelpMenu}),
          Bar("Standard", {kIdOpenSeries, kIdHelpButton})};
}

std::vector<BarSpec> InspectorBarsTemplate() {
  return {Bar("Menu Bar", {30002, 30003, 30004, kIdHelpMenu}),
          Bar("Standard", {kIdSaveAndClose, kIdPrint, kIdDelete, kIdPreviousItem, kIdNextItem,
                           kIdHelpButton})};
}

}  // namespace platform::office
