// The person and place lists over real record files, driven as a user does:
// keys, clicks, the scroll bars and typing, and the picks answered to a small
// opener window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QDir>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/lists/recordlists.h"
#include "app/main/session.h"
#include "app/tests/appqt.h"
#include "app/main/verozapp.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/recordfiles.h"
#include "model/settings.h"
#include "model/utilities.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/system.h"

namespace app {
namespace {

// Replies that reached any opener, living or not.
int gRepliesReceived = 0;

// A snapshot of both picked names at the moment the message arrives. The tests check this copy,
// because Session changes again with the next list or pick.
struct Reply {
  platform::UINT message;
  std::string place;   // PickedPlaceName when the reply came
  std::string person;  // PickedPersonName
};

// The dialog that opens the lists: it keeps the replies and, as every opener
// does, destroys its lists before it closes the files they read.
class Opener : public platform::Window {
 public:
  Opener() : Window(nullptr, "Opener") {
    Attr.style |= platform::WS_VISIBLE;
    for (platform::UINT m : {MsgPick1, MsgPick2, MsgPick3}) {
      Bind(m, [this, m](platform::Message&) {
        // Counted outside the object, so that a test can still ask for replies after the opener
        // and its vector are gone.
        ++gRepliesReceived;
        replies.push_back({m, Session.PickedPlaceName, Session.PickedPersonName});
      });
    }
    // Both files stay open as long as the opener lives, so either list can be shown on it. The
    // destructor gives them back after the lists are gone.
    model::OpenPlaceFile();
    model::OpenPersonFile();
  }
  ~Opener() override {
    CloseRecordLists(this);
    listsGoneBeforeClose = Children().empty();
    model::ClosePlaceFile();
    model::ClosePersonFile();
  }
  std::vector<Reply> replies;
  bool listsGoneBeforeClose = false;
};

// Runs several rounds, because a handler may post further messages while one round is being
// delivered. Tests that need the state before posted messages arrive send their key with QTest
// directly and call this later.
void Pump() {
  for (int i = 0; i < 10; ++i) platform::PumpMessages();
  QApplication::processEvents();
}

// Each test gets an empty temporary folder, a freshly started database and empty picked names.
// Tests store their records first, then open a list through OpenPlaces or OpenPersons, which make
// the opener on demand.
class RecordListsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    // Both the program directory and the current directory point to the temporary folder, so the
    // record files of one test are not seen by the next. The former current directory is kept for
    // TearDown.
    platform::SetProgramDirectory(dir_.path().toStdString());
    kept_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    ScreenWidth = 1200;
    ScreenHeight = 900;
    // A message box is answered with OK at once, so no test waits for a user. Its text is kept for
    // comparison, and an empty list of boxes means that nothing was reported.
    platform::SetMessageBoxAnswer([this](const platform::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return platform::IDOK;
    });
    engine::DbInit(0, 1 << 22, 0);
    ASSERT_TRUE(engine::DbOk);
    Session.PickedPlaceName.clear();
    Session.PickedPersonName.clear();
  }
  void TearDown() override {
    // The opener goes first, as its destructor destroys the lists that read the files. It is null
    // in tests that made none or deleted it themselves, and deleting null does nothing.
    delete opener;
    model::ClosePersonFile();
    model::ClosePlaceFile();
    // The database ends after the files are closed. The current directory is then put back before
    // dir_ is destroyed with the fixture and removes its folder.
    engine::DbExit();
    QDir::setCurrent(kept_);
    platform::SetMessageBoxAnswer({});
    platform::SetProgramDirectory("");
  }

  // Stores n places named "Place 000", "Place 001" and so on. The zeros make key order equal
  // number order up to 999; without them "Place 10" would sort before "Place 2". The file is
  // closed at the end in any case, so this belongs before the opener is made.
  static void StorePlaces(int n) {
    model::OpenPlaceFile();
    for (int i = 0; i < n; ++i) {
      model::PlaceRecord p;
      model::ClearPlaceRecord(p);
      char name[32];
      std::snprintf(name, sizeof name, "Place %03d", i);
      p.Name.Assign(name);
      p.Country.Assign("CH");
      p.Longitude = 7.5;
      p.Latitude = 46.95;
      model::StorePlace(p);
    }
    model::ClosePlaceFile();
  }
  // Unlike StorePlaces this may run while a list is open: it remembers whether the file was open
  // and closes it only when it was not. Closing it regardless would take the rows away from the
  // list on screen.
  static void StorePerson(const std::string& name, const std::string& place) {
    model::PersonRecord r;
    model::ClearPersonRecord(r);
    r.Name.Assign(name);
    r.BirthPlace.Assign(place);
    const bool open = model::PersonFileOpen;
    model::OpenPersonFile();
    model::StorePerson(r);
    if (!open) model::ClosePersonFile();
  }

