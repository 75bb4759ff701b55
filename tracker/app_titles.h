// What the window titles of the known office applications say about the
// document or mail in front. Pure functions over the title text, so that the
// extractors (appspecific.cc) only add the window queries around them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/version.h"

TV_VERSION_RECORD(app_titles_h)

namespace tracker {

// Slot keys and values in the order they are to be assigned.
using SlotKeys = std::vector<std::pair<std::string, std::string>>;

// The dashes that separate a title's parts. Positions count from 0; a dash in
// the very first position is never taken, so 0 means "none".
struct TitleDashes {
  size_t last = 0;
  size_t secondLast = 0;
};
TitleDashes findTitleDashes(const std::string& title);

// The text before a dash at `pos`: the character right before the dash
// (normally the blank of " - ") is left out. Empty for pos 0.
std::string textBeforeDash(const std::string& title, size_t pos);

// Word: either a document window (WordDocName, or WordDocView "false"), or
// Word acting as the mail program's e-mail editor, in which case
// `*emailEditor` is set and the keys are AppType 5, OutlookView,
// OutlookDirection and OutlookSubject (the caller adds AppName).
SlotKeys wordTitleKeys(const std::string& title, bool* emailEditor);

// Excel: ExcelDocName from "Microsoft Excel - <name>", else ExcelDocView "false".
SlotKeys excelTitleKeys(const std::string& title);

// PowerPoint: PPTDocName from "Microsoft PowerPoint - [<name>]", else
// PPTDocView "false".
SlotKeys powerPointTitleKeys(const std::string& title);

// Outlook: which of its windows the title belongs to, and the keys the title
// alone gives (OutlookView, and OutlookFolder or OutlookSubject). The reading
// pane's subject and the direction need the window itself.
enum class OutlookWindow { kMain, kMessage, kNeither };
struct OutlookTitle {
  OutlookWindow window = OutlookWindow::kNeither;
  SlotKeys keys;
};
OutlookTitle outlookTitleKeys(const std::string& title);

// The scheme-and-host part of a browser address ("http://host:8080" of
// "http://host:8080/path"), or empty when the first ':' is not followed by
// "//".
std::string baseUrlOf(const std::string& address);

}  // namespace tracker
