// The host program over real pipes: usage, the lifecycle commands, stopping.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <thread>

#include "HostProcess.h"
#include "TestSupport.h"

namespace {

using namespace ondrel::testing;

// Every line the host writes to stdout is a protocol line.
void expectOnlyProtocolLines(const HostProcess& host) {
  // A request needs two bars (":0|name|payload"), an answer one (">1|payload" or ">!7|error
  // text"). The payload may hold further bars, so "[^\n]*" takes the rest of the line; ":0|name"
  // alone would fail.
  const std::regex protocolLine(R"((:[^|\n]*\|[^|\n]*\||>!?[^|\n]*\|)[^\n]*)");
  for (const auto& line : lines(host.output()))
    EXPECT_TRUE(std::regex_match(line, protocolLine)) << line;
}

TEST(HostUsage, WrongArgumentCountIsAUsageError) {
  // One too few and one too many: the host takes exactly one argument.
  const std::vector<std::vector<std::string>> cases = {{}, {"a", "b"}};
  for (const auto& args : cases) {
    HostProcess host(args);
    EXPECT_EQ(host.wait(), 1);
    EXPECT_EQ(host.readLine(1s), std::nullopt);
    EXPECT_EQ(host.output(), "");
    EXPECT_EQ(host.errors(),
              "usage: " + outputDir() + "/ondrel.native-standalone cefExtractionDir\n");
  }
}

TEST(HostLifecycle, WorkedExampleOfTheChannel) {
  ExtractionDir dir;
  // 800 * 600 pixels of 4 bytes are 1920000 bytes, the size that browsercreate names below.
  createFrameFile(dir.file("b1.frame"), 800 * 600 * 4);
  HostProcess host({dir.path().string()});
  host.send(":0|cefstartmsgloop|");
  EXPECT_EQ(host.readLine(), ">0|");
  host.send(":1|browsercreate|1|" + dir.file("b1.frame") + "|1920000|standin:color/ffffff");
  // The browser's first request may overtake the response to browsercreate.
  std::vector<std::string> got = {host.readLine().value_or("none"),
                                  host.readLine().value_or("none")};
  // ':' sorts before '>', so both orders of arrival give the one list expected here.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{":0|browser_getViewRect_1|", ">1|"}));
  // Answers the host's own request 0. The two directions number their requests separately: the
  // ">0|" read above answered this side's ":0".
  host.send(">0|0,0,800,600");
  host.send(":7|nosuch|x");
  // Made only after the hand-written exchange: a Peer answers the requests it reads, and would
  // have answered browser_getViewRect_1 too.
  Peer peer(host);
  peer.waitFor([](const Request& r) { return r.name == "browser_onPaint_1"; });
  // The peer drops answers nobody waits for, so the one to ":7" is looked up in everything the
  // host has written.
  EXPECT_NE(host.output().find(">!7|no handler registered for command\n"), std::string::npos);
  host.send(":8|cefquitmsgloop|");
  host.send(":9|exit|");
  // A match that never holds keeps the peer reading and answering until the host's output ends or
  // 3 s are over, so the host is not left waiting for an answer while it stops.
  EXPECT_TRUE(peer.waitFor([](const Request&) { return false; }, 3s) == std::nullopt);
  EXPECT_EQ(host.wait(), 0);
  EXPECT_NE(host.errors().find("received unknown command (no handler registered): nosuch"),
            std::string::npos);
  expectOnlyProtocolLines(host);
}

// A host whose CEF did not start goes on answering, and calls no CEF
// function: CEF would take each for a fault ("context not valid", fatal in
// a debug CEF, and in the stand-in). It ends as usual.
void expectAnswersWithoutCallingCef(HostProcess& host, const std::string& frameFile) {
  const std::pair<std::string, std::string> exchanges[] = {
      {":1|cefstartmsgloop|", ">1|"},
      {":2|cefdomsgloopwork|", ">2|"},
      {":3|cefquitmsgloop|", ">3|"},
      {":4|browsercreate|b|" + frameFile + "|16384|standin:color/ff0000", ">4|"},
      {":5|browser_ready_b|", ">5|false"},
      {":6|browser_find_b|t,f,f|text", ">6|1"},
      {":7|cookies-get|c|", ">7|"},
      {":8|cefdomsgloopwork|", ">8|"},
  };
  for (const auto& [command, answer] : exchanges)
    ASSERT_TRUE(host.send(command));
  for (const auto& [command, answer] : exchanges) {
    // The cookies' outcome may come before their answer.
    std::optional<std::string> line = host.readLine();
    if (line && line->find("|cookies-result|") != std::string::npos) {
      EXPECT_EQ(line->substr(line->find("|cookies-result|")),
                "|cookies-result|c|f|the cookie store cannot be reached (CEF is not running)");
      line = host.readLine();
    }
    EXPECT_EQ(line, answer) << command;
  }
  // An evaluation has no browser to wait for: it fails at once.
  ASSERT_TRUE(host.send(":9|browser_eval-js_b|e|1+1"));
  std::vector<std::string> told;
  for (int i = 0; i < 2; ++i)
    told.push_back(host.readLine().value_or(""));
  std::sort(told.begin(), told.end());
  ASSERT_EQ(told[0].find(':'), 0u) << told[0];
  EXPECT_EQ(told[0].substr(told[0].find('|')),
            "|browser_onEvalResult_b|e|f|the browser does not exist yet");
  EXPECT_EQ(told[1], ">9|");
  host.closeInput();
  EXPECT_EQ(host.wait(), 0) << host.errors();
  EXPECT_TRUE(linesWith(host.errors(), "context not valid").empty()) << host.errors();
}

TEST(HostLifecycle, CefStartedTellsWhetherCefStarted) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  host.send(":s|cefstarted|");
  EXPECT_EQ(host.readLine(), ">s|");

