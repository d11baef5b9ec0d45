// The place record dialog driven through its controls: a new place saved and
// shown again, the checks of Save and OK with their boxes and focus, the range
// fields and their hints, delete with its question, a store that fails, the
// place list's reply, and the place buffer kept for the caller.
#include "app/dialogs/placedialog.h"

#include <cmath>

#include "app/dialogs/tests/recorddialogs_fixture.h"
#include "platform/ui/resources.h"

namespace app {
namespace {

using namespace testing;
using PlaceDialogTest = RecordDialogTest;

std::string Status(platform::Dialog& d) { return Text(d, PlaceStatusLine); }

// The dialog changes n in place, so the returned string is the name as the caller finds it after
// the dialog closes. The script for the dialog is handed to WhenShown before this call, and each
// script here ends by closing the dialog with OK or Cancel.
model::CountedString<30> RunPlace(const char* name) {
  model::CountedString<30> n(name);
  RunPlaceDialog(nullptr, n);
  return n;
}

TEST_F(PlaceDialogTest, ANewPlaceIsSavedWestAndNorthAndShownAgain) {
  std::vector<std::string> shown;
  WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
    // An unknown place opens with the defaults of a new place.
    for (int id : {101, 102, 103, 104, 107, 108, 109, 112, 113, 114, 115, 118, 119, 120})
      shown.push_back(Text(d, id));
    // One button of each direction pair has to be checked already, or a place saved without
    // touching them would have no sign for its angle.
    shown.push_back(Checked(d, 105) && Checked(d, 110) && Checked(d, 116) && Checked(d, 123)
                        ? "east north"
                        : "other");
    SetText(d, 101, "Wil SG");
    SetText(d, 102, "8");
    SetText(d, 103, "33");
    SetText(d, 104, "0");
    // Clicking 106 turns the longitude west. The degrees are typed without a sign, so this button
    // alone makes the stored value negative: 8 degrees 33 minutes is 8 + 33/60 = 8.55, stored as
    // -8.55.
    Click(d, 106);
    SetText(d, 107, "47");
    SetText(d, 108, "22");
    // One character more than the record keeps: "CHE1" is stored and shown again as "CHE".
    SetText(d, 112, "CHE1");
    SetText(d, 118, "");
    Click(d, PlaceSaveButton);
    shown.push_back(Status(d));
    // OK straight after Save finds no unsaved change and therefore asks nothing, which the empty
    // box list below confirms.
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunPlace("Nowhere").Str(), "Wil SG");
  EXPECT_EQ(shown, (std::vector<std::string>{"", "0", "0", "0", "0", "0", "0", "", "15", "0", "0",
                                             "15.10.1582", "01.01.1880", "15", "east north",
                                             "Place saved"}));
  EXPECT_TRUE(boxes.empty());
  const auto p = StoredPlace("Wil SG");
  ASSERT_TRUE(p);
  EXPECT_NEAR(static_cast<double>(p->Longitude), -8.55, 1e-9);
  EXPECT_NEAR(static_cast<double>(p->Latitude), 47 + 22.0 / 60, 1e-9);
  EXPECT_EQ(p->Country.Str(), "CHE");
  EXPECT_EQ(p->GregorianSince, model::MakePackedDate(1582, 10, 15));  // cleared: the default
  EXPECT_NEAR(static_cast<double>(p->NormMeridian), 15.0, 1e-12);

  // Shown again under a name in other letter case.
  shown.clear();
  WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
    // The stored decimals must split back into the numbers typed. A split that cut off a value
    // just under a full minute would show 32 or 21 here instead of 33 or 22.
    for (int id : {101, 102, 103, 104, 107, 108, 109, 112}) shown.push_back(Text(d, id));
    shown.push_back(Checked(d, 106) && !Checked(d, 105) ? "west" : "east");
    shown.push_back(Checked(d, 110) && !Checked(d, 111) ? "north" : "south");
    Click(d, platform::IDCANCEL);
  });
  EXPECT_EQ(RunPlace("WIL sg").Str(), "WIL sg");  // Cancel gives the name back unchanged
  EXPECT_EQ(shown, (std::vector<std::string>{"Wil SG", "8", "33", "0", "47", "22", "0", "CHE",
                                             "west", "north"}));
}

