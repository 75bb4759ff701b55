// Typing into a mail's own fields in its window, as the user does.
#pragma once

#include <string>

namespace platform::outlook {
class Inspector;
}

namespace platform::host {

// When the window shows a mail and `field` is Subject, To, Cc or Body:
// sets the mail's field (To and Cc as "a;b" lists of "Name <address>" or
// bare addresses), which fires PropertyChange with the field's name, and
// returns true. Otherwise changes nothing and returns false.
bool TypeIntoMail(platform::outlook::Inspector& inspector, const std::string& field, const std::string& text);

}  // namespace platform::host
