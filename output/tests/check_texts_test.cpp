// The words of the solution check: every verdict, reason, method and operation has its text
// in both languages, and the typeset check holds the lines the sheet shows.
#include "output/check_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "output/check_graphic.h"
#include "output/lang_texts.h"
#include "output/recording_bitmap.h"

namespace tavrimesh {
namespace {

// Gathers the keys of each section, in file order. A key is the text before the first "="; lines
// ahead of the first header are dropped, and a key repeated within a section counts once.
std::vector<std::set<std::string>> SectionKeys(std::string_view bytes) {
  std::vector<std::set<std::string>> sections;
  std::istringstream in{std::string(bytes)};
  for (std::string line; std::getline(in, line);) {
    // The first header may follow a UTF-8 byte order mark. Without the second test its keys would
    // be lost, as no section would be open yet.
    if (line.find('[') == 0 || line.find("\xEF\xBB\xBF[") == 0)
      sections.emplace_back();
    else if (line.find('=') != std::string::npos && !sections.empty())
      sections.back().insert(line.substr(0, line.find('=')));
  }
  return sections;
}

TEST(CheckTexts, BothLanguagesHoldTheSameKeys) {
  const auto sections = SectionKeys(CheckIniBytes());
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0], sections[1]);
}

TEST(CheckTexts, EveryReasonAndOperationHasWords) {
  for (TEngineLocalizationLanguage lang : {ellRU, ellEN}) {
    // Reason 0 is left out, and both loops stop at the first code without a name, so codes have to
    // be numbered without gaps to be reached here.
    for (int r = 1; !NameOf(TCheckReason(r)).empty(); ++r) {
      for (int a = 0; !NameOf(TCheckAction(a)).empty(); ++a) {
        TCheckedLine line;
        line.Verdict = cvWrong;
        line.Reason = TCheckReason(r);
        line.Action = TCheckAction(a);
        line.RightAction = u"3*4=12";
        const u16 text = CheckVerdictText(line, lang);
        SCOPED_TRACE(ToUtf8(text));
        EXPECT_EQ(text.find(LocalizationErrorText), u16::npos);
        EXPECT_FALSE(CheckReasonText(line, lang).empty());
      }
    }
    for (int m = 0; !NameOf(TCheckMethod(m)).empty(); ++m) {
      TCheckedLine line;
      line.Method = TCheckMethod(m);
      EXPECT_EQ(CheckVerdictText(line, lang).find(LocalizationErrorText), u16::npos);
    }
  }
  TCheckedLine slip;
  slip.Verdict = cvWrong;
  slip.Reason = crArithmeticSlip;
  slip.Action = caProduct;
  slip.RightAction = u"3*4=12";
  EXPECT_EQ(ToUtf8(CheckVerdictText(slip, ellEN)), "wrong: the product is wrong: right is 3*4=12");
}

TEST(CheckGraphic, TheCorrectionHangsUnderTheFirstWrongLine) {
  // The true discriminant is 25-24=1, with roots 2 and 3. The pupil writes 25+24=49 and gives only
  // 3, so the check has both a wrong line and a missed root to show.
  const TChainCheck check = CheckSolution(u"x^2-5x+6=0; D=25+24=49; x_1=3", smDefault, degree);
  TRecordingBitmapFactory bitmaps;
  const auto lines = BuildCheckGraphic(check, ellRU, InitGraphicOptions(), bitmaps);
  // the header with the pupil's lines, the first mistake, the missed root
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(ToUtf8(lines[2].Text), "Пропущенные корни: 2");
  ASSERT_TRUE(lines[0].DetailsOpen);
  const auto& pupil = lines[0].Details;
  ASSERT_EQ(pupil.size(), 3u);
  for (const TCheckGraphicLine& l : pupil) {
    ASSERT_TRUE(l.Formula);
    EXPECT_GT(l.Formula->Width(), 0);
  }
  EXPECT_TRUE(pupil[0].Details.empty());
  ASSERT_FALSE(pupil[1].Details.empty());
  // The correction is present but folded, while the header's details above are open.
  EXPECT_FALSE(pupil[1].DetailsOpen);
  // Position 0 means the text starts with these words; what follows "D=" is left free.
  EXPECT_EQ(ToUtf8(pupil[1].Details[0].Text).find("Правильный следующий шаг: D="), 0u);
  EXPECT_NE(ToUtf8(pupil[1].Text).find("дискриминант"), std::string::npos);
}

}  // namespace
}  // namespace tavrimesh
