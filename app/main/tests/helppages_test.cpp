// The program's help pages: one for every help context of its dialogs and the
// index, each a page of the installed help folder that links only to pages and
// a stylesheet that are there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <set>
#include <string>

#include "platform/base/datadir.h"
#include "platform/ui/help.h"
#include "platform/ui/resources.h"
#include "platform/ui/winmessages.h"

namespace app {
namespace {

// The context numbers that the dialogs' help buttons ask for.
constexpr unsigned long HelpContexts[] = {
    105,  // Record Persons
    106,  // Record Places
    108,  // Printer Options
    109,  // Table of Orbs
    121,  // Natal Chart
    122,  // Partnership Horoscope
    123,  // Transits
    126,  // Chart Options
    128,  // Colours
};

class HelpPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    platform::SetProgramDirectory(home_.path().toStdString());
    platform::SetInstallDataDirectory(VEROZ_SOURCE_DIR "/resources/");
  }
  void TearDown() override {
    platform::SetInstallDataDirectory("");
    platform::SetProgramDirectory("");
  }
  static std::string HelpFile() { return platform::LoadString(42); }

  QTemporaryDir home_;
};

QString Read(const std::string& path) {
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}

// The page's title, the stylesheet and every link must be sound; returns the
// pages it links to.
std::set<QString> CheckPage(const std::string& path) {
  std::set<QString> links;
  const QString html = Read(path);
  EXPECT_FALSE(html.isEmpty()) << path;
  EXPECT_TRUE(html.startsWith("<!DOCTYPE html>\n<html lang=\"en\">")) << path;
  EXPECT_TRUE(html.contains("<meta charset=\"utf-8\">")) << path;
  EXPECT_TRUE(html.contains(QRegularExpression("<title>[^<]+</title>"))) << path;
  EXPECT_TRUE(html.contains("<link rel=\"stylesheet\" href=\"veroz.css\">")) << path;
  EXPECT_TRUE(html.trimmed().endsWith("</html>")) << path;
  const QDir dir = QFileInfo(QString::fromStdString(path)).dir();
  const QRegularExpression href("href=\"([^\"#]*)(#[^\"]*)?\"");
  for (auto it = href.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    const QString target = m.captured(1);
    if (target.isEmpty()) {
      // An anchor of the page itself.
      const QString id = m.captured(2).mid(1);
      EXPECT_TRUE(html.contains("id=\"" + id + "\"")) << path << " " << id.toStdString();
      continue;
    }
    EXPECT_FALSE(target.contains(':')) << path << " links outside: " << target.toStdString();
    EXPECT_TRUE(dir.exists(target)) << path << " links to " << target.toStdString();
    links.insert(target);
  }
  return links;
}

TEST_F(HelpPagesTest, EveryHelpContextHasAPage) {
  EXPECT_EQ(HelpFile(), "Veroz.HLP");
  for (unsigned long context : HelpContexts) {
    const std::string page = platform::HelpPage(HelpFile(), platform::HELP_CONTEXT, context);
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(page))) << context << " " << page;
    CheckPage(page);
  }
}

TEST_F(HelpPagesTest, TheIndexLeadsToEveryPage) {
  const std::string index = platform::HelpPage(HelpFile(), platform::HELP_INDEX, 0);
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(index))) << index;
  const std::set<QString> links = CheckPage(index);
  for (unsigned long context : HelpContexts)
    EXPECT_EQ(links.count(QString::number(context) + ".html"), 1u) << context;
  // Every page of the folder is one of these.
  const QDir dir = QFileInfo(QString::fromStdString(index)).dir();
  for (const QString& name : dir.entryList({"*.html"}, QDir::Files)) {
    if (name == "index.html") continue;
    EXPECT_EQ(links.count(name), 1u) << name.toStdString();
  }
}

}  // namespace
}  // namespace app
