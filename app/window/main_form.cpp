/*
 * Builds the main window and connects its controls, the paper sheet and the calculation handler.
 * The constructor creates the controls at their designed size, derives the resizing rules from
 * that layout, then loads the settings and starts the workers. Most controls hand their change to
 * FCurrentObjectsState, which has this window as its Host, and the Apply methods bring widgets and
 * sheet in line with it. Answers, checks, and changes of mode, notation or screen density all go
 * through SubmitCalcRequest, which gathers the current options into one request. The handler
 * pointer can be null, before its creation and after closing, so its users test it.
 */
#include "app/window/main_form.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <clocale>

#include "app/input/chain_input.h"
#include "app/sheet_view/sheet_copy.h"
#include "app/update/safe_links.h"
#include "app/window/about_form.h"
#include "app/window/window_manager.h"

namespace tavrimesh {
namespace {

// The sheet the window starts with, before the settings pick a page size.
constexpr int kInitialCellSize = 17, kInitialPageWidth = 31, kInitialPageHeight = 40;

// Client-area layout: the keypad column on the left, the input row and the solution area.
constexpr int kKeypadLeft = 3, kKeypadTop = 5;
constexpr int kInputGap = 5, kInputHeight = 30;
// The selector is 24 high in an input row of 30, so a top of 3 centres it.
constexpr int kSelectorWidth = 172, kSelectorGap = 4, kSelectorTop = 3, kSelectorHeight = 24;
constexpr int kSolutionGap = 10;
// These rows are stacked by hand: the rollers end at 431 + 38 = 469, the panel button runs from
// 475 to 493 and the panel starts at 497. A changed height means moving the tops below it.
constexpr int kRadioTop = 407, kRollerTop = 431, kRollerHeight = 38, kRollerWidth = 108;
constexpr int kPanelButtonTop = 475, kPanelButtonHeight = 18, kPanelTop = 497;
constexpr int kResizeMargin = 5;

// Owns the real handler and presents it through the performer interface, which is all the window
// stores. Handler() gives the menus access to results; callers allow for a performer that returns
// null there.
class THandlerPerformer final : public TCalcRequestPerformer {
 public:
  THandlerPerformer(TPaperSheet& sheet, TCalcHandlerHost& host) : FHandler(sheet, host) {}
  void PerformRequest(const TCalcRequest& request) override { FHandler.PerformRequest(request); }
  const TCalcHandlerThread* Handler() const override { return &FHandler; }

