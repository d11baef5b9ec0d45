// A new user's first day with the program, end to end: the real program started
// through RunVeroz in a child process of this test in a fresh data folder, driven
// through its menu commands and the controls of its dialogs and windows; only
// the message boxes and the file dialogs are answered through their seams. Then
// a second start on the same folder, and two stations sharing one data folder in
// network mode.
//
// Each start is a child process (RunVeroz makes the Qt application of its own);
// the script of a start runs from a timer once the main window shows, and ends
// with the exit command. Notes for a later start go into a file of the run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/charts/chartwindow.h"
#include "app/dialogs/choosedialogs.h"
#include "app/dialogs/colorsdialog.h"
#include "app/main/mainwindow.h"
#include "app/dialogs/orbtable.h"
#include "app/dialogs/persondialog.h"
#include "app/dialogs/placedialog.h"
#include "app/dialogs/printoptions.h"
#include "app/lists/recordlists.h"
#include "app/charts/tablewindow.h"
#include "app/dialogs/tests/optiondialogs.h"
#include "app/charts/textwindow.h"
#include "app/main/verozapp.h"
#include "engine/dbinterface.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/recordfiles.h"
#include "model/settings.h"
#include "model/utilities.h"
#include "platform/base/datadir.h"
#include "platform/base/kitdate.h"
#include "platform/base/messageloop.h"
#include "platform/base/profile.h"
#include "platform/ui/application.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/messagebox.h"

namespace app {
namespace {

using platform::WM_COMMAND;
using platform::WPARAM;
using testing::Settle;

// Runs act on the modal dialog of type D once it is the active modal window;
// act ends it. The dialog may come up only after its command has done other
// work, so the look is repeated; a dialog of another type, or none within some
// five seconds, is cancelled and counted in missed.
template <class D>
void WhenShown(std::function<void(D&)> act, int* missed = nullptr) {
  auto* timer = new QTimer;
  auto ticks = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, ticks, act = std::move(act), missed] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* d = dynamic_cast<D*>(platform::WindowOf(modal));
    if (d == nullptr) {
      auto* other = dynamic_cast<platform::Dialog*>(platform::WindowOf(modal));
      if (other == nullptr && ++*ticks < 250) return;
      timer->stop();
      timer->deleteLater();
      if (missed != nullptr) ++*missed;
      ADD_FAILURE() << "the dialog expected did not show";
      if (other != nullptr) other->EndDialog(platform::IDCANCEL);
      return;
    }
    timer->stop();
    timer->deleteLater();
    Settle();
    act(*d);
    // A dialog that refused to end would hold the run.
    if (QApplication::activeModalWidget() == modal && d->Widget()->isVisible()) {
      ADD_FAILURE() << "the dialog stayed open";
      d->EndDialog(platform::IDCANCEL);
    }
  });
  timer->start(20);
}

// --- The child: one start of the program with its script.

// The message boxes of the start, "caption: text".
std::vector<std::string> Boxes;
// Notes written by one start and read by the next.
std::map<std::string, std::string> Notes;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? v : "";
}

void ReadNotes() {
  std::ifstream in(Env("VEROZ_E2E_NOTES"));
  std::string line;
  while (std::getline(in, line)) {
    const auto eq = line.find('=');
    if (eq != std::string::npos) Notes[line.substr(0, eq)] = line.substr(eq + 1);
  }
}
void WriteNotes() {
  std::ofstream out(Env("VEROZ_E2E_NOTES"), std::ios::trunc);
  for (const auto& [k, v] : Notes) out << k << '=' << v << '\n';
}

MainWindow* Main() {
  platform::ApplicationBase* a = platform::Application();
  return a != nullptr ? dynamic_cast<MainWindow*>(a->MainWindow) : nullptr;
}

void Command(int id) {
  platform::SendMessage(Main(), WM_COMMAND, static_cast<WPARAM>(id), 0);
  Settle();
}

std::string Text(platform::Dialog& d, int id) { return d.GetDlgItem(id)->GetWindowText(); }
void Click(platform::Dialog& d, int id) {
  QTest::mouseClick(d.GetDlgItem(id)->Widget(), Qt::LeftButton);
  Settle();
}
void Type(platform::Dialog& d, int id, const std::string& text) {
  testing::TypeInto(d.GetDlgItem(id), text.c_str());
}
std::string Date(int day, int month, int year) {
  return platform::DATEDMYTOSTRING(
      platform::KitDate{static_cast<std::int16_t>(day), static_cast<std::int16_t>(month),
                        static_cast<std::int16_t>(year)},
      model::DatePicture);
}
std::string Time(int h, int m) {
  return platform::TIMEHMSTOSTRING(
      platform::KitTime{static_cast<std::int16_t>(h), static_cast<std::int16_t>(m), 0},
      model::TimePicture);
}

