#include "engine/column_layout.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tavrimesh {
namespace {

void Dump(const char* title, const TArithmeticsInColumn& l) {
  std::printf("== %s  answer=[%s] error=%d\n", title, ToUtf8(l.Answer).c_str(), l.ErrorFlag);
  for (auto& s : l.Column) std::printf("\"%s\",\n", ToUtf8(s).c_str());
}

TEST(ColumnLayoutDump, All) {
  Dump("1234+567", ColumnAddition(u"1234", u"567"));
  Dump("123+45", ColumnAddition(u"123", u"45"));
  Dump("0.5+0.25", ColumnAddition(u"0.5", u"0.25"));
  Dump("999+1", ColumnAddition(u"999", u"1"));
  Dump("1000-1", ColumnSubtraction(u"1000", u"1"));
  Dump("45-123", ColumnSubtraction(u"45", u"123"));
  Dump("12.5*0.4", ColumnMultiplication(u"12.5", u"0.4"));
  Dump("1200*35", ColumnMultiplication(u"1200", u"35"));
  Dump("1200*30", ColumnMultiplication(u"1200", u"30"));
  Dump("7*8", ColumnMultiplication(u"7", u"8"));
  Dump("-12*3", ColumnMultiplication(u"-12", u"3"));
  Dump("12*-0.5", ColumnMultiplication(u"12", u"-0.5"));
  Dump("0*5", ColumnMultiplication(u"0", u"5"));
  Dump("25^2", ColumnSquare(u"25"));
  Dump("12^3", ColumnCube(u"12"));
  Dump("1234:2", LongDivisionRus(u"1234", u"2"));
  Dump("1235:4", LongDivisionRus(u"1235", u"4"));
  Dump("1:3", LongDivisionRus(u"1", u"3"));
  Dump("1200:30", LongDivisionRus(u"1200", u"30"));
  Dump("1234:0.2", LongDivisionRus(u"1234", u"0.2"));
  Dump("-1234:2", LongDivisionRus(u"-1234", u"2"));
  Dump("US 1234:2", LongDivisionUSA(u"1234", u"2"));
  Dump("US 2:7", LongDivisionUSA(u"2", u"7"));
  Dump("0:5", LongDivisionRus(u"0", u"5"));
  Dump("5:0", LongDivisionRus(u"5", u"0"));
}

}  // namespace
}  // namespace tavrimesh
