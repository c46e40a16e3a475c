// File names in the windows are QStrings: from the dialogs, the command line and drops. The core
// takes paths made from UTF-8 (core/path_text.h), so a name in any script reaches the file system
// whole, on Windows as on Linux; a local 8-bit encoding would lose what its code page lacks.
#pragma once

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QUrl>
#include <filesystem>

#include "io/path_text.h"

namespace quindle::gui {

inline std::filesystem::path ToPath(const QString& name) { return PathFromUtf8(name.toStdString()); }

// A name as the user's system writes it, made absolute: "C:\Games\gta-vc.exe" on Windows.
inline QString NativeName(const QString& name) { return QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()); }

// The folder a file is in, in the same form.
inline QString NativeFolderOf(const QString& name) { return QDir::toNativeSeparators(QFileInfo(name).absolutePath()); }

// The one local file or folder a drag carries, or nothing.
inline QString DraggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    return urls.front().toLocalFile();
}

}  // namespace quindle::gui
