// Faults through the real binaries: a peer that goes away mid-stream or
// sends what it should not, frame files that lose their backing, and many
// browsers opened and closed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "HostProcess.h"
#include "ProcessTree.h"
#include "TestSupport.h"

namespace {

using namespace ondrel::testing;

TEST(HostFaults, PeerGoingAwayWhileFramesFlowEndsTheHostAndChromium) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  peer.viewRect = "0,0,320,200";
  createFrameFile(dir.file("a"), 320 * 200 * 4);
  createFrameFile(dir.file("c"), 320 * 200 * 4);
  peer.command("cefstartmsgloop", "");
  peer.command("browsercreate", "a|" + dir.file("a") + "|256000|standin:animate?fps=200");
  peer.command("browsercreate",
               "c|" + dir.file("c") + "|256000|data:text/html,<body style=background:red>");
  ASSERT_TRUE(peer.waitForPaint("c", 30s));
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(peer.waitForPaint("a"));

  // As when the peer is killed: both pipes close at once, mid-stream.
  host.closeInput();
  host.closeOutput();
  EXPECT_EQ(host.wait(20s), 0);
  const auto started = linesWith(dir.debugLog(), "Chromium started through");
  ASSERT_EQ(started.size(), 1u);
  const std::string profile = started[0].substr(started[0].find("profile ") + 8);
  EXPECT_FALSE(anyProcessMentions(profile.substr(0, profile.size() - 1)));
}

TEST(HostFaults, InputEndingWhileAPaintWaitsEndsTheHost) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  createFrameFile(dir.file("f"), 800 * 600 * 4);
  host.send(":s|cefstartmsgloop|");
  host.send(":c|browsercreate|b|" + dir.file("f") + "|1920000|standin:color/ff0000");
  for (;;) {
    const auto line = host.readLine();
    ASSERT_TRUE(line);
    if (line->find("browser_onPaint_b") != std::string::npos)
      break;  // Left unanswered.
    if (line->front() == ':')
      host.send(">" + line->substr(1, line->find('|') - 1) + "|0,0,800,600");
  }
  host.closeInput();  // Standard output stays open, unread.
  EXPECT_EQ(host.wait(5s), 0);
  EXPECT_EQ(linesWith(dir.debugLog(),
                      "invocation of onPaint handler failed, event/frame "
                      "likely ignored: channel closed")
                .size(),
            1u);
}

TEST(HostFaults, ThousandBrowsersOpenedAndClosedLeaveMemoryFlat) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  peer.viewRect = "0,0,64,64";
  createFrameFile(dir.file("f"), 64 * 64 * 4);
  peer.command("cefstartmsgloop", "");
  long afterWarmUp = 0;
  for (int cycle = 0; cycle < 1000; ++cycle) {
    const std::string id = "b" + std::to_string(cycle);
    ASSERT_FALSE(
        peer.command("browsercreate", id + "|" + dir.file("f") + "|16384|standin:color/00ff00")
            .error);
    ASSERT_TRUE(peer.waitForPaint(id)) << cycle;
    ASSERT_FALSE(peer.command("browserclose", id).error);
    if (cycle == 99)
      afterWarmUp = residentKb(host.pid());
    peer.requests.clear();  // The peer's own record stays small too.
  }
  const long atEnd = residentKb(host.pid());
  // A sanitizer keeps freed memory in quarantine: there only the leak check
  // at exit speaks.
  if (!ONDREL_SANITIZED) {
    EXPECT_LT(atEnd - afterWarmUp, 4096) << afterWarmUp << " kB -> " << atEnd << " kB";
  }
  host.closeInput();
  EXPECT_EQ(host.wait(30s), 0);  // A leak found at exit would change the code.
  EXPECT_EQ(linesWith(dir.debugLog(), "destroying RenderHandler").size(), 1000u);
}

TEST(HostFaults, ScriptsAndCallsAreNotKeptOutsideTests) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()}, {"STANDIN_PROBE=0"});
  Peer peer(host);
  createFrameFile(dir.file("f"), 64 * 64 * 4);
  peer.viewRect = "0,0,64,64";
  peer.command("cefstartmsgloop", "");
  peer.command("browsercreate", "b|" + dir.file("f") + "|16384|standin:color/00ff00");
  ASSERT_TRUE(peer.waitForPaint("b"));
  peer.command("browser_exec-js_b", "secretMarker()");
  peer.command("browser_evt-mouseclick_b", "1,1,f,1");
  host.closeInput();
  EXPECT_EQ(host.wait(30s), 0);
  EXPECT_EQ(linesWith(dir.debugLog(), "secretMarker").size(), 0u);
  EXPECT_EQ(linesWith(dir.debugLog(), "probe: ").size(), 0u);
}

