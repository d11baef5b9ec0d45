// The single instance: the first start takes an exclusive lock on a file in the
// user's runtime folder and holds it for its life, then listens on a local socket
// beside it; a second start finds the lock taken, hands its message over through
// the socket and ends. The lock makes the choice atomic: of two starts at the
// same moment exactly one becomes the first. A handed-over message arrives in the
// first instance as a task message (PostAppMessage), so that ProcessAppMsg sees it.
// The runtime folder is the machine's own: other stations that share a data
// folder on the network are not affected.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/winmessages.h"

class QLocalServer;

namespace platform {

class SingleInstance {
 public:
  enum class Role {
    First,        // holds the lock (and listens when the socket could be had)
    HandedOver,   // the message went to the first instance
    Unreachable,  // another instance holds the lock but does not answer
    NoLock,       // the lock file cannot be opened, and no first instance answers
  };

  // How long a second start tries to reach a first one that holds the lock but
  // does not listen yet.
  static constexpr int HandOverWaitMs = 5000;

  // socketPath empty: "<runtime folder>/veroz-<user id>.socket"; the lock file is
  // the socket's name with ".lock" for ".socket".
  explicit SingleInstance(std::string socketPath = {});
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  const std::string& SocketPath() const { return path_; }
  const std::string& LockPath() const { return lockPath_; }

  // Becomes the first instance, or hands the message over to the one that is;
  // waits up to waitMs for a first instance that does not answer yet, and takes
  // over when it ends meanwhile.
  Role Start(UINT message, WPARAM wParam, LPARAM lParam, int waitMs = HandOverWaitMs);

  // The exclusive lock, without waiting: true when this object holds it.
  bool Lock();
  // The first instance: listens for hand-overs; false when the socket cannot be had.
  bool Listen();
  // The second instance: sends the message to the first; false when none answers.
  // Only the hand-over message WM_SHOWWINDOW is accepted by the first instance.
  bool PostToFirst(UINT message, WPARAM wParam, LPARAM lParam) const;

 private:
  bool Answers() const;

  std::string path_;
  std::string lockPath_;
  int lockFd_ = -1;
  bool lockFileFailed_ = false;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace platform
