// Fuzz target: any bytes load as an INI file (after the byte-order-mark decoding) and answer
// lookups, reloaded from the same stream, without a crash or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "output/res_ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrimesh;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)DecodeIniBytes(bytes);
  std::istringstream in(bytes);
  TResIniFile ini(&in);
  (void)ini.ReadString(u"RU", u"Key", u"-");
  (void)ini.ReadString(u"", u"", u"");
  in.clear();
  in.seekg(0);
  ini.LoadValues();
  (void)ini.ReadString(u"EN", u"a", u"");
  return 0;
}
