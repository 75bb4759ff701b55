// The mail program's own controls and bars as this stand-in has them: the
// built-in controls that Controls.Add makes from an id, and the bar
// templates of explorer and item windows. Tests and the host edit copies of
// the templates (leave a control out, move it, plant a left-over one).
#pragma once

#include <optional>
#include <vector>

#include "platform/office/bar_spec.h"

namespace platform::office {

// Built-in ids the add-ins look for.
inline constexpr int kIdHelpButton = 984;         // "Standard": help
inline constexpr int kIdOpenSeries = 5497;        // explorer "Standard"
inline constexpr int kIdHelpMenu = 30010;         // "Menu Bar": the Help menu
inline constexpr int kIdSaveAndClose = 1975;      // item "Standard"
inline constexpr int kIdPrint = 2521;
inline constexpr int kIdDelete = 478;
inline constexpr int kIdPreviousItem = 359;       // copyable pop-ups
inline constexpr int kIdNextItem = 360;

// The built-in control with that id, or nothing.
std::optional<ControlSpec> BuiltInControl(int id);

// Explorer bars: "Menu Bar" (&File, &Edit, &View, then Help 30010) and
// "Standard" (5497, then 984).
std::vector<BarSpec> ExplorerBarsTemplate();

// Item-window bars: "Menu Bar" and "Standard" (1975, 2521, 478, 359, 360,
// 984).
std::vector<BarSpec> InspectorBarsTemplate();

}  // namespace platform::office
