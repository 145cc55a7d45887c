// Second processes the host's benchmarks measure against: the limits of a
// peer joined by pipes, without the host between.
#ifndef ONDREL_BENCH_PIPEDCHILDREN_H_
#define ONDREL_BENCH_PIPEDCHILDREN_H_

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace ondrel::bench {

using Clock = std::chrono::steady_clock;

// A child process joined to this one by two pipes: what is written to
// |ask_| is its input, what it writes comes back on |answer_|. The pipes are
// close-on-exec, so no other child holds them open; reaped when destroyed.
class PipedChild {
 public:
  // Runs |body| with the child's ends of the pipes in a forked child.
  explicit PipedChild(const std::function<void(int input, int output)>& body) {
    int to[2], from[2];
    if (pipe2(to, O_CLOEXEC) != 0 || pipe2(from, O_CLOEXEC) != 0)
      std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      body(to[0], from[1]);
      _exit(0);
    }
    close(to[0]);
    close(from[1]);
    ask_ = to[1];
    answer_ = from[0];
  }
  PipedChild(const PipedChild&) = delete;
  PipedChild& operator=(const PipedChild&) = delete;
  ~PipedChild() {
    close(ask_);
    close(answer_);
    waitpid(pid_, nullptr, 0);
  }

 protected:
  int ask_, answer_;

 private:
  pid_t pid_;
};

// A raw one-line round trip through two pipes to a second process (cat).
class EchoProcess : public PipedChild {
 public:
  EchoProcess()
      : PipedChild([](int input, int output) {
          dup2(input, 0);
          dup2(output, 1);
          execlp("cat", "cat", nullptr);
          _exit(127);
        }) {}
  double roundTripMicros(int count) {
    const std::string line = ":1|browser_ready_b|\n";
    char buffer[256];
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
      (void)!write(ask_, line.data(), line.size());
      size_t got = 0;
      while (got < line.size()) {
        const ssize_t n = read(answer_, buffer, sizeof(buffer));
        if (n <= 0)
          std::abort();
        got += static_cast<size_t>(n);
      }
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
  }
};

// A second process that copies a shared file's first |size| bytes out of
// its own mapping whenever asked, and answers: the physical limit of a peer
// that copies each frame.
class FrameCopier : public PipedChild {
 public:
  FrameCopier(const std::string& path, uint64_t size)
      : PipedChild([&path, size](int input, int output) {
          // Nothing of the parent's stays open here (there is no exec to
          // close it): the host's pipes must end when the parent closes them.
          for (int fd = 3; fd < 1024; ++fd) {
            if (fd != input && fd != output)
              close(fd);
          }
          const int fd = open(path.c_str(), O_RDONLY);
          const auto* mapping =
              static_cast<const uint8_t*>(mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0));
          std::vector<uint8_t> copy(size);
          char byte;
          while (read(input, &byte, 1) == 1) {
            std::memcpy(copy.data(), mapping, size);
            (void)!write(output, &byte, 1);
          }
        }) {}
  void copyOnce() {
    char byte = 1;
    (void)!write(ask_, &byte, 1);
    (void)!read(answer_, &byte, 1);
  }
};

}  // namespace ondrel::bench

#endif  // ONDREL_BENCH_PIPEDCHILDREN_H_
