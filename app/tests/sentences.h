// The sentences of interpretation texts, and the long ones among them that
// stand in more than one place.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app::testing {

// A sentence of this many words or more stands in one text only.
constexpr int LongSentenceWords = 8;

// Sentences that may stand in several texts on purpose. None at present.
inline const std::set<std::string> Refrains = {};

// The sentences of a text, blanks and line breaks folded to single blanks: a
// sentence ends with '.', '!' or '?' before a blank or the end of the text.
inline std::vector<std::string> Sentences(std::string_view text) {
  std::vector<std::string> out;
  std::string cur;
  auto flush = [&] {
    while (!cur.empty() && cur.back() == ' ') cur.pop_back();
    if (!cur.empty()) out.push_back(cur);
    cur.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
    if (blank) {
      if (!cur.empty() && cur.back() != ' ') cur += ' ';
      continue;
    }
    cur += c;
    const bool end =
        i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\r' || text[i + 1] == '\n';
    if ((c == '.' || c == '!' || c == '?') && end) flush();
  }
  flush();
  return out;
}

inline int Words(std::string_view sentence) {
  return static_cast<int>(std::count(sentence.begin(), sentence.end(), ' ')) + 1;
}

// The long sentences that stand in more than one group of texts (a group is
// named by its first member), with the groups they stand in.
inline std::map<std::string, std::set<std::string>> RepeatedLongSentences(
    const std::vector<std::pair<std::string, std::string>>& groupAndText) {
  std::map<std::string, std::set<std::string>> where;
  for (const auto& [group, text] : groupAndText)
    for (const std::string& s : Sentences(text))
      if (Words(s) >= LongSentenceWords && !Refrains.contains(s)) where[s].insert(group);
  std::erase_if(where, [](const auto& e) { return e.second.size() < 2; });
  return where;
}

}  // namespace app::testing
