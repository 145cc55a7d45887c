// The processes a process started, and waiting for processes to end: for
// tests and the test command, which must leave no process of theirs behind
// (Chromium's above all, whose helpers outlive a killed parent for a while).
#ifndef ONDREL_TESTING_PROCESSTREE_H_
#define ONDREL_TESTING_PROCESSTREE_H_

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace ondrel::testing {

// The living descendants of |pid| (zombies left out), parents before their
// children, as /proc tells them now.
std::vector<pid_t> descendantsOf(pid_t pid);

// Waits until every process of |pids| has ended (a zombie has); false when
// one still runs after |timeout|.
bool awaitEnd(const std::vector<pid_t>& pids, std::chrono::milliseconds timeout);

// A process's command line, its arguments joined by blanks; empty once it
// has gone.
std::string commandLineOf(pid_t pid);
// A file of /proc, whole; empty once its process has gone (libstdc++'s
// streams throw on the error such a read gives).
std::string readProcFile(const std::string& path);

}  // namespace ondrel::testing

#endif  // ONDREL_TESTING_PROCESSTREE_H_
