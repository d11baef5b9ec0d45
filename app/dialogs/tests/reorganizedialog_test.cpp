/*
 * Drives the reorganisation of record files end to end against a real engine in a temporary
 * folder, and feeds the progress gauges by hand in a second fixture. In the end-to-end tests
 * RunReorganize pumps messages through the dispatchOne hook, which calls the test's onPump while
 * ReorganizeWindow is set. There a test reads the gauges, clicks, tries to close the window or
 * makes an engine call fail, and what it saw is checked once the run has returned. The gauge tests
 * skip the engine: they create the dialog, set ReorganizeWindow themselves and call ReorgProgress.
 * Waits in both fixtures only advance a counter that also serves as the clock.
 */
#include "app/dialogs/reorganizedialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QProgressBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/appqt.h"
#include "engine/dbinterface.h"
#include "engine/dosfile.h"
#include "engine/error_state.h"
#include "engine/heap.h"
#include "engine/varrecords.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/recordfiles.h"
#include "model/texts.h"
#include "platform/base/messageloop.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"

namespace app {
namespace {

// The upper end and the position of a gauge. The pair {-1, -1} stands for a widget that is no
// progress bar, so such a gauge fails the comparisons instead of crashing the test.
struct Gauge {
  int max = 0;
  int value = 0;
};
Gauge Read(ProgressBar* g) {
  const auto* bar = dynamic_cast<QProgressBar*>(g->Widget());
  return bar != nullptr ? Gauge{bar->maximum(), bar->value()} : Gauge{-1, -1};
}

// The program's windows as the reorganisation finds them: the main window, a
// window it owns (a chart, say), one it owns that is disabled of its own, and an
// engine started in a folder of the test's own, whose waits pass on a clock of the
// test. Every pump runs onPump first, then lets Qt work as the real pump does.
class ReorganizeRun : public ::testing::Test {
 protected:
  // The tests name their files relative to the current folder, so the move into the new folder has
  // to come before anything creates a file.
  void SetUp() override {
    testing::EnsureApp();
    std::string pattern = (std::filesystem::temp_directory_path() / "veroz-reowin-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why it gets the string's own buffer
    // and the path is read back from the same string.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // The current folder belongs to the whole process, so TearDown needs the old one to put it
    // back.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // Every box is kept and answered with OK at once. No box can hold up a run, and a test can
    // tell from the list whether one appeared.
    platform::SetMessageBoxAnswer([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r);
      return platform::IDOK;
    });
    platform::MessageLoopHooks hooks;
    hooks.dispatchOne = [this] {
      // The queue is looked at before PumpMessages works on it, so the result says whether there
      // was something to do on entry.
      const bool pending = platform::PendingMessages() > 0;
      // Pumps made while the engine has no progress procedure are left out of this count.
      if (engine::ReorgProgressProc != nullptr) ++pumpsInRun;
      // Because of the second condition a test may use ReorganizeWindow in onPump without checking
      // it for null.
      if (onPump && ReorganizeWindow != nullptr) onPump();
      platform::PumpMessages();
      return pending;
    };
    hooks.tickCount = [this] { return now_; };
    // The wait moves the counter that tickCount returns, so a loop waiting for time to pass comes
    // to its end without real delay.
    hooks.waitMessage = [this](std::uint32_t ms) { now_ += ms; };
    platform::SetMessageLoopHooks(hooks);
    engine::BindDosHooks();
    engine::SetEngineMemory(engine::kDefaultEngineMemory);
    ASSERT_GT(engine::DbInit(0, 1 << 20), 0);

    main.Attr.x = 40;
    main.Attr.y = 40;
    main.Attr.w = 640;
    main.Attr.h = 480;
    ASSERT_TRUE(main.Create());
    main.ShowWindow(platform::SW_SHOWNORMAL);
    chart = new platform::Window(&main, "Chart 1");
    ASSERT_TRUE(chart->Create());
    chart->ShowWindow(platform::SW_SHOWNORMAL);
    locked = new platform::Window(&main, "Disabled");
    ASSERT_TRUE(locked->Create());
    locked->ShowWindow(platform::SW_SHOWNORMAL);
    // Disabled before any run starts. A run that simply enabled every window at its end would be
    // caught by this one.
    locked->EnableWindow(false);
  }

