// The placement a window takes on the connected screens: kept on any screen,
// moved onto the nearest when it lies on none, its size kept.
#include <gtest/gtest.h>

#include <vector>

#include "app/main/windowplacement.h"

namespace app {
namespace {

using platform::RECT;
using platform::WindowPos;

WindowPos Placed(int left, int top, int right, int bottom) {
  return {22,
          0,
          1,
          -1,
          -1,
          -1,
          -1,
          static_cast<std::int16_t>(left),
          static_cast<std::int16_t>(top),
          static_cast<std::int16_t>(right),
          static_cast<std::int16_t>(bottom)};
}

TEST(WindowPlacement, StaysOnAnyScreenAndMovesOntoTheNearestFromNone) {
  // A wide primary screen and a second one to its left.
  const std::vector<RECT> two = {{0, 0, 1920, 1040}, {-1280, 0, 0, 1024}};
  // Only the first: the second one unplugged.
  const std::vector<RECT> one = {{0, 0, 1920, 1040}};
  struct Case {
    const char* what;
    const std::vector<RECT>* screens;
    WindowPos stored, placed;
  } cases[] = {
      {"on the primary", &two, Placed(100, 100, 900, 700), Placed(100, 100, 900, 700)},
      {"on the second", &two, Placed(-1200, 50, -400, 650), Placed(-1200, 50, -400, 650)},
      {"across both", &two, Placed(-300, 100, 500, 700), Placed(-300, 100, 500, 700)},
      {"at the primary's corner", &two, Placed(0, 0, 640, 480), Placed(0, 0, 640, 480)},
      {"far left of both", &two, Placed(-3000, 100, -2400, 600), Placed(-1280, 100, -680, 600)},
      {"below both", &two, Placed(200, 2000, 800, 2400), Placed(200, 640, 800, 1040)},
      {"10 pixels on", &two, Placed(1910, 100, 2510, 500), Placed(1320, 100, 1920, 500)},
      {"larger than the second", &two, Placed(-5000, -5000, -2000, -2800),
       Placed(-1280, 0, 1720, 2200)},
      {"second unplugged", &one, Placed(-1200, 50, -400, 650), Placed(0, 50, 800, 650)},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceOnScreens(c.stored, *c.screens), c.placed) << c.what;
}

TEST(WindowPlacement, KeepsTheOtherWordsAndAPlacementWithoutScreens) {
  const WindowPos stored = {22, 2, 3, -1, -1, -32000, -32000, 4000, 10, 4300, 200};
  const WindowPos moved = PlaceOnScreens(stored, {{0, 0, 800, 600}});
  EXPECT_EQ(moved, (WindowPos{22, 2, 3, -1, -1, -32000, -32000, 500, 10, 800, 200}));
  EXPECT_EQ(PlaceOnScreens(stored, {}), stored);
}

}  // namespace
}  // namespace app