 private:
  TCalcHandlerThread FHandler;
};

// Items that read the handler's result.
constexpr const char* kItemsOfTheHandler[] = {"print_menu_item",
                                              "copy_solution_as_text_menu_item",
                                              "copy_solution_as_picture_menu_item",
                                              "copy_answer_as_text_menu_item",
                                              "copy_answer_as_picture_menu_item",
                                              "save_sheet_as_pdf_menu_item",
                                              "copy_solution_as_latex_menu_item",
                                              "copy_solution_as_mathml_menu_item",
                                              "copy_answer_as_latex_menu_item",
                                              "copy_answer_as_mathml_menu_item"};

struct TSheetMenuRow {
  std::u16string_view CaptionKey;
  TSheetCommand Command;
  bool NeedsLine;  // acts on the line under the pointer
};
// In menu order; a separator stands before every row that starts a group.
constexpr TSheetMenuRow kSheetMenuRows[] = {
    {u"CopyAsTextPopupMenuItemCaptionString", TSheetCommand::CopyAsText, true},
    {u"CopyAllAsTextPopupMenuItemCaptionString", TSheetCommand::CopyAllAsText, false},
    {u"CopyAsImagePopupMenuItemCaptionString", TSheetCommand::CopyAsImage, true},
    {u"CopyAllAsImagePopupMenuItemCaptionString", TSheetCommand::CopyAllAsImage, false},
    {u"ExpandAllPopupMenuItemCaptionString", TSheetCommand::ExpandAll, false},
    {u"CloseAllPopupMenuItemCaptionString", TSheetCommand::CloseAll, false},
    {u"ExpandLevelPopupMenuItemCaptionString", TSheetCommand::ExpandLevel, false},
    {u"CloseLevelPopupMenuItemCaptionString", TSheetCommand::CloseLevel, false},
    {u"CopyAsLatexPopupMenuItemCaptionString", TSheetCommand::CopyAsLatex, true},
    {u"CopyAsMathMLPopupMenuItemCaptionString", TSheetCommand::CopyAsMathML, true},
    {u"CopyAllAsLatexPopupMenuItemCaptionString", TSheetCommand::CopyAllAsLatex, false},
    {u"CopyAllAsMathMLPopupMenuItemCaptionString", TSheetCommand::CopyAllAsMathML, false},
};
// Depends on the order of kSheetMenuRows: each command named here must stay the first row of its
// group, or the separator lands in the middle. CopyAsText is left out because a separator at the
// top of the menu would divide nothing.
bool StartsSheetMenuGroup(TSheetCommand c) {
  return c == TSheetCommand::CopyAsImage || c == TSheetCommand::ExpandAll ||
         c == TSheetCommand::ExpandLevel || c == TSheetCommand::CopyAsLatex;
}

QIcon GlyphIcon(skin::TGlyph glyph, int size, const QColor& color) {
  QPixmap pixmap(size * 2, size * 2);  // drawn at twice the size: crisp on dense screens
  pixmap.setDevicePixelRatio(2);
  // A new pixmap has undefined contents, so it is cleared before painting. The painter works in
  // logical units: for size 16 the pixmap is 32 by 32, and the glyph takes a 9.6-unit square inset
  // by 3.2.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  skin::DrawGlyph(p, glyph, QRectF(size * 0.2, size * 0.2, size * 0.6, size * 0.6), color);
  return QIcon(pixmap);
}

}  // namespace

// Has the call shape the constructor expects of its factory. The sheet and the host are passed on
// by reference and must outlive the performer.
std::unique_ptr<TCalcRequestPerformer> MakeCalcHandler(TPaperSheet& sheet, TCalcHandlerHost& host) {
  return std::make_unique<THandlerPerformer>(sheet, host);
}

// The order of the steps below matters: language before captions, controls before settings, sheet
// before handler, and handler before the menu items are enabled.
TTavrimeshMainForm::TTavrimeshMainForm(TCalcRequestPerformerFactory factory,
                                       TMainFormOptions options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      FSettingsStore(options.SettingsFolder),
      FUntintedPalette(skin::PalettePicture(skin::Colors())),
      FHistoryFile(options.HistoryFile) {
  // Numbers are written and read with a decimal point whatever the user's locale (Qt has
  // taken the locale's numeric conventions, a decimal comma for Russian, into the C library).
  std::setlocale(LC_NUMERIC, "C");
  setObjectName(QStringLiteral("TavrimeshMainForm"));
  setWindowTitle(QStringLiteral("Tavrimesh"));
  // Without tracking, mouseMoveEvent would run only with a button held, and the resize cursors
  // would not appear on hover.
  setMouseTracking(true);
  // Set before LoadSettings, so that the state has a window to report to when the stored values
  // arrive.
  FCurrentObjectsState.Host = this;
  resize(kDesignedWidth, kDesignedHeight);
  setMinimumSize(kMinWidth, kMinHeight);
  ShowMessage = [this](const QString& text) { ShowMessageBox(text); };
  // A value in the options overrides the detection. The result decides whether SetMaximized asks
  // the platform or sets the geometry itself.
  FWindowManager = options.WindowManager.value_or(WindowManagerRuns());
  // The first start follows the system's language; the choice is kept from then on.
  const int language =
      FSettingsStore.ReadSetting(QString::fromLatin1(kLanguageSetting),
                                 options.SystemLocale.language() == QLocale::Russian ? 0 : 1);
  // Only a stored 1 means English; any other number gives Russian. The strings need their language
  // before InitializeInterface, as the controls read their captions while they are created.
  FLanguage = language == 1 ? ellEN : ellRU;
  FStrings.SetLanguage(FLanguage == ellEN ? QStringLiteral("EN") : QStringLiteral("RU"));
  InstallQtTranslations();
  InitializeInterface();
  LayoutControls();  // the designed layout, which the rules are measured from
  CreateRelativeLayout();
  LoadSettings();
  CreateAdvertisingControls(options.Info);
  // Until here the pointer is null, so a request caused by loading the settings stops at the test
  // at the end of SubmitCalcRequest.
  FCalcHandlerThread = factory(Sheet(), *this);
  if (options.UpdateCheck) {
    CreateUpdateThread(options.Update);
  } else if (QAction* item = FMenus.Item("check_updates_menu_item")) {
    // Without an update thread the command would do nothing, so its menu item is hidden.
    item->setVisible(false);
  }
  UpdateMenuAvailability();
  FAboutForm = new TTavrimeshAboutForm(this, FStrings);
  SetupKeyboard();
  Retranslate();
  RestoreWindowGeometry();
  // Read after the geometry is restored, since that can put the window on a screen of another
  // density.
  Sheet().SetPixelRatio(FSolutionScrollBox->devicePixelRatioF());
}

TTavrimeshMainForm::~TTavrimeshMainForm() {
  // The handler goes first: it abandons a running calculation and never touches the sheet
  // again.
  FCalcHandlerThread.reset();
  // Already empty if closeEvent ran; a window destroyed without being closed stops its threads
  // here.
  FUpdateThread.reset();
}

void TTavrimeshMainForm::InitializeInterface() {
  setStyleSheet(skin::StyleSheet());
  FTitleBar = new TTitleBar(this, *this, FStrings);
  FMenus = CreateMainMenus(this, FStrings,
                           {.Command = [this](TMenuCommand c) { MenuCommand(c); },
                            .PageSize = [this](int n) { FCurrentObjectsState.SetPageSize(n); },
                            .CellSize = [this](int n) { FCurrentObjectsState.SetCellSize(n); },
                            .Language = [this](int n) { SetLanguage(n == 1 ? ellEN : ellRU); },
                            .Notation =
                                [this](int n) {
                                  // Must come before the request, because SubmitCalcRequest reads
                                  // the notation back from the settings.
                                  WriteSetting(QStringLiteral("SchoolNotation"), n);
                                  SubmitCalcRequest();  // the sheet is drawn again in it
                                }});
  FTitleBar->AttachMenus(FMenus.Menus);
  FClient = new QWidget(this);
  FClient->setObjectName(QStringLiteral("ClientArea"));
  // The order counts: the history list borrows the input box's model, and the drop-down area is
  // the solution box, so both must exist before they are used.
  CreateKeypadArea();
  CreateInputBox();
  CreateSolutionArea();
  CreateSettingsControls();
  CreateHistoryList();
  FInputComboBox->SetDropDownArea(FSolutionScrollBox);
}

// The history list shares the input box's list: it follows every change of the history.
void TTavrimeshMainForm::CreateHistoryList() {
  FHistoryList = new QListView(FClient);
  FHistoryList->setObjectName(QStringLiteral("HistoryList"));
  // A view does not own its model; this one still belongs to the input box.
  FHistoryList->setModel(FInputComboBox->model());
  FHistoryList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FHistoryList->setFocusPolicy(Qt::TabFocus);
  FHistoryList->setCursor(Qt::PointingHandCursor);
  FHistoryList->hide();
  connect(FHistoryList, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
    // The text goes into the edit first, because AnswerButtonClick takes the expression from
    // there.
    FInputEdit->setText(index.data().toString());
    FInputEdit->setFocus(Qt::OtherFocusReason);
    AnswerButtonClick();
  });
  // A single click counts as activation, so mouse and keyboard share the handler above.
  connect(FHistoryList, &QAbstractItemView::clicked, FHistoryList, &QAbstractItemView::activated);
}

// The list takes the room of the closed keypad panel, from the panel's top down to 4 pixels above
// the client's bottom. It appears only if more than 40 pixels remain: with the panel at 497, a
// client 600 high leaves 99 and shows it, one 540 high leaves 39 and hides it.
void TTavrimeshMainForm::PlaceHistoryList() {
  if (!FHistoryList) return;
  const int top = FPanel->y();
  const int h = FClient->height() - top - 4;
  FHistoryList->setGeometry(FPanel->x(), top, FKeypadArea->width(), std::max(h, 0));
  FHistoryList->setVisible(FCurrentObjectsState.FPanelState == psClosed && h > 40);
}

void TTavrimeshMainForm::CreateKeypadArea() {
  FKeypadArea = new TKeypadArea(FClient);
  FKeypadArea->setGeometry(QRect(QPoint(kKeypadLeft, kKeypadTop), TKeypadArea::DesignedSize()));
  FPanel = new TKeypadPanel(FClient);
  FPanel->setGeometry(kKeypadLeft, kPanelTop, TKeypadPanel::FullWidth(),
                      TKeypadPanel::FullHeight());
  CreateKeypadButtons();
  FOpenPanelButton = new TSkinButton(FClient, QStringLiteral("open_panel_button"),
                                     TSkinButton::TKind::Face, skin::TGlyph::ChevronDown);
  FClosePanelButton = new TSkinButton(FClient, QStringLiteral("close_panel_button"),
                                      TSkinButton::TKind::Face, skin::TGlyph::ChevronUp);
  FOpenPanelButton->setToolTip(FStrings(u"OpenPanelButtonHintString"));
  FClosePanelButton->setToolTip(FStrings(u"ClosePanelButtonHintString"));
  // Both buttons lie in the same place and share one slot; ApplyPanelState shows the one that fits
  // the settled state.
  for (TSkinButton* b : {FOpenPanelButton, FClosePanelButton}) {
    b->setGeometry(kKeypadLeft, kPanelButtonTop, TKeypadArea::DesignedSize().width(),
                   kPanelButtonHeight);
    connect(b, &QAbstractButton::clicked, this, &TTavrimeshMainForm::ClosePanelButtonClick);
  }
  // The panel is created at full height, so the opening button has no use yet.
  FOpenPanelButton->hide();
  FPanelAnimation = new TOpenClosePanelAnimation(this);
  connect(FPanelAnimation, &TOpenClosePanelAnimation::Finished, this,
          &TTavrimeshMainForm::OnOpenClosePanelEnd);
}

void TTavrimeshMainForm::CreateInputBox() {
  FInputComboBox = new TTavrimeshInputComboBox(FClient, FHistoryFile);
  FInputComboBox->setObjectName(QStringLiteral("InputComboBox"));
  FInputComboBox->SetHistorySaveFailedHandler([this] {
    // Later in the event loop: a save happens inside the request flow.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (ShowMessage) ShowMessage(FStrings(u"History_SaveFailed"));
        },
        Qt::QueuedConnection);
  });
  FInputEdit = FInputComboBox->Edit();
  FInputEdit->setObjectName(QStringLiteral("InputEdit"));
  FInputEdit->setPlaceholderText(FStrings(u"InputPlaceholderString"));
  FInputEdit->setTextMargins(2, 0, 30, 0);
  QAction* clear = FInputEdit->addAction(
      GlyphIcon(skin::TGlyph::Clear, 16, skin::Colors().TextSoft), QLineEdit::TrailingPosition);
  clear->setObjectName(QStringLiteral("clear_button"));
  clear->setToolTip(FStrings(u"ClearInputHintString"));
  connect(clear, &QAction::triggered, FInputEdit, &QLineEdit::clear);
  AcceptChainLines(*FInputEdit);
  FInputEdit->OnKeyDown = [this](const QKeyEvent& e) { InputKeyDown(e); };
  FInputEdit->OnKeyUp = [this](const QKeyEvent& e) { InputKeyUp(e); };
  // A selection brings up the merged brackets button and losing it hides the button again, by way
  // of ApplyBracketsButtonsMerged.
  connect(FInputEdit, &TTavrimeshEdit::OnSelectText, this,
          [this] { FCurrentObjectsState.SetBracketsButtonsMerged(true); });
  connect(FInputEdit, &TTavrimeshEdit::OnUnselectText, this,
          [this] { FCurrentObjectsState.SetBracketsButtonsMerged(false); });
  // Replaces Qt's built-in edit menu with ShowInputMenu, whose captions come from the program's
  // own strings.
  FInputEdit->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FInputEdit, &QWidget::customContextMenuRequested, this,
          &TTavrimeshMainForm::ShowInputMenu);

  FSolvingAnimation = new TSolvingAnimation(FClient);
  FSolvingAnimation->setToolTip(FStrings(u"SolvingHintString"));
  FSolvingModeComboBox = new TSolvingModeComboBox(FClient);
  // The mode travels as item data and is read back with currentData, so a request does not depend
  // on the order of the rows.
  for (const TSolvingModeRow& row : kSolvingModeRows)
    FSolvingModeComboBox->addItem(FStrings(row.CaptionKey), int(row.Mode));
  FSolvingModeComboBox->setCurrentIndex(0);
  // Connected only after the rows are in, so filling the box neither submits a request nor writes
  // the setting.
  connect(FSolvingModeComboBox, &QComboBox::currentIndexChanged, this, [this] {
    SubmitCalcRequest();
    // Stored as 0 default, 1 in columns, 2 in common fractions.
    WriteSetting(QString::fromLatin1(kSolvingModeSetting),
                 StoredSolvingMode(TSolvingMode(FSolvingModeComboBox->currentData().toInt())));
  });
}

