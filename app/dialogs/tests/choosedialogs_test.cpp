// The choose dialogs driven through their controls: the names shown and handed
// back, the checks of OK in their order, the list buttons and their replies, the
// hints and help pages, and the record buffers and open files as the caller had
// them.
#include "app/dialogs/choosedialogs.h"

#include "app/dialogs/tests/recorddialogs_fixture.h"
#include "platform/ui/resources.h"

#include <QAbstractButton>

namespace app {
namespace {

using namespace testing;

// People and places are stored first and the caller's buffers set last, so a test starts with
// known names in the buffers whatever storing left there.
class ChooseDialogTest : public RecordDialogTest {
 protected:
  void SetUp() override {
    RecordDialogTest::SetUp();
    StorePlace("Bern", 7.44, 46.95);
    StorePlace("Thun", 7.63, 46.76);
    StorePlace("Biel", 7.25, 47.14);
    // The people differ in their places: the first was born in Bern and lives in Thun, the second
    // has Biel for both, the third has no residence, and the fourth a birthplace that is not
    // stored.
    StorePerson("Muster, Hans", "Bern", "Thun");
    StorePerson("Beispiel, Eva", "Biel", "Biel");
    StorePerson("Ohne, Wohnort", "Biel");
    StorePerson("Heimatlos, Kurt", "Atlantis");
    SetCallersBuffers();
  }
  // Neither name is stored, so a buffer that still holds it cannot have been refilled from a file.
  static void SetCallersBuffers() {
    model::ClearPersonRecord(model::PersonBuffer);
    model::PersonBuffer.Name.Assign("Caller, Person");
    model::ClearPlaceRecord(model::PlaceBuffer);
    model::PlaceBuffer.Name.Assign("Caller's place");
  }
  void ExpectCallersBuffers() {
    EXPECT_EQ(model::PersonBuffer.Name.Str(), "Caller, Person");
    EXPECT_EQ(model::PlaceBuffer.Name.Str(), "Caller's place");
  }
  // The place button of Transite, which follows the status line of its id.
  static void ClickPlaceButton(TransitDialog& d) {
    // Two controls carry this id, and GetDlgItem finds the status line. Going through the children
    // and asking for a button widget picks the right one.
    platform::Window* button = nullptr;
    for (platform::Window* c : d.Children()) {
      if (c->GetId() == TransitPlaceButton &&
          qobject_cast<QAbstractButton*>(c->Widget()) != nullptr)
        button = c;
    }
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button, d.GetDlgItem(TransitPlaceButton));  // that is the status line
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    Settle();
  }
  std::string Focused(platform::Dialog& d) {
    // The ids cover the fields of all three dialogs. A dialog lacks some of them, and the null
    // check keeps such an id from matching when no window has the focus.
    for (int id : {101, 103, 105, 110, 111})
      if (platform::GetFocus() == d.GetDlgItem(id) && d.GetDlgItem(id) != nullptr)
        return std::to_string(id);
    return "other";
  }
  // The box OK showed (empty for none) and where the focus went.
  template <class D>
  std::string RefusalOf(D& d) {
    // Emptied first, so that boxes[0] belongs to this click and not to an earlier refusal.
    boxes.clear();
    Click(d, platform::IDOK);
    if (!d.Widget()->isVisible()) return "closed";
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0].caption, "Error");
    }
    return (boxes.empty() ? std::string("no box") : boxes[0].text) + " @" + Focused(d);
  }
};

