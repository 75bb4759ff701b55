// The items a project assignment could not change, named to the user once
// the operation the user started has ended. An operation that runs inside
// another (the selected items after the ticked ones, the activities after
// the meetings) adds to the list of the one that started first.
//
// Outlook's thread only.
#pragma once

#include <string>
#include <vector>

class UnchangedItems {
 public:
  // Joins the list `running` points to, or starts one there. Nothing is
  // told once `silenced` is set (the add-in ended during the operation).
  UnchangedItems(UnchangedItems*& running, const bool& silenced);
  ~UnchangedItems();
  UnchangedItems(const UnchangedItems&) = delete;
  UnchangedItems& operator=(const UnchangedItems&) = delete;

  void Add(std::string subject);
  // The list started here, when it holds an item: a message box naming
  // each. A joined list leaves the telling to the one that started it.
  void Tell();

 private:
  UnchangedItems*& running_;
  const bool& silenced_;
  UnchangedItems* list_;
  std::vector<std::string> subjects_;
};
