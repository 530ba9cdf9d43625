#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "common/option_table.h"
#include "engine/math_engine.h"
#include "engine/vocabulary.h"
#include "output/school_notation.h"

namespace tavrimesh::cli {

struct TCliOptions {
  TSolvingMode mode = smDefault;
  TAngleUnit angle = degree;
  TEngineLocalizationLanguage lang = ellRU;
  bool json = false;
  TNotation notation = TNotation::Plain;  // --notation school: the exercise book's signs
  bool check = false;                     // the text is a pupil's solution to check line by line
  std::string pngFile;
  // The whole sheet as a PDF; with `batch` every expression of the input on one sheet.
  std::string pdfFile;
  int pdfPagesPerSheet = 1;  // notebook pages on one PDF page: 1 (portrait) or 2 (landscape)
  // Print the solution as LaTeX or MathML, one line per sheet line, instead of the text.
  bool latex = false, mathml = false;
  double timeoutSeconds = 10;
  std::string expression;  // UTF-8
  // Expressions come from standard input, one per line, and each gets one line of output.
  bool batch = false;
};

struct TCliParse {
  TCliOptions options;
  bool help = false;
  bool version = false;
  std::string error;  // non-empty: bad usage
};

// Every option of tavrimesh-cli; a new option is one more row here.
std::span<const TOption<TCliParse>> CliOptionTable();

// The language the locale asks for (LC_ALL, LC_MESSAGES, LANG, the first one set): Russian
// for "ru...", English otherwise.
TEngineLocalizationLanguage LanguageFromLocale();

// Reads the arguments. Without an EXPRESSION the expressions come from standard input when
// it is not a terminal (`stdinIsTerminal` false); "-" asks for standard input explicitly.
TCliParse ParseArguments(int argc, char** argv, bool stdinIsTerminal = true);
std::string UsageText();
std::string VersionText();

// Runs in the worker after solving, when given; returns what went wrong, or "".
using TAfterSolve = std::string (*)(TMathEngine* engine, const TGlobalError* globalError,
                                    const TCliOptions& options);

// Exit statuses, the same in --help and the README.
inline constexpr int kExitResult = 0, kExitPicture = 1, kExitUsage = 2, kExitTimeOut = 3;

// Solves options.expression and prints the result; returns the exit status.
int Run(const TCliOptions& options, std::ostream& out, TAfterSolve afterSolve = nullptr);

// Solves every line of `in` with Run's routine and prints one result per line (with --latex or
// --mathml the whole export of each, a blank line between them); blank lines are skipped.
// `expressions` (may be null) receives the lines solved; `afterSolve` runs after each.
// Returns kExitTimeOut when any line timed out, kExitPicture when `afterSolve` failed for one,
// else kExitResult.
int RunBatch(const TCliOptions& options, std::istream& in, std::ostream& out,
             std::vector<std::string>* expressions = nullptr, TAfterSolve afterSolve = nullptr);

// Checks options.expression as a chain of solution lines and prints the verdicts; returns
// the exit status.
int RunCheck(const TCliOptions& options, std::ostream& out);

// Runs `work` on a thread of its own and waits for it at most `seconds`. On a time-out `abort`
// is called and the work gets one second more; the result is then false. Work that does not
// stop is left running (it must own what it touches) and WorkerAbandoned() becomes true.
bool RunInTime(double seconds, std::function<void()> work, const std::function<void()>& abort);

// True when a timed-out calculation could not be stopped and still runs; the process must
// then leave with std::_Exit instead of returning from main.
bool WorkerAbandoned();

// Draws the pictures of --png and --pdf with the separate picture program next to this one
// (the only program that loads Qt), forwarding the arguments; returns the exit status.
// In the batch mode `input` holds the expressions, one a line, for its standard input.
int RunPictureWriter(int argc, char** argv, const std::string* input = nullptr);

}  // namespace tavrimesh::cli