// OK looks up the person and then the birthplace. Empty text counts as an unknown person, Atlantis
// stops at the birthplace, and the lookup ignores case, so MUSTER, HANS is found and closes the
// dialog.
TEST_F(ChooseDialogTest, RadixShowsTheStoredNameAndHandsItBack) {
  std::vector<std::string> seen;
  WhenShown<RadixDialog>([&](RadixDialog& d) {
    seen.push_back(Text(d, 101));  // "[jetzt]" is no stored person
    seen.push_back(Text(d, ChooseStatusLine));
    SetText(d, 101, "");
    seen.push_back(RefusalOf(d));
    SetText(d, 101, "Heimatlos, Kurt");
    seen.push_back(RefusalOf(d));
    SetText(d, 101, "MUSTER, HANS");
    seen.push_back(RefusalOf(d));
  });
  model::CountedString<30> name("[jetzt]");
  EXPECT_TRUE(RunRadixDialog(nullptr, name));
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "", "Please enter Name or choose Name from list", "Person not found @101",
                      "Place of Birth >>Atlantis<< not found @101", "closed"}));
  EXPECT_EQ(name.Str(), "Muster, Hans");  // as stored
  EXPECT_EQ(model::PersonBuffer.Name.Str(), "Muster, Hans");
  EXPECT_EQ(model::PlaceBuffer.Name.Str(), "Bern");
  // The test opened neither file before the run, so the lookups must not leave one open.
  EXPECT_FALSE(model::PersonFileOpen);
  EXPECT_FALSE(model::PlaceFileOpen);

  // A stored name opens as stored; the list picks another.
  seen.clear();
  WhenShown<RadixDialog>([&](RadixDialog& d) {
    seen.push_back(Text(d, 101));
    // The list used in the tests hands back this name and notes in openedAt the one it was opened
    // at, here the text of the field.
    persons.pick = "Beispiel, Eva";
    Click(d, ChoosePersonButton);
    seen.push_back(persons.openedAt + ">" + Text(d, 101));
    Click(d, platform::IDHELP);
    Render(d, "radix");
    Click(d, platform::IDCANCEL);
  });
  name.Assign("muster, hans");
  // The accepted run above left Hans and Bern in the buffers; they are set again so that the check
  // after Cancel means something.
  SetCallersBuffers();
  EXPECT_FALSE(RunRadixDialog(nullptr, name));
  EXPECT_EQ(seen, (std::vector<std::string>{"Muster, Hans", "Muster, Hans>Beispiel, Eva"}));
  EXPECT_EQ(name.Str(), "muster, hans");  // Cancel: the name given
  EXPECT_EQ(persons.reply, lists::MsgPick1);
  EXPECT_EQ(helpPages,
            std::vector<std::string>{platform::HelpPage("Veroz.HLP", platform::HELP_CONTEXT, 121)});
  ExpectCallersBuffers();
}

// OK checks her completely, person then birthplace, before him. Because his records are read last,
// the shared buffers end with Hans and Bern.
TEST_F(ChooseDialogTest, PartnerNamesHerFirstAndEndsWithHimInTheBuffers) {
  std::vector<std::string> seen;
  WhenShown<PartnerDialog>([&](PartnerDialog& d) {
    seen.push_back(Text(d, 110) + "|" + Text(d, 111));
    seen.push_back(RefusalOf(d));  // neither is stored: HER first
    SetText(d, 111, "Heimatlos, Kurt");
    seen.push_back(RefusalOf(d));
    SetText(d, 111, "beispiel, eva");
    seen.push_back(RefusalOf(d));
    SetText(d, 110, "Heimatlos, Kurt");
    seen.push_back(RefusalOf(d));
    SetText(d, 110, "muster, hans");
    seen.push_back(RefusalOf(d));
  });
  model::CountedString<30> him("Niemand"), her("Keine");
  EXPECT_TRUE(RunPartnerDialog(nullptr, him, her));
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "Niemand|Keine", "Person not found @111",
                      "Place of Birth >>Atlantis<< not found @111", "Person not found @110",
                      "Place of Birth >>Atlantis<< not found @110", "closed"}));
  // Unlike the radix dialog, this one returns the typed spelling, although the buffers hold the
  // stored one.
  EXPECT_EQ(him.Str(), "muster, hans");  // as typed
  EXPECT_EQ(her.Str(), "beispiel, eva");
  EXPECT_EQ(model::PersonBuffer.Name.Str(), "Muster, Hans");
  EXPECT_EQ(model::PlaceBuffer.Name.Str(), "Bern");
}

