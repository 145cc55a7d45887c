// Process roles, start-up checks, the log, and the helper launch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>

#include "TestSupport.h"
#include "include/base/cef_logging.h"
#include "include/cef_app.h"
#include "standin_probe.h"

namespace {

using ondrel::testing::linesWith;
using ondrel::testing::readFile;
using ondrel::testing::TempDir;

// Checks what is settled once for a whole process: the result of CefExecuteProcess for each
// process type, the settings CefInitialize refuses, the form and filtering of log lines, the
// launch of the helper, and the command line an application may extend. Most tests start CEF with
// its log and cache in a temporary folder, shut it down and then read debug.log back. A successful
// CefInitialize cannot be repeated, even after CefShutdown, so tests that start CEF need a process
// each.
int executeWith(std::vector<std::string> args) {
  std::vector<char*> argv;
  // The pointers lead into args, which is taken by value and so stays alive and writable through
  // the call.
  for (auto& arg : args)
    argv.push_back(arg.data());
  return CefExecuteProcess(CefMainArgs(static_cast<int>(argv.size()), argv.data()), nullptr,
                           nullptr);
}

TEST(ExecuteProcess, ResultDependsOnTheProcessType) {
  // Without a --type switch this is the browser process: -1 tells the caller to carry on with its
  // own start-up. Zero or more is an exit code for a child process to return.
  EXPECT_EQ(executeWith({"prog"}), -1);
  EXPECT_EQ(executeWith({"prog", "--lang=en", "url"}), -1);
  EXPECT_EQ(executeWith({"prog", "--type=utility"}), 0);
  testing::internal::CaptureStderr();
  // An unsupported type ends with 1 and is named on stderr, since no log file has been set up at
  // this point.
  EXPECT_EQ(executeWith({"prog", "--type=gpu-process"}), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("gpu-process"), std::string::npos);
}

// One way to spoil settings that would otherwise work, and the text the log must then contain. As
// apply is a plain function pointer, its lambdas cannot capture and get the case's folder as an
// argument.
struct RefusedSettings {
  const char* name;
  void (*apply)(CefSettings& settings, const TempDir& dir);
  const char* reason;
};

TEST(Initialize, RefusesUnusableSettingsWithAnError) {
  const RefusedSettings cases[] = {
      {"missing resources",
       [](CefSettings& s, const TempDir& d) {
         CefString(&s.resources_dir_path) = d.file("no-such-dir");
       },
       "is not a directory (resources_dir_path)"},
      {"locales is a file",
       [](CefSettings& s, const TempDir& d) {
         ondrel::testing::writeFile(d.file("file"), "x");
         CefString(&s.locales_dir_path) = d.file("file");
       },
       "is not a directory (locales_dir_path)"},
      {"multi-threaded loop",
       [](CefSettings& s, const TempDir&) { s.multi_threaded_message_loop = 1; },
       "multi_threaded_message_loop is not supported"},
      {"external pump", [](CefSettings& s, const TempDir&) { s.external_message_pump = 1; },
       "external_message_pump is not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case gives it an empty log, so the count of one error below covers
    // this case alone.
    TempDir dir;
    CefSettings settings;
    settings.windowless_rendering_enabled = true;
    CefString(&settings.log_file) = dir.file("debug.log");
    // A folder of its own: tests run side by side.
    CefString(&settings.root_cache_path) = dir.path().string();
    c.apply(settings, dir);
    // All cases run in one process, so a refused attempt must not use up the single initialization
    // allowed; otherwise the next case would log that reason instead of its own.
    EXPECT_FALSE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
    // In the log file it was given, like every line after it.
    const std::string errors = readFile(dir.file("debug.log"));
    EXPECT_EQ(linesWith(errors, ":ERROR:").size(), 1u) << errors;
    EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
  }
}

TEST(Initialize, WorksOncePerProcess) {
  TempDir dir;
  CefSettings settings;
  CefString(&settings.log_file) = dir.file("debug.log");
  CefString(&settings.root_cache_path) = dir.path().string();
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  EXPECT_FALSE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  CefShutdown();
  // Shutting down does not make a new start possible. This refusal still reaches the log file,
  // which makes two lines with the one before it.
  EXPECT_FALSE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  EXPECT_EQ(linesWith(readFile(dir.file("debug.log")), "only once per process").size(), 2u);
}

// Starts CEF with its log in |dir|'s debug.log at |severity|.
bool startLoggingTo(const TempDir& dir, cef_log_severity_t severity = LOGSEVERITY_DEFAULT) {
  CefSettings settings;
  settings.log_severity = severity;
  CefString(&settings.log_file) = dir.file("debug.log");
  CefString(&settings.root_cache_path) = dir.path().string();
  return CefInitialize(CefMainArgs(), settings, nullptr, nullptr);
}

TEST(Log, LinesHaveChromiumsShapeAndDefaultLevelSkipsVerbose) {
  TempDir dir;
  ASSERT_TRUE(startLoggingTo(dir));
  LOG(INFO) << "an info line";
  LOG(WARNING) << "a warning";
  LOG(ERROR) << "an error";
  VLOG(1) << "a verbose line";
  CefShutdown();

  const auto written = ondrel::testing::lines(readFile(dir.file("debug.log")));
  // In order: process id, thread id, month and day, time with microseconds, severity, then source
  // file and line.
  const std::regex shape(
      R"(\[\d+:\d+:\d{4}/\d{6}\.\d{6}:(INFO|WARNING|ERROR):process_test\.cc\(\d+\)\] .*)");
  std::vector<std::string> ours;
  for (const auto& line : written) {
    // CEF may write lines of its own to the same file, so those from other sources are passed
    // over.
    if (line.find("process_test.cc") != std::string::npos) {
      EXPECT_TRUE(std::regex_match(line, shape)) << line;
      ours.push_back(line.substr(line.find("] ") + 2));
    }
  }
  EXPECT_EQ(ours, (std::vector<std::string>{"an info line", "a warning", "an error"}));
}

TEST(Log, LinesNameTheProcessAndThreadThatWroteThem) {
  TempDir dir;
  ASSERT_TRUE(startLoggingTo(dir));
  LOG(INFO) << "from the main thread";
  pid_t otherThread = 0;
  std::thread([&otherThread] {
    // Taken inside the thread, because gettid answers for its caller; the join makes the value
    // ready to read.
    otherThread = gettid();
    LOG(INFO) << "from another thread";
  }).join();
  LOG(INFO) << "from the main thread again";
  // The child inherits the open log and the memory of its parent, so a process id remembered from
  // before the fork would show up here as the wrong one.
  const pid_t child = fork();
  if (child == 0) {
    LOG(INFO) << "from a forked child";
    // Leaves without exit handlers or static destructors, and without running the rest of the test
    // in the child.
    _exit(0);
  }
  ASSERT_GT(child, 0);
  // The child's line has to be in the file before it is read below.
  waitpid(child, nullptr, 0);
  CefShutdown();

  // "pid:tid" of the one line whose message is |text|.
  const auto written = ondrel::testing::lines(readFile(dir.file("debug.log")));
  // The text must end the line, so "from the main thread" does not match the line that goes on
  // with "again". The ids run from after the bracket to the second colon: in "[12:34:..." the
  // colons are at 3 and 6, so substr(1, 5) gives "12:34".
  auto writer = [&written](const std::string& text) {
    std::string ids = "missing";
    for (const auto& line : written) {
      if (line.size() > text.size() &&
          line.compare(line.size() - text.size() - 2, std::string::npos, "] " + text) == 0)
        ids = line.substr(1, line.find(':', line.find(':') + 1) - 1);
    }
    return ids;
  };
  const std::string self = std::to_string(getpid());
  EXPECT_EQ(writer("from the main thread"), self + ":" + std::to_string(gettid()));
  EXPECT_EQ(writer("from the main thread again"), self + ":" + std::to_string(gettid()));
  EXPECT_EQ(writer("from another thread"), self + ":" + std::to_string(otherThread));
  // After a fork the child has a single thread, whose id equals the process id.
  EXPECT_EQ(writer("from a forked child"), std::to_string(child) + ":" + std::to_string(child));
}

TEST(Log, VerboseSeverityWritesVlogOne) {
  TempDir dir;
  ASSERT_TRUE(startLoggingTo(dir, LOGSEVERITY_VERBOSE));
  VLOG(1) << "level one";
  VLOG(2) << "level two";
  CefShutdown();
  const std::string log = readFile(dir.file("debug.log"));
  // Verbose severity raises the limit to level one, so VLOG(2) stays out.
  EXPECT_EQ(linesWith(log, ":VERBOSE1:process_test.cc(").size(), 1u);
  EXPECT_TRUE(linesWith(log, "level two").empty());
}

TEST(Log, WarningSeveritySkipsInfo) {
  TempDir dir;
  ASSERT_TRUE(startLoggingTo(dir, LOGSEVERITY_WARNING));
  LOG(INFO) << "not written";
  LOG(WARNING) << "written";
  CefShutdown();
  const std::string log = readFile(dir.file("debug.log"));
  EXPECT_TRUE(linesWith(log, "not written").empty());
  // "written" is also part of "not written", so this count holds only if the info line was left
  // out.
  EXPECT_EQ(linesWith(log, "written").size(), 1u);
}

TEST(Log, ErrorsGoToStderrTooWhenLoggingToAFile) {
  TempDir dir;
  ASSERT_TRUE(startLoggingTo(dir));
  // Captured from here on, so nothing that start-up printed is counted.
  testing::internal::CaptureStderr();
  LOG(INFO) << "an info line";
  LOG(WARNING) << "a warning";
  LOG(ERROR) << "an error";
  const std::string errors = testing::internal::GetCapturedStderr();
  CefShutdown();
  EXPECT_EQ(linesWith(readFile(dir.file("debug.log")), ":process_test.cc(").size(), 3u);
  // As Chromium's logging to a file does: the errors on stderr as well.
  const auto told = linesWith(errors, ":process_test.cc(");
  ASSERT_EQ(told.size(), 1u) << errors;
  EXPECT_NE(told[0].find(":ERROR:"), std::string::npos) << told[0];
  EXPECT_NE(told[0].find("] an error"), std::string::npos) << told[0];
}

TEST(Log, BeforeInitializeLinesGoToStderr) {
  // CefInitialize has not run, so there is no log file to write to yet.
  testing::internal::CaptureStderr();
  LOG(WARNING) << "early line";
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(linesWith(errors, ":WARNING:process_test.cc(").size(), 1u) << errors;
}

// Started as Chromium's launcher starts a child (base/process/launch_posix.cc):
// standard input /dev/null, standard output and error the embedder's own,
// whatever they hold. An embedder that keeps a stream of its own on them
// must move it first.
TEST(Helper, GetsUtilityTypeAndTheEmbeddersStandardOutput) {
  TempDir dir;
  const std::string script = dir.file("helper.sh");
  const std::string seen = dir.file("seen");
  // Writes its arguments and the targets of its standard input and output to a file. $$ remains
  // the main shell's id inside $(...), where the command's own output is a pipe; /proc/self would
  // report that pipe. Both links are read before printf is redirected.
  ondrel::testing::writeFile(script,
                             "#!/bin/sh\nin=$(readlink /proc/$$/fd/0)\n"
                             "out=$(readlink /proc/$$/fd/1)\n"
                             "printf '%s\\n' \"$*\" \"$in\" \"$out\" > '" +
                                 seen + "'\nexit 0\n");
  ::chmod(script.c_str(), 0755);
  CefSettings settings;
  CefString(&settings.browser_subprocess_path) = script;
  CefString(&settings.log_file) = dir.file("debug.log");
  CefString(&settings.root_cache_path) = dir.path().string();
  // Our stdout on a file of its own, told apart from our stderr.
  testing::internal::CaptureStdout();
  // With an error code, an unreadable link gives an empty path instead of an exception.
  std::error_code unreadable;
  const std::string ours = std::filesystem::read_symlink("/proc/self/fd/1", unreadable).string();
  // Kept in a variable and asserted later, since a failed ASSERT returns at once and would leave
  // stdout captured.
  const bool started = CefInitialize(CefMainArgs(), settings, nullptr, nullptr);
  if (started)
    CefShutdown();  // Waits for the helper.
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(started);
  // If both streams led to the same file, the next check could not tell which one the helper was
  // given.
  EXPECT_NE(ours, std::filesystem::read_symlink("/proc/self/fd/2", unreadable).string());
  // The whole file is compared, so --type=utility must be the helper's only argument.
  EXPECT_EQ(readFile(seen), "--type=utility\n/dev/null\n" + ours + "\n");
  EXPECT_TRUE(linesWith(readFile(dir.file("debug.log")), "child process").empty());
}

TEST(Helper, HelperThatFailsIsReported) {
  TempDir dir;
  const std::string script = dir.file("helper.sh");
  ondrel::testing::writeFile(script, "#!/bin/sh\nexit 3\n");
  ::chmod(script.c_str(), 0755);
  CefSettings settings;
  CefString(&settings.browser_subprocess_path) = script;
  CefString(&settings.log_file) = dir.file("debug.log");
  CefString(&settings.root_cache_path) = dir.path().string();
  // A failing helper does not make initialization fail; it shows in the log alone.
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  // Waits for the helper to end, so its exit code is logged before the file is read.
  CefShutdown();
  const auto errors = linesWith(readFile(dir.file("debug.log")), ":ERROR:");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("child process " + script), std::string::npos);
  EXPECT_NE(errors[0].find("failed with exit code 3"), std::string::npos);
}

TEST(Helper, HelperThatCannotStartIsReported) {
  TempDir dir;
  CefSettings settings;
  CefString(&settings.browser_subprocess_path) = dir.file("missing.sh");
  CefString(&settings.log_file) = dir.file("debug.log");
  CefString(&settings.root_cache_path) = dir.path().string();
  // Even a helper that does not exist leaves initialization successful.
  ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  CefShutdown();
  const auto errors = linesWith(readFile(dir.file("debug.log")), ":ERROR:");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("failed to start: No such file or directory"), std::string::npos);
}

