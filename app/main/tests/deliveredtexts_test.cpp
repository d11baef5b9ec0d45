// The texts file the program delivers: it holds a text for every key a natal
// chart, a synastry or their reports can ask for, and the first start copies it
// into a data folder that has none, never over one that has its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "app/main/datafolder.h"
#include "engine/dbglue.h"
#include "engine/dbinterface.h"
#include "model/texts.h"
#include "platform/base/messagebox.h"

namespace app {
namespace {

class DeliveredTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    data_ = dir_.path().toStdString() + "/data/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(data_)));
    previous_ = QDir::currentPath();
    platform::SetMessageBoxHandler([this](platform::WindowHandle, std::string_view text,
                                          std::string_view caption, unsigned style) {
      boxes_.push_back(std::string(caption) + ": " + std::string(text));
      return platform::SafeAnswer(style);
    });
  }
  void TearDown() override {
    model::CloseTextFile();
    if (engine::EngineInitialised) engine::DbExit();
    platform::SetMessageBoxHandler({});
    QDir::setCurrent(previous_);
  }

  QTemporaryDir dir_;
  std::string data_;
  QString previous_;
  std::vector<std::string> boxes_;
};

TEST_F(DeliveredTexts, AFreshDataFolderGetsTheTextsAndAnOwnFileStays) {
  std::string error;
  EXPECT_EQ(CopyTextsFile(VEROZ_TEXTS_DIR, data_, &error), 2) << error;
  EXPECT_TRUE(QFile::exists(QString::fromStdString(data_ + "Ks_Text.DAT")));
  EXPECT_TRUE(QFile::exists(QString::fromStdString(data_ + "Ks_Text.IX")));
  EXPECT_FALSE(QFile::exists(QString::fromStdString(data_ + "Ks_Text.DAT.part")));

  // A folder's own texts are kept.
  QFile own(QString::fromStdString(data_ + "Ks_Text.DAT"));
  ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
  own.write("own");
  own.close();
  EXPECT_EQ(CopyTextsFile(VEROZ_TEXTS_DIR, data_, &error), 0);
  ASSERT_TRUE(own.open(QIODevice::ReadOnly));
  EXPECT_EQ(own.readAll(), QByteArray("own"));

  // No texts to copy is no error; a folder that cannot be written is.
  EXPECT_EQ(CopyTextsFile(dir_.path().toStdString() + "/none/", data_, &error), 0);
  EXPECT_EQ(CopyTextsFile(VEROZ_TEXTS_DIR, dir_.path().toStdString() + "/missing/", &error), -1);
  EXPECT_NE(error.find("Cannot copy the texts file"), std::string::npos) << error;
}

// Every key of every kind, over all planets, signs, houses and aspects; an
// aspect pair in either order, as the window and the reports ask for it.
TEST_F(DeliveredTexts, HoldsATextForEveryKeyAChartCanAskFor) {
  std::string error;
  ASSERT_EQ(CopyTextsFile(VEROZ_TEXTS_DIR, data_, &error), 2) << error;
  QDir::setCurrent(QString::fromStdString(data_));
  ASSERT_GT(engine::DbInit(0, 1 << 20, 0), 0);
  model::OpenTextFile(model::TextFileName);
  ASSERT_TRUE(model::TextFileOpen);

  int asked = 0;
  std::vector<std::string> missing;
  auto expect = [&](int kind, int a, int b, int c, int d, int e) {
    ++asked;
    std::int32_t ref = 0;
    const auto u = [](int v) { return static_cast<std::uint8_t>(v); };
    engine::FindKeyRetry(model::TextFile, 1, ref,
                         model::MakeTextKey(u(kind), u(a), u(b), u(c), u(d), u(e)));
    if (engine::DbOk) model::ReadText(ref);
    if (!engine::DbOk || model::TextBufferLength() < 40)
      missing.push_back(std::to_string(kind) + " " + std::to_string(a) + " " + std::to_string(b) +
                        " " + std::to_string(c) + " " + std::to_string(d) + " " +
                        std::to_string(e));
  };
  for (int n = 1; n <= 6; ++n) expect(model::TextGeneral, 0, 0, 0, 0, n);
  for (int p = 0; p <= 10; ++p) {
    for (int s = 0; s < 12; ++s) expect(model::TextPlanetInSign, p, 0, s, 0, 0);
    for (int h = 1; h <= 12; ++h) expect(model::TextPlanetInHouse, p, 0, 0, 0, h);
    for (int m = 1; m <= 3; ++m) expect(model::TextPlanetMeaning, p, 0, 0, 0, m);
    for (int q = 0; q <= 10; ++q) {
      for (int a = 1; a <= 11; ++a) {
        if (q != p) expect(model::TextAspect, p, q, 0, 0, a);
        expect(model::TextSynastryAspect, p, q, 0, 0, a);
      }
    }
  }
  for (int s = 0; s < 12; ++s) {
    expect(model::TextMoonSign, 1, 0, s, 0, 0);
    for (int asc = 0; asc < 12; ++asc) expect(model::TextSunAscendant, 0, 0, s, asc, 0);
  }
  EXPECT_EQ(asked, 6 + 11 * (12 + 12 + 3 + 10 * 11 + 11 * 11) + 12 * 13);
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing, first " << missing.front();
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();

  // A text reads as plain English.
  std::int32_t ref = 0;
  engine::FindKeyRetry(model::TextFile, 1, ref,
                       model::MakeTextKey(model::TextAspect, 5, 0, 0, 0, 4));
  ASSERT_TRUE(engine::DbOk);
  model::ReadText(ref);
  EXPECT_EQ(std::string(model::TextBufferText()).rfind("Sun in trine with Jupiter: ", 0), 0u)
      << model::TextBufferText();
}

}  // namespace
}  // namespace app
