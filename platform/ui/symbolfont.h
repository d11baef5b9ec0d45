// The program's symbol font, face VEROZ: signs at 'A'..'L', planets at 'Q'..'Z',
// the node at '<', ascendant 'a', midheaven 'b', aspects at codes 33..43 and the
// digits. Loaded from the program's resources (or veroz.ttf beside the program).
#pragma once

#include <QString>

namespace platform {

// Registers the font with Qt once; returns its family name, empty when it could
// not be loaded. Needs the Qt application.
QString EnsureSymbolFont();

}  // namespace platform