// Each case puts one bad value into an otherwise valid dialog, clicks Save and then restores a
// good value, so that the next case is stopped by its own field and not by the one before. The
// good angles are those of the stored place: 7.44 is 7 degrees and 26.4 minutes, which is 7, 26
// and 24.
TEST_F(PlaceDialogTest, SaveChecksEveryFieldInTheOrderOfTheDialog) {
  StorePlace("Bern", 7.44, 46.95);
  const struct {
    int id;
    const char* bad;
    const char* good;
    const char* box;
  } cases[] = {
      {101, "", "Bern", "Place must be entered!"},
      {102, "181", "7", "Values between 0 and 180 possible"},
      {103, "60", "26", "Values between 0 and 59 possible"},
      {104, "", "24", "Values between 0 and 59 possible"},
      {107, "91", "46", "Values between 0 and 90 possible"},
      {109, "-1", "0", "Values between 0 and 59 possible"},
      {115, "75", "0", "Values between 0 and 59 possible"},
      {118, "31.02.2000", "15.10.1582", "Invalid date!"},
      {119, "01.01.18", "01.01.1880", "Invalid date!"},
      {120, "200", "7", "Values between 0 and 180 possible"},
  };
  std::vector<std::string> seen;
  WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
    for (const auto& c : cases) {
      SetText(d, c.id, c.bad);
      // Without this, boxes[0] would still be the box of the previous case.
      boxes.clear();
      Click(d, PlaceSaveButton);
      // A missing box is recorded as text instead of indexing an empty vector, so the failure
      // shows up in the comparison after the dialog has closed.
      seen.push_back(boxes.empty() ? std::string("no box")
                                   : boxes[0].caption + ": " + boxes[0].text);
      seen.push_back(platform::GetFocus() == d.GetDlgItem(c.id) ? "focus" : "focus elsewhere");
      seen.push_back(Status(d) == "Place saved" ? "saved" : "not saved");
      SetText(d, c.id, c.good);
    }
    Click(d, platform::IDCANCEL);
  });
  RunPlace("Bern");
  // Three entries are recorded for each case. The loop below indexes by that stride, so a short
  // list has to end the test here.
  ASSERT_EQ(seen.size(), 3 * std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(seen[3 * i], std::string("Error: ") + cases[i].box) << cases[i].id;
    EXPECT_EQ(seen[3 * i + 1], "focus") << cases[i].id;
    EXPECT_EQ(seen[3 * i + 2], "not saved") << cases[i].id;
  }
  EXPECT_NEAR(static_cast<double>(StoredPlace("Bern")->Longitude), 7.44, 1e-9);  // never stored
}

// Each part is within its own range and only the sum is too large: 180, 0 and 1 pass as single
// fields but make 180 degrees and 1 second. The focus is expected on the degrees field even where
// the minutes or seconds cause the excess.
TEST_F(PlaceDialogTest, AnAngleBeyondItsWholeRangeIsRefusedOnSaveAndOk) {
  const struct {
    int degrees, minutes, seconds;
    const char* d;
    const char* m;
    const char* s;
    const char* box;
  } cases[] = {
      {102, 103, 104, "180", "0", "1", "Values between 0 and 180 possible"},
      {107, 108, 109, "90", "30", "0", "Values between 0 and 90 possible"},
      {113, 114, 115, "180", "1", "0", "Values between 0 and 180 possible"},
      {120, 121, 122, "180", "59", "59", "Values between 0 and 180 possible"},
  };
  // With OK the first box must also be the range message, so the range is checked before the
  // question whether to save the changes.
  for (int button : {PlaceSaveButton, platform::IDOK}) {
    for (const auto& c : cases) {
      // Declared inside the loop so that a result of the previous case cannot pass for this one.
      std::string box;
      bool focused = false, open = false;
      WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
        SetText(d, 101, "Edge");
        SetText(d, c.degrees, c.d);
        SetText(d, c.minutes, c.m);
        SetText(d, c.seconds, c.s);
        boxes.clear();
        Click(d, button);
        box = boxes.empty() ? "" : boxes[0].text;
        focused = platform::GetFocus() == d.GetDlgItem(c.degrees);
        // Read before Cancel is clicked, since it shows that the refused button left the dialog
        // open.
        open = d.Widget()->isVisible();
        Click(d, platform::IDCANCEL);
      });
      EXPECT_EQ(RunPlace("").Str(), "") << c.degrees;
      EXPECT_EQ(box, c.box) << button << " " << c.degrees;
      EXPECT_TRUE(focused) << button << " " << c.degrees;
      EXPECT_TRUE(open) << button << " " << c.degrees;
    }
  }
  EXPECT_FALSE(StoredPlace("Edge"));
}