void TTavrimeshMainForm::CreateSolutionArea() {
  FSolutionScrollBox =
      new TSolutionScrollBox(FClient, kInitialCellSize, kInitialPageWidth, kInitialPageHeight);
  Sheet().SetPrintLevel(1);
  FSolutionScrollBox->Panel().OnLink = [](const QString& link) { OpenSafeLink(link); };
  FSolutionScrollBox->Panel().OnPopup = [this](QPoint p, bool onLine) { ShowSheetMenu(p, onLine); };
}

void TTavrimeshMainForm::CreateSettingsControls() {
  // Row i and button i belong together; AngleUnitButton relies on the two arrays running in
  // parallel.
  for (std::size_t i = 0; i < kAngleUnitRows.size(); ++i) {
    const TAngleUnitRow& row = kAngleUnitRows[i];
    auto* b =
        new TSkinRadioButton(FClient, QString::fromLatin1(row.Name), FStrings(row.CaptionKey));
    // Listens to clicked, which setChecked does not emit, so ApplyAngleUnit can check a button
    // without calling back into SetAngleUnit.
    connect(b, &QAbstractButton::clicked, this,
            [this, unit = row.Unit] { FCurrentObjectsState.SetAngleUnit(unit); });
    FAngleUnitButtons[i] = b;
  }
  AngleUnitButton(FCurrentObjectsState.FAngleUnit)->setChecked(true);
  FPageSizeRoller =
      new TRoller(FClient, QStringLiteral("PageSizeRoller"), FStrings(u"PageSizeString"));
  FCellSizeRoller =
      new TRoller(FClient, QStringLiteral("CellSizeRoller"), FStrings(u"CellSizeString"));
  // A roller reports a step, not a value. The sum goes to the state as it is; no range is checked
  // here.
  connect(FPageSizeRoller, &TRoller::Stepped, this,
          [this](int d) { FCurrentObjectsState.SetPageSize(FCurrentObjectsState.FPageSize + d); });
  connect(FCellSizeRoller, &TRoller::Stepped, this,
          [this](int d) { FCurrentObjectsState.SetCellSize(FCurrentObjectsState.FCellSize + d); });
}