  // The opener is made on the first call and reused by later ones, so several lists can hang on
  // the same opener. The result is null when the window is not a PlaceList, which is why the tests
  // assert on it before using it.
  PlaceList* OpenPlaces(platform::UINT reply = MsgPick1, bool close = true) {
    if (opener == nullptr) {
      opener = new Opener;
      EXPECT_TRUE(opener->Create());
    }
    auto* list = dynamic_cast<PlaceList*>(ShowPlaceList(opener, reply, close));
    EXPECT_NE(list, nullptr);
    Pump();
    return list;
  }
  PersList* OpenPersons(platform::UINT reply = MsgPick1, bool close = true) {
    if (opener == nullptr) {
      opener = new Opener;
      EXPECT_TRUE(opener->Create());
    }
    auto* list = dynamic_cast<PersList*>(ShowPersonList(opener, reply, close));
    EXPECT_NE(list, nullptr);
    Pump();
    return list;
  }

  // Pumps after the key, so posted messages such as the person list's reply have arrived when this
  // returns.
  static void Key(BTreeBrowser* list, Qt::Key key) {
    QTest::keyClick(list->Widget(), key);
    Pump();
  }
  // Control is pressed as a key of its own and also passed as a modifier, so it counts as held by
  // either way of asking.
  static void CtrlKey(BTreeBrowser* list, Qt::Key key) {
    QTest::keyPress(list->Widget(), Qt::Key_Control);
    QTest::keyClick(list->Widget(), key, Qt::ControlModifier);
    QTest::keyRelease(list->Widget(), Qt::Key_Control);
    Pump();
  }
  // The events carry just the text and key code 0, so letters such as ü need no key code of their
  // own. Each character is one key press, and the queue is pumped once after the last.
  static void Type(BTreeBrowser* list, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(list->Widget(), &press);
    }
    Pump();
  }
  // y is in pixels of the list's widget. The header takes the first line, so data row r begins at
  // r * RowHeight: with rows of 16 pixels, y = 33 lies in row 2.
  static void Click(BTreeBrowser* list, int y) {
    QTest::mouseClick(list->Widget(), Qt::LeftButton, {}, QPoint(20, y));
    Pump();
  }
  static QScrollBar* VerticalBar(BTreeBrowser* list) {
    for (QScrollBar* bar : list->Widget()->findChildren<QScrollBar*>()) {
      if (bar->orientation() == Qt::Vertical) return bar;
    }
    return nullptr;
  }
  // With VEROZ_LIST_PNG_DIR set, the list as it looks now goes to <dir>/<name>.png.
  static void Shot(BTreeBrowser* list, const char* name) {
    const QImage image = list->Widget()->grab().toImage();
    if (const char* dir = std::getenv("VEROZ_LIST_PNG_DIR"))
      image.save(QString::fromUtf8(dir) + "/" + name + ".png");
  }
  // Must give the same format as StorePlaces, as the tests compare stored names and keys with it.
  static std::string Name(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "Place %03d", i);
    return name;
  }
  static std::string KeyOf(int i) { return model::MakePlaceKey(Name(i)); }
  // Data rows count from 1. The row must exist, as the result of RowAt is used without a check.
  static std::string Row(BTreeBrowser* list, int r) {
    return list->RowSource()->RowAt(r)->Lines[0];
  }

  QTemporaryDir dir_;
  QString kept_;
  std::vector<std::string> boxes;
  // Owned by the fixture. A test that deletes it itself must set it to null, or TearDown would
  // delete it a second time.
  Opener* opener = nullptr;
};

