// The person record dialog driven through its controls: a person saved, shown
// again and chosen, the checks with their boxes and focus, delete with its
// question, a store that fails, the three list buttons and their replies, the
// hints, and the record buffers after OK and Cancel.
#include "app/dialogs/persondialog.h"

#include <QTest>

#include "app/dialogs/tests/recorddialogs_fixture.h"
#include "platform/ui/resources.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <cstdlib>

namespace app {
namespace {

using namespace testing;
using PersonDialogTest = RecordDialogTest;

std::string Status(platform::Dialog& d) { return Text(d, PersonStatusLine); }

// The dialog changes the name it is given: OK puts the chosen person there, Cancel leaves it as it
// was. Working on a local copy gives the tests that outcome as the return value. An action must be
// queued with WhenShown beforehand, as the call lasts until the dialog ends.
model::CountedString<30> RunPerson(const char* name) {
  model::CountedString<30> n(name);
  RunPersonDialog(nullptr, n);
  return n;
}

TEST_F(PersonDialogTest, ANewPersonIsSavedWithTheBirthplaceAsResidenceAndChosen) {
  // A person can be saved only with places that are on file, so the birthplace comes first. It is
  // stored as "Bern" and typed as "bern" below, since the lookup ignores letter case.
  StorePlace("Bern", 7.44, 46.95);
  const std::string name30 = "Mustermann-Beispiel, Hans Pete";  // 30 characters
  ASSERT_EQ(name30.size(), 30u);
  std::vector<std::string> seen;
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    // A name that is not stored opens an empty dialog: normal time, male.
    for (int id : {101, 102, 103, 104, 105}) seen.push_back(Text(d, id));
    seen.push_back(Checked(d, 106) && Checked(d, 110) ? "normal male" : "other");
    // Sets 31 characters; the field drops the X, and the person is stored under the 30 that
    // remain.
    SetText(d, 101, (name30 + "X").c_str());  // the field takes 30
    SetText(d, 102, "bern");
    // 1964 is a leap year, so the 29th of February is a valid date.
    SetText(d, 103, "29.02.1964");
    SetText(d, 104, "07.45");
    // 107 chooses summer time and 111 female, in place of the two defaults read above.
    Click(d, 107);
    Click(d, 111);
    Click(d, PersonSaveButton);
    seen.push_back(Status(d));
    // The residence was left empty. Saving fills it from the birthplace, in the dialog as well as
    // in the record.
    seen.push_back(Text(d, 105));
    Click(d, platform::IDOK);
  });
  // A mark in the buffer, so that "Bern" found there afterwards must come from this run.
  model::PlaceBuffer.Name.Assign("before");
  EXPECT_EQ(RunPerson("[jetzt]").Str(), name30);
  EXPECT_EQ(seen, (std::vector<std::string>{"", "", "", "00.00", "", "normal male", "Person saved",
                                            "bern"}));
  EXPECT_TRUE(boxes.empty());
  const auto r = StoredPerson(name30);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Name.Str(), name30);
  // The person's record keeps the place as typed, while the place buffer below holds the stored
  // spelling "Bern".
  EXPECT_EQ(r->BirthPlace.Str(), "bern");
  EXPECT_EQ(r->Residence.Str(), "bern");
  EXPECT_EQ(r->BirthDate, model::MakePackedDate(1964, 2, 29));
  EXPECT_EQ(r->BirthTime, model::MakePackedTime(7, 45));
  EXPECT_EQ(r->TimeKind, 2);
  EXPECT_EQ(r->Sex, 1);
  // OK: the person and the birthplace are the current records.
  EXPECT_EQ(model::PersonBuffer.Name.Str(), name30);
  EXPECT_EQ(model::PlaceBuffer.Name.Str(), "Bern");
  // The files were closed when the dialog opened, and it leaves them closed again.
  EXPECT_FALSE(model::PersonFileOpen);
  EXPECT_FALSE(model::PlaceFileOpen);

  // Shown again under a name typed in other letter case.
  seen.clear();
  // The name given to this run differs from the stored one in letter case alone; the dialog must
  // find the record and show the stored spelling.
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    for (int id : {101, 102, 103, 104, 105}) seen.push_back(Text(d, id));
    seen.push_back(Checked(d, 107) && Checked(d, 111) ? "summer female" : "other");
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunPerson("MUSTERMANN-beispiel, hans pete").Str(), name30);
  EXPECT_EQ(seen, (std::vector<std::string>{name30, "bern", "29.02.1964", "07.45", "bern",
                                            "summer female"}));
}

