// How a failure reads in the host's messages: the description, and the
// error number where the failing call carried one ("... (error 287)"), so a
// script's expected failures show which error they met.
#pragma once

#include <exception>
#include <string>

namespace platform::host {

std::string FailureText(const std::exception& error);

}  // namespace platform::host
