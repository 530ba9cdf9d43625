// The examples of this window's session, in the order they were solved: a new expression,
// solving mode or angle unit starts a new one, and the example shown keeps the expand and
// collapse state of its lines. Sessions are saved and opened from these, and the sheet of
// every example becomes a PDF.
#pragma once

#include <memory>
#include <vector>

#include "app/session_file.h"
#include "sheet/calc_request.h"

namespace tavrimesh {

class TPaperSheet;
class TSheetDocument;

class TSessionKeeper {
 public:
  // Before the window sends a request: a new example after the one shown keeps its state.
  void RequestSubmitted(const TCalcRequest& request, const TPaperSheet& sheet);
  // The examples, the one shown with its lines as they are now.
  std::vector<TSessionExample> Examples(const TPaperSheet& sheet) const;
  void Replace(std::vector<TSessionExample> examples) { FExamples = std::move(examples); }
  // While set, requests start no examples (the window restoring a session).
  bool Suspended = false;

 private:
  std::vector<TSessionExample> FExamples;
};

// Solves every example (each for at most `secondsEach`; one that takes longer, or raises an
// exception, shows the error message) and lays them out one below another with their expand
// states. Interface thread.
std::unique_ptr<TSheetDocument> SolveSessionSheet(const std::vector<TSessionExample>& examples,
                                                  double secondsEach = 10,
                                                  TEngineLocalizationLanguage language = ellRU,
                                                  TNotation notation = TNotation::Plain);

}  // namespace tavrimesh
