/*
 * Converts text between windows-1252 and QString through the codepage functions.
 */
#include "platform/ui/qtext.h"

#include "platform/ui/codepage.h"

namespace platform {

QString ToQString(std::string_view cp1252) { return FromCp1252(cp1252); }

std::string FromQString(const QString& text) { return ToCp1252(text); }

}  // namespace platform
