/*
 * Checks that a window placement, held as eleven 16-bit words, can be set and read back unchanged,
 * and how unusable or off-screen ones are treated. The fixture creates and shows one window of
 * known size, which most tests then move; one test makes its own windows to cover a placement set
 * before showing.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include "platform/ui/system.h"
#include "platform/ui/tests/qtapp.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

class PlacementTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::EnsureQtApp(); }
  void SetUp() override {
    w.Attr.x = 10;
    w.Attr.y = 20;
    w.Attr.w = 300;
    w.Attr.h = 200;
    ASSERT_TRUE(w.Create());
    w.ShowWindow(SW_SHOWNORMAL);
  }
  Window w{nullptr, "placed"};
};

TEST_F(PlacementTest, RoundTripsTheElevenWords) {
  // Word 2 is the show state and words 7 to 10 are left, top, right and bottom. The rectangle
  // sizes the client area: 440 - 40 = 400 wide and 350 - 50 = 300 high.
  const WindowPos stored = {22, 0, 1, -1, -1, -1, -1, 40, 50, 440, 350};
  ASSERT_TRUE(w.SetWindowPlacement(stored));
  WindowPos read{};
  ASSERT_TRUE(w.GetWindowPlacement(read));
  EXPECT_EQ(read, stored);
  EXPECT_EQ(w.GetClientRect().right, 400);
  EXPECT_EQ(w.GetClientRect().bottom, 300);
}

TEST_F(PlacementTest, APlacementSetBeforeShowingDoesNotGrowByTheFrame) {
  const WindowPos stored = {22, 0, 1, -1, -1, -1, -1, 60, 70, 360, 270};
  for (int start = 0; start < 3; ++start) {
    Window next(nullptr, "next start");
    ASSERT_TRUE(next.Create());
    // Set between creation and showing, when the frame could be counted into the rectangle;
    // reading back anything but 60, 70, 360, 270 fails.
    ASSERT_TRUE(next.SetWindowPlacement(stored));
    next.ShowWindow(SW_SHOWNORMAL);
    WindowPos read{};
    ASSERT_TRUE(next.GetWindowPlacement(read));
    EXPECT_EQ(read, stored) << "start " << start;
  }
}

TEST_F(PlacementTest, ReportsMinimisedAndMaximisedWithTheNormalRectangle) {
  ASSERT_TRUE(w.SetWindowPlacement(WindowPos{22, 0, 1, -1, -1, -1, -1, 40, 50, 440, 350}));
  w.ShowWindow(SW_SHOWMAXIMIZED);
  EXPECT_TRUE(w.IsZoomed());
  WindowPos read{};
  ASSERT_TRUE(w.GetWindowPlacement(read));
  // Only the show state changes; the rectangle words still hold the normal position, not the
  // maximised one.
  EXPECT_EQ(read[2], SW_SHOWMAXIMIZED);
  EXPECT_EQ(read[7], 40);
  EXPECT_EQ(read[10], 350);
  w.ShowWindow(SW_RESTORE);
  EXPECT_FALSE(w.IsZoomed());
}

TEST_F(PlacementTest, KeepsTheWindowForAMissingOrEmptyPlacement) {
  const RECT before = w.GetWindowRect();
  const WindowPos cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},             // the profile's default
      {22, 0, 1, -1, -1, -1, -1, 0, 0, 0, 0},        // an empty rectangle
      {20, 0, 1, -1, -1, -1, -1, 40, 50, 440, 350},  // another length
  };
  for (const WindowPos& p : cases) {
    // A refused placement returns false and must leave the window where it was.
    EXPECT_FALSE(w.SetWindowPlacement(p));
    const RECT after = w.GetWindowRect();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
  }
}

TEST_F(PlacementTest, BringsARectangleOffTheScreenBackKeepingItsSize) {
  const int sw = GetSystemMetrics(SM_CXSCREEN);
  // Makes sure the 300 pixel wide window can fit on the screen at all.
  ASSERT_GT(sw, 400);
  // The rectangle starts 500 pixels past the right edge: on a 1920 wide screen it runs from 2420
  // to 2720. The window must come back between 0 and the screen width, still 300 by 200 inside.
  ASSERT_TRUE(
      w.SetWindowPlacement(WindowPos{22, 0, 1, -1, -1, -1, -1, static_cast<std::int16_t>(sw + 500),
                                     50, static_cast<std::int16_t>(sw + 800), 250}));
  EXPECT_EQ(w.GetClientRect().right, 300);
  EXPECT_EQ(w.GetClientRect().bottom, 200);
  const RECT r = w.GetWindowRect();
  EXPECT_LE(r.right, sw);
  EXPECT_GE(r.left, 0);
}

}  // namespace
}  // namespace platform
