// The application object and the message queue: posted messages wait in one queue
// that Qt's event loop drains one message at a time; the application sees each
// before it is dispatched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/window.h"

class QApplication;

namespace platform {

class Dialog;

// A queued message; window is null for a message to the task itself.
struct QueuedMessage {
  Window* window = nullptr;
  Message msg;
};

class ApplicationBase {
 public:
  explicit ApplicationBase(std::string name);
  virtual ~ApplicationBase();
  ApplicationBase(const ApplicationBase&) = delete;
  ApplicationBase& operator=(const ApplicationBase&) = delete;

  // InitApplication, InitInstance, the message loop, Done; returns the quit code.
  int Run();

  virtual void InitApplication() {}
  // InitMainWindow, then creates the main window and shows it.
  virtual void InitInstance();
  virtual void InitMainWindow() {}
  // Sees every queued message before it is dispatched; true means handled.
  virtual bool ProcessAppMsg(QueuedMessage& m);
  // After the message loop: destroys the main window when it still exists.
  virtual void Done();

  // Modal: 1 OK, 2 Cancel, -1 when the dialog cannot be made.
  int ExecDialog(Dialog& dialog);
  // Modeless: the window is created; on failure it is freed and null returned.
  Window* MakeWindow(Window* window);

  const std::string& Name() const { return name_; }
  Window* MainWindow = nullptr;

 private:
  std::string name_;
  std::unique_ptr<QApplication> qt_;
};

// The one application object, or null.
ApplicationBase* Application();
// Runs a modal dialog through the application object, or by itself where there
// is none (tests, start-up before the application exists).
int ExecModal(Dialog& dialog);

// Puts a message for the task itself into the queue (the hand-over of a second
// start arrives this way); ProcessAppMsg sees it.
void PostAppMessage(UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int code);
// Dispatches at most one queued message and lets Qt handle its pending events.
void PumpMessages();
// Messages waiting in the queue.
std::size_t PendingMessages();

// Handles Qt's pending events, blocking until one comes or ms milliseconds are up.
void WaitForEvents(std::uint32_t ms);

namespace detail {
void Enqueue(Window* window, const Message& m);
void DropMessagesFor(const Window* window);
// True while the message for window waits in the queue.
bool IsPending(const Window* window, UINT message, WPARAM wParam);
bool QuitPosted();
}  // namespace detail

}  // namespace platform
