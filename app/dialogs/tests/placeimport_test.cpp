// The place import: the files it refuses, the stores with their summary, the
// windows while it runs, and the places file delivered with the program imported
// whole. The reading of one line is model/tests/placeline_test.cpp's.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QWidget>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/placeimport.h"
#include "model/tests/placelines.h"
#include "platform/base/tests/mutator.h"
#include "app/tests/appqt.h"
#include "engine/dbglue.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "model/places.h"
#include "model/recordfiles.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"
#include "platform/ui/commondialogs.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/window.h"

namespace app {
namespace {

using model::PlaceLineLength;

using model::testing::Left;
using model::testing::Line;
using model::testing::Right;

// A program directory of its own (the current folder), the engine, the install's
// shared data in a folder of the test, and the dialogs answered.
class PlaceImportTest : public ::testing::Test {
 protected:
  // The current folder is remembered before it is changed, and the directories are set before the
  // engine starts. The message box answer captures this fixture and stays installed until TearDown
  // clears it.
  void SetUp() override {
    testing::EnsureApp();
    // The engine's boxes and the pump of long operations go through the windows.
    app_ = std::make_unique<platform::ApplicationBase>("test");
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(share_.isValid());
    kept_ = QDir::currentPath();
    platform::SetProgramDirectory(home_.path().toStdString());
    platform::SetInstallDataDirectory(share_.path().toStdString());
    ASSERT_TRUE(QDir::setCurrent(home_.path()));
    engine::DbInit(0, 1 << 22, 0);
    ASSERT_TRUE(engine::DbOk);
    platform::SetMessageBoxAnswer([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r);
      return platform::IDOK;
    });
    owner = new platform::Window(nullptr, "Owner");
    ASSERT_TRUE(owner->Create());
    owner->ShowWindow(platform::SW_SHOWNORMAL);
    // Messages at every record, so that the windows can be looked at record by
    // record.
    ImportPumpInterval = std::chrono::microseconds(0);
  }
  // The places file is closed while the engine is still running. The two dialog answers hold a
  // pointer to this fixture and must go before it is destroyed, and the old current folder is
  // restored before the temporary directories are removed with the members.
  void TearDown() override {
    ImportPumpInterval = keptInterval_;
    platform::DestroyWindow(owner);
    model::ClosePlaceFile();
    engine::DbExit();
    platform::SetFileDialogAnswer({});
    platform::SetMessageBoxAnswer({});
    platform::SetInstallDataDirectory("");
    platform::SetProgramDirectory("");
    QDir::setCurrent(kept_);
    app_.reset();
  }

  // Opening for writing truncates, so a repeated name replaces the earlier file. The bytes are
  // written by length, so zero bytes survive, and the file is closed by its destructor before the
  // caller uses the path. A folder within the name must already exist.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = share_.path().toStdString() + "/" + name;
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
  }

  // Imports the file at path, the answer of the file dialog.
  ImportCounts Import(const std::string& path) {
    platform::SetFileDialogAnswer([path, this](platform::OPENFILENAME& ofn) {
      // Taken while the dialog would be open, because the import returns to the program's folder
      // afterwards.
      dialogFolder = QDir::currentPath().toStdString();
      ofn.file = path;
      return true;
    });
    return ImportAdditionalPlaces(owner);
  }

  // Opens and closes the places file itself, so a test starts its import with the file closed
  // unless it opens it on purpose.
  static void Store(const std::string& name, double lon, double lat) {
    model::PlaceRecord p;
    model::ClearPlaceRecord(p);
    p.Name.Assign(name);
    p.Longitude = lon;
    p.Latitude = lat;
    model::OpenPlaceFile();
    model::StorePlace(p);
    model::ClosePlaceFile();
  }
  static bool Find(const std::string& name, model::PlaceRecord& rec) {
    model::OpenPlaceFile();
    model::FindPlace(name, rec);
    // The engine reports through one shared flag, so the result is copied before closing the file
    // can change it.
    const bool found = engine::DbOk;
    model::ClosePlaceFile();
    return found;
  }
  static std::int32_t StoredPlaces() {
    model::OpenPlaceFile();
    const std::int32_t n = engine::UsedRecords(model::PlaceFile.Block);
    model::ClosePlaceFile();
    return n;
  }

