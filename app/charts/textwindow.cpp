/*
 * Builds a scrolling popup of interpretation text for one planet, either within a natal chart or
 * between two charts. ShowDataBox closes the previous popup, opens the text file and constructs a
 * DataBox, whose constructor does the reading: it settles a wrap width, collects headed sections
 * into lines_ and sizes the scroller from the result. Painting then needs only lines_, so the text
 * file can be closed as soon as the window is shown. The order in the constructor matters, because
 * the text is wrapped while the sections are added and not again when the window changes size.
 */
#include "app/charts/textwindow.h"

#include <algorithm>
#include <utility>

#include "app/charts/popups.h"
#include "app/main/verozapp.h"
#include "app/main/windowplacement.h"
#include "engine/dbglue.h"
#include "model/aspects.h"
#include "model/charthelpers.h"
#include "model/conversions.h"
#include "model/settings.h"
#include "model/texts.h"
#include "platform/ui/resources.h"
#include "platform/ui/scroller.h"

namespace app {

using platform::LoadString;

namespace {

constexpr unsigned PlanetNames = 401;   // + planet
constexpr unsigned SignNames = 420;     // + sign
constexpr unsigned AspectNames = 459;   // + aspect
// Planet indexes run from 0 to 10, so these names end at 1131, clear of the next block at 1133.
constexpr unsigned HisPlanets = 1121;   // + planet
constexpr unsigned HerPlanets = 1133;   // + planet
constexpr unsigned InText = 1084;       // " in "
constexpr unsigned InTheText = 1085;    // " in the "
constexpr unsigned FirstHouse = 1086;   // "st House " .. 1089 "th House"
constexpr unsigned AspectsText = 1090;  // "Aspects:"
constexpr unsigned AspectIn1 = 1091, AspectIn2 = 1092, WithText = 1093, AspectIn3 = 1094;
constexpr unsigned MoonHoroscope = 1095;  // "Moon Horoscope: "
constexpr int Planets = 11;               // Sun .. Northern Node
constexpr int Moon = 1;
constexpr int MinDefaultWidth = 360;  // the narrowest default that reads well
constexpr int Gap = 8;                // between the chart and the text window

std::string S(unsigned id) { return LoadString(id); }

// Gives only the suffix; the caller puts the number in front. Houses from 4 up share the last
// string, so 4 becomes "4" + "th House".
std::string HouseOrdinal(int house) {
  switch (house) {
    case 1:
      return S(FirstHouse);
    case 2:
      return S(FirstHouse + 1);
    case 3:
      return S(FirstHouse + 2);
    default:
      return S(FirstHouse + 3);
  }
}

// The record starts zeroed, and callers check its length field before they use the rectangle.
platform::WINDOWPLACEMENT StoredPlacement() {
  platform::WindowPos pos{};
  model::ReadWindowPos(DataBoxPlacementKey, pos);
  return platform::PlacementOf(pos);
}

int NormalWidth(const platform::WINDOWPLACEMENT& wp) {
  return wp.rcNormalPosition[2] - wp.rcNormalPosition[0];
}

}  // namespace

DataBox::DataBox(platform::Window* parent, std::string title, const model::Horoscope* h1,
                 const model::Horoscope* h2, std::uint8_t kind, int planet)
    : Window(parent, std::move(title)), kind_(kind), h1_(h1), h2_(h2), planet_(planet) {
  Attr.style = platform::WS_POPUP | platform::WS_VISIBLE | platform::WS_CAPTION |
               platform::WS_SYSMENU | platform::WS_THICKFRAME | platform::WS_VSCROLL;
  // Without a stored placement: beside the chart it tells of, where the screen
  // has room for it, else at the screen's right edge.
  const int screenW = static_cast<int>(ScreenWidth);
  const int screenH = static_cast<int>(ScreenHeight);
  // On a 1920 x 1080 screen this gives a width of 768, a height of 1000 and a left edge at 1142.
  // On a 640-pixel screen two fifths would be 256, so the minimum of 360 applies.
  Attr.w = std::max(screenW * 2 / 5, std::min(screenW - 30, MinDefaultWidth));
  Attr.h = std::max(screenH - 80, screenH / 2);
  Attr.y = 20;
  Attr.x = std::max(0, screenW - Attr.w - 10);
  if (parent != nullptr && parent->IsVisible()) {
    const platform::RECT chart = parent->GetWindowRect();
    // With a chart ending at 1300 on a 1920-pixel screen, room is 602: the box starts at 1308 and
    // narrows from 768 to 602, ending 10 pixels short of the edge.
    const int room = screenW - chart.right - Gap - 10;
    if (room >= MinDefaultWidth) {
      Attr.x = chart.right + Gap;
      Attr.w = std::min(Attr.w, room);
    }
    Attr.y = std::max(0, chart.top);
  }

  // Every width is measured on the screen, with its font, before the box exists.
  measure_ = platform::GetDC(nullptr);
  platform::TEXTMETRIC tm;
  if (measure_ != nullptr && measure_->GetTextMetrics(tm)) {
    charWidth_ = tm.tmAveCharWidth + 1;
    // Paint divides by lineHeight_, so it must never be zero.
    lineHeight_ = std::max(tm.tmHeight + tm.tmExternalLeading, 1);
  }
  // Paint starts the text 10 pixels in, which leaves 30 of these 40 on the right.
  wrapWidth_ = Attr.w - 40;

  // The rule is as wide as the default wrap, whatever placement follows; it
  // stops growing should the screen measure nothing.
  std::string rule = "*";
  // When TextWidth gives 0 for want of a device context, the loop breaks after adding one star and
  // the rule is two characters long.
  for (int width = TextWidth(rule); wrapWidth_ > width;) {
    rule += '*';
    const int wider = TextWidth(rule);
    if (wider <= width) break;
    width = wider;
  }
  ruleLength_ = rule.size();

  // Must come before the sections are built, since they wrap to this width. SetupWindow repeats
  // the same test, so the wrap matches the placement that is restored: a stored width of 600 wraps
  // at 570, while one of 384 or less on a 1920-pixel screen is ignored.
  const platform::WINDOWPLACEMENT stored = StoredPlacement();
  if (stored.length == platform::WINDOWPLACEMENT_LENGTH &&
      NormalWidth(stored) > static_cast<int>(ScreenWidth) / 5)
    wrapWidth_ = NormalWidth(stored) - 30;

  if (kind_ == model::OrbNatal && h1_ != nullptr) BuildNatal();
  if (kind_ == model::OrbSynastry && h1_ != nullptr && h2_ != nullptr) BuildSynastry();

  // Created after the sections, because its vertical range is the number of lines.
  auto scroller = std::make_unique<platform::Scroller>(this, charWidth_, lineHeight_, wrapWidth_,
                                                       static_cast<int>(lines_.size()));
  scroller->AutoOrg = false;  // Paint offsets the lines itself
  SetScroller(std::move(scroller));
  Bind(platform::WM_KEYDOWN, &DataBox::OnKeyDown);
}

DataBox::~DataBox() {
  SaveWindowPos(*this, DataBoxPlacementKey);
  // Clears the slot only while it still names this box, so a successor's entry survives.
  if (OpenPopups.DataBox.Get() == this) OpenPopups.DataBox = nullptr;
}

int DataBox::TextWidth(std::string_view s) const {
  if (measure_ == nullptr || s.empty()) return 0;
  return measure_->GetTextExtent(s).cx;
}

void DataBox::AddSection(const std::string& heading, const std::string& key) {
  // Without the file the positions still show, under their headings.
  const bool haveFile = model::TextFileOpen;
  if (haveFile) {
    std::int32_t ref = 0;
    engine::FindKeyRetry(model::TextFile, 1, ref, key);
    // Leaves before the heading is added, so an entry missing from an open file shows nothing at
    // all.
    if (!engine::DbOk) return;
    model::ReadText(ref);
  }
  lines_.push_back(heading);
  lines_.push_back(std::string(ruleLength_, '*'));
  WrapTextIntoLines(haveFile ? model::TextBufferText() : std::string_view());
}

void DataBox::BuildNatal() {
  const int p = planet_;
  const model::Horoscope& h = *h1_;
  const auto at = static_cast<std::size_t>(p);
  const int sign = model::SignOf(p, h);
  const int house = model::HouseOf(p, h);
  const std::string name = S(PlanetNames + static_cast<unsigned>(p));
  const std::string signName = S(SignNames + static_cast<unsigned>(sign));
  // The slots depend on the kind of text: a sign goes in c, a house or an aspect in e, and the
  // second planet of an aspect in b.
  auto key = [](int kind, int a, int b, int c, int d, int e) {
    return model::MakeTextKey(static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(a),
                              static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(c),
                              static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(e));
  };

  AddSection(name + " " + S(InText) +
                 model::AngleToText(model::DegInSign(model::CentisecToDeg(h.Lon[at]))) + " " +
                 signName,
             key(model::TextPlanetInSign, p, 0, sign, 0, 0));
  if (p == Moon) {
    const int moonSign = model::SignOf(Moon, h);
    AddSection(S(MoonHoroscope) + S(PlanetNames + Moon) + S(AspectIn1) +
                   S(SignNames + static_cast<unsigned>(moonSign)),
               key(model::TextMoonSign, Moon, 0, moonSign, 0, 0));
  }
  AddSection(name + S(InTheText) + model::LongToStr(house) + HouseOrdinal(house),
             key(model::TextPlanetInHouse, p, 0, 0, 0, house));

  lines_.push_back(S(AspectsText) + name);
  // All zero: the aspect test compares the planets of h1 with each other.
  const model::PlanetArray none{};
  for (int q = 0; q < Planets; ++q) {
    engine::PumpMessages();
    if (q == p) continue;
    const int a = model::AspectBetween(model::OrbNatal, p, q, h.Lon, none);
    if (a == 0) continue;
    const int qSign = model::SignOf(q, h);
    AddSection(name + S(AspectIn1) + signName + S(AspectIn2) +
                   S(AspectNames + static_cast<unsigned>(a)) + S(WithText) +
                   S(PlanetNames + static_cast<unsigned>(q)) + S(AspectIn3) +
                   S(SignNames + static_cast<unsigned>(qSign)),
               key(model::TextAspect, p, q, 0, 0, a));
  }
}

// Here q equal to p is not skipped, unlike in the natal list, because the same planet stands in
// both charts and can aspect its counterpart.
void DataBox::BuildSynastry() {
  const int p = planet_;
  for (int q = 0; q < Planets; ++q) {
    engine::PumpMessages();
    const int a = model::AspectBetween(h2_->OrbKind, p, q, h1_->Lon, h2_->Lon);
    if (a == 0) continue;
    AddSection(
        S(HisPlanets + static_cast<unsigned>(p)) + S(AspectIn2) +
            S(AspectNames + static_cast<unsigned>(a)) + S(WithText) +
            S(HerPlanets + static_cast<unsigned>(q)),
        model::MakeTextKey(model::TextSynastryAspect, static_cast<std::uint8_t>(p),
                           static_cast<std::uint8_t>(q), 0, 0, static_cast<std::uint8_t>(a)));
  }
}

// For example "ab cd\ref" in a wide box gives "ab cd " and "ef ". Two carriage returns in a row
// give a line holding a single blank, which keeps the empty line between paragraphs.
void DataBox::WrapTextIntoLines(std::string_view text) {
  // Only a blank and a carriage return part words; every word keeps one blank
  // after it, and a carriage return always ends the line.
  const std::size_t n = text.size();
  std::size_t pos = 0;
  while (pos < n) {
    std::string line;
    bool paragraphEnd = false;
    bool full = false;
    while (pos < n && !paragraphEnd && !full) {
      std::size_t i = 0;
      while (pos + i < n && text[pos + i] != ' ' && text[pos + i] != '\r') ++i;
      // The length test comes first, so text[n] is not read when the last word runs to the end. A
      // single separator at the very end adds no further line.
      paragraphEnd = pos + i + 1 >= n || text[pos + i] == '\r';
      std::string word(text.substr(pos, i));
      word += ' ';
      // A word too wide for any line stands alone on one, so the text goes on.
      if (line.empty() || TextWidth(word) + TextWidth(line) <= wrapWidth_) {
        line += word;
        pos += i + 1;  // past the blank or carriage return after the word
      } else {
        // pos stays where it is, so the same word is measured again and opens the next line, where
        // paragraphEnd is worked out afresh.
        full = true;
      }
    }
    // The count runs across all sections and covers wrapped text only, not headings, rules or
    // spacers. Past the limit the loop still consumes the text but drops its lines.
    if (wrappedLines_ < DataBoxWrappedLineLimit) {
      lines_.push_back(std::move(line));
      ++wrappedLines_;
    }
  }
  lines_.emplace_back();
  lines_.emplace_back();
}

void DataBox::SetupWindow() {
  Window::SetupWindow();
  const platform::WINDOWPLACEMENT stored = StoredPlacement();
  if (stored.length == platform::WINDOWPLACEMENT_LENGTH &&
      NormalWidth(stored) > static_cast<int>(ScreenWidth) / 5)
    RestoreWindowPos(*this, DataBoxPlacementKey);
}

void DataBox::Paint(platform::DeviceContext& dc, const platform::RECT& update) {
  Window::Paint(dc, update);
  // The scroller counts vertically in lines, so YPos is the index of the line at the top of the
  // window.
  const int top = GetScroller() != nullptr ? GetScroller()->YPos : 0;
  const int first = update.top / lineHeight_;
  // With 16-pixel lines, an update from 40 to 100 gives rows 2 to 8. The range is generous at the
  // bottom; the check on k discards rows beyond the text.
  const int last = (update.bottom + lineHeight_ - 1) / lineHeight_ + 1;
  for (int i = first; i <= last; ++i) {
    const long k = static_cast<long>(top) + i;
    if (k < 0 || k >= static_cast<long>(lines_.size())) continue;
    const std::string& line = lines_[static_cast<std::size_t>(k)];
    if (!line.empty()) dc.TextOut(10, i * lineHeight_, line);
  }
}

// Turns keys into scroll bar messages, so keyboard and mouse scrolling share one path.
void DataBox::OnKeyDown(platform::Message& m) {
  platform::WPARAM code = 0;
  switch (m.wParam) {
    case platform::VK_PRIOR:
      code = platform::SB_PAGEUP;
      break;
    case platform::VK_NEXT:
      code = platform::SB_PAGEDOWN;
      break;
    case platform::VK_UP:
      code = platform::SB_LINEUP;
      break;
    case platform::VK_DOWN:
      code = platform::SB_LINEDOWN;
      break;
    case platform::VK_ESCAPE:
      // Posted rather than sent, so this handler returns before the close is processed.
      platform::PostMessage(this, platform::WM_CLOSE, 0, 0);
      return;
    default:
      return;  // no Home or End here
  }
  platform::SendMessage(this, platform::WM_VSCROLL, code, 0);
}

void ShowDataBox(platform::Window* parent, const model::Horoscope* h1, const model::Horoscope* h2,
                 std::uint8_t kind, int planet) {
  // The old box goes first, even when the planet is then rejected, so a call with an index outside
  // 0 to 10 just closes the popup.
  if (OpenPopups.DataBox.Get() != nullptr) platform::DestroyWindow(OpenPopups.DataBox.Get());
  OpenPopups.DataBox = nullptr;
  if (planet < 0 || planet >= Planets) return;
  // Has to be open before the constructor runs, since AddSection looks up its texts there.
  model::OpenTextFile(model::TextFileName);
  auto* box =
      new DataBox(parent, S(PlanetNames + static_cast<unsigned>(planet)), h1, h2, kind, planet);
  OpenPopups.DataBox = box;
  if (box->Create()) {
    box->ShowWindow(platform::SW_SHOWNORMAL);
  } else {
    platform::DestroyWindow(box);
  }
  model::CloseTextFile();
}

}  // namespace app
