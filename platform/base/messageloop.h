// The program's message queue as the long operations see it: dispatch one
// pending message, wait for the next one, the millisecond tick count and the
// quit request. The window layer installs its own queue; tests install a clock
// of their own. Without either, there are no messages, waiting sleeps and the
// tick count is the monotonic clock.
#pragma once

#include <cstdint>
#include <functional>

namespace platform {

struct MessageLoopHooks {
  // Removes one pending message of any window, translates and dispatches it;
  // false when none was pending.
  std::function<bool()> dispatchOne;
  // Blocks until a message may be pending or ms milliseconds have passed.
  std::function<void(std::uint32_t ms)> waitMessage;
  // Milliseconds since an arbitrary start, wrapping at 2^32.
  std::function<std::uint32_t()> tickCount;
  // Asks the message loop to end with the exit code.
  std::function<void(int code)> postQuit;
};

// Installs hooks; an empty member keeps the default for that service. Returns the
// hooks in place before.
MessageLoopHooks SetMessageLoopHooks(MessageLoopHooks hooks);

bool PeekAndDispatchMessage();
void WaitMessage(std::uint32_t ms);
std::uint32_t MessageLoopTicks();
void PostQuit(int code);

// Whether a quit was posted (by the default hook) and its code; the window
// layer's loop reads it, tests too.
bool QuitPosted();
int QuitCode();
void ClearQuit();

}  // namespace platform