  std::unique_ptr<platform::ApplicationBase> app_;
  QTemporaryDir home_;
  QTemporaryDir share_;
  QString kept_;
  // Initialized when the fixture is constructed, which is before SetUp sets the interval to zero,
  // so it holds the value TearDown has to put back.
  const std::chrono::microseconds keptInterval_ = ImportPumpInterval;
  platform::Window* owner = nullptr;
  std::vector<platform::MessageBoxRequest> boxes;
  std::string dialogFolder;
};

TEST_F(PlaceImportTest, RefusesWhatIsNoAdditionalPlacesFile) {
  std::string tenLines;
  for (int i = 0; i < 10; ++i) tenLines += Line("Place " + std::to_string(i), "7", "47");
  // 74 lines of 73 bytes make 5402 bytes, which is also 73 records of 74. The size check alone
  // would accept this file, so the line ends have to give it away.
  std::string lfLines;  // 74 lines of 73 bytes: a size that is a multiple of 74
  for (int i = 0; i < 74; ++i) {
    std::string l = Line("Place " + std::to_string(i), "7", "47");
    // A record is 74 bytes with CR at offset 72 and LF at 73, so this removes the CR.
    l.erase(72, 1);
    lfLines += l;
  }
  std::string oneBadEnd = tenLines;
  // Spoils the CR of the seventh record only. The six good records before it must not be stored,
  // so the line ends are checked through the file before the first store.
  oneBadEnd[74 * 6 + 72] = ' ';

  const std::string dir = share_.path().toStdString() + "/a directory.ASC";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir)));
  const std::string fifo = share_.path().toStdString() + "/fifo.ASC";
  // Opening a FIFO for reading waits for a writer, and none exists here. An import that simply
  // opened it would hang instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"741 bytes", Write("741.ASC", tenLines + "x")},
      {"LF line ends", Write("lf.ASC", lfLines)},
      {"one record without CR LF", Write("bad.ASC", oneBadEnd)},
      {"an empty file", Write("empty.ASC", "")},
      {"a directory", dir},
      {"a FIFO", fifo},
  };
  for (const Case& c : cases) {
    boxes.clear();
    const ImportCounts counts = Import(c.path);
    EXPECT_EQ(counts.Imported, 0) << c.what;
    // A refused file counts as neither imported nor rejected, since rejected is kept for single
    // records of an accepted file.
    EXPECT_EQ(counts.Rejected, 0) << c.what;
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].caption, "Error reading places") << c.what;
    EXPECT_EQ(boxes[0].text, "Error, the file you selected is not an \"additional place\" file!")
        << c.what;
    EXPECT_EQ(boxes[0].style, platform::MB_ICONSTOP | platform::MB_OK) << c.what;
    EXPECT_EQ(StoredPlaces(), 0) << c.what;
    EXPECT_FALSE(model::PlaceFileOpen) << c.what;
  }
}

