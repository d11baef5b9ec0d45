// The interpretation text window: the texts of one planet of a natal chart (its
// sign, the Moon horoscope, its house and its aspects) or of a synastry (his
// planet's aspects to her planets), gathered once when the box is built and
// word-wrapped to its width; the window only scrolls and paints the lines. At
// most one box exists; a new planet click replaces it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/horoscope.h"
#include "platform/ui/devicecontext.h"
#include "platform/ui/window.h"

namespace app {

// The profile key of the box's placement.
inline constexpr const char* DataBoxPlacementKey = "DataBox";
// Wrapped text lines stop here; headings, rules and the closing empty lines
// still go in.
inline constexpr std::size_t DataBoxWrappedLineLimit = 16128;

class DataBox : public platform::Window {
 public:
  // Builds every line: kind 1 the natal texts of planet in h1, kind 3 the
  // synastry texts of h1's planet against h2; any other kind none. The box does
  // not own the data sets.
  DataBox(platform::Window* parent, std::string title, const model::Horoscope* h1,
          const model::Horoscope* h2, std::uint8_t kind, int planet);
  // Saves the placement and empties the popups' interpretation text entry.
  ~DataBox() override;

  // Applies the stored placement when it is wider than a fifth of the screen.
  void SetupWindow() override;
  void Paint(platform::DeviceContext& dc, const platform::RECT& update) override;

  // The display lines, top to bottom; an empty one is drawn as nothing.
  const std::vector<std::string>& Lines() const { return lines_; }
  int WrapWidth() const { return wrapWidth_; }
  int LineHeight() const { return lineHeight_; }
  std::size_t RuleLength() const { return ruleLength_; }

  // The width of s in pixels on the screen context the box measures with.
  int TextWidth(std::string_view s) const;
  // Appends text as lines no wider than WrapWidth (a single word that is wider
  // stands on a line of its own), then two empty lines.
  void WrapTextIntoLines(std::string_view text);

 private:
  void OnKeyDown(platform::Message& m);
  void BuildNatal();
  void BuildSynastry();
  // A heading and its rule, then the text found under key; nothing when the
  // file holds no such text. Without a texts file the heading shows alone.
  void AddSection(const std::string& heading, const std::string& key);

  std::unique_ptr<platform::DeviceContext> measure_;
  int wrapWidth_ = 0;
  int charWidth_ = 1;
  int lineHeight_ = 1;
  std::size_t ruleLength_ = 1;
  std::uint8_t kind_;
  const model::Horoscope* h1_;
  const model::Horoscope* h2_;
  int planet_;
  std::vector<std::string> lines_;
  std::size_t wrappedLines_ = 0;
};

// Replaces the open box (if any) with a new one for the planet, opening the
// texts file around the building. kind is the chart kind + 1.
void ShowDataBox(platform::Window* parent, const model::Horoscope* h1, const model::Horoscope* h2,
                 std::uint8_t kind, int planet);

}  // namespace app
