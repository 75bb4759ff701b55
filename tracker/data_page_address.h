// The address of the user's page on the Tallynet web service. A "%s" in the
// "Display URL" setting stands for the user's upload id, which is escaped so
// that it can only ever fill one path or query field.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "common/version.h"

TV_VERSION_RECORD(data_page_address_h)

namespace tracker {

// The address used when "Display URL" is absent or empty.
std::string defaultDataPageAddress();

// Writes one byte of a text that goes into an address: bytes that an address
// gives a meaning to, control characters and bytes from 128 up as "%" and two
// upper-case hexadecimal digits; letters, digits and - . _ ! ' ( ) * as they
// are.
void urlEscape(unsigned char byte, std::ostream& out);

// `displayUrl` with its first "%s" replaced by the escaped user id; the rest
// of the address is copied unchanged. Without "%s" the address as it is.
// Empty when the address needs a user id and `userId` is empty.
std::optional<std::string> dataPageAddress(const std::string& displayUrl, const std::string& userId);

}  // namespace tracker