  // Undoes the process-wide settings, since the next test runs in the same process.
  void TearDown() override {
    model::ClosePersonFile();
    engine::DbExit();
    engine::ResetDbError();
    // Reorganize and the record file test turn this engine-wide switch off and leave it off, so it
    // is set back here.
    engine::IndexEmptyKeys = true;
    platform::SetMessageBoxAnswer({});
    platform::SetMessageLoopHooks({});
    // The folder is left before it is removed, and the error_code overload keeps a failed removal
    // from throwing out of TearDown.
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A persons file of n records under base (data;index name without extensions);
  // with duplicate, one more record with the first one's name and no key.
  static void MakePersons(const std::string& base, int n, bool duplicate = false) {
    // KeyDescrBuffer is shared by all kinds of record file, so the persons' description is set up
    // right before the buffer is passed on.
    model::SetPersonKeyDescription();
    engine::CreateFileBlock(base, model::PersonRecordLength, 1, model::KeyDescrBuffer);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    engine::FileBlock* fb = nullptr;
    engine::OpenFileBlock(fb, base, false, false, false, false);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    for (int i = 0; i < n; ++i) {
      model::PersonRecord p;
      model::ClearPersonRecord(p);
      p.Name.Assign(PersonName(i));
      const model::PersonBytes bytes = model::EncodePersonRecord(p);
      std::int32_t ref = 0;
      // AddRecord goes first because it fills in ref, the record number that the key then points
      // to.
      engine::AddRecord(fb, ref, bytes.data());
      engine::AddKey(fb, 1, ref, model::MakePersonKey(PersonName(i)));
      ASSERT_TRUE(engine::DbOk) << engine::DbError;
    }
    // The extra record gets no key here, so the index is still free of duplicates. Only the
    // rebuild, which makes each key from the record's data, meets the same name twice.
    if (duplicate) {
      model::PersonRecord p;
      model::ClearPersonRecord(p);
      p.Name.Assign(PersonName(0));
      std::int32_t ref = 0;
      engine::AddRecord(fb, ref, model::EncodePersonRecord(p).data());
      ASSERT_TRUE(engine::DbOk) << engine::DbError;
    }
    engine::CloseFileBlock(fb);
  }
  // Counting from 1000 gives the 300 names four digits each, 1000 to 1299, so their text order is
  // also their number order.
  static std::string PersonName(int i) { return "Mustermann, Person " + std::to_string(1000 + i); }

  bool Reorganize(const std::string& base, bool turbo) {
    model::SetPersonKeyDescription();
    engine::IndexEmptyKeys = false;
    // Of the two flags at the end, the first says that the records have a fixed length and the
    // second chooses turbo mode.
    return RunReorganize(&main, base, model::PersonRecordLength, 1, model::KeyDescrBuffer,
                         model::PersonRecordKey, false, turbo);
  }

  // Every person of the test's file is found through the rebuilt index.
  static int PersonsFound(int n) {
    model::OpenPersonFile();
    int found = 0;
    for (int i = 0; i < n; ++i) {
      model::PersonRecord back;
      model::FindPerson(PersonName(i), back);
      // DbOk tells how the latest engine call went, so it is read right after each lookup and
      // before the next one replaces it.
      if (engine::DbOk) ++found;
    }
    model::ClosePersonFile();
    return found;
  }

  std::filesystem::path dir_;
  std::filesystem::path previous_;
  // The test's clock in milliseconds, read by tickCount and moved only by waitMessage.
  std::uint32_t now_ = 0;
  std::vector<platform::MessageBoxRequest> boxes;
  // Usually captures locals of the test body by reference. It runs only while ReorganizeWindow is
  // set, and so not after a run has cleared that pointer.
  std::function<void()> onPump;
  // Not reset between runs: a test that makes several runs sets it to 0 before each.
  int pumpsInRun = 0;
  platform::Window main{nullptr, "Veroz"};
  platform::Window* chart = nullptr;
  platform::Window* locked = nullptr;
};

constexpr int kPersons = 300;

// What the progress window shows at one pump.
struct Seen {
  Gauge copy;
  Gauge key;
};

TEST_F(ReorganizeRun, RebuildsAPersonsFileWhileBothGaugesAdvance) {
  MakePersons(model::PersonFileName, kPersons);
  std::vector<Seen> seen;
  bool shot = false;
  onPump = [&] {
    if (engine::ReorgProgressProc == nullptr) return;  // the run has not begun
    const Seen s{Read(ReorganizeWindow->CopyGauge), Read(ReorganizeWindow->KeyGauge)};
    seen.push_back(s);
    // The picture of the window halfway through the key pass.
    if (!shot && s.key.max > 0 && s.key.value >= s.key.max / 2) {
      // An untouched gauge stands at 0 of 100, so the half-way condition cannot hold before the
      // key pass has begun. The flag limits the picture to one.
      shot = true;
      const QImage image = ReorganizeWindow->Widget()->grab().toImage();
      EXPECT_FALSE(image.isNull());
      // The picture is always grabbed and checked, but written to disk only when the variable is
      // set.
      if (const char* out = std::getenv("VEROZ_TEST_PNG"); out != nullptr)
        image.save(QString::fromLocal8Bit(out) + "-reowin.png");
    }
  };
  ASSERT_TRUE(Reorganize(model::PersonFileName, false)) << engine::DbError;
  EXPECT_TRUE(shot);
  EXPECT_EQ(ReorganizeWindow, nullptr);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(PersonsFound(kPersons), kPersons);

  ASSERT_FALSE(seen.empty());
  const Seen& last = seen.back();
  // The copy range may be larger than the number of persons, while the key range below has to
  // match it exactly.
  EXPECT_GE(last.copy.max, kPersons);
  EXPECT_EQ(last.copy.value, last.copy.max);
  EXPECT_EQ(last.key.max, kPersons);
  EXPECT_EQ(last.key.value, kPersons);
  // Each gauge moves forward only, through values between its ends, on one range.
  int copyBetween = 0;
  int keyBetween = 0;
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GE(seen[i].copy.value, seen[i - 1].copy.value) << i;
    EXPECT_GE(seen[i].key.value, seen[i - 1].key.value) << i;
    // The initial range of 100 counts as a failure here too, since the final one is at least 300.
    // The range therefore has to be in place at the first pump recorded.
    if (seen[i].copy.max > 0 && seen[i].copy.max != last.copy.max) ADD_FAILURE() << i;
    // Counts samples strictly between the ends. A gauge that jumped from empty to full would leave
    // the count at 0, while more than 150 are demanded below.
    if (seen[i].copy.value > 0 && seen[i].copy.value < last.copy.max) ++copyBetween;
    if (seen[i].key.value > 0 && seen[i].key.value < kPersons) ++keyBetween;
  }
  EXPECT_GT(copyBetween, kPersons / 2);
  EXPECT_GT(keyBetween, kPersons / 2);
  // The key pass starts when the copy pass is done.
  for (const Seen& s : seen) {
    if (s.key.value > 0) {
      EXPECT_EQ(s.copy.value, last.copy.max);
    }
  }
}

// Each of the program's record files, as the reorganise commands hand it over.
struct RecordFileKind {
  const char* base;
  // For a variable file this is the length of one slot, and a record may take several slots.
  std::int32_t recLen;
  void (*setKeyDescription)();
  engine::KeyFunc keyFunc;
  // Chooses the engine calls as well: AddVarRecord and DeleteVarRecord for chains, AddRecord and
  // DeleteRecord otherwise.
  bool variable;
  std::vector<std::uint8_t> (*record)(int i);  // the i-th stored record
};

std::vector<std::uint8_t> PersonRecordBytes(int i) {
  model::PersonRecord p;
  model::ClearPersonRecord(p);
  p.Name.Assign("Muster, Person " + std::to_string(i));
  const model::PersonBytes b = model::EncodePersonRecord(p);
  // The fixed-size array is copied into a vector so that records of all three kinds pass through
  // one function type.
  return {b.begin(), b.end()};
}

std::vector<std::uint8_t> PlaceRecordBytes(int i) {
  model::PlaceRecord p;
  model::ClearPlaceRecord(p);
  p.Name.Assign("Ort " + std::to_string(i));
  const model::PlaceBytes b = model::EncodePlaceRecord(p);
  return {b.begin(), b.end()};
}

// A general text of 300 packed bytes: each record takes three slots.
std::vector<std::uint8_t> TextRecordBytes(int i) {
  std::vector<std::uint8_t> r(model::TextHeaderLength + 300, 0x12);
  std::fill(r.begin(), r.begin() + 10, std::uint8_t{0});
  // With i from 0 to 39 the numbers run from 1 to 40, so each record gets a key of its own.
  r[9] = static_cast<std::uint8_t>(i + 1);  // E: the number of the text
  // The length is stored low byte first: 300 is 0x012C, so this byte becomes 0x2C and the next one
  // 0x01.
  r[10] = 300 & 0xFF;
  r[11] = 300 >> 8;
  return r;
}

TEST_F(ReorganizeRun, RebuildsEachRecordFileThroughItsKeyFunction) {
  const RecordFileKind kinds[] = {
      {"Ks_Name", model::PersonRecordLength, model::SetPersonKeyDescription, model::PersonRecordKey,
       false, PersonRecordBytes},
      {"Ks_Orte", model::PlaceRecordLength, model::SetPlaceKeyDescription, model::PlaceRecordKey,
       false, PlaceRecordBytes},
      {"Ks_Text", 128, model::SetTextKeyDescription, model::TextRecordKey, true, TextRecordBytes},
  };
  constexpr int n = 40;
  for (const RecordFileKind& k : kinds) {
    SCOPED_TRACE(k.base);
    k.setKeyDescription();
    engine::CreateFileBlock(k.base, k.recLen, 1, model::KeyDescrBuffer);
    engine::FileBlock* fb = nullptr;
    engine::OpenFileBlock(fb, k.base, false, false, false, false);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    if (k.variable) {
      // The buffer is allocated on the open file block, after the open and before the first chain
      // is added.
      ASSERT_TRUE(engine::AllocVarRecordBuffer(fb));
    }
    for (int i = 0; i < n; ++i) {
      const std::vector<std::uint8_t> r = k.record(i);
      std::int32_t ref = 0;
      if (k.variable)
        engine::AddVarRecord(fb, ref, r.data(), static_cast<std::uint16_t>(r.size()));
      else
        engine::AddRecord(fb, ref, r.data());
      // The key comes from the same function that the rebuild is given, so the lookups after the
      // run can use it for both states of the file.
      engine::AddKey(fb, 1, ref, k.keyFunc(r.data(), 1));
      ASSERT_TRUE(engine::DbOk) << engine::DbError;
    }
    // A record deleted before leaves a free slot that the rebuild drops.
    std::int32_t gone = 0;
    // FindKey puts the record number into gone, which both deletions need. The key is removed
    // along with the record, or the index would still point to a freed slot.
    engine::FindKey(fb, 1, gone, k.keyFunc(k.record(7).data(), 1));
    engine::DeleteKey(fb, 1, gone, k.keyFunc(k.record(7).data(), 1));
    if (k.variable)
      engine::DeleteVarRecord(fb, gone);
    else
      engine::DeleteRecord(fb, gone);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    engine::CloseFileBlock(fb);

    Gauge key;
    // Overwritten at every pump, so after the run it holds the last state the window showed.
    onPump = [&] { key = Read(ReorganizeWindow->KeyGauge); };
    k.setKeyDescription();
    engine::IndexEmptyKeys = false;
    ASSERT_TRUE(RunReorganize(&main, k.base, k.recLen, 1, model::KeyDescrBuffer, k.keyFunc,
                              k.variable, false))
        << engine::DbError;
    EXPECT_TRUE(boxes.empty());

    engine::OpenFileBlock(fb, k.base, false, false, false, false);
    ASSERT_TRUE(engine::DbOk) << engine::DbError;
    // One of the 40 records was deleted, so 39 keys are left.
    EXPECT_EQ(engine::UsedKeys(fb, 1), n - 1);
    const std::int32_t usedSlots = engine::UsedRecords(fb);
    // A chain takes three slots, so the 39 texts use 117, while 39 fixed records use 39.
    EXPECT_EQ(usedSlots, k.variable ? 3 * (n - 1) : n - 1);
    // Fixed records count records, chains count every slot visited.
    EXPECT_EQ(key.max, usedSlots);
    EXPECT_EQ(key.value, usedSlots);
    for (int i = 0; i < n; ++i) {
      std::int32_t ref = 0;
      engine::FindKey(fb, 1, ref, k.keyFunc(k.record(i).data(), 1));
      // Record 7 is the deleted one: its lookup must fail and each of the others must succeed.
      EXPECT_EQ(engine::DbOk, i != 7) << i;
    }
    engine::CloseFileBlock(fb);
  }
}

// Thirty-three letters and the eight characters of "/Ks_Name" make 41, one too many. The last 37
// are 29 letters plus those eight, and with the three dots the text is 40 long. Thirty-two letters
// make exactly 40 and stay whole.
TEST_F(ReorganizeRun, ShowsANameLongerThanFortyCharactersByItsLastThirtySeven) {
  const struct {
    std::string folder;  // holds the file; "" for the current folder
    std::string shown;
  } cases[] = {
      {"", "Ks_Name"},
      {std::string(32, 'd'), std::string(32, 'd') + "/Ks_Name"},  // 40 characters
      {std::string(33, 'e'), "..." + std::string(29, 'e') + "/Ks_Name"},
      {"Daten/" + std::string(40, 'f'), "..." + std::string(29, 'f') + "/Ks_Name"},
  };
  for (const auto& c : cases) {
    const std::string base = c.folder.empty() ? "Ks_Name" : c.folder + "/Ks_Name";
    if (!c.folder.empty()) std::filesystem::create_directories(c.folder);
    MakePersons(base, 3);
    std::string shown;
    onPump = [&] {
      // The longest name here has 6 + 40 + 8 = 54 characters and would fit uncut, so a name that
      // was not shortened would show up in the comparison.
      char text[64] = "";
      ReorganizeWindow->GetDlgItemText(ReoNameText, text, sizeof text);
      shown = text;
      if (const char* out = std::getenv("VEROZ_TEST_PNG"); out != nullptr)
        ReorganizeWindow->Widget()->grab().save(QString::fromLocal8Bit(out) + "-reowin-name" +
                                                QString::number(shown.size()) + ".png");
    };
    // An expectation rather than an assertion, so one failing name does not keep the others from
    // being tried.
    EXPECT_TRUE(Reorganize(base, false)) << base << ": " << engine::DbError;
    EXPECT_EQ(shown, c.shown) << base;
    EXPECT_LE(shown.size(), ReoNameWidth);
  }
}

TEST_F(ReorganizeRun, TurboModePumpsOnlyDuringTheWaitAfterTheCopyRange) {
  for (const bool turbo : {false, true}) {
    MakePersons(model::PersonFileName, kPersons);
    pumpsInRun = 0;
    Seen last;
    onPump = [&] { last = {Read(ReorganizeWindow->CopyGauge), Read(ReorganizeWindow->KeyGauge)}; };
    ASSERT_TRUE(Reorganize(model::PersonFileName, turbo)) << engine::DbError;
    EXPECT_EQ(PersonsFound(kPersons), kPersons);
    if (turbo) {
      // The one pump is the wait's; it comes after the copy range is set.
      EXPECT_EQ(pumpsInRun, 1);
      EXPECT_GT(last.copy.max, 0);
      EXPECT_EQ(last.copy.value, 0);
    } else {
      // More than 600 pumps for 300 records means at least one for each record in each of the two
      // passes, on average.
      EXPECT_GT(pumpsInRun, 2 * kPersons);
    }
    // The second round creates its file under the same names, so the first round's files have to
    // go.
    std::filesystem::remove("Ks_Name.DAT");
    std::filesystem::remove("Ks_Name.IX");
  }
}

// A window that the pump reaches calls the engine, and the call fails: the run
// stops, and the user learns where the saved copy and the problem report are.
TEST_F(ReorganizeRun, AStoppedRunIsReportedWithTheSavedCopyAndTheProblemReport) {
  // The saved copy stays until the new file is complete, in either pass.
  const struct {
    bool inKeyPass;  // else in the copy pass
    bool savedCopyLeft;
    bool reportWritten;  // a duplicate was dumped before the stop
  } cases[] = {{false, true, false}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inKeyPass ? "key pass" : "copy pass");
    // The cases share one folder and the first leaves its saved copy behind. Without this the
    // second case's check for the file would prove nothing.
    std::filesystem::remove("Ks_Name.SAV");
    std::filesystem::remove("Ks_Name.DAT");
    std::filesystem::remove("Ks_Name.IX");
    std::filesystem::remove("Ks_Name.MSG");
    // With the duplicate the file holds 301 records, which is why the key gauge can reach kPersons
    // + 1 in the second case.
    MakePersons(model::PersonFileName, kPersons, c.reportWritten);
    boxes.clear();
    bool failed = false;
    onPump = [&] {
      if (failed) return;
      // The copy pass is stopped early, the key pass after its last record.
      if (c.inKeyPass ? Read(ReorganizeWindow->KeyGauge).value < kPersons + 1
                      : Read(ReorganizeWindow->CopyGauge).value < 5)
        return;
      failed = true;
      engine::FileBlock* fb = nullptr;
      // Opening a file that does not exist makes DbOk false in the middle of the run. The run
      // notices this after the pump and ends with ReorgStopped instead of the error of this call.
      engine::OpenFileBlock(fb, "Missing", true, false, false, false);
      EXPECT_FALSE(engine::DbOk);
    };
    EXPECT_FALSE(Reorganize(model::PersonFileName, false));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(engine::DbOk);
    EXPECT_EQ(engine::DbError, engine::err::ReorgStopped);
    EXPECT_EQ(engine::LastReorg.savedCopyLeft, c.savedCopyLeft);
    EXPECT_EQ(std::filesystem::exists("Ks_Name.SAV"), c.savedCopyLeft);
    EXPECT_EQ(ReorganizeWindow, nullptr);
    // The main window has to be usable again after a failed run just as after a good one.
    EXPECT_TRUE(main.IsWindowEnabled());

    ASSERT_EQ(boxes.size(), 1u);
    const platform::MessageBoxRequest& box = boxes[0];
    EXPECT_EQ(box.owner, &main);
    EXPECT_EQ(box.caption, "Reorganization failed");
    EXPECT_EQ(box.style, platform::MB_ICONSTOP | platform::MB_OK);
    EXPECT_NE(box.text.find("10460: Reorganisation abgebrochen"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("Saved copy: Ks_Name.SAV" +
                            std::string(c.savedCopyLeft ? " (kept)" : " (none left)")),
              std::string::npos)
        << box.text;
    EXPECT_EQ(engine::LastReorg.reportWritten, c.reportWritten);
    EXPECT_NE(box.text.find("Problem report: Ks_Name.MSG" +
                            std::string(c.reportWritten ? "" : " (no entries from this run)")),
              std::string::npos)
        << box.text;
  }
}

TEST_F(ReorganizeRun, TheProgressWindowRefusesToCloseWhileItsRunGoesOn) {
  MakePersons(model::PersonFileName, kPersons);
  bool tried = false;
  bool stayed = true;
  bool ownerWouldClose = true;
  onPump = [&] {
    // Waits until ten steps of the copy pass are shown, so the run is truly under way, and then
    // makes the attempts only once.
    if (tried || Read(ReorganizeWindow->CopyGauge).value < 10) return;
    tried = true;
    // The reference is tested before ReorganizeWindow is used below, so the check still works if
    // one of the attempts has destroyed the window.
    const platform::WindowRef dialog(ReorganizeWindow);
    QWidget* w = ReorganizeWindow->Widget();
    w->close();  // the close box
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent and SendMessage deliver at once, so each attempt is over before the next begins.
    QApplication::sendEvent(w, &escape);
    platform::SendMessage(ReorganizeWindow, platform::WM_CLOSE, 0, 0);
    platform::SendMessage(ReorganizeWindow, platform::WM_COMMAND, platform::IDCANCEL,
                          platform::MAKELONG(0, platform::BN_CLICKED));
    ReorganizeWindow->CloseWindow();
    // The main window has to refuse as well while the run goes on, because closing it would pull
    // the owner from under the progress window.
    ownerWouldClose = main.CanClose();
    for (int i = 0; i < 5; ++i) platform::PumpMessages();  // a deferred close would run now
    stayed = dialog && dialog.Get() == ReorganizeWindow && ReorganizeWindow->IsVisible();
  };
  ASSERT_TRUE(Reorganize(model::PersonFileName, false)) << engine::DbError;
  EXPECT_TRUE(tried);
  EXPECT_TRUE(stayed);
  EXPECT_FALSE(ownerWouldClose);
  EXPECT_TRUE(main.CanClose());
  EXPECT_EQ(PersonsFound(kPersons), kPersons);
}

TEST_F(ReorganizeRun, DisablesEveryOtherWindowButKeepsTheProgressWindowUsable) {
  MakePersons(model::PersonFileName, kPersons);
  int pumps = 0;
  int wrong = 0;
  int chartClicks = 0;
  int dialogClicks = 0;
  chart->Bind(platform::WM_LBUTTONDOWN, [&](platform::Message&) { ++chartClicks; });
  const auto click = [](platform::Window* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Sends the press straight to the widget instead of through the screen, so neither the
    // window's position nor what covers it matters.
    QApplication::sendEvent(w->Widget(), &press);
  };
  onPump = [&] {
    if (engine::ReorgProgressProc == nullptr) return;  // the run has not begun
    ++pumps;
    if (main.IsWindowEnabled() || chart->IsWindowEnabled() || locked->IsWindowEnabled()) ++wrong;
    if (!ReorganizeWindow->IsWindowEnabled() || !ReorganizeWindow->Widget()->isEnabled()) ++wrong;
    if (pumps == 10) {
      // The progress window exists only during the run, so its handler is bound here and not next
      // to the chart's.
      ReorganizeWindow->Bind(platform::WM_LBUTTONDOWN, [&](platform::Message&) { ++dialogClicks; });
      click(chart);
      click(ReorganizeWindow);
    }
  };
  ASSERT_TRUE(Reorganize(model::PersonFileName, false)) << engine::DbError;
  EXPECT_GT(pumps, 10);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(chartClicks, 0);
  EXPECT_EQ(dialogClicks, 1);
  EXPECT_TRUE(main.IsWindowEnabled());
  EXPECT_TRUE(chart->IsWindowEnabled());
  // It was disabled before the run and has to stay so: the run may enable only what it disabled
  // itself.
  EXPECT_FALSE(locked->IsWindowEnabled());
  // The same click counts once the run is over. This shows that the 0 above came from the disabled
  // window and not from a click that never works.
  click(chart);
  EXPECT_EQ(chartClicks, 1);
}

// The gauges on their own, fed as the engine feeds them.
class ReorganizeGauges : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureApp();
    platform::MessageLoopHooks hooks;
    // Counts the pumps and dispatches nothing, so the numbers depend on ReorgProgress alone.
    hooks.dispatchOne = [this] {
      ++pumps;
      return false;
    };
    hooks.tickCount = [this] { return now_; };
    hooks.waitMessage = [this](std::uint32_t ms) { now_ += ms; };
    platform::SetMessageLoopHooks(hooks);
    ASSERT_TRUE(owner.Create());
  }
  void TearDown() override { platform::SetMessageLoopHooks({}); }
  std::uint32_t now_ = 0;
  int pumps = 0;
  platform::Window owner{nullptr, "Veroz"};
};

