// Fuzz target: the version file parser, and the invariants a parsed answer must keep.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "websetup/setup_logic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrimesh::websetup;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto info = ParseVersionFile(text)) {
    if (info->PackedVersion == 0 || info->Size == 0 || info->Address.empty() ||
        PackVersion(info->Version) != info->PackedVersion)
      std::abort();
  }
  (void)PackVersion(text);
  (void)ReadAffiliateIds({data, size});
  (void)FileByteSum(std::span<const std::uint8_t>(data, size));
  return 0;
}