// A unit that is not in the table gives the first button, so the result can be used without a null
// test.
TSkinRadioButton* TTavrimeshMainForm::AngleUnitButton(TAngleUnit u) const {
  for (std::size_t i = 0; i < kAngleUnitRows.size(); ++i)
    if (kAngleUnitRows[i].Unit == u) return FAngleUnitButtons[i];
  return FAngleUnitButtons[0];
}

// The text is copied at this moment. Later requests, such as after a change of mode or screen,
// solve this expression again and not what has been typed since.
void TTavrimeshMainForm::AnswerButtonClick() {
  FCurrentExpression = FInputEdit->text();
  FCurrentCheck = false;
  SubmitCalcRequest();
}

void TTavrimeshMainForm::CheckButtonClick() {
  FCurrentExpression = FInputEdit->text();
  // The flag stays set, so requests repeated for a changed option remain checks until the next
  // plain answer.
  FCurrentCheck = true;
  SubmitCalcRequest();
}

// Serves new expressions and repeats alike. A repeat takes the stored expression and check flag
// and reads every other option afresh.
void TTavrimeshMainForm::SubmitCalcRequest() {
  TCalcRequest request;
  request.Expression = FCurrentExpression.toStdU16String();
  // Only a changed expression enters the history and reaches the information panel. Solving 2+2
  // and then switching the mode makes two requests but one history entry.
  if (FCurrentExpression != FLastExpression) {
    FLastExpression = FCurrentExpression;
    FInputComboBox->AddExpression(FCurrentExpression);
    // An empty input solves nothing, so it brings no page either.
    if (FInfoPanel && !FCurrentExpression.isEmpty())
      FInfoPanel->ExpressionSubmitted(FCurrentExpression);
  }
  request.SolvingMode = TSolvingMode(FSolvingModeComboBox->currentData().toInt());
  request.AngleUnit = FCurrentObjectsState.FAngleUnit;
  request.Language = FLanguage;
  // Drawn for the screen the window is on: crisp at any scale.
  request.PixelRatio = FSolutionScrollBox->devicePixelRatioF();
  // The sheet and the request get the same ratio, so the pictures made for it match the sheet that
  // shows them.
  Sheet().SetPixelRatio(request.PixelRatio);
  request.Check = FCurrentCheck;
  const TPaperSheet& sheet = Sheet();
  request.GraphicOptions =
      SheetGraphicOptions(sheet.CellSize(), sheet.PageWidthInCells(), sheet.PageHeightInCells());
  FSession.RequestSubmitted(request, Sheet());
  // "SchoolNotation" 1 (the default): the sheet, its copies and prints write 2,5 and 2·3.
  request.GraphicOptions.Notation =
      ReadSetting(QStringLiteral("SchoolNotation"), 1) != 0 ? TNotation::School : TNotation::Plain;
  // The items are indexed by the stored number: 1 is the school notation, 0 the plain one.
  FMenus.NotationItems[request.GraphicOptions.Notation == TNotation::School ? 1 : 0]->setChecked(
      true);
  // An empty expression gets as far as the session but is not sent to be solved. Nothing is sent
  // after closeEvent either, when the pointer is null again.
  if (!request.Expression.empty() && FCalcHandlerThread)
    FCalcHandlerThread->PerformRequest(request);
}