TEST_F(PlaceDialogTest, OkOnChangedFieldsAsksToSaveThemAndAllowsAnEmptyName) {
  // No: chosen, not saved; Yes: saved and chosen; Cancel: the dialog stays.
  const struct {
    int answer;
    const char* name;
    bool stored;
    const char* chosen;
  } cases[] = {
      {platform::IDNO, "Unsaved", false, "Unsaved"},
      {platform::IDYES, "Saved", true, "Saved"},
      {platform::IDCANCEL, "Kept", false, "Before"},
  };
  for (const auto& c : cases) {
    boxes.clear();
    // One answer for the one question expected. The size check on boxes below fails if a second
    // question appears.
    answers = {c.answer};
    bool stayed = false;
    WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
      SetText(d, 101, c.name);
      Click(d, platform::IDOK);
      stayed = d.Widget()->isVisible();
      // After No and Yes the dialog has already closed on OK. Only the Cancel answer leaves it
      // open, and then it still needs closing so that RunPlace can return "Before".
      if (stayed) Click(d, platform::IDCANCEL);
    });
    EXPECT_EQ(RunPlace("Before").Str(), c.chosen) << c.name;
    EXPECT_EQ(StoredPlace(c.name).has_value(), c.stored) << c.name;
    EXPECT_EQ(stayed, c.answer == platform::IDCANCEL) << c.name;
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].text, std::string("Save the changes to >>") + c.name + "<<?");
  }
  // Nothing changed, nothing asked; the name may stay empty.
  boxes.clear();
  WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) { Click(d, platform::IDOK); });
  // "Somewhere" is not stored, so the dialog opens with a blank name. OK on that blank name is
  // accepted and empties the caller's string, unlike Cancel, which would keep it.
  EXPECT_EQ(RunPlace("Somewhere").Str(), "");
  WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) { Click(d, platform::IDOK); });
  // Relies on the Yes case above, which left "Saved" in the file.
  EXPECT_EQ(RunPlace("Saved").Str(), "Saved");
  EXPECT_TRUE(boxes.empty());
}

// The question depends on which record is shown, not only on whether the key exists. After New no
// stored record is shown, so "BERN" collides with "Bern". Once Bern itself is loaded, saving it
// under its own name replaces it silently.
TEST_F(PlaceDialogTest, SavingUnderTheNameOfAnotherStoredPlaceAsksFirst) {
  StorePlace("Bern", 7.44, 46.95);
  // New, then a name of the same key: replaced only on Yes.
  for (const int answer : {platform::IDNO, platform::IDYES}) {
    // No has to come before Yes. The box quotes the stored name, and after a Yes that name is
    // "BERN", so the text expected below would no longer match.
    boxes.clear();
    answers = {answer};
    WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
      Click(d, PlaceNewButton);
      SetText(d, 101, "BERN");
      Click(d, PlaceSaveButton);
      EXPECT_EQ(Status(d), answer == platform::IDYES ? "Place saved" : "Place not saved");
      Click(d, platform::IDCANCEL);
    });
    RunPlace("");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The place >>Bern<< is stored already. Replace it?");
    EXPECT_EQ(StoredPlace("Bern")->Name.Str(), answer == platform::IDYES ? "BERN" : "Bern");
  }
  // The place shown is saved again without a question.
  boxes.clear();
  WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
    SetText(d, 112, "XX");
    Click(d, PlaceSaveButton);
    Click(d, platform::IDCANCEL);
  });
  // The record is named "BERN" by now, and is still found because both spellings have the same
  // key.
  RunPlace("Bern");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(StoredPlace("Bern")->Country.Str(), "XX");
}

