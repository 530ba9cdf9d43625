#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <iostream>
#include <string>

#include "cli/options.h"
#include "common/run_program.h"

namespace tavrimesh::cli {

namespace {

// The picture program stands next to this one in a build folder, and in the helpers' folder
// once installed.
std::string SiblingProgram() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string path(self, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
  const std::string beside = dir + "/tavrimesh-cli-png";
  if (access(beside.c_str(), X_OK) == 0) return beside;
  return dir + "/" TAVRIMESH_PNG_HELPER_FROM_BINDIR "/tavrimesh-cli-png";
}

// Starts the program with `input` on its standard input (written, then closed) and waits.
int RunWithInput(std::vector<std::string> args, const std::string& input) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (spawned != 0) {
    close(fds[1]);
    return -1;
  }
  // A child that ends early must not kill this process with SIGPIPE.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  for (std::size_t done = 0; done < input.size();) {
    const ssize_t n = write(fds[1], input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fds[1]);
  sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int RunPictureWriter(int argc, char** argv, const std::string* input) {
  const std::string program = SiblingProgram();
  if (program.empty() || access(program.c_str(), X_OK) != 0) {
    std::cerr << "tavrimesh-cli: this build draws no pictures\n";
    return 1;
  }
  // The same arguments, an argument vector, no shell.
  std::vector<std::string> args{program};
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const int status =
      input ? RunWithInput(std::move(args), *input) : RunProgramAndWait(std::move(args));
  if (status < 0) {
    std::cerr << "tavrimesh-cli: cannot start the picture program\n";
    return 1;
  }
  return status == 0 ? 0 : 1;
}

}  // namespace tavrimesh::cli