ChartWindow* Chart(int slot) { return dynamic_cast<ChartWindow*>(Main()->ChartSlots[slot]); }

// The stored person, through the program's own files.
bool Stored(const std::string& name, model::PersonRecord& r) {
  const bool opened = !model::PersonFileOpen;
  if (opened) model::OpenPersonFile();
  model::FindPerson(name, r);
  const bool found = engine::DbOk;
  if (opened) model::ClosePersonFile();
  return found;
}

// The record list of type L that is open, or null.
template <class L>
L* OpenList() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (auto* l = dynamic_cast<L*>(platform::WindowOf(w))) return l;
  }
  return nullptr;
}
// Characters typed into a list, which searches its index as they come.
void TypeIntoList(platform::Window* list, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(list->Widget(), &press);
  }
  Settle();
}

// Clicks the middle of the Sun's glyph of a chart, as its paint draws it.
void ClickTheSun(ChartWindow& chart) {
  chart.Widget()->grab();
  const platform::RECT client = chart.GetClientRect();
  const model::Horoscope& h = *chart.Horoscope1();
  const double scale = std::min(client.right, client.bottom) / 20000.0;
  chart.Click({static_cast<int>((h.PlanetX[0] + 200) * scale),
               static_cast<int>(client.bottom - (h.PlanetY[0] - 480) * scale)});
  Settle();
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The pages of a PDF as pdftotext reads them, blanks removed.
std::vector<std::string> PdfPages(const std::string& pdf) {
  std::vector<std::string> pages;
  const std::string out = pdf + ".txt";
  if (std::system(("pdftotext -layout '" + pdf + "' '" + out + "'").c_str()) != 0) return pages;
  const std::string all = ReadWholeFile(out);
  std::size_t from = 0;
  for (std::size_t ff; (ff = all.find('\f', from)) != std::string::npos; from = ff + 1) {
    std::string page = all.substr(from, ff - from);
    std::erase(page, ' ');
    pages.push_back(page);
  }
  return pages;
}

// Prints the current chart into the PDF file named: the print dialog of its kind
// is left with OK as it proposes.
std::vector<std::string> PrintCurrent(const std::string& pdf) {
  QFile::remove(QString::fromStdString(pdf));
  platform::WriteProfileString("windows", "device", ("PDF file,PDF," + pdf).c_str());
  int missed = 0;
  WhenShown<PrintOptionsDialog>([](PrintOptionsDialog& d) { Click(d, platform::IDOK); }, &missed);
  Command(CmdPrint);
  EXPECT_EQ(missed, 0);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(pdf))) << pdf;
  return PdfPages(pdf);
}

bool AnyPageHas(const std::vector<std::string>& pages, std::string text) {
  std::erase(text, ' ');
  for (const std::string& p : pages)
    if (p.find(text) != std::string::npos) return true;
  return false;
}

const char* const Person = "Neumann, Lea";
const char* const Partner = "Berger, Tom";
const char* const Village = "Oberwil BL";

