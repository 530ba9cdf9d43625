/*
 * Checks how text is stored in a fixed-size service message: which texts fit, that they read back
 * unchanged, and that the bytes behind them are zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/service_message.h"

namespace tavrimesh {
namespace {

TEST(ServiceMessage, TextRoundTrip) {
  struct Case {
    std::string text;
    bool fits;
  };
  // The text with a NUL inside is built with an explicit length, as a plain literal would stop at
  // "a".
  const Case cases[] = {
      {"", true},
      {"sver=500&id=0000ABCD&affid=00000000&affsid=00000000", true},
      {"/tmp/Папка/TavrimeshUpdater.exe", true},
      {std::string(255, 'x'), true},  // fills the message; the end of it ends the text
      {std::string(256, 'x'), false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    auto m = MakeServiceMessage(CodeOf(srStartUpdater), c.text);
    ASSERT_EQ(m.has_value(), c.fits);
    if (!c.fits) continue;
    EXPECT_EQ(m->Code(), 20);
    EXPECT_EQ(m->Text(), c.text);
    // Byte 0 is the code and the text starts at byte 1, so the unused tail starts at 1 + size.
    for (std::size_t i = 1 + c.text.size(); i < ServiceMessageSize; ++i) EXPECT_EQ(m->Bytes[i], 0);
  }
}

TEST(ServiceMessage, SetTextClearsOldBytes) {
  auto m = *MakeServiceMessage(7, std::string(200, 'y'));
  ASSERT_TRUE(m.SetText("ab"));
  EXPECT_EQ(m.Text(), "ab");
  // "ab" takes bytes 1 and 2; byte 4 held a 'y' of the longer text.
  EXPECT_EQ(m.Bytes[4], 0);
  EXPECT_FALSE(m.SetText(std::string(300, 'z')));
  EXPECT_EQ(m.Text(), "ab");  // a refused text leaves the message alone
}

}  // namespace
}  // namespace tavrimesh