// A name taken from a list reaches the caller's variable even when the dialog ends with Cancel,
// whereas the radix dialog then leaves the caller's name as it was.
TEST_F(ChooseDialogTest, PartnerListsFillTheirOwnFieldAndCancelKeepsWhatWasTaken) {
  std::vector<std::string> seen;
  WhenShown<PartnerDialog>([&](PartnerDialog& d) {
    SetText(d, 110, "typed him");
    persons.pick = "Muster, Hans";
    Click(d, ChoosePersonButton);
    seen.push_back(persons.openedAt + ">" + Text(d, 110) + "|" + Text(d, 111));
    persons.pick = "Beispiel, Eva";
    Click(d, ChooseHerButton);
    // The entry starts with the reply number of the second button, 901; the choice goes to 111 and
    // leaves 110 alone.
    seen.push_back(std::to_string(persons.reply) + ">" + Text(d, 110) + "|" + Text(d, 111));
    // An empty pick means that nothing was chosen: both fields must stay as they are.
    persons.pick = "";
    Click(d, ChooseHerButton);
    seen.push_back(Text(d, 110) + "|" + Text(d, 111));
    Click(d, platform::IDHELP);
    Click(d, platform::IDCANCEL);
  });
  model::CountedString<30> him(""), her("");
  EXPECT_FALSE(RunPartnerDialog(nullptr, him, her));
  EXPECT_EQ(seen,
            (std::vector<std::string>{"typed him>Muster, Hans|", "901>Muster, Hans|Beispiel, Eva",
                                      "Muster, Hans|Beispiel, Eva"}));
  EXPECT_EQ(him.Str(), "Muster, Hans");
  EXPECT_EQ(her.Str(), "Beispiel, Eva");
  EXPECT_EQ(helpPages,
            std::vector<std::string>{platform::HelpPage("Veroz.HLP", platform::HELP_CONTEXT, 122)});
  ExpectCallersBuffers();
}

// The refusals come in the order person, birthplace, transit place, date, and each correction lets
// the check move on to the next. Both place boxes use the same wording, so the focus, 101 or 105,
// tells which of the two places is missing.
TEST_F(ChooseDialogTest, TransitChecksPersonPlaceAndDateAndKeepsTheBirthplaceInTheBuffer) {
  std::vector<std::string> seen;
  WhenShown<TransitDialog>([&](TransitDialog& d) {
    seen.push_back(Text(d, 101) + "|" + Text(d, 105) + "|" + Text(d, 103));
    SetText(d, 101, "Niemand");
    seen.push_back(RefusalOf(d));
    SetText(d, 101, "Heimatlos, Kurt");
    seen.push_back(RefusalOf(d));
    SetText(d, 101, "MUSTER, hans");
    SetText(d, 105, "Lemuria");
    seen.push_back(RefusalOf(d));
    SetText(d, 105, "thun");
    // June has 30 days, so this is no date; 01.07.20 below fails on its two-digit year. The third,
    // with a real day and four digits, is accepted.
    SetText(d, 103, "31.06.2026");
    seen.push_back(RefusalOf(d));
    SetText(d, 103, "01.07.20");
    seen.push_back(RefusalOf(d));
    SetText(d, 103, "01.07.2026");
    seen.push_back(RefusalOf(d));
  });
  model::CountedString<30> name("Muster, Hans"), place("Thun");
  platform::KitDate date{24, 12, 2026};
  EXPECT_TRUE(RunTransitDialog(nullptr, name, place, date));
  EXPECT_EQ(seen, (std::vector<std::string>{"Muster, Hans|Thun|24.12.2026", "Person not found @101",
                                            "Place of Birth >>Atlantis<< not found @101",
                                            "Place of Birth >>Lemuria<< not found @105",
                                            "Invalid date! @103", "Invalid date! @103", "closed"}));
  EXPECT_EQ(name.Str(), "MUSTER, hans");  // as typed
  EXPECT_EQ(place.Str(), "thun");
  EXPECT_EQ(date.Day, 1);
  EXPECT_EQ(date.Month, 7);
  EXPECT_EQ(date.Year, 2026);
  // The buffers hold the person and the birthplace: a chart computed from them
  // later is cast where the person was born, not at the transit place.
  EXPECT_EQ(model::PersonBuffer.Name.Str(), "Muster, Hans");
  EXPECT_EQ(model::PlaceBuffer.Name.Str(), "Bern");
}