TEST_F(RecordListsTest, APlaceListShowsItsHeaderAndRowsFromTheFirstRecord) {
  StorePlaces(5);
  PlaceList* list = OpenPlaces();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetWindowText(), "List of Places");
  EXPECT_EQ(list->Header,
            model::PadRight(model::PadRight("Place", 31) + model::PadRight("Country", 8) +
                                model::PadRight("Longitude", 15) + "Latitude",
                            128));
  EXPECT_EQ(list->FirstRowLine, 2);
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(0));
  // The stored 7.5 and 46.95 appear in degrees and minutes: 0.5 * 60 = 30 and 0.95 * 60 = 57. \xB0
  // is the degree sign as a single byte, so the padding to 128 counts it as one character.
  EXPECT_EQ(Row(list, 1), model::PadRight(model::PadRight("Place 000", 30) + " CH   " +
                                              "  7\xB0 30' East    46\xB0 57' North  ",
                                          128));
  // The rows are counted in the client area that is really there.
  const platform::RECT client = list->GetClientRect();
  // One line is the header, so VisibleRows + 1 lines must fit and one more must not. With rows of
  // 16 pixels and a client height of 300, 17 rows are right: 18 * 16 = 288 fits, 19 * 16 = 304
  // does not.
  EXPECT_LE((list->VisibleRows + 1) * list->RowHeight, client.bottom);
  EXPECT_GT((list->VisibleRows + 2) * list->RowHeight, client.bottom);
  EXPECT_TRUE(boxes.empty());
  const QImage image = list->Widget()->grab().toImage();
  if (const char* out = std::getenv("VEROZ_LIST_PNG")) image.save(out);
}

TEST_F(RecordListsTest, KeysMoveTheCursorAndScrollAtTheEdges) {
  StorePlaces(100);
  PlaceList* list = OpenPlaces();
  ASSERT_NE(list, nullptr);
  model::LowBrowser& rows = *list->RowSource();
  const int visible = list->VisibleRows;
  ASSERT_GT(visible, 3);
  ASSERT_EQ(rows.PageRows, visible);
  Key(list, Qt::Key_Down);
  EXPECT_EQ(rows.CurrentRow, 2);
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(1));
  // The cursor is on row 2 here, and visible - 2 more presses bring it to the last row of the page
  // without scrolling.
  for (int i = 2; i < visible; ++i) Key(list, Qt::Key_Down);
  EXPECT_EQ(rows.CurrentRow, visible);
  // Down on the last row of a full page moves the text up by one line.
  Key(list, Qt::Key_Down);
  EXPECT_EQ(rows.CurrentRow, visible);
  EXPECT_EQ(rows.RowAt(1)->Key, KeyOf(1));
  // After scrolling by one, row r shows record r, since the page now starts at record 1. Before,
  // it showed record r - 1.
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(visible));
  Shot(list, "scrolled");
  Key(list, Qt::Key_Up);
  EXPECT_EQ(rows.CurrentRow, visible - 1);
  // Ctrl+End: the last page, the cursor on the last record; Down then does nothing.
  CtrlKey(list, Qt::Key_End);
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(99));
  EXPECT_EQ(rows.CurrentRow, visible);
  const int thumb = list->GetScrollPos(platform::SB_VERT);
  EXPECT_EQ(thumb, BrowserThumbRange);
  Key(list, Qt::Key_Down);
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(99));
  EXPECT_EQ(list->GetScrollPos(platform::SB_VERT), thumb);
  CtrlKey(list, Qt::Key_Home);
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(0));
  EXPECT_EQ(list->GetScrollPos(platform::SB_VERT), 0);
  Key(list, Qt::Key_PageDown);
  // The first page held records 0 to visible - 1, so a whole page down begins with record number
  // visible, with no row shown twice.
  EXPECT_EQ(rows.RowAt(1)->Key, KeyOf(visible));
  // Ctrl+Page Down does nothing; Home and End alone scroll sideways only.
  CtrlKey(list, Qt::Key_PageDown);
  EXPECT_EQ(rows.RowAt(1)->Key, KeyOf(visible));
  Key(list, Qt::Key_End);
  EXPECT_EQ(list->HScrollPos, list->HScrollMax);
  Shot(list, "sideways");
  EXPECT_EQ(rows.RowAt(1)->Key, KeyOf(visible));
  Key(list, Qt::Key_Home);
  EXPECT_EQ(list->HScrollPos, 0);
  Key(list, Qt::Key_PageUp);
  EXPECT_EQ(rows.RowAt(1)->Key, KeyOf(0));
}

// Escape closes a list as it does a dialog; the wheel moves through it.
TEST_F(RecordListsTest, EscapeClosesTheListAndTheWheelMovesThroughIt) {
  StorePlaces(100);
  PlaceList* list = OpenPlaces();
  ASSERT_NE(list, nullptr);
  // The reference turns false when the window is destroyed. After Escape the plain pointer may
  // dangle, so the end of the list is checked through ref alone.
  const platform::WindowRef ref(list);
  const QPointF at(40, 60);
  // An angle of -120 is one notch of a usual wheel, turned towards the user, which moves down the
  // list.
  QWheelEvent wheel(at, list->Widget()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(list->Widget(), &wheel);
  Pump();
  // Three lines, as the bar's arrows move the cursor.
  EXPECT_EQ(list->RowSource()->CurrentRow, 4);
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(3));
  Key(list, Qt::Key_Escape);
  Pump();
  EXPECT_FALSE(ref);
}

