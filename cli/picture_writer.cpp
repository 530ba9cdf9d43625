#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <iostream>
#include <string>

#include "cli/options.h"

extern char** environ;

namespace tavrimesh::cli {

namespace {

// The picture program stands next to this one.
std::string SiblingProgram() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string path(self, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/tavrimesh-cli-png";
}

}  // namespace

int RunPictureWriter(int argc, char** argv) {
  const std::string program = SiblingProgram();
  if (program.empty() || access(program.c_str(), X_OK) != 0) {
    std::cerr << "tavrimesh-cli: this build draws no pictures\n";
    return 1;
  }
  // The same arguments, an argument vector, no shell.
  std::string name = "tavrimesh-cli-png";
  argv[0] = name.data();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    std::cerr << "tavrimesh-cli: cannot start the picture program\n";
    return 1;
  }
  (void)argc;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace tavrimesh::cli
