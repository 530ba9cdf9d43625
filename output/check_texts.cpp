/*
 * Looks up the wording of check results in an embedded INI text and joins it into phrases and
 * sentences. GetCheckString fetches one string, and the functions that build texts pick a key from
 * the verdict, reason, action or method and go through it. CheckReasonParts yields the words and
 * the formula apart, CheckReasonText joins them, and CheckVerdictText sets the result after the
 * verdict word and appends the method note. The only shared state is the parsed INI, built on
 * first use, so the functions can be called in any order.
 */
#include "output/check_texts.h"

#include <memory>
#include <sstream>
#include <string>

#include "output/lang_texts.h"
#include "output/res_ini_file.h"

namespace tavrimesh {
namespace {

// clang-format off
constexpr char8_t kCheckIni[] =
    u8"\uFEFF[RU]\r\n"
    u8"Header_Text=Проверяем решение:\r\n"
    u8"Right_Text=верно\r\n"
    u8"Wrong_Text=неверно\r\n"
    u8"Unfinished_Text=верно, но не закончено\r\n"
    u8"OrderOfActions_Text=нарушен порядок действий\r\n"
    u8"OrderOfActionsFirst_Text=первым выполняется действие\r\n"
    u8"ArithmeticSlip_Text=ошибка в вычислении\r\n"
    u8"Slip_sum_Text=ошибка в сложении\r\n"
    u8"Slip_difference_Text=ошибка в вычитании\r\n"
    u8"Slip_product_Text=ошибка в умножении\r\n"
    u8"Slip_quotient_Text=ошибка в делении\r\n"
    u8"Slip_power_Text=ошибка в возведении в степень\r\n"
    u8"Slip_root_Text=ошибка в извлечении корня\r\n"
    u8"Slip_function_Text=ошибка в значении функции\r\n"
    u8"RightIs_Text=правильно\r\n"
    u8"ValueChanged_Text=значение выражения изменилось\r\n"
    u8"SignLost_Text=при переносе слагаемого в другую часть уравнения не изменён его знак\r\n"
    u8"RootsChanged_Text=у этого уравнения другие корни\r\n"
    u8"NotARoot_Text=это не корень уравнения\r\n"
    u8"WrongDiscriminant_Text=дискриминант найден неверно\r\n"
    u8"MissedRoot_Text=пропущен корень\r\n"
    u8"FractionNotReduced_Text=дробь не сокращена\r\n"
    u8"WholePartNotExtracted_Text=не выделена целая часть\r\n"
    u8"OperationLeft_Text=можно упростить дальше\r\n"
    u8"RootsNotGiven_Text=корни ещё не найдены\r\n"
    u8"NotUnderstood_Text=не удалось прочитать строку\r\n"
    u8"FollowsMistake_Text=следует из ошибки в строке выше\r\n"
    u8"FractionsAddedApart_Text=числители и знаменатели сложены по отдельности; дроби приводят к общему знаменателю\r\n"
    u8"MethodRandomPoints_Text=проверено подстановкой случайных чисел\r\n"
    u8"MethodApproximate_Text=проверено приближённо\r\n"
    u8"MethodUndecided_Text=проверить не удалось\r\n"
    u8"NextStep_Text=Правильный следующий шаг:\r\n"
    u8"SolutionRight_Text=Решение верное.\r\n"
    u8"SolutionUnfinished_Text=Решение верное, но не закончено.\r\n"
    u8"FirstWrong_Text=Первая ошибка в строке\r\n"
    u8"MissedRoots_Text=Пропущенные корни:\r\n"
    u8"ExtraRoots_Text=Лишние корни:\r\n"
    u8"Fallback_Text=Часть строк проверена не точным вычислением, а подстановкой чисел или приближённо.\r\n"
    u8"[EN]\r\n"
    u8"Header_Text=Checking the solution:\r\n"
    u8"Right_Text=right\r\n"
    u8"Wrong_Text=wrong\r\n"
    u8"Unfinished_Text=right, but not finished\r\n"
    u8"OrderOfActions_Text=the order of actions is wrong\r\n"
    u8"OrderOfActionsFirst_Text=the first action is\r\n"
    u8"ArithmeticSlip_Text=a calculation is wrong\r\n"
    u8"Slip_sum_Text=the sum is wrong\r\n"
    u8"Slip_difference_Text=the difference is wrong\r\n"
    u8"Slip_product_Text=the product is wrong\r\n"
    u8"Slip_quotient_Text=the quotient is wrong\r\n"
    u8"Slip_power_Text=the power is wrong\r\n"
    u8"Slip_root_Text=the root is wrong\r\n"
    u8"Slip_function_Text=the value of the function is wrong\r\n"
    u8"RightIs_Text=right is\r\n"
    u8"ValueChanged_Text=the value of the expression has changed\r\n"
    u8"SignLost_Text=a term moved to the other side of the equation kept its sign\r\n"
    u8"RootsChanged_Text=this equation has other roots\r\n"
    u8"NotARoot_Text=this is not a root of the equation\r\n"
    u8"WrongDiscriminant_Text=the discriminant is wrong\r\n"
    u8"MissedRoot_Text=a root is missing\r\n"
    u8"FractionNotReduced_Text=the fraction is not reduced\r\n"
    u8"WholePartNotExtracted_Text=the whole part is not taken out\r\n"
    u8"OperationLeft_Text=it can be simplified further\r\n"
    u8"RootsNotGiven_Text=the roots are not found yet\r\n"
    u8"NotUnderstood_Text=the line cannot be read\r\n"
    u8"FollowsMistake_Text=it follows from the mistake above\r\n"
    u8"FractionsAddedApart_Text=numerators and denominators were added apart; fractions need a common denominator first\r\n"
    u8"MethodRandomPoints_Text=checked by substituting random numbers\r\n"
    u8"MethodApproximate_Text=checked approximately\r\n"
    u8"MethodUndecided_Text=could not be checked\r\n"
    u8"NextStep_Text=The right next step:\r\n"
    u8"SolutionRight_Text=The solution is right.\r\n"
    u8"SolutionUnfinished_Text=The solution is right, but not finished.\r\n"
    u8"FirstWrong_Text=The first mistake is in line\r\n"
    u8"MissedRoots_Text=Missed roots:\r\n"
    u8"ExtraRoots_Text=Extra roots:\r\n"
    u8"Fallback_Text=Some lines were checked by substituting numbers or approximately, not by exact calculation.";
// clang-format on

const TResIniFile& CheckIni() {
  // Parsed once, on the first call; the language makes this initialization safe between threads.
  // If the parse throws, the variable stays uninitialized and the next call tries again. The
  // stream is gone once the lambda returns.
  static const std::unique_ptr<TResIniFile> file = [] {
    std::istringstream stream{std::string(CheckIniBytes())};
    return std::make_unique<TResIniFile>(&stream);
  }();
  return *file;
}

u16 Joined(std::initializer_list<u16v> parts, u16v separator) {
  u16 out;
  for (u16v p : parts) {
    // Skipping empty parts keeps a separator from being left dangling: "right" with an empty
    // reason stays "right", without ": ".
    if (p.empty()) continue;
    if (!out.empty()) out += separator;
    out += p;
  }
  return out;
}

u16 RootList(const std::vector<u16>& roots) {
  u16 out;
  for (const u16& r : roots) {
    // The separator goes before each root but the first, so roots 2 and 3 give "2; 3" and an empty
    // list gives an empty string.
    if (!out.empty()) out += u"; ";
    out += r;
  }
  return out;
}

}  // namespace

std::string_view CheckIniBytes() {
  // The array's size counts its terminating zero, hence the minus one; the byte order mark at the
  // front stays in the view. The array is static, so the view never dangles.
  return {reinterpret_cast<const char*>(kCheckIni), sizeof(kCheckIni) - 1};
}

u16 GetCheckString(TEngineLocalizationLanguage Language, std::string_view Key) {
  // Any language other than ellEN reads the RU section. The key is widened character by character,
  // which is right only for ASCII keys.
  return CheckIni().ReadString(Language == ellEN ? u"EN" : u"RU", u16(Key.begin(), Key.end()),
                               LocalizationErrorText);
}

TCheckReasonParts CheckReasonParts(const TCheckedLine& Line, TEngineLocalizationLanguage Language) {
  auto t = [&](std::string_view key) { return GetCheckString(Language, key); };
  switch (Line.Reason) {
    case crNone:
      return {};
    case crOrderOfActions:
      if (Line.RightAction.empty()) return {t("OrderOfActions_Text"), {}};
      // The words stop after "the first action is" without a trailing space; CheckReasonText adds
      // that space before the action.
      return {t("OrderOfActions_Text") + u": " + t("OrderOfActionsFirst_Text"), Line.RightAction};
    case crArithmeticSlip: {
      // The action's name is part of the key: "product" gives "Slip_product_Text". A new action
      // therefore needs a matching key in both sections to get wording of its own.
      const std::string kind = "Slip_" + std::string(NameOf(Line.Action)) + "_Text";
      u16 head = t(kind);
      // A missing key comes back as LocalizationErrorText, so comparing with it detects an action
      // without its own wording and falls back to the general one.
      if (head == LocalizationErrorText) head = t("ArithmeticSlip_Text");
      if (Line.RightAction.empty()) return {head, {}};
      return {head + u": " + t("RightIs_Text"), Line.RightAction};
    }
    default: {
      // The other reasons find their text by name alone: a name "signLost" would become the key
      // "SignLost_Text". The name must not be empty and must start with a lowercase ASCII letter,
      // since the next line shifts that letter to upper case by arithmetic. Renaming a reason
      // breaks its lookup without a compile error.
      std::string key(NameOf(Line.Reason));
      key[0] = char(key[0] - 'a' + 'A');
      return {t(key + "_Text"), {}};
    }
  }
}

u16 CheckReasonText(const TCheckedLine& Line, TEngineLocalizationLanguage Language) {
  const TCheckReasonParts parts = CheckReasonParts(Line, Language);
  return parts.Action.empty() ? parts.Words : parts.Words + u" " + parts.Action;
}

u16 CheckVerdictWord(const TCheckedLine& Line, TEngineLocalizationLanguage Language) {
  auto t = [&](std::string_view key) { return GetCheckString(Language, key); };
  // Any verdict other than cvRight and cvWrong is worded as unfinished.
  return Line.Verdict == cvRight   ? t("Right_Text")
         : Line.Verdict == cvWrong ? t("Wrong_Text")
                                   : t("Unfinished_Text");
}

u16 CheckMethodNote(const TCheckedLine& Line, TEngineLocalizationLanguage Language) {
  // Without a default label the compiler can warn when a new method is not handled here; exact
  // checks leave the switch and give an empty note.
  switch (Line.Method) {
    case cmRandomPoints:
      return GetCheckString(Language, "MethodRandomPoints_Text");
    case cmApproximate:
      return GetCheckString(Language, "MethodApproximate_Text");
    case cmUndecided:
      return GetCheckString(Language, "MethodUndecided_Text");
    case cmExact:
      break;
  }
  return {};
}

u16 CheckVerdictText(const TCheckedLine& Line, TEngineLocalizationLanguage Language) {
  // For a wrong product with the right action 3*4=12 this gives "wrong: the product is wrong:
  // right is 3*4=12"; an approximate check then adds " (checked approximately)".
  u16 out = Joined({CheckVerdictWord(Line, Language), CheckReasonText(Line, Language)}, u": ");
  if (const u16 method = CheckMethodNote(Line, Language); !method.empty())
    out += u" (" + method + u")";
  return out;
}

std::vector<u16> CheckSummaryTexts(const TChainCheck& Check, TEngineLocalizationLanguage Language) {
  auto t = [&](std::string_view key) { return GetCheckString(Language, key); };
  std::vector<u16> out;
  // No lines means no sentences at all; the early return also keeps back() below from being called
  // on an empty vector.
  if (Check.Lines.empty()) return out;
  if (Check.FirstWrong)
    out.push_back(t("FirstWrong_Text") + u" " + IntToStr(long(*Check.FirstWrong) + 1) + u".");
  else if (Check.Lines.back().Verdict == cvUnfinished)
    out.push_back(t("SolutionUnfinished_Text"));
  else
    out.push_back(t("SolutionRight_Text"));
  // The root lists and the fallback note do not depend on which sentence came first; each is added
  // whenever its own data is present.
  if (!Check.MissedRoots.empty())
    out.push_back(t("MissedRoots_Text") + u" " + RootList(Check.MissedRoots));
  if (!Check.ExtraRoots.empty())
    out.push_back(t("ExtraRoots_Text") + u" " + RootList(Check.ExtraRoots));
  if (Check.UsedFallback) out.push_back(t("Fallback_Text"));
  return out;
}

u16 CheckNextStepCaption(TEngineLocalizationLanguage Language) {
  return GetCheckString(Language, "NextStep_Text");
}

u16 CheckHeaderText(TEngineLocalizationLanguage Language) {
  return GetCheckString(Language, "Header_Text");
}

}  // namespace tavrimesh
