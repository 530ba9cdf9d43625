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
  const bool picture = !parse.options.pngFile.empty() || !parse.options.pdfFile.empty();
  if (parse.options.batch) {
    std::vector<std::string> expressions;
    const int status = RunBatch(parse.options, std::cin, std::cout, &expressions);
    if (status != 0 || !picture) return status;
    std::string input;
    for (const std::string& e : expressions) input += e + "\n";
    std::cout.flush();
    return RunPictureWriter(argc, argv, &input);
  }
  const int status = Run(parse.options, std::cout);
  if (status != 0 || !picture) return status;
  std::cout.flush();
  return RunPictureWriter(argc, argv);
}
