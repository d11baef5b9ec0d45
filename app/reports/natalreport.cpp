#include "app/reports/natalreport.h"

#include "app/charts/chartwindow.h"
#include "app/reports/natalpageone.h"
#include "app/reports/printprogress.h"
#include "app/reports/reporttables.h"
#include "engine/dbglue.h"
#include "model/aspects.h"
#include "model/charthelpers.h"
#include "model/conversions.h"
#include "model/texts.h"
#include "platform/ui/application.h"
#include "platform/ui/resources.h"

namespace app {
namespace {

// String-table texts.
constexpr unsigned TextPlanetName = 401;  // + planet
constexpr unsigned TextSignName = 420;    // + sign
constexpr unsigned TextAspectName = 459;  // + aspect
constexpr unsigned TextHousesAccording = 1045;
constexpr unsigned TextPositions = 1079;
constexpr unsigned TextPrologue = 1080;  // + 1..3: the three meanings
constexpr unsigned TextIn = 1084;
constexpr unsigned TextInThe = 1085;
constexpr unsigned TextFirstHouse = 1086;  // 1087, 1088 for the 2nd and 3rd
constexpr unsigned TextNthHouse = 1089;
constexpr unsigned TextAspects = 1090;
constexpr unsigned TextAspectIn = 1091;
constexpr unsigned TextAspectIn2 = 1092;
constexpr unsigned TextWith = 1093;
constexpr unsigned TextWithIn = 1094;
constexpr unsigned TextMoonHoroscope = 1095;
constexpr unsigned TextEpilogue = 1096;
constexpr unsigned TextHouse = 1097;
constexpr unsigned TextSigns = 1099;
constexpr unsigned TextAscendant = 1100;
constexpr unsigned TextEqualHouses = 1171;

// The general texts: two of the prologue, two of the epilogue.
constexpr std::uint8_t PrologueFirst = 1;
constexpr std::uint8_t EpilogueFirst = 3;

constexpr int Planets = 11;  // Sun .. North Node
constexpr int Moon = 1;
constexpr int TableRoomLines = 16;

std::int32_t Trunc(double v) { return static_cast<std::int32_t>(v); }

std::string Str(unsigned id) { return platform::LoadString(id); }
std::string PlanetName(int p) { return Str(TextPlanetName + static_cast<unsigned>(p)); }
std::string SignName(int s) { return Str(TextSignName + static_cast<unsigned>(s)); }
std::string Decimal(int v) { return model::LongToStr(v); }

// The position in its sign, as the tables and headings print it.
std::string InSign(centisec lon) {
  return model::AngleToText(model::DegInSign(model::CentisecToDeg(lon)));
}

std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(v); }

class NatalReport {
 public:
  NatalReport(ReportFrame& f, const model::PrintOptions& flags)
      : f_(f), flags_(flags), h_(f.Chart.Horoscope1) {}

  void Print() {
    f_.FirstPageHeader = NatalHeaderBox;
    if ((On(NatalWheel) || On(NatalAspectarian)) && !f_.Skipping()) ChartPage();
    if (On(NatalTables) && !f_.Skipping()) Tables();
    platform::PumpMessages();
    if (On(NatalPrologue)) GeneralTexts(PrologueFirst, TextPrologue);
    if (On(NatalSunAscendant)) SunAscendant();
    PlanetSections();
    if (On(NatalMoonHoroscope)) MoonHoroscope();
    platform::PumpMessages();
    if (On(NatalEpilogue)) GeneralTexts(EpilogueFirst, TextEpilogue);
  }

 private:
  bool On(int flag) const { return flags_[static_cast<std::size_t>(flag)]; }
  // Text sections need the texts file; without it they are left out.
  bool Texts() const { return f_.TextsAvailable() && !f_.Skipping(); }

  void PageBreak() {
    EndPrintPage(f_);
    PrintNatalHeader(f_);
  }

  void ChartPage() {
    PrintNatalChartPage(f_, On(NatalAspectarian));
    // The page the second document begins with is page 2: counted now, so that
    // whatever follows it, with or without a page break of its own, prints under
    // the number 2 from the top margin on.
    if (!f_.Skipping()) PrintNatalHeader(f_);
  }

  // Looks a text up; false when the file does not hold it.
  bool Find(std::int32_t& ref, int kind, int a, int b, int c, int d, int e) {
    engine::FindKeyRetry(
        model::TextFile, 1, ref,
        model::MakeTextKey(Byte(kind), Byte(a), Byte(b), Byte(c), Byte(d), Byte(e)));
    return engine::DbOk;
  }

  void PrintText(std::int32_t ref, const std::string& heading) {
    model::ReadText(ref);
    KeepHeadingWithText();
    PrintSectionHeading(f_, heading);
    PrintWrappedText(f_);
  }

