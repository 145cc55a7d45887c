// The runtime lifecycle: the settings CEF receives, the sandbox switch, the
// log lines of a whole run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "CefUtil.h"
#include "ClientApp.h"
#include "TestSupport.h"
#include "standin_probe.h"

namespace {

using namespace ondrel::testing;

// A runtime without a profile gets a root_cache_path of its own, which goes
// when CEF does.
void expectPrivateRootGone(const std::string& root) {
  const std::filesystem::path path(root);
  EXPECT_TRUE(path.is_absolute()) << root;
  // Searching backwards from position 0 can match at 0 alone, so this asks whether the name starts
  // with the prefix. The process id in it tells the folders of several running programs apart.
  EXPECT_EQ(path.filename().string().rfind("cef-root-cache-" + std::to_string(::getpid()) + "-", 0),
            0u)
      << root;
  EXPECT_FALSE(std::filesystem::exists(path)) << root;
}

// An extraction directory as the program gives it, and the four paths CEF must receive for it.
struct PathsCase {
  const char* dir;
  const char* helper;
  const char* log;
  const char* resources;
  const char* locales;
};

// None of these folders exists, so CEF refuses to start each time and the
// cases can share one process.
TEST(CefUtil, ExtractionDirectoryPathsAndSettingsReachCef) {
  // The paths are joined as text: a slash at the end is not doubled, "/" gives "/helper.sh", and
  // an empty directory gives relative names. Nothing is normalised, so "/a//b/../c" keeps its
  // double slash and its dots.
  const PathsCase cases[] = {
      {"/opt/rt", "/opt/rt/helper.sh", "/opt/rt/debug.log", "/opt/rt/resources",
       "/opt/rt/resources/locales"},
      {"/opt/rt/", "/opt/rt/helper.sh", "/opt/rt/debug.log", "/opt/rt/resources",
       "/opt/rt/resources/locales"},
      {"/", "/helper.sh", "/debug.log", "/resources", "/resources/locales"},
      {"", "helper.sh", "debug.log", "resources", "resources/locales"},
      {"/a//b/../c", "/a//b/../c/helper.sh", "/a//b/../c/debug.log", "/a//b/../c/resources",
       "/a//b/../c/resources/locales"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dir);
    // The log folder does not exist either, so what is logged is looked for on stderr.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ondrel::CefUtil::initialize(c.dir));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(linesWith(errors, "CEF initialized").empty());

    auto seen = standin::probe::Settings();
    EXPECT_EQ(seen["browser_subprocess_path"], c.helper);
    EXPECT_EQ(seen["log_file"], c.log);
    EXPECT_EQ(seen["resources_dir_path"], c.resources);
    EXPECT_EQ(seen["locales_dir_path"], c.locales);

    // Everything else stays at CEF's defaults.
    EXPECT_EQ(seen["windowless_rendering_enabled"], "1");
    EXPECT_EQ(seen["log_severity"], "1");
    for (const char* name : {"no_sandbox", "multi_threaded_message_loop", "external_message_pump",
                             "remote_debugging_port", "command_line_args_disabled",
                             "persist_session_cookies", "log_items", "background_color"})
      EXPECT_EQ(seen[name], "0") << name;
    for (const char* name :
         {"cache_path", "user_agent", "locale", "framework_dir_path", "javascript_flags"})
      EXPECT_EQ(seen[name], "") << name;
    // A start that CEF refuses must clean up as well: the folder made for this attempt is gone
    // again when initialize() returns.
    expectPrivateRootGone(seen["root_cache_path"]);
  }
}

TEST(CefUtil, WithoutAFolderForItsOwnRootCefIsNotStarted) {
  TempDir dir;
  // Both places for the private folder are made to fail: the extraction directory "gone" was not
  // created, and neither was the folder TMPDIR now names. The error below lists them in the order
  // they were tried.
  ASSERT_EQ(::setenv("TMPDIR", dir.file("missing").c_str(), 1), 0);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ondrel::CefUtil::initialize(dir.file("gone")));
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_EQ(linesWith(errors, ":ERROR:").size(), 1u) << errors;
  EXPECT_NE(errors.find("cannot make a private folder for CEF's root_cache_path: " +
                        dir.file("gone") + ": No such file or directory; " + dir.file("missing") +
                        ": No such file or directory"),
            std::string::npos)
      << errors;
  EXPECT_TRUE(standin::probe::Settings().empty()) << "CEF was reached";
}