// Sizes count from 1 while the tables count from 0, so size 1 is kPageFormats[0]. The value must
// already be in range, as it indexes both arrays unchecked.
void TTavrimeshMainForm::ApplyPageSize(int pageSize) {
  const TPageFormat f = kPageFormats[pageSize - 1];
  FPageSizeRoller->SetValueText(QStringLiteral("%1×%2").arg(f.Width).arg(f.Height));
  FMenus.PageSizeItems[std::size_t(pageSize - 1)]->setChecked(true);
  Sheet().SetPageWidthInCells(f.Width);
  Sheet().SetPageHeightInCells(f.Height);
  // Called last, once the sheet has both new dimensions.
  FSolutionScrollBox->Panel().AdjustSize();
}

void TTavrimeshMainForm::ApplyCellSize(int cellSize) {
  FCellSizeRoller->SetValueText(QString::number(cellSize));
  // The smallest cell size has entry 0, so a value below kMinCellSize would index before the start
  // of the items.
  FMenus.CellSizeItems[std::size_t(cellSize - kMinCellSize)]->setChecked(true);
  Sheet().SetCellSize(cellSize);
  FSolutionScrollBox->Panel().AdjustSize();
}

void TTavrimeshMainForm::ApplyAngleUnit(TAngleUnit unit) {
  if (TSkinRadioButton* b = AngleUnitButton(unit); !b->isChecked()) b->setChecked(true);
}

void TTavrimeshMainForm::ApplyPanelState(TPanelState state) {
  // The history list lies where the panel moves, so it is out of the way for the whole animation.
  // Height and buttons are settled by the next call, with the final state.
  if (state == psChanging) {
    FHistoryList->hide();
    return;
  }
  FPanel->resize(FPanel->width(), state == psOpened ? PanelFullHeight() : 0);
  FClosePanelButton->setVisible(state == psOpened);
  FOpenPanelButton->setVisible(state == psClosed);
  // PlaceHistoryList looks at FCurrentObjectsState and not at `state`, so the state must hold the
  // new value before this method is called.
  PlaceHistoryList();
}

void TTavrimeshMainForm::ApplyBracketsButtonsMerged(bool merged) {
  // The button is tested because the selection can change before it has been created.
  if (FMergedBracketsButton) FMergedBracketsButton->setVisible(merged);
}

int TTavrimeshMainForm::ColorSliderLeft() const { return FTitleBar->ColorStripRect().left(); }
int TTavrimeshMainForm::ColorSliderRight() const { return FTitleBar->ColorStripRect().right() - 8; }
void TTavrimeshMainForm::ApplyColorThumbPos(int x) {
  FTitleBar->SetThumbPos(x);
  Retint();
}

void TTavrimeshMainForm::ClosePanelButtonClick() {
  // A click during the animation is dropped; starting again would act on a half-open panel.
  if (FCurrentObjectsState.FPanelState == psChanging) return;
  FCurrentObjectsState.SetPanelState(psChanging);
  // EdgesAt reports no edges while this is false, so a resize cannot begin until
  // OnOpenClosePanelEnd sets it back.
  FResizable = false;
  FPanelAnimation->Start(FPanel, PanelFullHeight());
}

void TTavrimeshMainForm::OnOpenClosePanelEnd() {
  // The outcome is judged by the height the panel reached: any height above 0 counts as open.
  FCurrentObjectsState.SetPanelState(FPanel->height() > 0 ? psOpened : psClosed);
  FResizable = true;
}

void TTavrimeshMainForm::SetSolvingAnimation(bool visible) {
  FSolvingAnimation->SetRunning(visible);
}

