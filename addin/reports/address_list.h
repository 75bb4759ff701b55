// A report's address setting as recipients: the registry may hold several
// addresses, written as the mail program's address line writes them,
// "Ann <a@b.org>; c@d.org", or as a mail's header does, "a@b.org, c@d.org".
// Each becomes a recipient of its own; as one, the whole text would be one
// address that no reader takes.
#pragma once

#include <string>
#include <vector>

// The addresses of `text`, split at each ";" outside a quoted name
// ("Lee; Ann" <a@b.org>) and an address's "<...>", and at each such ","
// but one that follows a name whose address is still to come (Doe, Ann
// <a@b.org>), each without the blanks around it; empty pieces are left
// out. A text without a separator is one address.
std::vector<std::string> AddressesOf(const std::string& text);
