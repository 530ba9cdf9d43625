// The window's own texts: the "InterfaceStringsRes" INI text compiled into the program
// (sections [RU] and [EN] with the same keys) and the lookup every control uses.
#pragma once

#include <QString>
#include <memory>
#include <string_view>

#include "output/res_ini_file.h"

namespace tavrimesh {

// UTF-8 with a byte-order mark; "#" starts a comment line (comments hold no "=").
std::string_view InterfaceStringsBytes();

class TInterfaceStrings {
 public:
  // Reads the embedded text; `language` is the section name ("RU" in this program).
  explicit TInterfaceStrings(QString language = QStringLiteral("RU"));
  // Reads `bytes` instead (tests).
  TInterfaceStrings(std::string_view bytes, QString language);
  ~TInterfaceStrings();

  // The value of `key`, or "Ошибка локализации" when the section has no such key.
  QString GetInterfaceString(std::u16string_view key) const;
  QString operator()(std::u16string_view key) const { return GetInterfaceString(key); }
  bool Has(std::u16string_view key) const;
  // The section in use ("RU" or "EN"); switching takes effect at the next lookup.
  QString Language() const { return QString::fromStdU16String(FLanguage); }
  void SetLanguage(const QString& language) { FLanguage = language.toStdU16String(); }

 private:
  std::unique_ptr<TResIniFile> FIni;
  std::u16string FLanguage;
};

}  // namespace tavrimesh