TEST_F(RecordListsTest, ClicksOnTheHeaderOrBelowTheLastRecordStayOnTheRows) {
  StorePlaces(4);
  PlaceList* list = OpenPlaces();
  ASSERT_NE(list, nullptr);
  model::LowBrowser& rows = *list->RowSource();
  Click(list, list->RowHeight * 2 + 1);  // the second data row
  EXPECT_EQ(rows.CurrentRow, 2);
  // A click outside the records is brought to the nearest filled row: the header gives row 1, and
  // a point ten lines down gives row 4, the last of the four places.
  Click(list, 1);  // the header line
  EXPECT_EQ(rows.CurrentRow, 1);
  Click(list, list->RowHeight * 10 + 1);  // below the last record
  EXPECT_EQ(rows.CurrentRow, 4);
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(3));
  // Dragging with the left button held moves the cursor along.
  platform::SendMessage(
      list, platform::WM_MOUSEMOVE, platform::MK_LBUTTON,
      platform::MAKELONG(20, static_cast<std::uint16_t>(list->RowHeight * 2 + 1)));
  EXPECT_EQ(rows.CurrentRow, 2);
  // With Shift held as well, the same drag leaves the cursor alone: the pointer is over row 3, yet
  // row 2 stays current.
  platform::SendMessage(
      list, platform::WM_MOUSEMOVE, platform::MK_LBUTTON | platform::MK_SHIFT,
      platform::MAKELONG(20, static_cast<std::uint16_t>(list->RowHeight * 3 + 1)));
  EXPECT_EQ(rows.CurrentRow, 2);
}

TEST_F(RecordListsTest, TheThumbRepositionsOnlyWhenADragEndsElsewhere) {
  StorePlaces(1000);
  PlaceList* list = OpenPlaces();
  ASSERT_NE(list, nullptr);
  QScrollBar* bar = VerticalBar(list);
  ASSERT_NE(bar, nullptr);
  // The bar has the fixed positions 0 to 63 however many records there are, so with 1000 places
  // one step stands for about 16 of them.
  EXPECT_EQ(bar->maximum(), 63);
  // Released where it began: no move of the thumb, nothing happens.
  bar->setSliderDown(true);
  bar->setSliderDown(false);
  Pump();
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(0));
  // Dragged to the middle: the page moves when the drag ends.
  bar->setSliderDown(true);
  bar->setSliderPosition(32);
  bar->triggerAction(QAbstractSlider::SliderMove);
  Pump();
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(0));
  bar->setSliderDown(false);
  Pump();
  // Skips the six characters before the number, so a key ending in 507 gives 507. The expected
  // place is 32 * 1000 / 63 = 507, and 20 either way is allowed because a thumb position gives
  // only an approximate record.
  const int at = std::atoi(list->CurrentKeyText().c_str() + 6);
  EXPECT_NEAR(at, 32 * 1000 / 63, 20);
  EXPECT_EQ(list->GetScrollPos(platform::SB_VERT), 32);
}

TEST_F(RecordListsTest, TypingSearchesFoldedAsTheKeysAre) {
  // Names are stored with ü as the single byte \xFC, while typing delivers Unicode text. Both must
  // fold to a plain U for the search to meet the keys.
  for (const char* name : {"Meier, Anna", "Muster, Hans", "M\xFCller, Eva", "Z\xFCrcher, Max"})
    StorePerson(name, "Bern");
  PersList* list = OpenPersons();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetWindowText(), "List of Persons");
  Type(list, QString::fromUtf8("mü"));
  EXPECT_EQ(list->SearchText, "MU");
  // Of the keys beginning with "MU", "MULLER, EVA" sorts before "MUSTER, HANS", so the search
  // stops on it.
  EXPECT_EQ(list->CurrentKeyText(), "MULLER, EVA");
  Type(list, " ");
  EXPECT_EQ(list->SearchText, "");
  EXPECT_EQ(list->CurrentKeyText(), "MULLER, EVA");
  Type(list, QString::fromUtf8("M\u00DC"));
  EXPECT_EQ(list->SearchText, "MU");
  // A space ends the search but leaves the cursor where it is. Without it the next letter would be
  // added to the old text and the search would be for "MUZ".
  Type(list, " ");
  Type(list, QString::fromUtf8("Z"));
  EXPECT_EQ(list->CurrentKeyText(), "ZURCHER, MAX");
  // '+' re-reads the rows: a birthplace changed meanwhile shows.
  StorePerson("Z\xFCrcher, Max", "Basel");
  Type(list, "+");
  const std::string row = Row(list, list->RowSource()->CurrentRow);
  // The birthplace column begins at offset 31 of the row.
  EXPECT_EQ(row.substr(31, 5), "Basel");
}

