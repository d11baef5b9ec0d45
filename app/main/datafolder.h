// The data folder made ready at start: the folder itself, the ephemeris files
// and the delivered texts file copied into it from the install (or, for a
// program run from its build tree, from that build and its source tree).
#pragma once

#include <string>
#include <vector>

namespace app {

// The folders the ephemeris files may come from, for the program file given: the
// install's folder beside the program (ephe/ of platform::InstallDataDirectory),
// and, when the program lies in the build tree it was built in, that build's
// VEROZ_EPHE_DIR and the source tree's zerovez/ephe/. Each ends with '/'.
std::vector<std::string> EphemerisSources(const std::string& programFile);

// Copies the ephemeris files (LRZ5_*, CHI_*) of the first source folder that has
// any into dir; files already in dir are kept. Returns the number of files copied,
// or -1 with a message when a copy failed.
int CopyEphemerisFiles(const std::vector<std::string>& sources, const std::string& dir,
                       std::string* error);

// The folder the delivered texts file comes from: texts/ of the install's shared
// data (platform::InstallDataDirectory), which a build tree has too. Ends with '/'.
std::string TextsSource();

// Copies the texts file (the data and index files of model::TextFileName) from
// source into dir when dir has no data file of it, so that a folder's own texts
// are never replaced. Returns the number of files copied (0 when dir has its
// texts or source has none), or -1 with a message when a copy failed.
int CopyTextsFile(const std::string& source, const std::string& dir, std::string* error);

// Creates the program directory and its parents; false with a message when the
// folder cannot be made or written.
bool MakeProgramDirectory(const std::string& dir, std::string* error);

}  // namespace app
