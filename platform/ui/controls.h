// The standard dialog controls: labels, lines, images, text boxes, check
// boxes, command buttons and the progress bar. (The combo box has a file of
// its own.) Code sets values freely; the User* calls are the harness's
// hand on the keyboard and mouse, and the only source of events.
#pragma once

#include <memory>
#include <string>

#include "platform/office/event_source.h"
#include "platform/office/picture.h"
#include "platform/ui/control.h"

namespace platform::ui {

using office::Event;

class Label : public Control {
 public:
  using Control::Control;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption) { caption_ = caption; }

 private:
  std::string caption_;
};

// A separator line; only its end points are recorded.
class Line : public Control {
 public:
  using Control::Control;
  void SetEnds(int x1, int y1, int x2, int y2) { Move(x1, y1, x2 - x1, y2 - y1); }
};

class Image : public Control {
 public:
  using Control::Control;
  const std::shared_ptr<const office::Picture>& Picture() const { return picture_; }
  void SetPicture(std::shared_ptr<const office::Picture> picture) { picture_ = std::move(picture); }

 private:
  std::shared_ptr<const office::Picture> picture_;
};

class TextBox : public Control {
 public:
  using Control::Control;
  const std::string& Text() const { return text_; }
  void SetText(const std::string& text) { text_ = text; }

  Event<> Change;
  // The user replaces the text by typing; raises Change.
  void UserType(const std::string& text);

 private:
  std::string text_;
};

class CheckBox : public Control {
 public:
  using Control::Control;
  static constexpr int kUnchecked = 0;
  static constexpr int kChecked = 1;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption) { caption_ = caption; }
  int Value() const { return value_; }
  void SetValue(int value) { value_ = value; }

  Event<> Click;
  // The user ticks or unticks the box; raises Click.
  void UserClick();

 private:
  std::string caption_;
  int value_ = kUnchecked;
};

class CommandButton : public Control {
 public:
  using Control::Control;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption) { caption_ = caption; }
  // The form's default button answers Enter, its cancel button Esc; one of
  // each per form, the last one set wins.
  bool Default() const;
  void SetDefault(bool on);
  bool Cancel() const;
  void SetCancel(bool on);

  Event<> Click;
  void UserClick();

 private:
  std::string caption_;
};

class ProgressBar : public Control {
 public:
  using Control::Control;
  int Min() const { return min_; }
  int Max() const { return max_; }
  int Value() const { return value_; }
  // Raise AutomationError 380 for a range or value out of order, as the
  // control does; every value set is recorded.
  void SetMin(int min);
  void SetMax(int max);
  void SetValue(int value);

 private:
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
};

}  // namespace platform::ui
