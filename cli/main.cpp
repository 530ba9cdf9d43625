// tavrimesh-cli: the solver without a window.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cli/options.h"

int main(int argc, char** argv) {
  using namespace tavrimesh::cli;
  TCliParse parse = ParseArguments(argc, argv, ::isatty(STDIN_FILENO) != 0);
  if (!parse.error.empty()) {
    std::cerr << "tavrimesh-cli: " << parse.error
              << "\nTry 'tavrimesh-cli --help' for more information.\n";
    return kExitUsage;
  }
  if (parse.help) {
    std::cout << UsageText();
    return kExitResult;
  }
  if (parse.version) {
    std::cout << VersionText();
    return kExitResult;
  }
  int status = parse.options.batch ? RunBatch(parse.options, std::cin, std::cout)
                                   : Run(parse.options, std::cout);
  if (status == kExitResult && !parse.options.pngFile.empty()) {
    std::cout.flush();
    status = RunPictureWriter(argc, argv);
  }
  if (WorkerAbandoned()) {
    // A calculation that could not be stopped still runs: leave without waiting for it.
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
