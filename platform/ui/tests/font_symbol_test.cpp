/*
 * Checks that the symbol font loads under its own name and has a distinct, non-empty glyph for
 * each code in SymbolCodes. The tests read outlines through SymbolRawFont, which needs the Qt
 * application to exist first.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QPainterPath>
#include <QRawFont>
#include <algorithm>
#include <map>
#include <string>

#include "platform/ui/symbolfont.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

// Every code the program draws in the symbol font.
std::string SymbolCodes() {
  // No code may appear twice, or GlyphsAreAllDifferent would compare a glyph with itself and fail.
  std::string codes;
  for (char c = 'A'; c <= 'L'; ++c) codes.push_back(c);  // signs
  for (char c = 'Q'; c <= 'Z'; ++c) codes.push_back(c);  // Sun .. Pluto
  codes += "<ab";                                        // node, ascendant, midheaven
  for (int c = 33; c <= 43; ++c) codes.push_back(static_cast<char>(c));  // aspects
  for (char c = '0'; c <= '9'; ++c) codes.push_back(c);                  // house numbers
  return codes;
}

QRawFont SymbolRawFont() {
  QFont f(EnsureSymbolFont());
  f.setPixelSize(64);
  // Without this Qt could fill a missing glyph from another font and hide the gap.
  f.setStyleStrategy(QFont::NoFontMerging);
  return QRawFont::fromFont(f);
}

TEST(SymbolFont, LoadsUnderItsFaceName) {
  testing::EnsureQtApp();
  EXPECT_EQ(EnsureSymbolFont(), QString("VEROZ"));
  const QRawFont raw = SymbolRawFont();
  ASSERT_TRUE(raw.isValid());
  // Asks the loaded font itself, because Qt quietly substitutes another family when the wanted one
  // isn't found.
  EXPECT_EQ(raw.familyName(), QString("VEROZ"));
}

TEST(SymbolFont, HasAGlyphWithInkAtEveryCode) {
  testing::EnsureQtApp();
  const QRawFont raw = SymbolRawFont();
  for (char c : SymbolCodes()) {
    const QList<quint32> idx = raw.glyphIndexesForString(QString(QChar(c)));
    ASSERT_EQ(idx.size(), 1);
    // Index 0 is the glyph for missing characters. A glyph may also exist and be blank, so its
    // outline is checked too.
    EXPECT_NE(idx[0], 0u) << "code " << int(c);
    EXPECT_FALSE(raw.pathForGlyph(idx[0]).isEmpty()) << "code " << int(c);
  }
  // Codes the program never draws in this font stay empty.
  for (char c : std::string("MPcz?")) {
    EXPECT_FALSE(raw.supportsCharacter(QChar(c))) << c;
  }
}

TEST(SymbolFont, GlyphsAreAllDifferent) {
  testing::EnsureQtApp();
  const QRawFont raw = SymbolRawFont();
  std::map<std::string, char> seen;
  for (char c : SymbolCodes()) {
    const quint32 g = raw.glyphIndexesForString(QString(QChar(c)))[0];
    const QRectF box = raw.pathForGlyph(g).boundingRect();
    const QPainterPath path = raw.pathForGlyph(g);
    // Outline size, the count of its points and their mean place tell the glyphs
    // apart, mirror images too.
    double sx = 0, sy = 0;
    for (int i = 0; i < path.elementCount(); ++i) {
      sx += path.elementAt(i).x;
      sy += path.elementAt(i).y;
    }
    // Avoids a division by zero for an empty outline.
    const int n = std::max(1, path.elementCount());
    // Values are rounded to whole pixels at the size of 64. A mirrored glyph has the same box and
    // number of points, but its mean place shifts.
    const std::string key = std::to_string(qRound(box.width())) + "x" +
                            std::to_string(qRound(box.height())) + "/" +
                            std::to_string(path.elementCount()) + "@" +
                            std::to_string(qRound(sx / n)) + "," + std::to_string(qRound(sy / n));
    // When the key is taken, emplace inserts nothing and returns the earlier entry, whose code the
    // message then names.
    const auto [it, fresh] = seen.emplace(key, c);
    EXPECT_TRUE(fresh) << "codes " << int(c) << " and " << int(it->second) << " look alike";
  }
}

}  // namespace
}  // namespace platform
