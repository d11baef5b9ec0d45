// The program directory: the program's data folder, where its profile files,
// record files and ephemeris files live.
#pragma once

#include <string>

namespace platform {

// $VEROZ_HOME when set, else $XDG_DATA_HOME/veroz, else ~/.local/share/veroz;
// always ends with '/'. SetProgramDirectory overrides it (tests, start-up).
std::string ProgramDirectory();
void SetProgramDirectory(const std::string& dir);

}  // namespace platform