TEST_F(RecordListsTest, PicksAnswerTheOpenerWithItsReply) {
  StorePlaces(3);
  StorePerson("Muster, Hans", "Bern");
  struct Case {
    platform::UINT reply;
    bool places;
  } cases[] = {{MsgPick1, false}, {MsgPick2, true}, {MsgPick3, true}, {MsgPick1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    if (opener != nullptr) opener->replies.clear();
    // A list starts on the name picked last. If "Place 001" from an earlier case were left here,
    // the next place list would open on it and the Down key below would lead to "Place 002".
    Session.PickedPlaceName.clear();
    BTreeBrowser* list = c.places ? static_cast<BTreeBrowser*>(OpenPlaces(c.reply))
                                  : static_cast<BTreeBrowser*>(OpenPersons(c.reply));
    ASSERT_NE(list, nullptr);
    const platform::WindowRef ref(list);
    if (c.places) Key(list, Qt::Key_Down);
    // Sent without pumping, to tell the two lists apart: the place list has answered by the time
    // the key returns, while the person list's reply is still in the queue.
    QTest::keyClick(list->Widget(), Qt::Key_Return);
    if (!c.places) {
      EXPECT_TRUE(opener->replies.empty()) << "the person list posts its reply";
      Pump();
    }
    ASSERT_EQ(opener->replies.size(), 1u);
    EXPECT_EQ(opener->replies[0].message, c.reply);
    if (c.places) {
      EXPECT_EQ(opener->replies[0].place, Name(1));
    } else {
      EXPECT_EQ(opener->replies[0].person, "Muster, Hans");
    }
    // The closing of the list may also wait in the queue, so it is checked after pumping.
    Pump();
    EXPECT_FALSE(ref) << "closed after the pick";
  }
}

TEST_F(RecordListsTest, APickOfARecordDeletedMeanwhileGivesAnEmptyName) {
  StorePlaces(3);
  PlaceList* list = OpenPlaces(MsgPick2, false);
  ASSERT_NE(list, nullptr);
  Key(list, Qt::Key_Down);
  // Deleted elsewhere after the list read it.
  model::DeletePlace(Name(1));
  ASSERT_TRUE(engine::DbOk);
  // The point lies in row 1, on "Place 000", but the cursor stands on row 2. The expected answer
  // belongs to the cursor's record, the deleted "Place 001".
  QTest::mouseDClick(list->Widget(), Qt::LeftButton, {}, QPoint(20, list->RowHeight + 1));
  Pump();
  ASSERT_EQ(opener->replies.size(), 1u);
  EXPECT_EQ(opener->replies[0].place, "");
  EXPECT_EQ(Session.ListPlaceBuffer.Name.Str(), "");
  EXPECT_EQ(boxes, std::vector<std::string>{"Place not found"});
  EXPECT_TRUE(platform::IsWindow(list)) << "stays open without close after pick";
  // Reading the rows again moves the cursor to the next key that still exists.
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(2)) << "the rows are read again";
}

TEST_F(RecordListsTest, APickOfARowWhoseSlotANewRecordTookGivesTheRowsRecordOrNone) {
  // The list shows Anna and Berta; Anna goes and Zoe takes her slot.
  StorePerson("Anna, A", "Bern");
  StorePerson("Berta, B", "Bern");
  PersList* list = OpenPersons(MsgPick1, false);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->CurrentKeyText(), model::MakePersonKey("Anna, A"));
  model::DeletePerson("Anna, A");
  // The new record reuses the space that Anna's record left, so the position remembered for her
  // row now leads to Zoe. The pick must notice that the record there does not belong to the row's
  // key.
  StorePerson("Zoe, Z", "Bern");
  Key(list, Qt::Key_Return);
  ASSERT_EQ(opener->replies.size(), 1u);
  EXPECT_EQ(opener->replies[0].person, "") << "not Zoe";
  EXPECT_EQ(boxes, std::vector<std::string>{"Person not found"});
  // Anna stored again, elsewhere in the file: the pick finds her by her key.
  opener->replies.clear();
  boxes.clear();
  PersList* again = OpenPersons(MsgPick1, false);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->CurrentKeyText(), model::MakePersonKey("Berta, B"));
  model::DeletePerson("Berta, B");
  StorePerson("Yves, Y", "Bern");  // takes Berta's slot
  // Stored after Yves, so Berta's record is now at another position than the one the row
  // remembers, while her key is unchanged.
  StorePerson("Berta, B", "Bern");
  Key(again, Qt::Key_Return);
  ASSERT_EQ(opener->replies.size(), 1u);
  EXPECT_EQ(opener->replies[0].person, "Berta, B");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(RecordListsTest, ABrowserWithoutARowSourceSaysSoAndIsDropped) {
  IndexBrowser::Setup setup;  // no file
  // Made directly and without a parent instead of through ShowPlaceList, so that the failed
  // construction itself can be examined. Built() tells the caller that the window must not be
  // used.
  PlaceList browser(nullptr, "Broken", setup, MsgPick1, true);
  EXPECT_FALSE(browser.Built());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Fehler beim init des Low-Browsers"}));
}