// The first day, up to the exit.
void FirstDay() {
  MainWindow* main = Main();
  {
    SCOPED_TRACE("first start");
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->IsVisible());
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    EXPECT_TRUE(QFile::exists("Ks_Text.DAT"));
  }
  {
    SCOPED_TRACE("import of the delivered places");
    std::string pattern;
    platform::SetFileDialogAnswer([&pattern](platform::OPENFILENAME& ofn) {
      pattern = ofn.file;
      ofn.file = VEROZ_SOURCE_DIR "/resources/places/CITIES.ASC";
      return true;
    });
    Boxes.clear();
    Command(CmdImportPlaces);
    platform::SetFileDialogAnswer({});
    EXPECT_EQ(pattern, "A:\\*.ASC");
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_NE(Boxes[0].find("30601 places imported"), std::string::npos) << Boxes[0];
    EXPECT_TRUE(main->Ready);
  }
  {
    SCOPED_TRACE("a place recorded");
    Boxes.clear();
    std::string status;
    WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
      Type(d, 101, Village);
      Type(d, 102, "7");
      Type(d, 103, "33");
      Type(d, 104, "0");
      Type(d, 107, "47");
      Type(d, 108, "31");
      Type(d, 112, "CH");
      Click(d, PlaceSaveButton);
      status = Text(d, PlaceStatusLine);
      Click(d, platform::IDOK);
    });
    Command(CmdRecordPlaces);
    EXPECT_EQ(status, "Place saved");
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  }
  {
    SCOPED_TRACE("a person recorded");
    Boxes.clear();
    std::string status;
    WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
      Type(d, 101, Person);
      Type(d, 102, "oberwil bl");
      Type(d, 103, Date(14, 3, 1991));
      Type(d, 104, Time(6, 20));
      Click(d, PersonSaveButton);
      status = Text(d, PersonStatusLine);
      // A second person, born in an imported city.
      Click(d, PersonNewButton);
      Type(d, 101, Partner);
      Type(d, 102, "basel");
      Type(d, 103, Date(2, 11, 1988));
      Type(d, 104, Time(22, 5));
      Click(d, PersonSaveButton);
      status += "|" + Text(d, PersonStatusLine);
      Click(d, platform::IDOK);
    });
    Command(CmdRecordPersons);
    EXPECT_EQ(status, "Person saved|Person saved");
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    model::PersonRecord r;
    ASSERT_TRUE(Stored(Person, r));
    EXPECT_EQ(r.BirthPlace.Str(), "oberwil bl");
    EXPECT_EQ(r.BirthDate, model::MakePackedDate(1991, 3, 14));
    ASSERT_TRUE(Stored(Partner, r));
    EXPECT_EQ(model::PersonBuffer.Name.Str(), Partner);
  }
  {
    SCOPED_TRACE("a person found and changed");
    Boxes.clear();
    std::vector<std::string> shown;
    WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
      // The last one chosen is shown; the other is found by its name.
      shown.push_back(Text(d, 101));
      Click(d, PersonListButton);
      PersList* list = OpenList<PersList>();
      ASSERT_NE(list, nullptr);
      TypeIntoList(list, "neum");
      QTest::keyClick(list->Widget(), Qt::Key_Return);
      Settle();
      shown.push_back(Text(d, 101) + "|" + Text(d, 103));
      Type(d, 104, Time(6, 35));
      Click(d, PersonSaveButton);
      shown.push_back(Text(d, PersonStatusLine));
      Click(d, platform::IDOK);
    });
    Command(CmdRecordPersons);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], Partner);
    EXPECT_EQ(shown[1], std::string(Person) + "|" + Date(14, 3, 1991));
    EXPECT_EQ(shown[2], "Person saved");
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    model::PersonRecord r;
    ASSERT_TRUE(Stored(Person, r));
    EXPECT_EQ(r.BirthTime, model::MakePackedTime(6, 35));
    EXPECT_EQ(model::PersonBuffer.Name.Str(), Person);
  }
}