void TTavrimeshMainForm::SheetChanged() {
  // The panel takes the sheet's new size before it is asked to repaint.
  FSolutionScrollBox->Panel().AdjustSize();
  FSolutionScrollBox->Panel().update();
}

// Must run again if the performer is replaced, since the items keep the state they were given
// here.
void TTavrimeshMainForm::UpdateMenuAvailability() {
  const bool handler = FCalcHandlerThread && FCalcHandlerThread->Handler();
  for (const char* name : kItemsOfTheHandler)
    if (QAction* item = FMenus.Item(name)) item->setEnabled(handler);
}

void TTavrimeshMainForm::MenuCommand(TMenuCommand command) {
  // Looked up for each command. Without a handler the copy commands below leave the clipboard as
  // it was.
  const TCalcHandlerThread* handler = FCalcHandlerThread ? FCalcHandlerThread->Handler() : nullptr;
  switch (command) {
    case TMenuCommand::Exit:
      // Leads to closeEvent, so this exit also stores the geometry and stops the threads.
      close();
      break;
    case TMenuCommand::Print:
      Print(Sheet(), this);
      break;
    case TMenuCommand::CopySolutionAsText:
      if (handler) PopupItemClick(TSheetCommand::CopyAllAsText, Sheet(), *handler);
      break;
    case TMenuCommand::CopySolutionAsPicture:
      if (handler) PopupItemClick(TSheetCommand::CopyAllAsImage, Sheet(), *handler);
      break;
    case TMenuCommand::CopyAnswerAsText:
      if (handler) QGuiApplication::clipboard()->setText(GetTextAnswer(Sheet(), *handler));
      break;
    case TMenuCommand::AboutProgram:
      // The dialog is centred over the solution area, whose corner is turned into global
      // coordinates because the dialog is a window of its own.
      FAboutForm->ShowCentredOver(
          QRect(FSolutionScrollBox->mapToGlobal(QPoint()), FSolutionScrollBox->size()));
      break;
    case TMenuCommand::OpenProgramSite:
      OpenLinkOf(u"Links_ProgramSite");
      break;
    case TMenuCommand::OpenSocialNetworkPage:
      OpenLinkOf(u"Links_SocialNetworkPage");
      break;
    case TMenuCommand::AskDeveloper:
      OpenLinkOf(u"Links_AskDeveloperPage");
      break;
    case TMenuCommand::CheckUpdates:
      if (FUpdateThread) FUpdateThread->ManualCheckCommand();
      break;
    case TMenuCommand::ClearHistory:
      FInputComboBox->ClearHistory();
      break;
    case TMenuCommand::SaveSheetAsPdf:
    case TMenuCommand::SaveSessionAsPdf:
    case TMenuCommand::SaveSession:
    case TMenuCommand::OpenSession:
    case TMenuCommand::ExportHistory:
    case TMenuCommand::CopySolutionAsLatex:
    case TMenuCommand::CopySolutionAsMathML:
    case TMenuCommand::CopyAnswerAsLatex:
    case TMenuCommand::CopyAnswerAsMathML:
      SessionCommand(command);
      break;
    case TMenuCommand::CopyAnswerAsPicture:
      // Nothing goes to the clipboard when there is no answer picture.
      if (handler) {
        const QImage answer = GetGraphicAnswer(Sheet(), *handler);
        if (!answer.isNull()) QGuiApplication::clipboard()->setImage(answer);
      }
      break;
  }
}

void TTavrimeshMainForm::OpenLinkOf(std::u16string_view key) { OpenSafeLink(FStrings(key)); }

void TTavrimeshMainForm::ShowInputMenu(QPoint pos) {
  struct TEditRow {
    std::u16string_view Key;
    std::function<void()> Action;
    bool Enabled;
  };
  // Read once, as the menu is built. exec blocks until the menu closes, so the rows and the local
  // menu live long enough for the chosen action.
  const bool selected = FInputEdit->hasSelectedText(), empty = FInputEdit->text().isEmpty();
  const TEditRow rows[] = {
      {u"EDIT_UNDO", [e = FInputEdit] { e->undo(); }, FInputEdit->isUndoAvailable()},
      {u"EDIT_CUT", [e = FInputEdit] { e->cut(); }, selected},
      {u"EDIT_COPY", [e = FInputEdit] { e->copy(); }, selected},
      {u"EDIT_PASTE", [e = FInputEdit] { e->paste(); },
       !QGuiApplication::clipboard()->text().isEmpty()},
      {u"EDIT_DELETE", [e = FInputEdit] { e->del(); }, selected},
      {u"EDIT_SELECTALL", [e = FInputEdit] { e->selectAll(); }, !empty},
  };
  QMenu menu(this);
  for (const TEditRow& row : rows) {
    if (row.Key == u"EDIT_SELECTALL") menu.addSeparator();
    QAction* item = menu.addAction(FStrings(row.Key));
    item->setEnabled(row.Enabled);
    connect(item, &QAction::triggered, FInputEdit, row.Action);
  }
  menu.exec(FInputEdit->mapToGlobal(pos));
}

