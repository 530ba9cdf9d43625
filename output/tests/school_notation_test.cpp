#include "output/school_notation.h"

#include <gtest/gtest.h>

#include "engine/math_engine.h"
#include "output/expr_builder.h"
#include "output/expr_class.h"

namespace tavrimesh {
namespace {

TEST(SchoolNotation, Texts) {
  const struct {
    const char16_t* plain;
    const char* ru;
    const char* en;
  } cases[] = {
      {u"2*3=6", "2·3=6", "2×3=6"},
      {u"6/4=1.5", "6:4=1,5", "6÷4=1.5"},
      {u"1:3=0.(3)", "1:3=0,(3)", "1÷3=0.(3)"},
      {u"1//3+2 1//6", "1/3+2 1/6", "1/3+2 1/6"},
      {u"x_1=0.5; x_2=-2root2~~-2.83", "x_1=0,5; x_2=-2root2~~-2,83",
       "x_1=0.5; x_2=-2root2~~-2.83"},
      {u"log(2;8)=3", "log(2;8)=3", "log(2;8)=3"},
      {u"1.5E-3", "1,5E-3", "1.5E-3"},
      {u"a.b", "a.b", "a.b"},  // only a point between digits is a decimal point
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.plain));
    EXPECT_EQ(ToUtf8(SchoolText(c.plain, ellRU)), c.ru);
    EXPECT_EQ(ToUtf8(SchoolText(c.plain, ellEN)), c.en);
  }
}

// The typeset formula of a solution line: the numbers, the dot of a product and the sign of
// a division change, nested boxes too.
TEST(SchoolNotation, TypesetFormulas) {
  const u16 markup = ExpressionToMarkup(u"2.5*3+sqrt(1.5*x)+6:4+1:3", nullptr);
  auto dump = [&](TEngineLocalizationLanguage language) {
    PExpr f = BuildFormula(markup);
    ApplySchoolNotation(*f, language);
    return DumpExpr(f.get());
  };
  const std::string plain = DumpExpr(BuildFormula(markup).get());
  const std::string ru = dump(ellRU), en = dump(ellEN);
  EXPECT_NE(plain.find("2.5"), std::string::npos) << plain;
  EXPECT_NE(ru.find("TExprNumber 2,5"), std::string::npos) << ru;
  EXPECT_NE(ru.find("TExprNumber 1,5"), std::string::npos) << ru;  // under the root
  EXPECT_EQ(ru.find("2.5"), std::string::npos) << ru;
  EXPECT_NE(en.find("TExprNumber 2.5"), std::string::npos) << en;
  EXPECT_NE(en.find("'×'"), std::string::npos) << en;
  EXPECT_EQ(en.find("'·'"), std::string::npos) << en;
  EXPECT_NE(en.find("\"÷\""), std::string::npos) << en;
  EXPECT_NE(ru.find("\":\""), std::string::npos) << ru;
}

}  // namespace
}  // namespace tavrimesh
