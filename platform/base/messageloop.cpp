/*
 * Sends each message-queue service to its installed hook or to a built-in default, with all four
 * hooks replaced together, so a member left empty returns to its default.
 */
#include "platform/base/messageloop.h"

#include <chrono>
#include <thread>
#include <utility>

namespace platform {

namespace {

MessageLoopHooks& Hooks() {
  static MessageLoopHooks hooks;
  return hooks;
}

bool quitPosted = false;
int quitCode = 0;

}  // namespace

MessageLoopHooks SetMessageLoopHooks(MessageLoopHooks hooks) {
  return std::exchange(Hooks(), std::move(hooks));
}

bool PeekAndDispatchMessage() { return Hooks().dispatchOne ? Hooks().dispatchOne() : false; }

void WaitMessage(std::uint32_t ms) {
  if (Hooks().waitMessage)
    Hooks().waitMessage(ms);
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::uint32_t MessageLoopTicks() {
  if (Hooks().tickCount) return Hooks().tickCount();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  // The cast wraps after about 49.7 days; unsigned subtraction of two ticks still gives the
  // elapsed time across one wrap.
  return static_cast<std::uint32_t>(ms.count());
}

void PostQuit(int code) {
  // With a hook installed the flag and code below stay untouched, so QuitPosted does not report
  // this quit.
  if (Hooks().postQuit) {
    Hooks().postQuit(code);
    return;
  }
  quitPosted = true;
  quitCode = code;
}

bool QuitPosted() { return quitPosted; }

int QuitCode() { return quitCode; }

void ClearQuit() {
  quitPosted = false;
  quitCode = 0;
}

}  // namespace platform
