/*
 * Drives the message queue and window lifetime through small windows made per test. Recorder
 * windows append a line to the fixture's log for each message they handle and for their own
 * destruction, so comparing the log checks order as well as content. A sent message is handled
 * inside the call, while a posted one waits until a test pumps, lets Qt process events or runs an
 * application's loop. The queue outlives a single test, so the fixture empties it first.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <string>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/tests/qtapp.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

using testing::EnsureQtApp;

// Records the messages it receives by number.
class Recorder : public Window {
 public:
  // The base is initialised before the members, so it still sees the full name before it is moved
  // from. A log line reads name, offset from WM_USER, wParam: WM_USER + 2 with wParam 1 sent to
  // "w" gives "w:2:1".
  Recorder(Window* parent, std::vector<std::string>* log, std::string name)
      : Window(parent, name), log_(log), name_(std::move(name)) {
    for (UINT m : {WM_USER, WM_USER + 1, WM_USER + 2, WM_USER + 3}) {
      Bind(m, [this](Message& msg) {
        log_->push_back(name_ + ":" + std::to_string(msg.message - WM_USER) + ":" +
                        std::to_string(msg.wParam));
        // Gives SendMessage a result that can be told from a default of 0: wParam 21 comes back as
        // 42.
        msg.result = static_cast<LRESULT>(msg.wParam * 2);
      });
    }
  }
  ~Recorder() override {
    // A child tells its owner while it is being destroyed.
    if (Parent() != nullptr) SendMessage(Parent(), WM_USER + 1, 77, 0);
    // Written after the send above, so an owner that still answers logs its line first:
    // "owner:1:77", then "done a".
    log_->push_back("done " + name_);
  }

 private:
  // Not owned. The destructor writes to it as well, so the log must outlive the window.
  std::vector<std::string>* log_;
  std::string name_;
};

class MessagesTest : public ::testing::Test {
 protected:
  // Messages left over from an earlier test would otherwise use up this test's pumps, as one pump
  // delivers one message.
  void SetUp() override {
    EnsureQtApp();
    while (PendingMessages() > 0) PumpMessages();
  }
  std::vector<std::string> log;
};

TEST_F(MessagesTest, SentMessageRunsBeforeTheCallReturns) {
  Recorder w(nullptr, &log, "w");
  const LRESULT r = SendMessage(&w, WM_USER, 21, 0);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "w:0:21");
  EXPECT_EQ(r, 42);
}

TEST_F(MessagesTest, PostedMessagesRunLaterOnePerPumpInOrder) {
  Recorder w(nullptr, &log, "w");
  EXPECT_TRUE(PostMessage(&w, WM_USER + 2, 1, 0));
  EXPECT_TRUE(PostMessage(&w, WM_USER + 3, 2, 0));
  // Sent last but logged first: a send does not wait behind the two messages already queued.
  SendMessage(&w, WM_USER, 3, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"w:0:3"}));
  PumpMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"w:0:3", "w:2:1"}));
  PumpMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"w:0:3", "w:2:1", "w:3:2"}));
  EXPECT_EQ(PendingMessages(), 0u);
}

TEST_F(MessagesTest, EventLoopDrainsPostedMessages) {
  Recorder w(nullptr, &log, "w");
  for (WPARAM i = 0; i < 5; ++i) PostMessage(&w, WM_USER, i, 0);
  // The limit of 20 rounds turns a queue that does not drain into a failed expectation instead of
  // a hang.
  for (int i = 0; i < 20 && PendingMessages() > 0; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(log.back(), "w:0:4");
}

TEST_F(MessagesTest, MessagesToADestroyedWindowAreDropped) {
  auto* w = new Recorder(nullptr, &log, "gone");
  PostMessage(w, WM_USER, 1, 0);
  DestroyWindow(w);
  EXPECT_FALSE(IsWindow(w));
  // The pointer dangles by now and serves only as a value to look up. A post to it reports failure
  // and a send yields 0, and the message queued before the destruction leaves no line in the log.
  EXPECT_FALSE(PostMessage(w, WM_USER, 2, 0));
  EXPECT_EQ(SendMessage(w, WM_USER, 3, 0), 0);
  PumpMessages();
  EXPECT_EQ(log, (std::vector<std::string>{"done gone"}));
}

// Windows made in one block of memory, as the allocator hands out a freed block again.
class Slotted : public Window {
 public:
  using Window::Window;
  // Ignores the requested size and hands out the same storage each time, so only one Slotted may
  // be alive at once. The static_assert below keeps the object within the block.
  static void* operator new(std::size_t) { return block; }
  // Frees nothing; the count shows whether a destroy has really deleted an object.
  static void operator delete(void*) { ++deletes; }
  alignas(std::max_align_t) static inline unsigned char block[1024];
  static inline int deletes = 0;
};
static_assert(sizeof(Slotted) <= sizeof Slotted::block);

TEST_F(MessagesTest, AWindowMadeAtAFreedAddressIsNotTakenForTheOldOne) {
  Slotted::deletes = 0;
  Window* old = new Slotted(nullptr, "old");
  ASSERT_TRUE(old->Create());
  const WindowRef oldRef(old);
  old->DestroyLater();  // the object is to go once the current message is done
  PostMessage(old, WM_USER, 1, 0);
  DestroyWindow(old);  // but goes before that
  EXPECT_FALSE(oldRef);
  EXPECT_EQ(Slotted::deletes, 1);

  auto* fresh = new Slotted(nullptr, "fresh");
  // The rest of the test means something only if the new window sits at the old address.
  ASSERT_EQ(static_cast<void*>(fresh), static_cast<void*>(old));
  int received = 0;
  fresh->Bind(WM_USER, [&](Message&) { ++received; });
  EXPECT_TRUE(IsWindow(fresh));
  EXPECT_EQ(WindowRef(fresh).Get(), fresh);
  EXPECT_FALSE(oldRef);
  // The old window's deferred destroy and its message come due.
  for (int i = 0; i < 5; ++i) PumpMessages();
  EXPECT_TRUE(IsWindow(fresh));
  // Still 1: the destroy deferred for the old window must not delete the new one, just as the old
  // window's message must not reach its handler.
  EXPECT_EQ(Slotted::deletes, 1);
  EXPECT_EQ(received, 0);
  DestroyWindow(fresh);
  EXPECT_EQ(Slotted::deletes, 2);
}

TEST_F(MessagesTest, OwnedWindowsAreDestroyedWithTheirOwner) {
  // Only the owner and one child are destroyed by hand; the other child has to go with the owner.
  auto* owner = new Recorder(nullptr, &log, "owner");
  auto* a = new Recorder(owner, &log, "a");
  auto* b = new Recorder(owner, &log, "b");
  // A child closed on its own tells its owner from its destructor.
  DestroyWindow(a);
  EXPECT_EQ(log, (std::vector<std::string>{"owner:1:77", "done a"}));
  EXPECT_EQ(owner->Children().size(), 1u);
  log.clear();
  DestroyWindow(owner);
  EXPECT_FALSE(IsWindow(b));
  // The owner's own part is gone by then, so the message to it is dropped.
  EXPECT_EQ(log, (std::vector<std::string>{"done owner", "done b"}));
}

TEST_F(MessagesTest, CommandsGoToTheControlsNotificationTableFirst) {
  Window parent(nullptr, "p");
  auto* edit = new Window(&parent, "");
  edit->Attr.id = 105;
  std::vector<int> seen;
  // Adding 1000 tells this handler's entries from the parent's: wParam carries the control's id,
  // so 105 is recorded as 1105. EN_KILLFOCUS has no entry in this table and falls through to the
  // parent's command handler, which reads the code from the high word of lParam.
  edit->BindNotification(EN_SETFOCUS,
                         [&](Message& m) { seen.push_back(1000 + static_cast<int>(m.wParam)); });
  parent.BindCommand(105, [&](Message& m) { seen.push_back(HIWORD(m.lParam)); });
  parent.Notify(edit, EN_SETFOCUS);
  parent.Notify(edit, EN_KILLFOCUS);
  EXPECT_EQ(seen, (std::vector<int>{1105, EN_KILLFOCUS}));
}

class TaskApp : public ApplicationBase {
 public:
  TaskApp() : ApplicationBase("test") {}
  // Sees a queued message before its window does. Returning true keeps it from the window, so
  // WM_USER + 1 is recorded in seen while dispatched stays false.
  bool ProcessAppMsg(QueuedMessage& m) override {
    seen.push_back(m.msg.message);
    return m.msg.message == WM_USER + 1;  // handled here: not dispatched
  }
  void InitMainWindow() override {
    MainWindow = new Window(nullptr, "main");
    MainWindow->Bind(WM_USER + 1, [this](Message&) { dispatched = true; });
    // Runs from the loop on the message posted at start-up and queues three more. They are seen in
    // the order posted, the one without a window included.
    MainWindow->Bind(WM_USER, [this](Message&) {
      PostAppMessage(WM_SHOWWINDOW, 1, 0);
      PostMessage(MainWindow, WM_USER + 1, 0, 0);
      PostMessage(MainWindow, WM_USER + 2, 0, 0);
    });
    // Destroying the main window is what ends the loop; Run then returns 0 and MainWindow reads as
    // null.
    MainWindow->Bind(WM_USER + 2, [this](Message&) { DestroyWindow(MainWindow); });
    PostMessage(MainWindow, WM_USER, 0, 0);
  }
  std::vector<UINT> seen;
  bool dispatched = false;
};

TEST_F(MessagesTest, ApplicationSeesQueuedMessagesBeforeDispatchAndEndsWithTheMainWindow) {
  TaskApp app;
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.MainWindow, nullptr);
  EXPECT_EQ(app.seen, (std::vector<UINT>{WM_USER, WM_SHOWWINDOW, WM_USER + 1, WM_USER + 2}));
  EXPECT_FALSE(app.dispatched);
}

class QuitAtStartApp : public ApplicationBase {
 public:
  QuitAtStartApp() : ApplicationBase("test") {}
  // Posted before the loop runs and with no main window made; Run must still return the posted
  // code, 18.
  void InitMainWindow() override { PostQuitMessage(18); }
};

TEST_F(MessagesTest, QuitPostedDuringStartUpEndsTheLoopAtOnce) {
  QuitAtStartApp app;
  EXPECT_EQ(app.Run(), 18);
}

TEST_F(MessagesTest, TimerPostsWmTimerWithItsId) {
  Window w(nullptr, "t");
  ASSERT_TRUE(w.Create());
  UINT fired = 0;
  w.Bind(WM_TIMER, [&](Message& m) {
    fired = static_cast<UINT>(m.wParam);
    // Stops the timer from within its own handler, which is why the KillTimer at the end of the
    // test finds nothing to stop and returns false.
    w.KillTimer(7);
  });
  ASSERT_TRUE(w.SetTimer(7, 1));
  QElapsedTimer clock;
  clock.start();
  while (fired == 0 && clock.elapsed() < 5000) PumpMessages();
  EXPECT_EQ(fired, 7u);
  EXPECT_FALSE(w.KillTimer(7));
}

}  // namespace
}  // namespace platform
