// The line protocol channel over in-memory streams and over descriptors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <future>

#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "IPCHandler.h"
#include "TestSupport.h"
#include "utils.h"

namespace {

using namespace std::chrono_literals;
using ondrel::CommandHandler;
using ondrel::IPCHandler;

// One fixed input and what must come of it. The output is compared whole, while stderrLine is only
// looked for as a part of what was told. An empty stderrLine demands a silent standard error in
// the first table below; the two later tables then skip that check.
struct ChannelCase {
  std::string name;
  std::string input;
  std::string output;
  std::string stderrLine;  // A line standard error must hold, or "".
};

// An IPCHandler over string streams with a few small handlers. The input is fixed at construction
// but read only in run(), so a test can register more handlers, or send requests and events,
// before their answers are read.
class Channel {
 public:
  explicit Channel(const std::string& input) : in(input), channel(in, out) {
    // The "got:" prefix shows both that the handler ran and where its payload began:
    // ":1|echo|a|b||c" is answered ">1|got:a|b||c", so only the first two bars separate fields.
    channel.registerCommand("echo", [this](const std::string& p, std::string& r) {
      payloads.push_back(p);
      r = "got:" + p;
    });
    // Leaves the response untouched, so an answer of ">9|" shows that a handler starts with an
    // empty response.
    channel.registerCommand("empty", [](const std::string&, std::string&) {});
    // The text of the exception becomes the payload of an error answer: command 3 is answered
    // ">!3|stoi", and the next line is still read.
    channel.registerCommand(
        "fail", [](const std::string&, std::string&) { throw std::invalid_argument("stoi"); });
    // Registered to be passed over: the channel ends its read loop at "exit" by itself, without an
    // answer, and the tables below check that the flag stays false.
    channel.registerCommand("exit",
                            [this](const std::string&, std::string&) { exitHandlerCalled = true; });
  }

  // Runs the read loop; returns what went to standard error.
  std::string run() {
    // GoogleTest allows one capture of standard error at a time. A test that captures something
    // before calling run() must fetch that text first.
    testing::internal::CaptureStderr();
    channel.run();
    return testing::internal::GetCapturedStderr();
  }

