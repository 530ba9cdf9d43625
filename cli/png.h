// The PNG picture of a graphic solution: the only part of the CLI that starts Qt.
#pragma once

#include <memory>
#include <string>

#include "engine/math_engine.h"
#include "engine/vocabulary.h"
#include "output/school_notation.h"

namespace tavrimesh::cli {

// Keeps the Qt application the fonts need alive; make one on the main thread before any
// picture is drawn. Selects the offscreen platform unless one is set.
class TPngSupport {
 public:
  TPngSupport();
  ~TPngSupport();
  TPngSupport(const TPngSupport&) = delete;
  TPngSupport& operator=(const TPngSupport&) = delete;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

// Draws the whole graphic solution of the engine (or the message of GlobalError when one is
// given) into File as a 24-bit PNG on white. Returns an empty text or what went wrong.
// Nothing is written for an aborted engine.
std::string WriteSolutionPng(TMathEngine* Engine, const TGlobalError* GlobalError,
                             TEngineLocalizationLanguage Language, const std::string& File,
                             TNotation Notation = TNotation::Plain);

// The sheet of every example of one call (one expression, or each line of the batch mode),
// for --pdf and the batch --png. AddToSheet lays one solved example out (in the worker);
// WriteSheet writes the PDF and the picture that Options ask for. Both return "" or what
// went wrong.
std::string AddToSheet(TMathEngine* Engine, const TGlobalError* GlobalError,
                       TEngineLocalizationLanguage Language, TNotation Notation = TNotation::Plain);
std::string WriteSheet(const std::string& PdfFile, int PagesPerSheet, const std::string& PngFile);

}  // namespace tavrimesh::cli
