/*
 * Supplies the colours, font, painted shapes and style sheet that the window's controls share. A
 * control asks ColorsOf for the palette that applies to it and hands that palette to the drawing
 * functions, so a re-tinted window and its children stay in one hue. The overloads that take no
 * palette fall back on the designed one. A palette can also travel through a one-row picture and
 * back, with one table of fields setting the pixel order both ways. The face, tray and glyph
 * functions save the painter first and restore it last, so the caller's pen, brush and render
 * hints survive the call.
 */
#include "app/skin/skin.h"

#include <QCursor>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPixmap>
#include <QWidget>
#include <iterator>

#include "output/qt/qt_canvas.h"

namespace tavrimesh::skin {

// Built on the first call and kept until the program ends, so callers may hold the reference. It
// is constant: a tinted palette is always a separate TSkinColors.
const TSkinColors& Colors() {
  // Designated initialisers must follow the order in which TSkinColors declares its fields, so a
  // new colour goes at the same place in both.
  static const TSkinColors colors{
      .Frame = QColor(214, 222, 232),
      .FrameEdge = QColor(128, 145, 168),
      .FrameLight = QColor(236, 241, 247),
      .TitleTop = QColor(190, 204, 222),
      .TitleBottom = QColor(172, 188, 209),
      .Tray = QColor(201, 211, 224),
      .TrayEdge = QColor(160, 174, 194),
      .FaceTop = QColor(253, 254, 255),
      .FaceBottom = QColor(226, 233, 242),
      .FaceEdge = QColor(138, 154, 176),
      .HoverTop = QColor(255, 255, 255),
      .HoverBottom = QColor(234, 242, 252),
      .PressedTop = QColor(196, 214, 238),
      .PressedBottom = QColor(221, 232, 246),
      .Disabled = QColor(226, 230, 236),
      .DisabledText = QColor(150, 159, 171),
      .Text = QColor(36, 48, 66),
      .TextSoft = QColor(82, 97, 119),
      .Accent = QColor(52, 118, 201),
      .AccentLight = QColor(200, 220, 246),
      .MenuBack = QColor(246, 248, 251),
      .MenuHighlight = QColor(206, 223, 245),
  };
  return colors;
}

namespace {

// The index in this table is the pixel's x position in the palette picture. A colour added to
// TSkinColors must be added here too, or it is left out of the picture and keeps its designed
// value when a palette is read back.
constexpr QColor TSkinColors::*kPaletteFields[] = {
    &TSkinColors::Frame,         &TSkinColors::FrameEdge,     &TSkinColors::FrameLight,
    &TSkinColors::TitleTop,      &TSkinColors::TitleBottom,   &TSkinColors::Tray,
    &TSkinColors::TrayEdge,      &TSkinColors::FaceTop,       &TSkinColors::FaceBottom,
    &TSkinColors::FaceEdge,      &TSkinColors::HoverTop,      &TSkinColors::HoverBottom,
    &TSkinColors::PressedTop,    &TSkinColors::PressedBottom, &TSkinColors::Disabled,
    &TSkinColors::DisabledText,  &TSkinColors::Text,          &TSkinColors::TextSoft,
    &TSkinColors::Accent,        &TSkinColors::AccentLight,   &TSkinColors::MenuBack,
    &TSkinColors::MenuHighlight,
};
// Taken from the table, so the picture's width and both copying loops follow when a field is
// added.
constexpr int kPaletteSize = int(std::size(kPaletteFields));

}  // namespace

// The search starts at the widget itself and climbs, so an owner finds its own palette. The
// dynamic_cast crosses from QWidget to the unrelated TSkinOwner interface, so a window has to
// inherit both. The reference may point into the owner and should not be kept beyond it.
const TSkinColors& ColorsOf(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (const auto* owner = dynamic_cast<const TSkinOwner*>(w)) return owner->SkinColors();
  // Reached when no ancestor is an owner, and also straight away when w is null.
  return Colors();
}

// ARGB32 holds eight bits a channel without premultiplying, so the opaque palette colours come
// back from ColorsFromPalette unchanged.
QImage PalettePicture(const TSkinColors& c) {
  QImage picture(kPaletteSize, 1, QImage::Format_ARGB32);
  for (int i = 0; i < kPaletteSize; ++i) picture.setPixelColor(i, 0, c.*kPaletteFields[i]);
  return picture;
}

TSkinColors ColorsFromPalette(const QImage& picture) {
  // Starting from the designed palette covers a picture that is too narrow: with 10 pixels the
  // first 10 fields are replaced and the rest keep their designed colours. A null picture has
  // width 0 and gives the designed palette whole. Pixels beyond the table are ignored.
  TSkinColors c = Colors();
  for (int i = 0; i < kPaletteSize && i < picture.width(); ++i)
    c.*kPaletteFields[i] = picture.pixelColor(i, 0);
  return c;
}

QFont InterfaceFont(int pixelSize, bool bold) {
  // Registration comes before the font is named, so that the family can be found even where the
  // system does not have it installed.
  RegisterBundledFonts();
  QFont f(QStringLiteral("DejaVu Sans"));
  // A size in pixels, not points, keeps text in step with the pixel sizes used for the controls,
  // whatever the screen's resolution setting.
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

void DrawButtonFace(QPainter& p, const QRectF& r, TFaceState state, qreal radius) {
  DrawButtonFace(p, Colors(), r, state, radius);
}

void DrawAccentFace(QPainter& p, const TSkinColors& c, const QRectF& r, TFaceState state,
                    qreal radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // A one-pixel pen is centred on its path, so the half-pixel inset makes the edge fill whole
  // pixels inside r. For a 24-pixel height the path runs from 0.5 to 23.5 and the pen covers 0 to
  // 1 and 23 to 24.
  const QRectF face = r.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient g(face.topLeft(), face.bottomLeft());
  const QColor base = state == TFaceState::Pressed ? c.Accent.darker(112)
                      : state == TFaceState::Hover ? c.Accent.lighter(110)
                                                   : c.Accent;
  // A factor of 100 leaves the colour as it is, so a pressed face is one flat, darker tone, while
  // the other states fade from a lighter top down to the base.
  g.setColorAt(0, base.lighter(state == TFaceState::Pressed ? 100 : 118));
  g.setColorAt(1, base);
  p.setPen(QPen(c.Accent.darker(135), 1));
  p.setBrush(g);
  p.drawRoundedRect(face, radius, radius);
  p.restore();
}

// The state picks two gradient stops and an edge colour; the outline and fill are then drawn once
// for all states. Disabled uses the same colour for both stops, which gives a flat face.
void DrawButtonFace(QPainter& p, const TSkinColors& c, const QRectF& r, TFaceState state,
                    qreal radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QRectF face = r.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient g(face.topLeft(), face.bottomLeft());
  // The resting edge is the default; the other three states replace it below.
  QColor edge = c.FaceEdge;
  switch (state) {
    case TFaceState::Normal:
      g.setColorAt(0, c.FaceTop), g.setColorAt(1, c.FaceBottom);
      break;
    case TFaceState::Hover:
      g.setColorAt(0, c.HoverTop), g.setColorAt(1, c.HoverBottom);
      edge = c.Accent.lighter(130);
      break;
    case TFaceState::Pressed:
      g.setColorAt(0, c.PressedTop), g.setColorAt(1, c.PressedBottom);
      edge = c.Accent;
      break;
    case TFaceState::Disabled:
      g.setColorAt(0, c.Disabled), g.setColorAt(1, c.Disabled);
      edge = c.TrayEdge;
      break;
  }
  p.setPen(QPen(edge, 1));
  p.setBrush(g);
  p.drawRoundedRect(face, radius, radius);
  if (state == TFaceState::Normal || state == TFaceState::Hover) {
    // A highlight just inside the top edge gives the face its slight bulge.
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    // The rounded rectangle is already filled, and the line stops one radius short of each side so
    // that it does not run over the curved corners.
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(face.left() + radius, face.top() + 1),
               QPointF(face.right() - radius, face.top() + 1));
  }
  p.restore();
}

void DrawTray(QPainter& p, const QRectF& r, qreal radius) { DrawTray(p, Colors(), r, radius); }

void DrawTray(QPainter& p, const TSkinColors& c, const QRectF& r, qreal radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QRectF tray = r.adjusted(0.5, 0.5, -0.5, -0.5);
  QLinearGradient g(tray.topLeft(), tray.bottomLeft());
  g.setColorAt(0, c.Tray.darker(104));
  // The darker top tone has faded out by 8 percent of the height, which is the first 8 pixels of a
  // tray 100 high. Below that the tray lightens very slowly to its bottom.
  g.setColorAt(0.08, c.Tray);
  g.setColorAt(1, c.Tray.lighter(103));
  p.setPen(QPen(c.TrayEdge, 1));
  p.setBrush(g);
  p.drawRoundedRect(tray, radius, radius);
  p.restore();
}

// Every shape is laid out from the centre m and the half side h of the largest square that fits in
// r, so a glyph keeps its proportions in a box that is not square.
void DrawGlyph(QPainter& p, TGlyph glyph, const QRectF& r, const QColor& color) {
  if (glyph == TGlyph::None) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The stroke grows with the box but never gets thinner than 1.5: a height of 14 gives 2, and a
  // height of 7 would give 1 and is raised to 1.5.
  const qreal w = std::max<qreal>(1.5, r.height() / 7);
  p.setPen(QPen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  const QPointF m = r.center();
  const qreal h = std::min(r.width(), r.height()) / 2;
  switch (glyph) {
    case TGlyph::None:
      break;
    case TGlyph::Minimize:
      p.drawLine(QPointF(m.x() - h, m.y() + h * 0.6), QPointF(m.x() + h, m.y() + h * 0.6));
      break;
    case TGlyph::Maximize:
      p.drawRect(QRectF(m.x() - h, m.y() - h, 2 * h, 2 * h));
      break;
    case TGlyph::Restore:
      // The front window is a square of side 1.4 h in the lower left. The open line that follows
      // starts on its top edge and ends on its right edge, so the back window shows only where the
      // front one does not cover it.
      p.drawRect(QRectF(m.x() - h, m.y() - h * 0.4, h * 1.4, h * 1.4));
      p.drawPolyline(
          QPolygonF({QPointF(m.x() - h * 0.4, m.y() - h * 0.4), QPointF(m.x() - h * 0.4, m.y() - h),
                     QPointF(m.x() + h, m.y() - h), QPointF(m.x() + h, m.y() + h * 0.4),
                     QPointF(m.x() + h * 0.4, m.y() + h * 0.4)}));
      break;
    case TGlyph::Close:
    case TGlyph::Clear: {
      // Both are crosses; Clear is drawn smaller than Close.
      const qreal k = glyph == TGlyph::Clear ? 0.6 : 0.85;
      p.drawLine(QPointF(m.x() - h * k, m.y() - h * k), QPointF(m.x() + h * k, m.y() + h * k));
      p.drawLine(QPointF(m.x() + h * k, m.y() - h * k), QPointF(m.x() - h * k, m.y() + h * k));
      break;
    }
    case TGlyph::Plus:
      // Plus draws just the upright stroke here and falls through to Minus for the level one, so
      // the order of these two cases matters.
      p.drawLine(QPointF(m.x(), m.y() - h * 0.7), QPointF(m.x(), m.y() + h * 0.7));
      [[fallthrough]];
    case TGlyph::Minus:
      p.drawLine(QPointF(m.x() - h * 0.7, m.y()), QPointF(m.x() + h * 0.7, m.y()));
      break;
    case TGlyph::ChevronDown:
    case TGlyph::ChevronUp: {
      // y grows downwards, so s = 1 puts the tip below the two ends and s = -1 turns the same
      // shape over.
      const qreal s = glyph == TGlyph::ChevronDown ? 1 : -1;
      p.drawPolyline(QPolygonF({QPointF(m.x() - h * 0.7, m.y() - s * h * 0.35),
                                QPointF(m.x(), m.y() + s * h * 0.35),
                                QPointF(m.x() + h * 0.7, m.y() - s * h * 0.35)}));
      break;
    }
    case TGlyph::Equals:
      p.drawLine(QPointF(m.x() - h * 0.7, m.y() - h * 0.3),
                 QPointF(m.x() + h * 0.7, m.y() - h * 0.3));
      p.drawLine(QPointF(m.x() - h * 0.7, m.y() + h * 0.3),
                 QPointF(m.x() + h * 0.7, m.y() + h * 0.3));
      break;
  }
  p.restore();
}

QString StyleSheet() { return StyleSheet(Colors()); }

QString StyleSheet(const TSkinColors& c) {
  auto rgb = [](const QColor& q) { return q.name(QColor::HexRgb); };
  // The multi-argument arg() fills placeholders by rank, not by number: the first value goes to
  // the lowest number present, the second to the next. No %8 is used, so the eighth value,
  // HoverBottom, lands in %9, Accent in %10 and Frame in %11. Bringing in %8 or dropping a number
  // shifts every value after it, so the values and the distinct numbers must be changed together.
  return QStringLiteral(R"(
QMenu { background: %1; border: 1px solid %2; padding: 5px 0px;
        font-family: "DejaVu Sans"; font-size: 12px; color: %3; }
QMenu::item { padding: 5px 26px 5px 28px; border-radius: 4px; margin: 0px 5px; }
QMenu::item:selected { background: %4; color: %3; }
QMenu::item:disabled { color: %5; }
QMenu::separator { height: 1px; background: %6; margin: 5px 12px; }
QMenu::right-arrow { width: 8px; height: 8px; }
QScrollBar:vertical { background: %7; width: 15px; margin: 0px; border: none; }
QScrollBar:horizontal { background: %7; height: 15px; margin: 0px; border: none; }
QScrollBar::handle { background: %6; border: 1px solid %2; border-radius: 5px; }
QScrollBar::handle:vertical { min-height: 28px; margin: 2px 2px; }
QScrollBar::handle:horizontal { min-width: 28px; margin: 2px 2px; }
QScrollBar::handle:hover { background: %10; border-color: %10; }
QScrollBar::handle:pressed { background: %4; border-color: %10; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QLineEdit { background: white; border: 1px solid %2; border-radius: 6px; padding: 0px 6px;
            font-family: "DejaVu Sans"; font-size: 16px; color: %3;
            selection-background-color: %4; selection-color: %3; }
QLineEdit:focus { border: 1px solid %10; }
QComboBox#InputComboBox { background: white; border: 1px solid %2; border-radius: 6px; padding: 0px;
            font-family: "DejaVu Sans"; font-size: 16px; color: %3; }
QComboBox#InputComboBox:focus { border: 1px solid %10; }
QComboBox#InputComboBox::drop-down { subcontrol-origin: border; subcontrol-position: top right; width: 28px;
            border: none; }
QComboBox#InputComboBox::down-arrow { image: none; width: 0px; height: 0px; }
QComboBox#InputComboBox QLineEdit { border: none; background: transparent; padding: 0px 2px; font-size: 16px; }
QComboBox#InputComboBox QAbstractItemView { font-size: 15px; padding: 3px; border: 1px solid %2; }
QComboBox#InputComboBox QAbstractItemView::item { min-height: 24px; padding: 0px 6px; border-radius: 4px; }
QComboBox#InputComboBox QAbstractItemView::item:selected { background: %4; color: %3; }
QWidget#InfoPanel QTextBrowser { background: white; border: 1px solid %6; font-family: "DejaVu Sans";
            font-size: 12px; color: %3; padding: 4px 28px 4px 6px; }
QWidget#InfoPanel QToolButton { background: %1; border: 1px solid %2; border-radius: 4px; color: %3;
            font-family: "DejaVu Sans"; font-size: 11px; font-weight: bold; }
QWidget#InfoPanel QToolButton:hover { background: %9; border-color: %10; }
QComboBox#solvingmodecombobox { combobox-popup: 0; }
QListView#HistoryList { background: white; border: 1px solid %6; border-radius: 6px; outline: none;
            font-family: "DejaVu Sans"; font-size: 13px; color: %3; padding: 3px; }