  // A file where CEF wants its resources folder: CEF refuses to start.
  ExtractionDir broken;
  std::filesystem::remove_all(broken.file("resources"));
  std::ofstream(broken.file("resources")) << "";
  HostProcess refused({broken.path().string()});
  refused.send(":s|cefstarted|");
  EXPECT_EQ(refused.readLine(),
            ">!s|CEF did not start (its log in the extraction directory says why)");
  createFrameFile(broken.file("f"), 64 * 64 * 4);
  expectAnswersWithoutCallingCef(refused, broken.file("f"));
  EXPECT_NE(broken.debugLog().find("resources is not a directory"), std::string::npos);
  // CEF's errors reach standard error too, as whole lines, and standard
  // output holds protocol lines only.
  const auto told = linesWith(refused.errors(), ":ERROR:");
  EXPECT_EQ(std::count_if(told.begin(), told.end(),
                          [](const std::string& line) {
                            return line.find("resources is not a directory") != std::string::npos;
                          }),
            1)
      << refused.errors();
  expectOnlyProtocolLines(refused);
  EXPECT_TRUE(linesWith(broken.debugLog(), "context not valid").empty()) << broken.debugLog();
}

// Settings are checked before CEF is reached: a peer learns what is wrong
// from "cefstarted", and the host goes on answering.
TEST(HostLifecycle, RefusedSettingsAreToldByCefStarted) {
  TempDir profiles;
  const std::string held = profiles.file("held");
  const std::string long_ = profiles.file(std::string(5000, 'p'));
  ExtractionDir holderDir;
  writeFile(holderDir.file("settings"), "profile=" + held + "\n");
  HostProcess holder({holderDir.path().string()});
  holder.send(":s|cefstarted|");
  ASSERT_EQ(holder.readLine(), ">s|");

  // Folders others may change: one anybody may write to, another user's.
  const std::string shared = profiles.file("shared");
  std::filesystem::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string theirs = profiles.file("theirs");
  std::filesystem::create_directory(theirs);
  const bool asRoot = ::chown(theirs.c_str(), 65534, 65534) == 0;
  std::vector<std::pair<std::string, std::string>> cases = {
      {"log-severity=loud\n",
       ">!s|line 1 of the settings: \"log-severity\" is \"loud\": not one of verbose, info, "
       "warning, error, fatal, disable"},
      {"\nproxy-server\n", ">!s|line 2 of the settings: \"name=value\" expected"},
      {"profile=" + held + "\n",
       ">!s|the profile folder \"" + held +
           "\" is in use by another runtime; one runtime at a time may use it"},
      // The folder quoted as every value is, cut after 64 bytes.
      {"profile=" + long_ + "\n", ">!s|cannot make the profile folder \"" + long_.substr(0, 64) +
                                      "\"... (" + std::to_string(long_.size()) +
                                      " bytes): File name too long"},
      {"profile=" + shared + "\n",
       ">!s|the profile folder \"" + shared +
           "\" may be written by others, who could change and replace what it keeps"},
  };
  if (asRoot) {  // Only root can give a folder away.
    cases.emplace_back("profile=" + theirs + "\n",
                       ">!s|the profile folder \"" + theirs +
                           "\" belongs to another user, who could read and change what it keeps");
  }
  for (const auto& [settings, answer] : cases) {
    SCOPED_TRACE(settings.substr(0, 80));
    ExtractionDir dir;
    writeFile(dir.file("settings"), settings);
    HostProcess refused({dir.path().string()});
    refused.send(":s|cefstarted|");
    EXPECT_EQ(refused.readLine(), answer);
    refused.send(":n|nosuch|");
    EXPECT_EQ(refused.readLine(), ">!n|no handler registered for command");
    createFrameFile(dir.file("f"), 64 * 64 * 4);
    expectAnswersWithoutCallingCef(refused, dir.file("f"));
  }
  holder.closeInput();
  EXPECT_EQ(holder.wait(), 0);
}