// The first day, from the charts to the exit.
void ChartsOfTheDay() {
  MainWindow* main = Main();
  {
    SCOPED_TRACE("a natal chart from its choose dialog");
    Boxes.clear();
    std::string proposed;
    WhenShown<RadixDialog>([&](RadixDialog& d) {
      proposed = Text(d, 101);
      Type(d, 101, "NEUMANN, lea");
      Click(d, platform::IDOK);
    });
    Command(CmdNatalChart);
    EXPECT_EQ(proposed, Person);
    ASSERT_NE(Chart(1), nullptr);
    EXPECT_EQ(Chart(1)->Kind(), ChartRadix);
    EXPECT_EQ(Chart(1)->Person1().Name.Str(), Person);
    EXPECT_TRUE(Chart(1)->Horoscope1()->Valid()) << Chart(1)->Horoscope1()->Error;
    EXPECT_EQ(main->CurrentSlot, 1);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  }
  {
    SCOPED_TRACE("a transit chart from its choose dialog");
    Boxes.clear();
    WhenShown<TransitDialog>([&](TransitDialog& d) {
      Type(d, 105, "Bern");
      Type(d, 103, Date(26, 12, 2026));
      Click(d, platform::IDOK);
    });
    Command(CmdTransits);
    ASSERT_NE(Chart(2), nullptr);
    EXPECT_EQ(Chart(2)->Kind(), ChartTransit);
    EXPECT_EQ(Chart(2)->Person1().Name.Str(), Person);
    EXPECT_EQ(Chart(2)->Date().Year, 2026);
    ASSERT_NE(Chart(2)->Horoscope2(), nullptr);
    EXPECT_TRUE(Chart(2)->Horoscope2()->Valid());
    EXPECT_EQ(main->CurrentSlot, 2);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  }
  {
    SCOPED_TRACE("a synastry chart from its choose dialog");
    Boxes.clear();
    WhenShown<PartnerDialog>([&](PartnerDialog& d) {
      Type(d, 110, Person);
      Type(d, 111, Partner);
      Click(d, platform::IDOK);
    });
    Command(CmdSynastry);
    ASSERT_NE(Chart(3), nullptr);
    EXPECT_EQ(Chart(3)->Kind(), ChartSynastry);
    EXPECT_EQ(Chart(3)->Person2().Name.Str(), Partner);
    ASSERT_NE(Chart(3)->Horoscope2(), nullptr);
    EXPECT_TRUE(Chart(3)->Horoscope2()->Valid());
    EXPECT_EQ(main->CurrentSlot, 3);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  }
  {
    SCOPED_TRACE("the legend, the aspect tool, the aspectarian and the chart data window");
    // Each command toggles its window; a window a new user has open already is
    // closed by the first and opened again by the second.
    const struct {
      int command;
      const platform::WindowRef& window;
    } toggles[] = {{CmdLegend, OpenPopups.Legend},
                   {CmdAspectsWindow, OpenPopups.AspectToolbox},
                   {CmdAspectarian, OpenPopups.AspectTable},
                   {CmdChartData, OpenPopups.PlanetTable}};
    for (const auto& t : toggles) {
      SCOPED_TRACE(t.command);
      const bool open = platform::IsWindow(t.window.Get());
      Command(t.command);
      EXPECT_NE(platform::IsWindow(t.window.Get()), open);
      if (open) Command(t.command);
    }
    EXPECT_TRUE(platform::IsWindow(OpenPopups.Legend.Get()));
    EXPECT_TRUE(platform::IsWindow(OpenPopups.AspectToolbox.Get()));
    ASSERT_TRUE(platform::IsWindow(OpenPopups.AspectTable.Get()));
    ASSERT_TRUE(platform::IsWindow(OpenPopups.PlanetTable.Get()));
    EXPECT_TRUE(OpenPopups.LegendEnabled && OpenPopups.AspectTableEnabled &&
                OpenPopups.PlanetTableEnabled);
    auto* planets = dynamic_cast<TableWindow*>(OpenPopups.PlanetTable.Get());
    auto* aspects = dynamic_cast<TableWindow*>(OpenPopups.AspectTable.Get());
    ASSERT_TRUE(planets != nullptr && aspects != nullptr);
    // A click in a chart makes it the current one, and the data windows follow.
    for (int slot : {1, 3}) {
      SCOPED_TRACE("click in chart " + std::to_string(slot));
      Chart(slot)->Click({2, 2});
      Settle();
      EXPECT_EQ(main->CurrentSlot, slot);
      planets = dynamic_cast<TableWindow*>(OpenPopups.PlanetTable.Get());
      aspects = dynamic_cast<TableWindow*>(OpenPopups.AspectTable.Get());
      ASSERT_TRUE(planets != nullptr && aspects != nullptr);
      EXPECT_EQ(planets->Horoscope1, Chart(slot)->Horoscope1());
      EXPECT_EQ(planets->Horoscope2, Chart(slot)->Horoscope2());
      EXPECT_EQ(aspects->Horoscope1, Chart(slot)->Horoscope1());
      EXPECT_EQ(aspects->Horoscope2, Chart(slot)->Horoscope2());
    }
  }
  {
    SCOPED_TRACE("a planet click shows its texts");
    Boxes.clear();
    ClickTheSun(*Chart(1));
    auto* box = dynamic_cast<DataBox*>(OpenPopups.DataBox.Get());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_GT(box->Lines().size(), 3u);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  }
  {
    SCOPED_TRACE("the house system changed");
    Command(CmdHouseSystem + 1);
    EXPECT_EQ(model::Settings.HouseSystem, 1);
    ASSERT_NE(main->Horoscope1, nullptr);
    EXPECT_TRUE(main->Horoscope1->Valid());
  }
  {
    SCOPED_TRACE("a colour and an orb changed and kept");
    platform::SetColorDialogAnswer([](platform::CHOOSECOLOR& cc) {
      cc.rgbResult = 0x00123456;
      return true;
    });
    int missed = 0;
    WhenShown<ColorsDialog>(
        [](ColorsDialog& d) {
          Click(d, FirstPlanetColorButton + 1);  // the Moon
          Click(d, platform::IDOK);
        },
        &missed);
    Command(CmdColors);
    platform::SetColorDialogAnswer({});
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(model::Settings.PlanetColor[1], 0x00123456u);
    std::string before;
    WhenShown<OrbTableDialog>(
        [&](OrbTableDialog& d) {
          before = Text(d, OrbFieldId(0, 1));
          Type(d, OrbFieldId(0, 1), "9.5");  // Sun, conjunction
          Click(d, platform::IDOK);
        },
        &missed);
    Command(CmdOrbsNatal);
    EXPECT_EQ(missed, 0);
    EXPECT_NE(before, "9.5");
    EXPECT_NEAR(static_cast<double>(model::Settings.Orbs[1][0][1]), 9.5, 1e-9);
    // Kept at once in the profile.
    const std::string profile = ReadWholeFile("Veroz.INI");
    EXPECT_NE(profile.find("9.5"), std::string::npos);
  }
  {
    SCOPED_TRACE("a natal report printed");
    Chart(1)->Click({2, 2});
    Settle();
    ASSERT_EQ(main->CurrentSlot, 1);
    const auto pages = PrintCurrent(Env("VEROZ_E2E_DIR") + "/natal.pdf");
    EXPECT_GE(pages.size(), 2u);
    EXPECT_TRUE(AnyPageHas(pages, "Lea Neumann"));  // the given name first
    EXPECT_TRUE(AnyPageHas(pages, "Natal Chart"));
  }
  {
    SCOPED_TRACE("a transit report printed");
    Chart(2)->Click({2, 2});
    Settle();
    ASSERT_EQ(main->CurrentSlot, 2);
    const auto pages = PrintCurrent(Env("VEROZ_E2E_DIR") + "/transit.pdf");
    EXPECT_GE(pages.size(), 1u);
    EXPECT_TRUE(AnyPageHas(pages, "Transit-Chart"));
    EXPECT_TRUE(AnyPageHas(pages, "26.12.2026"));
    EXPECT_TRUE(AnyPageHas(pages, "Lea Neumann"));  // the given name first
  }
  {
    SCOPED_TRACE("a synastry report printed");
    Chart(3)->Click({2, 2});
    Settle();
    ASSERT_EQ(main->CurrentSlot, 3);
    const auto pages = PrintCurrent(Env("VEROZ_E2E_DIR") + "/synastry.pdf");
    EXPECT_GE(pages.size(), 1u);
    EXPECT_TRUE(AnyPageHas(pages, "Partnership-Horoscope (Synastry)"));
    EXPECT_TRUE(AnyPageHas(pages, "Lea Neumann"));  // the given name first
    EXPECT_TRUE(AnyPageHas(pages, "Tom Berger"));
  }
  {
    SCOPED_TRACE("the four reorganise commands");
    for (int c :
         {CmdReorganizeAll, CmdReorganizePersons, CmdReorganizePlaces, CmdReorganizeTexts}) {
      SCOPED_TRACE(c);
      Boxes.clear();
      Command(c);
      EXPECT_TRUE(main->Ready);
      EXPECT_TRUE(Boxes.empty()) << Boxes.front();
    }
    model::PersonRecord r;
    EXPECT_TRUE(Stored(Person, r));
    EXPECT_TRUE(Stored(Partner, r));
  }
  {
    SCOPED_TRACE("exit");
    // The placements the next start restores.
    main->MoveWindow(40, 30, 900, 700, true);
    Settle();
    const platform::RECT r = main->GetWindowRect();
    Notes["main"] = std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                    std::to_string(r.right) + "," + std::to_string(r.bottom);
    const platform::RECT t = OpenPopups.PlanetTable.Get()->GetWindowRect();
    Notes["planets"] = std::to_string(t.left) + "," + std::to_string(t.top) + "," +
                       std::to_string(t.right) + "," + std::to_string(t.bottom);
    Notes["person"] = model::PersonBuffer.Name.Str();
    Notes["place"] = model::PlaceBuffer.Name.Str();
    Boxes.clear();
    Command(CmdExit);
    EXPECT_EQ(Main(), nullptr);
    EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  }
}

