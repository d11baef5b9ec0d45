// The program's resources: dialog templates, menus and the string table, compiled
// in from resources/ (or read from $VEROZ_RESOURCES when that folder is set).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

// The bytes of resources/<path>, or nothing when it does not exist.
std::optional<std::string> ReadResource(const std::string& path);

// The picture of bitmap resource id (resources/bitmaps/<id>.png or .bmp).
std::optional<std::string> ReadBitmapResource(int id);

// The string-table entry id copied into buffer, cut to size - 1 characters and
// zero-terminated; returns its length, 0 for an unknown id.
int LoadString(unsigned id, char* buffer, int size);
// The whole entry, empty for an unknown id.
std::string LoadString(unsigned id);

namespace detail {
// The lines of a resource file, without their line ends.
std::vector<std::string> SplitLines(const std::string& source);
// Reads "number "text"" lines; used for the string table and by its tests.
bool ParseStringTable(const std::string& source, void (*add)(unsigned, std::string, void*),
                      void* context, std::string* error);
}  // namespace detail

}  // namespace platform
