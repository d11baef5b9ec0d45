#include "app/main/windowplacement.h"

#include <algorithm>
#include <limits>

#include "model/settings.h"
#include "platform/ui/system.h"

namespace app {

namespace {

enum { Left = 7, Top = 8, Right = 9, Bottom = 10 };

// A rectangle lies on a screen when this much of it, in both directions, is on
// it: enough to take hold of the window. The window layer asks the same.
constexpr int MinVisible = 32;

int Overlap(int low1, int high1, int low2, int high2) {
  return std::min(high1, high2) - std::max(low1, low2);
}

// How far the rectangle lies outside the screen along one axis; 0 when the two
// meet.
long long Gap(int low1, int high1, int low2, int high2) {
  if (high1 < low2) return low2 - high1;
  if (high2 < low1) return low1 - high2;
  return 0;
}

// value brought into [low, high - size]; low when the size does not fit.
int Within(int value, int size, int low, int high) {
  return std::max(low, std::min(value, high - size));
}

}  // namespace

platform::WindowPos PlaceOnScreens(platform::WindowPos pos,
                                   const std::vector<platform::RECT>& screens) {
  const int left = pos[Left], top = pos[Top], right = pos[Right], bottom = pos[Bottom];
  const int width = right - left, height = bottom - top;
  const platform::RECT* nearest = nullptr;
  long long nearestGap = std::numeric_limits<long long>::max();
  for (const platform::RECT& s : screens) {
    if (Overlap(left, right, s.left, s.right) >= std::min(MinVisible, width) &&
        Overlap(top, bottom, s.top, s.bottom) >= std::min(MinVisible, height))
      return pos;
    const long long dx = Gap(left, right, s.left, s.right);
    const long long dy = Gap(top, bottom, s.top, s.bottom);
    if (dx * dx + dy * dy < nearestGap) {
      nearestGap = dx * dx + dy * dy;
      nearest = &s;
    }
  }
  if (nearest == nullptr) return pos;
  const int x = Within(left, width, nearest->left, nearest->right);
  const int y = Within(top, height, nearest->top, nearest->bottom);
  pos[Left] = static_cast<std::int16_t>(x);
  pos[Top] = static_cast<std::int16_t>(y);
  pos[Right] = static_cast<std::int16_t>(x + width);
  pos[Bottom] = static_cast<std::int16_t>(y + height);
  return pos;
}

bool RestoreWindowPos(platform::Window& window, const char* key) {
  platform::WindowPos pos{};
  model::ReadWindowPos(key, pos);
  if (static_cast<std::uint16_t>(pos[0]) != platform::WINDOWPLACEMENT_LENGTH) return false;
  return window.SetWindowPlacement(PlaceOnScreens(pos, platform::GetMonitorWorkAreas()));
}

bool SaveWindowPos(const platform::Window& window, const char* key) {
  if (!window.HasWindow() || window.IsIconic() || window.IsZoomed()) return false;
  platform::WindowPos pos{};
  if (!window.GetWindowPlacement(pos)) return false;
  return model::WriteWindowPos(key, pos);
}

}  // namespace app
