// The texts file the program delivers: it holds a text for every key a natal
// chart, a synastry or their reports can ask for, each naming what its key
// holds, with no long sentence in two texts; and the first start copies it into
// a data folder that has none, never over one that has its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "app/main/datafolder.h"
#include "app/tests/sentences.h"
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

// The names a text of each key holds, as the reports and the window head it.
const char* const Planets[11] = {"Sun",    "Moon",   "Mercury", "Venus", "Mars", "Jupiter",
                                 "Saturn", "Uranus", "Neptune", "Pluto", "Node"};
const char* const Signs[12] = {"Aries",       "Taurus",    "Gemini",   "Cancer",
                               "Leo",         "Virgo",     "Libra",    "Scorpio",
                               "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
const char* const Aspects[12] = {
    "",         "conjunction", "opposition",     "square",   "trine",     "sextile", "semi-sextile",
    "quincunx", "semi-square", "sesquiquadrate", "quintile", "biquintile"};
const char* const Houses[12] = {"first",   "second", "third", "fourth", "fifth",    "sixth",
                                "seventh", "eighth", "ninth", "tenth",  "eleventh", "twelfth"};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Whether the text holds the words as a whole (so "sextile" is not found in
// "semi-sextile"), in any case.
bool Names(const std::string& text, const std::string& words) {
  const std::string t = Lower(text), w = Lower(words);
  const auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  for (std::size_t at = t.find(w); at != std::string::npos; at = t.find(w, at + 1)) {
    const bool before = at == 0 || !part(t[at - 1]);
    const bool after = at + w.size() == t.size() || !part(t[at + w.size()]);
    if (before && after) return true;
  }
  return false;
}

// What the text of a key must name: its planets, sign, house or aspect, the
// Sun's sign as the Sun's and the Ascendant's as the Ascendant's, his planet as
// his and hers as hers; so a text stored under a swapped index fails.
std::vector<std::string> MustName(int kind, int a, int b, int c, int e) {
  const auto u = [](int i) { return static_cast<std::size_t>(i); };
  switch (kind) {
    case model::TextPlanetInSign:
      return {Planets[u(a)], Signs[u(c)]};
    case model::TextPlanetInHouse:
      return {Planets[u(a)], std::string(Houses[u(e - 1)]) + " house"};
    case model::TextPlanetMeaning:
      return {Planets[u(a)]};
    case model::TextAspect:
      return {Planets[u(a)], Planets[u(b)], Aspects[u(e)]};
    case model::TextMoonSign:
      return {"Moon", Signs[u(c)]};
    case model::TextSynastryAspect:
      return {std::string("his ") + Planets[u(a)], std::string("her ") + Planets[u(b)],
              Aspects[u(e)]};
    default:
      return {};
  }
}

// The words a report or the window heads the text with; the text must not
// begin with them.
std::vector<std::string> HeadingStarts(int kind, int a) {
  const std::string planet = a == 10 ? "Northern Node" : Planets[static_cast<std::size_t>(a)];
  switch (kind) {
    case model::TextPlanetInSign:
    case model::TextPlanetInHouse:
    case model::TextAspect:
      return {planet + " in ", "The " + planet + " in ", "With " + planet + " in ",
              "With the " + planet + " in "};
    case model::TextSunAscendant:
      return {"Sun in ", "The Sun in ", "Signs "};
    case model::TextMoonSign:
      return {"Moon Horoscope", "Moon in ", "The Moon in "};
    case model::TextSynastryAspect:
      return {"His " + planet + " in "};
    default:
      return {};
  }
}

struct Stored {
  std::array<int, 6> key;
  std::string text;
};

class DeliveredTextsRead : public DeliveredTexts {
 protected:
  void SetUp() override {
    DeliveredTexts::SetUp();
    std::string error;
    ASSERT_EQ(CopyTextsFile(VEROZ_TEXTS_DIR, data_, &error), 2) << error;
    QDir::setCurrent(QString::fromStdString(data_));
    ASSERT_GT(engine::DbInit(0, 1 << 20, 0), 0);
    model::OpenTextFile(model::TextFileName);
    ASSERT_TRUE(model::TextFileOpen);
  }

  // Every text a chart can ask for; an aspect once, its lower planet first.
  std::vector<Stored> All() {
    std::vector<std::array<int, 6>> keys;
    for (int n = 1; n <= 6; ++n) keys.push_back({model::TextGeneral, 0, 0, 0, 0, n});
    for (int p = 0; p <= 10; ++p) {
      for (int s = 0; s < 12; ++s) keys.push_back({model::TextPlanetInSign, p, 0, s, 0, 0});
      for (int h = 1; h <= 12; ++h) keys.push_back({model::TextPlanetInHouse, p, 0, 0, 0, h});
      for (int m = 1; m <= 3; ++m) keys.push_back({model::TextPlanetMeaning, p, 0, 0, 0, m});
      for (int q = 0; q <= 10; ++q)
        for (int a = 1; a <= 11; ++a) {
          if (q > p) keys.push_back({model::TextAspect, p, q, 0, 0, a});
          keys.push_back({model::TextSynastryAspect, p, q, 0, 0, a});
        }
    }
    for (int s = 0; s < 12; ++s) {
      keys.push_back({model::TextMoonSign, 1, 0, s, 0, 0});
      for (int asc = 0; asc < 12; ++asc) keys.push_back({model::TextSunAscendant, 0, 0, s, asc, 0});
    }
    std::vector<Stored> all;
    for (const auto& k : keys) {
      std::int32_t ref = 0;
      const auto u = [](int v) { return static_cast<std::uint8_t>(v); };
      engine::FindKeyRetry(
          model::TextFile, 1, ref,
          model::MakeTextKey(u(k[0]), u(k[1]), u(k[2]), u(k[3]), u(k[4]), u(k[5])));
      if (!engine::DbOk) continue;
      model::ReadText(ref);
      all.push_back({k, std::string(model::TextBufferText())});
    }
    return all;
  }
};

// Every key of every kind, over all planets, signs, houses and aspects; an
// aspect pair in either order, as the window and the reports ask for it.
TEST_F(DeliveredTextsRead, HoldsATextForEveryKeyAChartCanAskFor) {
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
}

std::string KeyText(const std::array<int, 6>& k) {
  std::string s;
  for (int v : k) s += (s.empty() ? "" : " ") + std::to_string(v);
  return s;
}

TEST_F(DeliveredTextsRead, EachTextNamesItsKeyAndDoesNotOpenWithItsHeading) {
  const std::vector<Stored> all = All();
  ASSERT_EQ(all.size(), 6u + 11 * (12 + 12 + 3 + 11 * 11) + 55 * 11 + 12 * 13);
  int checked = 0;
  for (const Stored& t : all) {
    const auto& [kind, a, b, c, d, e] = t.key;
    for (const std::string& name : MustName(kind, a, b, c, e)) {
      ++checked;
      EXPECT_TRUE(Names(t.text, name)) << KeyText(t.key) << " lacks " << name << ": " << t.text;
    }
    if (kind == model::TextSunAscendant) {
      const std::string sun = Signs[static_cast<std::size_t>(c)];
      const std::string ascendant = Signs[static_cast<std::size_t>(d)];
      if (c == d)
        EXPECT_TRUE(Names(t.text, "double " + sun)) << KeyText(t.key) << ": " << t.text;
      else
        EXPECT_TRUE(Names(t.text, sun + " Sun") && (Names(t.text, ascendant + " rising") ||
                                                    Names(t.text, ascendant + " Ascendant")))
            << KeyText(t.key) << ": " << t.text;
    }
    for (const std::string& start : HeadingStarts(kind, a))
      EXPECT_NE(t.text.rfind(start, 0), 0u) << KeyText(t.key) << " opens with its heading";
    EXPECT_LE(t.text.size(), 8192u);
    EXPECT_TRUE(std::all_of(t.text.begin(), t.text.end(), [](char ch) {
      return ch == '\r' || ch == '\n' || (ch >= ' ' && ch <= '~');
    })) << KeyText(t.key);
  }
  EXPECT_GT(checked, 3000);

  // The check tells a swapped index: a text does not pass for its neighbour.
  EXPECT_FALSE(Names("Steady and patient, the Sun in Taurus builds.", "Aries"));
  EXPECT_FALSE(Names("The semi-sextile links them.", "sextile"));
  EXPECT_FALSE(Names("His Moon meets her Sun.", "his Sun"));
}

// No sentence of eight words or more stands in two texts, but for the listed
// refrains. The aspect texts of one pair and family share their text, each
// kind of aspect adding a short sentence of its own; a chart shows one of them.
TEST_F(DeliveredTextsRead, NoLongSentenceStandsInTwoTexts) {
  const auto family = [](int aspect) {
    return aspect == 1                                                    ? 'c'
           : (aspect == 2 || aspect == 3 || (aspect >= 7 && aspect <= 9)) ? 't'
                                                                          : 'e';
  };
  std::vector<std::pair<std::string, std::string>> groups;
  for (const Stored& t : All()) {
    std::string group = KeyText(t.key);
    if (t.key[0] == model::TextAspect || t.key[0] == model::TextSynastryAspect)
      group = std::to_string(t.key[0]) + " " + std::to_string(t.key[1]) + " " +
              std::to_string(t.key[2]) + " " + family(t.key[5]);
    groups.emplace_back(group, t.text);
  }
  const auto repeated = testing::RepeatedLongSentences(groups);
  for (const auto& [sentence, where] : repeated)
    ADD_FAILURE() << "\"" << sentence << "\" stands in " << where.size() << " texts, first "
                  << *where.begin();
  EXPECT_TRUE(repeated.empty());

  // The check sees a repeat.
  EXPECT_EQ(
      testing::RepeatedLongSentences({{"a", "One two three four five six seven eight."},
                                      {"b", "Other. One two three four five six seven eight."}})
          .size(),
      1u);
  EXPECT_TRUE(testing::RepeatedLongSentences({{"a", "One two three four five six seven."},
                                              {"b", "One two three four five six seven."}})
                  .empty());
}

}  // namespace
}  // namespace app
