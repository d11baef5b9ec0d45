/*
 * Tests drive the help, message box, splash and system calls through the same functions the
 * program uses. They steer them through process-wide settings: the program and install data
 * directories, the help viewer and the message box answer. The viewer and answer callbacks capture
 * locals of the test by reference, so they are taken out again with an empty value before those
 * locals die. Help pages are looked up under a fresh temporary folder, so the outcome depends on
 * the files a test writes there and not on the machine.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/datadir.h"
#include "platform/ui/help.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/splash.h"
#include "platform/ui/system.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

// The help file's name without its extension becomes the folder, and the context number becomes
// the page: "Veroz.HLP" with 123 gives help/Veroz/123.html. No page is written here, so with a
// viewer set the call succeeds whether or not the page exists.
TEST(HelpTest, ContextsOpenTheirPageOfTheProgramsHelpFolder) {
  testing::EnsureQtApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string home = dir.path().toStdString() + "/";
  SetProgramDirectory(home);
  std::string opened;
  SetHelpViewer([&](const std::string& page) {
    opened = page;
    return true;
  });
  EXPECT_TRUE(WinHelp(nullptr, "Veroz.HLP", HELP_CONTEXT, 123));
  EXPECT_EQ(opened, home + "help/Veroz/123.html");
  EXPECT_TRUE(WinHelp(nullptr, "Veroz.HLP", HELP_INDEX, 0));
  EXPECT_EQ(opened, home + "help/Veroz/index.html");
  // Cleared first, because the index path is still in it; staying empty shows that HELP_QUIT does
  // not reach the viewer.
  opened.clear();
  EXPECT_TRUE(WinHelp(nullptr, "Veroz.HLP", HELP_QUIT, 0));
  EXPECT_EQ(opened, "");
  SetHelpViewer({});
  // Without the page there is nothing to open, and a box says so.
  std::vector<MessageBoxRequest> boxes;
  // The callback stands in for the box, so the test does not wait for somebody to press a button.
  SetMessageBoxAnswer([&](const MessageBoxRequest& r) {
    boxes.push_back(r);
    return IDOK;
  });
  EXPECT_FALSE(WinHelp(nullptr, "Veroz.HLP", HELP_CONTEXT, 121));
  SetMessageBoxAnswer({});
  // An ASSERT, because the lines below read boxes[0].
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find(home + "help/Veroz/121.html"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("cannot be found"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(HelpWindowWidget(), nullptr);
}

// The pages show in the program's own help window: a link is followed, Back and
// Forward go along the pages seen, and a second request reuses the window.
TEST(HelpTest, PagesShowInTheHelpWindowWithLinksBackAndForward) {
  testing::EnsureQtApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string home = dir.path().toStdString() + "/";
  SetProgramDirectory(home);
  // QFile creates the file but not the folders above it.
  QDir().mkpath(QString::fromStdString(home + "help/Veroz"));
  const std::string index = home + "help/Veroz/index.html";
  const std::string page = home + "help/Veroz/105.html";
  for (const auto& [file, body] :
       {std::pair{index, std::string("<html><head><title>Index</title></head><body>"
                                     "<a href=\"105.html\">Persons</a></body></html>")},
        std::pair{page, std::string("<html><head><title>Persons</title></head>"
                                    "<body>Record persons</body></html>")}}) {
    // The file object is closed and flushed at the end of each pass, so both pages are complete
    // before the window reads them.
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(body.c_str());
  }
  ASSERT_TRUE(WinHelp(nullptr, "Veroz.HLP", HELP_INDEX, 0));
  QWidget* window = HelpWindowWidget();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(HelpWindowPage(), index);
  EXPECT_NE(window->windowTitle().indexOf("Index"), -1);
  auto* browser = window->findChild<QTextBrowser*>();
  ASSERT_NE(browser, nullptr);
  // The link, as a click on it follows it.
  browser->setSource(browser->source().resolved(QUrl("105.html")));
  EXPECT_EQ(HelpWindowPage(), page);
  EXPECT_TRUE(browser->isBackwardAvailable());
  browser->backward();
  EXPECT_EQ(HelpWindowPage(), index);
  EXPECT_TRUE(browser->isForwardAvailable());
  browser->forward();
  EXPECT_EQ(HelpWindowPage(), page);
  // A context asked for later shows in the same window.
  ASSERT_TRUE(WinHelp(nullptr, "Veroz.HLP", HELP_INDEX, 0));
  EXPECT_EQ(HelpWindowWidget(), window);
  EXPECT_EQ(HelpWindowPage(), index);
  // Escape closes it.
  QTest::keyClick(browser, Qt::Key_Escape);
  // A deferred deletion is normally carried out by the event loop; the test runs none, so it
  // delivers those events itself before it looks.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(HelpWindowWidget(), nullptr);
  SetProgramDirectory("");
}

// The data folder is searched before the install's folder. When neither holds the page, the path
// in the data folder comes back, so the caller has a name to report.
TEST(HelpTest, TheInstallsPagesServeWhereTheDataFolderHasNone) {
  testing::EnsureQtApp();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string home = dir.path().toStdString() + "/data/";
  const std::string share = dir.path().toStdString() + "/share/veroz/";
  SetProgramDirectory(home);
  SetInstallDataDirectory(share);
  QDir().mkpath(QString::fromStdString(home + "help/Veroz"));
  QDir().mkpath(QString::fromStdString(share + "help/Veroz"));
  for (const std::string& page :
       {share + "help/Veroz/10.html", share + "help/Veroz/20.html", home + "help/Veroz/20.html"}) {
    // Opening for writing is enough, since the lookup asks for the file and not for its contents.
    QFile f(QString::fromStdString(page));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  struct Case {
    unsigned long context;
    std::string page;
  } cases[] = {{10, share + "help/Veroz/10.html"},  // only in the install
               {20, home + "help/Veroz/20.html"},   // the data folder's wins
               {30, home + "help/Veroz/30.html"}};  // in neither
  for (const Case& c : cases)
    EXPECT_EQ(HelpPage("Veroz.HLP", HELP_CONTEXT, c.context), c.page) << c.context;
  SetInstallDataDirectory("");
  SetProgramDirectory("");
}

// The low four bits of the style name the buttons and the next ones the icon: 0x24 & 0x0F is 4,
// MB_YESNO, so the answer is IDNO, while 0x10 & 0x0F is 0 and gives IDOK.
TEST(MessageBoxTest, TheSeamAnswersWithTheRequest) {
  testing::EnsureQtApp();
  MessageBoxRequest seen;
  SetMessageBoxAnswer([&](const MessageBoxRequest& r) {
    seen = r;
    return (r.style & 0x0F) == MB_YESNO ? IDNO : IDOK;
  });
  EXPECT_EQ(MessageBox(nullptr, "Person not found", "Error", 0x10), IDOK);
  EXPECT_EQ(seen.caption, "Error");
  EXPECT_EQ(seen.style, 0x10u);
  EXPECT_EQ(MessageBox(nullptr, "Save?", "Question", 0x24), IDNO);
  SetMessageBoxAnswer({});
}

TEST(SplashTest, ThePictureStandsInTheMiddleOfTheScreen) {
  testing::EnsureQtApp();
  const int sw = GetSystemMetrics(SM_CXSCREEN);
  const int sh = GetSystemMetrics(SM_CYSCREEN);
  {
    Splash splash(1000);
    ASSERT_TRUE(splash.Shown());
    const RECT r = splash.Rect();
    // Both halves are rounded on their own, and the test must round alike: a picture 301 wide on a
    // screen of 1024 stands at 512 - 150 = 362, whereas (1024 - 301) / 2 would be 361.
    EXPECT_EQ(r.left, sw / 2 - (r.right - r.left) / 2);
    EXPECT_EQ(r.top, sh / 2 - (r.bottom - r.top) / 2);
    EXPECT_GT(r.right - r.left, 0);
  }
  EXPECT_FALSE(Splash(4711).Shown());
}

TEST(SystemTest, ScreenTicksAndMemory) {
  testing::EnsureQtApp();
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_GT(GetSystemMetrics(SM_CYSCREEN), 0);
  const std::uint32_t t0 = GetTickCount();
  EXPECT_GE(GetTickCount() - t0, 0u);
  EXPECT_GT(GetFreeSpace(), 0u);
  EXPECT_FALSE(GetModuleFileName().empty());
  // A day index outside the week gives an empty name instead of failing.
  EXPECT_EQ(LocaleDayName(7), "");
  EXPECT_FALSE(LocaleMonthName(11).empty());
}

}  // namespace
}  // namespace platform