// The id of a request line (":" id "|" name "|" payload), or "".
std::string requestId(const std::string& line) {
  return line.empty() || line[0] != ':' ? "" : line.substr(1, line.find('|') - 1);
}

TEST(HostFaults, DiagnosticsNeverRepeatOrBreakProtocolLines) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  createFrameFile(dir.file("f"), 64 * 64 * 4);
  host.send(":s|cefstartmsgloop|");
  host.send(":c|browsercreate|b|" + dir.file("f") + "|16384|standin:animate?fps=max");

  // Frames answered at once while the peer keeps provoking diagnostics: an
  // unknown command and a response nobody asked for, every half millisecond.
  std::set<std::string> ids;
  int repeated = 0;
  int junk = 0;
  const auto end = std::chrono::steady_clock::now() + 3s;
  auto nextJunk = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < end) {
    if (std::chrono::steady_clock::now() >= nextJunk) {
      host.send(":j" + std::to_string(junk) + "|nosuch|x");
      host.send(">nosuch" + std::to_string(junk) + "|");
      ++junk;
      nextJunk += 500us;
    }
    const auto line = host.readLine(100ms);
    const std::string id = line ? requestId(*line) : "";
    if (id.empty())
      continue;
    if (!ids.insert(id).second)
      ++repeated;
    host.send(">" + id + "|" +
              (line->find("getViewRect") != std::string::npos ? "0,0,64,64"
               : line->find("onPaint") != std::string::npos   ? ""
                                                              : "null"));
  }
  EXPECT_EQ(repeated, 0) << "of " << ids.size() << " requests";
  EXPECT_GT(ids.size(), 500u);
  host.closeInput();
  EXPECT_EQ(host.wait(), 0);
  for (const auto& line : lines(host.errors())) {
    EXPECT_TRUE(line.rfind("received unknown command (no handler registered): nosuch", 0) == 0 ||
                line.rfind("received response with unknown ID: nosuch", 0) == 0)
        << line;
  }
}

TEST(HostFaults, LinesThePeerBrokeNeverBreakTheHostsOwn) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  peer.viewRect = "0,0,64,64";
  peer.command("cefstartmsgloop", "");
  createFrameFile(dir.file("f"), 64 * 64 * 4);
  peer.command("browsercreate", "b1|" + dir.file("f") + "|16384|standin:color/ff0000");
  ASSERT_TRUE(peer.waitForPaint("b1"));
  // Lines without their bars run on into the next: an id up to its bar, a
  // name up to its own.
  for (const char* line : {":abc",
                           ":p100|browser_ready_b1|",
                           ":p101|nopipe",
                           ">zzz",
                           ":p102|browser_ready_b1|",
                           ":x",
                           "",
                           "  more",
                           "\t:p103|browser_ready_b1|",
                           ":q",
                           "zzz|browser_ready_b1|",
                           ":p104|browser_ready_b1|",
                           ":r",
                           ">5|x",
                           ":p105|browser_ready_b1|",
                           ":p106|browser_ready_b1|",
                           ">abc",
                           ":p107|browser_ready_b1|",
                           ">!zz",
                           ":p108|browser_ready_b1|",
                           ":p109|browser_ready_b1|"}) {
    ASSERT_TRUE(host.send(line));
  }
  // Answered in order: everything before is answered by now. Peer throws
  // on a line of the host's that is none of the protocol's.
  EXPECT_EQ(peer.command("browser_ready_b1", "").payload, "true");
  host.closeInput();
  EXPECT_EQ(host.wait(), 0);

  std::set<std::string> answers;
  for (const auto& line : lines(host.output())) {
    EXPECT_TRUE(isProtocolLine(line)) << line;
    EXPECT_NE(line.rfind(":p", 0), 0u) << "the peer's id in a command of the host's: " << line;
    if (line.rfind(">p", 0) == 0 || line.rfind(">!p", 0) == 0)
      answers.insert(line);
  }
  EXPECT_EQ(answers, (std::set<std::string>{
                         ">p100|true", ">!p101|no handler registered for command", ">p103|true",
                         ">p104|true", ">p106|true", ">p107|true", ">p108|true", ">p109|true"}));
  for (const char* dropped : {":abc", ">abc", ">!zz"}) {
    EXPECT_NE(
        host.errors().find(std::string("received lines without \"|\", dropped: ") + dropped + "\n"),
        std::string::npos)
        << host.errors();
  }
}

