// The running text of a report printed on the recording printer, and the
// program's own texts put where a report reads them.
#pragma once

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/reports/tests/reportfixture.h"
#include "app/tests/sentences.h"

namespace app::testing {

#ifdef VEROZ_TEXTS_DIR
// Copies the delivered texts file into the current folder.
inline void UseDeliveredTexts() {
  for (const char* ext : {".DAT", ".IX"})
    std::filesystem::copy_file(std::string(VEROZ_TEXTS_DIR) + "Ks_Text" + ext,
                               std::string("Ks_Text") + ext,
                               std::filesystem::copy_options::overwrite_existing);
}
#endif

// The passages of a recorded report: its lines in the text font (the font most
// lines are in) joined by blanks; a line in another font, such as a heading,
// and a page number end a passage.
inline std::vector<std::string> RunningPassages(const RecordingJob& job) {
  using Font = std::tuple<double, long, long>;
  const auto fontOf = [](const DrawCall& c) {
    return Font{c.font.height, static_cast<long>(c.font.lf.lfHeight),
                static_cast<long>(c.font.lf.lfWeight)};
  };
  std::map<Font, int> count;
  for (const auto& sheet : job.Sheets)
    for (const DrawCall* c : Texts(sheet)) ++count[fontOf(*c)];
  Font text{};
  int most = 0;
  for (const auto& [font, n] : count)
    if (n > most) most = n, text = font;
  const std::regex pageNumber(R"(^\s*-\s*\d+\s*-\s*$)");
  std::vector<std::string> passages(1);
  for (const auto& sheet : job.Sheets)
    for (const DrawCall* c : Texts(sheet)) {
      if (fontOf(*c) != text || std::regex_match(c->text, pageNumber)) {
        if (!passages.back().empty()) passages.emplace_back();
        continue;
      }
      passages.back() += c->text + " ";
    }
  return passages;
}

// The long sentences that stand more than once in the passages, and how many
// sentences the passages hold.
inline std::pair<std::map<std::string, std::set<std::string>>, int> RepeatsInReport(
    const RecordingJob& job) {
  std::vector<std::pair<std::string, std::string>> groups;
  int sentences = 0;
  for (const std::string& p : RunningPassages(job)) {
    // A sentence twice in one passage counts too: each sentence is a group.
    for (const std::string& s : Sentences(p)) {
      groups.emplace_back(std::to_string(groups.size()), s);
      ++sentences;
    }
  }
  return {RepeatedLongSentences(groups), sentences};
}

}  // namespace app::testing