TEST_F(PlaceDialogTest, RangeFieldsShowTheirRangeAndKeepTheFocusOnABadValue) {
  std::vector<std::string> seen;
  WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
    seen.push_back(Status(d));  // the name field has no hint
    FocusTo(d.GetDlgItem(102)->Widget());
    seen.push_back(Status(d));
    FocusTo(d.GetDlgItem(118)->Widget());
    seen.push_back(Status(d));
    SetText(d, 107, "91");
    // Leaving a field with 91 in it must fail. The focus is read after Settle, so a return of the
    // focus that comes with a delay is seen as well.
    FocusTo(d.GetDlgItem(112)->Widget());
    Settle();
    seen.push_back(platform::GetFocus() == d.GetDlgItem(107) ? "kept" : "left");
    seen.push_back(Status(d));
    // 90 is the last valid value, so the same move now succeeds, and the hint disappears because
    // field 112 has none.
    SetText(d, 107, "90");
    FocusTo(d.GetDlgItem(112)->Widget());
    Settle();
    seen.push_back(platform::GetFocus() == d.GetDlgItem(112) ? "left" : "kept");
    seen.push_back(Status(d));
    // Cancel works while a field is in error.
    SetText(d, 108, "");
    ClickSlowly(d.GetDlgItem(platform::IDHELP));
    ClickSlowly(d.GetDlgItem(platform::IDCANCEL));
  });
  RunPlace("");
  EXPECT_EQ(seen, (std::vector<std::string>{"", "Values between 0 and 180 possible",
                                            platform::LoadString(28), "kept",
                                            "Values between 0 and 90 possible", "left", ""}));
  EXPECT_EQ(helpPages,
            std::vector<std::string>{platform::HelpPage("Veroz.HLP", platform::HELP_CONTEXT, 106)});
}

// Three clicks on Delete but only two answers: the third click names a place no longer in the file
// and must end without a question. A refused delete keeps the name in its field, a successful one
// clears it.
TEST_F(PlaceDialogTest, DeleteAsksFirstAndTellsWhatBecameOfThePlace) {
  StorePlace("Bern");
  StorePlace("Thun");
  std::vector<std::string> seen;
  answers = {platform::IDNO, platform::IDYES};
  WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
    Click(d, PlaceDeleteButton);  // No
    seen.push_back(Status(d) + "|" + Text(d, 101));
    Click(d, PlaceDeleteButton);  // Yes
    seen.push_back(Status(d) + "|" + Text(d, 101));
    SetText(d, 101, "Bern");
    Click(d, PlaceDeleteButton);  // no question for a place that is not stored
    seen.push_back(Status(d) + "|" + Text(d, 101));
    Click(d, platform::IDCANCEL);
  });
  RunPlace("bern");
  EXPECT_EQ(seen, (std::vector<std::string>{"|Bern", "Place deleted|", "Place not found|Bern"}));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Record Places");
  EXPECT_EQ(boxes[0].text, "Delete the place >>Bern<<?");
  EXPECT_FALSE(StoredPlace("Bern"));
  // The neighbouring record shows that only the named place was removed.
  EXPECT_TRUE(StoredPlace("Thun"));
}