// Without a profile each host has a root_cache_path of its own: CEF's
// default folder in the user's home would let one host at a time start.
TEST(HostLifecycle, HostsWithoutAProfileRunSideBySideAndLeaveNothingBehind) {
  ExtractionDir dir;  // One for both, as a peer may share it.
  TempDir home;
  const std::vector<std::string> environment = {"HOME=" + home.path().string(), "XDG_CONFIG_HOME="};
  std::vector<std::unique_ptr<HostProcess>> hosts;
  for (const char* id : {"a", "b"}) {
    hosts.push_back(std::make_unique<HostProcess>(std::vector{dir.path().string()}, environment));
    createFrameFile(dir.file(std::string(id) + ".frame"), 800 * 600 * 4);
  }
  std::vector<std::unique_ptr<Peer>> peers;
  for (size_t i = 0; i < hosts.size(); ++i) {
    const std::string id = i == 0 ? "a" : "b";
    peers.push_back(std::make_unique<Peer>(*hosts[i]));
    Peer& peer = *peers.back();
    ASSERT_FALSE(peer.command("cefstarted", "").error) << hosts[i]->errors();
    peer.command("cefstartmsgloop", "");
    peer.mapFrames(id, dir.file(id + ".frame"));
    peer.command("browsercreate",
                 id + "|" + dir.file(id + ".frame") + "|1920000|standin:color/00ff00");
  }
  for (size_t i = 0; i < peers.size(); ++i) {
    const auto paint = peers[i]->waitForPaint(i == 0 ? "a" : "b");
    ASSERT_TRUE(paint);
    EXPECT_EQ(pixelAt(paint->frame, 800, 10, 10), bgra(0, 0xff, 0, 0xff));
  }
  for (auto& host : hosts) {
    host->closeInput();
    EXPECT_EQ(host->wait(), 0);
    expectOnlyProtocolLines(*host);
  }
  EXPECT_TRUE(std::filesystem::is_empty(home.path()));
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().rfind("cef-root-cache-", 0), std::string::npos)
        << entry.path();
}

