// The content blocks of the printed reports inside the report frame: the planet
// position table of one chart, the table of angles between the planets of two
// charts, the square 11 x 11 aspect grid drawn under the wheel on the chart page,
// and the word-wrapped printing of an evaluation text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/reports/reportframe.h"

namespace app {

// The symbol font's character of each aspect 1..11 (entry 0 unused).
inline constexpr std::array<char, 12> AspectGlyph = {0, 33, 34, 35, 36, 39, 37, 38, 40, 41, 43, 42};
// The symbol font's character of planet 0..10: 'Q' + planet, the node '<'.
char PlanetGlyph(int planet);

// Layout numbers of the grids, in chart units.
constexpr int GridBaseUnit = 600;
constexpr int GridCell = 660;  // Round(600 * 1.1)
constexpr int GridOriginX = 400;
constexpr int GridOriginY = 7500;

// Eleven rows for the chart's first (which 1) or second (which 2) data set:
// planet, position in its sign, sign, house.
void PrintPlanetTable(ReportFrame& f, int which);
// "Angle between the Planets" and the 12-line table of the angles between the
// first data set's planets (rows) and the second's (columns), each at most 180
// degrees, the diagonal blank.
void PrintAngleTable(ReportFrame& f);
// The same table between two given data sets, rows and columns (the natal report
// gives its one data set twice).
void PrintAngleTable(ReportFrame& f, const model::Horoscope& rows, const model::Horoscope& columns);
// The text of one cell of the angle table: blanks on the diagonal, else the
// angle in degrees with one decimal, right-aligned in 6 characters.
std::string AngleCellText(centisec lon1, centisec lon2, bool diagonal);
// The square grid of aspects between the first chart's planets (columns) and the
// second's (rows), at (x0, y0) in the chart space the wheel left selected.
// secondColor: the colour of the second chart's labels when printing in colour.
void PrintAspectGrid(ReportFrame& f, int x0, int y0, platform::COLORREF secondColor);
// The chart page of the two-chart reports: page 1 with its header and the wheel
// and, with grid, the square aspect grid under it.
void PrintTwoChartPage(ReportFrame& f, bool grid, platform::COLORREF secondColor);

// The lines that the evaluation text wraps into from position start (1: from the
// beginning) at the given width: a carriage return ends a paragraph, blanks
// separate words, every line ends with the blank after its last word. A word
// wider than the line goes alone on its lines, cut at the width, so that every
// line takes at least one character of the text. measure gives a text's width.
template <class Measure>
std::vector<std::string> WrapText(std::string_view text, std::size_t start, int width,
                                  Measure measure);
// Prints the text from position start as wrapped lines at LeftX, breaking pages
// at BottomY; stops when the printing is cancelled.
void PrintWrappedText(ReportFrame& f, std::string_view text, std::size_t start = 1);
// The same for the evaluation text in model::TextBuffer.
void PrintWrappedText(ReportFrame& f, std::size_t start = 1);

// --- Implementation of the wrap

namespace detail {
// One wrapped line from position p (0-based) of the text; p moves past what the
// line took. Every call takes at least one character while p is inside the text.
template <class Measure>
std::string WrapLine(std::string_view text, std::size_t& p, int width, Measure& measure) {
  const std::size_t length = text.size();
  std::string line;
  for (;;) {
    std::size_t n = 0;
    while (p + n < length && text[p + n] != ' ' && text[p + n] != '\r') ++n;
    const std::size_t end = p + n;  // the separator, or the text's end
    const bool endOfParagraph = (end < length && text[end] == '\r') || end + 1 >= length;
    std::string word(text.substr(p, n));
    word.push_back(' ');
    if (measure(line) + measure(word) > width) {
      if (!line.empty()) return line;  // the word starts the next line
      // Alone on its line the word does not fit: as much of it as fits (at
      // least one character), the rest on the lines after.
      std::size_t fit = 1;
      std::size_t lo = 1, hi = n;
      while (lo <= hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (measure(text.substr(p, mid)) <= width) {
          fit = mid;
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      if (n == 0) fit = 0;  // a lone separator wider than the line: take it anyway
      line.assign(text.substr(p, fit));
      p += fit;
      if (fit == n) ++p;  // the whole word fitted without its blank: the separator too
      if (fit == 0 && n == 0) line = " ";
      return line;
    }
    line += word;
    p = end + 1;
    if (p >= length || endOfParagraph) return line;
  }
}
}  // namespace detail

template <class Measure>
std::vector<std::string> WrapText(std::string_view text, std::size_t start, int width,
                                  Measure measure) {
  std::vector<std::string> lines;
  std::size_t p = start > 0 ? start - 1 : 0;
  while (p < text.size()) lines.push_back(detail::WrapLine(text, p, width, measure));
  return lines;
}

}  // namespace app