TEST_F(PersonDialogTest, SaveAndOkCheckInTheirOrderAndStoreNothingOnARefusal) {
  StorePlace("Bern");
  // Each row spoils one field and names the box it must bring up. A field may have several rows,
  // one for each kind of bad text.
  const struct {
    int id;
    const char* bad;
    const char* good;
    const char* box;
  } cases[] = {
      {103, "31.04.1970", "17.05.1970", "Invalid date!"},
      {103, "", "17.05.1970", "Invalid date!"},
      {104, "24.00", "14.05", "Invalid time of birth!"},
      {104, "7.3", "14.05", "Invalid time of birth!"},
      {101, "", "Neu, Anna", "Name must be entered!"},
      {102, "Atlantis", "Bern", "Place of Birth >>Atlantis<< not found"},
      {105, "Lemuria", "Bern", "Place of Residence >>Lemuria<< not found."},
  };
  std::vector<std::string> seen;
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    // All fields wrong at once: the date is named first.
    Click(d, PersonSaveButton);
    seen.push_back(boxes.empty() ? "" : boxes[0].text);
    // From here on every field is valid, so a box in the loop can only come from the one field
    // that the row spoils.
    for (const auto& c : cases) SetText(d, c.id, c.good);
    // Save and OK must both make the same checks, so all rows run once for each button.
    for (int button : {PersonSaveButton, platform::IDOK}) {
      for (const auto& c : cases) {
        SetText(d, c.id, c.bad);
        boxes.clear();
        Click(d, button);
        seen.push_back(boxes.empty() ? std::string("no box")
                                     : boxes[0].caption + ": " + boxes[0].text);
        seen.push_back(platform::GetFocus() == d.GetDlgItem(c.id) ? "focus" : "focus elsewhere");
        // Input counts as taken if the status line reports a save or the dialog has closed; either
        // would mean that the bad value got through.
        seen.push_back(Status(d) == "Person saved" || !d.Widget()->isVisible() ? "taken"
                                                                               : "refused");
        // Puts the good value back before the next row, so that two faults do not overlap.
        SetText(d, c.id, c.good);
      }
    }
    Click(d, platform::IDCANCEL);
  });
  RunPerson("");
  // One entry for the first click, then three for each of 7 rows under 2 buttons: 1 + 42 = 43.
  ASSERT_EQ(seen.size(), 1 + 6 * std::size(cases));
  EXPECT_EQ(seen[0], "Invalid date!");
  for (std::size_t i = 0; i < 2 * std::size(cases); ++i) {
    const auto& c = cases[i % std::size(cases)];
    // Turns i back into a row and a position. With 7 rows, i = 8 is the second row under OK, and
    // its three entries are seen[25] to seen[27].
    EXPECT_EQ(seen[1 + 3 * i], std::string("Error: ") + c.box) << i;
    EXPECT_EQ(seen[2 + 3 * i], "focus") << i;
    EXPECT_EQ(seen[3 + 3 * i], "refused") << i;
  }
  EXPECT_FALSE(StoredPerson("Neu, Anna"));
}