void TTavrimeshMainForm::ShowSheetMenu(QPoint globalPos, bool onLine) {
  const TCalcHandlerThread* handler = FCalcHandlerThread ? FCalcHandlerThread->Handler() : nullptr;
  // Without a handler there is no result to copy, so no menu opens at all.
  if (!handler) return;
  QMenu menu(this);
  for (const TSheetMenuRow& row : kSheetMenuRows) {
    if (StartsSheetMenuGroup(row.Command)) menu.addSeparator();
    QAction* item = menu.addAction(FStrings(row.CaptionKey));
    item->setObjectName(QStringLiteral("sheet_menu_item_%1").arg(int(row.Command)));
    // Rows that act on a single line are greyed out when the pointer is not on one; the rows for
    // the whole sheet stay available.
    item->setEnabled(onLine || !row.NeedsLine);
    connect(item, &QAction::triggered, this, [this, handler, command = row.Command] {
      PopupItemClick(command, Sheet(), *handler);
      // Expanding and closing alter the sheet's height, so the panel is measured again. Copy
      // commands go the same way.
      SheetChanged();
    });
  }
  menu.exec(globalPos);
}

// A window manager keeps the maximised state itself (and may change it: Super+Up); the
// window follows it in changeEvent. On a bare X server the window fills the screen by hand.
void TTavrimeshMainForm::SetMaximized(bool maximized) {
  // Also protects FNormalGeometry: a second request to maximise would otherwise store the
  // maximised rectangle as the one to return to.
  if (maximized == FMaximized) return;
  if (FWindowManager) {
    if (maximized) {
      // Saved before showMaximized, after which geometry() may already describe the maximised
      // window.
      FNormalGeometry = geometry();
      showMaximized();
    } else {
      showNormal();
      // Started maximised, the platform may not know the size to return to.
      if (FNormalGeometry.isValid()) setGeometry(FNormalGeometry);
    }
    // Platforms that report the change later do so through changeEvent.
    if (windowState() & Qt::WindowMaximized)
      FMaximized = true;
    else if (!maximized)
      FMaximized = false;
  } else if (maximized) {
    FNormalGeometry = geometry();
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // Set before setGeometry because moveEvent reads it, and would otherwise limit the maximum
    // size as for a normal window.
    FMaximized = true;
    setGeometry(s->availableGeometry());
  } else {
    FMaximized = false;
    setGeometry(FNormalGeometry);
  }
  FTitleBar->SetMaximizedLook(FMaximized);
  StoreWindowGeometry();
}

void TTavrimeshMainForm::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange || !FWindowManager) return;
  // Full screen counts as maximised, for the title bar's look as well as for resizing.
  const bool maximized = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
  // A change that SetMaximized has already recorded ends here, so it is not stored twice.
  if (maximized == FMaximized) return;
  // By now geometry() may be the maximised one, so the platform's record of the normal rectangle
  // is used. A minimised window is passed over and keeps the rectangle known before.
  if (maximized && !FMaximized && !(windowState() & Qt::WindowMinimized))
    FNormalGeometry = normalGeometry();
  FMaximized = maximized;
  FTitleBar->SetMaximizedLook(FMaximized);
  StoreWindowGeometry();
}

// Places the controls for the current size; the constructor calls it once, at the designed size.
// Later sizes go through ApplyRelativeLayout, so a changed position here also shifts what those
// rules are measured from.
void TTavrimeshMainForm::LayoutControls() {
  const int w = width(), h = height();
  FTitleBar->setGeometry(0, 0, w, TTitleBar::kHeight);
  FTitleBar->LayoutButtons();
  FClient->setGeometry(kBorder, TTitleBar::kHeight, w - 2 * kBorder,
                       h - TTitleBar::kHeight - kBorder);
  const int cw = FClient->width(), ch = FClient->height();
  int x = kKeypadLeft;
  int total = 0;
  for (TSkinRadioButton* b : FAngleUnitButtons) total += b->sizeHint().width();
  // The spare width is split into two gaps: an area of 230 with buttons totalling 200 gives 15
  // each. Captions wider than the area give 0 instead of a negative gap, which would make the
  // buttons overlap.
  const int gap = std::max(0, (TKeypadArea::DesignedSize().width() - total) / 2);
  for (TSkinRadioButton* b : FAngleUnitButtons) {
    b->setGeometry(x, kRadioTop, b->sizeHint().width(), b->sizeHint().height());
    x += b->sizeHint().width() + gap;
  }
  // What two rollers leave of the keypad's width, so the second one ends flush with the keypad's
  // right edge.
  const int rollerGap = TKeypadArea::DesignedSize().width() - 2 * kRollerWidth;
  FPageSizeRoller->setGeometry(kKeypadLeft, kRollerTop, kRollerWidth, kRollerHeight);
  FCellSizeRoller->setGeometry(kKeypadLeft + kRollerWidth + rollerGap, kRollerTop, kRollerWidth,
                               kRollerHeight);

  const int inputLeft = kKeypadLeft + TKeypadArea::DesignedSize().width() + kInputGap;
  // This row is worked out from the right: in a client 800 wide the selector starts at 800 - 1 -
  // 172 = 627 and the input ends at 623. The input box takes whatever is left.
  const int selectorLeft = cw - 1 - kSelectorWidth;
  const int inputRight = selectorLeft - kSelectorGap;
  FInputComboBox->setGeometry(inputLeft, kKeypadTop, inputRight - inputLeft, kInputHeight);
  FSolvingModeComboBox->setGeometry(selectorLeft, kKeypadTop + kSelectorTop, kSelectorWidth,
                                    kSelectorHeight);
  // Left of the clear button and the drop-down arrow.
  FSolvingAnimation->setGeometry(inputRight - 80, kKeypadTop + 4, 22, 22);
  // 5 + 30 + 10 = 45. Taking `solutionTop` off the height again makes the box end 2 pixels above
  // the client's bottom.
  const int solutionTop = kKeypadTop + kInputHeight + kSolutionGap;
  FSolutionScrollBox->setGeometry(inputLeft, solutionTop, cw - 1 - inputLeft, ch - 2 - solutionTop);
}

void TTavrimeshMainForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto& c = FSkinColors;
  p.fillRect(rect(), FSkinColors.Frame);
  p.setPen(c.FrameEdge);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TTavrimeshMainForm::resizeEvent(QResizeEvent*) {
  if (!FLayout) return;  // still being built at its designed size
  // The title bar gets its new width before the thumb's position is read back below. That position
  // is written straight into the state, so a resize does not tint the window anew.
  FTitleBar->setGeometry(0, 0, width(), TTitleBar::kHeight);
  FClient->setGeometry(kBorder, TTitleBar::kHeight, width() - 2 * kBorder,
                       height() - TTitleBar::kHeight - kBorder);
  ApplyRelativeLayout();
  // The strip moves with the window's width; the thumb keeps its place on it.
  FCurrentObjectsState.FColorThumbPos = FTitleBar->ThumbPos();
}

void TTavrimeshMainForm::moveEvent(QMoveEvent*) {
  // Keeps the window from growing beyond the screen it is on. A maximised window is left alone.
  if (QScreen* s = screen(); s && !FMaximized) setMaximumSize(s->availableGeometry().size());
  // Moved to a screen of another density: the sheet is drawn again for it.
  if (FSolutionScrollBox && FSolutionScrollBox->devicePixelRatioF() != Sheet().PixelRatio())
    SubmitCalcRequest();
}

void TTavrimeshMainForm::closeEvent(QCloseEvent* e) {
  // The geometry is stored first, while the window is still in place. Stopping the update thread
  // waits for it, so closing can take as long as one service request is allowed.
  StoreWindowGeometry();
  FCalcHandlerThread.reset();
  FUpdateThread.reset();
  e->accept();
}

// Tells which borders a point may drag; two at once mean a corner. In a window 800 wide, x from 0
// to 4 is the left edge and from 795 to 799 the right. The top is not offered, and a maximised
// window or a moving panel offers none.
Qt::Edges TTavrimeshMainForm::EdgesAt(QPoint p) const {
  Qt::Edges edges;
  if (FMaximized || !FResizable) return edges;
  if (p.x() < kResizeMargin) edges |= Qt::LeftEdge;
  if (p.x() >= width() - kResizeMargin) edges |= Qt::RightEdge;
  if (p.y() >= height() - kResizeMargin) edges |= Qt::BottomEdge;
  return edges;
}

void TTavrimeshMainForm::mousePressEvent(QMouseEvent* e) {
  const Qt::Edges edges = EdgesAt(e->position().toPoint());
  if (e->button() != Qt::LeftButton || !edges) return;
  QWindow* handle = windowHandle();
  // If the system takes the resize, FResizeEdges stays empty and mouseMoveEvent goes on treating
  // moves as hovering.
  if (handle && handle->startSystemResize(edges)) return;
  FResizeEdges = edges;
  FResizePressGlobal = e->globalPosition().toPoint();
  // Kept unchanged for the whole drag. Each move is measured from the press, so limits reached on
  // the way leave no error behind.
  FResizeStartGeometry = geometry();
}

void TTavrimeshMainForm::mouseMoveEvent(QMouseEvent* e) {
  if (!FResizeEdges) {
    const Qt::Edges edges = EdgesAt(e->position().toPoint());
    // Left and right share the horizontal cursor; only a side together with the bottom makes a
    // corner, and the side picks the diagonal.
    const bool corner = (edges & Qt::BottomEdge) && (edges & (Qt::LeftEdge | Qt::RightEdge));
    setCursor(corner ? ((edges & Qt::LeftEdge) ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor)
              : (edges & Qt::BottomEdge) ? Qt::SizeVerCursor
              : edges                    ? Qt::SizeHorCursor
                                         : Qt::ArrowCursor);
    return;
  }
  const QPoint d = e->globalPosition().toPoint() - FResizePressGlobal;
  QRect g = FResizeStartGeometry;
  // Each edge stops at the minimum size while the opposite one stays fixed. Without the limit on
  // the left edge, setGeometry would enforce the minimum width itself and the window would slide
  // to the right.
  if (FResizeEdges & Qt::LeftEdge)
    g.setLeft(std::min(g.left() + d.x(), g.right() - minimumWidth()));
  if (FResizeEdges & Qt::RightEdge)
    g.setRight(std::max(g.right() + d.x(), g.left() + minimumWidth()));
  if (FResizeEdges & Qt::BottomEdge)
    g.setBottom(std::max(g.bottom() + d.y(), g.top() + minimumHeight()));
  setGeometry(g);
}

// Ends a resize done by hand, so later moves only set the cursor again.
void TTavrimeshMainForm::mouseReleaseEvent(QMouseEvent*) { FResizeEdges = {}; }

}  // namespace tavrimesh