TEST(HostFaults, AnIdOrANameOfMegabytesIsNeverEchoed) {
  ExtractionDir dir;
  HostProcess host({dir.path().string()});
  Peer peer(host);
  ASSERT_FALSE(peer.command("cefstarted", "").error);
  const long before = residentKb(host.pid());
  const std::string lots(64 << 20, 'a');
  ASSERT_TRUE(host.send(":" + lots + "|cefstarted|"));
  ASSERT_TRUE(host.send(":n|" + lots + "|x"));
  // Without a bar, its bytes run on into the next line's command.
  ASSERT_TRUE(host.send(":" + lots));
  const Response answered = peer.command("cefstarted", "");
  EXPECT_FALSE(answered.error);
  if (!ONDREL_SANITIZED) {
    EXPECT_LT(residentKb(host.pid()) - before, 16 * 1024) << "kB more";
  }
  host.closeInput();
  EXPECT_EQ(host.wait(), 0);
  EXPECT_LT(host.output().size(), 150u) << "echoed";
  EXPECT_LT(host.errors().size(), 1000u) << "echoed";
  EXPECT_EQ(linesWith(host.errors(), "longer than 4096: its line is dropped").size(), 1u)
      << host.errors();
  // No command has a name so long: unknown, as any other.
  EXPECT_EQ(linesWith(host.output(), ">!n|no handler registered for command").size(), 1u)
      << host.output();
  EXPECT_EQ(
      linesWith(host.errors(), "dropped: :" + std::string(64, 'a') + "... (67108864 bytes)").size(),
      1u)
      << host.errors();
  for (const auto& line : lines(host.output()))
    EXPECT_TRUE(isProtocolLine(line)) << line;
}

// Every descriptor process |pid| holds, as /proc names what it is.
std::vector<std::string> descriptorsOf(pid_t pid) {
  std::vector<std::string> held;
  std::error_code gone;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", gone)) {
    std::error_code unreadable;
    held.push_back(std::filesystem::read_symlink(entry.path(), unreadable).string());
  }
  return held;
}

// Processes stopped while they live here, then killed. The host's orphans
// come to this process, which keeps their process groups from being
// orphaned: the kernel would wake a stopped one with SIGHUP, ending Chromium.
class StoppedUntilKilled {
 public:
  explicit StoppedUntilKilled(std::vector<pid_t> pids) : pids(std::move(pids)) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    for (const pid_t pid : this->pids)
      ::kill(pid, SIGSTOP);
  }
  ~StoppedUntilKilled() {
    for (const pid_t pid : pids)
      ::kill(pid, SIGKILL);
    EXPECT_TRUE(awaitEnd(pids, 10s));
    for (const pid_t pid : pids)
      ::waitpid(pid, nullptr, WNOHANG);  // Those that became ours.
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  }
  StoppedUntilKilled(const StoppedUntilKilled&) = delete;
  StoppedUntilKilled& operator=(const StoppedUntilKilled&) = delete;

 private:
  const std::vector<pid_t> pids;
};

// Chromium's launcher, as CEF's, keeps descriptors 0 to 2 for every child:
// the host must hold its protocol where none of them can have it.
TEST(HostFaults, ChildrenOfCefNeverHoldTheProtocolNorWriteIntoIt) {
  ExtractionDir dir;
  // A child that writes to its stdout, as a renderer's or GPU process's
  // output might.
  std::string helper = readFile(dir.file("helper.sh"));
  helper.insert(helper.find('\n') + 1, "echo 'FORGED|line|from a child'\n");
  writeFile(dir.file("helper.sh"), helper);
  HostProcess host({dir.path().string()});
  Peer peer(host);
  peer.viewRect = "0,0,64,64";
  createFrameFile(dir.file("f"), 64 * 64 * 4);
  peer.command("cefstartmsgloop", "");
  peer.command("browsercreate",
               "b|" + dir.file("f") + "|16384|data:text/html,<body style=background:red>");
  ASSERT_TRUE(peer.waitForPaint("b", 30s));

  const std::vector<pid_t> children = descendantsOf(host.pid());
  ASSERT_FALSE(children.empty());
  for (const pid_t child : children) {
    for (const std::string& held : descriptorsOf(child)) {
      for (const std::string& pipe : host.protocolPipes())
        EXPECT_NE(held, pipe) << commandLineOf(child);
    }
  }
  EXPECT_FALSE(linesWith(host.errors(), "FORGED|line|from a child").empty()) << host.errors();

  // Chromium held still, as a busy or hung one would be: the host's end is
  // the end of its output all the same.
  {
    StoppedUntilKilled stopped(children);
    host.kill();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!host.outputEnded() && std::chrono::steady_clock::now() < deadline)
      host.readLine(std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now()));
    EXPECT_TRUE(host.outputEnded());
    for (const pid_t child : children)
      EXPECT_FALSE(commandLineOf(child).empty()) << "a child ended: the test shows nothing";
  }
  EXPECT_NE(host.wait(), std::nullopt);
  EXPECT_EQ(host.output().find("FORGED"), std::string::npos);
}

