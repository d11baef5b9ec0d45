/*
 * Works out the program's data folder and the install's shared folder as text ending in a slash.
 * For each, an override set earlier wins; otherwise the folder is worked out again on every call,
 * from the environment or from the path of the running program. The setters store an absolute
 * path, so later changes of the current folder do not move it, and an empty argument removes the
 * override.
 */
#include "platform/base/datadir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

// Where the install puts the shared data, seen from the folder of the program.
#ifndef VEROZ_SHARE_FROM_BIN
#define VEROZ_SHARE_FROM_BIN "../share/veroz"
#endif

namespace platform {

namespace {

std::string& OverrideDirectory() {
  static std::string dir;
  return dir;
}

std::string& OverrideInstallDirectory() {
  static std::string dir;
  return dir;
}

std::string WithSlash(std::string dir) {
  // The test for empty comes first because back() needs at least one character.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// Relative to the current folder, cleaned of "." and "..".
std::filesystem::path AbsolutePath(const std::string& name) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(name, ec);
  return ec ? std::filesystem::path(name) : path.lexically_normal();
}

std::string Absolute(const std::string& dir) { return WithSlash(AbsolutePath(dir).string()); }

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeDirectory() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  // Without HOME the user database is asked, and the current folder is the last resort.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

std::string RunningProgram() {
  std::error_code ec;
  // The link names the executable itself, so a start through a symbolic link still leads to the
  // real install folder.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.string();
}

}  // namespace

std::string ProgramDirectory() {
  if (!OverrideDirectory().empty()) return OverrideDirectory();
  if (std::string dir = Env("VEROZ_HOME"); !dir.empty()) return Absolute(dir);
  // Relative values of XDG_DATA_HOME are invalid and ignored.
  if (std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && xdg.front() == '/')
    return WithSlash(xdg) + "veroz/";
  return Absolute(WithSlash(HomeDirectory()) + ".local/share/veroz/");
}

void SetProgramDirectory(const std::string& dir) {
  OverrideDirectory() = dir.empty() ? std::string() : Absolute(dir);
}

std::string InstallDataDirectory(const std::string& programFile) {
  const std::filesystem::path bin = AbsolutePath(programFile).parent_path();
  // With the default setting, /usr/bin/veroz gives /usr/share/veroz/. An absolute
  // VEROZ_SHARE_FROM_BIN would replace bin altogether.
  return Absolute((bin / VEROZ_SHARE_FROM_BIN).string());
}

std::string InstallDataDirectory() {
  if (!OverrideInstallDirectory().empty()) return OverrideInstallDirectory();
  return InstallDataDirectory(RunningProgram());
}

void SetInstallDataDirectory(const std::string& dir) {
  OverrideInstallDirectory() = dir.empty() ? std::string() : Absolute(dir);
}

}  // namespace platform
