/*
 * Feeds input lines to Run one at a time on a copied set of options, so a failing line raises the
 * returned status without stopping those after it.
 */
#include <string>

#include "cli/options.h"

namespace tavrimesh::cli {

int RunBatch(const TCliOptions& options, std::istream& in, std::ostream& out,
             std::vector<std::string>* expressions, TAfterSolve afterSolve) {
  int worst = 0;
  bool first = true;
  TCliOptions one = options;
  one.batch = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (expressions) expressions->push_back(line);
    if (!first) out << '\n';
    first = false;
    one.expression = line;
    // Lines ending with 0, 3 and 1 return 3.
    worst = std::max(worst, Run(one, out, afterSolve));
    out.flush();
  }
  return worst;
}

}  // namespace tavrimesh::cli
