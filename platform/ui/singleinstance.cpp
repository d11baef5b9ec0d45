#include "platform/ui/singleinstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <array>
#include <unistd.h>

#include "platform/ui/application.h"

namespace platform {

namespace {

// A hand-over is three little-endian 32-bit words: message, wParam, lParam.
constexpr qint64 kRecordSize = 12;
constexpr int kWaitMs = 1000;

void Put32(char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t Get32(const char* p) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  return v;
}

}  // namespace

SingleInstance::SingleInstance(std::string socketPath) : path_(std::move(socketPath)) {
  if (path_.empty()) {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    path_ = (dir + "/veroz-" + QString::number(getuid()) + ".socket").toStdString();
  }
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::PreviousInstance() const {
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
  if (!server_->listen(name)) {
    // A socket file left by an instance that ended without closing it.
    if (PreviousInstance()) return false;
    QLocalServer::removeServer(name);
    if (!server_->listen(name)) return false;
  }
  QLocalServer* server = server_.get();
  QObject::connect(server, &QLocalServer::newConnection, server, [server] {
    while (QLocalSocket* socket = server->nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
        while (socket->bytesAvailable() >= kRecordSize) {
          std::array<char, kRecordSize> record{};
          if (socket->read(record.data(), kRecordSize) != kRecordSize) break;
          const UINT message = Get32(record.data());
          if (message != WM_SHOWWINDOW) continue;  // nothing else is handed over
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
  const bool sent = socket.waitForBytesWritten(kWaitMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(kWaitMs);
  return sent;
}

}  // namespace platform