  // The heading's own estimate counts three text lines, less than the empty
  // line, the heading in the larger title font, the line under it and the
  // text's first line take: a heading near the bottom could end its page alone.
  void KeepHeadingWithText() {
    SelectPrintFont(f_, f_.TitleFont);
    const std::int32_t title = f_.LineHeight;
    SelectPrintFont(f_, f_.TextFont);
    if (f_.CurY + 2 * title + 2 * f_.LineHeight > f_.BottomY) PageBreak();
  }

  void Tables() {
    PageBreak();
    model::ClearTextBuffer();  // no evaluation text: each heading reserves three lines
    const std::string positions = Str(TextPositions);
    SetPrintStatus(positions);
    PrintSectionHeading(f_, positions, 0);
    PlanetTable();
    if (f_.Skipping()) return;
    if (f_.CurY + TableRoomLines * f_.LineHeight > f_.BottomY) PageBreak();
    CuspTable();
    if (f_.Skipping()) return;
    if (f_.CurY + TableRoomLines * f_.LineHeight > f_.BottomY) PageBreak();
    PrintAngleTable(f_, h_, h_);
  }

  std::int32_t Column(double cm) const { return f_.LeftX + Trunc(f_.PxPerCmX * cm); }

  void PlanetTable() {
    for (int p = 0; p < Planets; ++p) {
      const auto i = static_cast<std::size_t>(p);
      PrintTextAt(f_, Column(0.0), f_.CurY, PlanetName(p));
      PrintTextAt(f_, Column(4.5), f_.CurY, InSign(h_.Lon[i]));
      PrintTextAt(f_, Column(7.5), f_.CurY, SignName(model::SignOf(p, h_)));
      if (h_.Speed[i] < 0) PrintTextAt(f_, Column(10.5), f_.CurY, "R");
      PrintTextAt(f_, Column(11.0), f_.CurY, InSign(h_.Speed[i]));
      PrintTextAt(f_, Column(14.0), f_.CurY, Str(TextHouse) + Decimal(model::HouseOf(p, h_)));
      f_.CurY += f_.LineHeight;
    }
  }

  void CuspTable() {
    // The system the chart's cusps were computed with, not the one set now.
    const std::string heading = HouseCuspHeading(h_.HouseSystem);
    SetPrintStatus(heading);
    PrintSectionHeading(f_, heading, 0);
    for (int c = 1; c <= 12; ++c) {
      PrintTextAt(f_, Column(0.0), f_.CurY, Str(TextHouse) + Decimal(c));
      PrintTextAt(f_, Column(4.0), f_.CurY, InSign(h_.Cusp[static_cast<std::size_t>(c)]));
      PrintTextAt(f_, Column(8.5), f_.CurY, SignName(model::CuspSign(c, h_)));
      f_.CurY += f_.LineHeight;
    }
  }

  // The prologue (texts 1 and 2) or the epilogue (3 and 4): the page break and
  // the heading belong to the first text, the second follows without either.
  void GeneralTexts(std::uint8_t first, unsigned heading) {
    if (!Texts()) return;
    SetPrintStatus(Str(heading));
    for (std::uint8_t n = first; n <= first + 1 && !f_.Skipping(); ++n) {
      std::int32_t ref = 0;
      if (!Find(ref, model::TextGeneral, 0, 0, 0, 0, n)) continue;
      if (n == first) PageBreak();
      model::ClearTextBuffer();
      if (n == first) {
        PrintText(ref, Str(heading));
      } else {
        model::ReadText(ref);
        PrintWrappedText(f_);
      }
    }
  }

  void SunAscendant() {
    if (!Texts()) return;
    const int sun = model::SignOf(0, h_);
    const int ascendant = model::CuspSign(1, h_);
    const std::string heading =
        Str(TextSigns) + SignName(sun) + " / " + Str(TextAscendant) + SignName(ascendant);
    SetPrintStatus(heading);
    std::int32_t ref = 0;
    if (!Find(ref, model::TextSunAscendant, 0, 0, sun, ascendant, 0)) return;
    PageBreak();
    PrintText(ref, heading);
  }

  // Planet by planet: the three meanings, the sign, the house, the aspects with
  // the higher-numbered planets (so each aspect prints once).
  void PlanetSections() {
    bool any = false;
    for (int flag = NatalMeaningAstronomical; flag <= NatalAspects; ++flag) any = any || On(flag);
    if (!any || !Texts()) return;
    if (!On(NatalSunAscendant)) PageBreak();
    for (int p = 0; p < Planets; ++p) {
      for (int n = 1; n <= 3; ++n) {
        platform::PumpMessages();
        if (On(NatalSunAscendant + n)) Meaning(p, n);
      }
      platform::PumpMessages();
      if (On(NatalPlanetInSign)) PlanetInSign(p);
      if (On(NatalPlanetInHouse)) PlanetInHouse(p);
      platform::PumpMessages();
      if (On(NatalAspects)) Aspects(p);
    }
  }

