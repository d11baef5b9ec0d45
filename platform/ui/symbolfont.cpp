/*
 * Loads the symbol font from the resources, or else from beside the program, and caches the family
 * name Qt reports.
 */
#include "platform/ui/symbolfont.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>

#include "platform/ui/resources.h"

namespace platform {

namespace {

QString Register() {
  int id = -1;
  if (auto bytes = ReadResource("fonts/veroz.ttf")) {
    id = QFontDatabase::addApplicationFontFromData(
        QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
  }
  if (id < 0) {
    id = QFontDatabase::addApplicationFont(QCoreApplication::applicationDirPath() + "/veroz.ttf");
  }
  if (id < 0) return QString();
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QString() : families.front();
}

}  // namespace

QString EnsureSymbolFont() {
  // The static runs Register once; a failure is kept too, so later calls return the same empty
  // name.
  static const QString family = Register();
  return family;
}

}  // namespace platform
