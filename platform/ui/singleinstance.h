// The single instance: the first start listens on a local socket in the user's
// runtime folder; a second start finds it there, hands its message over and ends.
// A handed-over message arrives in the first instance as a task message
// (PostAppMessage), so that ProcessAppMsg sees it.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/winmessages.h"

class QLocalServer;

namespace platform {

class SingleInstance {
 public:
  // socketPath empty: "<runtime folder>/veroz-<user id>.socket".
  explicit SingleInstance(std::string socketPath = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  const std::string& SocketPath() const { return path_; }
  // True when a first instance answers on the socket.
  bool PreviousInstance() const;
  // The first instance: listens for hand-overs; false when the socket cannot be had.
  bool Listen();
  // The second instance: sends the message to the first; false when none answers.
  // Only the hand-over message WM_SHOWWINDOW is accepted by the first instance.
  bool PostToFirst(UINT message, WPARAM wParam, LPARAM lParam) const;

 private:
  std::string path_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace platform
