/*
 * Feeds byte strings to TResIniFile through string streams and checks what ReadString then finds.
 * A table of small inputs covers line ends, trimming, sections, duplicates and encodings, with a
 * new file object per row. Two tests depend on the stream's position, at construction and at a
 * later LoadValues call. The last one cuts the embedded language text at each possible length.
 */
#include "output/res_ini_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "output/lang_texts.h"

namespace tavrimesh {
namespace {

u16 Read(const std::string& bytes, u16v section, u16v key) {
  std::istringstream stream(bytes);
  TResIniFile ini(&stream);
  return ini.ReadString(section, key, u"<none>");
}

TEST(ResIniFile, LoadingRules) {
  struct Case {
    const char* note;
    std::string bytes;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
  };
  // The UTF-16 rows contain zero bytes, so they pass an explicit length; a plain literal would end
  // at the first zero. Я is U+042F, hence 2F 04 in LE and 04 2F in BE. In the 17-byte row the
  // final c has no second byte.
  const Case cases[] = {
      {"CR LF", "[S]\r\na=1\r\nb=2", u"S", u"b", u"2"},
      {"LF", "[S]\na=1\nb=2\n", u"S", u"b", u"2"},
      {"CR", "[S]\ra=1\rb=2\r", u"S", u"b", u"2"},
      {"CR CR is an empty line", "[S]\r\ra=1", u"S", u"a", u"1"},
      {"key and value trimmed", "[S]\r\n \t a \t=\t 1 \x01\r\n", u"S", u"a", u"1"},
      {"no-break space kept", "[S]\r\na=x\xC2\xA0\r\n", u"S", u"a", u"x\u00A0"},
      {"ordinary space lost", "[S]\r\na=x \r\n", u"S", u"a", u"x"},
      {"split at the first =", "[S]\r\na=b=c\r\n", u"S", u"a", u"b=c"},
      {"no = is a key with no value", "[S]\r\nlonely\r\n", u"S", u"lonely", u""},
      {"comment line", "[S]\r\n ;a=1\r\n", u"S", u";a", u"<none>"},
      {"before the first section", "a=1\r\n[S]\r\n", u"S", u"a", u"<none>"},
      {"section name trimmed", "[ S\t]\r\na=1", u"S", u"a", u"1"},
      {"indented section line", "  [S]  \r\na=1", u"S", u"a", u"1"},
      {"other section", "[S]\r\na=1\r\n[T]\r\na=2", u"T", u"a", u"2"},
      {"missing section", "[S]\r\na=1", u"T", u"a", u"<none>"},
      {"names compare exactly", "[S]\r\na=1", u"s", u"a", u"<none>"},
      {"first of two keys", "[S]\r\na=1\r\na=2", u"S", u"a", u"1"},
      {"repeated section reopens", "[S]\r\na=1\r\n[T]\r\n[S]\r\nb=2", u"S", u"b", u"2"},
      {"UTF-8 mark", "\xEF\xBB\xBF[S]\r\na=\xD0\xAF", u"S", u"a", u"Я"},
      {"no mark: UTF-8", "[S]\r\na=\xD0\xAF", u"S", u"a", u"Я"},
      {"UTF-16 LE", std::string("\xFF\xFE[\0S\0]\0\n\0a\0=\0\x2F\x04", 16), u"S", u"a", u"Я"},
      {"UTF-16 BE", std::string("\xFE\xFF\0[\0S\0]\0\n\0a\0=\x04\x2F", 16), u"S", u"a", u"Я"},
      {"UTF-16 odd byte dropped", std::string("\xFF\xFE[\0S\0]\0\n\0a\0=\0b\0c", 17), u"S", u"a",
       u"b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    EXPECT_EQ(Read(c.bytes, c.section, c.key), c.value);
  }
}

TEST(ResIniFile, ReadsFromTheStreamsPosition) {
  std::istringstream stream("[A]\r\nk=1\r\n[B]\r\nk=2\r\n");
  // "[A]\r\nk=1\r\n" is 3 + 2 + 3 + 2 = 10 bytes.
  stream.seekg(10);  // just past the first section
  TResIniFile ini(&stream);
  EXPECT_EQ(ini.ReadString(u"A", u"k", u"-"), u"-");
  EXPECT_EQ(ini.ReadString(u"B", u"k", u"-"), u"2");
}

TEST(ResIniFile, LoadValuesRebuildsFromTheStream) {
  std::istringstream stream("[A]\r\nk=1\r\n[B]\r\nk=2\r\n");
  TResIniFile ini(&stream);
  EXPECT_EQ(ini.ReadString(u"A", u"k", u"-"), u"1");
  // Loading reads to the end and can leave failbit set, which would make seekg fail. LoadValues
  // takes no stream: it reads again from the one given to the constructor, so that stream must
  // still exist.
  stream.clear();
  stream.seekg(10);
  ini.LoadValues();
  EXPECT_EQ(ini.ReadString(u"A", u"k", u"-"), u"-");  // the earlier content is gone
  EXPECT_EQ(ini.ReadString(u"B", u"k", u"-"), u"2");
}

// Every prefix of the embedded text loads; keys once found stay found as the text grows.
TEST(ResIniFile, EveryPrefixOfTheTextLoads) {
  std::string_view bytes = LangsIniBytes();
  int found = 0;
  // The bound is inclusive: n = 0 is an empty file and the last round is the whole text, which the
  // final count relies on. Cuts also fall inside the byte order mark, inside a UTF-8 sequence and
  // between CR and LF.
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    std::istringstream stream{std::string(bytes.substr(0, n))};
    TResIniFile ini(&stream);
    int now = 0;
    for (int k = 0; k < LocalizedStringCount; ++k)
      now +=
          GetLocalizedString(ini, ellEN, static_cast<TLocalizedString>(k)) != LocalizationErrorText;
    ASSERT_GE(now, found) << "prefix " << n;
    found = now;
  }
  EXPECT_EQ(found, LocalizedStringCount);
}

}  // namespace
}  // namespace tavrimesh
