/*
 * Checks the resources the program reads (strings, dialog templates, menus, bitmaps, icons) and
 * the windows and menus built from them. Real resources are read by name through LoadString,
 * ReadResource and ReadBitmapResource, while damaged or made-up sources go straight into the
 * parsers, which must either accept them or hand back an error text. The later tests create a
 * Window with a menu name or an icon name and look at what Create made of it. Tests that need
 * built-in resources or widgets call EnsureQtApp first. VEROZ_RESOURCES is state of the whole
 * process, so the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QWidget>
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/tests/mutator.h"
#include "platform/ui/dialogtemplate.h"
#include "platform/ui/menu.h"
#include "platform/ui/resources.h"
#include "platform/ui/tests/qtapp.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

TEST(StringTableTest, LoadsTextsByNumberWithinTheBuffer) {
  testing::EnsureQtApp();
  EXPECT_EQ(LoadString(42), "Veroz.HLP");
  EXPECT_EQ(LoadString(460), "Conjunktion");
  EXPECT_EQ(LoadString(1004),
            "Cannot open database \"KS_Text.DAT\" (Evaluation-Texts).\n\n"
            "Please check the working directory in the Program Manager!!");
  // Texts are windows-1252 bytes: the degree sign is one byte 0xB0.
  EXPECT_EQ(LoadString(441), "Conjunction (0\xB0) on/off");
  // Room for seven characters and the closing zero. "Error" fits and gives 5; text 1006 is cut
  // after "Unable ", whose blank is the seventh character, and gives 7. The result counts the
  // characters copied, without the zero.
  char buffer[8];
  EXPECT_EQ(LoadString(1005, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "Error");
  EXPECT_EQ(LoadString(1006, buffer, sizeof buffer), 7);
  EXPECT_STREQ(buffer, "Unable ");
  // A number without a text still writes the closing zero, so the "Unable " of the call before
  // does not linger in the buffer.
  EXPECT_EQ(LoadString(452, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  // With size 0 there is no room even for the closing zero, so the result is 0 although number 42
  // has a text.
  EXPECT_EQ(LoadString(42, buffer, 0), 0);
}

// Every number that the program loads from the string table, with its text.
const struct {
  // The comparison is exact, trailing blanks included: 1086 ends in a blank and 1087 does not. In
  // these literals a hex escape takes in every hex digit that follows, so \xB0 stays one byte only
  // because a bracket comes next; before a letter from a to f the literal would have to be split.
  unsigned id;
  const char* text;
} kProgramTexts[] = {
    // Start-up, main window and chart window titles
    {28, "Date functions: <F2> Erase,    <F3> Today,     <F4> Calendar"},
    {31, "Radix"},
    {32, "Synastry"},
    {33, "Transit"},
    {34, "Composite"},
    {42, "Veroz.HLP"},
    {1001, "File-Error"},
    {1002, "Unable to initialize database"},
    {1003, "Evaluation-Texts not found!"},
    {1004,
     "Cannot open database \"KS_Text.DAT\" (Evaluation-Texts).\n\n"
     "Please check the working directory in the Program Manager!!"},
    {1005, "Error"},
    {1006, "Unable to initialize Mainwindow"},
    // Command hints and the commands of a later version
    {102, "Record / Choose Person"},
    {103, "Record / Choose Place"},
    {201, "Natal Chart"},
    {202, "Transits"},
    {203, "Comparison of two Partners (Synastry)"},
    {204, "Comparison of two Partners (Composite)"},
    {301, "Aspekts on/off"},
    {302, "Modify Orbs"},
    {311, "Edit Texts"},
    {312, "Write Horoscope to file"},
    {314, "Print Chart Evaluation"},
    {898, "Help"},
    {899, "Exit Program"},
    {1147, "Composites are not yet implemented in this version 2.0!"},
    {1153, "output in file"},
    {1154,
     "The output of the Horoscope-Chart into a file will be implemented in the professional "
     "Version 2.1!"},
    {1155, "Edit Texts"},
    {1156, "The editing of the Texts will be implemented in the Professional Version 2.1!"},
    // Planets, signs, aspects
    {401, "Sun"},
    {402, "Moon"},
    {403, "Mercury"},
    {404, "Venus"},
    {405, "Mars"},
    {406, "Jupiter"},
    {407, "Saturn"},
    {408, "Uranus"},
    {409, "Neptune"},
    {410, "Pluto"},
    {411, "Northern Node"},
    {420, "Aries"},
    {421, "Taurus"},
    {422, "Gemini"},
    {423, "Cancer"},
    {424, "Leo"},
    {425, "Virgo"},
    {426, "Libra"},
    {427, "Scorpio"},
    {428, "Sagittarius"},
    {429, "Capricorn"},
    {430, "Aquarius"},
    {431, "Pisces"},
    {440, "Aspects"},
    {441, "Conjunction (0\xB0) on/off"},
    {442, "Opposition (180\xB0) on/off"},
    {443, "Square (90\xB0) on/off"},
    {444, "Trine (120\xB0) on/off"},
    {445, "Sextile (60\xB0) on/off"},
    {446, "Semi-Sextile (30\xB0) on/off"},
    {447, "Quincunx (150\xB0) on/off"},
    {448, "Semi-Square (45\xB0) on/off"},
    {449, "Sesquiquadrate (135\xB0) on/off"},
    {450, "Quintile (72\xB0) on/off"},
    {451, "Biquintile (144\xB0) on/off"},
    {460, "Conjunktion"},
    {461, "Opposition"},
    {462, "Square"},
    {463, "Trine"},
    {464, "Sextile"},
    {465, "Semi-Sextile"},
    {466, "Quincunx"},
    {467, "Semi-Square"},
    {468, "Sesquiquadrate"},
    {469, "Quintile"},
    {470, "Biquintile"},
    {1121, "His Sun"},
    {1122, "HIs Moon"},
    {1123, "His Mercury"},
    {1124, "His Venus"},
    {1125, "His Mars"},
    {1126, "His Jupiter"},
    {1127, "His Saturn"},
    {1128, "His Uranus"},
    {1129, "His Neptune"},
    {1130, "His Pluto"},
    {1131, "His N. Node"},
    {1133, "Her Sun"},
    {1134, "Her Moon"},
    {1135, "Her Mercury"},
    {1136, "Her Venus"},
    {1137, "Her Mars"},
    {1138, "Her Jupiter"},
    {1139, "Her Saturn"},
    {1140, "Her Uranus"},
    {1141, "Her Neptune"},
    {1142, "Her Pluto"},
    {1143, "Her N. Node"},
    // Choose, person and place dialogs
    {29, "Form: Name, First-name"},
    {30, "Place for Transit"},
    {1007, "Invalid date!"},
    {1008, "Invalid time of birth!"},
    {1009, "Name must be entered!"},
    {1010, "Place of Birth >>%s<< not found"},
    {1011, "Place of Residence >>%s<< not found."},
    {1012, "Person saved"},
    {1013, "Person deleted"},
    {1014, "Person not found"},
    {1027, "Place must be entered!"},
    {1028, "Place saved"},
    {1029, "Place deleted"},
    {1030, "Place not found"},
    {1031, "Values between %i and %i possible"},
    {1051, "Please enter Name or choose Name from list"},
    {1057, "Enter place of residence or choose from list"},
    // Person and place lists
    {1015, "East"},
    {1016, "West"},
    {1017, "South"},
    {1018, "North"},
    {1019, "List of Places"},
    {1020, "Place"},
    {1021, "Country"},
    {1022, "Longitude"},
    {1023, "Latitude"},
    {1024, "List of Persons"},
    {1025, "Name and First-Name"},
    {1026, "Place of Birth"},
    // Option dialogs: hints
    {1032, "Multiplicationfactor Paperwidth [0.4 - 1.5]"},
    {1033, "Multiplicationfactor Paperlength [0.4 - 1.5]"},
    {1034, "Left Margin in Centimeters [0 bis 5.5]"},
    {1035, "Right Margin in Centimeters [0 bis 5.5]"},
    {1036, "Top Margin in Centimeters [0 bis 5.5]"},
    {1037, "Bottom Margin in Centimeters [0 bis 5.5]"},
    {1101, "Headline in cm [0 bis 4.5]"},
    {1102, "Footline in cm [0 bis 4.5]"},
    {1038, "Linewidth Main-Circle"},
    {1039, "Linewidth Auxiliary Circle and Scale"},
    {1040, "Linewidth Main Aspects"},
    {1041, "Linewidth Auxiliary Aspects"},
    {1042, "Linewidth AC / MC"},
    {1043, "Linewidth Houses"},
    {1059, "Move planetary Symbols to the left (-) or to the right (+)"},
    {1060, "Move planetary Symbols downwards (-) or upwards (+)"},
    {1061, "Move Sign Symbols to the left (-) or to the right (+)"},
    {1062, "Move Sign Symbols downwards (-) or upwards (+)"},
    {1063, "X-Point in the virtual coordinate system of 20000*20000. Default: 10000"},
    {1064, "Y--Point in the virtual coordinate system of 20000*20000. Default: 10000/12000"},
    {1065, "Invisible circle with number of houses (ASC, 2, 3 ...). Default: 4800/4300"},
    {1066, "Invisible circle for Transit Planets. Default: 9000/8100"},
    {1067, "Ending point for the house cusps. Default: 7200/6500"},
    {1068, "Outermost visible circle. Default: 8800/8000"},
    {1069, "Second outermost visible circle. Outer circle of scale. Default: 7600/6900"},
    {1070, "Central circle of scale. Default: 7400/6700"},
    {1071, "Inner circle of scale. Default: 7200/6500"},
    {1072, "Central circle of scale. Default: 7000/6300"},
    {1073, "Visible innermost circle for aspects. Default: 4200/3800"},
    {1104, "Move Aspect-lines to the left (-) or to the right (+) "},
    {1105, "Move Aspect-lines downwards (-) or upwards (+) "},
    {1149, "Move Element Titles to the left (-) or to the right (+)"},
    {1150, "Move Element Titles downwards (-) or upwards (+)"},
    // Aspectarian and chart data windows
    {1044, "Chart Data"},
    {1045, "Houses according to "},
    {1047, "startime:"},
    {1056, "Aspektarian"},
    // Place import
    {1151, "Error reading places"},
    {1152, "Error, the file you selected is not an \"additional place\" file!"},
    // Reports and the interpretation text window
    {1058, "Natal Chart"},
    {1074, "Natal Chart"},
    {1075, "Date of Birth"},
    {1076, "Time of Birth"},
    {1077, "Startime"},
    {1078, "Place of birth"},
    {1079, "Planetary Positions"},
    {1080, "Prologue"},
    {1081, "astronomical"},
    {1082, "archetypical"},
    {1083, "astrological"},
    {1084, " in "},
    {1085, " in the "},
    {1086, "st House "},
    {1087, "nd House"},
    {1088, "rd House"},
    {1089, "th House"},
    {1090, "Aspects:"},
    {1091, " in "},
    {1092, " in "},
    {1093, " with "},
    {1094, " in "},
    {1095, "Moon Horoscope: "},
    {1096, "Epilogue"},
    {1097, "House "},
    {1098, "Angle between the Planets"},
    {1099, "Signs "},
    {1100, "Aszendant "},
    {1103, "Aspectarian"},
    {1109, "Unable to initialize Printercontext!"},
    {1110, "Fire"},
    {1111, "Earth"},
    {1112, "Air"},
    {1113, "Water"},
    {1114, "Cardinal"},
    {1115, "Fixed"},
    {1116, "Mutable"},
    {1117, "Partnership-Horoscope (Synastry)"},
    {1118, " born on "},
    {1119, " at "},
    {1120, " in "},
    {1145, "Transit"},
    {1146, "Transit-Chart"},
};

TEST(StringTableTest, HoldsEveryTextTheProgramLoads) {
  testing::EnsureQtApp();
  // EXPECT rather than ASSERT lets one run report every text that differs, each with its number.
  for (const auto& t : kProgramTexts) EXPECT_EQ(LoadString(t.id), t.text) << t.id;
  // No text for the palette's twelfth cell, nor for a twelfth planet of "His" side.
  for (unsigned id : {452u, 1132u}) EXPECT_EQ(LoadString(id), "") << id;
}

TEST(StringTableTest, RefusesMalformedLines) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"12 text\n", "line 1: number and quoted text expected"},
      {"# c\n\n13 \"open\n", "line 3: unterminated text"},
      {"\"no number\"\n", "line 1: number and quoted text expected"},
  };
  for (const auto& c : cases) {
    std::string error;
    // The callback captures nothing, so whatever it needs must come through its last argument;
    // here it ignores the texts and that pointer is null.
    EXPECT_FALSE(detail::ParseStringTable(
        c.source, [](unsigned, std::string, void*) {}, nullptr, &error));
    EXPECT_EQ(error, c.error);
  }
  std::map<unsigned, std::string> got;
  ASSERT_TRUE(detail::ParseStringTable(
      "7 \"a \\\"b\\\" \\\\ c\"\n8 \"tab\\there\"\n",
      [](unsigned id, std::string t, void* ctx) {
        (*static_cast<std::map<unsigned, std::string>*>(ctx))[id] = t;
      },
      &got, nullptr));
  EXPECT_EQ(got[7], "a \"b\" \\ c");
  EXPECT_EQ(got[8], "tab\there");
}

TEST(ResourceFilesTest, EveryDialogTemplateAndMenuParses) {
  testing::EnsureQtApp();
  const QDir dialogs(":/resources/dialogs");
  // Without this check an empty or misspelt folder would let the loop below run zero times and the
  // test pass.
  ASSERT_FALSE(dialogs.entryList().isEmpty());
  for (const QString& file : dialogs.entryList()) {
    // The listing uses Qt's own path into the built-in resources, while ReadResource wants the
    // name relative to the resources folder.
    const auto source = ReadResource("dialogs/" + file.toStdString());
    ASSERT_TRUE(source);
    std::string error;
    const auto t = ParseDialogTemplate(*source, &error);
    ASSERT_TRUE(t) << file.toStdString() << ": " << error;
    // The name written inside a template must match its file name: a template named GetOrte
    // belongs in GetOrte.dlg. A renamed file needs its content changed as well.
    EXPECT_EQ(t->name + ".dlg", file.toStdString());
  }
  for (const QString& file : QDir(":/resources/menus").entryList()) {
    // A fresh list for each file, so that no nodes of the menu before are left in it.
    std::vector<MenuNode> nodes;
    std::string error;
    EXPECT_TRUE(ParseMenu(*ReadResource("menus/" + file.toStdString()), nodes, &error))
        << file.toStdString() << ": " << error;
  }
}

// What is no regular file in the user's resource folder is passed over for the
// built-in resource: a named pipe would keep the read waiting for a writer.
TEST(ResourceFilesTest, ANamedPipeOrDirectoryInTheUsersFolderGivesTheBuiltInResource) {
  testing::EnsureQtApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Makes a directory, not a file, under the very name that a template would have.
  ASSERT_TRUE(QDir(dir.path()).mkpath("dialogs/GetOrte.dlg"));
  ASSERT_TRUE(QDir(dir.path()).mkpath("menus"));
  const std::string fifo = dir.path().toStdString() + "/menus/ZusatzMenu.menu";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Set before the second thread starts and cleared only after its result is in, because changing
  // the environment while another thread reads it is a data race.
  setenv("VEROZ_RESOURCES", dir.path().toLocal8Bit().constData(), 1);
  // The read runs on its own thread so that a hang can be noticed here. The launch policy matters:
  // a deferred task would run only inside get(), and wait_for would never report it as ready.
  auto read = std::async(std::launch::async, [] {
    return std::make_pair(ReadResource("menus/ZusatzMenu.menu"),
                          ReadResource("dialogs/GetOrte.dlg"));
  });
  if (read.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    // Frees a reader stuck in opening the pipe: once a writer has opened and closed it, the reader
    // sees the end of the file. Without this, get() below would wait forever. O_NONBLOCK makes the
    // open fail at once when nobody is reading, instead of blocking this thread in turn.
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    ADD_FAILURE() << "the read of a named pipe waits for a writer";
  }
  const auto [menu, dialog] = read.get();
  unsetenv("VEROZ_RESOURCES");
  // The variable is gone by now, so these calls read the built-in resources, and equality shows
  // that the first reads fell back to them.
  EXPECT_EQ(menu, ReadResource("menus/ZusatzMenu.menu"));
  EXPECT_EQ(dialog, ReadResource("dialogs/GetOrte.dlg"));
  // Two empty results would also compare equal, so the dialog must be shown to exist before it is
  // dereferenced.
  ASSERT_TRUE(dialog);
  EXPECT_NE(dialog->find("DIALOG \"GetOrte\""), std::string::npos);
}

// A user's resource folder (VEROZ_RESOURCES) may hold damaged files: each
// parses, or is refused with an error, and what parses is in range.
TEST(ResourceFilesTest, MutatedTemplatesMenusAndStringsParseOrAreRefused) {
  testing::EnsureQtApp();
  std::vector<std::string> dialogs, menus;
  // The undamaged sources are read once, up front; each round below mutates one dialog, one menu
  // and the string table.
  for (const QString& file : QDir(":/resources/dialogs").entryList())
    dialogs.push_back(*ReadResource("dialogs/" + file.toStdString()));
  for (const QString& file : QDir(":/resources/menus").entryList())
    menus.push_back(*ReadResource("menus/" + file.toStdString()));
  const std::string strings = *ReadResource("strings/strings.txt");
  // The lists must not be empty, since a random index below their size is drawn from them in each
  // round.
  ASSERT_FALSE(dialogs.empty());
  ASSERT_FALSE(menus.empty());
  const int count = mutation::Count(300);
  const std::uint32_t first = mutation::FirstSeed();
  for (int i = 0; i < count; ++i) {
    // One seed drives a whole round and stands in the message of each check, so a failing round
    // can be repeated from its number. The three parts draw from the same mutator one after
    // another; an added or moved draw changes what a given seed produces.
    const std::uint32_t seed = first + static_cast<std::uint32_t>(i);
    const std::string what = "seed " + std::to_string(seed);
    mutation::Mutator m(seed);
    std::string error;
    const std::string& dialog = dialogs[m.Below(static_cast<std::uint32_t>(dialogs.size()))];
    if (const auto t = ParseDialogTemplate(m.Mutate(dialog), &error)) {
      // Positions and sizes must fit a signed 16-bit number, the font size one byte, and a
      // control's length an unsigned 16-bit number, whatever digits the mutation has put into the
      // source.
      for (int v : {t->x, t->y, t->w, t->h}) EXPECT_TRUE(v >= -32768 && v <= 32767) << what;
      EXPECT_TRUE(t->fontSize >= 0 && t->fontSize <= 255) << what;
      for (const ControlTemplate& c : t->controls) {
        for (int v : {c.x, c.y, c.w, c.h}) EXPECT_TRUE(v >= -32768 && v <= 32767) << what;
        EXPECT_TRUE(c.length >= 0 && c.length <= 65535) << what;
      }
    } else {
      // A refusal has to say why; a silent one counts as a failure.
      EXPECT_FALSE(error.empty()) << what;
    }
    std::vector<MenuNode> nodes;
    // A refused dialog has left its message here. Unless it is cleared, a menu refused without a
    // message would pass the check below.
    error.clear();
    // A menu that still parses is not looked at further; for it the round only shows that the
    // parser comes to an end.
    if (!ParseMenu(m.Mutate(menus[m.Below(static_cast<std::uint32_t>(menus.size()))]), nodes,
                   &error)) {
      EXPECT_FALSE(error.empty()) << what;
    }
    error.clear();
    std::map<unsigned, std::string> texts;
    if (!detail::ParseStringTable(
            m.Mutate(strings),
            [](unsigned id, std::string text, void* ctx) {
              (*static_cast<std::map<unsigned, std::string>*>(ctx))[id] = std::move(text);
            },
            &texts, &error)) {
      EXPECT_FALSE(error.empty()) << what;
    }
    // Stops at the first bad seed, so that one fault does not fill the log with hundreds of
    // rounds.
    if (HasFailure()) return;
  }
}

TEST(ResourceFilesTest, TheStringTableHoldsEachNumberOnce) {
  testing::EnsureQtApp();
  std::map<unsigned, int> count;
  std::string error;
  ASSERT_TRUE(detail::ParseStringTable(
      *ReadResource("strings/strings.txt"),
      [](unsigned id, std::string, void* ctx) {
        // A new entry starts at zero, so a number delivered once ends at 1 and one delivered twice
        // at 2. A map of texts, as used above, would hide the second by overwriting the first.
        ++(*static_cast<std::map<unsigned, int>*>(ctx))[id];
      },
      &count, &error))
      << error;
  for (const auto& [id, n] : count) EXPECT_EQ(n, 1) << id;
}

// The splash picture; each action-bar button normal, pressed and focused (302 has
// no focused one); the planet and sign glyphs; the aspect buttons released and
// pressed, but none for the empty twelfth cell.
TEST(ResourceFilesTest, EveryButtonAndGlyphHasItsBitmapsAndTheGapsHaveNone) {
  testing::EnsureQtApp();
  std::vector<int> present = {1000};
  // The bitmap number is the command number plus an offset: 102 has 1102 normal, 3102 pressed and
  // 5102 focused.
  for (int id : {102, 103, 201, 202, 203, 204, 301, 302, 311, 312, 314, 898, 899}) {
    present.push_back(id + 1000);
    present.push_back(id + 3000);
    if (id != 302) present.push_back(id + 5000);
  }
  for (int id = 1401; id <= 1412; ++id) present.push_back(id);
  for (int id = 1420; id <= 1431; ++id) present.push_back(id);
  // The aspect buttons use two of the same offsets, but here 5000 marks the pressed picture: 441
  // has 1441 and 5441, and 3441 is not asked for.
  for (int id = 441; id <= 451; ++id) {
    present.push_back(id + 1000);
    present.push_back(id + 5000);
  }
  for (int id : present) EXPECT_TRUE(ReadBitmapResource(id)) << id;
  // These follow the same sums: 302 + 5000 for the missing focused picture, and 452 + 1000 and 452
  // + 5000 for the empty cell.
  for (int id : {5302, 1452, 5452}) EXPECT_FALSE(ReadBitmapResource(id)) << id;
}

TEST(MenuTest, ItemsSendTheirCommandAndCarryCheckMarks) {
  testing::EnsureQtApp();
  Window w(nullptr, "menu");
  // The menu is named before Create, and GetMenu is asked for it only afterwards.
  w.Attr.menu = "VerozMenu";
  int command = 0;
  w.BindCommand(899, [&](Message& m) { command = static_cast<int>(m.wParam); });
  ASSERT_TRUE(w.Create());
  Menu* menu = w.GetMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Text(527), "&Equal");
  // CheckMenuItem returns the state from before the call, so the first check reports unchecked and
  // the uncheck after it reports checked.
  EXPECT_EQ(CheckMenuItem(menu, 501, MF_CHECKED), static_cast<int>(MF_UNCHECKED));
  EXPECT_TRUE(menu->IsChecked(501));
  EXPECT_EQ(CheckMenuItem(menu, 501, MF_UNCHECKED), static_cast<int>(MF_CHECKED));
  // No item has this number, and -1 tells that apart from either former state.
  EXPECT_EQ(CheckMenuItem(menu, 4711, MF_CHECKED), -1);
  // Triggering the action stands for the user's choice; the command's number reaches the bound
  // handler in wParam.
  menu->Item(899)->trigger();
  EXPECT_EQ(command, 899);
  // Choosing an item does not check it, nor uncheck one that is checked.
  menu->Item(502)->trigger();
  EXPECT_FALSE(menu->IsChecked(502));
  // Setting a mark makes the item checkable, and Qt flips a checkable action by itself when it is
  // triggered. Both rounds show that the mark nevertheless stays as CheckMenuItem left it, first
  // set and then cleared.
  CheckMenuItem(menu, 503, MF_CHECKED);
  menu->Item(503)->trigger();
  EXPECT_TRUE(menu->IsChecked(503));
  CheckMenuItem(menu, 503, MF_UNCHECKED);
  menu->Item(503)->trigger();
  EXPECT_FALSE(menu->IsChecked(503));
}

// Every item id of a menu resource, popups included.
void ItemIds(const std::vector<MenuNode>& nodes, std::vector<int>& ids) {
  for (const MenuNode& n : nodes) {
    // Ids are appended in the order of the resource, depth first; other kinds of node add no id of
    // their own but are still searched for children.
    if (n.kind == MenuNode::Item) ids.push_back(n.id);
    ItemIds(n.children, ids);
  }
}

TEST(MenuTest, OnlyItemsWhoseMarkTheProgramSetsShowACheckBox) {
  testing::EnsureQtApp();
  Window w(nullptr, "menu");
  w.Attr.menu = "VerozMenu";
  ASSERT_TRUE(w.Create());
  Menu* menu = w.GetMenu();
  ASSERT_NE(menu, nullptr);
  std::vector<MenuNode> nodes;
  // The resource is parsed a second time, apart from the window, to learn which ids the window's
  // menu has to answer for.
  ASSERT_TRUE(ParseMenu(*ReadResource("menus/VerozMenu.menu"), nodes, nullptr));
  std::vector<int> ids;
  ItemIds(nodes, ids);
  // Guards the loops below against an empty or partial list; adding or removing a menu item means
  // changing this number.
  ASSERT_EQ(ids.size(), 32u);
  // Before any call to CheckMenuItem no item may show a box, not even an empty one.
  for (int id : ids) EXPECT_FALSE(menu->Item(id)->isCheckable()) << id;
  // As the main window sets them up: the legend on, the two tables off.
  CheckMenuItem(menu, 501, MF_CHECKED);
  // Clearing a mark that was never set still matters: it is what gives 502 and 503 their empty
  // boxes, so all three items are checkable while only 501 is checked.
  CheckMenuItem(menu, 502, MF_UNCHECKED);
  CheckMenuItem(menu, 503, MF_UNCHECKED);
  for (int id : ids) {
    const bool windowItem = id >= 501 && id <= 503;
    EXPECT_EQ(menu->Item(id)->isCheckable(), windowItem) << id;
    EXPECT_EQ(menu->IsChecked(id), id == 501) << id;
  }
}

TEST(MenuTest, TheFontMenuOfThePopupsIsOneCommandOnTheBar) {
  testing::EnsureQtApp();
  Window w(nullptr, "Aspektarian");
  w.Attr.menu = "ZusatzMenu";
  int command = 0;
  w.BindCommand(101, [&](Message& m) { command = static_cast<int>(m.wParam); });
  ASSERT_TRUE(w.Create());
  Menu* menu = w.GetMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Text(101), "&Font");
  ASSERT_EQ(menu->Bar()->actions().size(), 1);
  // The item itself sits on the bar and has no submenu, so a single click sends command 101
  // without opening anything.
  EXPECT_EQ(menu->Bar()->actions().front(), menu->Item(101));
  EXPECT_EQ(menu->Item(101)->menu(), nullptr);
  EXPECT_FALSE(menu->Item(101)->isCheckable());
  menu->Item(101)->trigger();
  EXPECT_EQ(command, 101);
}

// A window whose class differs from the base only in the icon name, which lets one test go through
// several names.
class IconWindow : public Window {
 public:
  explicit IconWindow(std::string icon) : Window(nullptr, "icon"), icon_(std::move(icon)) {}
  void GetWindowClass(WindowClass& wc) override {
    // The base class fills in the description first; called after the assignment, it could
    // overwrite the icon.
    Window::GetWindowClass(wc);
    wc.icon = icon_;
  }

 private:
  std::string icon_;
};

TEST(ResourceFilesTest, TheClassIconBecomesTheWindowsIcon) {
  testing::EnsureQtApp();
  const struct {
    const char* name;
    bool present;
  } cases[] = {{"_VerozIcon", true},
               {"AspektIcon", true},
               {"HoroTabIcon", true},
               {"", false},
               {"NoSuchIcon", false}};
  for (const auto& c : cases) {
    IconWindow w(c.name);
    ASSERT_TRUE(w.Create());
    // A name without an icon does not make Create fail; the widget merely has none. Qt falls back
    // to the application's icon for such a widget, so this holds only as long as the tests set no
    // icon on the application.
    EXPECT_EQ(w.Widget()->windowIcon().isNull(), !c.present) << c.name;
    if (!c.present) continue;
    const QIcon icon = w.Widget()->windowIcon();
    // The icon must offer exactly one size, 32 by 32 pixels.
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)}) << c.name;
  }
}

// Counts how often it is asked to close and answers with allow, which the test switches between
// two attempts.
class Refusing : public Window {
 public:
  Refusing() : Window(nullptr, "refusing") { Attr.menu = "VerozMenu"; }
  bool CanClose() override {
    ++asked;
    return allow;
  }
  int asked = 0;
  bool allow = false;
};

TEST(MenuTest, TheCloseBoxOfAWindowWithAMenuAsksCanClose) {
  testing::EnsureQtApp();
  // Made with new and not deleted here, because the permitted close takes the window away. After
  // that, w is only a value for IsWindow to look up and must not be dereferenced.
  auto* w = new Refusing;
  ASSERT_TRUE(w->Create());
  w->ShowWindow(SW_SHOWNORMAL);
  QWidget* frame = w->Widget()->window();
  // With a menu, the window's widget sits inside a separate top-level frame; the close box belongs
  // to that frame, so the question has to find its way from there to CanClose.
  ASSERT_NE(frame, w->Widget());
  frame->close();
  // Asked exactly once, and the refusal leaves the frame on screen.
  EXPECT_EQ(w->asked, 1);
  EXPECT_TRUE(frame->isVisible());
  w->allow = true;
  frame->close();
  // Lets posted events run before asking whether the window is gone, as part of the closing may be
  // queued.
  QCoreApplication::processEvents();
  EXPECT_FALSE(IsWindow(w));
}

TEST(MenuTest, RefusesUnbalancedMenus) {
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"POPUP \"a\"\nITEM 1 \"x\"\n", "line 2: POPUP without END"},
      {"END\n", "line 1: END without POPUP"},
      {"ITEM x \"y\"\n", "line 1: item id expected"},
      {"BUTTON 1\n", "line 1: unknown word BUTTON"},
  };
  for (const auto& c : cases) {
    std::vector<MenuNode> nodes;
    std::string error;
    EXPECT_FALSE(ParseMenu(c.source, nodes, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace platform
