// Until the typeset graphic result is wired in, a result is laid out as the lines of the text
// solution, each drawn as a picture.
#include "app/calc_render.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <vector>

#include "app/paper_sheet.h"
#include "engine/math_engine.h"
#include "output/text_result.h"

namespace tavrimesh {

struct TRendering {
  TGraphicOptions Options;
  std::vector<std::pair<QImage, QString>> Lines;
};

// Deleting needs the complete type, so it is done here, where TRendering is defined.
void TRenderingDeleter::operator()(TRendering* r) const { delete r; }

const TGraphicOptions& RenderingOptions(const TRendering& r) { return r.Options; }

namespace {

QImage TextLine(const QString& text, const TGraphicOptions& o) {
  QFont font(QStringLiteral("DejaVu Sans"));
  // Never below 6 pixels: a FontHeight of 20 gives 16, one of 8 gives 6.
  font.setPixelSize(std::max(o.FontHeight - 4, 6));
  const QFontMetrics m(font);
  // The 2 extra pixels leave a column on each side of the text, which is drawn from x = 1; the
  // floor of 1 covers text with no advance.
  QImage img(std::max(m.horizontalAdvance(text), 1) + 2, m.height(), QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setFont(font);
  p.setPen(QColor(0, 0, 160));
  // drawText takes the baseline, so the ascent puts the top of the line at row 0.
  p.drawText(1, m.ascent(), text);
  return img;
}

}  // namespace

PRendering BuildRendering(TMathEngine* engine, TTextResult* text, const TGraphicOptions& options,
                          bool calcError) {
  PRendering r(new TRendering);
  r->Options = options;
  std::vector<u16> lines;
  if (calcError || !text) {
    if (text) lines.push_back(text->GetGlobalErrorMsg(geExceptionDuringCalculating));
    else lines.push_back(u"Во время вычисления произошла ошибка");
  } else {
    for (const u16& item : text->GetFullSolution()) {
      // An item may hold several lines (an input error's message and hint).
      std::size_t start = 0;
      while (true) {
        // For "a\r\nb" end is 1, so "a" is stored and start becomes 3; the next search finds
        // nothing and stores "b".
        auto end = item.find(u"\r\n", start);
        lines.push_back(item.substr(start, end == u16::npos ? u16::npos : end - start));
        if (end == u16::npos) break;
        start = end + 2;
      }
    }
  }
  for (const u16& l : lines) {
    // An abort takes effect between lines and still returns a rendering, with only the lines drawn
    // so far; only Aborted() tells it from a full one.
    if (engine && engine->Aborted()) break;
    const QString s = QString::fromStdU16String(l);
    if (s.trimmed().isEmpty()) continue;
    r->Lines.emplace_back(TextLine(s, options), s);
  }
  return r;
}

void PresentRendering(TPaperSheet& sheet, const TRendering& r, TMathEngine*, TTextResult*, bool) {
  sheet.Clear();
  for (const auto& [image, text] : r.Lines)
    sheet.Item().Add(image, text, false, MakeMargins(0, 50, 0, 0), false, true, false);
  sheet.RePrintAll();
  sheet.RefreshPageCount();
}

}  // namespace tavrimesh
