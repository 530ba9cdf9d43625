#include "app/skin/skin.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace tavrimesh::skin {
namespace {

// Every placeholder of the style sheet gets the colour meant for it: hover, focus and the
// message box each show their own field of the palette, and none is left unfilled.
TEST(Skin, TheStyleSheetPutsEachColourInItsPlace) {
  TSkinColors c = Colors();
  c.HoverBottom = QColor(0x11, 0x22, 0x33);
  c.Accent = QColor(0x44, 0x55, 0x66);
  c.Frame = QColor(0x77, 0x88, 0x99);
  c.FaceBottom = QColor(0xaa, 0xbb, 0xcc);
  const QString sheet = StyleSheet(c);
  EXPECT_FALSE(sheet.contains(QRegularExpression(QStringLiteral("%\\d"))));
  EXPECT_TRUE(
      sheet.contains(QStringLiteral("QListView#HistoryList::item:hover { background: #112233; }")));
  EXPECT_TRUE(sheet.contains(QStringLiteral("QLineEdit:focus { border: 1px solid #445566; }")));
  EXPECT_TRUE(sheet.contains(QStringLiteral("QMessageBox { background: #778899;")));
  EXPECT_FALSE(sheet.contains(QStringLiteral("#aabbcc")));
}

}  // namespace
}  // namespace tavrimesh::skin
