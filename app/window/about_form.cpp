/*
 * Lays out the About dialog as one squared sheet and lets the user read it, follow its links and
 * drag the window. The constructor fixes the window's size, adds the close button and calls
 * FillSheet, which turns each text line into a picture, hangs it in the sheet's item tree and
 * prints the tree. After that, paintEvent draws the sheet through its scroll offset, and the mouse
 * handlers shift positions into sheet coordinates and pass them on. A press in the title bar
 * starts a drag instead, and FDragging keeps the sheet out of it until the release.
 */
#include "app/window/about_form.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "app/skin/skin.h"
#include "app/skin/skin_widgets.h"
#include "app/update/safe_links.h"
#include "tavrimesh_version.h"

namespace tavrimesh {
namespace {

constexpr int kCellSize = 19, kPageWidth = 20, kPageHeight = 26;
constexpr int kDetailLevel = 2;
// Centres the page: 20 cells with a pitch of 20 pixels make 400, so (420 - 400) / 2 leaves 10 on
// each side.
constexpr int kSheetLeft = (TTavrimeshAboutForm::kWidth - (kCellSize + 1) * kPageWidth) / 2;

struct TLineStyle {
  int PixelSize;
  bool Bold;
  bool IsLink;
};

// One centred line as a picture one grid pitch high, as wide as its level leaves room.
// Drawn with `ratio` device pixels per sheet pixel (the screen's density).
QImage LinePicture(const QString& text, int level, TLineStyle style, double ratio) {
  // Levels 0 and 1 both give up one pitch on each side, deeper levels more: level 0 is 400 - 40 =
  // 360 wide, level 2 is 400 - 80 = 320. The 17-pixel title takes two pitches, 40 pixels.
  const int pitch = kCellSize + 1;
  const int width = pitch * kPageWidth - 2 * pitch * std::max(level, 1);
  const int height = pitch * (style.PixelSize > 15 ? 2 : 1);
  // Rounded up so that a fractional density cuts nothing off: 20 pixels at 1.125 are 22.5, stored
  // as 23.
  QImage image(int(std::ceil(width * ratio)), int(std::ceil(height * ratio)), QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  // A new QImage holds undefined pixels until it is filled.
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::TextAntialiasing);
  QFont font = skin::InterfaceFont(style.PixelSize, style.Bold);
  font.setUnderline(style.IsLink);
  p.setFont(font);
  p.setPen(style.IsLink ? skin::Colors().Accent : QColor(20, 20, 20));
  p.drawText(QRect(0, 0, width, height), Qt::AlignCenter, text);
  return image;
}

}  // namespace

TTavrimeshAboutForm::TTavrimeshAboutForm(QWidget* parent, const TInterfaceStrings& strings)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      FSheet(kCellSize, kPageWidth, kPageHeight, this),
      FTitle(strings(u"AboutFormCaptionString")) {
  setObjectName(QStringLiteral("TavrimeshAboutForm"));
  setWindowTitle(FTitle);
  setFixedSize(kWidth, kHeight);
  setModal(true);
  setMouseTracking(true);
  FSheet.SetFieldIndent(0);
  auto* close = new TSkinButton(this, QStringLiteral("about_close_button"),
                                TSkinButton::TKind::Close, skin::TGlyph::Close);
  close->setGeometry(kWidth - 44, 8, 36, 24);
  close->setToolTip(strings(u"CloseButtonHintString"));
  connect(close, &QAbstractButton::clicked, this, &QDialog::accept);
  FillSheet(strings);
}

void TTavrimeshAboutForm::FillSheet(const TInterfaceStrings& strings) {
  TBitmapItem& root = FSheet.Item();
  const TLineStyle title{17, true, false}, plain{13, false, false}, head{13, true, false},
      link{13, false, true}, small{11, false, false};
  const double ratio = devicePixelRatioF();
  FSheet.SetPixelRatio(ratio);
  // Returns the new line's index in `item`, which Details needs to hang a sub-list under that
  // line.
  auto add = [ratio](TBitmapItem& item, int level, const QString& text, TLineStyle style,
                     int topMargin = 0, const QString& address = {}) {
    const int i = item.Add(LinePicture(text, level, style, ratio), text, false,
                           MakeMargins(0, topMargin, 0, 0), true, true);
    item.SubBitmaps[std::size_t(i)].Link = address;
    return i;
  };
  add(root, 0, strings(u"About_Title"), title, 100);
  add(root, 0, strings(u"About_Version") + QStringLiteral(TAVRIMESH_VERSION), plain);
  // Each sub-list is filled before root gets its next line, so a reference from Details is not
  // used after root has grown.
  TBitmapItem& authors =
      root.Details(add(root, 0, strings(u"About_Authors"), head, 50), kDetailLevel);
  add(authors, kDetailLevel, strings(u"About_Brannok"), plain);
  add(authors, kDetailLevel, strings(u"About_Ostrel"), plain);
  TBitmapItem& thanks = root.Details(add(root, 0, strings(u"About_Thanks"), head), kDetailLevel);
  add(thanks, kDetailLevel, strings(u"About_Veltmar1"), plain);
  add(thanks, kDetailLevel, strings(u"About_Veltmar2"), link, 0, strings(u"Links_Mail"));
  add(thanks, kDetailLevel, strings(u"About_You"), plain);
  TBitmapItem& links = root.Details(add(root, 0, strings(u"About_Links"), head), kDetailLevel);
  add(links, kDetailLevel, strings(u"About_ProgramSite"), link, 0, strings(u"Links_ProgramSite"));
  add(links, kDetailLevel, strings(u"About_QuarnSite"), link, 0, strings(u"Links_QuarnSite"));
  add(root, 0, strings(u"About_Copyright"), small, 100);
  add(root, 0, strings(u"About_Rights"), small);
  add(root, 0, QStringLiteral("From Russia with love =)"), small, 50);
  // Level, panel size and all lines must be in place before RePrintAll, which comes last.
  FSheet.SetPrintLevel(kDetailLevel);
  FSheet.SetPanelSize(FSheet.PageWidthInPixels(), kSheetHeight);
  FSheet.RePrintAll();
}

// The call returns once the dialog is closed. An area centred on (500, 400) puts the corner at
// (500 - 210, 400 - 225 - 50) = (290, 125).
void TTavrimeshAboutForm::ShowCentredOver(const QRect& area) {
  move(area.center().x() - width() / 2, area.center().y() - height() / 2 - 50);
  exec();
}

QRect TTavrimeshAboutForm::SheetRect() const {
  return {kSheetLeft, kTitleHeight, FSheet.PageWidthInPixels(), kSheetHeight};
}

QPoint TTavrimeshAboutForm::ToSheet(QPointF p) const { return p.toPoint() - SheetRect().topLeft(); }

void TTavrimeshAboutForm::OpenLink(const QString& link) { OpenSafeLink(link); }

void TTavrimeshAboutForm::SetSelectionCursor(bool on) {
  setCursor(on ? skin::SelectionCursor() : QCursor(Qt::ArrowCursor));
}

void TTavrimeshAboutForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto& c = skin::ColorsOf(this);
  p.fillRect(rect(), c.Frame);
  QLinearGradient g(0, 0, 0, kTitleHeight);
  g.setColorAt(0, c.TitleTop);
  g.setColorAt(1, c.TitleBottom);
  p.fillRect(QRect(0, 0, width(), kTitleHeight - 6), g);
  p.setFont(skin::InterfaceFont(13, true));
  p.setPen(c.Text);
  p.drawText(QRect(14, 0, width() - 60, kTitleHeight - 6), Qt::AlignVCenter | Qt::AlignLeft,
             FTitle);
  const QRect sheet = SheetRect();
  p.setPen(c.TrayEdge);
  p.drawRect(sheet.adjusted(-1, -1, 0, 0));
  // The clip keeps the sheet off the title bar and frame. With an offset of (0, -30) the sheet is
  // drawn 30 pixels higher and the part asked for starts at its row 30.
  p.setClipRect(sheet);
  FSheet.Paint(p, sheet.topLeft() + FSheet.Offset(), QRect(-FSheet.Offset(), sheet.size()));
  p.setClipping(false);
  p.setPen(c.FrameEdge);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

static TMouseButton Button(Qt::MouseButton b) {
  return b == Qt::LeftButton    ? TMouseButton::Left
         : b == Qt::RightButton ? TMouseButton::Right
                                : TMouseButton::Other;
}

void TTavrimeshAboutForm::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (p.y() < kTitleHeight && e->button() == Qt::LeftButton) {
    QWindow* handle = windowHandle();
    // When the system takes over the move, FDragging stays false; otherwise mouseMoveEvent moves
    // the window, keeping the grip FDragStart from its corner.
    FDragging = !(handle && handle->startSystemMove());
    FDragStart = e->globalPosition().toPoint() - pos();
    return;
  }
  if (SheetRect().contains(p))
    FSheet.MouseDown(Button(e->button()), ToSheet(e->position()), qint64(e->timestamp()));
  update();
}

void TTavrimeshAboutForm::mouseMoveEvent(QMouseEvent* e) {
  if (FDragging) {
    move(e->globalPosition().toPoint() - FDragStart);
    return;
  }
  // Dragging the sheet would only show its empty lower part: hover only.
  FSheet.MouseMove(ToSheet(e->position()), false);
  update();
}

void TTavrimeshAboutForm::mouseReleaseEvent(QMouseEvent* e) {
  // The press that began a drag never reached the sheet, so its release is kept from it too.
  if (FDragging) {
    FDragging = false;
    return;
  }
  if (SheetRect().contains(e->position().toPoint()))
    FSheet.MouseUp(Button(e->button()), ToSheet(e->position()), qint64(e->timestamp()));
  update();
}

}  // namespace tavrimesh
