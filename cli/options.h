#pragma once

#include <ostream>
#include <string>

#include "engine/math_engine.h"
#include "engine/vocabulary.h"

namespace tavrimesh::cli {

struct TCliOptions {
  TSolvingMode mode = smDefault;
  TAngleUnit angle = degree;
  TEngineLocalizationLanguage lang = ellRU;
  bool json = false;
  bool check = false;  // the text is a pupil's solution to check line by line
  std::string pngFile;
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

// Checks options.expression as a chain of solution lines and prints the verdicts; returns
// the exit status.
int RunCheck(const TCliOptions& options, std::ostream& out);

// Draws the picture of --png with the separate picture program next to this one (the only
// program that loads Qt), forwarding the arguments; returns the exit status.
int RunPictureWriter(int argc, char** argv);

}  // namespace tavrimesh::cli