  // The streams stand before the channel because members are initialized in this order and the
  // channel is built on both. They are also destroyed after it.
  std::istringstream in;
  std::ostringstream out;
  IPCHandler channel;
  std::vector<std::string> payloads;
  bool exitHandlerCalled = false;
};

// Follows the format ":id|name|payload" to its edges. An id and a name run up to a bar, whatever
// lies between, and a payload up to the line feed or the end of input. So ":1|echo\n:2|echo|x" is
// one command with id 1, name "echo\n:2" and payload "echo|x": id 1 gets the unknown-command error
// and id 2 is never answered.
TEST(IPCHandler, ReadsCommandsAsTheLineFormatSays) {
  const ChannelCase cases[] = {
      {"plain", ":1|echo|a\n", ">1|got:a\n", ""},
      {"blank lines and indentation", "\n\n  \t:1|echo|a\n \n", ">1|got:a\n", ""},
      {"exit ends reading", ":5|exit|\n:6|echo|x\n", "", ""},
      {"exit with a payload", ":5|exit|abc\n:6|echo|x\n", "", ""},
      {"exit with a carriage return", ":5|exit|\r\n:6|echo|x\n", "", ""},
      {"bars in the payload", ":1|echo|a|b||c\n", ">1|got:a|b||c\n", ""},
      {"carriage return stays in the payload", ":1|echo|a\r\n", ">1|got:a\r\n", ""},
      {"one bar runs into the next line", ":1|echo\n:2|echo|x\n",
       ">!1|no handler registered for command\n",
       "received unknown command (no handler registered): echo\\n:2\n"},
      {"unknown start character", "x junk\n:1|echo|a\n", ">1|got:a\n",
       "received unexpected start character on input: x"},
      {"unknown command", ":7|nosuch|x\n:8|echo|y\n",
       ">!7|no handler registered for command\n>8|got:y\n",
       "received unknown command (no handler registered): nosuch"},
      {"failing handler answers with its error and reading goes on", ":3|fail|\n:4|echo|b\n",
       ">!3|stoi\n>4|got:b\n", "command fail failed: stoi"},
      {"empty response", ":9|empty|zzz\n", ">9|\n", ""},
      {"any id text comes back unchanged", ":c 1/x|echo|\n", ">c 1/x|got:\n", ""},
      {"cut-off last line keeps what was read", ":1|echo|abc", ">1|got:abc\n", ""},
      {"cut-off name", ":1|ech", ">!1|no handler registered for command\n",
       "received unknown command (no handler registered): ech"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Channel channel(c.input);
    const std::string errors = channel.run();
    EXPECT_EQ(channel.out.str(), c.output);
    if (!c.stderrLine.empty())
      EXPECT_NE(errors.find(c.stderrLine), std::string::npos) << errors;
    else
      EXPECT_EQ(errors, "");
    // Checked for each case, so the ones holding "exit" show that reading ended without the
    // handler being called.
    EXPECT_FALSE(channel.exitHandlerCalled);
  }
}

// When an id ran over line feeds, what follows the last of them decides. From ":abc\n:p100|echo|x"
// the text up to the bar is "abc\n:p100"; its last line starts with a colon, so the command runs
// as p100 and ":abc" is reported as dropped. If that last line starts otherwise, as in
// ":abc\nzzz|echo|x", nothing runs and reading goes on at the next line. A name gets no such
// second look: all it swallowed stays part of an unknown name.
TEST(IPCHandler, AnIdReadAcrossLinesIsAnsweredUnderTheIdOfItsOwnLineOrNotAtAll) {
  // An id runs up to its bar, over line feeds: what a peer wrote before the
  // command's own line had no bar, and the command's id is on its line.
  const ChannelCase cases[] = {
      {"a line without a bar, then a command", ":abc\n:p100|echo|x\n", ">p100|got:x\n",
       "received lines without \"|\", dropped: :abc\n"},
      {"several, with blank lines and indentation", ":a\nb\n\n  \t:p1|echo|\n", ">p1|got:\n",
       "received lines without \"|\", dropped: :a\\nb\\n\n"},
      {"an empty id on its own line", ":abc\n:|echo|z\n", ">|got:z\n",
       "received lines without \"|\", dropped: :abc\n"},
      {"then a line that is no command: nothing runs", ":abc\nzzz|echo|x\n:p2|echo|y\n",
       ">p2|got:y\n", "received unexpected start character on input: z\n"},
      {"then a response's start", ":abc\n>7|echo|x\n:p3|echo|y\n", ">p3|got:y\n",
       "received unexpected start character on input: >\n"},
      {"then the end of input", ":abc\n", "", "received lines without \"|\", dropped: :abc\n"},
      {"then exit, which still ends reading", ":abc\n:5|exit|\n:6|echo|x\n", "", ""},
      {"a name read across lines names no command",
       ":p101|nopipe\n>zzz\n:p102|echo|x\n:p103|echo|y\n",
       ">!p101|no handler registered for command\n>p103|got:y\n",
       "received unknown command (no handler registered): nopipe\\n>zzz\\n:p102\n"},
      // A response's id runs on as a command's does.
      {"a response without a bar, then a command", ">abc\n:p100|echo|x\n", ">p100|got:x\n",
       "received lines without \"|\", dropped: >abc\n"},
      {"an error response without a bar, then a command", ">!zz\n  :p101|echo|y\n", ">p101|got:y\n",
       "received lines without \"|\", dropped: >!zz\n"},
      {"a response without a bar, then a command whose name runs on",
       ">abc\n:p102|nopipe\n:p103|echo|z\n", ">!p102|no handler registered for command\n",
       "received unknown command (no handler registered): nopipe\\n:p103\n"},
      {"a response without a bar, then exit", ">abc\n:5|exit|\n:6|echo|x\n", "", ""},
      {"a response run on into a line that is no command stays a response",
       ">abc\nzzz|x\n:p104|echo|w\n", ">p104|got:w\n",
       "received response with unknown ID: abc\\nzzz\n"},
      {"dropped lines are told cut", ":" + std::string(100, 'a') + "\n:p105|echo|v\n",
       ">p105|got:v\n",
       "received lines without \"|\", dropped: :" + std::string(64, 'a') + "... (100 bytes)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Channel channel(c.input);
    const std::string errors = channel.run();
    EXPECT_EQ(channel.out.str(), c.output);
    // Beyond the exact comparison, each line written must be a well-formed protocol line by
    // itself, so that no id taken from several input lines can split an answer.
    for (const auto& line : ondrel::testing::lines(channel.out.str())) {
      EXPECT_TRUE(ondrel::testing::isProtocolLine(line)) << line;
    }
    if (!c.stderrLine.empty()) {
      EXPECT_NE(errors.find(c.stderrLine), std::string::npos) << errors;
    }
    EXPECT_FALSE(channel.exitHandlerCalled);
  }
}

// Ids and names have a limit, payloads have none. At 4096 bytes an id still works; at 4097 its
// line is dropped without an answer, since the answer would have to carry that id. A name too long
// leaves a usable id, so it is answered with the usual unknown-command error. "exit" ends reading
// even under an id too long.
TEST(IPCHandler, AnIdTooLongDropsItsLineANameTooLongIsUnknownAndPayloadsAreUnbounded) {
  constexpr size_t kLongest = IPCHandler::kLongestIdOrName;
  const std::string longest(kLongest, 'i');
  const std::string tooLong(kLongest + 1, 'x');
  // 8 << 20 is 8388608 bytes, the size the diagnostic must report for an id that never meets a
  // bar. The same text serves as a payload that must come back complete.
  const std::string huge(8 << 20, 'y');
  const ChannelCase cases[] = {
      {"the longest id", ":" + longest + "|echo|a\n", ">" + longest + "|got:a\n", ""},
      {"an id too long", ":" + tooLong + "|echo|a\n:2|echo|b\n", ">2|got:b\n",
       "received an id of 4097 bytes, longer than 4096: its line is dropped\n"},
      {"an id too long that never ends", ":" + huge, "",
       "received an id of 8388608 bytes, longer than 4096: its line is dropped\n"},
      {"an id too long on the last of its lines", ":a\n:" + tooLong + "|echo|a\n:3|echo|c\n",
       ">3|got:c\n", "received an id of 4097 bytes, longer than 4096: its line is dropped\n"},
      {"many lines before a command", ":" + std::string(1 << 20, '\n') + ":4|echo|d\n",
       ">4|got:d\n", "dropped: :\\n\\n"},
      // No handler's name is longer: answered as an unknown name is.
      {"a name too long", ":5|" + tooLong + "|a\n:6|echo|e\n",
       ">!5|no handler registered for command\n>6|got:e\n",
       "received unknown command (no handler registered): a name of 4097 bytes, longer than "
       "4096\n"},
      {"a name too long across lines", ":7|" + std::string(5000, '\n') + "|a\n:8|echo|f\n",
       ">!7|no handler registered for command\n>8|got:f\n",
       "received unknown command (no handler registered): a name of 5000 bytes, longer than "
       "4096\n"},
      // Cut as a diagnostic shows every value of the peer's.
      {"a long unknown name", ":5|" + longest + "|a\n", ">!5|no handler registered for command\n",
       "received unknown command (no handler registered): " + longest.substr(0, 64) +
           "... (4096 bytes)\n"},
      {"a long unknown response id", ">" + longest + "|x\n", "",
       "received response with unknown ID: " + longest.substr(0, 64) + "... (4096 bytes)\n"},
      {"exit whatever the id", ":" + tooLong + "|exit|\n:9|echo|g\n", "", ""},
      {"a response's id too long", ">" + tooLong + "|x\n:10|echo|h\n", ">10|got:h\n",
       "received a response's id of 4097 bytes, longer than 4096: its line is dropped\n"},
      {"a payload of megabytes", ":11|echo|" + huge + "\n", ">11|got:" + huge + "\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Channel channel(c.input);
    const std::string errors = channel.run();
    // Compared inside EXPECT_TRUE, with only 200 bytes shown, because EXPECT_EQ would print
    // megabytes when the case with the huge payload fails.
    EXPECT_TRUE(channel.out.str() == c.output) << channel.out.str().substr(0, 200);
    if (!c.stderrLine.empty()) {
      EXPECT_NE(errors.find(c.stderrLine), std::string::npos) << errors.substr(0, 500);
    }
    // What was refused is never echoed, not even to standard error.
    EXPECT_LT(errors.size(), 2 * kLongest) << errors.substr(0, 500);
    EXPECT_FALSE(channel.exitHandlerCalled);
  }
}

// A peer's reader may end a line at a carriage return (Java's does): one
// is never written either, in an echoed id or in a response.
TEST(IPCHandler, ALineHoldingACarriageReturnIsNeverWritten) {
  // The first command's id is "a\r>x", so neither its answer nor an error answer under that id can
  // be written, and it gets none. The second has a usable id and only its response is refused, so
  // the error takes the response's place.
  Channel channel(":a\r>x|echo|p\n:1|broken|\n:2|echo|b\n");
  channel.channel.registerCommand("broken",
                                  [](const std::string&, std::string& r) { r = "two\rlines"; });
  const std::string errors = channel.run();
  EXPECT_EQ(channel.out.str(), ">!1|the response held a line feed\n>2|got:b\n");
  // Three refusals: one is the response of "broken", which leaves two for the command whose id
  // holds the carriage return.
  EXPECT_EQ(ondrel::testing::linesWith(errors, "held a line feed, not written").size(), 3u)
      << errors;
}

// Written as it stands, the event's payload would put ":9|forged|" on a line of its own, which the
// peer would read as a separate request. The check covers payloads and names, for events, requests
// and responses alike.
TEST(IPCHandler, ALineHoldingALineFeedIsNeverWritten) {
  Channel channel(":1|broken|\n:2|echo|a\n");
  channel.channel.registerCommand("broken",
                                  [](const std::string&, std::string& r) { r = "two\nlines"; });
  testing::internal::CaptureStderr();
  channel.channel.sendEvent("browser_onTitle_b", "a\n:9|forged|");
  auto request = channel.channel.sendCommand("browser_getViewRect_b\n", "");
  // Fetched here because run() starts a capture of its own. The refusals of the event and the
  // request are in this text, that of the response in the one from run(), and the count of three
  // below needs both.
  const std::string before = testing::internal::GetCapturedStderr();
  const std::string errors = channel.run();
  // The event and the request go nowhere; the command is answered whole.
  EXPECT_EQ(channel.out.str(), ">!1|the response held a line feed\n>2|got:a\n");
  // A refused request must fail at once, as no answer can ever come for it. Asking with a wait of
  // zero makes a forgotten promise a failed check, where get() would block for good.
  ASSERT_EQ(request.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_THROW(request.get(), std::runtime_error);
  EXPECT_EQ(ondrel::testing::linesWith(before + errors, "held a line feed, not written").size(), 3u)
      << before << errors;
}

// Requests are numbered from 0 in the order sent, so the prepared input can name them in advance.
// Each id is good for one answer: the second ">0|" is reported as unknown, just like the stray 7.
TEST(IPCHandler, ResponsesReachTheirRequestsOnly) {
  Channel channel(">0|0,0,800,600\n>!1|bad thing|with bar\n>7|stray\n>0|again\n");
  // Both requests must be sent before run() reads the input, or their answers would arrive under
  // ids not yet given out.
  auto first = channel.channel.sendCommand("browser_getViewRect_b1", "");
  auto second = channel.channel.sendCommand("browser_getScreenPoint_b1", "-3,7");
  EXPECT_EQ(channel.out.str(), ":0|browser_getViewRect_b1|\n:1|browser_getScreenPoint_b1|-3,7\n");

  const std::string errors = channel.run();
  EXPECT_EQ(first.get(), "0,0,800,600");
  try {
    second.get();
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    // An error answer's text runs from the first bar to the end of the line, so the second bar
    // belongs to the message.
    EXPECT_STREQ(e.what(), "bad thing|with bar");
  }
  EXPECT_NE(errors.find("received response with unknown ID: 7\n"), std::string::npos);
  EXPECT_NE(errors.find("received response with unknown ID: 0\n"), std::string::npos);
}

// Events and requests share one counter: the two events take 0 and 1, and the request gets 2. The
// channel must therefore remember the events' ids, or their answers would be reported as unknown.
TEST(IPCHandler, EventsTakeTheRequestsIdsAndTheirAnswersPassSilently) {
  // Ids read up to a bar, line breaks included, and matched byte for byte.
  // An event's answer says nothing, once; any other unknown id is told.
  Channel channel(">0|\n>01|\n>!1|whatever\n>2|0,0,1,1\n>0|\n>e5|\n>abc\nFORGED LINE|x\n");
  channel.channel.sendEvent("browser_onTitle_b", "t");
  channel.channel.sendEvent("browser_onTitle_b", "u");
  auto request = channel.channel.sendCommand("browser_getViewRect_b", "");
  const std::string errors = channel.run();
  EXPECT_EQ(channel.out.str(),
            ":0|browser_onTitle_b|t\n:1|browser_onTitle_b|u\n:2|browser_getViewRect_b|\n");
  EXPECT_EQ(request.get(), "0,0,1,1");
  // Compared whole, since silence is what matters: the first ">0|" and the error answer ">!1|"
  // must leave no line here. The line feed inside the last id is shown as a backslash and an n,
  // which keeps the report on one line.
  EXPECT_EQ(errors,
            "received response with unknown ID: 01\n"
            "received response with unknown ID: 0\n"
            "received response with unknown ID: e5\n"
            "received response with unknown ID: abc\\nFORGED LINE\n");
}

// With empty input, run() meets the end at once. Requests still waiting then fail, and so does one
// sent afterwards, because no answer can be read any more.
TEST(IPCHandler, EndOfInputFailsPendingAndLaterRequests) {
  Channel channel("");
  auto pending = channel.channel.sendCommand("browser_onPaint_b1", "800,600");
  channel.run();
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_THROW(
      {
        try {
          pending.get();
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "channel closed");
          // Rethrown so that the outer EXPECT_THROW sees the exception too: the inner block checks
          // the text, the outer one the type.
          throw;
        }
      },
      std::runtime_error);
  auto later = channel.channel.sendCommand("browser_getViewRect_b1", "");
  ASSERT_EQ(later.wait_for(std::chrono::seconds(0)), std::future_status::ready);
  EXPECT_THROW(later.get(), std::runtime_error);
}

// Here run() is never called, so nothing fails the request by hand. Destroying the channel
// destroys its promise, and the future, which outlives it, reports std::future_error instead of
// the runtime_error of a closed channel.
TEST(IPCHandler, DestructionBreaksPendingPromises) {
  std::future<std::string> orphan;
  {
    std::istringstream in;
    std::ostringstream out;
    IPCHandler channel(in, out);
    orphan = channel.sendCommand("x", "");
  }
  EXPECT_THROW(orphan.get(), std::future_error);
}

// Four threads send 250 requests each. Numbering and writing must both hold up under this: 1000
// distinct ids with 0 as the lowest and 999 as the highest leave no gap, and a line mixed from two
// writers would fail the field checks.
TEST(IPCHandler, RequestIdsRiseFromZeroAcrossThreadsAndLinesStayWhole) {
  Channel channel("");
  std::vector<std::thread> senders;
  for (int t = 0; t < 4; ++t) {
    senders.emplace_back([&channel, t] {
      for (int i = 0; i < 250; ++i)
        channel.channel.sendCommand("req" + std::to_string(t), "p,q");
    });
  }
  for (auto& sender : senders)
    sender.join();

  std::set<int> ids;
  for (const auto& line : ondrel::testing::lines(channel.out.str())) {
    // split drops a trailing empty piece, so a request without a payload would give two fields.
    // The payload "p,q" makes three certain.
    const auto fields = ondrel::utils::split(line, '|');
    ASSERT_EQ(fields.size(), 3u) << line;
    ASSERT_EQ(fields[0][0], ':');
    ASSERT_EQ(fields[2], "p,q");
    ids.insert(std::stoi(fields[0].substr(1)));
  }
  ASSERT_EQ(ids.size(), 1000u);
  EXPECT_EQ(*ids.begin(), 0);
  EXPECT_EQ(*ids.rbegin(), 999);
}

// The handler goes on using its captured reference after removing its own registration, so the
// channel must keep a running handler alive until it returns. The changes hold from the next line
// on: the second "once" is unknown, and "later" is found.
TEST(IPCHandler, HandlerMayUnregisterItselfAndRegisterOthers) {
  Channel channel(":1|once|\n:2|once|\n:3|later|\n");
  auto& ipc = channel.channel;
  ipc.registerCommand("once", [&ipc](const std::string&, std::string& r) {
    ipc.unregisterCommand("once");
    ipc.registerCommand("later", [](const std::string&, std::string& r2) { r2 = "L"; });
    r = "O";
  });
  channel.run();
  EXPECT_EQ(channel.out.str(), ">1|O\n>!2|no handler registered for command\n>3|L\n");
}

// The first answer cannot be written, and that alone must end the loop: the second command is
// already in the input, yet the handler is called only once. A request sent later fails instead of
// waiting.
TEST(IPCHandler, FailedOutputEndsReadingAndFailsRequests) {
  std::istringstream in(":1|echo|a\n:2|echo|b\n");
  std::ostringstream out;
  out.setstate(std::ios::badbit);  // The peer has gone.
  IPCHandler channel(in, out);
  int calls = 0;
  channel.registerCommand("echo", [&calls](const std::string&, std::string&) { ++calls; });
  testing::internal::CaptureStderr();
  channel.run();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ondrel::testing::linesWith(errors, "failed to write").size(), 1u);
  EXPECT_THROW(channel.sendCommand("x", "").get(), std::runtime_error);
}

// The reader sits in run() waiting for input that never comes, so the failed write, made on
// another thread, has to wake it.
TEST(IPCHandler, FailedOutputEndsAReadWaitingForInput) {
  // Input stays open and silent. The output is a socket whose peer stopped
  // reading: writes fail, though nothing shows on the socket itself.
  int input[2];
  int output[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, output), 0);
  ASSERT_EQ(::shutdown(output[1], SHUT_RD), 0);
  // Writing to a socket whose other end no longer reads raises SIGPIPE, which by default would
  // kill the test program before the write could return its error.
  std::signal(SIGPIPE, SIG_IGN);  // As the host does.
  IPCHandler channel(input[0], output[0]);
  // Lets the test wait for the end of run() with a limit of five seconds, which joining a thread
  // cannot do.
  std::promise<void> ended;
  std::thread reader([&] {
    channel.run();
    ended.set_value();
  });

  testing::internal::CaptureStderr();
  auto request = channel.sendCommand("browser_onPaint_b", "1,1");
  EXPECT_EQ(ended.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  reader.join();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_THROW(request.get(), std::runtime_error);
  EXPECT_EQ(ondrel::testing::linesWith(errors, "failed to write").size(), 1u);
  // Closed only after the reader has been joined, so that run() never waits on a descriptor that
  // is already closed.
  for (int fd : {input[0], input[1], output[0], output[1]})
    ::close(fd);
}

// A stop must not cut a line in two. The first event is too large for the pipe and blocks halfway;
// after stopReading() it must still be written to its end, while the second event and the request
// must not appear at all.
TEST(IPCHandler, StoppedWhileALineWaitsForRoomItFinishesItAndBeginsNoOther) {
  int input[2];
  int output[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(output), 0);
  std::signal(SIGPIPE, SIG_IGN);  // As the host does.
  IPCHandler channel(input[0], output[1]);
  // One mebibyte, well above the 65536 bytes a Linux pipe holds by default, so the write cannot
  // finish until the test reads.
  const std::string big(1 << 20, 'x');
  std::thread writer([&] {
    channel.sendEvent("browser_onEvalResult_b", big);
    channel.sendEvent("browser_onTitle_b", "after the stop");
    channel.sendCommand("browser_getViewRect_b", "");
  });
  // The line is begun: the pipe is full (its pages are, at least) and the
  // writer waits for room.
  const int full = ::fcntl(output[0], F_GETPIPE_SZ) - PIPE_BUF;
  // Polls the number of unread bytes until the writer must be stuck within its line. With a pipe
  // of 65536 bytes and a PIPE_BUF of 4096, that is from 61440 bytes on. Stopping earlier could
  // come before the line was begun, and then it would rightly not be written.
  for (int waiting = 0; waiting < full;) {
    std::this_thread::sleep_for(1ms);
    ASSERT_EQ(::ioctl(output[0], FIONREAD, &waiting), 0);
  }
  testing::internal::CaptureStderr();
  channel.stopReading();
  std::string read;
  // The event is the first thing sent, so its id is 0.
  const std::string line = ":0|browser_onEvalResult_b|" + big + "\n";
  char chunk[65536];
  // Until the line is whole, or nothing more comes.
  for (pollfd readable{output[0], POLLIN, 0};
       read.size() < line.size() && ::poll(&readable, 1, 10000) == 1;) {
    const ssize_t n = ::read(output[0], chunk, sizeof(chunk));
    if (n <= 0)
      break;
    read.append(chunk, static_cast<size_t>(n));
  }
  // Joined only after the line has been read: until then the writer may still be waiting for room
  // in the pipe.
  writer.join();
  channel.run();  // Ends at once: the channel has stopped.
  const std::string errors = testing::internal::GetCapturedStderr();
  ::close(output[1]);
  // With the write end closed, read() returns 0 once the pipe is empty instead of blocking. Bytes
  // found here would belong to a line begun after the stop, and would make the comparison below
  // fail.
  for (ssize_t n; (n = ::read(output[0], chunk, sizeof(chunk))) > 0;)
    read.append(chunk, static_cast<size_t>(n));
  EXPECT_TRUE(read == line) << read.size() << " bytes: " << read.substr(read.size() - 40);
  EXPECT_EQ(ondrel::testing::linesWith(errors, "asked to end").size(), 1u) << errors;
  // The write end of the output is left out, as it was closed above; closing its number again
  // could hit a descriptor opened since.
  for (int fd : {input[0], input[1], output[0]})
    ::close(fd);
}

struct SplitCase {
  const char* text;
  std::vector<std::string> pieces;
};

// Each separator ends a piece, even an empty one, and what follows the last separator counts only
// if it is not empty. So "," gives one empty piece, ",," gives two, and an empty text gives none.
// Code that counts fields must allow for this: ":1|x|" split at the bars has two pieces, not
// three.
TEST(Split, CutsAtTheSeparatorAndDropsOnlyATrailingEmptyPiece) {
  const SplitCase cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,b,", {"a", "b"}},
      {",", {""}},
      {",,", {"", ""}},
      {"", {}},
      {"abc", {"abc"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ondrel::utils::split(c.text, ','), c.pieces) << c.text;
}

}  // namespace
