#include "output/qt/qt_canvas.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QTemporaryDir>

#include "output/expr_builder.h"
#include "output/formula_text.h"
#include "output/qt/sample_formulas.h"

namespace tavrimesh {
namespace {

TFont Face(const char16_t* name, int height, TFontStyles style = 0) {
  TFont f;
  f.Name = name;
  f.Height = height;
  f.Style = style;
  return f;
}

TEST(QtCanvas, DesignFacesResolveToTheBundledFamilies) {
  struct Case {
    const char16_t* name;
    const char* family;
  } cases[] = {{u"Times New Roman", "Liberation Serif"},
               {u"Courier New", "Liberation Mono"},
               {u"Verdana", "DejaVu Sans"},
               {u"Tahoma", "DejaVu Sans"}};
  for (const Case& c : cases) {
    QFontInfo info(MakeQFont(Face(c.name, 20)));
    EXPECT_EQ(info.family().toStdString(), c.family);
  }
}

TEST(QtCanvas, FontHeightIsTheLineHeight) {
  QImage image(10, 10, QImage::Format_RGB32);
  TQtCanvas canvas(image);
  for (int h : {9, 13, 20, 32, 57}) {
    canvas.SetFont(Face(u"Times New Roman", h));
    TTextMetric m = canvas.TextMetric();
    EXPECT_EQ(m.Height, h);
    EXPECT_EQ(canvas.TextHeight(u"Ag"), h);
    QFontMetricsF real(MakeQFont(Face(u"Times New Roman", h)), &image);
    // Qt sizes the em in whole pixels, so the real line height is within half a pixel.
    EXPECT_NEAR(real.ascent() + real.descent(), h, 0.6) << h;
  }
}

TEST(QtCanvas, MetricsOfTheBundledSerif) {
  QImage image(10, 10, QImage::Format_RGB32);
  TQtCanvas canvas(image);
  canvas.SetFont(Face(u"Times New Roman", 20));
  EXPECT_EQ(canvas.DpiX(), 96);
  EXPECT_EQ(canvas.GlyphBlackBox(u'_').BlackBoxY, 1);  // WY of a 20-pixel formula
  EXPECT_GT(canvas.TextWidth(u"mmm"), canvas.TextWidth(u"iii"));
  canvas.SetFont(Face(u"Times New Roman", 40, fsItalic));
  TABCWidths f = canvas.CharWidths(u'f');
  EXPECT_LT(f.C, 0);  // the italic f reaches right beyond its advance
  EXPECT_EQ(f.A + f.B + f.C, canvas.TextWidth(u"f"));
}

// On the bundled faces, with their outlines falling on pixels differently at each size, the
// line thickness, the room around each sign and the width of a formula grow with the font
// and never shrink (cell sizes 16 to 22 are font heights 17 to 23 on the sheet).
TEST(QtCanvas, FormulaUnitsAndSignSpacingNeverShrinkAsTheFontGrows) {
  QImage image(10, 10, QImage::Format_RGB32);
  TQtCanvas canvas(image);
  for (const char16_t* face : {u"Verdana", u"Times New Roman", u"Courier New"}) {
    int thickness = 0, room = 0, width = 0;
    for (int h = 12; h <= 48; ++h) {
      SCOPED_TRACE(ToUtf8(face) + " " + std::to_string(h));
      PExpr e = BuildFormula(u"a+b-c=d*+e");
      e->SetFont(Face(face, h));
      e->SetCanvas(&canvas);
      auto* chain = dynamic_cast<TExprChain*>(e.get());
      ASSERT_NE(chain, nullptr);
      auto* plus = dynamic_cast<TExprSign*>(chain->Son()->Next());
      ASSERT_NE(plus, nullptr);
      EXPECT_GE(e->WY(), thickness);
      EXPECT_GE(plus->SideSpace(), room);
      const int w = e->Width();
      EXPECT_GE(w, width);
      thickness = e->WY(), room = plus->SideSpace(), width = w;
    }
  }
}

TEST(QtCanvas, ModelColoursAreBlueGreenRed) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    TQtCanvas canvas(image);
    canvas.FillRect(0, 0, 10, 10, clRed);
    canvas.FillRect(10, 0, 20, 10, clBlue);
  }
  EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(12, 2), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(2, 12), QColor(255, 255, 255));
}

TEST(QtCanvas, FormulaTextPaintsInItsColour) {
  PExpr e = BuildFormula(u"x+1");
  e->SetColor(clRed);
  QImage image = RenderFormula(*e);
  int reddish = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      QColor c = image.pixelColor(x, y);
      if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++reddish;
      EXPECT_FALSE(c.blue() > 200 && c.red() < 80) << x << "," << y;
    }
  EXPECT_GT(reddish, 10);
}

TEST(QtCanvas, SampleFormulasRenderToPictures) {
  QTemporaryDir dir;
  for (const auto& sample : SampleFormulas()) {
    SCOPED_TRACE(sample.Markup);
    PExpr e = BuildFormula(FromUtf8(sample.Markup));
    TFont font;
    font.Height = 32;
    e->SetFont(font);
    QImage image = RenderFormula(*e);
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);
    EXPECT_TRUE(image.save(dir.filePath(QString(sample.Name) + ".png")));
  }
}

}  // namespace
}  // namespace tavrimesh

namespace tavrimesh {
namespace {

// Texts keep their shapes after the first time: every drawing must look exactly as the
// painter draws the text itself, at one and at two device pixels per pixel, at whole and
// at odd positions, the second time as the first.
TEST(QtCanvas, TextDrawnAgainLooksAsThePainterDrawsIt) {
  const char16_t* texts[] = {
      u"1234567890", u"x+y",         u"\u2212",
      u"\u00B7",     u"\u2248",      u"\u221A",
      u"sin",        u"AVAWfi",      u"\u0440\u0435\u0448\u0435\u043D\u0438\u0435",
      u"2,5:0,25",   u"\u221E\u03C0"};
  const TFont faces[] = {Face(u"Times New Roman", 20), Face(u"Times New Roman", 33, fsItalic),
                         Face(u"Courier New", 17, fsBold), Face(u"Verdana", 14)};
  for (const double ratio : {1.0, 2.0})
    for (const TFont& face : faces)
      for (const char16_t* text : texts) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString() + " " + std::to_string(ratio));
        auto blank = [&] {
          QImage image(static_cast<int>(320 * ratio), static_cast<int>(60 * ratio),
                       QImage::Format_RGB32);
          image.fill(Qt::white);
          image.setDevicePixelRatio(ratio);
          return image;
        };
        QImage drawn = blank(), expected = blank();
        {
          TQtCanvas canvas(drawn);
          canvas.SetFont(face);
          canvas.TextOut(3, 5, text);
          canvas.TextOut(150, 28, text);  // shaped already
        }
        {
          expected.setDotsPerMeterX(3780);
          expected.setDotsPerMeterY(3780);
          QPainter painter(&expected);
          painter.setRenderHint(QPainter::Antialiasing, true);
          painter.setRenderHint(QPainter::TextAntialiasing, true);
          const QFont font = MakeQFont(face);
          painter.setFont(font);
          painter.setPen(Qt::black);
          const double baseline = std::lround(QFontMetricsF(font, &expected).ascent());
          const QString s = QString::fromUtf16(text);
          painter.drawText(QPointF(3, 5 + baseline), s);
          painter.drawText(QPointF(150, 28 + baseline), s);
        }
        EXPECT_TRUE(drawn == expected);
      }
}

}  // namespace
}  // namespace tavrimesh