void FirstDayWhole() {
  FirstDay();
  if (::testing::Test::HasFatalFailure()) return;
  ChartsOfTheDay();
}

std::string RectText(const platform::RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// The second start on the folder of the first day.
void NextStart() {
  MainWindow* main = Main();
  SCOPED_TRACE("a second start");
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  EXPECT_EQ(RectText(main->GetWindowRect()), Notes["main"]);
  // The four windows open at the exit are open again.
  EXPECT_TRUE(platform::IsWindow(OpenPopups.Legend.Get()));
  EXPECT_TRUE(platform::IsWindow(OpenPopups.AspectToolbox.Get()));
  EXPECT_TRUE(OpenPopups.LegendEnabled && OpenPopups.PlanetTableEnabled &&
              OpenPopups.AspectTableEnabled);
  EXPECT_EQ(model::Settings.HouseSystem, 1);
  EXPECT_EQ(model::Settings.PlanetColor[1], 0x00123456u);
  EXPECT_NEAR(static_cast<double>(model::Settings.Orbs[1][0][1]), 9.5, 1e-9);
  EXPECT_EQ(model::Settings.DefaultName.Str(), Notes["person"]);
  EXPECT_EQ(model::Settings.DefaultPlace.Str(), Notes["place"]);
  // With a chart the chart data window comes back where it was.
  WhenShown<RadixDialog>([&](RadixDialog& d) {
    Type(d, 101, Notes["person"]);
    Click(d, platform::IDOK);
  });
  Command(CmdNatalChart);
  ASSERT_NE(Chart(1), nullptr);
  ASSERT_TRUE(platform::IsWindow(OpenPopups.PlanetTable.Get()));
  EXPECT_EQ(RectText(OpenPopups.PlanetTable.Get()->GetWindowRect()), Notes["planets"]);
  EXPECT_EQ(dynamic_cast<TableWindow*>(OpenPopups.PlanetTable.Get())->Horoscope1,
            Chart(1)->Horoscope1());
}

// Waits, handling messages, until the file exists; false after half a minute.
bool AwaitFile(const std::string& path) {
  QElapsedTimer clock;
  clock.start();
  while (!QFile::exists(QString::fromStdString(path))) {
    if (clock.elapsed() > 30000) return false;
    Settle();
    QTest::qWait(20);
  }
  return true;
}
void Signal(const std::string& path) { std::ofstream(path) << "done\n"; }

// The person the other station stored shows in this station's list: picked
// there, the person dialog shows it.
std::string PickedInTheList(const char* typed) {
  std::string picked;
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    Click(d, PersonListButton);
    PersList* list = OpenList<PersList>();
    if (list != nullptr) {
      TypeIntoList(list, typed);
      QTest::keyClick(list->Widget(), Qt::Key_Return);
      Settle();
      picked = Text(d, 101);
    }
    Click(d, platform::IDCANCEL);
  });
  Command(CmdRecordPersons);
  return picked;
}

