// The program directory: the program's data folder, where its profile files,
// record files and ephemeris files live; and the install's shared data folder,
// which the program finds from where it stands itself.
#pragma once

#include <string>

namespace platform {

// $VEROZ_HOME when set, else $XDG_DATA_HOME/veroz, else ~/.local/share/veroz;
// always absolute (a relative value is taken from the current folder) and ends
// with '/'. SetProgramDirectory overrides it (tests, start-up); start-up fixes
// it before it makes the folder current, so that a relative value keeps naming
// the same folder afterwards.
std::string ProgramDirectory();
void SetProgramDirectory(const std::string& dir);

// The install's shared data folder of the program file given: <bin>/../share/veroz/
// (the ephemeris files in ephe/, the help pages in help/). Ends with '/'.
std::string InstallDataDirectory(const std::string& programFile);
// The same for the running program; SetInstallDataDirectory overrides it (tests).
std::string InstallDataDirectory();
void SetInstallDataDirectory(const std::string& dir);

}  // namespace platform
