#include "app/main/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "model/texts.h"
#include "platform/base/datadir.h"

// Where a program run from its build tree finds the ephemeris files; set by the
// build for this file alone.
#ifndef VEROZ_BUILD_TREE
#define VEROZ_BUILD_TREE ""
#endif
#ifndef VEROZ_BUILT_EPHE_DIR
#define VEROZ_BUILT_EPHE_DIR ""
#endif
#ifndef VEROZ_SOURCE_EPHE_DIR
#define VEROZ_SOURCE_EPHE_DIR ""
#endif

namespace app {

namespace {

QString WithSlash(QString dir) {
  if (!dir.endsWith('/')) dir += '/';
  return dir;
}

bool IsEphemerisFile(const QString& name) {
  return name.startsWith("LRZ5_") || name.startsWith("CHI_");
}

QStringList EphemerisFilesIn(const QString& dir) {
  QStringList files;
  for (const QString& name : QDir(dir).entryList(QDir::Files, QDir::Name)) {
    if (IsEphemerisFile(name)) files << name;
  }
  return files;
}

bool SameFolder(const QString& a, const QString& b) {
  return QDir(a).canonicalPath() == QDir(b).canonicalPath();
}

// True when the program file lies in the build tree this program was built in.
bool InBuildTree(const QString& programFile) {
  const QString tree = QString::fromUtf8(VEROZ_BUILD_TREE);
  if (tree.isEmpty()) return false;
  const QString root = QDir(tree).canonicalPath();
  const QString program = QFileInfo(programFile).canonicalFilePath();
  return !root.isEmpty() && !program.isEmpty() && program.startsWith(WithSlash(root));
}

// Copies a file through a temporary name, so that a broken copy never stands as
// the file, then renames it over one of the same name at once: a file that
// another station has just put in place never goes missing meanwhile. The
// temporary name is of this process, as another station may be copying into a
// shared folder at the same time.
bool CopyThroughTemporaryName(const QString& from, const QString& to) {
  const QString part = to + ".part" + QString::number(QCoreApplication::applicationPid());
  QFile::remove(part);
  if (QFile::copy(from, part) &&
      std::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) == 0)
    return true;
  QFile::remove(part);
  return false;
}

}  // namespace

std::vector<std::string> EphemerisSources(const std::string& programFile) {
  std::vector<std::string> sources;
  sources.push_back(platform::InstallDataDirectory(programFile) + "ephe/");
  if (!InBuildTree(QString::fromStdString(programFile))) return sources;
  for (const char* dir : {VEROZ_BUILT_EPHE_DIR, VEROZ_SOURCE_EPHE_DIR}) {
    if (*dir != '\0') sources.push_back(WithSlash(QString::fromUtf8(dir)).toStdString());
  }
  return sources;
}

int CopyEphemerisFiles(const std::vector<std::string>& sources, const std::string& dir,
                       std::string* error) {
  const QString to = WithSlash(QString::fromStdString(dir));
  for (const std::string& source : sources) {
    const QString from = WithSlash(QString::fromStdString(source));
    const QStringList files = EphemerisFilesIn(from);
    if (files.isEmpty() || SameFolder(from, to)) continue;
    int copied = 0;
    for (const QString& name : files) {
      if (QFileInfo::exists(to + name)) continue;
      if (!CopyThroughTemporaryName(from + name, to + name)) {
        if (error != nullptr)
          *error = "Cannot copy the ephemeris file " + (from + name).toStdString() + " to " +
                   to.toStdString();
        return -1;
      }
      ++copied;
    }
    return copied;
  }
  return 0;
}

std::string TextsSource() { return platform::InstallDataDirectory() + "texts/"; }

int CopyTextsFile(const std::string& source, const std::string& dir, std::string* error) {
  const QString from = WithSlash(QString::fromStdString(source));
  const QString to = WithSlash(QString::fromStdString(dir));
  const QString base = QString::fromStdString(std::string(model::TextFileName));
  const QStringList files = {base + ".DAT", base + ".IX"};
  if (QFileInfo::exists(to + files[0]) || !QFileInfo::exists(from + files[0]) ||
      !QFileInfo::exists(from + files[1]) || SameFolder(from, to))
    return 0;
  // The index first and the data file last: the data file stands only when both
  // are complete.
  for (const QString& name : {files[1], files[0]}) {
    if (!CopyThroughTemporaryName(from + name, to + name)) {
      if (error != nullptr)
        *error =
            "Cannot copy the texts file " + (from + name).toStdString() + " to " + to.toStdString();
      return -1;
    }
  }
  return static_cast<int>(files.size());
}

bool MakeProgramDirectory(const std::string& dir, std::string* error) {
  const QString path = QString::fromStdString(dir);
  if (!QDir().mkpath(path) || !QFileInfo(path).isDir() || !QFileInfo(path).isWritable()) {
    if (error != nullptr) *error = "Cannot create or write the data folder " + dir;
    return false;
  }
  return true;
}

}  // namespace app
