// The window's own look: one palette, the bundled interface face, button faces and glyphs
// drawn in code (crisp at any scale), and the style sheet of the stock Qt controls.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

class QWidget;

namespace tavrimesh::skin {

// Frame, buttons and menus share one hue; the sheet keeps its own fixed colours.
struct TSkinColors {
  QColor Frame, FrameEdge, FrameLight;   // window body and its outline
  QColor TitleTop, TitleBottom;          // title bar gradient
  QColor Tray, TrayEdge;                 // recessed areas (keypad, solution frame)
  QColor FaceTop, FaceBottom, FaceEdge;  // a button at rest
  QColor HoverTop, HoverBottom;          // under the pointer
  QColor PressedTop, PressedBottom;      // held down or checked
  QColor Disabled, DisabledText;
  QColor Text, TextSoft;       // labels, captions
  QColor Accent, AccentLight;  // pressed edges, focus, selection
  QColor MenuBack, MenuHighlight;
};
// The designed, untinted palette.
const TSkinColors& Colors();

// A window that carries its own (re-tinted) palette; its children paint with it.
class TSkinOwner {
 public:
  virtual ~TSkinOwner() = default;
  virtual const TSkinColors& SkinColors() const = 0;
};
// The palette of the nearest owner among `w` and its parents; else the designed one.
const TSkinColors& ColorsOf(const QWidget* w);

// The palette as a picture, one pixel per colour in field order, and back: the colour
// slider re-tints this picture.
QImage PalettePicture(const TSkinColors& c);
TSkinColors ColorsFromPalette(const QImage& picture);

enum class TFaceState { Normal, Hover, Pressed, Disabled };

// The interface face (DejaVu Sans, bundled) at a pixel size.
QFont InterfaceFont(int pixelSize, bool bold = false);

// A rounded button face: vertical gradient, one-pixel darker edge.
void DrawButtonFace(QPainter& p, const TSkinColors& c, const QRectF& r, TFaceState state,
                    qreal radius = 5);
void DrawButtonFace(QPainter& p, const QRectF& r, TFaceState state, qreal radius = 5);
// The face of the one button that stands out (the answer button): in the accent colour.
void DrawAccentFace(QPainter& p, const TSkinColors& c, const QRectF& r, TFaceState state,
                    qreal radius = 5);
// A recessed rounded area with a soft inner shadow along its top.
void DrawTray(QPainter& p, const TSkinColors& c, const QRectF& r, qreal radius = 6);
void DrawTray(QPainter& p, const QRectF& r, qreal radius = 6);

// Small pictures drawn in code; `r` is the glyph's box, `c` its colour.
enum class TGlyph {
  None,
  Minimize,
  Maximize,
  Restore,
  Close,
  Plus,
  Minus,
  ChevronDown,
  ChevronUp,
  Clear,
  Equals
};
void DrawGlyph(QPainter& p, TGlyph glyph, const QRectF& r, const QColor& c);

// Style sheet of the stock controls: menus, scroll bars, the input edit, the drop-down
// list, tooltips and message boxes.
QString StyleSheet(const TSkinColors& c);
QString StyleSheet();

// The pointer shown over a solution line that opens or closes: a hand with a plus sign.
QCursor SelectionCursor();

}  // namespace tavrimesh::skin
