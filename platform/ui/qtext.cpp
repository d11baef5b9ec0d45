#include "platform/ui/qtext.h"

namespace platform {

QString ToQString(std::string_view cp1252) {
  return QString::fromLatin1(cp1252.data(), static_cast<qsizetype>(cp1252.size()));
}

std::string FromQString(const QString& text) {
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace platform
