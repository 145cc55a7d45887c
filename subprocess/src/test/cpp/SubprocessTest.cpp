// ondrel-subprocess exits with what CEF's process entry returned.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "TestSupport.h"

namespace {

int run(const std::string& args) {
  const std::string command =
      "'" + ondrel::testing::outputDir() + "/ondrel-subprocess' " + args + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Subprocess, ExitCodeIsCefsResult) {
  EXPECT_EQ(run(""), 255);  // -1: not a child process
  EXPECT_EQ(run("--lang=en-US"), 255);
  EXPECT_EQ(run("--type=utility --lang=en-US"), 0);
  EXPECT_EQ(run("--type=zygote"), 1);
}

}  // namespace
