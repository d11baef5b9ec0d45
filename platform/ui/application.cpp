#include "platform/ui/application.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <deque>
#include <utility>

#include "platform/base/messagebox.h"
#include "platform/base/messageloop.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/system.h"
#include "platform/ui/window.h"

namespace platform {

namespace {

ApplicationBase* theApplication = nullptr;

// The queue of posted messages. One Qt event ("kick") stands in Qt's queue while
// messages wait; each kick dispatches one message and posts the next kick, so that
// Qt's input and paint events interleave with ours. The next kick is posted before
// the message is dispatched: a modal loop that its handler runs goes on delivering.
class MessageQueue : public QObject {
 public:
  static constexpr QEvent::Type kKick = static_cast<QEvent::Type>(QEvent::User + 0x2A);

  void Push(QueuedMessage m) {
    queue_.push_back(m);
    Arm();
  }

  bool DispatchOne() {
    if (queue_.empty()) return false;
    QueuedMessage m = queue_.front();
    queue_.pop_front();
    Arm();
    if (m.msg.message == WM_QUIT) {
      quitPosted_ = true;
      quitCode_ = static_cast<int>(m.msg.wParam);
      QCoreApplication::exit(quitCode_);
      return true;
    }
    // The application's look at the message may destroy its window.
    const WindowRef target(m.window);
    ApplicationBase* app = Application();
    if (app != nullptr && app->ProcessAppMsg(m)) return true;
    if (Window* w = target.Get()) w->Dispatch(m.msg);
    return true;
  }

  void Drop(const Window* w) {
    std::erase_if(queue_, [w](const QueuedMessage& m) { return m.window == w; });
  }

  void Arm() {
    if (kicked_ || queue_.empty() || QCoreApplication::instance() == nullptr) return;
    kicked_ = true;
    QCoreApplication::postEvent(this, new QEvent(kKick));
  }

  bool event(QEvent* e) override {
    if (e->type() != kKick) return QObject::event(e);
    kicked_ = false;
    // PumpMessages takes its one message itself: a kick that arrives while it
    // lets Qt run waits for the next round. A loop nested inside the pump (a
    // modal dialog) is a loop of its own and dispatches.
    if (pumpLevel_ >= 0 && LoopLevel() <= pumpLevel_) {
      Arm();
      return true;
    }
    DispatchOne();
    Arm();
    return true;
  }

  static int LoopLevel() { return QThread::currentThread()->loopLevel(); }

  std::deque<QueuedMessage> queue_;
  bool kicked_ = false;
  int pumpLevel_ = -1;  // the event loop level of the running PumpMessages, -1 for none
  bool quitPosted_ = false;
  int quitCode_ = 0;
};

MessageQueue& Queue() {
  static MessageQueue* queue = new MessageQueue;  // lives as long as the program
  return *queue;
}

// While the application lives, the boxes, the pump and the quit request of the
// layers below the windows go through it.
void InstallWindowServices() {
  SetMessageBoxHandler([](WindowHandle owner, std::string_view text, std::string_view caption,
                          unsigned style) {
    return MessageBox(static_cast<Window*>(owner), std::string(text), std::string(caption), style);
  });
  SetActiveWindowProvider([] { return static_cast<WindowHandle>(GetActiveWindow()); });
  MessageLoopHooks hooks;
  hooks.dispatchOne = [] {
    const bool pending = PendingMessages() > 0;
    PumpMessages();
    return pending;
  };
  hooks.waitMessage = WaitForEvents;
  hooks.tickCount = [] { return GetTickCount(); };
  hooks.postQuit = [](int code) { PostQuitMessage(code); };
  SetMessageLoopHooks(std::move(hooks));
}

void RemoveWindowServices() {
  SetMessageBoxHandler({});
  SetActiveWindowProvider({});
  SetMessageLoopHooks({});
}

}  // namespace

namespace detail {

void Enqueue(Window* window, const Message& m) { Queue().Push(QueuedMessage{window, m}); }

void DropMessagesFor(const Window* window) { Queue().Drop(window); }

bool IsPending(const Window* window, UINT message, WPARAM wParam) {
  for (const QueuedMessage& m : Queue().queue_) {
    if (m.window == window && m.msg.message == message && m.msg.wParam == wParam) return true;
  }
  return false;
}

bool QuitPosted() { return Queue().quitPosted_; }

}  // namespace detail

ApplicationBase* Application() { return theApplication; }

ApplicationBase::ApplicationBase(std::string name) : name_(std::move(name)) {
  if (QApplication::instance() == nullptr) {
    static int argc = 1;
    static char arg0[] = "veroz";
    static char* argv[] = {arg0, nullptr};
    qt_ = std::make_unique<QApplication>(argc, argv);
  }
  // The program ends when its main window is destroyed, not when Qt sees no window.
  QApplication::setQuitOnLastWindowClosed(false);
  theApplication = this;
  InstallWindowServices();
}

ApplicationBase::~ApplicationBase() {
  Queue().queue_.clear();
  if (theApplication == this) {
    theApplication = nullptr;
    RemoveWindowServices();
  }
}

int ApplicationBase::Run() {
  MessageQueue& q = Queue();
  q.quitPosted_ = false;
  q.quitCode_ = 0;
  InitApplication();
  InitInstance();
  int code = 0;
  // A quit asked for during start-up ends the loop before it runs.
  bool quitWaiting = false;
  for (const QueuedMessage& m : q.queue_) quitWaiting = quitWaiting || m.msg.message == WM_QUIT;
  if (quitWaiting) {
    while (!q.quitPosted_ && q.DispatchOne()) {
    }
    code = q.quitCode_;
  } else if (!q.quitPosted_) {
    q.Arm();
    code = QApplication::exec();
  }
  Done();
  return code;
}

void ApplicationBase::InitInstance() {
  InitMainWindow();
  if (MainWindow == nullptr) return;
  if (!MainWindow->Create()) {
    DestroyWindow(MainWindow);
    MainWindow = nullptr;
    PostQuitMessage(0);
    return;
  }
  MainWindow->ShowWindow(SW_SHOWNORMAL);
}

bool ApplicationBase::ProcessAppMsg(QueuedMessage&) { return false; }

void ApplicationBase::Done() {
  if (MainWindow != nullptr) DestroyWindow(MainWindow);
  MainWindow = nullptr;
}

int ApplicationBase::ExecDialog(Dialog& dialog) { return dialog.Execute(); }

Window* ApplicationBase::MakeWindow(Window* window) {
  if (window == nullptr) return nullptr;
  if (!window->Create()) {
    DestroyWindow(window);
    return nullptr;
  }
  return window;
}

void PostAppMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  detail::Enqueue(nullptr, Message{message, wParam, lParam, 0, nullptr, false});
}

void PostQuitMessage(int code) {
  detail::Enqueue(nullptr, Message{WM_QUIT, static_cast<WPARAM>(code), 0, 0, nullptr, false});
}

void PumpMessages() {
  MessageQueue& q = Queue();
  q.DispatchOne();
  // A pump may run inside a modal loop that runs inside another pump.
  const int outer = std::exchange(q.pumpLevel_, MessageQueue::LoopLevel());
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  q.pumpLevel_ = outer;
  q.Arm();
}

std::size_t PendingMessages() { return Queue().queue_.size(); }

void WaitForEvents(std::uint32_t ms) {
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(static_cast<int>(ms));
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

int ExecModal(Dialog& dialog) {
  return Application() != nullptr ? Application()->ExecDialog(dialog) : dialog.Execute();
}

}  // namespace platform
