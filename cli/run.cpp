#include "cli/options.h"

namespace tavrimesh::cli {

int Run(const TCliOptions& options, std::ostream& out) {
  out << "Solving arrives with the engine; the options were understood.\n";
  return 0;
}

}  // namespace tavrimesh::cli