// One of two stations on a shared data folder in network mode.
void Station() {
  const std::string me = Env("VEROZ_E2E_STATION");
  const std::string dir = Env("VEROZ_E2E_DIR") + "/";
  const bool first = me == "A";
  const std::string mine = first ? "Erste, Station" : "Zweite, Station";
  const std::string theirs = first ? "Zweite, Station" : "Erste, Station";
  SCOPED_TRACE("station " + me);
  Signal(dir + me + ".up");
  ASSERT_NE(Main(), nullptr);
  EXPECT_TRUE(model::NetwareMode);
  EXPECT_EQ(engine::DbNetMode(), 1);
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  if (first) {
    std::string saved;
    WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
      Type(d, 101, "Bern");
      Type(d, 102, "7");
      Type(d, 103, "26");
      Type(d, 107, "46");
      Type(d, 108, "57");
      Click(d, PlaceSaveButton);
      saved = Text(d, PlaceStatusLine);
      Click(d, platform::IDOK);
    });
    Command(CmdRecordPlaces);
    EXPECT_EQ(saved, "Place saved");
  } else {
    ASSERT_TRUE(AwaitFile(dir + "A.stored"));
    EXPECT_EQ(PickedInTheList("erste"), theirs);
  }
  std::string status;
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    Click(d, PersonNewButton);
    Type(d, 101, mine);
    Type(d, 102, "Bern");
    Type(d, 103, Date(1, 8, 1980));
    Type(d, 104, Time(12, 0));
    Click(d, PersonSaveButton);
    status = Text(d, PersonStatusLine);
    Click(d, platform::IDOK);
  });
  Command(CmdRecordPersons);
  EXPECT_EQ(status, "Person saved");
  Signal(dir + me + ".stored");
  if (first) {
    ASSERT_TRUE(AwaitFile(dir + "B.stored"));
    EXPECT_EQ(PickedInTheList("zweite"), theirs);
  }
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
}