// A missing file gets its own message with the path in it, so the user can tell it from a file of
// the wrong format.
TEST_F(PlaceImportTest, AFileThatCannotBeOpenedIsReported) {
  const std::string missing = share_.path().toStdString() + "/gone.ASC";
  const ImportCounts counts = Import(missing);
  EXPECT_EQ(counts.Imported, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error reading places");
  EXPECT_EQ(boxes[0].text, "The file cannot be read:\n" + missing);
}

TEST_F(PlaceImportTest, CancelInTheFileDialogImportsNothingAndShowsNothing) {
  platform::SetFileDialogAnswer([](platform::OPENFILENAME&) { return false; });
  const ImportCounts counts = ImportAdditionalPlaces(owner);
  EXPECT_EQ(counts.Imported, 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(model::PlaceFileOpen);
  // The import may change the current folder for the file dialog, and must return to the old one
  // on Cancel too.
  EXPECT_EQ(QDir::currentPath(), home_.path());
}

// Nine lines are read. Köln, Zürich and Luzern are good; the other six have a malformed number, a
// blank name, a meridian of 7777, a decimal comma or a name in UTF-8 bytes. Replaced is a part of
// Imported, not an addition to it, so 3 and 6 make up the nine.
TEST_F(PlaceImportTest, StoresEveryPlaceReplacesBySameKeyAndRejectsBadLines) {
  Store("K\xF6ln", 1.0, 1.0);  // replaced by the OEM KÖLN of the file
  Store("Bern", 7.44, 46.95);  // a bad line of the same name leaves it alone
  const std::string file =
      Line("K\x99LN", "6.95", "50.93", "D", "15", "6.95") + Line("Bern", "5-", "46.95") +
      Line("", "7", "47") + Line("Bern", "7.44", "46.95", "CH", "15", "7777") +
      Line("Z\x81rich", "8.55", "47.3667", "CH", "15", "7.442") + Line("Luzern", "8.3", "47.05") +
      Line("Bern", "--5", "46.95") + Line("Genf", "6,1432", "46.2044") +
      Line("Gen\xC3\xA8ve", "6.1432", "46.2044");
  const ImportCounts counts = Import(Write("mixed.ASC", file));
  EXPECT_EQ(counts.Imported, 3);
  EXPECT_EQ(counts.Replaced, 1);
  EXPECT_EQ(counts.Rejected, 6);
  // Köln and Bern were there before. Köln is replaced, Zürich and Luzern are added, and that makes
  // four.
  EXPECT_EQ(StoredPlaces(), 4);

  model::PlaceRecord rec;
  // The key ignores letter case and the umlaut, so "koln" finds the record. The byte 0x99 of the
  // import file has become 0xD6, the same letter in the character set of the places file.
  ASSERT_TRUE(Find("koln", rec));
  EXPECT_EQ(rec.Name.Str(), "K\xD6LN");
  EXPECT_NEAR(static_cast<double>(rec.Longitude), 6.95, 1e-9);
  EXPECT_EQ(rec.Country.Str(), "D");
  ASSERT_TRUE(Find("Bern", rec));
  EXPECT_NEAR(static_cast<double>(rec.Longitude), 7.44, 1e-9);
  EXPECT_EQ(rec.GregorianSince.Year(), 1582);  // still the stored record
  ASSERT_TRUE(Find("Z\xFCrich", rec));
  EXPECT_NEAR(static_cast<double>(rec.PrevMeridian), 7.442, 1e-9);

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Additional Places");
  EXPECT_EQ(boxes[0].text,
            "3 places imported, 1 of them replacing a stored place of the same name.\n"
            "6 records rejected (blank name, a character the places file cannot hold, or a "
            "number that cannot be read or is out of range).");
  EXPECT_FALSE(model::PlaceFileOpen);
  EXPECT_TRUE(owner->IsWindowEnabled());
}

// The import goes on with a places file that is already open, so opening it for reading only makes
// the first store fail. One engine error for five records shows that the loop stops at the first
// failure, and the summary still follows.
TEST_F(PlaceImportTest, AFailedStoreEndsTheImportWithTheEnginesError) {
  std::string file;
  for (int i = 0; i < 5; ++i) file += Line("Place " + std::to_string(i), "7", "47");
  Store("Place 0", 1, 1);  // the file exists
  // Open before the command, for reading only: the first store fails.
  model::SetPlaceKeyDescription();
  engine::OpenFileBlock(model::PlaceFile.Block, model::PlaceFileName, true, false, false, false);
  ASSERT_TRUE(engine::DbOk);
  // The file is opened through the engine directly, so the flag that tells the model about it has
  // to be set by hand.
  model::PlaceFileOpen = true;
  const ImportCounts counts = Import(Write("five.ASC", file));
  EXPECT_EQ(counts.Imported, 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Database-Error");
  EXPECT_NE(boxes[0].text.find(": "), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[1].caption, "Additional Places");
  EXPECT_EQ(boxes[1].text.rfind("0 places imported", 0), 0u) << boxes[1].text;
  EXPECT_FALSE(model::PlaceFileOpen);  // closed although it was open before
  EXPECT_EQ(StoredPlaces(), 1);
}

// Looks at the windows while the import pumps its messages: each look posts the
// next one, so that one is taken per record.
class WindowProbe : public platform::Window {
 public:
  // The defaults are the opposite of what the test expects during the import, so a look that was
  // never filled in cannot pass.
  struct Look {
    bool progressShown = false;
    bool progressEnabled = false;
    bool ownerEnabled = true;
    bool otherEnabled = true;
    int gaugeMax = -1;
    int gaugeValue = -1;
  };
  explicit WindowProbe(platform::Window* owner) : Window(nullptr, "Other"), owner_(owner) {
    Bind(platform::WM_USER, [this](platform::Message&) { LookNow(); });
  }
  std::vector<Look> looks;

 private:
  // The import creates its progress window itself and hands out no pointer, so it is searched for
  // among the top-level widgets. The result is null before the window exists and after it is gone,
  // and is looked up anew for each look.
  static platform::Window* Progress() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<ImportProgressDialog*>(platform::WindowOf(w)); d != nullptr)
        return d;
    return nullptr;
  }
  void LookNow() {
    Look look;
    platform::Window* progress = Progress();
    look.progressShown = progress != nullptr && progress->IsVisible();
    look.progressEnabled = progress != nullptr && progress->IsWindowEnabled();
    look.ownerEnabled = owner_->IsWindowEnabled();
    look.otherEnabled = IsWindowEnabled();
    if (progress != nullptr)
      if (auto* bar = progress->Widget()->findChild<QProgressBar*>(); bar != nullptr) {
        look.gaugeMax = bar->maximum();
        look.gaugeValue = bar->value();
      }
    looks.push_back(look);
    // The user tries to close the progress window: its close box, then Escape.
    if (looks.size() == 3 && progress != nullptr) {
      progress->Widget()->window()->close();
      platform::SendMessage(progress, platform::WM_CLOSE, 0, 0);
    }
    // Posted rather than sent: the next look waits in the queue until messages are pumped again.
    // Sending would call this function again at once, without end.
    platform::PostMessage(this, platform::WM_USER, 0, 0);
  }
  platform::Window* owner_;
};

TEST_F(PlaceImportTest, WhileItRunsOnlyTheProgressWindowTakesInputAndItCannotBeClosed) {
  std::string file;
  for (int i = 0; i < 10; ++i) file += Line("Place " + std::to_string(i), "7", "47");
  auto* other = new WindowProbe(owner);
  ASSERT_TRUE(other->Create());
  other->ShowWindow(platform::SW_SHOWNORMAL);
  const std::string path = Write("ten.ASC", file);
  platform::SetFileDialogAnswer([path, other](platform::OPENFILENAME& ofn) {
    ofn.file = path;
    // Posted from within the file dialog's answer, so that the message is already waiting when the
    // import first pumps.
    platform::PostMessage(other, platform::WM_USER, 0, 0);
    return true;
  });
  const ImportCounts counts = ImportAdditionalPlaces(owner);
  EXPECT_EQ(counts.Imported, 10);
  // The checks below read up to index 7, so fewer looks must end the test here.
  ASSERT_GE(other->looks.size(), 8u);
  // The first look comes before the windows are disabled, the second before the
  // first record; from the third on the records are stored, and the progress
  // window stays although the user tried to close it at the third.
  for (std::size_t i = 1; i < 8; ++i) {
    const WindowProbe::Look& l = other->looks[i];
    EXPECT_TRUE(l.progressShown) << i;
    EXPECT_TRUE(l.progressEnabled) << i;
    EXPECT_FALSE(l.ownerEnabled) << i;
    EXPECT_FALSE(l.otherEnabled) << i;
    if (i >= 2) {
      EXPECT_EQ(l.gaugeMax, 10) << i;
    }
  }
  // Index 2 is the look at the first record with the gauge at 0, and each later look is one record
  // further: index 7 gives 7 - 2 = 5.
  EXPECT_EQ(other->looks[7].gaugeValue, 5);
  EXPECT_TRUE(owner->IsWindowEnabled());
  EXPECT_TRUE(other->IsWindowEnabled());
  platform::DestroyWindow(other);
}

// 70000 records do not fit a 16-bit gauge, so its range is held at 65535 and the position is
// scaled. A plain 16-bit count would fall back to 0 at record 65536, which the comparison with the
// previous value catches.
TEST_F(PlaceImportTest, TheGaugeOfMoreRecordsThanSixteenBitsCountEndsFull) {
  constexpr int count = 70000;
  std::string file;
  file.reserve(static_cast<std::size_t>(count) * PlaceLineLength);
  for (int i = 0; i < count; ++i) file += Line("P" + std::to_string(i), "7", "47");
  auto* other = new WindowProbe(owner);
  ASSERT_TRUE(other->Create());
  const std::string path = Write("many.ASC", file);
  platform::SetFileDialogAnswer([path, other](platform::OPENFILENAME& ofn) {
    ofn.file = path;
    platform::PostMessage(other, platform::WM_USER, 0, 0);
    return true;
  });
  EXPECT_EQ(ImportAdditionalPlaces(owner).Imported, count);
  ASSERT_GE(other->looks.size(), static_cast<std::size_t>(count));
  int previous = 0;
  for (std::size_t i = 2; i < other->looks.size(); ++i) {
    const WindowProbe::Look& l = other->looks[i];
    // The probe may still get messages once the progress window has gone, and those looks have no
    // gauge to compare.
    if (!l.progressShown) break;
    ASSERT_EQ(l.gaugeMax, 0xFFFF) << i;
    ASSERT_GE(l.gaugeValue, previous) << i;  // it never wraps round
    previous = l.gaugeValue;
  }
  // The last look can come one record before the end. In linear scale 69999 of 70000 is 65534.06,
  // which still passes as 65534.
  EXPECT_GT(previous, 0xFFFF - 2);
  platform::DestroyWindow(other);
}

TEST_F(PlaceImportTest, TheFileDialogOpensInTheDeliveredPlacesFolder) {
  // Write does not create folders, so this one has to exist first.
  ASSERT_TRUE(QDir().mkpath(share_.path() + "/places"));
  const std::string file = Line("Bern", "7.44", "46.95");
  Write("places/SWISS.ASC", file);
  platform::SetFileDialogAnswer([this](platform::OPENFILENAME& ofn) {
    dialogFolder = QDir::currentPath().toStdString();
    EXPECT_EQ(ofn.file, "A:\\*.ASC");
    // A bare name, as a dialog working in its current folder may return it. The file exists only
    // in the places folder, so the import has to find it there although it returns to the
    // program's folder in the end.
    ofn.file = "SWISS.ASC";
    return true;
  });
  const ImportCounts counts = ImportAdditionalPlaces(owner);
  EXPECT_EQ(dialogFolder, share_.path().toStdString() + "/places");
  EXPECT_EQ(counts.Imported, 1);
  EXPECT_EQ(QDir::currentPath(), home_.path());
  model::PlaceRecord rec;
  EXPECT_TRUE(Find("BERN", rec));
}

TEST_F(PlaceImportTest, TheDeliveredPlacesFileImportsWhole) {
  const std::string delivered = VEROZ_SOURCE_DIR "/resources/places/CITIES.ASC";
  struct stat st {};
  ASSERT_EQ(::stat(delivered.c_str(), &st), 0);
  const std::int32_t lines = static_cast<std::int32_t>(st.st_size / PlaceLineLength);
  // Keeps a shortened places file from passing, since the other counts are all derived from the
  // file's own size.
  ASSERT_GT(lines, 20000);
  ASSERT_EQ(st.st_size % PlaceLineLength, 0);

  const ImportCounts counts = Import(delivered);
  EXPECT_EQ(counts.Imported, lines);
  EXPECT_EQ(counts.Replaced, 0);  // no two cities share a key
  EXPECT_EQ(counts.Rejected, 0);
  EXPECT_EQ(StoredPlaces(), lines);

  // West and south are negative. The zone is given as a meridian, 15 degrees to the hour: -75 is
  // five hours behind Greenwich and 82.5 is five and a half ahead. Where prev equals the
  // longitude, the place kept its own local mean time before.
  struct City {
    const char* name;
    const char* country;
    double lon, lat, zone, prev;
  } cities[] = {
      {"Z\xFCrich", "CH", 8.55, 47.367, 15, 7.442},  // Bern mean time before 1894
      {"New York City", "US", -74.006, 40.714, -75, -74.006},
      {"Sydney", "AU", 151.207, -33.868, 150, 151.207},
      {"Kolkata", "IN", 88.363, 22.563, 82.5, 80.292},    // Madras time before 1906
      {"Kathmandu", "NP", 85.321, 27.702, 82.5, 85.321},  // +5:30 until 1986
      {"London", "GB", -0.126, 51.509, 0, 0},
      {"Dublin", "IE", -6.249, 53.333, 0, -6.249},
  };
  for (const City& c : cities) {
    model::PlaceRecord rec;
    ASSERT_TRUE(Find(c.name, rec)) << c.name;
    EXPECT_EQ(rec.Country.Str(), c.country) << c.name;
    EXPECT_NEAR(static_cast<double>(rec.Longitude), c.lon, 0.01) << c.name;
    EXPECT_NEAR(static_cast<double>(rec.Latitude), c.lat, 0.01) << c.name;
    EXPECT_NEAR(static_cast<double>(rec.NormMeridian), c.zone, 1e-9) << c.name;
    EXPECT_NEAR(static_cast<double>(rec.PrevMeridian), c.prev, 0.001) << c.name;
  }
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind(std::to_string(lines) + " places imported, 0 of them", 0), 0u);
}