TEST_F(PersonDialogTest, DeleteAsksFirstAndSaysNotFoundOnlyForAPersonNotStored) {
  StorePlace("Bern");
  StorePerson("Muster, Hans", "Bern");
  std::vector<std::string> seen;
  // The answers are used up in this order: the first delete is declined, the second confirmed.
  answers = {platform::IDNO, platform::IDYES};
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    Click(d, PersonDeleteButton);  // No
    seen.push_back(Status(d) + "|" + Text(d, 101));
    Click(d, PersonDeleteButton);  // Yes
    seen.push_back(Status(d) + "|" + Text(d, 101));
    SetText(d, 101, "Muster, Hans");
    // The person is gone by now, so the status line says so at once and the name stays in the
    // field. No question is asked, which is why only two boxes are counted below.
    Click(d, PersonDeleteButton);
    seen.push_back(Status(d) + "|" + Text(d, 101));
    Click(d, platform::IDCANCEL);
  });
  RunPerson("muster, hans");
  EXPECT_EQ(seen, (std::vector<std::string>{"|Muster, Hans", "Person deleted|",
                                            "Person not found|Muster, Hans"}));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Record Persons");
  // The dialog was opened with the name in small letters; the question uses the stored spelling.
  EXPECT_EQ(boxes[0].text, "Delete the person >>Muster, Hans<<?");
  EXPECT_EQ(boxes[0].style & platform::MB_TYPEMASK, platform::MB_YESNO);
  EXPECT_FALSE(StoredPerson("Muster, Hans"));
}

TEST_F(PersonDialogTest, AStoreOrDeleteThatFailsShowsTheEnginesErrorAndSaysSo) {
  StorePlace("Bern");
  StorePerson("Muster, Hans", "Bern");
  // Opens the person file for reading only before the dialog starts, so reading the record works
  // while saving and deleting fail.
  OpenReadOnly(model::PersonFile, model::PersonFileOpen, model::SetPersonKeyDescription);
  std::vector<std::string> seen;
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    SetText(d, 104, "23.59");
    Click(d, PersonSaveButton);
    seen.push_back(Status(d));
    Click(d, PersonDeleteButton);
    seen.push_back(Status(d) + "|" + Text(d, 101));
    Click(d, platform::IDCANCEL);
  });
  RunPerson("Muster, Hans");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Person not saved", "Person not deleted|Muster, Hans"}));
  // The first box is the error from the save, the second the question before the delete, the third
  // the error from the delete.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].caption, "Database-Error");
  EXPECT_EQ(boxes[2].caption, "Database-Error");
  // The file was open before the dialog ran, so the dialog leaves it open. It closes only what it
  // opened itself, as the test of a new person shows.
  EXPECT_TRUE(model::PersonFileOpen);
  model::ClosePersonFile();
  // The record still has the time 14.05 it was stored with; the 23.59 typed above did not reach
  // the file.
  EXPECT_EQ(StoredPerson("Muster, Hans")->BirthTime, model::MakePackedTime(14, 5));
}

TEST_F(PersonDialogTest, TheListButtonsOpenTheirListsAndTheRepliesFillTheFields) {
  StorePlace("Bern");
  StorePlace("Thun");
  StorePlace("Biel");
  StorePerson("Muster, Hans", "Bern", "Thun");
  StorePerson("Beispiel, Eva", "Biel", "Biel");
  std::vector<std::string> seen;
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    SetText(d, 101, "Typed, Name");
    // The name the list will return, given here in small letters; the fields must then show the
    // stored spelling.
    persons.pick = "beispiel, eva";
    Click(d, PersonListButton);
    seen.push_back(persons.openedAt);  // the person shown, not the name typed
    seen.push_back(Text(d, 101) + "|" + Text(d, 102) + "|" + Text(d, 105));
    // The place lists keep what was typed and change only their field.
    SetText(d, 104, "09.15");
    // The list opens at the place now in the field, "Biel" from the person just picked, and
    // returns "Thun". The time typed above must survive, as a place reply changes one field and
    // does not load the record again.
    places.pick = "Thun";
    Click(d, BirthplaceListButton);
    seen.push_back(places.openedAt + ">" + Text(d, 102) + "|" + Text(d, 104));
    SetText(d, 103, "01.02.1990");
    // The same for the residence: the date just typed and the birthplace picked before must both
    // stay.
    places.pick = "Bern";
    Click(d, ResidenceListButton);
    seen.push_back(places.openedAt + ">" + Text(d, 105) + "|" + Text(d, 103) + "|" + Text(d, 102));
    places.pick = "";  // nothing picked: nothing changes
    Click(d, ResidenceListButton);
    Click(d, BirthplaceListButton);
    seen.push_back(Text(d, 102) + "|" + Text(d, 105));
    persons.pick = "";  // a person gone from the file: the dialog clears
    Click(d, PersonListButton);
    // After the empty reply the fields are back to those of a new entry, with 00.00 as the time.
    seen.push_back(Text(d, 101) + "|" + Text(d, 102) + "|" + Text(d, 104));
    Click(d, platform::IDCANCEL);
  });
  RunPerson("Muster, Hans");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Muster, Hans", "Beispiel, Eva|Biel|Biel", "Biel>Thun|09.15",
                                      "Biel>Bern|01.02.1990|Thun", "Thun|Bern", "||00.00"}));
  // Persons and places answer with different messages, so the dialog can tell the two kinds of
  // reply apart.
  EXPECT_EQ(persons.reply, lists::MsgPick1);
  EXPECT_EQ(places.reply, lists::MsgPick2);
  // Two openings that picked a place and two that picked nothing.
  EXPECT_EQ(places.opened, 4);
  EXPECT_TRUE(persons.closeAfterPick && places.closeAfterPick);
}