TEST(Initialize, CommandLineAndSettingsReachTheProbe) {
  class AddSwitch : public CefApp {
   public:
    void OnBeforeCommandLineProcessing(const CefString& type,
                                       CefRefPtr<CefCommandLine> line) override {
      // The type is empty for the browser process, the one being set up here.
      EXPECT_TRUE(type.empty());
      line->AppendSwitchWithValue("extra", "1");
    }
    IMPLEMENT_REFCOUNTING(AddSwitch);
  };
  TempDir dir;
  CefSettings settings;
  CefString(&settings.log_file) = dir.file("debug.log");
  CefString(&settings.root_cache_path) = dir.path().string();
  CefString(&settings.locale) = "de-DE";
  std::vector<std::string> args = {"prog", "--flag"};
  // These point into args, which must stay unchanged while argv is in use.
  std::vector<char*> argv = {args[0].data(), args[1].data()};
  ASSERT_TRUE(CefInitialize(CefMainArgs(2, argv.data()), settings, new AddSwitch(), nullptr));
  // CEF's switches from its settings come before the application's.
  EXPECT_EQ(standin::probe::CommandLine(), "prog --flag --lang=de-DE --extra=1");
  // The application's switch is visible to later readers of the global command line too, not just
  // to the probe.
  EXPECT_EQ(CefCommandLine::GetGlobalCommandLine()->GetSwitchValue("extra").ToString(), "1");
  EXPECT_EQ(standin::probe::Settings()["locale"], "de-DE");
  EXPECT_EQ(standin::probe::Settings()["size"], "440");
  CefShutdown();
}

}  // namespace
