// Benchmarks of the out-of-process host against what the machine allows,
// measured side by side in one run. Prints Markdown tables.
//
//   host_bench [runs] [protocol|frames|load|events|real|framerate ...]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ChromiumAlone.h"
#include "HostProcess.h"
#include "PipedChildren.h"
#include "TestSupport.h"

namespace {

using namespace ondrel::testing;
using ondrel::bench::ChromiumAlone;
using ondrel::bench::EchoProcess;
using ondrel::bench::FrameCopier;
using Clock = std::chrono::steady_clock;

int runs = 5;

struct Stats {
  double median, min, max;
};

Stats stats(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

std::vector<double> repeat(const std::function<double()>& measure) {
  std::vector<double> values;
  for (int i = 0; i < runs; ++i)
    values.push_back(measure());
  return values;
}

void row(const std::string& figure,
         const Stats& s,
         const std::string& unit,
         double limit,
         const std::string& limitName,
         double ratio) {
  std::printf("| %s | %.1f %s | %.1f | %.1f | %s: %.1f %s | %.2f |\n", figure.c_str(), s.median,
              unit.c_str(), s.min, s.max, limitName.c_str(), limit, unit.c_str(), ratio);
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A host with browser "b" open on |url|, its frame buffer file mapped once.
struct Session {
  explicit Session(const std::string& url, int width = 800, int height = 600, int browsers = 1)
      : host({dir.path().string()}), width(width), height(height) {
    size = uint64_t{static_cast<uint64_t>(width)} * height * 4;
    host.send(":s|cefstartmsgloop|");
    for (int i = 0; i < browsers; ++i) {
      const std::string id = browsers == 1 ? "b" : "b" + std::to_string(i);
      const std::string path = dir.file(id + ".frame");
      createFrameFile(path, size);
      host.send(":c" + id + "|browsercreate|" + id + "|" + path + "|" + std::to_string(size) + "|" +
                url);
      if (i == 0) {
        const int fd = open(path.c_str(), O_RDONLY);
        mapping = static_cast<const uint8_t*>(mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0));
        close(fd);
      }
    }
  }
  ~Session() {
    host.closeInput();
    host.wait(std::chrono::seconds(10));
    munmap(const_cast<uint8_t*>(mapping), size);
  }

  // Handles one line: answers geometry requests, calls |onPaint| for paint
  // notifications before answering them. Returns the line.
  std::string step(const std::function<void(const std::string& id)>& onPaint = nullptr) {
    std::optional<std::string> line = stepWithin(std::chrono::seconds(30), onPaint);
    if (!line)
      std::abort();
    return *line;
  }

  // The same, or nothing when no line came within |timeout|.
  std::optional<std::string> stepWithin(
      std::chrono::milliseconds timeout,
      const std::function<void(const std::string& id)>& onPaint = nullptr) {
    auto line = host.readLine(timeout);
    if (!line)
      return std::nullopt;
    if (line->front() != ':')
      return *line;
    const size_t bar = line->find('|');
    const std::string id = line->substr(1, bar - 1);
    if (id.front() == 'e')
      return *line;  // An event: nothing to answer.
    const size_t bar2 = line->find('|', bar + 1);
    const std::string name = line->substr(bar + 1, bar2 - bar - 1);
    std::string answer = "null";
    if (name.rfind("browser_getViewRect_", 0) == 0)
      answer = "0,0," + std::to_string(width) + "," + std::to_string(height);
    if (name.rfind("browser_onPaint_", 0) == 0) {
      if (onPaint)
        onPaint(name.substr(16));
      answer = "";
    }
    host.send(">" + id + "|" + answer);
    return *line;
  }

  ExtractionDir dir;
  HostProcess host;
  int width, height;
  uint64_t size;
  const uint8_t* mapping = nullptr;
};

void protocolRoundTrip() {
  std::printf("\n### Protocol round trip (\"browser_ready_\" + id)\n\n");
  std::printf(
      "| figure | median | min | max | limit (same run) | ratio |\n|---|---|---|---|---|---|\n");
  Session session("about:blank");
  while (session.step().find("browser_onPaint_") == std::string::npos) {
  }
  EchoProcess echo;
  const int count = 2000;
  double limit = 0;
  const Stats single = stats(repeat([&] {
    limit = echo.roundTripMicros(count);
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
      session.host.send(":r|browser_ready_b|");
      while (session.step().rfind(">r|", 0) != 0) {
      }
    }
    return seconds(Clock::now() - start) / count * 1e6;
  }));
  row("one at a time", single, "µs", limit, "raw round trip", single.median / limit);

  const Stats pipelined = stats(repeat([&] {
    const auto start = Clock::now();
    for (int i = 0; i < 1000; ++i)
      session.host.send(":p|browser_ready_b|");
    for (int answered = 0; answered < 1000;)
      answered += session.step().rfind(">p|", 0) == 0;
    return seconds(Clock::now() - start) / 1000 * 1e6;
  }));
  row("pipelined, 1,000 in flight", pipelined, "µs", limit, "raw round trip",
      pipelined.median / limit);
}

void framesOutOfProcess() {
  // fps=max: the page paints as soon as the peer has answered, so the host
  // and the peer are what is measured, not the page's pacing.
  std::printf("\n### Frames out of process (standin:animate?fps=max)\n\n");
  std::printf(
      "| figure | median | min | max | limit (same run) | ratio |\n|---|---|---|---|---|---|\n");
  for (auto [width, height] : {std::pair{1280, 720}, {1920, 1080}, {3840, 2160}}) {
    Session session("standin:animate?fps=max", width, height);
    std::vector<uint8_t> copy(session.size);
    EchoProcess echo;
    // The limit: one copy of the frame into a shared mapping plus a round trip.
    TempDir scratch;
    createFrameFile(scratch.file("f"), session.size);
    const int fd = open(scratch.file("f").c_str(), O_RDWR);
    auto* shared = static_cast<uint8_t*>(
        mmap(nullptr, session.size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
    close(fd);
    std::vector<uint8_t> source(session.size, 0x7F);
    std::memcpy(shared, source.data(), session.size);  // Pages touched once.
    FrameCopier copier(scratch.file("f"), session.size);
    // The peer that copies does so in its own process: its copy out of the
    // mapping is a second process reading what this one wrote.
    // Each run measures the limit and then the host for one second each, so
    // both see the same moment of this shared machine; the ratio is the
    // median of the runs' ratios.
    auto limitFps = [&](bool peerCopies) {
      int frames = 0;
      const auto start = Clock::now();
      while (seconds(Clock::now() - start) < 1.0) {
        std::memcpy(shared, source.data(), session.size);
        if (peerCopies)
          copier.copyOnce();
        else
          echo.roundTripMicros(1);
        ++frames;
      }
      return frames / seconds(Clock::now() - start);
    };
    for (bool copyFrame : {false, true}) {
      std::vector<double> limits, ratios;
      const Stats fps = stats(repeat([&] {
        limits.push_back(limitFps(copyFrame));
        int frames = 0;
        volatile uint8_t sink = 0;
        const auto start = Clock::now();
        while (seconds(Clock::now() - start) < 1.0) {
          session.step([&](const std::string&) {
            ++frames;
            if (copyFrame)
              std::memcpy(copy.data(), session.mapping, session.size);
            else
              sink = sink + session.mapping[0];
          });
        }
        const double measured = frames / seconds(Clock::now() - start);
        ratios.push_back(measured / limits.back());
        return measured;
      }));
      row(std::to_string(width) + "x" + std::to_string(height) +
              (copyFrame ? ", peer copies the frame" : ", peer reads a pixel"),
          fps, "frames/s", stats(limits).median,
          copyFrame ? "copy in, copy out by another process, round trip" : "copy + round trip",
          stats(ratios).median);
    }
    munmap(shared, session.size);
  }
}

void load() {
  std::printf("\n### Load: 50 browsers on standin:animate?fps=60 in one host\n\n");
  Session session("standin:animate?fps=60", 320, 240, 50);
  std::map<std::string, int> frames;
  auto pump = [&](double duration) {
    const auto start = Clock::now();
    while (seconds(Clock::now() - start) < duration)
      session.step([&](const std::string& id) { ++frames[id]; });
  };
  pump(2.0);  // All up and painting.
  const long rssStart = residentKb(session.host.pid());
  frames.clear();
  std::vector<double> trips;
  const auto start = Clock::now();
  while (seconds(Clock::now() - start) < 5.0) {
    const auto sent = Clock::now();
    session.host.send(":r|browser_ready_b7|");
    while (session.step([&](const std::string& id) { ++frames[id]; }).rfind(">r|", 0) != 0) {
    }
    trips.push_back(seconds(Clock::now() - sent) * 1e3);
    pump(0.05);
  }
  const long rssEnd = residentKb(session.host.pid());
  int fewest = 1 << 30;
  for (int i = 0; i < 50; ++i)
    fewest = std::min(fewest, frames["b" + std::to_string(i)]);
  const Stats trip = stats(trips);
  std::printf("| figure | value |\n|---|---|\n");
  std::printf("| browsers painting | %zu of 50 |\n", frames.size());
  std::printf("| fewest frames of one browser in 5 s | %d |\n", fewest);
  std::printf("| total frames/s | %.0f |\n", [&] {
    double t = 0;
    for (auto& f : frames)
      t += f.second;
    return t / 5.0;
  }());
  std::printf(
      "| browser_ready_ round trip | median %.2f ms, min %.2f, max %.2f (target < 5 ms) |\n",
      trip.median, trip.min, trip.max);
  std::printf("| host resident memory | %ld kB -> %ld kB |\n", rssStart, rssEnd);
}

// The pixel at the middle of the first browser's frame, as 0xBBGGRRAA.
uint32_t middlePixel(const Session& session) {
  const uint8_t* p =
      session.mapping +
      (static_cast<size_t>(session.height / 2) * session.width + session.width / 2) * 4;
  return bgra(p[0], p[1], p[2], p[3]);
}

// A page that swaps between red and blue on each press of a button or key.
const char kTogglePage[] =
    "data:text/html,<body style=\"margin:0;background:%23ff0000\"><script>"
    "onmousedown=onkeydown=()=>document.body.style.background="
    "document.body.style.background=='rgb(255, 0, 0)'?'%230000ff':'%23ff0000'"
    "</script></body>";
// A page that logs to the console at every animation frame.
const char kLoggingPage[] =
    "data:text/html,<body style=\"margin:0\"><script>let n=0;(function f(){"
    "document.body.style.background='rgb(0,'+(n%25256)+',0)';console.log('frame',n++);"
    "requestAnimationFrame(f)})()</script></body>";
// A page that paints a new colour at every animation frame (60 per second).
const char kAnimatedPage[] =
    "data:text/html,<body style=\"margin:0\"><script>let n=0;(function f(){"
    "document.body.style.background='rgb('+(n++%25256)+',0,0)';"
    "requestAnimationFrame(f)})()</script></body>";
constexpr uint32_t kRed = bgra(0, 0, 0xFF, 0xFF);
constexpr uint32_t kBlue = bgra(0xFF, 0, 0, 0xFF);

// Milliseconds from each of 30 presses to the first frame showing its effect.
// |press| presses and releases a button or a key; |frame| waits for one
// frame and returns its middle pixel (0 when none came).
// |shown| is the pixel the page shows now, if known.
std::vector<double> pressLatencies(const std::function<void()>& press,
                                   const std::function<uint32_t()>& frame,
                                   uint32_t shown) {
  const auto start = Clock::now();
  while (shown != kRed && shown != kBlue && seconds(Clock::now() - start) < 30)
    shown = frame();
  std::vector<double> latencies;
  for (int i = 0; i < 30; ++i) {
    const uint32_t want = shown == kRed ? kBlue : kRed;
    const auto sent = Clock::now();
    press();
    while (shown != want && seconds(Clock::now() - sent) < 5)
      shown = frame();
    latencies.push_back(seconds(Clock::now() - sent) * 1e3);
  }
  std::sort(latencies.begin(), latencies.end());
  return latencies;
}

// Frames per second over two seconds.
double frameRate(const std::function<bool()>& frame) {
  int frames = 0;
  const auto begin = Clock::now();
  while (seconds(Clock::now() - begin) < 2.0)
    frames += frame() ? 1 : 0;
  return frames / seconds(Clock::now() - begin);
}

std::string latencyCell(const std::vector<double>& sorted) {
  char cell[64];
  std::snprintf(cell, sizeof cell, "median %.1f ms, p95 %.1f ms", sorted[sorted.size() / 2],
                sorted[sorted.size() * 95 / 100]);
  return cell;
}

void realPages() {
  std::printf("\n### Real pages (Chromium behind the stand-in) at 1280x720\n\n");
  Session session(kTogglePage, 1280, 720);
  session.host.send(":f|browser_focus_b|t");
  // Chromium alone renders as fast as it can: the browser at the most CEF
  // documents.
  session.host.send(":r|browser_set-frame-rate_b|60");
  ChromiumAlone alone(1280, 720);
  alone.navigate(kTogglePage);

  auto hostFrame = [&session] {
    bool painted = false;
    session.step([&](const std::string&) { painted = true; });
    return painted;
  };
  // A still page sends no frames: waiting gives up after a second, as for
  // Chromium alone.
  auto hostPixel = [&]() -> uint32_t {
    bool painted = false;
    session.stepWithin(std::chrono::seconds(1), [&](const std::string&) { painted = true; });
    return painted ? middlePixel(session) : 0;
  };
  auto alonePixel = [&] {
    return alone.nextFrame(std::chrono::seconds(1)) ? alone.middlePixel() : 0;
  };
  const std::vector<double> ourClicks = pressLatencies(
      [&] {
        session.host.send(":m|browser_evt-mouseclick_b|10,10,f,1");
        session.host.send(":n|browser_evt-mouseclick_b|10,10,t,1");
      },
      hostPixel, middlePixel(session));
  const std::vector<double> directClicks =
      pressLatencies([&] { alone.click(10, 10); }, alonePixel, alone.middlePixel());
  const std::vector<double> directKeys =
      pressLatencies([&] { alone.key(65, "a", "KeyA"); }, alonePixel, alone.middlePixel());
  const std::vector<double> ourKeys = pressLatencies(
      [&] {
        session.host.send(":k|browser_evt-key_b|down,0,65,0");
        session.host.send(":u|browser_evt-key_b|up,0,65,0");
      },
      hostPixel, middlePixel(session));

  // Side by side: only one of the two animates at a time.
  std::vector<double> ourRates, directRates;
  for (int run = 0; run < runs; ++run) {
    session.host.send(":a|browser_load-url_b|" + std::string(kAnimatedPage));
    ourRates.push_back(frameRate(hostFrame));
    // about:blank would only hide Chromium's page, still animating, behind
    // the stand-in's own.
    session.host.send(":a|browser_load-url_b|" + std::string(kTogglePage));
    alone.navigate(kAnimatedPage);
    directRates.push_back(frameRate([&] { return alone.nextFrame(std::chrono::seconds(1)); }));
    alone.navigate(kTogglePage);
  }

  // A page logging at every frame, its console messages subscribed or not,
  // turn by turn.
  session.host.send(":a|browser_load-url_b|" + std::string(kLoggingPage));
  std::vector<double> withConsole, without, consoleRatios;
  for (int run = 0; run < runs; ++run) {
    session.host.send(":g|browser_subscribe_b|console");
    withConsole.push_back(frameRate(hostFrame));
    session.host.send(":g|browser_subscribe_b|");
    without.push_back(frameRate(hostFrame));
    consoleRatios.push_back(withConsole.back() / without.back());
  }
  session.host.send(":a|browser_load-url_b|" + std::string(kTogglePage));

  const Stats fps = stats(ourRates);
  const Stats directFps = stats(directRates);
  auto ratio = [](const std::vector<double>& ours, const std::vector<double>& theirs) {
    return ours[ours.size() / 2] / theirs[theirs.size() / 2];
  };
  std::printf("| figure | value | Chromium alone (same run) | target |\n|---|---|---|---|\n");
  std::printf("| click to the first changed frame | %s | %s; ratio %.2f | <= 50 ms |\n",
              latencyCell(ourClicks).c_str(), latencyCell(directClicks).c_str(),
              ratio(ourClicks, directClicks));
  std::printf(
      "| key press to the first changed frame | %s | %s; ratio %.2f | within 10 %% of "
      "Chromium alone |\n",
      latencyCell(ourKeys).c_str(), latencyCell(directKeys).c_str(), ratio(ourKeys, directKeys));
  std::printf(
      "| frames/s of a page animating at 60 fps | median %.1f (min %.1f, max %.1f) | "
      "median %.1f (min %.1f, max %.1f); ratio %.2f | >= 55 |\n",
      fps.median, fps.min, fps.max, directFps.median, directFps.min, directFps.max,
      fps.median / directFps.median);
  const Stats with = stats(withConsole);
  const Stats plain = stats(without);
  std::printf(
      "| frames/s of a page logging at every frame, console events on | median %.1f "
      "(min %.1f, max %.1f); off: median %.1f (min %.1f, max %.1f); ratio %.2f | | "
      ">= 0.95 |\n",
      with.median, with.min, with.max, plain.median, plain.min, plain.max,
      stats(consoleRatios).median);
}

// CPU seconds used so far by |root| and every process below it (Chromium's
// among them, which the host started).
double treeCpuSeconds(pid_t root) {
  std::map<pid_t, pid_t> parents;
  std::map<pid_t, double> used;
  const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::FILE* file = std::fopen((entry.path() / "stat").c_str(), "r");
    if (!file)
      continue;
    char line[1024] = {};
    const size_t read = std::fread(line, 1, sizeof(line) - 1, file);
    std::fclose(file);
    const char* after = std::strrchr(line, ')');
    if (!after || read == 0)
      continue;
    // After the name: state, ppid, then 10 more before utime and stime.
    char state = 0;
    long ppid = 0;
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(after + 2, "%c %ld %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu %llu", &state,
                    &ppid, &utime, &stime) != 4)
      continue;
    const pid_t pid = std::atoi(name.c_str());
    parents[pid] = static_cast<pid_t>(ppid);
    used[pid] = (utime + stime) / tick;
  }
  double total = 0;
  for (const auto& [pid, seconds] : used) {
    for (pid_t at = pid; at > 1; at = parents.count(at) ? parents[at] : 0) {
      if (at == root) {
        total += seconds;
        break;
      }
    }
  }
  return total;
}

// A real page animating at every frame, at 60, 30 and 10 frames a second
// (SetWindowlessFrameRate), in turn within each run: the frames and what
// the host and Chromium spend on them.
void frameRates() {
  std::printf("\n### Frame rate and CPU (a real page animating at every frame, 1280x720)\n\n");
  const char kAnimated[] =
      "data:text/html,<body style=\"margin:0\"><script>let n=0;(function f(){"
      "document.body.style.background='rgb('+(n++%25256)+',0,0)';"
      "requestAnimationFrame(f)})()</script></body>";
  Session session(kAnimated, 1280, 720);
  auto pump = [&](double duration, int& frames) {
    const auto start = Clock::now();
    while (seconds(Clock::now() - start) < duration)
      session.stepWithin(std::chrono::milliseconds(100), [&](const std::string&) { ++frames; });
  };
  int ignored = 0;
  pump(2.0, ignored);  // Chromium up and painting.
  const std::vector<int> rates = {60, 30, 10};
  std::map<int, std::vector<double>> fps, cpu, ratios;
  for (int run = 0; run < runs; ++run) {
    std::map<int, double> used;
    for (int rate : rates) {
      session.host.send(":r|browser_set-frame-rate_b|" + std::to_string(rate));
      pump(0.5, ignored);
      int frames = 0;
      const double before = treeCpuSeconds(session.host.pid());
      const auto start = Clock::now();
      pump(3.0, frames);
      const double wall = seconds(Clock::now() - start);
      used[rate] = (treeCpuSeconds(session.host.pid()) - before) / wall * 100;
      fps[rate].push_back(frames / wall);
      cpu[rate].push_back(used[rate]);
    }
    for (int rate : rates)
      ratios[rate].push_back(used[rate] / used[60]);
  }
  std::printf(
      "| frame rate | frames/s | CPU, host and Chromium (%% of a core) | CPU ratio to 60 "
      "(same run) | proportional |\n|---|---|---|---|---|\n");
  for (int rate : rates) {
    const Stats f = stats(fps[rate]);
    const Stats c = stats(cpu[rate]);
    std::printf("| %d | %.1f (min %.1f, max %.1f) | %.0f %% (min %.0f, max %.0f) | %.2f | %.2f |\n",
                rate, f.median, f.min, f.max, c.median, c.min, c.max, stats(ratios[rate]).median,
                rate / 60.0);
  }
  // A page that changes nothing pays for the begin frames alone.
  session.host.send(":r|browser_set-frame-rate_b|30");
  session.host.send(":a|browser_load-url_b|data:text/html,<h1>still</h1>");
  pump(1.0, ignored);
  std::vector<double> still;
  for (int run = 0; run < runs; ++run) {
    int frames = 0;
    const double before = treeCpuSeconds(session.host.pid());
    const auto start = Clock::now();
    pump(2.0, frames);
    still.push_back((treeCpuSeconds(session.host.pid()) - before) / seconds(Clock::now() - start) *
                    100);
  }
  const Stats idle = stats(still);
  std::printf("| 30, a still page | 0 | %.0f %% (min %.0f, max %.0f) | | |\n", idle.median,
              idle.min, idle.max);
  std::printf("\nTarget: the CPU ratio within 0.1 of proportional.\n");
}

void events() {
  // fps=max: frames come as fast as host and peer allow, so anything events
  // cost shows in the frame rate.
  std::printf("\n### Events beside frames (standin:animate?fps=max at 1920x1080)\n\n");
  std::printf(
      "| figure | median | min | max | limit (same run) | ratio |\n"
      "|---|---|---|---|---|---|\n");
  Session session("standin:animate?fps=max", 1920, 1080);
  auto framesPerSecond = [&] {
    int frames = 0;
    const auto start = Clock::now();
    while (seconds(Clock::now() - start) < 1.0)
      session.step([&](const std::string&) { ++frames; });
    return frames / seconds(Clock::now() - start);
  };
  std::vector<double> all, none, ratios;
  for (int run = 0; run < runs; ++run) {
    session.host.send(":g|browser_subscribe_b|load,nav,cursor,console,dialog,popup");
    all.push_back(framesPerSecond());
    session.host.send(":g|browser_subscribe_b|");
    none.push_back(framesPerSecond());
    ratios.push_back(all.back() / none.back());
  }
  const Stats with = stats(all);
  const Stats without = stats(none);
  row("every group subscribed", with, "frames/s", without.median, "none subscribed",
      stats(ratios).median);
  std::printf("\nTarget: ratio >= 0.95.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Frame buffer files in memory, as the Java client makes them: a file on
  // disk adds writeback to every frame.
  setenv("TMPDIR", "/dev/shm", 0);
  if (argc > 1)
    runs = std::max(5, std::atoi(argv[1]));
  const std::vector<std::string> chosen(argv + std::min(argc, 2), argv + argc);
  auto wanted = [&](const std::string& name) {
    return chosen.empty() || std::find(chosen.begin(), chosen.end(), name) != chosen.end();
  };
  std::printf("## Host benchmarks\n\n%u cores; each figure the median of %d runs.\n",
              std::thread::hardware_concurrency(), runs);
  if (wanted("protocol"))
    protocolRoundTrip();
  if (wanted("frames"))
    framesOutOfProcess();
  if (wanted("load"))
    load();
  if (wanted("events"))
    events();
  if (wanted("real"))
    realPages();
  if (wanted("framerate"))
    frameRates();
  return 0;
}