TEST_F(RecordListsTest, AListStartsOnThePickedNamesKey) {
  for (const char* name : {"Anna", "Berta", "Dora"}) StorePerson(name, "Bern");
  // "Carla" is not stored, so the list starts on the next key in order, which is "DORA". The name
  // is used up by opening the list, and a second list would not start from it again.
  Session.PickedPersonName = "Carla";
  PersList* list = OpenPersons();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Session.PickedPersonName, "");
  EXPECT_EQ(list->CurrentKeyText(), "DORA");
}

TEST_F(RecordListsTest, AListGoesWithItsOpenerBeforeTheFilesClose) {
  StorePlaces(3);
  PlaceList* list = OpenPlaces(MsgPick1, false);
  ASSERT_NE(list, nullptr);
  const platform::WindowRef ref(list);
  Opener* o = opener;
  // Cleared before the delete, so that TearDown does not delete the same opener again.
  opener = nullptr;
  delete o;
  EXPECT_FALSE(ref);
  EXPECT_FALSE(model::PlaceFileOpen);
}

TEST_F(RecordListsTest, APostedReplyNeverReachesAnOpenerDestroyedMeanwhile) {
  StorePerson("Muster, Hans", "Bern");
  PersList* list = OpenPersons(MsgPick1, false);
  ASSERT_NE(list, nullptr);
  // The counter is global and keeps what earlier tests in the same process added.
  gRepliesReceived = 0;
  QTest::keyClick(list->Widget(), Qt::Key_Return);
  // The name is set as soon as the key is handled, which shows that the pick took place. Its reply
  // is still queued when the opener is deleted, and the pump afterwards must drop it instead of
  // calling a destroyed window.
  EXPECT_EQ(Session.PickedPersonName, "Muster, Hans");
  delete opener;
  opener = nullptr;
  Pump();
  EXPECT_EQ(gRepliesReceived, 0);
}

TEST_F(RecordListsTest, AWideWindowHasNoSidewaysRangeAndUsesItsWholeHeight) {
  StorePlaces(100);
  PlaceList* list = OpenPlaces(MsgPick1, false);
  ASSERT_NE(list, nullptr);
  // Heights one pixel or a few pixels apart leave different remainders below the last row, which
  // is where a wrong row count would show.
  for (int height : {300, 301, 317, 333}) {
    SCOPED_TRACE(height);
    // All columns plus 60 pixels for what surrounds the text, so nothing is left to scroll
    // sideways.
    list->MoveWindow(0, 0, list->ColumnWidth * BrowserColumns + 60, height, true);
    Pump();
    EXPECT_EQ(list->HScrollMax, 0);
    const platform::RECT client = list->GetClientRect();
    // Every data row lies inside the client area, and no further row would fit.
    EXPECT_LE((list->VisibleRows + 1) * list->RowHeight, client.bottom);
    EXPECT_GT((list->VisibleRows + 2) * list->RowHeight, client.bottom);
    EXPECT_EQ(list->RowSource()->PageRows, list->VisibleRows);
  }
}

TEST_F(RecordListsTest, AListWhoseFileClosedUnderItReadsNothing) {
  StorePlaces(3);
  PlaceList* list = OpenPlaces(MsgPick1, false);
  ASSERT_NE(list, nullptr);
  // Closes the file while the list is still on screen. Refresh, cursor key, painting and pick must
  // each cope with that, and the pick still answers, with an empty name.
  model::ClosePlaceFile();
  EXPECT_FALSE(list->HasRows());
  platform::SendMessage(list, platform::WM_TIMER, BrowserRefreshTimer, 0);
  Key(list, Qt::Key_Down);
  list->Widget()->grab();
  Key(list, Qt::Key_Return);
  ASSERT_EQ(opener->replies.size(), 1u);
  EXPECT_EQ(opener->replies[0].place, "");
}

