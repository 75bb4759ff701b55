// Registration and loading of an add-in library through its registration,
// against a private system root.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/office/add_in_loader.h"
#include "tests/platform_office/expect_error.h"

namespace platform::office {
namespace {

// Gives each test its own directory, made unique when mkdtemp fills in the XXXXXX, and points the
// system-root environment variable at it. The destructor clears the variable and deletes the
// directory with everything in it.
class AddInLoadingTest : public ::testing::Test {
 protected:
  AddInLoadingTest() {
    std::string pattern = (std::filesystem::temp_directory_path() / "addin_root_XXXXXX").string();
    // mkdtemp writes into the buffer it is given, so it gets the string's mutable data.
    root_ = mkdtemp(pattern.data());
    setenv("TALLYVANE_SYSROOT", root_.c_str(), 1);
  }
  ~AddInLoadingTest() override {
    unsetenv("TALLYVANE_SYSROOT");
    std::filesystem::remove_all(root_);
  }

  // The path of the built test library comes from the build as TEST_ADDIN_PATH.
  const std::string library_ = TEST_ADDIN_PATH;
  std::string root_;
};

TEST_F(AddInLoadingTest, ALibraryRegistersItselfAndLoadsThroughItsRegistration) {
  std::string why;
  // On failure, `why` holds the reason, and it is streamed into the assertion message.
  ASSERT_EQ(RegisterLibrary(library_, &why), ERROR_SUCCESS) << why;
  auto registered = RegisteredAddIns();
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].prog_id, "TestAddIn.Connect");
  EXPECT_EQ(registered[0].friendly_name, "Test add-in");
  EXPECT_EQ(registered[0].description, "An add-in the tests load");
  EXPECT_EQ(registered[0].load_behavior, kLoadAtStartup);
  // The registration stores the canonical path, not the path as it was given.
  EXPECT_EQ(registered[0].library, std::filesystem::canonical(library_).string());

  auto add_in = LoadRegisteredAddIn("TestAddIn.Connect");
  EXPECT_EQ(add_in->Instance()->ProgId(), "TestAddIn.Connect");
  Custom custom;
  auto& connection = add_in->Connection();
  // The calls follow the host's order from connection to shutdown, and each appends one line to
  // custom. The expected lines show kStartup as mode 1, the null application as "without
  // application", and kHostShutdown as mode 0.
  connection.OnConnection(nullptr, ConnectMode::kStartup, add_in->Instance(), custom);
  connection.OnAddInsUpdate(custom);
  connection.OnStartupComplete(custom);
  connection.OnBeginShutdown(custom);
  connection.OnDisconnection(RemoveMode::kHostShutdown, custom);
  EXPECT_EQ(custom, (Custom{"OnConnection TestAddIn.Connect mode 1 without application", "OnAddInsUpdate",
                            "OnStartupComplete", "OnBeginShutdown", "OnDisconnection mode 0"}));

  ASSERT_EQ(UnregisterLibrary(library_, &why), ERROR_SUCCESS) << why;
  EXPECT_TRUE(RegisteredAddIns().empty());
  // Once unregistered, the ProgID can no longer be loaded, and loading it raises kErrAutomation.
  EXPECT_EQ(ErrorNumberOf([] { LoadRegisteredAddIn("TestAddIn.Connect"); }), kErrAutomation);
}

TEST_F(AddInLoadingTest, LibrariesThatCannotServeAreRefusedWithAReason) {
  const std::string not_a_library = root_ + "/notes.txt";
  // The text file gives a path that exists but holds no library.
  std::FILE* f = std::fopen(not_a_library.c_str(), "w");
  std::fputs("not a library", f);
  std::fclose(f);
  struct Case {
    const char* name;
    AddInRegistration registration;
  } cases[] = {
      {"relative path", {"TestAddIn.Connect", "", "", 3, "libtest_addin.so"}},
      {"missing file", {"TestAddIn.Connect", "", "", 3, root_ + "/missing.so"}},
      {"not a library", {"TestAddIn.Connect", "", "", 3, not_a_library}},
      {"unknown ProgID", {"Other.Connect", "", "", 3, library_}},
  };
  // Each case must raise AutomationError with a description that names the ProgID, so the refusal
  // can be traced to its add-in.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      LoadAddIn(c.registration);
      ADD_FAILURE() << "loaded";
    } catch (const AutomationError& e) {
      EXPECT_NE(e.Description().find(c.registration.prog_id), std::string::npos) << e.Description();
    }
  }
}

TEST_F(AddInLoadingTest, RegistrationRefusesAProgIdOrPathThatCouldMisleadTheHost) {
  // A ProgID that holds "..\\", an empty ProgID and a relative library path are each refused with
  // ERROR_INVALID_PARAMETER. The check below confirms that none of them was registered.
  EXPECT_EQ(RegisterAddIn({"..\\Evil", "", "", 3, library_}), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegisterAddIn({"", "", "", 3, library_}), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegisterAddIn({"Relative.Connect", "", "", 3, "lib.so"}), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(RegisteredAddIns().empty());
}

}  // namespace
}  // namespace platform::office
