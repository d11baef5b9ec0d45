// Profile files: sections of key=value lines, as the program's Veroz.INI and its
// own WIN.INI hold them. Names match without regard to letter case.
#pragma once

#include <string>

namespace platform {

// Copies the value of section/key (or def when the file, section or key is missing)
// into buffer, cut to size - 1 characters and zero-terminated; returns its length.
int GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                            int size, const std::string& file);

// Replaces the key in place, or adds it at the end of its section, or adds the section
// at the end of the file; creates the file on the first write. A null value deletes
// the key. Returns false when the file cannot be written, or when it is there but
// cannot be read (a directory, a named pipe, no permission, over 1 MiB), which is
// left as it is; such a file reads as a missing one.
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& file);

// The same on the program's own WIN.INI in its program directory.
int GetProfileString(const char* section, const char* key, const char* def, char* buffer, int size);
bool WriteProfileString(const char* section, const char* key, const char* value);

}  // namespace platform
