#include "app/windowplacement.h"

#include <charconv>
#include <string>

#include "model/settings.h"

namespace app {

namespace {

// The eleven words as written, without the settings reader's repair of a
// rectangle at the screen's edge (which would make a tiny window of it). A
// field that is empty or not a number reads 0.
bool StoredWords(const char* key, platform::WindowPos& words) {
  const std::string text = model::ReadStringSetting("WindowPos", key, "", 80);
  if (text.empty()) return false;
  words.fill(0);
  std::size_t start = 0;
  bool any = false;
  for (std::size_t i = 0; i < words.size() && start <= text.size(); ++i) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const char* first = text.data() + start;
    const char* last = text.data() + end;
    while (first < last && *first == ' ') ++first;
    long value = 0;
    std::from_chars(first, last, value);
    words[i] = static_cast<std::int16_t>(value);
    any = any || words[i] != 0;
    start = end + 1;
  }
  return any;
}

}  // namespace

bool RestoreWindowPos(platform::Window& window, const char* key) {
  platform::WindowPos words{};
  if (!StoredWords(key, words)) return false;
  return window.SetWindowPlacement(words);
}

bool SaveWindowPos(const platform::Window& window, const char* key) {
  if (!window.HasWindow() || window.IsIconic() || window.IsZoomed()) return false;
  platform::WindowPos words{};
  if (!window.GetWindowPlacement(words)) return false;
  return model::WriteWindowPos(key, words);
}

}  // namespace app