TEST_F(PersonDialogTest, FieldsShowTheirHintsAndHelpHasItsPage) {
  std::vector<std::string> seen;
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    // The name field has the focus when the dialog opens, so its hint stands there before the
    // focus is moved.
    seen.push_back(Status(d));
    // 101 comes late because it already has the focus; it has to lose it before its hint can
    // appear anew. 102, 104 and the OK button have no hint and leave the line empty.
    for (int id : {102, 103, 104, 105, 101, platform::IDOK}) {
      FocusTo(d.GetDlgItem(id)->Widget());
      seen.push_back(Status(d));
    }
    Click(d, platform::IDHELP);
    Render(d, "persondialog");
    Click(d, platform::IDCANCEL);
  });
  RunPerson("");
  EXPECT_EQ(seen,
            (std::vector<std::string>{"Form: Name, First-name", "", platform::LoadString(28), "",
                                      "Place for Transit", "Form: Name, First-name", ""}));
  EXPECT_EQ(helpPages,
            std::vector<std::string>{platform::HelpPage("Veroz.HLP", platform::HELP_CONTEXT, 105)});
}

// A result stands while the person it tells of is shown: a field's hint does
// not replace it, another person picked or a name typed over it ends it.
TEST_F(PersonDialogTest, AResultStaysForThePersonItTellsOf) {
  StorePlace("Bern");
  StorePerson("Muster, Hans", "Bern");
  StorePerson("Beispiel, Eva", "Bern");
  std::vector<std::string> seen;
  // One answer is enough, for the delete. Saving the person shown again asks nothing.
  answers = {platform::IDYES};
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    Click(d, PersonSaveButton);
    // Leaving the name field and coming back would normally show its hint again. With a result on
    // the line the result has to win.
    FocusTo(d.GetDlgItem(102)->Widget());
    FocusTo(d.GetDlgItem(101)->Widget());
    seen.push_back(Status(d));
    persons.pick = "Beispiel, Eva";
    Click(d, PersonListButton);
    seen.push_back(Status(d) + "|" + Text(d, 101));
    FocusTo(d.GetDlgItem(102)->Widget());
    FocusTo(d.GetDlgItem(101)->Widget());
    // The pick has ended the earlier result, so the same trip through the fields now brings the
    // hint.
    seen.push_back(Status(d));
    Click(d, PersonDeleteButton);
    FocusTo(d.GetDlgItem(102)->Widget());
    FocusTo(d.GetDlgItem(101)->Widget());
    seen.push_back(Status(d));
    // One typed letter ends the result. The line turns empty and not back to the hint, because the
    // focus has not moved.
    QTest::keyClicks(d.GetDlgItem(101)->Widget(), "M");
    seen.push_back(Status(d));
    Click(d, platform::IDCANCEL);
  });
  RunPerson("Muster, Hans");
  EXPECT_EQ(seen, (std::vector<std::string>{"Person saved", "|Beispiel, Eva",
                                            "Form: Name, First-name", "Person deleted", ""}));
}

