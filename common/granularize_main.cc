/*
 * Runs one granularizer run and maps how it ended to the result: a UsageRequested returns the
 * status it carries, a MessageError returns 1 and any other exception 2, and both of these are
 * reported on the trace and the standard error stream.
 */
#include <iostream>

#include "common/granularize.h"
#include "common/granularize_run.h"
#include "common/message_error.h"
#include "common/trace.h"

TV_VERSION_RECORD(granularize_main_cc)

namespace {

int runGranularizer(int argc, const char* const argv[], KeyTableChoice keyTable) {
  // Parsed before the trace scope opens, so a -v level is already set when it opens.
  GranularizeOptions options = parseGranularizeOptions(argc, argv);
  TRACE_FUNCTION("[granularize]", "granularize_main");
  GranularizeRun run(options, keyTable);
  run.start();
  while (run.pass()) run.pauseAfterPass();
  return 0;
}

int reportTermination(const std::string& text, int result) {
  try {
    TRACE_FUNCTION("[granularize]", "<catch>");
    TRACE(3, text);
  } catch (...) {
    // The report still reaches the standard error stream.
  }
  std::cerr << '\n' << text << std::endl;
  return result;
}

}  // namespace

int granularize_main(int argc, const char* const argv[], KeyTableChoice keyTable) {
  int result;
  try {
    result = runGranularizer(argc, argv, keyTable);
  } catch (const UsageRequested& usage) {
    result = usage.status;
  } catch (const MessageError& e) {
    result = reportTermination(std::string("*** Terminating with exception: ") + e.what(), 1);
  } catch (...) {
    result = reportTermination("*** Terminating with unknown exception", 2);
  }
  announceTermination();
  return result;
}