QListView#HistoryList::item { min-height: 22px; padding: 0px 6px; border-radius: 4px; }
QListView#HistoryList::item:hover { background: %9; }
QListView#HistoryList::item:selected { background: %4; color: %3; }
QListView#HistoryList:focus { border: 1px solid %10; }
QComboBox QAbstractItemView { background: %1; border: 1px solid %2; outline: none;
            font-family: "DejaVu Sans"; font-size: 12px; color: %3; padding: 3px;
            selection-background-color: %4; selection-color: %3; }
QToolTip { background: %1; color: %3; border: 1px solid %2; padding: 3px 5px;
           font-family: "DejaVu Sans"; font-size: 11px; }
QMessageBox { background: %11; font-family: "DejaVu Sans"; font-size: 12px; }
)")
      .arg(rgb(c.MenuBack), rgb(c.FrameEdge), rgb(c.Text), rgb(c.MenuHighlight),
           rgb(c.DisabledText), rgb(c.TrayEdge), rgb(c.Tray), rgb(c.HoverBottom), rgb(c.Accent),
           rgb(c.Frame));
}

// Paints a white disc with a plus sign in the designed accent; it does not look up a window's
// palette, so a tint leaves it alone.
QCursor SelectionCursor() {
  QPixmap pixmap(24, 24);
  // A new pixmap holds undefined pixels, so it is cleared before the first stroke.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(4.5, 4.5, 15, 15));
  p.setPen(QPen(Colors().Accent, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
  p.drawLine(QPointF(12, 8.5), QPointF(12, 15.5));
  // Painting has to be finished before the pixmap is handed on to the cursor.
  p.end();
  // The hot spot is the centre of the 24 by 24 picture, where the two strokes of the plus cross.
  return QCursor(pixmap, 12, 12);
}

}  // namespace tavrimesh::skin