TEST_F(ChooseDialogTest, TransitListsReplaceThePlaceAndABadDateIsNeverHandedBack) {
  // This name fills a 30-character CountedString completely and ends in a space, so a field or
  // list that cut or trimmed it would make the lookup or the comparison at the end fail.
  const std::string place30 = "Sankt Niklausen bei Ennetmoos ";  // 30 characters
  ASSERT_EQ(place30.size(), 30u);
  StorePlace(place30);
  std::vector<std::string> seen;
  WhenShown<TransitDialog>([&](TransitDialog& d) {
    SetText(d, 103, "01.07.19");  // not a whole date: the date stays
    persons.pick = "Beispiel, Eva";
    Click(d, ChoosePersonButton);
    // The unfinished date was replaced by the caller's 24.12.2026 when the person was taken. The
    // name was empty, so openedAt is empty and the entry begins with the arrow.
    seen.push_back(persons.openedAt + ">" + Text(d, 101) + "|" + Text(d, 105) + "|" + Text(d, 103));
    persons.pick = "Ohne, Wohnort";  // no residence: the birthplace
    Click(d, ChoosePersonButton);
    seen.push_back(Text(d, 101) + "|" + Text(d, 105));
    // Hans lives in Thun, so the residence is preferred to the birthplace Bern; the person before
    // had none and got the birthplace Biel.
    persons.pick = "Muster, Hans";
    Click(d, ChoosePersonButton);
    seen.push_back(Text(d, 101) + "|" + Text(d, 105));
    // A complete date, in contrast, survives the trip through the place list and is handed back by
    // OK.
    SetText(d, 103, "02.08.2027");
    places.pick = place30;
    ClickPlaceButton(d);
    seen.push_back(places.openedAt + ">" + Text(d, 105) + "|" + Text(d, 103));
    seen.push_back(RefusalOf(d));
  });
  model::CountedString<30> name(""), place("");
  platform::KitDate date{24, 12, 2026};
  EXPECT_TRUE(RunTransitDialog(nullptr, name, place, date));
  EXPECT_EQ(seen, (std::vector<std::string>{">Beispiel, Eva|Biel|24.12.2026", "Ohne, Wohnort|Biel",
                                            "Muster, Hans|Thun", "Thun>" + place30 + "|02.08.2027",
                                            "closed"}));
  EXPECT_EQ(persons.reply, lists::MsgPick1);
  EXPECT_EQ(places.reply, lists::MsgPick2);
  EXPECT_EQ(place.Str(), place30);
  EXPECT_EQ(date.Year, 2027);

  // Cancel after a bad date: the caller's date stays, the names are those taken.
  WhenShown<TransitDialog>([&](TransitDialog& d) {
    // Well formed, but February has no 31st; the date from the first run, 2 August 2027, must come
    // back unchanged.
    SetText(d, 103, "31.02.2027");
    persons.pick = "Beispiel, Eva";
    Click(d, ChoosePersonButton);
    Click(d, platform::IDHELP);
    Click(d, platform::IDCANCEL);
  });
  SetCallersBuffers();
  EXPECT_FALSE(RunTransitDialog(nullptr, name, place, date));
  EXPECT_EQ(name.Str(), "Beispiel, Eva");
  EXPECT_EQ(place.Str(), "Biel");
  EXPECT_EQ(date.Day, 2);
  EXPECT_EQ(date.Month, 8);
  EXPECT_EQ(date.Year, 2027);
  EXPECT_EQ(helpPages,
            std::vector<std::string>{platform::HelpPage("Veroz.HLP", platform::HELP_CONTEXT, 123)});
  ExpectCallersBuffers();
}

