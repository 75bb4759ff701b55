// A log sink that keeps the lines written to it, for tests that check what
// a class traced.
#pragma once

#include <string>
#include <vector>

#include "addin-shared/log_sink.h"

class RecordingLog : public LogSink {
 public:
  void Out(const std::string& context, const std::string& text) override {
    lines.push_back(context + " " + text);
  }
  std::vector<std::string> lines;
};
