// Whether the mail program is known to show no window at all.
#pragma once

namespace platform::outlook {
class Application;
}

// True only when both counts of open windows, explorers and item windows,
// are read as nought. A count that cannot be read is no count of nought:
// taken for one, it would keep the add-in from an open window, or end the
// hub under it.
bool KnownToShowNoWindow(platform::outlook::Application& application);
