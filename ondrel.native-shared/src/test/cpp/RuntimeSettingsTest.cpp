// What a program asks of the runtime before CEF starts: the file's lines,
// what reaches CEF, and one runtime per profile.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "CefUtil.h"
#include "ClientApp.h"
#include "ProfileLock.h"
#include "RuntimeSettings.h"
#include "TestSupport.h"
#include "include/cef_command_line.h"
#include "standin_probe.h"

namespace {

using namespace ondrel::testing;
using ondrel::RuntimeSettings;

// Follows a program's wishes from the text of the settings file to CEF. parse() turns lines into a
// RuntimeSettings or throws naming the line, read() does so for the file in a directory, and
// initialize() hands the result to CEF, whose received values the probe shows. Proxies take
// another way, as switches that ClientApp adds to the browser process's command line. The last
// tests take a ProfileLock on a folder, which holds as long as the object lives and refuses a
// folder that others may change.
TEST(RuntimeSettings, ReadsEveryKnownSetting) {
  // The text also shows the format: comment and blank lines are passed over, the last line needs
  // no line break, and a name ends at the first "=", so the proxy's value keeps its own "=" signs
  // and the profile its space.
  const RuntimeSettings s = RuntimeSettings::parse(
      "# asked by the program\n"
      "profile=/home/u/.app profile\n"
      "user-agent=Acme/2.0 (X11; Linux)\n"
      "\n"
      "locale=de-CH\n"
      "accept-languages=de-CH,fr,en\n"
      "log-severity=warning\n"
      "proxy-server=http=127.0.0.1:3128;https=127.0.0.1:3129\n"
      "proxy-bypass-list=<-loopback>;*.example.com;10.0.0.0/8\n"
      "remote-debugging-port=9222");
  EXPECT_EQ(s.profile, "/home/u/.app profile");
  EXPECT_EQ(s.userAgent, "Acme/2.0 (X11; Linux)");
  EXPECT_EQ(s.locale, "de-CH");
  EXPECT_EQ(s.acceptLanguages, "de-CH,fr,en");
  EXPECT_EQ(s.logSeverity, LOGSEVERITY_WARNING);
  EXPECT_EQ(s.proxyServer, "http=127.0.0.1:3128;https=127.0.0.1:3129");
  EXPECT_EQ(s.proxyBypassList, "<-loopback>;*.example.com;10.0.0.0/8");
  EXPECT_EQ(s.remoteDebuggingPort, 9222);

  const RuntimeSettings none = RuntimeSettings::parse("");
  EXPECT_EQ(none.profile, "");
  // Not asked is told apart from every severity by an empty optional; for the port, 0 does the
  // same, as no accepted port is that low.
  EXPECT_EQ(none.logSeverity, std::nullopt);
  EXPECT_EQ(none.remoteDebuggingPort, 0);
}

TEST(RuntimeSettings, RefusesWhatIsUnknownOrMalformedNamingTheLine) {
  const std::string lots(5000, 'z');
  // Lines count from 1. A root folder is recognised in other spellings too: "//./" and "/tmp/.."
  // both come down to "/" and are refused like it, while the message quotes what was written. A
  // long value is cut to its first 64 bytes, followed by its full length, here 5000.
  const std::pair<std::string, std::string> cases[] = {
      {"colour=red", "line 1 of the settings: unknown setting \"colour\""},
      {"locale=de\nnonsense", "line 2 of the settings: \"name=value\" expected"},
      {"locale=de\nlocale=fr", "line 2 of the settings: \"locale\" is set twice"},
      {"user-agent=", "line 1 of the settings: \"user-agent\" has no value"},
      {"user-agent=a\rb", "line 1 of the settings: \"user-agent\" holds a control character"},
      {"profile=relative/dir",
       "line 1 of the settings: \"profile\" is \"relative/dir\": the profile folder must be an "
       "absolute path"},
      {"profile=/",
       "line 1 of the settings: \"profile\" is \"/\": the profile folder must not be "
       "the file system's root"},
      {"profile=//./",
       "line 1 of the settings: \"profile\" is \"//./\": the profile folder must "
       "not be the file system's root"},
      {"profile=/tmp/..",
       "line 1 of the settings: \"profile\" is \"/tmp/..\": the profile folder "
       "must not be the file system's root"},
      {"locale=d",
       "line 1 of the settings: \"locale\" is \"d\": not a language code such as "
       "\"en-US\""},
      {"locale=de--CH",
       "line 1 of the settings: \"locale\" is \"de--CH\": not a language code "
       "such as \"en-US\""},
      {"accept-languages=de, fr",
       "line 1 of the settings: \"accept-languages\" is \"de, fr\": not language codes "
       "separated by commas, such as \"de-CH,fr\""},
      {"accept-languages=de,",
       "line 1 of the settings: \"accept-languages\" is \"de,\": not "
       "language codes separated by commas, such as \"de-CH,fr\""},
      {"log-severity=loud",
       "line 1 of the settings: \"log-severity\" is \"loud\": not one of "
       "verbose, info, warning, error, fatal, disable"},
      {"proxy-server=a b:1",
       "line 1 of the settings: \"proxy-server\" is \"a b:1\": a proxy "
       "server holds no spaces"},
      {"proxy-bypass-list=a; b",
       "line 1 of the settings: \"proxy-bypass-list\" is \"a; b\": a "
       "bypass list holds no spaces"},
      // What the file holds is shown cut, as every value an error quotes.
      {lots + "=1",
       "line 1 of the settings: unknown setting \"" + lots.substr(0, 64) + "\"... (5000 bytes)"},
      {"locale=" + lots, "line 1 of the settings: \"locale\" is \"" + lots.substr(0, 64) +
                             "\"... (5000 bytes): not a language code such as \"en-US\""},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    try {
      RuntimeSettings::parse(text);
      // Reached when nothing was thrown. It does not end the test, so the remaining cases are
      // still tried.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // 1023 and 65536 lie just outside the accepted range, and "9222x" shows that the whole value has
  // to be a number. The last one is too big for an int and must still give invalid_argument: the
  // out_of_range that std::stoi throws is not derived from it and would fail here.
  for (const char* port : {"80", "1023", "65536", "9222x", "-9222", "", "99999999999"}) {
    SCOPED_TRACE(port);
    EXPECT_THROW(RuntimeSettings::parse(std::string("remote-debugging-port=") + port),
                 std::invalid_argument);
  }
}

TEST(RuntimeSettings, TheFileIsReadWhenThereAndRefusedWhenNoFile) {
  TempDir dir;
  EXPECT_EQ(RuntimeSettings::read(dir.path().string()).userAgent, "");  // No file: defaults.
  writeFile(dir.file("settings"), "user-agent=Acme/2.0\n");
  // A slash at the end of the directory makes no difference to the file found.
  EXPECT_EQ(RuntimeSettings::read(dir.path().string() + "/").userAgent, "Acme/2.0");

  // The line is well formed, so it is its length alone that gets it refused.
  writeFile(dir.file("settings"), "user-agent=" + std::string(70000, 'a'));
  EXPECT_THROW(RuntimeSettings::read(dir.path().string()), std::invalid_argument);

  // A FIFO would block a reader forever.
  std::filesystem::remove(dir.file("settings"));
  // mkfifo() fails when the name is taken, which is why the ordinary file was removed first.
  // Nobody opens the other end, so a plain blocking open would hang the test.
  ASSERT_EQ(::mkfifo(dir.file("settings").c_str(), 0600), 0);
  try {
    RuntimeSettings::read(dir.path().string());
    ADD_FAILURE() << "a FIFO was read";
  } catch (const std::runtime_error& e) {
    // This is a runtime_error, unlike the invalid_argument for bad contents: the fault lies with
    // the file, not with what it says.
    EXPECT_EQ(std::string(e.what()), dir.file("settings") + " is not a file");
  }
}

// The extraction directory does not exist, so CEF refuses to start after
// recording what it was given.
TEST(RuntimeSettings, WhatWasAskedReachesCefAndNothingElseChanges) {
  RuntimeSettings asked;
  asked.profile = "/tmp/some profile";
  asked.userAgent = "Acme/2.0";
  asked.locale = "de-CH";
  asked.acceptLanguages = "de-CH,fr";
  asked.logSeverity = LOGSEVERITY_ERROR;
  asked.remoteDebuggingPort = 9222;
  EXPECT_FALSE(ondrel::CefUtil::initialize("/nonexistent/rt", asked));
  auto seen = standin::probe::Settings();
  // One asked folder serves as both paths. Without a profile the root is a private folder and
  // cache_path stays empty, as the last check of this test shows.
  EXPECT_EQ(seen["root_cache_path"], "/tmp/some profile");
  EXPECT_EQ(seen["cache_path"], "/tmp/some profile");
  EXPECT_EQ(seen["user_agent"], "Acme/2.0");
  EXPECT_EQ(seen["locale"], "de-CH");
  EXPECT_EQ(seen["accept_language_list"], "de-CH,fr");
  // CEF's settings carry the severity as a number, and LOGSEVERITY_ERROR is 4.
  EXPECT_EQ(seen["log_severity"], "4");
  EXPECT_EQ(seen["remote_debugging_port"], "9222");
  EXPECT_EQ(seen["windowless_rendering_enabled"], "1");
  EXPECT_EQ(seen["log_file"], "/nonexistent/rt/debug.log");
  EXPECT_EQ(seen["persist_session_cookies"], "0");

  // Pages are offered the asked locale itself unless languages were asked.
  RuntimeSettings localeOnly;
  localeOnly.locale = "de-CH";
  EXPECT_FALSE(ondrel::CefUtil::initialize("/nonexistent/rt", localeOnly));
  // |seen| is a copy of what the first start recorded, so it has to be fetched again after the
  // second.
  seen = standin::probe::Settings();
  EXPECT_EQ(seen["locale"], "de-CH");
  EXPECT_EQ(seen["accept_language_list"], "de-CH");
  EXPECT_EQ(seen["cache_path"], "");
}

TEST(RuntimeSettings, AProxyReachesTheBrowserProcessCommandLineOnly) {
  // The switches are handed over as names and values, and appear on the command line in this
  // order, after the sandbox switch. A renderer's line gets none of the three.
  CefRefPtr<ondrel::ClientApp> app = new ondrel::ClientApp(
      {{"proxy-server", "127.0.0.1:3128"}, {"proxy-bypass-list", "<-loopback>"}});
  const std::pair<const char*, const char*> cases[] = {
      {"",
       "prog --disable-seccomp-filter-sandbox --proxy-server=127.0.0.1:3128 "
       "--proxy-bypass-list=<-loopback>"},
      {"renderer", "prog"},
  };
  for (const auto& [type, expected] : cases) {
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    const char* argv[] = {"prog"};
    line->InitFromArgv(1, argv);
    app->OnBeforeCommandLineProcessing(type, line);
    EXPECT_EQ(line->GetCommandLineString().ToString(), expected);
  }
}

TEST(ProfileLock, OneRuntimeAtATimeAndANewProfileIsPrivate) {
  TempDir dir;
  // Neither "a" nor "a/profile" exists yet: the lock makes the missing folders on the way.
  const std::string profile = dir.file("a/profile");
  {
    ondrel::ProfileLock held(profile);
    // Exactly the owner's three rights, 0700: an equal comparison, so one more right for the group
    // or for others fails it.
    EXPECT_EQ(std::filesystem::status(profile).permissions(), std::filesystem::perms::owner_all);
    try {
      // The refusal holds within one process as well. A lock owned by the process, as the classic
      // fcntl() record locks are, would be granted a second time here.
      ondrel::ProfileLock second(profile);
      ADD_FAILURE() << "taken twice";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "the profile folder \"" + profile +
                                           "\" is in use by another runtime; one runtime at a "
                                           "time may use it");
    }
  }
  ondrel::ProfileLock again(profile);  // Let go with the first.

  writeFile(dir.file("file"), "");
  // A profile path that names an ordinary file cannot serve as a folder and is refused with the
  // same type of exception.
  EXPECT_THROW(ondrel::ProfileLock(dir.file("file")), std::runtime_error);
}

// A profile others may change is refused, and nothing is written into it:
// one anybody may write to (as /tmp), or another user's. A folder of the
// user's group is the user's choice.
TEST(ProfileLock, AFolderOthersMayChangeIsRefused) {
  TempDir dir;
  const std::string shared = dir.file("shared");
  std::filesystem::create_directory(shared);
  // Set with chmod(), as the mode given when a folder is created is cut by the umask. The sticky
  // bit keeps users from removing each other's files but not from adding their own, so it does not
  // make the folder acceptable.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string theirs = dir.file("theirs");
  std::filesystem::create_directory(theirs);
  // Giving a folder to another user needs privilege, so the result also tells whether the case of
  // |theirs| can be tried at all.
  const bool asRoot = ::chown(theirs.c_str(), 65534, 65534) == 0;
  const std::string grouped = dir.file("grouped");
  std::filesystem::create_directory(grouped);
  // Writable by the group but not by everybody: the third folder is the one that must be accepted.
  ASSERT_EQ(::chmod(grouped.c_str(), 02775), 0);

  const std::pair<std::string, std::string> refused[] = {
      {shared, " may be written by others, who could change and replace what it keeps"},
      {theirs, " belongs to another user, who could read and change what it keeps"},
  };
  for (const auto& [folder, why] : refused) {
    if (folder == theirs && !asRoot)
      continue;  // Only root can give a folder away.
    SCOPED_TRACE(folder);
    try {
      ondrel::ProfileLock taken(folder);
      ADD_FAILURE() << "taken";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "the profile folder \"" + folder + "\"" + why);
    }
    // The check comes before the lock file is made, so a refused folder is left as empty as it
    // was.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
  // The accepted folder does get its lock file, which shows that the emptiness checked above came
  // from the refusal.
  ondrel::ProfileLock taken(grouped);
  EXPECT_TRUE(std::filesystem::exists(grouped + "/ondrel.lock"));
}

}  // namespace
