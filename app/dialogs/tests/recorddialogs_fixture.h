// The ground of the record and choose dialog tests: the Qt application and the
// record engine, a folder of the test's own as the program directory, the date
// and time formats fixed (day first, full stops), every message box kept and
// answered from a script, the help pages kept, and list windows that pick the
// name a test gives them.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/recorddialogs.h"
#include "app/dialogs/tests/optiondialogs.h"
#include "app/main/verozapp.h"
#include "engine/dbglue.h"
#include "engine/dbinterface.h"
#include "engine/error_state.h"
#include "model/persons.h"
#include "model/places.h"
#include "model/utilities.h"
#include "platform/base/datadir.h"
#include "platform/ui/application.h"
#include "platform/ui/help.h"
#include "platform/ui/kitfields.h"
#include "platform/ui/messagebox.h"

namespace app::testing {

struct Box {
  std::string caption;
  std::string text;
  unsigned style = 0;
};

// A list window as the tests use it: where it was opened, and the name it picks.
struct FakeList {
  int opened = 0;
  std::string openedAt;
  platform::UINT reply = 0;
  bool closeAfterPick = false;
  // Set: the list picks it as soon as it opens (the reply is posted).
  std::optional<std::string> pick;
  std::string picked;
};

class RecordDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    app_ = std::make_unique<platform::ApplicationBase>("test");
    ASSERT_TRUE(dir_.isValid());
    kept_ = QDir::currentPath();
    platform::SetProgramDirectory(dir_.path().toStdString() + "/");
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    engine::DbInit(0, 1 << 22, 0);
    ASSERT_TRUE(engine::DbOk);
    model::DatePicture = platform::KitDateFormat{};
    model::TimePicture = platform::KitTimeFormat{};
    platform::SetKitFieldFormat(platform::KitFieldFormat{});
    platform::SetMessageBoxAnswer([this](const platform::MessageBoxRequest& r) {
      boxes.push_back({r.caption, r.text, r.style});
      if (!answers.empty()) {
        const int a = answers.front();
        answers.pop_front();
        return a;
      }
      return (r.style & platform::MB_TYPEMASK) == platform::MB_YESNO ? platform::IDYES
                                                                     : platform::IDOK;
    });
    platform::SetHelpViewer([this](const std::string& page) {
      helpPages.push_back(page);
      return true;
    });
    HelpFileName = "Veroz.HLP";
    Link(PersonListLink, persons);
    Link(PlaceListLink, places);
  }
  void TearDown() override {
    PersonListLink = {};
    PlaceListLink = {};
    model::ClosePersonFile();
    model::ClosePlaceFile();
    engine::DbExit();
    engine::ResetDbError();
    platform::SetHelpViewer({});
    platform::SetMessageBoxAnswer({});
    platform::SetProgramDirectory("");
    QDir::setCurrent(kept_);
    app_.reset();
  }

  static void Link(ListLink& link, FakeList& list) {
    link.Open = [&list](platform::Window* parent, std::string_view at, platform::UINT reply,
                        bool close) {
      ++list.opened;
      list.openedAt = std::string(at);
      list.reply = reply;
      list.closeAfterPick = close;
      if (list.pick) {
        list.picked = *list.pick;
        platform::PostMessage(parent, reply, 0, 0);
      }
    };
    link.Picked = [&list] { return list.picked; };
  }

  static void StorePlace(const std::string& name, double lon = 8.0, double lat = 47.0) {
    model::PlaceRecord p;
    model::ClearPlaceRecord(p);
    p.Name.Assign(name);
    p.Longitude = lon;
    p.Latitude = lat;
    p.Country.Assign("CH");
    const bool opened = !model::PlaceFileOpen;
    if (opened) model::OpenPlaceFile();
    model::StorePlace(p);
    ASSERT_TRUE(engine::DbOk);
    if (opened) model::ClosePlaceFile();
  }
  static void StorePerson(const std::string& name, const std::string& birthPlace,
                          const std::string& residence = "") {
    model::PersonRecord r;
    model::ClearPersonRecord(r);
    r.Name.Assign(name);
    r.BirthPlace.Assign(birthPlace);
    r.Residence.Assign(residence);
    r.BirthDate = model::MakePackedDate(1970, 5, 17);
    r.BirthTime = model::MakePackedTime(14, 5);
    const bool opened = !model::PersonFileOpen;
    if (opened) model::OpenPersonFile();
    model::StorePerson(r);
    ASSERT_TRUE(engine::DbOk);
    if (opened) model::ClosePersonFile();
  }
  static std::optional<model::PlaceRecord> StoredPlace(const std::string& name) {
    const bool opened = !model::PlaceFileOpen;
    if (opened) model::OpenPlaceFile();
    model::PlaceRecord p;
    model::FindPlace(name, p);
    const bool found = engine::DbOk;
    if (opened) model::ClosePlaceFile();
    if (!found) return std::nullopt;
    return p;
  }
  static std::optional<model::PersonRecord> StoredPerson(const std::string& name) {
    const bool opened = !model::PersonFileOpen;
    if (opened) model::OpenPersonFile();
    model::PersonRecord r;
    model::FindPerson(name, r);
    const bool found = engine::DbOk;
    if (opened) model::ClosePersonFile();
    if (!found) return std::nullopt;
    return r;
  }
  // Opens the file for reading only, as the program would see it: every write fails.
  static void OpenReadOnly(engine::DbFile& file, bool& open, void (*keys)()) {
    keys();
    engine::OpenFileBlock(file.Block, file.Name, true, false, false, false);
    ASSERT_TRUE(engine::DbOk);
    open = true;
  }

  // The dialog's look as a picture in the folder VEROZ_RENDER_DIR, when it is
  // set, for a person to look at.
  static void Render(platform::Dialog& d, const std::string& name) {
    const QString dir = qEnvironmentVariable("VEROZ_RENDER_DIR");
    if (dir.isEmpty()) return;
    const QImage image = d.Widget()->grab().toImage();
    EXPECT_TRUE(image.save(dir + "/" + QString::fromStdString(name) + ".png"));
  }

  std::vector<Box> boxes;
  std::deque<int> answers;
  std::vector<std::string> helpPages;
  FakeList persons;
  FakeList places;

 private:
  std::unique_ptr<platform::ApplicationBase> app_;
  QTemporaryDir dir_;
  QString kept_;
};

inline std::string Text(platform::Dialog& d, int id) { return d.GetDlgItem(id)->GetWindowText(); }
inline void Click(platform::Dialog& d, int id) {
  QTest::mouseClick(d.GetDlgItem(id)->Widget(), Qt::LeftButton);
  Settle();
}
inline bool Checked(platform::Dialog& d, int id) { return d.IsDlgButtonChecked(id) != 0; }
inline void SetText(platform::Dialog& d, int id, const char* text) {
  TypeInto(d.GetDlgItem(id), text);
}

}  // namespace app::testing
