// The window's keypad, remembered settings, layout rules, colour and update check.
#include <QKeyEvent>
#include <QTextBrowser>

#include "app/skin/color_tint.h"
#include "app/window/main_form.h"
#include "app/window/message_box.h"

namespace tavrimesh {
namespace {

// The client area's designed height, which the keypad's rules are measured at.
constexpr int kDesignedClientHeight =
    TTavrimeshMainForm::kDesignedHeight - TTitleBar::kHeight - TTavrimeshMainForm::kBorder;
// Pixels left free between the solution area and the information panel below it.
constexpr int kInfoPanelGap = 4;

}  // namespace

// ---- keypad ---------------------------------------------------------------------------

void TTavrimeshMainForm::CreateKeypadButtons() {
  struct TGroupParent {
    TButtonsGroupType Group;
    QWidget* Parent;
  };
  // The big group belongs to the keypad area and the small group to the sliding panel, so the
  // small buttons move, clip and hide together with the panel.
  for (const TGroupParent& g :
       {TGroupParent{bgtBig, FKeypadArea}, TGroupParent{bgtSmall, FPanel}}) {
    for (TKeypadButtonWidget* b : CreateButtons(MakeButtonVariablesArray(g.Group), g.Parent)) {
      // The focus is read before the press is handled, because handling it may move the focus or
      // hide the button. A button that is no longer visible is not focused again, and after the
      // answer button the focus stays wherever the handling left it.
      connect(b, &QAbstractButton::clicked, this, [this, b] {
        // Pressed from the keyboard: the focus stays on the keypad for the next key.
        const bool keyboard = b->hasFocus();
        KeypadButtonClick(b->Button());
        if (keyboard && b->isVisible() && b->Button().Action != kaAnswer)
          b->setFocus(Qt::OtherFocusReason);
      });
      FKeypadButtons.push_back(b);
    }
  }
  // KeypadButton searches FKeypadButtons, so these lookups have to follow the loop that fills it.
  FMergedBracketsButton = KeypadButton(kBracketsButtonName);
  AnswerButton()->setToolTip(FStrings(u"AnswerButtonHintString"));
  if (TKeypadButtonWidget* check = KeypadButton("check_button"))
    check->setToolTip(FStrings(u"CheckButtonHintString"));
}

TKeypadButtonWidget* TTavrimeshMainForm::KeypadButton(std::string_view name) const {
  // Linear search by the button's own name; the first match wins and an unknown name gives null.
  for (TKeypadButtonWidget* b : FKeypadButtons)
    if (b->Button().Name == name) return b;
  return nullptr;
}

void TTavrimeshMainForm::KeypadButtonClick(const TKeypadButton& button) {
  switch (button.Action) {
    case kaAnswer:
      AnswerButtonClick();
      break;
    case kaCheck:
      CheckButtonClick();
      break;
    // Opening and closing share one handler.
    case kaOpenPanel:
    case kaClosePanel:
      ClosePanelButtonClick();
      break;
    case kaNone:
      break;
    // Every action without a case of its own goes to the input line, so a new action that is a
    // command needs a case above.
    default:
      PressKeypadButton(*FInputEdit, button);
      break;
  }
}

void TTavrimeshMainForm::InputKeyDown(const QKeyEvent& e) {
  // The button's name is stored under the key's identity, because the modifiers may have changed
  // by the time of the release and the event may then stand for another button. InputKeyUp uses
  // the stored entry to raise the right one.
  if (const auto name = ButtonForKeyEvent(e)) {
    FPressedButtons.KeyDown(KeyIdentityOf(e), *name);
    if (TKeypadButtonWidget* b = KeypadButton(*name)) b->SetHeldDown(true);
  }
  if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) {
    // Control is tested before Shift, so Ctrl+Shift+Enter checks the input and does not insert a
    // separator.
    if (e.modifiers() & Qt::ControlModifier)
      CheckButtonClick();
    else if (e.modifiers() & Qt::ShiftModifier)
      FInputEdit->insert(QStringLiteral("; "));
    else
      AnswerButtonClick();
  }
}

void TTavrimeshMainForm::InputKeyUp(const QKeyEvent& e) {
  // One release can give back several names, and each of those buttons is raised.
  for (std::string_view name : FPressedButtons.KeyUp(KeyIdentityOf(e), ButtonForKeyEvent(e)))
    if (TKeypadButtonWidget* b = KeypadButton(name)) b->SetHeldDown(false);
}

// ---- settings --------------------------------------------------------------------------

