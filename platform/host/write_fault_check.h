// The system's writes on disk (platform/win/write_faults.h) failed by the
// session's `fail` rules, counted and listed with the calls into the object
// model: `fail File Write from=3` fails the third file write of the
// session, `fail Hive Rename` every move of a new hive file into place.
// A step fails with the errno given as number= (5 EIO, 28 ENOSPC, ...),
// else as a full disk does (ENOSPC), a sync as a failing disk does (EIO).
#pragma once

#include <functional>

#include "platform/win/write_faults.h"

namespace platform::outlook {
class FaultInjector;
}

namespace platform::host {

// `faults` gives the session's rules, or null once the session has ended.
platform::win::WriteCheck WriteCheckOf(std::function<platform::outlook::FaultInjector*()> faults);

}  // namespace platform::host
