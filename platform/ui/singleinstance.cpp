/*
 * Start alternates between trying for the lock file and trying to reach its holder through the
 * socket, until one succeeds or the time is up. The lock alone decides who is first; the socket
 * only carries the message. On the first instance's side, Qt signals drive the reading of
 * fixed-size records, so hand-overs arrive while its event loop runs.
 */
#include "platform/ui/singleinstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <array>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <unistd.h>

#include "platform/ui/application.h"

namespace platform {

namespace {

// A hand-over is three little-endian 32-bit words: message, wParam, lParam.
constexpr qint64 kRecordSize = 12;
// Limits one socket step, not a whole hand-over: connecting, writing and closing may each take
// this long, so Start can return later than waitMs.
constexpr int kWaitMs = 1000;
constexpr int kRetryMs = 20;

// Shifts make the byte order independent of the machine: 0x0204 is stored as 04 02 00 00.
void Put32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Each byte passes through unsigned char, as a negative char would be sign-extended and set all
// the higher bits.
std::uint32_t Get32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

}  // namespace

// Only works out the two paths; nothing is opened before Lock or Listen. The user id keeps users
// apart when the folder is the shared temporary one.
SingleInstance::SingleInstance(std::string socketPath) : path_(std::move(socketPath)) {
  if (path_.empty()) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    path_ = (dir + "/veroz-" + QString::number(getuid()) + ".socket").toStdString();
  }
  constexpr std::string_view suffix = ".socket";
  lockPath_ = path_;
  // "a.socket" gives "a.lock"; a path with another ending keeps it, so "a.sock" gives
  // "a.sock.lock".
  if (lockPath_.size() > suffix.size() && lockPath_.ends_with(suffix))
    lockPath_.resize(lockPath_.size() - suffix.size());
  lockPath_ += ".lock";
}

SingleInstance::~SingleInstance() {
  // The socket goes first, so that a start that finds the lock free finds no
  // listener left either.
  server_.reset();
  if (lockFd_ >= 0) close(lockFd_);
}

SingleInstance::Role SingleInstance::Start(UINT message, WPARAM wParam, LPARAM lParam, int waitMs) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (Lock()) {
      // The result does not change the role: an instance without a socket is still the first, and
      // later starts get Unreachable.
      Listen();
      return Role::First;
    }
    if (PostToFirst(message, wParam, lParam)) return Role::HandedOver;
    // Tested after the attempts, so that a waitMs of 0 still makes one try at each.
    if (clock.elapsed() >= waitMs) return lockFileFailed_ ? Role::NoLock : Role::Unreachable;
    QThread::msleep(kRetryMs);
  }
}

bool SingleInstance::Lock() {
  if (lockFd_ >= 0) return true;
  // O_CLOEXEC keeps the descriptor, and with it the lock, from passing to programs this one
  // starts. With O_NOFOLLOW a symbolic link at this path makes the open fail.
  const int fd = open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  lockFileFailed_ = fd < 0;
  if (fd < 0) return false;
  // The lock ends with the process, however it ends: it is never stale.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Every retry opens the file anew, so a refused descriptor must not stay open.
    close(fd);
    return false;
  }
  lockFd_ = fd;
  return true;
}

bool SingleInstance::Answers() const {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path_));
  const bool answered = socket.waitForConnected(kWaitMs);
  socket.abort();
  return answered;
}

bool SingleInstance::Listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  const QString name = QString::fromStdString(path_);
  // Holding the lock, any socket file is one left by an instance that ended
  // without closing it.
  if (lockFd_ >= 0) QLocalServer::removeServer(name);
  if (!server_->listen(name)) {
    // Reached without the lock when Listen is called on its own: a socket that answers belongs to
    // a running instance and stays, a silent one is removed.
    if (lockFd_ >= 0 || Answers()) return false;
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) return false;
  }
  QLocalServer* server = server_.get();
  QObject::connect(server, &QLocalServer::newConnection, server, [server] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
        // The stream may deliver records in pieces or several at once: of 30 bytes two records are
        // read, and 6 bytes wait for the next readyRead.
        while (socket->bytesAvailable() >= kRecordSize) {
          std::array<char, kRecordSize> record{};
          if (socket->read(record.data(), kRecordSize) != kRecordSize) break;
          const UINT message = Get32(record.data());
          if (message != WM_SHOWWINDOW) continue;  // nothing else is handed over
          // The detour through int32 restores the sign of lParam: 0xFFFFFFFF arrives as -1.
          PostAppMessage(message, Get32(record.data() + 4),
                         static_cast<LPARAM>(static_cast<std::int32_t>(Get32(record.data() + 8))));
        }
      });
    }
  });
  return true;
}

bool SingleInstance::PostToFirst(UINT message, WPARAM wParam, LPARAM lParam) const {
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(path_));
  if (!socket.waitForConnected(kWaitMs)) return false;
  std::array<char, kRecordSize> record{};
  Put32(record.data(), message);
  Put32(record.data() + 4, static_cast<std::uint32_t>(wParam));
  Put32(record.data() + 8, static_cast<std::uint32_t>(lParam));
  if (socket.write(record.data(), kRecordSize) != kRecordSize) return false;
  // True means that the bytes were written, not that the first instance has acted on them.
  const bool sent = socket.waitForBytesWritten(kWaitMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWaitMs);
  return sent;
}

}  // namespace platform
