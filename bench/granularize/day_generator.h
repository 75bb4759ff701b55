// Generated days of slots and e-mail records for the benchmark and the demo:
// lines as tlwatch and the e-mail capture add-in write them, with realistic
// keys (applications, windows, documents, addresses, mail subjects).
#pragma once

#include <cstdint>
#include <string>

struct GeneratedDay {
  int64_t start = 8 * 3600 + 30 * 60;  // seconds since midnight of the first slot
  int slots = 5000;
  bool oneSecondSlots = false;  // every slot one second long, each unlike the one before
  unsigned seed = 1;
};

// Writes the day's slot file (pipe form, one line per slot) and, when
// emailPath is not empty, its e-mail record file. Returns the end time of
// the last slot.
int64_t writeGeneratedDay(const GeneratedDay& day, const std::string& slotsPath, const std::string& emailPath);

// Appends `count` one-second slots from `start` on to a slot file (the
// sampler's writes while the granularizer follows the file).
void appendGeneratedSlots(const std::string& slotsPath, int64_t start, int count, unsigned seed);
