/*
 * Runs the registry tool on the words after the program name, with answers on standard output and
 * errors on standard error, and exits with its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "platform/win/tools/reg/reg_command.h"

int main(int argc, char** argv) {
  return platform::win::tools::RunRegCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
