#pragma once

#include <ostream>
#include <string>

#include "engine/vocabulary.h"

namespace tavrimesh::cli {

struct TCliOptions {
  TSolvingMode mode = smDefault;
  TAngleUnit angle = degree;
  TEngineLocalizationLanguage lang = ellRU;
  bool json = false;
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

// Solves options.expression and prints the result; returns the exit status.
int Run(const TCliOptions& options, std::ostream& out);

}  // namespace tavrimesh::cli