// Tab goes from each field to the next in reading order; the list buttons come
// after the dialog's buttons.
TEST_F(PersonDialogTest, TabGoesFromFieldToField) {
  std::vector<int> order;
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    QWidget* w = d.GetDlgItem(101)->Widget();
    for (int i = 0; i < 6; ++i) {
      // Records the control id behind the widget, or -1 for a widget that belongs to no window of
      // the platform layer, which would then show up as a mismatch.
      order.push_back(platform::WindowOf(w) != nullptr ? platform::WindowOf(w)->GetId() : -1);
      // Qt's focus chain also holds widgets that Tab skips, so the loop passes over those that do
      // not accept Tab or are hidden within the dialog.
      do {
        w = w->nextInFocusChain();
      } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(d.Widget()));
    }
    Click(d, platform::IDCANCEL);
  });
  RunPerson("");
  // Five text fields in reading order, then 106, the first of the time kind buttons.
  EXPECT_EQ(order, (std::vector<int>{101, 102, 103, 104, 105, 106}));
}

TEST_F(PersonDialogTest, CancelPutsBothBuffersBackAfterPicksAndSaves) {
  StorePlace("Bern");
  StorePerson("Muster, Hans", "Bern");
  // Both buffers get names that no stored record has, so a record left behind by the dialog would
  // be noticed.
  model::ClearPersonRecord(model::PersonBuffer);
  model::PersonBuffer.Name.Assign("Caller, Person");
  model::ClearPlaceRecord(model::PlaceBuffer);
  model::PlaceBuffer.Name.Assign("Caller's place");
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    persons.pick = "Muster, Hans";
    Click(d, PersonListButton);
    SetText(d, 104, "08.00");
    // Picking and saving both work with the current records, so Cancel has something to undo in
    // the buffers.
    Click(d, PersonSaveButton);
    Click(d, platform::IDCANCEL);
  });
  // The name argument is the person buffer's own field, as the main window gives it.
  RunPersonDialog(nullptr, model::PersonBuffer.Name);
  // The name passed in is part of the buffer that the dialog overwrites while it runs, so the
  // caller's name survives only if the dialog keeps a copy and puts it back.
  EXPECT_EQ(model::PersonBuffer.Name.Str(), "Caller, Person");
  EXPECT_EQ(model::PlaceBuffer.Name.Str(), "Caller's place");
  // Cancel restores the buffers, not the file: what Save has written stays written.
  EXPECT_EQ(StoredPerson("Muster, Hans")->BirthTime, model::MakePackedTime(8, 0));
}

