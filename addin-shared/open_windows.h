// Reading the mail program's open windows, for both add-ins: whether it is
// known to show none, and reads of its window lists that one failed call
// does not defeat.
#pragma once

#include "addin-shared/guarded_steps.h"

namespace platform::outlook {
class Application;
}

// True only when both counts of open windows, explorers and item windows,
// are read as nought. A count that cannot be read is no count of nought:
// taken for one, it would keep the add-in from an open window, or end the
// hub under it.
bool KnownToShowNoWindow(platform::outlook::Application& application);

// Runs `read` in a step, and once more when it fails: a read that fails
// says nothing of what the mail program holds, and one failed call must not
// leave an open window unwatched or an item's property taken for none.
// False when both failed (each logged).
bool ReadAgainOnFailure(GuardedSteps& steps, FunctionRef<void()> read);
