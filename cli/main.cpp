// tavrimesh-cli: the solver without a window.
#include <iostream>

#include "cli/options.h"

int main(int argc, char** argv) {
  using namespace tavrimesh::cli;
  TCliParse parse = ParseArguments(argc, argv);
  if (parse.help) {
    std::cout << UsageText();
    return 0;
  }
  if (!parse.error.empty()) {
    std::cerr << "tavrimesh-cli: " << parse.error << "\n\n" << UsageText();
    return 2;
  }
  if (parse.options.check && !parse.options.pngFile.empty()) {
    std::cerr << "tavrimesh-cli: --png cannot be used with --check\n";
    return 2;
  }
  if (parse.options.check) return RunCheck(parse.options, std::cout);
  const int status = Run(parse.options, std::cout);
  if (status != 0 || parse.options.pngFile.empty()) return status;
  std::cout.flush();
  return RunPictureWriter(argc, argv);
}
