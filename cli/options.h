#pragma once

#include <ostream>
#include <istream>
#include <string>
#include <vector>

#include "engine/math_engine.h"
#include "engine/vocabulary.h"

namespace tavrimesh::cli {

struct TCliOptions {
  TSolvingMode mode = smDefault;
  TAngleUnit angle = degree;
  TEngineLocalizationLanguage lang = ellRU;
  bool json = false;
  std::string pngFile;
  // The whole sheet as a PDF; with `batch` every expression of the input on one sheet.
  std::string pdfFile;
  int pdfPagesPerSheet = 1;  // notebook pages on one PDF page: 1 (portrait) or 2 (landscape)
  // Print the solution as LaTeX or MathML, one line per sheet line, instead of the text.
  bool latex = false, mathml = false;
  // Expressions come from standard input, one per line ("-" in place of EXPRESSION).
  bool batch = false;
  double timeoutSeconds = 10;
  std::string expression;  // UTF-8
};

struct TCliParse {
  TCliOptions options;
  bool help = false;
  std::string error;  // non-empty: bad usage
};

TCliParse ParseArguments(int argc, char** argv);
std::string UsageText();

// Runs in the worker after solving, when given; returns what went wrong, or "".
using TAfterSolve = std::string (*)(TMathEngine* engine, const TGlobalError* globalError,
                                    const TCliOptions& options);

// Solves options.expression and prints the result; returns the exit status.
int Run(const TCliOptions& options, std::ostream& out, TAfterSolve afterSolve = nullptr);

// Solves every non-blank line of `in` in turn as Run does, a blank line between the results;
// returns the worst exit status.
// `expressions` (may be null) receives the lines solved; `afterSolve` runs after each.
int RunBatch(const TCliOptions& options, std::istream& in, std::ostream& out,
             std::vector<std::string>* expressions = nullptr, TAfterSolve afterSolve = nullptr);

// Draws the picture of --png with the separate picture program next to this one (the only
// program that loads Qt), forwarding the arguments; returns the exit status.
// In the batch mode `input` holds the expressions, one a line, for its standard input.
int RunPictureWriter(int argc, char** argv, const std::string* input = nullptr);

}  // namespace tavrimesh::cli