TEST_F(PersonDialogTest, AStoredPersonWithoutTimeOrResidenceShowsMidnightAndLivesAtTheBirthplace) {
  StorePlace("Biel");
  // Built by hand, so that time and residence stay as ClearPersonRecord leaves them.
  model::PersonRecord r;
  model::ClearPersonRecord(r);
  r.Name.Assign("Ohne, Wohnort");
  r.BirthPlace.Assign("Biel");
  r.BirthDate = model::MakePackedDate(1950, 1, 2);
  model::OpenPersonFile();
  model::StorePerson(r);
  model::ClosePersonFile();
  std::vector<std::string> seen;
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    seen.push_back(Text(d, 103) + "|" + Text(d, 104) + "|" + Text(d, 105));
    Click(d, platform::IDOK);
  });
  EXPECT_EQ(RunPerson("Ohne, Wohnort").Str(), "Ohne, Wohnort");
  // The missing time is shown as 00.00, while the missing residence stays empty in the field.
  EXPECT_EQ(seen, std::vector<std::string>{"02.01.1950|00.00|"});
  // OK fills the residence from the birthplace, but in the current record only.
  EXPECT_EQ(model::PersonBuffer.Residence.Str(), "Biel");
  EXPECT_EQ(model::PersonBuffer.BirthTime, model::MakePackedTime(0, 0));
  EXPECT_TRUE(StoredPerson("Ohne, Wohnort")->Residence.Empty());  // OK does not save
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PersonDialogTest, SavingUnderTheNameOfAnotherStoredPersonAsksFirst) {
  StorePlace("Bern");
  StorePerson("Schmidt, Hans", "Bern");
  // No has to come before Yes: it must leave the stored record untouched, so that the second round
  // finds the same start.
  for (const int answer : {platform::IDNO, platform::IDYES}) {
    boxes.clear();
    answers = {answer};
    WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
      // After New the dialog no longer shows a stored person, so the name typed next belongs to
      // somebody else's record.
      Click(d, PersonNewButton);
      // The lookup ignores letter case, so this name meets "Schmidt, Hans". The capitals later
      // tell which of the two records is in the file.
      SetText(d, 101, "SCHMIDT, HANS");
      SetText(d, 102, "Bern");
      SetText(d, 103, "01.01.1990");
      Click(d, PersonSaveButton);
      EXPECT_EQ(Status(d), answer == platform::IDYES ? "Person saved" : "Person not saved");
      Click(d, platform::IDCANCEL);
    });
    RunPerson("");
    ASSERT_EQ(boxes.size(), 1u);
    // The question names the stored person in the stored spelling, not in the one just typed.
    EXPECT_EQ(boxes[0].text, "The person >>Schmidt, Hans<< is stored already. Replace it?");
    const auto stored = StoredPerson("Schmidt, Hans");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Name.Str(), answer == platform::IDYES ? "SCHMIDT, HANS" : "Schmidt, Hans");
  }
  // The person shown is saved again without a question, and OK after the save
  // asks nothing either.
  boxes.clear();
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    SetText(d, 104, "09.30");
    Click(d, PersonSaveButton);
    // The save has made the entry and the file agree, so OK has no changes left to ask about.
    Click(d, platform::IDOK);
  });
  RunPerson("Schmidt, Hans");
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(StoredPerson("Schmidt, Hans")->BirthTime, model::MakePackedTime(9, 30));
}

TEST_F(PersonDialogTest, OkOnANewEntryAsksToSaveIt) {
  StorePlace("Bern");
  // Yes saves and chooses, No chooses without saving, and Cancel goes back to the dialog, so that
  // the name from before the run stands.
  const struct {
    int answer;
    bool stored;
    const char* chosen;
  } cases[] = {
      {platform::IDYES, true, "Neu, Anna"},
      {platform::IDNO, false, "Neu, Anna"},
      {platform::IDCANCEL, false, "Before"},
  };
  for (const auto& c : cases) {
    boxes.clear();
    answers = {c.answer};
    WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
      SetText(d, 101, "Neu, Anna");
      SetText(d, 102, "Bern");
      SetText(d, 103, "01.01.1990");
      Click(d, platform::IDOK);
      // After the answer Cancel the dialog is still open and has to be ended here, or RunPerson
      // would not return.
      if (d.Widget()->isVisible()) Click(d, platform::IDCANCEL);
    });
    EXPECT_EQ(RunPerson("Before").Str(), c.chosen) << c.answer;
    EXPECT_EQ(StoredPerson("Neu, Anna").has_value(), c.stored) << c.answer;
    ASSERT_EQ(boxes.size(), 1u) << c.answer;
    EXPECT_EQ(boxes[0].text, "Save the changes to >>Neu, Anna<<?");
    // Removes the person again, so that the next answer also meets a name that is not stored.
    if (c.stored) {
      model::OpenPersonFile();
      model::DeletePerson("Neu, Anna");
      model::ClosePersonFile();
    }
  }
}

TEST_F(PersonDialogTest, ANameOfBlanksIsRefused) {
  StorePlace("Bern");
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    // Blanks alone do not count as a name; the other fields are valid, so the name is the only
    // possible cause of the box.
    SetText(d, 101, "   ");
    SetText(d, 102, "Bern");
    SetText(d, 103, "01.01.1990");
    Click(d, PersonSaveButton);
    Click(d, platform::IDCANCEL);
  });
  RunPerson("");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, platform::LoadString(1009));
  EXPECT_FALSE(StoredPerson("   "));
}