// A peer that answers everything at once, with frames of 64 x 64.
class FrameFileFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    peer.viewRect = "0,0,64,64";
    peer.command("cefstartmsgloop", "");
  }
  void TearDown() override {
    host.closeInput();
    EXPECT_EQ(host.wait(), 0);
  }
  std::string open(const std::string& id, const std::string& url) {
    const std::string path = dir.file(id + std::to_string(files++));
    createFrameFile(path, kBytes);
    EXPECT_FALSE(
        peer.command("browsercreate", id + "|" + path + "|" + std::to_string(kBytes) + "|" + url)
            .error);
    return path;
  }
  size_t lostWarnings(const std::string& id) {
    return linesWith(dir.debugLog(),
                     "the frame buffer file of browser " + id + " no longer holds 16384 bytes")
        .size();
  }

  static constexpr uint64_t kBytes = 64 * 64 * 4;
  ExtractionDir dir;
  HostProcess host{{dir.path().string()}};
  Peer peer{host};
  int files = 0;
};

TEST_F(FrameFileFaults, TruncatedFileStopsOnlyItsOwnFramesUntilItIsWholeAgain) {
  for (const off_t length : {0, 1000}) {
    SCOPED_TRACE(length);
    const std::string id = "cut" + std::to_string(length);
    const std::string cut = open(id, "standin:animate?fps=200");
    open("other", "standin:animate?fps=200");
    ASSERT_TRUE(peer.waitForPaint(id));
    ASSERT_TRUE(peer.waitForPaint("other"));

    // Lost, told once however many frames are lost, and whole again; then
    // lost again, and told again.
    for (size_t lost = 1; lost <= 2; ++lost) {
      ASSERT_EQ(::truncate(cut.c_str(), length), 0);
      ASSERT_TRUE(peer.answerUntil([&] { return lostWarnings(id) == lost; }, 20s));
      for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(peer.waitForPaint("other"));
      EXPECT_EQ(peer.command("browser_ready_" + id, "").payload, "true");
      EXPECT_EQ(lostWarnings(id), lost);
      EXPECT_EQ(lostWarnings("other"), 0u);

      // Paints wait for their answer: none of this browser is on its way now.
      const size_t mark = peer.requests.size();
      ASSERT_EQ(::truncate(cut.c_str(), kBytes), 0);
      ASSERT_TRUE(peer.answerUntil(
          [&] {
            return std::any_of(peer.requests.begin() + mark, peer.requests.end(),
                               [&](const Request& r) { return r.name == "browser_onPaint_" + id; });
          },
          20s));
    }
    peer.command("browserclose", id);
    peer.command("browserclose", "other");
  }
}

TEST_F(FrameFileFaults, FileTruncatedRightAfterCloseCannotEndTheHost) {
  // A closed browser may still paint once; the peer cannot tell when.
  for (int cycle = 0; cycle < 30; ++cycle) {
    const std::string id = "b" + std::to_string(cycle);
    const std::string path = open(id, "standin:animate?fps=max");
    ASSERT_TRUE(peer.waitForPaint(id));
    host.send(":close" + id + "|browserclose|" + id);
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  }
  EXPECT_EQ(peer.command("cefdomsgloopwork", "").payload, "");
}

// A small memory filesystem of our own, mounted while the object lives.
class SmallFilesystem {
 public:
  explicit SmallFilesystem(const std::string& path) : root(path) {
    std::filesystem::create_directory(path);
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
    error_ = errno;
  }
  ~SmallFilesystem() {
    if (mounted_)
      ::umount2(root.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  std::string error() const { return std::strerror(error_); }

 private:
  std::string root;
  bool mounted_ = false;
  int error_ = 0;
};

TEST_F(FrameFileFaults, SparseFileOnAFullFilesystemIsRefusedAtCreate) {
  SmallFilesystem small(dir.file("small"));
  if (!small.mounted())
    GTEST_SKIP() << "cannot mount a small filesystem here: " << small.error();
  // As RandomAccessFile.setLength makes it: the length, no blocks.
  const std::string path = dir.file("small/sparse");
  createFrameFile(path, 0);
  ASSERT_EQ(::truncate(path.c_str(), 1 << 20), 0);

  const Response refused = peer.command(
      "browsercreate", "s|" + path + "|" + std::to_string(1 << 20) + "|standin:color/ff0000");
  EXPECT_TRUE(refused.error);
  EXPECT_EQ(refused.payload,
            "failed to map file into memory: no room for the file's 1048576 bytes (its "
            "filesystem has 65536 bytes free): No space left on device");
  EXPECT_TRUE(peer.command("browser_ready_s", "").error);
  EXPECT_EQ(std::filesystem::file_size(path), 1u << 20);  // The file is as it was.
}

}  // namespace
