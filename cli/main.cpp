// tavrimesh-cli: the solver without a window.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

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
  return Run(parse.options, std::cout);
}
