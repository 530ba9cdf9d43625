// Formula markup: infix arithmetic with keywords such as SQRT(x), ROOT(n,x) or
// STRING("text"), parsed by recursive descent into a box tree.
#pragma once

#include <optional>
#include <stdexcept>

#include "engine/vocabulary.h"
#include "output/expr_class.h"
#include "output/markup_error.h"

namespace tavrimesh {

// A syntax error of the markup: its code and the 1-based position in the pre-processed
// text where one applies (else 0). what() is the Russian message.
class EIncorrectExpr : public std::runtime_error {
 public:
  EIncorrectExpr(TMarkupError error, int position);
  TMarkupError Error() const { return FError; }
  int Position() const { return FPosition; }
  // The message in Language: the text table's words, then the position where one applies.
  u16 Message(TEngineLocalizationLanguage Language = ellRU) const;

 private:
  TMarkupError FError;
  int FPosition;
};

class TExprBuilder {
 public:
  // Every flag set.
  TExprBuilder() = default;

  // Parses Expr and returns its box tree (the caller owns it); text after the top-level
  // list is ignored. Raises EIncorrectExpr on a syntax error.
  PExpr BuildExpr(u16v expr);
  // The same, after a checking pass that creates nothing.
  PExpr SafeBuildExpr(u16v expr);

  // Operator pairs (and "...") become single control characters; " & " becomes "&".
  static u16 Preprocess(u16v expr);

  bool Build = true;  // false: only check the syntax
  int P = 1;          // 1-based read position in S
  u16 S;              // the pre-processed text and one space, which ends every scan
  bool FuncAutoIndex = true, VarAutoIndex = true, PostSymbols = true;

  // Deeper nesting than this is reported as a syntax error instead of exhausting the stack.
  static constexpr int MaxNesting = 200;

 private:
  struct TPart {
    PExpr Row;
    int Shape = 0;  // bit 1: compound; bit 2: begins with a unary plus, ± or ∓
  };

  // How a finished list is wrapped into one box.
  enum class TListWrap {
    None = 0,      // the row as it stands
    Chain = 1,     // a chain when the row has more than one box
    Round = 2,     // round brackets that are always shown
    Argument = 3,  // a function argument when the row has more than one box
    Base = 4,      // a base of a power or an index: grouped, removable brackets on a compound box
    Module = 5,    // |...|
    Square = 6,    // [...]
    Figure = 7,    // {...}
  };

  TPart ParseList(TListWrap wrap, bool commas);
  TPart ParseRelation();
  TPart ParseSum();
  TPart ParseProduct();
  TPart ParseFactor();
  TPart ParsePrimary();
  TPart ParseIdentifier();
  TPart ParseName(const u16& name);
  TPart ParseFunction(const u16& name, bool forced);
  TPart ParseGenericFunction(const u16& name, bool forced);
  // The keywords of the larger constructions (limits, derivatives, accents, big operators,
  // stacks, matrices, cases); nothing when `keyword` is none of them.
  std::optional<TPart> ParseConstruction(const u16& keyword, bool forced);
  TPart ParseDerivative(const u16& keyword);
  TPart ParseBigOperator(const u16& keyword, bool forced);
  PExpr ParseItems();  // a {, b}, each a chained list

  PExpr Wrap(TListWrap wrap, PExpr row, int& shape);
  void JoinProduct(PExpr& row, PExpr value);
  void Append(PExpr& row, PExpr value);
  // The same for a row whose last box is `last` (null for no row); `last` follows the row.
  void Append(PExpr& row, TExprClass*& last, PExpr value);
  PExpr BaseForPostfix(PExpr base);
  PExpr AttachSuper(PExpr base, PExpr sup);
  PExpr AttachSub(PExpr base, PExpr sub);
  PExpr NameBox(const u16& name);
  PExpr ForceArgument(PExpr argument);

  char16_t Cur() const;
  [[noreturn]] void Error(TMarkupError error) const;
  void Expect(char16_t c);
  void ExpectComma();
  int ReadInteger();
  u16 ReadString();

  template <class T, class... A>
  PExpr Make(A&&... args) {
    if (!Build) return nullptr;
    return std::make_unique<T>(std::forward<A>(args)...);
  }

  int FDepth = 0;
  int FRepeats = 0;  // arguments being parsed a second time, one inside the other
  friend struct TNestingGuard;
  friend struct TRepeatGuard;
};

// Builds a formula with a fresh builder.
PExpr BuildFormula(u16v markup);

}  // namespace tavrimesh
