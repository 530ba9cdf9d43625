// tavrimesh-cli: the solver without a window.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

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
  const bool picture = !parse.options.pngFile.empty() || !parse.options.pdfFile.empty();
  int status = kExitResult;
  if (parse.options.check) {
    // A pupil's solution: the lines of the EXPRESSION, or of standard input as a whole.
    if (parse.options.batch) {
      std::ostringstream text;
      text << std::cin.rdbuf();
      parse.options.expression = text.str();
    }
    status = RunCheck(parse.options, std::cout);
  } else if (parse.options.batch) {
    // The picture program gets the same expressions on its standard input.
    std::vector<std::string> expressions;
    status = RunBatch(parse.options, std::cin, std::cout, &expressions);
    if (status == kExitResult && picture) {
      std::string input;
      for (const std::string& e : expressions) input += e + "\n";
      std::cout.flush();
      status = RunPictureWriter(argc, argv, &input);
    }
  } else {
    status = Run(parse.options, std::cout);
    if (status == kExitResult && picture) {
      std::cout.flush();
      status = RunPictureWriter(argc, argv);
    }
  }
  if (WorkerAbandoned()) {
    // A calculation that could not be stopped still runs: leave without waiting for it.
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
