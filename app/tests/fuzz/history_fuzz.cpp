// Any bytes load without a crash into entries that are neither empty nor hold a line end,
// and after one save the history reads back unchanged. (The first save may still drop what
// UTF-8 cannot carry, such as a lone surrogate from a broken UTF-16 file.)
#include <cstdint>
#include <cstdlib>

#include "app/input/input_history.h"

namespace {

void CheckEntries(const QStringList& entries) {
  for (const QString& e : entries)
    if (e.isEmpty() || e.contains(u'\r') || e.contains(u'\n')) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrimesh;
  const QStringList loaded = DecodeHistoryFile(
      QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  CheckEntries(loaded);
  const QStringList saved = DecodeHistoryFile(EncodeHistoryFile(loaded));
  CheckEntries(saved);
  if (DecodeHistoryFile(EncodeHistoryFile(saved)) != saved) std::abort();
  return 0;
}