TEST_F(ReorganizeGauges, ScaleLargeTotalsAndSetEachRangeOnce) {
  struct Call {
    int phase;
    std::int32_t done, total;
  };
  const struct {
    // The expected ranges fit halving until the total is at most 32767: 100000 becomes 50000 and
    // then 25000, and the position 50000 becomes 12500. A later total does not change a range
    // already set, and a total of 0 touches neither gauge. Phases 1 and 2 share the key gauge, and
    // only the first copy range brings the wait.
    std::vector<Call> calls;
    Gauge copy, key;     // after the calls; {100, 0} is a gauge never touched
    std::uint32_t wait;  // milliseconds waited
  } cases[] = {
      {{{0, 50000, 100000}}, {25000, 12500}, {100, 0}, 500},
      {{{0, 32767, 32767}}, {32767, 32767}, {100, 0}, 500},
      {{{0, 32768, 32768}}, {16384, 16384}, {100, 0}, 500},
      {{{0, 0, 0}, {1, 0, 0}}, {100, 0}, {100, 0}, 0},
      {{{0, 10, 200}, {0, 60, 1000}, {0, 70, 200}}, {200, 70}, {100, 0}, 500},
      {{{1, 3, 7}, {2, 5, 9}}, {100, 0}, {7, 5}, 0},
  };
  for (const auto& c : cases) {
    auto* d = new ReorganizeDialog(&owner, false);
    ASSERT_TRUE(d->Create());
    const Gauge untouched = Read(d->CopyGauge);
    ASSERT_EQ(untouched.max, 100);
    ASSERT_EQ(untouched.value, 0);
    // ReorgProgress finds the dialog through this pointer. No RunReorganize sets it here, so the
    // test does.
    ReorganizeWindow = d;
    now_ = 0;
    pumps = 0;
    for (const Call& call : c.calls) ReorgProgress(call.phase, call.done, call.total, nullptr, 0);
    const Gauge copy = Read(d->CopyGauge);
    const Gauge key = Read(d->KeyGauge);
    // Labels a failure by the first call, for example "0/100000" for phase 0 with that total.
    const std::string row =
        std::to_string(c.calls[0].phase) + "/" + std::to_string(c.calls[0].total);
    EXPECT_EQ(copy.max, c.copy.max) << row;
    EXPECT_EQ(copy.value, c.copy.value) << row;
    EXPECT_EQ(key.max, c.key.max) << row;
    EXPECT_EQ(key.value, c.key.value) << row;
    EXPECT_EQ(now_, c.wait) << row;
    platform::DestroyWindow(d);
    EXPECT_EQ(ReorganizeWindow, nullptr);
  }
}

TEST_F(ReorganizeGauges, TurboPumpsNothingButTheFirstWait) {
  for (const bool turbo : {false, true}) {
    auto* d = new ReorganizeDialog(&owner, turbo);
    ASSERT_TRUE(d->Create());
    ReorganizeWindow = d;
    pumps = 0;
    for (int i = 0; i <= 10; ++i) ReorgProgress(0, i, 10, nullptr, 0);
    for (int i = 1; i <= 10; ++i) ReorgProgress(1, i, 10, nullptr, 0);
    // The loops make 11 and 10 calls. With one pump each and one for the wait that is 22, and in
    // turbo mode only the wait's pump is left.
    EXPECT_EQ(pumps, turbo ? 1 : 22) << turbo;
    EXPECT_EQ(Read(d->CopyGauge).value, 10);
    EXPECT_EQ(Read(d->KeyGauge).value, 10);
    platform::DestroyWindow(d);
  }
}

}  // namespace
}  // namespace app
