// The DDE client against simulated servers, as the tracker asks a browser
// for its address.
#include <gtest/gtest.h>

#include <string>

#include "platform/win/clock.h"
#include "platform/win/sim/sim.h"
#include "platform/win/sim/temp_desktop.h"
#include "platform/win/win32.h"

namespace {

using namespace platform::win;

class DdeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A manual clock fixed at one instant gives every test the same time.
    clock::UseManual(1710147600LL * 1000000);
    // Opens a client-only instance, and instance_ receives its id.
    ASSERT_EQ(DdeInitialize(&instance_, nullptr, APPCMD_CLIENTONLY, 0), static_cast<UINT>(DMLERR_NO_ERROR));
  }
  void TearDown() override { DdeUninitialize(instance_); }

  // The reply to firefox|WWW_GetWindowInfo|0xFFFFFFFF, or nullopt.
  std::optional<std::string> Request(UINT* error) {
    HSZ service = DdeCreateStringHandle(instance_, "firefox", CP_WINANSI);
    HSZ topic = DdeCreateStringHandle(instance_, "WWW_GetWindowInfo", CP_WINANSI);
    HSZ item = DdeCreateStringHandle(instance_, "0xFFFFFFFF", CP_WINANSI);
    HCONV conv = DdeConnect(instance_, service, topic, nullptr);
    // Requests the item as CF_TEXT with a 100 ms timeout, and gets null when there is no reply.
    HDDEDATA data = DdeClientTransaction(nullptr, 0, conv, item, CF_TEXT, XTYP_REQUEST, 100, nullptr);
    *error = DdeGetLastError(instance_);
    std::optional<std::string> reply;
    if (data != nullptr) {
      DWORD size = 0;
      LPBYTE bytes = DdeAccessData(data, &size);
      reply = std::string(reinterpret_cast<const char*>(bytes), size);
      DdeUnaccessData(data);
      DdeFreeDataHandle(data);
    }
    DdeDisconnect(conv);
    // Frees every string handle made above, whatever the outcome of the request.
    for (HSZ h : {service, topic, item}) DdeFreeStringHandle(instance_, h);
    return reply;
  }

  sim::TempDesktop desktop_;
  DWORD instance_ = 0;
};

TEST_F(DdeTest, RepliesOfSimulatedServers) {
  const std::string address = "\"http://host.test/path\",\"Title\",\"\"";
  struct Case {
    const char* name;
    bool server;
    bool silent;
    std::string reply;
    UINT error;
  };
  const Case cases[] = {
      {"normal", true, false, address, DMLERR_NO_ERROR},
      {"empty", true, false, "", DMLERR_NO_ERROR},
      {"over-long", true, false, std::string(5000, 'x'), DMLERR_NO_ERROR},
      {"silent server times out", true, true, "", DMLERR_DATAACKTIMEOUT},
      {"no server", false, false, "", DMLERR_NO_CONV_ESTABLISHED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removing the server first keeps a server from one case out of the next.
    sim::RemoveDdeServer("firefox", "WWW_GetWindowInfo");
    // The names differ in case from those requested, yet the server still answers.
    if (c.server) sim::AddDdeServer({"FireFox", "www_getwindowinfo", "0xffffffff", c.silent, c.reply});
    UINT error = 0;
    auto reply = Request(&error);
    // Only a present server that is not silent returns data.
    bool answers = c.server && !c.silent;
    ASSERT_EQ(reply.has_value(), answers);
    if (answers) {
      EXPECT_EQ(*reply, c.reply + '\0') << "CF_TEXT data ends with its zero";
    }
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(DdeTest, NullHandlesAndQueryString) {
  // A null conversation gives no data.
  EXPECT_EQ(DdeClientTransaction(nullptr, 0, nullptr, nullptr, CF_TEXT, XTYP_REQUEST, 100, nullptr), nullptr);
  EXPECT_FALSE(DdeDisconnect(nullptr));
  HSZ topic = DdeCreateStringHandle(instance_, "WWW_GetWindowInfo", CP_WINANSI);
  char buf[8];
  // With no buffer, the call returns the full length: "WWW_GetWindowInfo" has 17 characters.
  EXPECT_EQ(DdeQueryString(instance_, topic, nullptr, 0, CP_WINANSI), 17u);
  // An 8-byte buffer takes 7 characters plus the zero, and the call returns 7.
  EXPECT_EQ(DdeQueryString(instance_, topic, buf, sizeof buf, CP_WINANSI), 7u);
  EXPECT_STREQ(buf, "WWW_Get");
}

TEST_F(DdeTest, InitializeCanBeMadeToFail) {
  sim::SetDdeInitializeFails(true);
  DWORD other = 0;
  EXPECT_EQ(DdeInitialize(&other, nullptr, APPCMD_CLIENTONLY, 0), static_cast<UINT>(DMLERR_SYS_ERROR));
  // A failed DdeInitialize leaves the instance id at 0.
  EXPECT_EQ(other, 0u);
}

}  // namespace
