#include "tracker/dde_client.h"

#include <gtest/gtest.h>

#include "tracker_fixture.h"

namespace tracker_test {
namespace {

namespace sim = platform::win::sim;

class DdeClientTest : public TrackerTest {};

TEST_F(DdeClientTest, AddressFromTheBrowsersReply) {
  struct Case {
    std::string name;
    bool server, silent;
    std::string reply, url;
  } cases[] = {
      {"no browser", false, false, "", ""},
      {"normal", true, false, "\"http://host.example/path\",\"Title\",\"\"", "http://host.example/path"},
      {"empty reply", true, false, "", ""},
      {"address of 3,029", true, false, "\"http://host.example/" + std::string(3009, 'x') + "\",\"Title\",\"\"",
       "http://host.example/" + std::string(3009, 'x')},
      {"silent server", true, true, "", ""},
  };
  tracker::ddeInit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::RemoveDdeServer("firefox", "WWW_GetWindowInfo");
    if (c.server) sim::AddDdeServer({"firefox", "WWW_GetWindowInfo", "0xFFFFFFFF", c.silent, c.reply});
    EXPECT_EQ(tracker::ddeGetURL("firefox"), c.url);
  }
  tracker::ddeTerm();
  tracker::ddeTerm();  // a second end does nothing
}

TEST_F(DdeClientTest, NoClientNoAddress) {
  sim::AddDdeServer({"firefox", "WWW_GetWindowInfo", "0xFFFFFFFF", false, "\"http://host.example/\""});
  sim::SetDdeInitializeFails(true);
  tracker::ddeInit();
  EXPECT_EQ(tracker::ddeGetURL("firefox"), "");
  tracker::ddeTerm();
}

}  // namespace
}  // namespace tracker_test
