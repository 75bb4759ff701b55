/*
 * Turns a granularizer command line into GranularizeOptions, writing setting changes straight into
 * the global settings, the trace level and the clock offset as each option is read. A letter with
 * no case, a missing or out-of-range value, or a surplus file argument goes through
 * granularizeUsage, which writes the usage text and throws UsageRequested for granularize_main to
 * turn into the run's result.
 */
#include "common/granularize_options.h"

#include <iostream>
#include <string_view>

#include "common/getopt_local.h"
#include "common/settings.h"
#include "common/trace.h"
#include "common/utils.h"

TV_VERSION_RECORD(granularize_options_cc)

void granularizeUsage(std::ostream& err, int status) {
  // Defaults are read from the settings as they stand, so options parsed before the error show
  // their own values: with -g 10 -h, -g shows 10 (granuleSize 600 divided by 60).
  const GranularizerSettings& s = granularizerSettings;
  err << "Usage: granularize [options] [slotsfile]" << std::endl
      << " -k file : load key information from given file" << std::endl
      << " -e file : load extra information from given file" << std::endl
      << " -E key  : key to match up extra information with (default: " << s.extraInfoKey << ")" << std::endl
      << " -v n    : trace level (default: " << TraceOverall::instance().getLevel() << ")" << std::endl
      << " -g n : size of granules in minutes (default: " << s.granuleSize / 60 << ")" << std::endl
      << " -n n : maximum slots displayed per granule (default: " << s.maxSlotsPerGranule << ")" << std::endl
      << " -s n : number of secondary/detailed slots displayed per granule (default: "
      << s.secondSlotsPerGranule << ")" << std::endl
      << " -S l : level at and below which to display secondary slots (default: " << s.secondSlotsLevel << ")"
      << std::endl
      << " -x a,b,c,d : scaling factors for specificity levels (default: '" << s.specificityScaleFactor[0] << ","
      << s.specificityScaleFactor[1] << "," << s.specificityScaleFactor[2] << "," << s.specificityScaleFactor[3]
      << "')" << std::endl
      << " -t n : threshold for duration of slots (default: " << s.granuleCoveredThresholdPercent << "%)"
      << std::endl
      << " -m n : threshold for insignificant slots (default: " << s.granuleSlotInsignificantPercent << "%)"
      << std::endl
      << " -l l : specificity level (default: " << s.specificityLevel << ")" << std::endl
      << " -i   : include idle slots" << std::endl
      << " -f n : monitor for more information (every n seconds)" << std::endl
      << " -F n : maximum time to monitor for (in seconds)" << std::endl
      << " -D d : pretend now is actually given date/time (format '2006-06-30 15:45:21')" << std::endl
      << " -o f : send output to file named f; if %d included in name, it will be replaced by date" << std::endl
      << " -X K : provide name of a key that induces a deliberate crash" << std::endl;
  // Throwing rather than exiting lets granularize_main return the status, also in tlwatch's
  // thread.
  throw UsageRequested{status};
}

GranularizeOptions parseGranularizeOptions(int argc, const char* const argv[]) {
  GranularizerSettings& s = granularizerSettings;
  GranularizeOptions options;
  getopt_local::GetoptState parser;  // every run parses from the first argument
  // Options end at the first argument not starting with '-', so file arguments follow all options;
  // as getopt_local reads one letter per argument, -if is taken as -i alone.
  for (int letter; (letter = getopt_local::getopt(parser, argc, argv, "hv:k:g:n:e:E:t:f:F:D:o:im:l:X:s:S:x:")) != -1;) {
    const std::string& value = parser.optarg;
    switch (letter) {
      case 'v': TraceOverall::instance().setLevel(leadingInt(value)); break;
      case 'k': options.keyFileName = value; break;
      case 'g': {
        // The granule length divides every time: none of zero or less.
        int minutes = leadingInt(value);
        if (minutes <= 0) granularizeUsage();
        // Widened before multiplying: -g 40000000 gives 2,400,000,000 seconds, past the int range.
        s.granuleSize = int64_t{minutes} * 60;
        break;
      }
      case 'n': s.maxSlotsPerGranule = leadingInt(value); break;
      case 'e': options.extrasFileName = value; break;
      case 'E': s.extraInfoKey = value; break;
      case 't': s.granuleCoveredThresholdPercent = leadingInt(value); break;
      // An n of 0 or below leaves the run at a single pass, as monitoring needs n > 0.
      case 'f': options.monitorInterval = leadingInt(value); break;
      case 'F': options.monitorMaxTime = leadingInt(value); break;
      case 'D':
        if (!setTimeOffset(value)) granularizeUsage();
        break;
      case 'o': options.outputFileName = value; break;
      case 'i': s.dropIdle = false; break;
      case 'm': s.granuleSlotInsignificantPercent = leadingInt(value); break;
      case 'l': {
        // There are four levels, 0 to 3.
        int level = leadingInt(value);
        if (level < 0 || level > 3) granularizeUsage();
        s.specificityLevel = level;
        break;
      }
      case 'X': s.crashKey = value; break;
      case 's': s.secondSlotsPerGranule = leadingInt(value); break;
      case 'S': s.secondSlotsLevel = leadingInt(value); break;
      case 'x': readScaleFactors(value, s.specificityScaleFactor); break;
      default:
        // "--help" asks for the text itself, not a mistake: it goes where
        // the user reads, and the run has not failed.
        if (std::string_view(argv[parser.optind - 1]) == "--help") granularizeUsage(std::cout, 0);
        granularizeUsage();  // 'h', '?' and letters without a case
    }
  }
  // argc - optind counts the arguments left: granularize a b c gives 4 - 1 = 3, over the limit.
  if (argc - parser.optind > 2) granularizeUsage();
  // Only the first file argument is kept; without one, the run's start picks the day's
  // tracker_slots file.
  if (parser.optind < argc) options.slotsFileName = argv[parser.optind];
  return options;
}
