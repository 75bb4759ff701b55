// Command bars as plain data: the templates a host builds window bars from,
// the shared stored set of item-window bars, and snapshots for tests and
// the host's dumps. The live objects (command_bars.h) read and write these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/office/picture.h"

namespace platform::office {

// Control types of Controls.Add.
inline constexpr int kControlButton = 1;
inline constexpr int kControlComboBox = 4;
inline constexpr int kControlPopup = 10;

// Styles: a combo box's caption shown as a label; a button's icon and caption.
inline constexpr int kComboLabel = 1;
inline constexpr int kButtonIconAndCaption = 3;

// Id of every control that is not a built-in one.
inline constexpr int kCustomControlId = 1;

struct ControlSpec {
  int type = kControlButton;
  int id = kCustomControlId;
  int face_id = 0;
  std::string caption;
  std::string tag;
  std::string parameter;
  std::string tooltip_text;
  bool visible = true;
  bool enabled = true;
  bool begin_group = false;
  bool temporary = false;
  int width = 0;
  int style = 0;
  std::shared_ptr<const Picture> picture;  // buttons
  std::shared_ptr<const Picture> mask;
  std::string text;                        // combo boxes
  std::vector<std::string> list;
  int list_index = 0;                      // from 1; 0 = none
  std::vector<ControlSpec> children;       // pop-ups

  bool BuiltIn() const { return id != kCustomControlId; }
};

struct BarSpec {
  std::string name;
  bool visible = true;
  int position = 1;  // 1 = docked at the top
  bool built_in = false;
  std::vector<ControlSpec> controls;
  // Identity of a stored bar across the windows that show copies of it;
  // 0 until a live bar or the stored set gives it one.
  uint64_t key = 0;
};

// A key no bar has had yet in this process.
uint64_t NewBarKey();

}  // namespace platform::office
