// CEF's user data folder and Chrome's process singleton on it: the default
// folder in the user's home, one process of a program per folder.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "TestSupport.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_cookie.h"

namespace {

namespace fs = std::filesystem;
using ondrel::testing::linesWith;
using ondrel::testing::readFile;
using ondrel::testing::TempDir;

// The second process of SecondProcess below reads its folder and what it
// should see from these.
constexpr char kRootVariable[] = "STANDIN_TEST_ROOT";
constexpr char kExpectVariable[] = "STANDIN_TEST_EXPECT";

bool startOn(const std::string& root, const std::string& log) {
  CefSettings settings;
  CefString(&settings.log_file) = log;
  CefString(&settings.root_cache_path) = root;
  return CefInitialize(CefMainArgs(), settings, nullptr, nullptr);
}

std::string hostName() {
  char name[HOST_NAME_MAX + 1] = {};
  ::gethostname(name, sizeof(name) - 1);
  return name;
}

std::string lockOf(const std::string& root) {
  char target[PATH_MAX];
  const ssize_t size = ::readlink((root + "/SingletonLock").c_str(), target, sizeof(target) - 1);
  return size < 0 ? "" : std::string(target, static_cast<size_t>(size));
}

// This test program again, as a second process of the same program on
// |root|; its standard output and whether its checks passed.
std::pair<std::string, bool> runSecondProcess(const std::string& root, const std::string& expect) {
  char self[PATH_MAX];
  const ssize_t size = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (size < 0)
    return {"", false};
  const std::string command = std::string(kRootVariable) + "='" + root + "' " + kExpectVariable +
                              "=" + expect + " '" + std::string(self, static_cast<size_t>(size)) +
                              "' --gtest_filter=ProcessSingleton.SecondProcess";
  FILE* child = ::popen(command.c_str(), "r");
  if (!child)
    return {"", false};
  std::string out;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), child)) > 0;)
    out.append(chunk, n);
  const int status = ::pclose(child);
  return {out, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// The second process's part; skipped when the test program runs alone.
TEST(ProcessSingleton, SecondProcess) {
  const char* root = std::getenv(kRootVariable);
  const char* expect = std::getenv(kExpectVariable);
  if (!root || !expect)
    GTEST_SKIP() << "the second process of another test";
  const bool started = startOn(root, std::string(root) + "/second.log");
  if (std::string(expect) == "start") {
    EXPECT_TRUE(started);
    EXPECT_EQ(CefGetExitCode(), CEF_RESULT_CODE_NORMAL_EXIT);
    CefShutdown();
  } else {
    EXPECT_FALSE(started);
    EXPECT_EQ(CefGetExitCode(), CEF_RESULT_CODE_NORMAL_EXIT_PROCESS_NOTIFIED);
    // CEF logs no error for this early exit.
    EXPECT_TRUE(linesWith(readFile(std::string(root) + "/second.log"), ":ERROR:").empty());
  }
}

TEST(ProcessSingleton, ASecondProcessOfTheProgramOnAHeldFolderExitsEarly) {
  TempDir dir;
  const std::string root = dir.file("root");
  ASSERT_TRUE(startOn(root, dir.file("debug.log")));
  EXPECT_EQ(lockOf(root), hostName() + "-" + std::to_string(::getpid()));

  const auto [said, passed] = runSecondProcess(root, "exit-early");
  EXPECT_TRUE(passed) << said;
  EXPECT_EQ(linesWith(said, "Opening in existing browser session.").size(), 1u) << said;
  EXPECT_EQ(lockOf(root), hostName() + "-" + std::to_string(::getpid()));

  CefShutdown();
  EXPECT_EQ(lockOf(root), "");  // Let go at shutdown.
  const auto [saidAfter, passedAfter] = runSecondProcess(root, "start");
  EXPECT_TRUE(passedAfter) << saidAfter;
}

TEST(ProcessSingleton, AnotherHostsLockRefusesAndAnEndedProcesssIsTakenOver) {
  TempDir dir;
  const std::string root = dir.file("root");
  fs::create_directories(root);
  ASSERT_EQ(::symlink("elsewhere.invalid-4242", (root + "/SingletonLock").c_str()), 0);
  EXPECT_FALSE(startOn(root, dir.file("debug.log")));
  EXPECT_EQ(CefGetExitCode(), CEF_RESULT_CODE_PROFILE_IN_USE);
  const std::string log = readFile(dir.file("debug.log"));
  EXPECT_EQ(linesWith(log,
                      "The profile appears to be in use by another Chromium process (4242) "
                      "on another computer (elsewhere.invalid).")
                .size(),
            1u)
      << log;

  const pid_t ended = ::fork();
  if (ended == 0)
    ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  fs::remove(root + "/SingletonLock");
  ASSERT_EQ(::symlink((hostName() + "-" + std::to_string(ended)).c_str(),
                      (root + "/SingletonLock").c_str()),
            0);
  ASSERT_TRUE(startOn(root, dir.file("debug.log")));
  EXPECT_EQ(lockOf(root), hostName() + "-" + std::to_string(::getpid()));
  CefShutdown();
}

class NoClient : public CefClient {
  IMPLEMENT_REFCOUNTING(NoClient);
};

// A failed start leaves no context: every call that needs one is a fault,
// DCHECK(false) << "context not valid" (libcef/browser/context.cc,
// browser_host_create.cc, request_context_impl.cc), fatal in a debug CEF
// as in the stand-in.
TEST(ProcessSingleton, AfterAFailedStartACallThatNeedsCefsContextEndsTheProcess) {
  TempDir dir;
  const std::string root = dir.file("root");
  fs::create_directories(root);
  ASSERT_EQ(::symlink("elsewhere.invalid-4243", (root + "/SingletonLock").c_str()), 0);
  ASSERT_FALSE(startOn(root, dir.file("debug.log")));
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"CefShutdown", [] { CefShutdown(); }},
      {"CefRunMessageLoop", [] { CefRunMessageLoop(); }},
      {"CefDoMessageLoopWork", [] { CefDoMessageLoopWork(); }},
      {"CefQuitMessageLoop", [] { CefQuitMessageLoop(); }},
      {"CefBrowserHost::CreateBrowser",
       [] {
         CefWindowInfo window;
         window.SetAsWindowless(0);
         CefBrowserHost::CreateBrowser(window, new NoClient(), "about:blank", CefBrowserSettings(),
                                       nullptr, nullptr);
       }},
      {"CefCookieManager::GetGlobalManager", [] { CefCookieManager::GetGlobalManager(nullptr); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_DEATH(call(), std::string("context not valid \\(") + name + "\\)");
  }
}

// CefSettings.root_cache_path left empty: CEF's default folder and its
// warning (libcef/common/resource_util.cc), where the user's files are.
TEST(UserDataDir, TheDefaultIsInTheUsersConfigFolder) {
  TempDir home;
  const std::string xdgFolder = home.file("xdg/cef_user_data");
  const std::string homeFolder = home.file(".config/cef_user_data");
  ::setenv("HOME", home.path().string().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", home.file("xdg").c_str(), 1);
  // One start per process: XDG_CONFIG_HOME's folder is told by a lock held
  // elsewhere, which keeps CEF from starting.
  fs::create_directories(xdgFolder);
  ASSERT_EQ(::symlink("elsewhere.invalid-1", (xdgFolder + "/SingletonLock").c_str()), 0);
  CefSettings settings;
  CefString(&settings.log_file) = home.file("debug.log");
  EXPECT_FALSE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  EXPECT_FALSE(fs::exists(homeFolder));

  ::unsetenv("XDG_CONFIG_HOME");
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  EXPECT_EQ(lockOf(homeFolder), hostName() + "-" + std::to_string(::getpid()));
  EXPECT_TRUE(fs::is_directory(homeFolder + "/Dictionaries"));
  CefShutdown();
  EXPECT_EQ(lockOf(homeFolder), "");
  const auto warnings = linesWith(readFile(home.file("debug.log")), ":WARNING:");
  ASSERT_EQ(warnings.size(), 2u);
  for (const auto& warning : warnings) {
    EXPECT_NE(warning.find("] Please customize CefSettings.root_cache_path for your "
                           "application. Use of the default value may lead to unintended "
                           "process singleton behavior."),
              std::string::npos)
        << warning;
  }
}

}  // namespace
