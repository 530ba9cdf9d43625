// The printed forms of a solution check.
#pragma once

#include <string>

#include "engine/solution_check.h"

namespace tavrimesh::cli {

// One JSON object: lines (text, kind, verdict, reason, method), firstWrong, nextStep, ...
std::string CheckToJson(const TChainCheck& c);
// The numbered lines with their verdicts, the next step and the closing sentences.
std::string CheckToText(const TChainCheck& c, TEngineLocalizationLanguage lang);

}  // namespace tavrimesh::cli
