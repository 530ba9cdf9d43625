// The calculator's window: the title bar and its menus, the input box, the solving-mode
// selector, the angle units and the two rollers, the keypad area and the solution area.
// It turns the pupil's input and settings into calculation requests; the handler decides
// what they mean and lays the result out on the sheet.
#pragma once

#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QTranslator>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/calc_handler.h"
#include "app/input/input_box.h"
#include "app/input/keypad_area.h"
#include "app/input/keypad_buttons.h"
#include "app/interface_strings.h"
#include "app/session_keeper.h"
#include "app/settings_store.h"
#include "app/sheet_view/paper_sheet_panel.h"
#include "app/skin/objects_state.h"
#include "app/skin/skin_widgets.h"
#include "app/update/info_panel.h"
#include "app/update/update_thread.h"
#include "app/window/main_menus.h"
#include "app/window/relative_layout.h"
#include "app/window/title_bar.h"

namespace tavrimesh {

class TTavrimeshAboutForm;

// Where the window sends its requests: the calculation handler, or a stand-in in tests.
class TCalcRequestPerformer {
 public:
  virtual ~TCalcRequestPerformer() = default;
  virtual void PerformRequest(const TCalcRequest& request) = 0;
  // The handler the copy commands read; null for a stand-in.
  virtual const TCalcHandlerThread* Handler() const { return nullptr; }
};
using TCalcRequestPerformerFactory =
    std::function<std::unique_ptr<TCalcRequestPerformer>(TPaperSheet&, TCalcHandlerHost&)>;

// The real one: a TCalcHandlerThread.
std::unique_ptr<TCalcRequestPerformer> MakeCalcHandler(TPaperSheet& sheet, TCalcHandlerHost& host);

// Where the window keeps what it remembers and whom it asks about updates.
struct TMainFormOptions {
  QString SettingsFolder = TSettingsStore::DefaultFolder();
  QString HistoryFile = DefaultHistoryFilePath();
  // The addresses come from the settings and the command line (app/main.cpp).
  TUpdateCheckSettings Update;
  // Off: no update thread runs and the menu offers no update check (for builds that the
  // package manager updates).
  bool UpdateCheck = true;
  TInfoPanelSettings Info;
  // Picks the language at the first start (Russian for a Russian locale, else English).
  QLocale SystemLocale = QLocale::system();
  // Whether a window manager takes the window's states; empty: ask the platform.
  std::optional<bool> WindowManager;
};

// The settings value of the language: 0 Russian, 1 English.
inline constexpr const char* kLanguageSetting = "Language";
// The window's normal geometry and state: "left,top,width,height,maximised".
inline constexpr const char* kWindowGeometrySetting = "WindowGeometry";

struct TAngleUnitRow {
  const char* Name;
  std::u16string_view CaptionKey;
  TAngleUnit Unit;
};
inline constexpr std::array<TAngleUnitRow, 3> kAngleUnitRows{{
    {"DegreeRadioButton", u"DegreeRadioButtonCaptionString", degree},
    {"RadianRadioButton", u"RadianRadioButtonCaptionString", radian},
    {"GradRadioButton", u"GradRadioButtonCaptionString", grad},
}};

struct TSolvingModeRow {
  std::u16string_view CaptionKey;
  TSolvingMode Mode;
};
inline constexpr std::array<TSolvingModeRow, 3> kSolvingModeRows{{
    {u"DefaultSolvingModeString", smDefault},
    {u"CommonFractionsSolvingModeString", smInCommonFractions},
    {u"ColumnsSolvingModeString", smInColumns},
}};

class TTavrimeshMainForm : public QWidget,
                           public skin::TSkinOwner,
                           public TCalcHandlerHost,
                           public TObjectsStateHost,
                           public TTitleBarHost {
  Q_OBJECT
 public:
  static constexpr int kDesignedWidth = 800, kDesignedHeight = 767;
  static constexpr int kMinWidth = 743, kMinHeight = 500;
  static constexpr int kBorder = 3;

  explicit TTavrimeshMainForm(TCalcRequestPerformerFactory factory = MakeCalcHandler,
                              TMainFormOptions options = {});
  ~TTavrimeshMainForm() override;

  // The expression the pupil sent last and the one of the current request.
  const QString& LastExpression() const { return FLastExpression; }
  const QString& CurrentExpression() const { return FCurrentExpression; }
  TTavrimeshMainFormObjectsState& CurrentObjectsState() { return FCurrentObjectsState; }
  const TInterfaceStrings& Strings() const { return FStrings; }

  QLineEdit* InputEdit() const { return FInputEdit; }
  TTavrimeshInputComboBox* InputComboBox() const { return FInputComboBox; }
  // A keypad button by its name; null when there is none.
  TKeypadButtonWidget* KeypadButton(std::string_view name) const;
  TKeypadButtonWidget* AnswerButton() const { return KeypadButton("answer_button"); }
  TKeypadArea* KeypadArea() const { return FKeypadArea; }
  const TPressedButtons& PressedButtons() const { return FPressedButtons; }
  TSettingsStore& Settings() { return FSettingsStore; }
  TUpdateThread* UpdateThread() const { return FUpdateThread.get(); }
  TInfoPanel* InfoPanel() const { return FInfoPanel; }
  // The last text the window's message box showed (tests read it; the box is modal).
  const QString& LastMessage() const { return FLastMessage; }
  TSessionKeeper& Session() { return FSession; }
  // The handler whose result the sheet shows; null with a stand-in.
  const TCalcHandlerThread* CalcHandler() const {
    return FCalcHandlerThread ? FCalcHandlerThread->Handler() : nullptr;
  }
  // Asks for a file to save (or open) with the given filters; a file dialog unless replaced
  // (tests). Empty: cancelled.
  std::function<QString(bool save, const QString& filters)> ChooseFile;
  // Shows the window's own message box; tests replace it by a recorder.
  std::function<void(const QString&)> ShowMessage;
  TSolvingModeComboBox* SolvingModeComboBox() const { return FSolvingModeComboBox; }
  TSkinRadioButton* AngleUnitButton(TAngleUnit u) const;
  TRoller* PageSizeRoller() const { return FPageSizeRoller; }
  TRoller* CellSizeRoller() const { return FCellSizeRoller; }
  TSkinButton* OpenPanelButton() const { return FOpenPanelButton; }
  TSkinButton* ClosePanelButton() const { return FClosePanelButton; }
  TKeypadPanel* Panel() const { return FPanel; }
  // The input history, shown where the keypad panel was while the panel is closed.
  QListView* HistoryList() const { return FHistoryList; }
  TSolutionScrollBox* SolutionScrollBox() const { return FSolutionScrollBox; }
  TPaperSheet& Sheet() const { return FSolutionScrollBox->Sheet(); }
  TTitleBar* TitleBar() const { return FTitleBar; }
  const TMainMenus& Menus() const { return FMenus; }
  TSolvingAnimation* SolvingAnimation() const { return FSolvingAnimation; }
  TTavrimeshAboutForm* AboutForm() const { return FAboutForm; }

  // The answer button and the Enter key.
  void AnswerButtonClick();

  // The interface's language, and with it the solution's words and Qt's own dialogs; the
  // switch takes effect at once and is stored.
  TEngineLocalizationLanguage Language() const { return FLanguage; }
  void SetLanguage(TEngineLocalizationLanguage language);
  // Whether the window's states are the window manager's (else they are kept by hand).
  bool UsesWindowManagerStates() const { return FWindowManager; }
  // The check button and Ctrl+Enter: the input box text as a pupil's solution to check.
  void CheckButtonClick();
  // Both panel buttons: opens a closed panel, closes an open one; ignored while it moves.
  void ClosePanelButtonClick();

  // TObjectsStateHost
  void SubmitCalcRequest() override;
  void ApplyPageSize(int pageSize) override;
  void ApplyCellSize(int cellSize) override;
  void ApplyAngleUnit(TAngleUnit unit) override;
  void ApplyPanelState(TPanelState state) override;
  void ApplyBracketsButtonsMerged(bool merged) override;
  int ColorSliderLeft() const override;
  int ColorSliderRight() const override;
  void ApplyColorThumbPos(int x) override;
  void WriteSetting(const QString& name, int value) override;

  // skin::TSkinOwner
  const skin::TSkinColors& SkinColors() const override { return FSkinColors; }
  double HueShift() const { return FdHue; }

  // TCalcHandlerHost
  void SetSolvingAnimation(bool visible) override;
  void SheetChanged() override;

  // TTitleBarHost
  bool IsMaximized() const override { return FMaximized; }
  void SetMaximized(bool maximized) override;
  QRect NormalGeometry() const override { return FMaximized ? FNormalGeometry : geometry(); }
  void Minimize() override { showMinimized(); }
  void CloseWindow() override { close(); }
  void ColorStripPressed(int x) override { FCurrentObjectsState.SetColorThumbPos(x); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void changeEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void InitializeInterface();
  void CreateInputBox();
  void CreateSettingsControls();
  void CreateKeypadArea();
  void CreateSolutionArea();
  void CreateKeypadButtons();
  void CreateRelativeLayout();
  void CreateAdvertisingControls(const TInfoPanelSettings& settings);
  void CreateUpdateThread(const TUpdateCheckSettings& settings);
  void KeypadButtonClick(const TKeypadButton& button);
  void InputKeyDown(const QKeyEvent& e);
  void InputKeyUp(const QKeyEvent& e);
  void PlaceInfoPanel();
  void ApplyRelativeLayout();
  void ShowMessageBox(const QString& text);
  void Retint();
  int PanelFullHeight() const;
  void LoadSettings();
  int ReadSetting(const QString& name, int defaultValue);
  void LayoutControls();
  void MenuCommand(TMenuCommand command);
  void OpenLinkOf(std::u16string_view key);
  // Saving and opening sessions, PDFs, the history export, LaTeX and MathML copies.
  void SessionCommand(TMenuCommand command);
  void OpenSessionExamples(std::vector<TSessionExample> examples);
  void Report(const QString& text);
  void ShowInputMenu(QPoint pos);
  void ShowSheetMenu(QPoint globalPos, bool onLine);
  void OnOpenClosePanelEnd();
  void CreateHistoryList();
  void PlaceHistoryList();
  void UpdateMenuAvailability();
  Qt::Edges EdgesAt(QPoint p) const;
  // Keyboard: the Tab order, the sheet's keys and the menus' access keys.
  void SetupKeyboard();
  void Retranslate();
  void InstallQtTranslations();
  void RestoreWindowGeometry();
  void StoreWindowGeometry();

  TInterfaceStrings FStrings;
  bool FCurrentCheck = false;  // the current request checks a solution
  TSettingsStore FSettingsStore;
  QImage FUntintedPalette;  // the designed palette; every re-tint starts from it
  skin::TSkinColors FSkinColors = skin::Colors();
  double FdHue = 0;
  bool FTintApplied = false;
  QString FHistoryFile;
  TTavrimeshMainFormObjectsState FCurrentObjectsState;
  TTavrimeshMainFormObjectsState FObjectsStateBeforeLastStartResize;
  QString FLastExpression, FCurrentExpression;

  TTitleBar* FTitleBar = nullptr;
  TMainMenus FMenus;
  QWidget* FClient = nullptr;
  TTavrimeshInputComboBox* FInputComboBox = nullptr;
  TTavrimeshEdit* FInputEdit = nullptr;
  std::vector<TKeypadButtonWidget*> FKeypadButtons;
  TKeypadButtonWidget* FMergedBracketsButton = nullptr;
  TPressedButtons FPressedButtons;
  TSolvingModeComboBox* FSolvingModeComboBox = nullptr;
  TSolvingAnimation* FSolvingAnimation = nullptr;
  std::array<TSkinRadioButton*, 3> FAngleUnitButtons{};
  TRoller* FPageSizeRoller = nullptr;
  TRoller* FCellSizeRoller = nullptr;
  TKeypadArea* FKeypadArea = nullptr;
  TKeypadPanel* FPanel = nullptr;
  QListView* FHistoryList = nullptr;
  TSkinButton* FOpenPanelButton = nullptr;
  TSkinButton* FClosePanelButton = nullptr;
  TOpenClosePanelAnimation* FPanelAnimation = nullptr;
  TSolutionScrollBox* FSolutionScrollBox = nullptr;
  TTavrimeshAboutForm* FAboutForm = nullptr;
  std::unique_ptr<TCalcRequestPerformer> FCalcHandlerThread;
  TInfoPanel* FInfoPanel = nullptr;
  std::unique_ptr<TUpdateThread> FUpdateThread;
  QString FLastMessage;
  TSessionKeeper FSession;
  // Created after the controls, in the order the rules are applied.
  std::unique_ptr<TRelativeLayout> FLayout;

  TEngineLocalizationLanguage FLanguage = ellRU;
  QTranslator FQtTranslator;
  bool FWindowManager = true;
  bool FMaximized = false;
  QRect FNormalGeometry;
  bool FResizable = true;  // not while the keypad panel moves
  // A resize by hand when the platform cannot take it over.
  Qt::Edges FResizeEdges;
  QPoint FResizePressGlobal;
  QRect FResizeStartGeometry;
};

}  // namespace tavrimesh
