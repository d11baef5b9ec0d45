#include <gtest/gtest.h>

#include <QTimer>

#include "platform/base/messagebox.h"
#include "platform/base/messageloop.h"
#include "platform/ui/application.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/tests/qtapp.h"

namespace platform {
namespace {

// The boxes and the quit request of the layers below the windows reach the
// window layer while the application object lives, and their defaults after.
TEST(ApplicationServices, BoxesAndQuitOfTheLowerLayersGoThroughTheWindowLayer) {
  testing::EnsureQtApp();
  MessageBoxRequest seen;
  SetMessageBoxAnswer([&](const MessageBoxRequest& r) {
    seen = r;
    return IDRETRY;
  });
  {
    ApplicationBase app("test");
    EXPECT_EQ(ShowMessageBox(nullptr, "10140: locked", "Database-Error", 0x25), IDRETRY);
    EXPECT_EQ(seen.caption, "Database-Error");
    EXPECT_EQ(seen.style, 0x25u);
    const std::size_t before = PendingMessages();
    PostQuit(3);
    EXPECT_EQ(PendingMessages(), before + 1);
    EXPECT_FALSE(QuitPosted());
  }
  seen = {};
  EXPECT_EQ(ShowMessageBox(nullptr, "text", "caption", 0x25), IDCANCEL);
  EXPECT_EQ(seen.caption, "");
  SetMessageBoxAnswer({});
  ClearQuit();
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A wait of the lower layers runs the posted messages and ends on time.
TEST(ApplicationServices, WaitingRunsPostedMessagesAndEndsOnTime) {
  testing::EnsureQtApp();
  ApplicationBase app("test");
  int ran = 0;
  QTimer::singleShot(20, [&] { ++ran; });
  const std::uint32_t start = MessageLoopTicks();
  while (MessageLoopTicks() - start < 100) {
    if (!PeekAndDispatchMessage()) WaitMessage(100 - (MessageLoopTicks() - start));
  }
  EXPECT_EQ(ran, 1);
  EXPECT_LT(MessageLoopTicks() - start, 1000u);
}

}  // namespace
}  // namespace platform