TEST_F(RecordListsTest, AWindowTallerThanTheCacheShowsEmptyLinesBelow) {
  StorePlaces(100);
  PlaceList* list = OpenPlaces(MsgPick1, false);
  ASSERT_NE(list, nullptr);
  list->MoveWindow(0, 0, 600, list->RowHeight * 80, true);
  Pump();
  // The window has room for more lines than the row source keeps. The page is therefore limited to
  // ListRowCount, and the lines beyond it have no row behind them when painting.
  EXPECT_GT(list->VisibleRows, ListRowCount);
  EXPECT_EQ(list->RowSource()->PageRows, ListRowCount);
  CtrlKey(list, Qt::Key_End);
  Key(list, Qt::Key_PageUp);
  Key(list, Qt::Key_Down);
  // May press more often than needed: Down on the last record leaves the cursor there.
  for (int i = 0; i < 70; ++i) Key(list, Qt::Key_Down);
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(99));
  const QImage image = list->Widget()->grab().toImage();
  EXPECT_FALSE(image.isNull());
  // A row height that could not be measured counts every pixel as a row.
  list->RowHeight = 1;
  // Called by hand, because changing the field alone brings no resize. Every pixel of the client
  // height would now count as a row, and the page must still stop at ListRowCount.
  list->ResizeRows();
  EXPECT_EQ(list->RowSource()->PageRows, ListRowCount);
  list->Widget()->grab();
}

TEST_F(RecordListsTest, ThePlacementIsKeptAndCutAt664) {
  StorePlaces(3);
  PlaceList* list = OpenPlaces(MsgPick1, false);
  ASSERT_NE(list, nullptr);
  EXPECT_LE(list->GetWindowRect().bottom, ListBottomLimit + 40);
  platform::WindowPos pos{};
  ASSERT_TRUE(list->GetWindowPlacement(pos));
  // Elements 7 to 10 are the left, top, right and bottom edges of the window's normal position.
  pos[7] = 30;
  pos[8] = 40;
  pos[9] = 530;
  pos[10] = 800;
  ASSERT_TRUE(list->SetWindowPlacement(pos));
  Pump();
  list->CloseWindow();
  Pump();
  platform::WindowPos stored{};
  model::ReadWindowPos("PlaceList", stored);
  // The position is stored as it was, with the bottom at 800. The cut to ListBottomLimit is made
  // when the list is opened again, and the other edges stay as stored.
  EXPECT_EQ(stored[10], 800);
  list = OpenPlaces(MsgPick1, false);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->GetWindowPlacement(pos));
  EXPECT_EQ(pos[7], 30);
  EXPECT_EQ(pos[9], 530);
  EXPECT_EQ(pos[10], ListBottomLimit);
}

// In network mode a list follows what other stations store.
class NetworkListTest : public RecordListsTest {
 protected:
  // The base class starts the database with 0 as first argument. It is ended and started again
  // with 1, after NetwareMode is set and before a test opens a file.
  void SetUp() override {
    RecordListsTest::SetUp();
    engine::DbExit();
    model::NetwareMode = true;
    engine::DbInit(1, 1 << 22, 0);
    ASSERT_TRUE(engine::DbOk);
  }
  // The second handle must be closed while the database still runs, so it goes before the base
  // class ends it. NetwareMode is global and is reset for the tests that follow.
  void TearDown() override {
    if (other_ != nullptr) engine::CloseFileBlock(other_);
    RecordListsTest::TearDown();
    model::NetwareMode = false;
  }
  // A second handle on the places file that plays the other station. It stays null until a test
  // opens it.
  engine::FileBlock* other_ = nullptr;
};

