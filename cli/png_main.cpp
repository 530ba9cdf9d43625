// tavrimesh-cli-png: draws the pictures that `tavrimesh-cli --png FILE` and `--pdf FILE` ask
// for. It takes the same arguments (in the batch mode the expressions on standard input),
// solves again and writes the files; it prints nothing else.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "cli/options.h"
#include "cli/png.h"

namespace {

std::string Draw(tavrimesh::TMathEngine* engine, const tavrimesh::TGlobalError* globalError,
                 const tavrimesh::cli::TCliOptions& options) {
  using namespace tavrimesh::cli;
  // One example alone keeps the picture the window would show.
  if (!options.pngFile.empty()) {
    std::string error =
        WriteSolutionPng(engine, globalError, options.lang, options.pngFile, options.notation);
    if (!error.empty()) return error;
  }
  return options.pdfFile.empty() ? ""
                                 : AddToSheet(engine, globalError, options.lang, options.notation);
}

// The batch mode: every example on one sheet.
std::string Collect(tavrimesh::TMathEngine* engine, const tavrimesh::TGlobalError* globalError,
                    const tavrimesh::cli::TCliOptions& options) {
  return tavrimesh::cli::AddToSheet(engine, globalError, options.lang, options.notation);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavrimesh::cli;
  // In the batch mode the expressions arrive on standard input, a pipe.
  TCliParse parse = ParseArguments(argc, argv, ::isatty(STDIN_FILENO) != 0);
  const TCliOptions& o = parse.options;
  if (!parse.error.empty() || (o.pngFile.empty() && o.pdfFile.empty())) {
    std::cerr << "tavrimesh-cli-png: "
              << (parse.error.empty() ? "--png FILE or --pdf FILE is missing" : parse.error)
              << "\n";
    return 2;
  }
  TPngSupport png;  // Qt, on this thread, before the worker draws
  std::ostringstream ignored;
  TCliOptions quiet = o;
  quiet.latex = quiet.mathml = false;  // nothing is printed; only the pictures matter
  const int status =
      o.batch ? RunBatch(quiet, std::cin, ignored, nullptr, Collect) : Run(quiet, ignored, Draw);
  // A calculation that could not be stopped may still draw: leave without tearing Qt down.
  if (WorkerAbandoned()) std::_Exit(status);
  if (status != 0) return status;
  const bool sheet = o.batch || !o.pdfFile.empty();
  if (!sheet) return 0;
  const std::string error =
      WriteSheet(o.pdfFile, o.pdfPagesPerSheet, o.batch ? o.pngFile : std::string());
  if (!error.empty()) {
    std::cerr << "tavrimesh-cli: " << error << "\n";
    return 1;
  }
  return 0;
}
