#include "output/output_context.h"

#include "output/lang_texts.h"

namespace tavrimesh {

TIndexConstants InitIndexConstants(bool /*IsBrute*/, bool /*IsActions*/) {
  return {u"", u'.', u". "};
}

TOutputContext::TOutputContext(TEngineLocalizationLanguage aLanguage)
    : ActionIndexConstants(InitIndexConstants(false, true)),
      BruteActionIndexConstants(InitIndexConstants(true, true)),
      StepIndexConstants(InitIndexConstants(false, false)),
      BruteStepIndexConstants(InitIndexConstants(true, false)),
      FLanguage(aLanguage == ellEN ? ellEN : ellRU),
      FLangIniFile(&LangsIni()) {
  // The catalogue is the same for every rendering, which then resolves its own copy.
  static const TCatalogOfTemplates filled = [] {
    TCatalogOfTemplates t;
    FillCatalogOfTemplates(t);
    return t;
  }();
  Templates = filled;
}

}  // namespace tavrimesh
