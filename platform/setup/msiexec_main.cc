/*
 * Passes the words after the program name to RunMsiexec with the standard streams, and returns its
 * installer result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "platform/setup/msiexec.h"

int main(int argc, char** argv) {
  return platform::setup::RunMsiexec(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
