#include "common/getopt_local.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GetoptTest, ParsesByTheLocalRules) {
  struct Case {
    std::vector<const char*> args;  // after the program name
    std::string expected;           // each result as letter[=optarg], then "|" and the final optind
  };
  const Case cases[] = {
      {{}, "|1"},
      {{"-i", "-g", "10", "file"}, "i g=10 |4"},
      {{"-if"}, "i |2"},                   // no grouping
      {{"-g10", "5"}, "g=5 |3"},           // no attached value
      {{"-o", "-x"}, "o=-x |3"},           // a value may begin with '-'
      {{"-z", "-i"}, "? i |3"},
      {{"-", "-i"}, "? i |3"},
      {{"-:", "-i"}, "? i |3"},
      {{"file", "-i"}, "|1"},              // options end at the first file
      {{"", "-i"}, "|1"},
      {{"-g"}, "? |2"},                    // value missing at the end
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"granularize"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    getopt_local::GetoptState state;
    std::string seen;
    for (int letter; (letter = getopt_local::getopt(state, static_cast<int>(argv.size()), argv.data(), "ig:o:x:")) != -1;) {
      seen += static_cast<char>(letter);
      if (letter == 'g' || letter == 'o') seen += "=" + state.optarg;
      seen += " ";
    }
    seen += "|" + std::to_string(state.optind);
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(seen, c.expected);
  }
}

}  // namespace
