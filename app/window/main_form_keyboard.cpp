// The window from the keyboard, its language and its place on the desktop.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QScreen>

#include "app/sheet_view/sheet_copy.h"
#include "app/window/about_form.h"
#include "app/window/main_form.h"

namespace tavrimesh {
namespace {

// The letter the same key gives in the other layout (Latin or Russian): an access key works
// whichever of the two layouts is on.
QChar OtherLayoutLetter(QChar c) {
  static const QString latin = QStringLiteral("qwertyuiop[]asdfghjkl;'zxcvbnm,.");
  static const QString russian = QString::fromUtf8("йцукенгшщзхъфывапролджэячсмитьбю");
  c = c.toLower();
  if (const qsizetype i = latin.indexOf(c); i >= 0) return russian[i];
  if (const qsizetype i = russian.indexOf(c); i >= 0) return latin[i];
  return {};
}

}  // namespace

// ---- keyboard --------------------------------------------------------------------------

// Tab runs through the input box, the solving modes, the sheet, the angle units, the two
// rollers, the panel button and the keypad, and back to the input box.
void TTavrimeshMainForm::SetupKeyboard() {
  FSolutionScrollBox->setFocusPolicy(Qt::NoFocus);
  FSolutionScrollBox->setFocusProxy(&FSolutionScrollBox->Panel());
  std::vector<QWidget*> chain{FInputComboBox, FSolvingModeComboBox, &FSolutionScrollBox->Panel()};
  for (TSkinRadioButton* b : FAngleUnitButtons) chain.push_back(b);
  for (TRoller* r : {FPageSizeRoller, FCellSizeRoller}) {
    chain.push_back(r->MinusButton());
    chain.push_back(r->PlusButton());
  }
  chain.push_back(FClosePanelButton);
  chain.push_back(FOpenPanelButton);
  chain.push_back(FHistoryList);
  for (TKeypadButtonWidget* b : FKeypadButtons)
    if (b->isEnabled()) chain.push_back(b);
  for (std::size_t i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);

  TPaperSheetPanel& panel = FSolutionScrollBox->Panel();
  panel.OnCopyText = [this](bool all) {
    const TCalcHandlerThread* handler =
        FCalcHandlerThread ? FCalcHandlerThread->Handler() : nullptr;
    if (all && handler) PopupItemClick(TSheetCommand::CopyAllAsText, Sheet(), *handler);
    if (!all)
      if (const TPaperSheetBitmap* line = Sheet().SelectedLine())
        QGuiApplication::clipboard()->setText(line->Text);
  };
  panel.OnTyping = [this](const QKeyEvent& e) {
    FInputEdit->setFocus(Qt::OtherFocusReason);
    QKeyEvent copy(e.type(), e.key(), e.modifiers(), e.nativeScanCode(), e.nativeVirtualKey(),
                   e.nativeModifiers(), e.text(), e.isAutoRepeat(), ushort(e.count()));
    QCoreApplication::sendEvent(FInputEdit, &copy);
  };
  panel.OnEscape = [this] { FInputEdit->setFocus(Qt::OtherFocusReason); };
  qApp->installEventFilter(this);
}

// Escape that no control took returns the keyboard to the input box.
void TTavrimeshMainForm::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    FInputEdit->setFocus(Qt::OtherFocusReason);
    return;
  }
  QWidget::keyPressEvent(e);
}

