/*
 * Turns the keypad tables into button widgets and paints their faces and labels. Creation looks
 * each record up by name, because a widget refers to the table's own row, and sets the face inside
 * the record's cell. On painting, the face and ink follow the button's state and action, while the
 * label is chosen by name: a row of the label table, else the text the button types, without its
 * empty brackets. Sizes are worked out from the rectangle at hand on each paint; what is kept
 * between paints is the word list behind the small keys' common font.
 */
#include "app/input/keypad_buttons.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tavrimesh {
namespace {

enum class TLabelKind { Text, Power, Root, Fraction, Mixed, Backspace, Answer, Check };
using enum TLabelKind;

// How a button is labelled. Buttons without a row show the text they type.
struct TLabelRow {
  std::string_view Name;
  TLabelKind Kind;
  std::u16string_view Main;
  std::u16string_view Small = {};  // exponent, root index, denominator
};

// Rows are found by Name, so their order is free, but a Name must match the keypad tables exactly.
// A button whose row is not found falls back to the text it types: tan instead of tg.
constexpr TLabelRow kLabels[] = {
    {"mixed_fraction_button", Mixed, u"a", u"b"},
    {"fraction_bar_button", Fraction, u"a", u"b"},
    {"multiplication_button", Text, u"×"},
    {"division_button", Text, u"÷"},
    {"minus_button", Text, u"−"},
    {"brackets_button", Text, u"( )"},
    {"sqrt_button", Root, u"x"},
    {"backspace_button", Backspace, {}},
    {"sqr_button", Power, u"x", u"2"},
    {"cube_button", Power, u"x", u"3"},
    {"answer_button", Answer, {}},
    {"check_button", Check, {}},
    {"asin_button", Text, u"arcsin"},
    {"sinh_button", Text, u"sh"},
    {"asinh_button", Text, u"arsh"},
    {"acos_button", Text, u"arccos"},
    {"cosh_button", Text, u"ch"},
    {"acosh_button", Text, u"arch"},
    {"tan_button", Text, u"tg"},
    {"atan_button", Text, u"arctg"},
    {"tanh_button", Text, u"th"},
    {"atanh_button", Text, u"arth"},
    {"actg_button", Text, u"arcctg"},
    {"ctgh_button", Text, u"cth"},
    {"actgh_button", Text, u"arcth"},
    {"asec_button", Text, u"arcsec"},
    {"asech_button", Text, u"arsech"},
    {"csc_button", Text, u"csc"},
    {"acsc_button", Text, u"arccsc"},
    {"acsch_button", Text, u"arcsch"},
    {"frac_button", Text, u"{x}"},
    {"exponentation_button", Power, u"x", u"y"},
    {"factorial_button", Text, u"n!"},
    {"double_factorial_button", Text, u"n!!"},
    {"little_sqrt_button", Root, u"x"},
    {"cube_root_button", Root, u"x", u"3"},
    {"nth_root_button", Root, u"x", u"n"},
    {"pi_button", Text, u"π"},
    {"abs_button", Text, u"|x|"},
    {"reciprocal_button", Fraction, u"1", u"x"},
    {"power_of_ten_button", Power, u"10", u"x"},
    {"little_help_button", Text, u"?"},
};

// Cells the face covers, across.
int SpanOf(std::string_view name) {
  // Counted in cells. Zero covers columns 0 and 1, as the next key in its row stands in column 2;
  // the brackets button covers the cells of the two single brackets.
  return name == "zero_button" || name == kBracketsButtonName ? 2 : 1;
}

QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// Null is an ordinary result: the caller then takes the label from the text the button types.
const TLabelRow* LabelOf(std::string_view name) {
  for (const TLabelRow& row : kLabels)
    if (row.Name == name) return &row;
  return nullptr;
}

// A font of the given pixel size, smaller when `text` would not fit `width`.
QFont FittingFont(qreal px, bool bold, const QString& text, qreal width) {
  QFont f = skin::InterfaceFont(std::max(6, int(px)), bold);
  const qreal w = QFontMetricsF(f).horizontalAdvance(text);
  // Width is taken as proportional to size: at 20 pixels a text 60 wide in a room of 45 drops to
  // 15. The floor of 6 wins over the fit, so a very long text can still stick out. An empty text
  // has width 0 and must not reach the division.
  if (w > width && w > 0) f.setPixelSize(std::max(6, int(px * width / w)));
  return f;
}

// Never smaller than this, however low the window: a pupil still reads it.
constexpr int kMinSmallLabelPixels = 8;

// One font for every worded label of the small keys (sin, arcsech, round, ...): as high as
// the key allows, at least kMinSmallLabelPixels, narrowed rather than shrunk until the
// longest word fits.
QFont SmallLabelFont(const QRectF& r) {
  // Filled on the first call and kept, since the tables are constants. Powers, roots and the
  // fraction have no say in the common size, as they are not plain words.
  static QStringList words;
  if (words.isEmpty()) {
    for (const TKeypadButton& b : KeypadButtons(bgtSmall)) {
      const TLabelRow* row = LabelOf(b.Name);
      if (row && row->Kind != Text) continue;
      QString main = row ? Q(row->Main) : Q(b.Text);
      if (!row && main.endsWith(QStringLiteral("()"))) main.chop(2);
      words << main;
    }
  }
  const int px = std::max(kMinSmallLabelPixels, int(r.height() * 0.66));
  QFont f = skin::InterfaceFont(px, false);
  const qreal room = r.width() * 0.92;
  auto widest = [](const QFont& font) {
    const QFontMetricsF m(font);
    qreal w = 0;
    for (const QString& word : words) w = std::max(w, m.horizontalAdvance(word));
    return w;
  };
  qreal w = widest(f);
  if (w > room) {
    // Stretch is a percentage and goes no lower than 70. In a room of 33 a word 40 wide gets 82;
    // one 60 wide would need 55, gets 70 and is still about 42 wide, so only then is the pixel
    // size reduced as well. The width has to be measured again in between, because the second
    // ratio applies to the narrowed font.
    f.setStretch(std::max(70, int(100 * room / w)));
    w = widest(f);
    if (w > room) f.setPixelSize(std::max(kMinSmallLabelPixels, int(px * room / w)));
  }
  return f;
}

void DrawPower(QPainter& p, const QRectF& r, qreal px, const QString& base, const QString& exp) {
  const QFont big = skin::InterfaceFont(int(px)),
              small = skin::InterfaceFont(std::max(6, int(std::lround(px * 0.72))));
  const QFontMetricsF fb(big), fs(small);
  const qreal w = fb.horizontalAdvance(base) + fs.horizontalAdvance(exp) + 1;
  // Base and exponent are centred as one strip with a pixel between them. Half the capital height
  // below the centre is the baseline that makes the base look centred; the exponent's baseline is
  // lifted from there by 0.62 of that height.
  const qreal x = r.center().x() - w / 2, baseline = r.center().y() + fb.capHeight() / 2;
  p.setFont(big);
  p.drawText(QPointF(x, baseline), base);
  p.setFont(small);
  p.drawText(QPointF(x + fb.horizontalAdvance(base) + 1, baseline - fb.capHeight() * 0.62), exp);
}

void DrawRoot(QPainter& p, const QRectF& r, qreal px, const QString& radicand,
              const QString& index) {
  const QFont f = skin::InterfaceFont(int(px)),
              small = skin::InterfaceFont(std::max(7, int(px * 0.5)));
  const QFontMetricsF fm(f);
  // The sign's height comes from the x-height, as the radicand is a lower-case x, and the tick's
  // width from the sign's height, so the proportions hold at any scale. An x-height of 10 gives a
  // sign 19 high with a tick 10.45 wide.
  const qreal tw = fm.horizontalAdvance(radicand), h = fm.xHeight() * 1.9, tick = h * 0.55;
  const qreal w = tick + tw + 3, x = r.center().x() - w / 2;
  const qreal bottom = r.center().y() + h / 2, top = bottom - h;
  QPainterPath path;
  path.moveTo(x - tick * 0.25, bottom - h * 0.35);
  path.lineTo(x + tick * 0.2, bottom - h * 0.45);
  path.lineTo(x + tick * 0.55, bottom);
  path.lineTo(x + tick, top);
  path.lineTo(x + w, top);
  // The thick round pen is for the stroke alone; the restore gives the caller's pen back before
  // the text is drawn.
  p.save();
  p.setPen(QPen(p.pen().color(), std::max<qreal>(1, px / 12), Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.restore();
  p.setFont(f);
  p.drawText(QPointF(x + tick + 1.5, bottom - 0.5), radicand);
  if (!index.isEmpty()) {
    p.setFont(small);
    p.drawText(QPointF(x - tick * 0.4, bottom - h * 0.5), index);
  }
}

// Numerator over denominator, optionally after a whole part.
void DrawFraction(QPainter& p, const QRectF& r, qreal px, const QString& whole, const QString& num,
                  const QString& den) {
  const QFont big = skin::InterfaceFont(int(px)),
              small = skin::InterfaceFont(std::max(6, int(px * 0.6)));
  const QFontMetricsF fb(big), fs(small);
  const qreal fw = std::max(fs.horizontalAdvance(num), fs.horizontalAdvance(den)) + 2;
  // Without a whole part this width is 0, gap included, so the fraction alone is centred. The
  // column is 2 pixels wider than the longer of numerator and denominator, and the bar spans all
  // of it.
  const qreal ww = whole.isEmpty() ? 0 : fb.horizontalAdvance(whole) + 2;
  const qreal x = r.center().x() - (ww + fw) / 2, m = r.center().y();
  if (!whole.isEmpty()) {
    p.setFont(big);
    p.drawText(QPointF(x, m + fb.capHeight() / 2), whole);
  }
  p.setFont(small);
  const qreal fx = x + ww;
  p.drawText(QPointF(fx + (fw - fs.horizontalAdvance(num)) / 2, m - 1.5), num);
  p.drawText(QPointF(fx + (fw - fs.horizontalAdvance(den)) / 2, m + fs.capHeight() + 1.5), den);
  p.save();
  p.setPen(QPen(p.pen().color(), std::max<qreal>(1, px / 14)));
  p.drawLine(QPointF(fx, m), QPointF(fx + fw, m));
  p.restore();
}

// An arrow-shaped key with a cross in it.
void DrawBackspace(QPainter& p, const QRectF& r, qreal px) {
  const qreal h = px * 0.9, w = h * 1.5;
  const QPointF c = r.center();
  const qreal l = c.x() - w / 2, t = c.y() - h / 2;
  QPainterPath path;
  path.moveTo(l, c.y());
  path.lineTo(l + h * 0.5, t);
  path.lineTo(l + w, t);
  path.lineTo(l + w, t + h);
  path.lineTo(l + h * 0.5, t + h);
  path.closeSubpath();
  p.save();
  p.setPen(QPen(p.pen().color(), std::max<qreal>(1.2, px / 12), Qt::SolidLine, Qt::RoundCap,
                Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  // The cross belongs in the middle of the square part right of the point, drawn slightly to the
  // left. For px 20 the key is 18 high and 27 wide, the point takes 9, and the cross is centred at
  // l + 17.28 with arms of 3.6.
  const qreal k = h * 0.2, cx = l + h * 0.5 + (w - h * 0.5) / 2 - k * 0.2;
  p.drawLine(QPointF(cx - k, c.y() - k), QPointF(cx + k, c.y() + k));
  p.drawLine(QPointF(cx + k, c.y() - k), QPointF(cx - k, c.y() + k));
  p.restore();
}

}  // namespace

// The argument must be a row of the keypad tables or live as long as the widget: only a reference
// is kept, so a temporary copy would leave it dangling.
TKeypadButtonWidget::TKeypadButtonWidget(QWidget* parent, const TKeypadButton& button)
    : TSkinButton(parent, QString::fromLatin1(button.Name.data(), qsizetype(button.Name.size())),
                  TKind::Face),
      FButton(button) {}

void TKeypadButtonWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const skin::TFaceState state = State();
  const QRectF r = rect();
  // A face 50 high would get 8.3 and is held to 6; one 17 high gets 2.8.
  const qreal radius = std::clamp<qreal>(height() / 6.0, 2, 6);
  const auto& c = skin::ColorsOf(this);
  // A disabled answer key takes the ordinary face, which is why the ink below tests for Disabled
  // before it picks white.
  if (FButton.Action == kaAnswer && state != skin::TFaceState::Disabled)
    skin::DrawAccentFace(p, c, r, state, radius);
  else
    skin::DrawButtonFace(p, c, r, state, radius);
  QColor ink = state == skin::TFaceState::Disabled ? c.DisabledText
               : FButton.Action == kaAnswer        ? QColor(Qt::white)
                                                   : c.Text;
  QRectF label = r.adjusted(2, 1, -2, 0);
  // The label moves down a pixel with the pressed face.
  if (state == skin::TFaceState::Pressed) label.translate(0, 1);
  if (FButton.Action == kaAnswer && !text().isEmpty()) {
    // The answer key solves; its face says so, unlike the "=" key that types.
    p.setPen(ink);
    p.setFont(FittingFont(label.height() * 0.34, true, text(), label.width() * 0.8));
    p.drawText(label, Qt::AlignCenter, text());
  } else {
    DrawKeypadLabel(p, FButton.Name, label, ink);
  }
  if (hasFocus()) DrawFocusRing(p, *this, r, radius);
}

QFont SmallKeyLabelFont(const QRectF& r) { return SmallLabelFont(r); }

void DrawKeypadLabel(QPainter& p, std::string_view name, const QRectF& r, const QColor& ink) {
  // The button comes back as an address inside its table, and the test below recognises the big
  // group by that address. A small button drawn into a rectangle higher than 30 is lettered as a
  // big one too. A name with neither button nor label row draws an empty text.
  const TKeypadButton* button = FindKeypadButton(name);
  const TLabelRow* row = LabelOf(name);
  // Big buttons carry digits and signs; the small ones a word or a short formula.
  const bool big =
      r.height() > 30 || (button && KeypadButtons(bgtBig).data() <= button &&
                          button < KeypadButtons(bgtBig).data() + KeypadButtons(bgtBig).size());
  const qreal px =
      big ? r.height() * 0.46 : std::max<qreal>(kMinSmallLabelPixels, r.height() * 0.66);
  p.save();
  p.setPen(ink);
  const TLabelKind kind = row ? row->Kind : Text;
  QString main = row ? Q(row->Main) : button ? Q(button->Text) : QString();
  if (!row && main.endsWith(QStringLiteral("()"))) main.chop(2);  // a function by its name
  const QString small = row ? Q(row->Small) : QString();
  switch (kind) {
    case Text: {
      const bool digit = main.size() == 1 && main[0].isDigit();
      // Small keys share one font, so sin and arcsech come out equally high. Big keys fit each
      // label for itself, a lone digit starting 8% larger.
      p.setFont(big ? FittingFont(digit ? px * 1.08 : px, big, main, r.width() * 0.88)
                    : SmallLabelFont(r));
      p.drawText(r, Qt::AlignCenter, main);
      break;
    }
    case Power:
      DrawPower(p, r, px, main, small);
      break;
    case Root:
      DrawRoot(p, r, px, main, small);
      break;
    case Fraction:
      if (big) {
        DrawFraction(p, r, px, {}, main, small);
      } else {  // too low for a stacked fraction: written on one line
        const QString text = main + u'/' + small;
        p.setFont(FittingFont(px, false, text, r.width() * 0.88));
        p.drawText(r, Qt::AlignCenter, text);
      }
      break;
    case Mixed:
      // A label row has room for two letters, the whole part and the numerator, so the denominator
      // is supplied here. Three parts need more width, hence the smaller size.
      DrawFraction(p, r, px * 0.9, main, small, QStringLiteral("c"));
      break;
    case Backspace:
      DrawBackspace(p, r, px);
      break;
    case Answer: {
      const qreal s = r.height() * 0.42;
      skin::DrawGlyph(p, skin::TGlyph::Equals,
                      QRectF(r.center().x() - s / 2, r.center().y() - s / 2, s, s), ink);
      break;
    }
    case Check: {
      // a tick: the solution check
      const qreal s = r.height() * 0.40;
      const QPointF c = r.center();
      QPainterPath tick;
      tick.moveTo(c.x() - s * 0.55, c.y());
      tick.lineTo(c.x() - s * 0.15, c.y() + s * 0.42);
      tick.lineTo(c.x() + s * 0.6, c.y() - s * 0.45);
      // White ink is kept as it is; with any other ink the tick is green.
      p.setPen(QPen(ink == Qt::white ? ink : QColor(0, 140, 0), std::max<qreal>(2, s / 6),
                    Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPath(tick);
      break;
    }
  }
  p.restore();
}

std::vector<TKeypadButtonWidget*> CreateButtons(const TButtonVariablesArray& array,
                                                QWidget* parent) {
  const TButtonGroupLayout& l = GroupLayout(array.ButtonsGroupType());
  const bool big = array.ButtonsGroupType() == bgtBig;
  // The face inside its cell: a gap all round, so neighbouring faces do not touch.
  const int gapX = 3, gapY = big ? 3 : 2;
  std::vector<TKeypadButtonWidget*> buttons;
  for (const TButtonVariablesRecord& r : array.Records()) {
    // The record carries only the name, so the table row with the action and text is looked up
    // again. A record whose name is in no table gets no widget, and the result is then shorter
    // than the array.
    const std::string name = r.SkinDataName.toStdString();
    const TKeypadButton* model = FindKeypadButton(name);
    if (!model) continue;
    auto* b = new TKeypadButtonWidget(parent, *model);
    const int span = SpanOf(model->Name);
    // A wide face also swallows the gap between its cells. Zero, at row 3 and column 0 of the big
    // group, lies at (3, 171) and is 2 * 57 - 6 = 108 wide and 50 high; a small face is 40 by 17.
    b->setGeometry(r.Position.x() + gapX, r.Position.y() + gapY, span * l.LeftFromRow - 2 * gapX,
                   l.TopFromColumn - 2 * gapY);
    b->setToolTip(r.Hint);
    // It lies over the two single brackets and is created after them, so if shown it would cover
    // both and take their clicks.
    if (model->Name == kBracketsButtonName) b->hide();
    if (model->Action == kaNone) b->setEnabled(false);
    buttons.push_back(b);
  }
  return buttons;
}

}  // namespace tavrimesh