// Types UTF-8 text key by key, as a keyboard or an input method sends it.
void TypeUnicode(platform::Dialog& d, int id, const char* utf8) {
  auto* e = qobject_cast<QLineEdit*>(d.GetDlgItem(id)->Widget());
  FocusTo(e);
  e->clear();
  // Goes by whole code points, so a character that takes two UTF-16 units would still arrive as
  // one key press.
  for (const char32_t c : QString::fromUtf8(utf8).toUcs4()) {
    // The key code carries no meaning; the field works from the text of the event.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&c, 1));
    QApplication::sendEvent(e, &press);
  }
}

TEST_F(PersonDialogTest, CharactersTheRecordsCannotHoldAreRefusedAndNamed) {
  StorePlace("Bern");
  std::vector<std::string> texts;
  WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
    TypeUnicode(d, 101, "\xE6\x9D\xB1\xE4\xBA\xAC");  // Tokyo in Kanji
    // Lets the box for this text appear before more is typed. Both characters share one box, so
    // boxes[1] below belongs to the next text.
    Settle();
    texts.push_back(Text(d, 101));
    // Of the four letters the first and the last, U+0141 and U+017A, are refused. The literal is
    // split before the d because a hex escape would otherwise take it as one more digit.
    TypeUnicode(d, 101,
                "\xC5\x81\xC3\xB3"
                "d\xC5\xBA");  // Lodz with its accents
    Settle();
    texts.push_back(Text(d, 101));
    // A paste with one such character is refused whole.
    auto* e = qobject_cast<QLineEdit*>(d.GetDlgItem(101)->Widget());
    // The u with its dots is in windows-1252, the last character is not. Nothing of the paste may
    // go in, and the selected old text must stay.
    QApplication::clipboard()->setText(QString::fromUtf8("Z\xC3\xBCrich \xE5\x8C\x97"));
    e->selectAll();
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    Settle();
    texts.push_back(Text(d, 101));
    SetText(d, 102, "Bern");
    SetText(d, 103, "01.01.1990");
    Click(d, PersonSaveButton);
    Click(d, platform::IDCANCEL);
  });
  RunPerson("");
  // Only the characters windows-1252 holds were taken: o acute and d.
  EXPECT_EQ(texts, (std::vector<std::string>{"",
                                             "\xF3"
                                             "d",
                                             "\xF3"
                                             "d"}));
  ASSERT_GE(boxes.size(), 3u);
  EXPECT_NE(boxes[0].text.find("U+6771"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[1].text.find("U+0141"), std::string::npos) << boxes[1].text;
  EXPECT_NE(boxes.back().text.find("Person saved"), 0u);
  EXPECT_TRUE(
      StoredPerson("\xF3"
                   "d"));
  // No record may exist in which the refused characters were replaced by question marks.
  EXPECT_FALSE(StoredPerson("??"));
}

TEST_F(PersonDialogTest, EarlyYearsAreStoredAndShownAsTyped) {
  StorePlace("Bern");
  // 1500 has a 29th of February only in the Julian calendar: it divides by 100 but not by 400. The
  // other dates test years that need leading zeros.
  for (const char* date : {"02.04.0747", "01.01.0050", "29.02.1500", "01.01.0001"}) {
    WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
      SetText(d, 101, "Early, Ann");
      SetText(d, 102, "Bern");
      SetText(d, 103, date);
      Click(d, PersonSaveButton);
      EXPECT_EQ(Status(d), "Person saved") << date;
      Click(d, platform::IDCANCEL);
    });
    RunPerson("");
    std::string shown;
    // Opens the person a second time by name, so the date shown has gone through the file and is
    // not just what was typed.
    WhenShown<PersonRecordDialog>([&](PersonRecordDialog& d) {
      shown = Text(d, 103);
      Click(d, platform::IDCANCEL);
    });
    RunPerson("Early, Ann");
    EXPECT_EQ(shown, date);
    const auto stored = StoredPerson("Early, Ann");
    ASSERT_TRUE(stored);
    // Skips the six characters of day and month: "02.04.0747" leaves "0747", which atoi reads as
    // the decimal number 747 despite the zero in front.
    EXPECT_EQ(stored->BirthDate.Year(), std::atoi(date + 6)) << date;
  }
}

}  // namespace
}  // namespace app
