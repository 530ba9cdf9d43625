// Starts a program with an argument vector (never a shell) and waits for it.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace tavrimesh {

// How a program ran: whether it could be started at all, and its exit code (-1 when it did
// not exit normally).
struct TProgramRun {
  bool Started = false;
  int ExitCode = -1;
};

// args[0] is the program's path.
inline TProgramRun RunProgram(std::vector<std::string> args) {
  if (args.empty()) return {};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {true, -1};
  }
  return {true, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Its exit code, or -1 when it could not be started or did not exit normally.
inline int RunProgramAndWait(std::vector<std::string> args) {
  return RunProgram(std::move(args)).ExitCode;
}

}  // namespace tavrimesh