int TTavrimeshMainForm::ReadSetting(const QString& name, int defaultValue) {
  return FSettingsStore.ReadSetting(name, defaultValue);
}

void TTavrimeshMainForm::WriteSetting(const QString& name, int value) {
  FSettingsStore.WriteSetting(name, value);
}

void TTavrimeshMainForm::LoadSettings() {
  // The qualified name is needed: inside the class, plain LoadSettings would mean this method.
  // Settings that come back without a value leave the current state as it is.
  const TSettingsToApply s = tavrimesh::LoadSettings(FSettingsStore);
  if (s.CellSize) FCurrentObjectsState.SetCellSize(*s.CellSize);
  if (s.PageSize) FCurrentObjectsState.SetPageSize(*s.PageSize);
  if (s.AngleUnit) FCurrentObjectsState.SetAngleUnit(*s.AngleUnit);
  if (s.SolvingMode)
    FSolvingModeComboBox->setCurrentIndex(FSolvingModeComboBox->findData(int(*s.SolvingMode)));
  if (s.PanelState) FCurrentObjectsState.SetPanelState(*s.PanelState);
  FCurrentObjectsState.FColorThumbPos = -1;  // the thumb is placed even at its default
  // The stored position is relative to the slider, so it survives a change of the slider's place:
  // with the left edge at 300, an offset of 40 puts the thumb at 340.
  FCurrentObjectsState.SetColorThumbPos(ColorSliderLeft() + s.ColorThumbOffset);
}

// ---- layout ----------------------------------------------------------------------------

void TTavrimeshMainForm::CreateRelativeLayout() {
  // The rules are added widget by widget, so CreateKeypadButtons has to run first; a button
  // created later would get no rule here.
  FLayout = std::make_unique<TRelativeLayout>(*FClient, FInputComboBox);
  FLayout->AddProgramRules(*FKeypadArea, rcKeypadButton, true);
  for (TKeypadButtonWidget* b : FKeypadButtons) FLayout->AddProgramRules(*b, rcKeypadButton, true);
  FLayout->AddProgramRules(*FPanel, rcKeypadPanel, true);
  // The controls between the two keypad blocks shrink with them, so nothing overlaps.
  for (TSkinRadioButton* b : FAngleUnitButtons) FLayout->AddProgramRules(*b, rcKeypadButton, true);
  for (QWidget* w : std::initializer_list<QWidget*>{FPageSizeRoller, FCellSizeRoller,
                                                    FOpenPanelButton, FClosePanelButton})
    FLayout->AddProgramRules(*w, rcKeypadButton, true);
  FLayout->AddProgramRules(*FInputComboBox, rcInputBox);
  FLayout->AddProgramRules(*FSolutionScrollBox, rcSolutionScrollBox);
  FLayout->AddProgramRules(*FSolvingModeComboBox, rcSolvingModeSelector);
  FLayout->AddProgramRules(*FSolvingAnimation, rcSolvingAnimationPanel);
}

// The panel's full height follows the window's height like the buttons, never above the
// designed one.
int TTavrimeshMainForm::PanelFullHeight() const {
  // The cast to double keeps the fraction. A client area at half the designed height gives half
  // the panel's height; one at twice the height gives double, which the limit below cuts back to
  // the full height.
  const long h =
      std::lround(double(TKeypadPanel::FullHeight()) * FClient->height() / kDesignedClientHeight);
  return int(std::min<long>(h, TKeypadPanel::FullHeight()));
}

void TTavrimeshMainForm::ApplyRelativeLayout() {
  // The rules go first because they give the solution area its full geometry again. PlaceInfoPanel
  // then takes its part from that; run twice without the rules in between, it would shrink the
  // area twice.
  FLayout->Apply();
  const int full = PanelFullHeight();
  // The width follows the height in the panel's designed proportions, also never above the
  // designed width.
  const int width = int(std::min<long>(
      TKeypadPanel::FullWidth(),
      std::lround(double(TKeypadPanel::FullWidth()) * full / TKeypadPanel::FullHeight())));
  FPanel->SetScaledFullHeight(full);
  const TPanelState state = FCurrentObjectsState.FPanelState;
  // In any state other than opened or closed the panel keeps its present height, cut only when the
  // new full height is smaller, so a resize does not make it jump.
  FPanel->resize(width, state == psOpened   ? full
                        : state == psClosed ? 0
                                            : std::min(FPanel->height(), full));
  PlaceHistoryList();
  PlaceInfoPanel();
}

