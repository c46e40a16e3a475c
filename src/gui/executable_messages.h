// What the windows say of the executable file itself, at the open and at the save.
#pragma once

#include <QString>

namespace quindle::gui {

// The designed message for an executable that exists but cannot be opened for writing
// (read-only, or in use).
inline const QString kCannotOpenMessage = QStringLiteral(
    "ERROR: File can't be opened!\n"
    "If gta-vc.exe is set to read-only, u hella sux!\n"
    "Right-click the file and uncheck it!");

}  // namespace quindle::gui
