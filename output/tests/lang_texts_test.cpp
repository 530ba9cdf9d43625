/*
 * Checks the embedded language text twice, as raw bytes and as parsed data. The byte test splits
 * the text without the ini parser, so a layout fault shows apart from a parsing fault. The other
 * tests look texts up through GetLocalizedString: chosen entries, then the whole key range in both
 * languages, then a file that has no stream.
 */
#include "output/lang_texts.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrimesh {
namespace {

// The pieces are views into the caller's bytes, which must outlive them. A text with n separators
// gives n + 1 pieces, so one ending in CR LF gives an empty last piece.
std::vector<std::string_view> SplitCrLf(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0;;) {
    std::size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end == std::string_view::npos ? end : end - pos));
    if (end == std::string_view::npos) return lines;
    pos = end + 2;
  }
}

TEST(LangsIni, BytesAreLaidOutAsTheResource) {
  std::string_view bytes = LangsIniBytes();
  ASSERT_EQ(bytes.size(), 4907u);
  ASSERT_TRUE(bytes.starts_with("\xEF\xBB\xBF"));
  bytes.remove_prefix(3);
  // Only CR LF pairs: no lone CR or LF anywhere.
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      EXPECT_EQ(bytes.substr(i, 2), "\r\n") << "at " << i;
    } else if (bytes[i] == '\n') {
      EXPECT_EQ(bytes[i - 1], '\r') << "at " << i;
    }
  }
  auto lines = SplitCrLf(bytes);
  // Two section headers plus one line per key and language. A CR LF after the last line would add
  // an empty piece and break this count.
  ASSERT_EQ(lines.size(), 2u + 2u * LocalizedStringCount);
  EXPECT_EQ(lines[0], "[RU]");
  EXPECT_EQ(lines[1 + LocalizedStringCount], "[EN]");
  for (int section = 0; section < 2; ++section) {
    for (int k = 0; k < LocalizedStringCount; ++k) {
      // With its header a section takes LocalizedStringCount + 1 lines, so key 0 of section 1 is
      // at LocalizedStringCount + 2, right after [EN].
      std::string_view line = lines[section * (LocalizedStringCount + 1) + 1 + k];
      std::string key(LocalizedStringKeyName(static_cast<TLocalizedString>(k)));
      SCOPED_TRACE(key);
      EXPECT_TRUE(line.starts_with(key + "=")) << line;
    }
  }
}

TEST(LangsIni, Lookups) {
  auto ini = LoadLangsIni();
  struct Case {
    TEngineLocalizationLanguage language;
    TLocalizedString key;
    const char16_t* text;
  };
  // Out-of-range arguments still give a text: language 2 reads the Russian one, keys 33 and 255
  // the error text.
  const Case cases[] = {
      {ellRU, lsExpression_Text, u"Выражение:\u00A0"},  // the no-break space survives
      {ellEN, lsExpression_Text, u"Expression:\u00A0"},
      {ellRU, lsSolutionByActionsHeader_Text, u"Решаем по действиям:"},  // the tab does not
      {ellEN, lsEquation_CantSolve_Text, u"Can\u2019t solve."},
      {ellRU, lsEquation_SolvedVariable_TextL, u"решаем относительно\u00A0"},
      {ellRU, lsWrongLogInputSolution_Text, u"Введите логарифм корректно - log(a;b)"},
      {ellEN, lsNotAllowedCharSolution_Text, u"Please, enter the expression closely"},
      {ellEN, lsThreadsCountExceeded_Text,
       u"Sorry, server is overloaded, repeat your request in few seconds."},
      {static_cast<TEngineLocalizationLanguage>(2), lsAnswer_Text, u"Ответ:\u00A0"},
      {ellRU, static_cast<TLocalizedString>(255), u"Ошибка локализации"},
      {ellEN, static_cast<TLocalizedString>(33), u"Ошибка локализации"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(GetLocalizedString(*ini, c.language, c.key), c.text);
  }
}

TEST(LangsIni, EveryKeyInBothLanguages) {
  auto ini = LoadLangsIni();
  int noBreakEndings = 0;
  for (auto language : {ellRU, ellEN}) {
    for (int k = 0; k < LocalizedStringCount; ++k) {
      auto key = static_cast<TLocalizedString>(k);
      SCOPED_TRACE(std::string(NameOf(key)));
      u16 text = GetLocalizedString(*ini, language, key);
      ASSERT_NE(text, LocalizationErrorText);
      ASSERT_FALSE(text.empty());
      // A no-break space is 0xA0 and passes; an ordinary space (0x20) or a control character at
      // the end fails. back() relies on the non-empty check above.
      EXPECT_GT(text.back(), u' ');
      noBreakEndings += text.back() == u'\u00A0';
    }
  }
  EXPECT_EQ(noBreakEndings, 14);
}

TEST(LangsIni, EmptyFileYieldsTheErrorTextEverywhere) {
  TResIniFile empty(nullptr);
  EXPECT_EQ(GetLocalizedString(empty, ellRU, lsAnswer_Text), LocalizationErrorText);
  EXPECT_EQ(GetLocalizedString(empty, ellEN, lsAnswer_Text), LocalizationErrorText);
}

}  // namespace
}  // namespace tavrimesh
