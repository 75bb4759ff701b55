// Writes a generated working day: demo_day SLOTS_FILE EMAIL_FILE [SLOTS].
#include <cstdlib>
#include <iostream>

#include "bench/granularize/day_generator.h"

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::cerr << "usage: granularize_demo_day SLOTS_FILE EMAIL_FILE [SLOTS]" << std::endl;
    return 1;
  }
  GeneratedDay day;
  // atoi gives 0 for a non-numeric argument, so the day has no slots and its end equals its start;
  // the start time and seed keep GeneratedDay's defaults.
  if (argc > 3) day.slots = std::atoi(argv[3]);
  int64_t end = writeGeneratedDay(day, argv[1], argv[2]);
  std::cout << day.slots << " slots from " << day.start << " to " << end << " seconds after midnight" << std::endl;
  return 0;
}