  void Meaning(int p, int n) {
    std::int32_t ref = 0;
    if (f_.Skipping() || !Find(ref, model::TextPlanetMeaning, p, 0, 0, 0, n)) return;
    const std::string heading = PlanetName(p) + " " + Str(TextPrologue + static_cast<unsigned>(n));
    SetPrintStatus(heading);
    PrintText(ref, heading);
  }

  void PlanetInSign(int p) {
    if (f_.Skipping()) return;
    const int sign = model::SignOf(p, h_);
    SetPrintStatus(PlanetName(p) + Str(TextIn) + SignName(sign));
    std::int32_t ref = 0;
    if (!Find(ref, model::TextPlanetInSign, p, 0, sign, 0, 0)) return;
    PrintText(ref, PlanetName(p) + " " + Str(TextIn) + InSign(h_.Lon[static_cast<std::size_t>(p)]) +
                       " " + SignName(sign));
  }

  void PlanetInHouse(int p) {
    const int house = model::HouseOf(p, h_);
    std::int32_t ref = 0;
    if (f_.Skipping() || !Find(ref, model::TextPlanetInHouse, p, 0, 0, 0, house)) return;
    const std::string heading = PlanetInHouseHeading(p, house);
    SetPrintStatus(heading);
    PrintText(ref, heading);
  }

  void Aspects(int p) {
    if (f_.Skipping()) return;
    SetPrintStatus(Str(TextAspects) + PlanetName(p));
    const int sign = model::SignOf(p, h_);
    for (int q = p + 1; q < Planets; ++q) {
      platform::PumpMessages();
      if (f_.Skipping()) continue;
      const int aspect = model::AspectBetween(model::OrbNatal, p, q, h_.Lon, zero_);
      if (aspect == 0) continue;
      std::int32_t ref = 0;
      if (!Find(ref, model::TextAspect, p, q, 0, 0, aspect)) continue;
      PrintText(ref, PlanetName(p) + Str(TextAspectIn) + SignName(sign) + Str(TextAspectIn2) +
                         Str(TextAspectName + static_cast<unsigned>(aspect)) + Str(TextWith) +
                         PlanetName(q) + Str(TextWithIn) + SignName(model::SignOf(q, h_)));
    }
  }

  // On a page of its own, which is ended whether or not its text was found.
  void MoonHoroscope() {
    if (!Texts()) return;
    PageBreak();
    platform::PumpMessages();
    const int sign = model::SignOf(Moon, h_);
    const std::string moon = Str(TextMoonHoroscope) + PlanetName(Moon);
    SetPrintStatus(moon + Str(TextAspectIn) + SignName(sign));
    std::int32_t ref = 0;
    if (!f_.Skipping() && Find(ref, model::TextMoonSign, Moon, 0, sign, 0, 0))
      PrintText(ref,
                moon + " " + InSign(h_.Lon[static_cast<std::size_t>(Moon)]) + " " + SignName(sign));
    EndPrintPage(f_);
  }

  ReportFrame& f_;
  const model::PrintOptions& flags_;
  const model::Horoscope& h_;
  // Handed to the aspect test as the second chart, it compares the chart's
  // planets with each other.
  const model::PlanetArray zero_{};
};

}  // namespace

std::string HouseCuspHeading(std::uint8_t houseSystem) {
  if (houseSystem == model::HouseEqual) return Str(TextEqualHouses);
  const std::size_t i = houseSystem < model::HouseSystemNames.size() ? houseSystem : 0;
  return Str(TextHousesAccording) + " " + model::HouseSystemNames[i];
}

std::string PlanetInHouseHeading(int planet, int house) {
  const unsigned suffix =
      house >= 1 && house <= 3 ? TextFirstHouse + static_cast<unsigned>(house - 1) : TextNthHouse;
  return PlanetName(planet) + Str(TextInThe) + Decimal(house) + Str(suffix);
}

bool NatalEndsLastPage(const model::PrintOptions& flags) {
  if (flags[NatalClosingPage]) return true;
  for (int flag = NatalTables; flag <= NatalFlagCount; ++flag)
    if (flags[static_cast<std::size_t>(flag)]) return true;
  return false;
}

void PrintNatalSections(ReportFrame& f, const model::PrintOptions& flags) {
  NatalReport(f, flags).Print();
}

ReportOutcome PrintNatalChart(platform::Window* owner, const ReportChart& chart,
                              const model::PrintOptions& flags) {
  ReportRequest r;
  r.Owner = owner;
  r.UsesTexts = true;
  r.Sections = [&flags](ReportFrame& f) { PrintNatalSections(f, flags); };
  r.EndPage = [&flags](const ReportFrame&) { return NatalEndsLastPage(flags); };
  return RunReport(r, chart);
}

void PrintNatalChart(platform::Window* owner, const ChartWindow& chart, int& currentSlot) {
  const int savedSlot = currentSlot;
  const model::PrintOptions flags = model::Settings.PrnRadix;
  PrintNatalChart(owner, CopyChart(chart), flags);
  currentSlot = savedSlot;
}

}  // namespace app