// The places file is open for reading only before the dialog starts, and the dialog works with
// that open file. Loading Bern therefore succeeds while writing and deleting fail. The three boxes
// are the engine's error from Save, the delete question and the engine's error from Delete.
TEST_F(PlaceDialogTest, AStoreOrDeleteThatFailsShowsTheEnginesErrorAndSaysSo) {
  StorePlace("Bern");
  OpenReadOnly(model::PlaceFile, model::PlaceFileOpen, model::SetPlaceKeyDescription);
  std::vector<std::string> seen;
  WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
    SetText(d, 112, "XY");
    Click(d, PlaceSaveButton);
    seen.push_back(Status(d));
    Click(d, PlaceDeleteButton);
    // The name must still be shown, because the record was not deleted.
    seen.push_back(Status(d) + "|" + Text(d, 101));
    Click(d, platform::IDCANCEL);
  });
  RunPlace("Bern");
  EXPECT_EQ(seen, (std::vector<std::string>{"Place not saved", "Place not deleted|Bern"}));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "Database-Error");
  EXPECT_NE(boxes[0].text.find(": "), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[1].text, "Delete the place >>Bern<<?");
  EXPECT_EQ(boxes[2].caption, "Database-Error");
  EXPECT_TRUE(model::PlaceFileOpen);  // the caller's open file stays open
  // The read-only file is closed by hand here, so that the stored record is then read from a
  // freshly opened one.
  model::ClosePlaceFile();
  EXPECT_EQ(StoredPlace("Bern")->Country.Str(), "CH");
}

// The list starts from the place last shown, so typing a name without saving it does not move the
// starting point. A pick does: the second opening starts at the place picked in the first.
TEST_F(PlaceDialogTest, ThePlaceListOpensAtTheLastNameAndItsPickIsShown) {
  StorePlace("Bern", 7.44, 46.95);
  StorePlace("Z\xFCrich", 8.55, 47.37);
  std::vector<std::string> seen;
  WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
    SetText(d, 101, "typed");
    places.pick = "Z\xFCrich";
    Click(d, PlaceListButton);
    seen.push_back(places.openedAt);  // the name shown, not the one typed
    seen.push_back(Text(d, 101) + " " + Text(d, 102) + " " + Text(d, 103));
    // An empty pick resets the dialog to the defaults of a new place, including the date
    // 15.10.1582, instead of leaving the previous place on show.
    places.pick = "";  // a record gone from the file
    Click(d, PlaceListButton);
    seen.push_back(Text(d, 101) + "|" + Text(d, 102) + "|" + Text(d, 118));
    Click(d, platform::IDCANCEL);
  });
  RunPlace("Bern");
  EXPECT_EQ(seen, (std::vector<std::string>{"Bern", "Z\xFCrich 8 33", "|0|15.10.1582"}));
  EXPECT_EQ(places.opened, 2);
  EXPECT_EQ(places.openedAt, "Z\xFCrich");
  EXPECT_EQ(places.reply, lists::MsgPick1);
  EXPECT_TRUE(places.closeAfterPick);
}

// model::PlaceBuffer is shared by the whole program, so a caller may have a record of its own in
// it while the dialog runs. The values set here differ from those of Bern, so a buffer left
// holding the dialog's record would be noticed.
TEST_F(PlaceDialogTest, ThePlaceBufferIsTheCallersAfterwardsAndTheFileClosedAgain) {
  StorePlace("Bern");
  model::ClearPlaceRecord(model::PlaceBuffer);
  model::PlaceBuffer.Name.Assign("Birthplace");
  model::PlaceBuffer.Longitude = 12.5;
  WhenShown<PlaceRecordDialog>([&](PlaceRecordDialog& d) {
    Render(d, "placedialog");
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunPlace("Bern").Str(), "Bern");
  EXPECT_EQ(model::PlaceBuffer.Name.Str(), "Birthplace");
  EXPECT_EQ(static_cast<double>(model::PlaceBuffer.Longitude), 12.5);
  // The file was closed when the dialog opened and must be closed again, just as the read-only
  // test expects an open file to stay open.
  EXPECT_FALSE(model::PlaceFileOpen);
}

}  // namespace
}  // namespace app
