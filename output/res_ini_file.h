// An in-memory INI file read from a stream: sections of key=value lines, read-only after
// loading.
#pragma once

#include <istream>
#include <utility>
#include <vector>

#include "engine/notation.h"

namespace tavrimesh {

class TResIniFile {
 public:
  // Loads the INI text from the stream's current position to its end. The stream is not
  // owned and may be freed once the constructor returns; a null stream gives an empty file.
  explicit TResIniFile(std::istream* Stream);

  // Rebuilds the content from the stream given to the constructor, which must still be
  // alive; with a null stream the content is cleared.
  void LoadValues();

  // The value of Key in Section, or Default when the section or the key is absent. Names
  // compare exactly; where a key appears twice in a section the first one counts.
  u16 ReadString(u16v Section, u16v Key, u16v Default) const;

 private:
  struct TSection {
    u16 Name;
    std::vector<std::pair<u16, u16>> Values;
  };
  void SetText(u16v text);

  std::istream* FStream;  // not owned
  std::vector<TSection> FSections;
};

// Bytes to text by the leading byte-order mark: UTF-8 (EF BB BF), UTF-16 little-endian
// (FF FE) or big-endian (FE FF). Without a mark the bytes are read in the system's default
// encoding, which on this platform is UTF-8.
u16 DecodeIniBytes(std::string_view bytes);

}  // namespace tavrimesh