int RunChild(const std::function<void()>& script) {
  platform::SetMessageBoxAnswer([](const platform::MessageBoxRequest& r) {
    Boxes.push_back(r.caption + ": " + r.text);
    std::printf("box %s: %s\n", r.caption.c_str(), r.text.c_str());
    return (r.style & platform::MB_TYPEMASK) == platform::MB_YESNO ? platform::IDYES
                                                                   : platform::IDOK;
  });
  static std::function<void()> run;
  run = script;
  // Once the main window shows, the script runs; then the program is left.
  static auto poll = [] {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer] {
      MainWindow* m = Main();
      if (m == nullptr || !m->IsVisible()) return;
      timer->stop();
      timer->deleteLater();
      run();
      if (Main() != nullptr) Command(CmdExit);
    });
    timer->start(50);
  };
  qAddPreRoutine([] { QTimer::singleShot(0, [] { poll(); }); });
  static int argc = 1;
  static char arg0[] = "veroz";
  static char* argv[] = {arg0, nullptr};
  return RunVeroz(argc, argv);
}

TEST(EndToEndChild, Start) {
  const std::string part = Env("VEROZ_E2E_PART");
  if (part.empty()) GTEST_SKIP() << "started by the tests below";
  ReadNotes();
  std::function<void()> script;
  if (part == "first") script = FirstDayWhole;
  if (part == "again") script = NextStart;
  if (part == "station") script = Station;
  ASSERT_TRUE(script) << part;
  EXPECT_EQ(RunChild(script), 0);
  WriteNotes();
  std::fflush(stdout);
}

// --- The parent: the starts, each in a process of its own.

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    data = root_.filePath("data");
    notes = root_.filePath("notes.txt");
  }
  // A start of the program on the data folder, with its own runtime folder.
  std::unique_ptr<QProcess> Launch(const std::string& part, const QString& runtime,
                                   const QString& station = {}) {
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEROZ_E2E_PART", QString::fromStdString(part));
    env.insert("VEROZ_E2E_NOTES", notes);
    env.insert("VEROZ_E2E_DIR", root_.path());
    env.insert("VEROZ_E2E_STATION", station);
    env.insert("VEROZ_HOME", data);
    env.insert("XDG_RUNTIME_DIR", runtime);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(root_.path());
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QFile::symLinkTarget("/proc/self/exe"), {"--gtest_filter=EndToEndChild.Start"});
    return p;
  }
  // Its end: every check of the child passed and the program ended normally.
  static void Finish(QProcess& p) {
    ASSERT_TRUE(p.waitForFinished(120000));
    const std::string out = p.readAll().toStdString();
    EXPECT_TRUE(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
                out.find("Failure") == std::string::npos)
        << out;
  }
  void Start(const std::string& part) {
    SCOPED_TRACE("start " + part);
    auto p = Launch(part, root_.filePath("runtime"));
    Finish(*p);
  }

  QTemporaryDir root_;
  QString data;
  QString notes;
};

TEST_F(EndToEnd, AFirstDayAndTheNextStart) {
  Start("first");
  if (HasFailure()) return;
  Start("again");
}

TEST_F(EndToEnd, TwoStationsShareTheirDataFolderInNetworkMode) {
  QDir().mkpath(data);
  platform::WritePrivateProfileString("System", "network.drv", "NETWARE.DRV",
                                      (data + "/Veroz.INI").toStdString());
  // Both start at once on the fresh folder.
  auto a = Launch("station", root_.filePath("runtime-a"), "A");
  auto b = Launch("station", root_.filePath("runtime-b"), "B");
  {
    SCOPED_TRACE("station A");
    Finish(*a);
  }
  {
    SCOPED_TRACE("station B");
    Finish(*b);
  }
}

}  // namespace
}  // namespace app