// A command line before the app has seen it, as separate arguments, and after, as one string.
struct SwitchCase {
  const char* processType;
  std::vector<std::string> argv;
  const char* expected;
};

TEST(ClientApp, AddsTheSandboxSwitchOnceInTheBrowserProcessOnly) {
  // An empty process type stands for the browser process. The switch counts as present with a
  // value too, so "=1" is left alone and not joined by a second one, and a renderer's line stays
  // as it was.
  const SwitchCase cases[] = {
      {"", {"prog"}, "prog --disable-seccomp-filter-sandbox"},
      {"",
       {"prog", "--disable-seccomp-filter-sandbox", "--x"},
       "prog --disable-seccomp-filter-sandbox --x"},
      {"",
       {"prog", "--disable-seccomp-filter-sandbox=1"},
       "prog --disable-seccomp-filter-sandbox=1"},
      {"renderer", {"prog", "--type=renderer"}, "prog --type=renderer"},
  };
  CefRefPtr<ondrel::ClientApp> app = new ondrel::ClientApp();
  for (const auto& c : cases) {
    // These pointers borrow from the strings in |c|, which outlive the parsing below.
    std::vector<const char*> argv;
    for (const auto& arg : c.argv)
      argv.push_back(arg.c_str());
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    line->InitFromArgv(static_cast<int>(argv.size()), argv.data());
    app->OnBeforeCommandLineProcessing(c.processType, line);
    EXPECT_EQ(line->GetCommandLineString().ToString(), c.expected);
  }
}

TEST(CefUtil, AWholeRunLogsEachStepAtInfo) {
  ExtractionDir dir;
  ASSERT_TRUE(ondrel::CefUtil::initialize(dir.path().string()));
  // CEF names a language whether asked or not.
  EXPECT_EQ(standin::probe::CommandLine(), "--lang=en-US --disable-seccomp-filter-sandbox");
  // Inside the extraction directory, while CEF runs.
  const std::string root = standin::probe::Settings()["root_cache_path"];
  EXPECT_EQ(std::filesystem::path(root).parent_path(), dir.path());
  EXPECT_TRUE(std::filesystem::is_directory(root));
  // The quit comes from another thread and may be posted before the loop runs or while it does;
  // the loop has to end in both cases.
  std::thread quitter([] { ondrel::CefUtil::quitMessageLoop(); });
  ondrel::CefUtil::runMessageLoop();  // Returns once the posted quit ran.
  quitter.join();
  // A single turn is still allowed between the end of the loop and the shutdown, and adds no line
  // to the five below.
  ondrel::CefUtil::doMessageLoopWork();
  ondrel::CefUtil::shutdown();
  expectPrivateRootGone(root);

  std::vector<std::string> ours;
  // The cut starts at ":INFO:", so the level is checked as well: without it find() gives npos,
  // substr() throws and the test fails.
  for (const auto& line : linesWith(dir.debugLog(), "CefUtil.cpp("))
    ours.push_back(line.substr(line.find(":INFO:")));
  // Fatal on purpose: the loop below indexes |texts| by the number of lines found, and a sixth
  // would read past its end.
  ASSERT_EQ(ours.size(), 5u) << dir.debugLog();
  const char* texts[] = {"CEF initialized", "running message loop...", "message loop ended",
                         "CEF shutdown...", "CEF shutdown complete..."};
  for (size_t i = 0; i < ours.size(); ++i)
    EXPECT_NE(ours[i].find(std::string("] ") + texts[i]), std::string::npos) << ours[i];
}

}  // namespace