TEST(HostLifecycle, QuitThenExitEndsCleanly) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  createFrameFile(dir.file("f"), 800 * 600 * 4);
  EXPECT_EQ(peer.command("cefstartmsgloop", "").payload, "");
  // A painted frame shows the loop is running.
  EXPECT_EQ(
      peer.command("browsercreate", "b|" + dir.file("f") + "|1920000|standin:color/123456").payload,
      "");
  ASSERT_TRUE(peer.waitForPaint("b"));
  EXPECT_EQ(peer.command("cefquitmsgloop", "").payload, "");
  // Sent without Peer::command, which would throw: exit is not answered.
  host.send(":x|exit|");
  EXPECT_EQ(host.wait(), 0);
  // Nothing may follow the answer to cefquitmsgloop, neither an answer to exit nor a late browser
  // request.
  EXPECT_EQ(host.readLine(1s), std::nullopt);

  const std::string log = dir.debugLog();
  // Each text must occur somewhere in the log; their order is not checked.
  const std::vector<std::string> expected = {
      ":INFO:CefUtil.cpp(",   "] CEF initialized", "] running message loop...",
      "] message loop ended", "] CEF shutdown...", "] CEF shutdown complete..."};
  for (const auto& text : expected)
    EXPECT_FALSE(linesWith(log, text).empty()) << text << "\n" << log;
  // helper.sh started ondrel-subprocess, which ran and ended cleanly.
  EXPECT_TRUE(linesWith(log, "child process").empty()) << log;
  expectOnlyProtocolLines(host);
}

TEST(HostLifecycle, EndOfInputWhileTheLoopRunsEndsPromptly) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  createFrameFile(dir.file("f"), 800 * 600 * 4);
  peer.command("cefstartmsgloop", "");
  peer.command("browsercreate", "b|" + dir.file("f") + "|1920000|standin:color/ffffff");
  ASSERT_TRUE(peer.waitForPaint("b"));  // The loop is running.
  // The browser is still open and no quit was sent: the end of input alone has to stop the loop
  // and shut CEF down.
  host.closeInput();
  EXPECT_EQ(host.wait(5s), 0);
  EXPECT_FALSE(linesWith(dir.debugLog(), "CEF shutdown complete...").empty());
}

TEST(HostLifecycle, EndOfInputWithQueuedWorkEndsPromptly) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  // All commands are written and the input is closed before any answer is read, so the host meets
  // the end of input with work still queued.
  for (int i = 0; i < 50; ++i)
    host.send(":" + std::to_string(i) + "|cefdomsgloopwork|");
  host.send(":s|cefstartmsgloop|");
  host.closeInput();
  // Waiting before reading works because the answers fit the pipe: 10 of 4 bytes, 40 of 5 and the
  // last of 4 make 244 bytes. They can still be read after the host has ended, and must come in
  // the order of the commands.
  EXPECT_EQ(host.wait(5s), 0);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(host.readLine(), ">" + std::to_string(i) + "|");
  EXPECT_EQ(host.readLine(), ">s|");
}

TEST(HostLifecycle, FailingCommandAnswersWithItsErrorAndReadingGoesOn) {
  ExtractionDir dir;
  createFrameFile(dir.file("f"), 64);
  HostProcess host({dir.path().string()});
  Peer peer(host);
  ASSERT_EQ(peer.command("cefstarted", "").payload, "");
  const Response failed =
      peer.command("browsercreate", "b1|" + dir.file("f") + "|lots|standin:color/ffffff");
  EXPECT_TRUE(failed.error);
  EXPECT_EQ(failed.payload, "stoul");
  EXPECT_EQ(peer.command("cefdomsgloopwork", "").payload, "");
  // The peer's fault, which its answer told: a warning in CEF's log, no
  // error of the host's on standard error.
  EXPECT_EQ(host.errors().find("browsercreate"), std::string::npos) << host.errors();
  const auto told = linesWith(dir.debugLog(), "command browsercreate failed: stoul");
  ASSERT_EQ(told.size(), 1u) << dir.debugLog();
  EXPECT_NE(told[0].find("WARNING"), std::string::npos) << told[0];
  host.closeInput();
  EXPECT_EQ(host.wait(), 0);
}