// The information panel spans the solution area's width at its bottom; the area gives it
// the room while it is shown.
void TTavrimeshMainForm::PlaceInfoPanel() {
  // The panel exists only after CreateAdvertisingControls, while the layout may be applied
  // earlier.
  if (!FInfoPanel) return;
  QRect area = FSolutionScrollBox->geometry();
  if (FInfoPanel->isVisible()) {
    // The panel gets at most half of the area, so a low window still shows some of the solution.
    const int h = std::min(FInfoPanel->PanelHeight(), std::max(0, area.height() / 2));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. An area with top 100
    // and height 300 ends at row 399; a panel 80 high starts at 320, and the area then ends at
    // 315, leaving rows 316 to 319 as the gap.
    FInfoPanel->setGeometry(area.left(), area.bottom() + 1 - h, area.width(), h);
    area.setBottom(area.bottom() - h - kInfoPanelGap);
    FSolutionScrollBox->setGeometry(area);
  }
}

// ---- colour ----------------------------------------------------------------------------

// The frame, the buttons and the menus take the hue of the strip under the thumb; the
// sheet keeps its own colours. Every re-tint starts from the designed palette.
void TTavrimeshMainForm::Retint() {
  const QImage strip = FTitleBar->StripPicture();
  // Without a picture nothing is marked as applied, so a later call still does the first tint.
  if (strip.isNull()) return;
  const int y = strip.height() / 2;
  // The pixel under the middle of the thumb, clamped because the thumb may reach past the strip.
  // With the thumb at the strip's left edge this is the same pixel as the reference one below, so
  // the two colours compared are equal.
  const int centre = std::clamp(
      FTitleBar->ThumbPos() - FTitleBar->ColorStripRect().left() + TTitleBar::kThumbWidth / 2, 0,
      strip.width() - 1);
  const double d = dHue(strip.pixel(centre, y),
                        strip.pixel(std::min(TTitleBar::kThumbWidth / 2, strip.width() - 1), y));
  // FTintApplied lets the first call through even when its hue equals the initial FdHue. Later, an
  // unchanged hue needs only the title bar redrawn for the moved thumb, which saves rebuilding the
  // style sheet during a drag.
  if (FTintApplied && d == FdHue) {
    FTitleBar->update();
    return;
  }
  FTintApplied = true;
  FdHue = d;
  const QImage palette = FUntintedPalette;
  // The corners are inclusive, hence the - 1: the area covers the whole palette.
  const TTintArea all{0, 0, palette.width() - 1, palette.height() - 1};
  FSkinColors = skin::ColorsFromPalette(TintAreas(palette, std::span(&all, 1), d));
  setStyleSheet(skin::StyleSheet(FSkinColors));
  update();
  for (QWidget* w : findChildren<QWidget*>()) w->update();
}

// ---- update check and information panel ------------------------------------------------

void TTavrimeshMainForm::CreateAdvertisingControls(const TInfoPanelSettings& settings) {
  FInfoPanel = new TInfoPanel(settings, FClient);
  FInfoPanel->setObjectName(QStringLiteral("InfoPanel"));
  // The rules are applied again first to return the room taken before, so a panel that was hidden
  // or changed its height leaves no hole.
  connect(FInfoPanel, &TInfoPanel::LayoutChanged, this, [this] {
    FLayout->Apply();
    PlaceInfoPanel();
  });
}

// The thread asks the service for the installation identifier itself: that request may
// wait, and the window must not.
void TTavrimeshMainForm::CreateUpdateThread(const TUpdateCheckSettings& settings) {
  FUpdateThread = std::make_unique<TUpdateThread>(settings, [this](std::string_view key) {
    return FStrings(QString::fromLatin1(key.data(), qsizetype(key.size())).toStdU16String());
  });
  // With the window as context, a signal emitted in another thread is queued to the window's own,
  // where widgets may be touched. FInfoPanel is used unchecked, so it has to exist before the
  // query string arrives.
  connect(FUpdateThread.get(), &TUpdateThread::QueryStringReady, this,
          [this](const QString& query) { FInfoPanel->SetQueryString(query); });
  connect(FUpdateThread.get(), &TUpdateThread::UpdateMessage, this,
          [this](const QString&, const QString& text) {
            FLastMessage = text;
            if (ShowMessage) ShowMessage(text);
          });
}

void TTavrimeshMainForm::ShowMessageBox(const QString& text) {
  // The box deletes itself when closed, so no pointer to it is kept.
  auto* box = new TTavrimeshMessageBox(this, windowTitle(), text);
  box->ShowCentredOver(
      QRect(FSolutionScrollBox->mapToGlobal(QPoint()), FSolutionScrollBox->size()));
}

}  // namespace tavrimesh