TEST_F(NetworkListTest, TheRefreshShowsRecordsAnotherStationAdded) {
  StorePlaces(3);
  PlaceList* list = OpenPlaces(MsgPick1, false);
  ASSERT_NE(list, nullptr);
  ASSERT_TRUE(list->RowSource()->Shared);
  EXPECT_EQ(list->RowSource()->LastFilledRow(), 3);
  engine::OpenFileBlock(other_, model::PlaceFileName, false, false, false, true);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  model::PlaceRecord p;
  model::ClearPlaceRecord(p);
  p.Name.Assign("Aarau");
  const model::PlaceBytes bytes = model::EncodePlaceRecord(p);
  // The other station writes through the engine, not through the model functions, which use the
  // list's own handle. The record goes in first because its key needs the ref that AddRecord
  // returns, and the lock covers both steps.
  engine::LockFileBlock(other_);
  std::int32_t ref = 0;
  engine::AddRecord(other_, ref, bytes.data());
  engine::AddKey(other_, 1, ref, model::MakePlaceKey("Aarau"));
  engine::UnlockFileBlock(other_);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  // The timer message is sent by hand, so the test does not depend on waiting for the refresh
  // interval.
  platform::SendMessage(list, platform::WM_TIMER, BrowserRefreshTimer, 0);
  EXPECT_EQ(list->RowSource()->LastFilledRow(), 4);
  // "AARAU" sorts before the "Place" keys, so the new record becomes row 1 and moves the other
  // three down.
  EXPECT_EQ(list->RowSource()->RowAt(1)->Key, "AARAU");
  EXPECT_EQ(Row(list, 1).substr(0, 5), "Aarau");
}

TEST_F(NetworkListTest, APickOfARecordAnotherStationDeletedGivesAnEmptyName) {
  StorePlaces(3);
  PlaceList* list = OpenPlaces(MsgPick2, false);
  ASSERT_NE(list, nullptr);
  Key(list, Qt::Key_Down);
  ASSERT_EQ(list->CurrentKeyText(), KeyOf(1));
  engine::OpenFileBlock(other_, model::PlaceFileName, false, false, false, true);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  engine::LockFileBlock(other_);
  std::int32_t ref = 0;
  // Looks up the ref for the key, which both deletions need. The key is removed before the record
  // it points to.
  engine::FindKey(other_, 1, ref, KeyOf(1));
  engine::DeleteKey(other_, 1, ref, KeyOf(1));
  engine::DeleteRecord(other_, ref);
  engine::UnlockFileBlock(other_);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  Key(list, Qt::Key_Return);
  ASSERT_EQ(opener->replies.size(), 1u);
  EXPECT_EQ(opener->replies[0].message, MsgPick2);
  EXPECT_EQ(opener->replies[0].place, "");
  EXPECT_EQ(boxes, std::vector<std::string>{"Place not found"});
  // The record's row is gone.
  EXPECT_EQ(list->CurrentKeyText(), KeyOf(2));
}

TEST_F(NetworkListTest, AnEmptyListBeepsOnceNotAtEveryRefresh) {
  StorePlaces(0);
  PlaceList* list = OpenPlaces(MsgPick1, false);
  ASSERT_NE(list, nullptr);
  // Taken after the list is open, so a beep at opening does not count. The counter runs on across
  // tests, hence the difference.
  const int before = platform::MessageBeepCount();
  for (int i = 0; i < 4; ++i)
    platform::SendMessage(list, platform::WM_TIMER, BrowserRefreshTimer, 0);
  EXPECT_LE(platform::MessageBeepCount() - before, 1);
}

TEST_F(NetworkListTest, RowsWhoseRecordsWentShowNothingAfterAFailedStep) {
  StorePlaces(3);
  PlaceList* list = OpenPlaces(MsgPick1, false);
  ASSERT_NE(list, nullptr);
  engine::OpenFileBlock(other_, model::PlaceFileName, false, false, false, true);
  ASSERT_TRUE(engine::DbOk) << engine::DbError;
  engine::LockFileBlock(other_);
  for (int i = 0; i < 3; ++i) {
    std::int32_t ref = 0;
    engine::FindKey(other_, 1, ref, KeyOf(i));
    engine::DeleteKey(other_, 1, ref, KeyOf(i));
    engine::DeleteRecord(other_, ref);
  }
  engine::UnlockFileBlock(other_);
  CtrlKey(list, Qt::Key_Home);  // nothing there any more: a beep
  // The failed step leaves the row source without a valid position, although the window showed
  // three rows a moment ago. Painting must not draw those old rows.
  EXPECT_FALSE(list->RowSource()->Valid);
  list->InvalidateRect(true);  // the next paint, as an expose brings it
  const QImage image = list->Widget()->grab().toImage();
  const QRgb white = QColor(Qt::white).rgb();
  // Data row 2 covers 2 to 3 row heights, so its middle is at 2.5: with rows of 16 pixels, y = 40.
  const int y = list->RowHeight * 5 / 2;  // the middle of the second data row
  int inked = 0;
  // Counts the pixels on that line that are not white. Any leftover text of the old row would make
  // the sum greater than zero.
  for (int x = 0; x < 400; ++x) inked += image.pixel(x, y) != white;
  EXPECT_EQ(inked, 0);
}

}  // namespace
}  // namespace app
