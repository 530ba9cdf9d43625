#include <unistd.h>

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

}  // namespace

int RunPictureWriter(int argc, char** argv) {
  const std::string program = SiblingProgram();
  if (program.empty() || access(program.c_str(), X_OK) != 0) {
    std::cerr << "tavrimesh-cli: this build draws no pictures\n";
    return 1;
  }
  // The same arguments, an argument vector, no shell.
  std::vector<std::string> args{program};
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const int status = RunProgramAndWait(std::move(args));
  if (status < 0) {
    std::cerr << "tavrimesh-cli: cannot start the picture program\n";
    return 1;
  }
  return status == 0 ? 0 : 1;
}

}  // namespace tavrimesh::cli