TEST_F(ChooseDialogTest, TransitHintsGoToTheStatusLineAndTheFilesStayOpenForTheCaller) {
  // Only the person file is opened here, so the two checks at the end show that each file is put
  // back to its own earlier state.
  model::OpenPersonFile();
  std::vector<std::string> seen;
  WhenShown<TransitDialog>([&](TransitDialog& d) {
    seen.push_back(Text(d, ChooseStatusLine));
    FocusTo(d.GetDlgItem(105)->Widget());
    seen.push_back(Text(d, ChooseStatusLine));
    FocusTo(d.GetDlgItem(103)->Widget());
    seen.push_back(Text(d, ChooseStatusLine));
    // The date field's hint is read whole in the status line.
    QWidget* status = d.GetDlgItem(ChooseStatusLine)->Widget();
    EXPECT_LE(
        status->fontMetrics().horizontalAdvance(QString::fromStdString(Text(d, ChooseStatusLine))),
        status->contentsRect().width());
    FocusTo(d.GetDlgItem(platform::IDOK)->Widget());
    seen.push_back(Text(d, ChooseStatusLine));
    FocusTo(d.GetDlgItem(101)->Widget());
    Render(d, "transite");
    Click(d, platform::IDCANCEL);
  });
  model::CountedString<30> name("Muster, Hans"), place("Thun");
  platform::KitDate date{1, 1, 2000};
  EXPECT_FALSE(RunTransitDialog(nullptr, name, place, date));
  EXPECT_EQ(seen, (std::vector<std::string>{"Please enter Name or choose Name from list",
                                            "Enter place of residence or choose from list",
                                            platform::LoadString(28), ""}));
  EXPECT_TRUE(model::PersonFileOpen);
  EXPECT_FALSE(model::PlaceFileOpen);
  ExpectCallersBuffers();
}

// Tab goes through the fields first, in reading order, then the buttons; the
// list buttons come last.
TEST_F(ChooseDialogTest, TabGoesThroughTheFieldsFirst) {
  // Walks Qt's focus chain and returns the ids it meets. The list given supplies only the starting
  // control and the number of steps, so the result can be compared with the expected order; a
  // widget without a window counts as -1.
  auto chain = [](platform::Dialog& d, std::initializer_list<int> ids) {
    std::vector<int> order;
    QWidget* w = d.GetDlgItem(*ids.begin())->Widget();
    for (std::size_t i = 0; i < ids.size(); ++i) {
      order.push_back(platform::WindowOf(w) != nullptr ? platform::WindowOf(w)->GetId() : -1);
      // Moves at least one step and passes over widgets that Tab does not reach or the dialog
      // hides. The chain is a ring, so the search ends at the start at the latest.
      do {
        w = w->nextInFocusChain();
      } while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(d.Widget()));
    }
    return order;
  };
  std::vector<int> radix, transit, partner;
  WhenShown<RadixDialog>([&](RadixDialog& d) {
    // Here the list goes on through the buttons to the list button 150; the other two dialogs are
    // followed only to the first button after the fields.
    radix = chain(d, {101, platform::IDHELP, platform::IDCANCEL, platform::IDOK, 150});
    Click(d, platform::IDCANCEL);
  });
  model::CountedString<30> name("Muster, Hans");
  EXPECT_FALSE(RunRadixDialog(nullptr, name));
  EXPECT_EQ(radix,
            (std::vector<int>{101, platform::IDHELP, platform::IDCANCEL, platform::IDOK, 150}));
  WhenShown<TransitDialog>([&](TransitDialog& d) {
    transit = chain(d, {101, 105, 103, platform::IDHELP});
    Click(d, platform::IDCANCEL);
  });
  model::CountedString<30> place("Thun");
  platform::KitDate date{1, 1, 2000};
  EXPECT_FALSE(RunTransitDialog(nullptr, name, place, date));
  EXPECT_EQ(transit, (std::vector<int>{101, 105, 103, platform::IDHELP}));
  WhenShown<PartnerDialog>([&](PartnerDialog& d) {
    partner = chain(d, {110, 111, platform::IDHELP});
    Click(d, platform::IDCANCEL);
  });
  model::CountedString<30> him("Muster, Hans"), her("Beispiel, Eva");
  EXPECT_FALSE(RunPartnerDialog(nullptr, him, her));
  EXPECT_EQ(partner, (std::vector<int>{110, 111, platform::IDHELP}));
}

TEST_F(ChooseDialogTest, PartnerIsRenderedForALook) {
  WhenShown<PartnerDialog>([&](PartnerDialog& d) {
    Render(d, "partner");
    Click(d, platform::IDCANCEL);
  });
  model::CountedString<30> him("Muster, Hans"), her("Beispiel, Eva");
  EXPECT_FALSE(RunPartnerDialog(nullptr, him, her));
}

}  // namespace
}  // namespace app
