// tavrimesh-cli-png: draws the picture that `tavrimesh-cli --png FILE ...` asks for. It takes
// the same arguments, solves again and writes FILE; it prints nothing else.
#include <iostream>
#include <sstream>

#include "cli/options.h"
#include "cli/png.h"

namespace {

std::string Draw(tavrimesh::TMathEngine* engine, const tavrimesh::TGlobalError* globalError,
                 const tavrimesh::cli::TCliOptions& options) {
  return tavrimesh::cli::WriteSolutionPng(engine, globalError, options.lang, options.pngFile,
                                         options.notation);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrimesh::cli;
  TCliParse parse = ParseArguments(argc, argv);
  if (!parse.error.empty() || parse.options.pngFile.empty()) {
    std::cerr << "tavrimesh-cli-png: " << (parse.error.empty() ? "--png FILE is missing" : parse.error)
              << "\n";
    return 2;
  }
  TPngSupport png;  // Qt, on this thread, before the worker draws
  std::ostringstream ignored;
  return Run(parse.options, ignored, Draw);
}