TEST(HostLifecycle, PeerThatStopsReadingEndsTheHost) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  peer.command("cefstartmsgloop", "");
  host.closeOutput();  // Its input stays open: nothing more is sent.
  EXPECT_EQ(host.wait(5s), 0);
  EXPECT_EQ(linesWith(host.errors(), "the peer no longer reads the host's output").size(), 1u);
}

TEST(HostLifecycle, TerminatedWhileItsPeerReadsNothingTheHostStillEnds) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  // While CEF starts, Chromium has the signals at their defaults.
  host.send(":s|cefstarted|");
  ASSERT_EQ(host.readLine(), ">s|");
  // Commands that fit the pipe in, read in one go, whose answers are five
  // times the pipe back: the host waits to write them.
  std::string commands = ":1|n|";
  for (int i = 1; i < 8000; ++i)
    commands += "\n:1|n|";
  ASSERT_TRUE(host.send(commands));
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (host.outputFill() < 0.5 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_GE(host.outputFill(), 0.5);
  ::kill(host.pid(), SIGTERM);
  EXPECT_EQ(host.wait(30s), 0);
  // Every line it wrote is whole: none was left begun.
  EXPECT_EQ(linesWith(host.errors(), "asked to end: the host writes no more lines").size(), 1u)
      << host.errors();
  while (host.readLine()) {
  }
  ASSERT_FALSE(host.output().empty());
  EXPECT_EQ(host.output().back(), '\n');
  expectOnlyProtocolLines(host);
}

TEST(HostLifecycle, PeerThatStopsReadingWhileFramesFlowEndsTheHost) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  // Has to fit the frame file: 64 * 64 * 4 = 16384 bytes, the size given to browsercreate. The
  // small frame lets many paints come quickly.
  peer.viewRect = "0,0,64,64";
  createFrameFile(dir.file("f"), 64 * 64 * 4);
  peer.command("cefstartmsgloop", "");
  peer.command("browsercreate", "b|" + dir.file("f") + "|16384|standin:animate?fps=max");
  ASSERT_TRUE(peer.waitForPaint("b"));
  host.closeOutput();
  EXPECT_EQ(host.wait(5s), 0);
  // No frame is copied for nobody for long.
  EXPECT_LT(linesWith(dir.debugLog(), "invocation of onPaint handler failed").size(), 10u);
}

TEST(HostLifecycle, QuitThenExitLeavesNoQuitForCefAfterItsLoop) {
  // The peer's quit and the end of input meet while the loop runs: only one
  // quit may go to CEF, and nothing during or after its shutdown.
  for (int run = 0; run < 10; ++run) {
    ExtractionDir dir;
    HostProcess host({dir.path().string()});
    Peer peer(host);
    createFrameFile(dir.file("f"), 800 * 600 * 4);
    peer.command("cefstartmsgloop", "");
    peer.command("browsercreate", "b|" + dir.file("f") + "|1920000|standin:color/ffffff");
    ASSERT_TRUE(peer.waitForPaint("b"));  // The loop runs.
    // Both lines go out without waiting for the answer to the first, so that the quit and the end
    // of reading fall close together. The timing differs from run to run, hence the repetition.
    host.send(":q|cefquitmsgloop|");
    host.send(":x|exit|");
    ASSERT_EQ(host.wait(), 0);
    const std::string log = dir.debugLog();
    EXPECT_TRUE(linesWith(log, "were still queued and are dropped").empty()) << log;
    EXPECT_TRUE(linesWith(log, "called after CefShutdown").empty()) << log;
    EXPECT_TRUE(linesWith(log, "called during CefShutdown").empty()) << log;
  }
}

}  // namespace