// Mutated files of good lines: a file is refused whole with its box, or read
// whole, each record imported or rejected, with the summary.
TEST_F(PlaceImportTest, MutatedFilesAreRefusedWholeOrReadRecordByRecord) {
  std::string good;
  for (int i = 0; i < 12; ++i)
    good += Line("Place " + std::to_string(i), std::to_string(i) + ".25", "47.5", "CH", "15", "8");
  const int count = mutation::Count(25);
  const std::uint32_t first = mutation::FirstSeed();
  for (int i = 0; i < count; ++i) {
    const std::uint32_t seed = first + static_cast<std::uint32_t>(i);
    mutation::Mutator m(seed);
    const std::string bytes = m.Mutate(good);
    // The places file is kept from round to round, so the count is compared with the one before
    // this import and not with zero.
    const std::int32_t before = StoredPlaces();
    boxes.clear();
    const ImportCounts counts = Import(Write("mutated.ASC", bytes));
    // The seed goes into every failure message, so that the mutation behind it can be identified.
    const std::string what = "seed " + std::to_string(seed);
    ASSERT_EQ(boxes.size(), 1u) << what;
    EXPECT_FALSE(model::PlaceFileOpen) << what;
    if (boxes[0].caption == "Error reading places") {
      EXPECT_EQ(counts.Imported + counts.Rejected, 0) << what;
      EXPECT_EQ(StoredPlaces(), before) << what;
    } else {
      EXPECT_EQ(bytes.size() % PlaceLineLength, 0u) << what;
      EXPECT_EQ(static_cast<std::size_t>(counts.Imported + counts.Rejected),
                bytes.size() / PlaceLineLength)
          << what;
      // An upper limit only, because a record with a known key replaces the old one. If the same
      // twelve names come again, twelve are imported and the file does not grow.
      EXPECT_LE(StoredPlaces(), before + counts.Imported) << what;
    }
    // Ends at the first failing seed, because later rounds would build on the places file it left
    // behind.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace app
