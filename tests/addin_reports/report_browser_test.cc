// The HTML report in a real browser: headless Chromium opens a report whose
// texts hold markup, quotes and an address with an apostrophe. The page
// must render (a screenshot), run nothing, ask for nothing outside its own
// file, log nothing to the console, and show the per-project totals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/addin_reports/report_fixture.h"
#include "tests/support/shell_quote.h"

namespace {

namespace fs = std::filesystem;
using platform::locale::FromParts;
using testing_support::ShellQuoted;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The browser's program, or "" when none is installed.
std::string FindChromium() {
  FILE* pipe = ::popen("command -v chromium || command -v chromium-browser", "r");
  if (pipe == nullptr) return "";
  char buffer[512] = {};
  std::string path = std::fgets(buffer, sizeof buffer, pipe) ? buffer : "";
  ::pclose(pipe);
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

// Requests the page itself made for anything but a local file: in the
// network log (one event a line) they carry the file page as their
// isolation key. The browser's own background requests carry none.
std::vector<std::string> PageRequestsLeavingTheFile(const std::string& net_log) {
  std::vector<std::string> found;
  std::istringstream lines(net_log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("\"network_isolation_key\":\"file://") == std::string::npos) continue;
    const size_t url = line.find("\"url\":\"");
    if (url != std::string::npos && line.compare(url + 7, 5, "file:") != 0) found.push_back(line);
  }
  return found;
}

// Lines the page wrote to the console (errors, refused loads).
std::vector<std::string> ConsoleLines(const std::string& browser_log) {
  std::vector<std::string> found;
  std::istringstream lines(browser_log);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(":CONSOLE") != std::string::npos) found.push_back(line);
  }
  return found;
}

class ReportBrowserTest : public ReportTest {};

TEST_F(ReportBrowserTest, ThePageRendersRunsNothingAndShowsTheTotals) {
  const std::string chromium = FindChromium();
  ASSERT_FALSE(chromium.empty()) << "chromium is not installed: scripts/install-deps.sh installs it";

  Activity(FromParts(2009, 1, 5, 9, 0, 0), 60, "<script>alert('x')</script>", "Word", "<b>bold</b> draft");
  Activity(FromParts(2009, 1, 5, 10, 0, 0), 90, "Apollo", "Firefox",
           "\"Launch\" notes at http://wiki.example/it's-here and 'quoted'");
  Meeting("Review <img src=http://example.com/x.png>", FromParts(2009, 1, 5, 14, 0, 0), 30, "Apollo");
  const Built built = Build(FromParts(2009, 1, 5), FromParts(2009, 1, 5), kReportByProject);
  ASSERT_FALSE(built.text.empty());

  const fs::path folder = fs::path(platform::win::SystemRoot()) / "browser";
  fs::create_directories(folder);
  const fs::path page = folder / "report.html", shot = folder / "report.png", net = folder / "net.json";
  std::ofstream(page, std::ios::binary) << built.text;
  const std::string command =
      ShellQuoted(chromium) + " --headless --no-sandbox --disable-gpu --no-first-run --disable-background-networking"
      " --host-resolver-rules='MAP * ~NOTFOUND' --enable-logging=stderr --log-level=0"
      " --user-data-dir=" + ShellQuoted((folder / "profile").string()) + " --log-net-log=" + ShellQuoted(net.string()) +
      " --window-size=1024,768 --screenshot=" + ShellQuoted(shot.string()) +
      " --dump-dom " + ShellQuoted("file://" + page.string()) + " 2>" + ShellQuoted((folder / "browser.log").string());
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string dom;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) dom.append(buffer, n);
  const int status = ::pclose(pipe);
  const std::string browser_log = ReadAll(folder / "browser.log");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << browser_log;

  EXPECT_EQ(ReadAll(shot).substr(0, 8), "\x89PNG\r\n\x1a\n") << browser_log;
  EXPECT_EQ(ConsoleLines(browser_log), std::vector<std::string>{});
  EXPECT_EQ(PageRequestsLeavingTheFile(ReadAll(net)), std::vector<std::string>{});

  // The browser's own reading of the page: texts as text, no element made
  // from them, the totals per project.
  EXPECT_EQ(dom.find("<script"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<img"), std::string::npos) << dom;
  EXPECT_EQ(dom.find("<b>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("&lt;script&gt;alert('x')&lt;/script&gt; - 1 hour 00 minutes"), std::string::npos) << dom;
  EXPECT_NE(dom.find("Apollo - 1 hour 30 minutes"), std::string::npos) << dom;
  EXPECT_NE(dom.find("Total time</td><td colspan=\"2\">2 hours 30 minutes"), std::string::npos) << dom;
  EXPECT_NE(dom.find("Apollo - 0 hours 30 minutes"), std::string::npos) << "the meeting's project: " << dom;
  EXPECT_NE(dom.find("&lt;b&gt;bold&lt;/b&gt; draft"), std::string::npos) << dom;
  EXPECT_NE(dom.find("Review &lt;img src=<a href=\"http://example.com/x.png\">http://example.com/x.png</a>&gt;"),
            std::string::npos)
      << dom;
  EXPECT_NE(dom.find("\"Launch\" notes at <a href=\"http://wiki.example/it\">"), std::string::npos) << dom;
}

}  // namespace