// The title-bar menus as a menu bar: F10 opens the first, Alt with a caption's underlined
// letter opens that one, and holding Alt shows the underlines.
bool TTavrimeshMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
      type != QEvent::WindowDeactivate)
    return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || w->window() != this) return false;
  if (type == QEvent::WindowDeactivate) {
    FTitleBar->SetAccessKeysShown(false);
    return false;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  if (key->key() == Qt::Key_Alt) {
    FTitleBar->SetAccessKeysShown(type != QEvent::KeyRelease);
    return false;
  }
  if (type == QEvent::KeyRelease) return false;
  int menu = -1;
  if (mods == Qt::NoModifier && key->key() == Qt::Key_F10) {
    menu = 0;
  } else if (mods == Qt::AltModifier) {
    // The letter as typed (any layout), else the key's own letter.
    QChar c = key->text().size() == 1 ? key->text().at(0) : QChar();
    if (!c.isLetter() && key->key() < 0x10000) c = QChar(char16_t(key->key()));
    menu = FTitleBar->MenuForAccessKey(c);
    if (menu < 0) menu = FTitleBar->MenuForAccessKey(OtherLayoutLetter(c));
  }
  if (menu < 0) return false;
  // Claimed before the edit can take the key as text or a shortcut.
  if (type == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  FTitleBar->SetAccessKeysShown(false);
  FTitleBar->PopupMenuByKey(menu);
  return true;
}

// ---- language --------------------------------------------------------------------------

void TTavrimeshMainForm::SetLanguage(TEngineLocalizationLanguage language) {
  FMenus.LanguageItems[language == ellEN ? 1 : 0]->setChecked(true);
  if (language == FLanguage) return;
  FLanguage = language;
  FStrings.SetLanguage(language == ellEN ? QStringLiteral("EN") : QStringLiteral("RU"));
  InstallQtTranslations();
  Retranslate();
  // The About sheet is drawn from its texts: made again in the new language.
  const bool aboutShown = FAboutForm->isVisible();
  delete FAboutForm;
  FAboutForm = new TTavrimeshAboutForm(this, FStrings);
  if (aboutShown) MenuCommand(TMenuCommand::AboutProgram);
  WriteSetting(QString::fromLatin1(kLanguageSetting), language == ellEN ? 1 : 0);
  SubmitCalcRequest();  // the solution's words follow
}

// Qt's own dialogs (printing, files) speak the interface's language.
void TTavrimeshMainForm::InstallQtTranslations() {
  QCoreApplication::removeTranslator(&FQtTranslator);
  if (FLanguage == ellEN) return;
  if (FQtTranslator.load(QStringLiteral("qtbase_ru"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&FQtTranslator);
}

void TTavrimeshMainForm::Retranslate() {
  FMenus.LanguageItems[FLanguage == ellEN ? 1 : 0]->setChecked(true);
  FMenus.NotationItems[ReadSetting(QStringLiteral("SchoolNotation"), 1) != 0 ? 1 : 0]->setChecked(
      true);
  FTitleBar->Retranslate(FStrings);
  RetranslateMainMenus(FMenus, FStrings);
  for (std::size_t i = 0; i < kAngleUnitRows.size(); ++i) {
    FAngleUnitButtons[i]->setText(FStrings(kAngleUnitRows[i].CaptionKey));
    FAngleUnitButtons[i]->setAccessibleName(FAngleUnitButtons[i]->text());
  }
  FPageSizeRoller->SetCaption(FStrings(u"PageSizeString"));
  FCellSizeRoller->SetCaption(FStrings(u"CellSizeString"));
  for (TRoller* r : {FPageSizeRoller, FCellSizeRoller}) {
    r->MinusButton()->setAccessibleName(r->Caption() + QStringLiteral(" −"));
    r->PlusButton()->setAccessibleName(r->Caption() + QStringLiteral(" +"));
  }
  for (std::size_t i = 0; i < kSolvingModeRows.size(); ++i)
    FSolvingModeComboBox->setItemText(int(i), FStrings(kSolvingModeRows[i].CaptionKey));
  FSolvingModeComboBox->setAccessibleName(FSolvingModeComboBox->currentText());
  FInputEdit->setPlaceholderText(FStrings(u"InputPlaceholderString"));
  FInputEdit->setAccessibleName(FStrings(u"InputPlaceholderString"));
  if (QAction* clear = FInputEdit->findChild<QAction*>(QStringLiteral("clear_button")))
    clear->setToolTip(FStrings(u"ClearInputHintString"));
  FOpenPanelButton->setToolTip(FStrings(u"OpenPanelButtonHintString"));
  FClosePanelButton->setToolTip(FStrings(u"ClosePanelButtonHintString"));
  FOpenPanelButton->setAccessibleName(FOpenPanelButton->toolTip());
  FClosePanelButton->setAccessibleName(FClosePanelButton->toolTip());
  FSolvingAnimation->setToolTip(FStrings(u"SolvingHintString"));
  FHistoryList->setToolTip(FStrings(u"HistoryListHintString"));
  FHistoryList->setAccessibleName(FStrings(u"HistoryListHintString"));
  FSolutionScrollBox->Panel().setAccessibleName(FStrings(u"SheetAccessibleName"));
  // Every keypad button by its meaning; digits, letters and functions by what they type.
  for (TKeypadButtonWidget* b : FKeypadButtons) {
    const TKeypadButton& m = b->Button();
    const std::u16string key = u"Keypad_" + std::u16string(m.Name.begin(), m.Name.end());
    QString name = FStrings.Has(key) ? FStrings(key)
                                     : QString::fromUtf16(m.Text.data(), qsizetype(m.Text.size()));
    if (name.endsWith(QStringLiteral("()"))) name.chop(2);
    b->setAccessibleName(name);
  }
  AnswerButton()->setText(FStrings(u"AnswerButtonCaptionString"));
  AnswerButton()->setToolTip(FStrings(u"AnswerButtonHintString"));
  update();
  for (QWidget* w : findChildren<QWidget*>()) w->update();
}

// ---- place on the desktop --------------------------------------------------------------

void TTavrimeshMainForm::RestoreWindowGeometry() {
  const QStringList parts =
      FSettingsStore.ReadSetting(QString::fromLatin1(kWindowGeometrySetting), QString())
          .split(u',');
  if (parts.size() != 5) return;
  std::array<int, 5> v{};
  for (std::size_t i = 0; i < v.size(); ++i) {
    bool ok = false;
    v[i] = parts[qsizetype(i)].trimmed().toInt(&ok);
    if (!ok) return;
  }
  const QRect stored(v[0], v[1], std::max(v[2], minimumWidth()), std::max(v[3], minimumHeight()));
  // Only where it can still be seen: a screen may have gone since.
  bool visible = false;
  for (QScreen* s : QGuiApplication::screens())
    visible = visible || s->availableGeometry().intersects(stored);
  if (visible)
    setGeometry(stored);
  else
    resize(stored.size());
  if (v[4] == 1) {
    if (FWindowManager) {
      FNormalGeometry = geometry();
      setWindowState(windowState() | Qt::WindowMaximized);
      FMaximized = true;
      FTitleBar->SetMaximizedLook(true);
    } else {
      SetMaximized(true);
    }
  }
}

void TTavrimeshMainForm::StoreWindowGeometry() {
  const QRect g =
      FMaximized ? (FNormalGeometry.isValid() ? FNormalGeometry : normalGeometry()) : geometry();
  if (!g.isValid()) return;
  FSettingsStore.WriteSetting(QString::fromLatin1(kWindowGeometrySetting),
                              QStringLiteral("%1,%2,%3,%4,%5")
                                  .arg(g.x())
                                  .arg(g.y())
                                  .arg(g.width())
                                  .arg(g.height())
                                  .arg(FMaximized ? 1 : 0));
}

}  // namespace tavrimesh
