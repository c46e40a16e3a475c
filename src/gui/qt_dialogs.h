// The Dialogs of the program, made of Qt's message boxes and file dialogs.
#pragma once

#include <QStringList>

#include "gui/dialogs.h"

namespace quindle::gui {

class QtDialogs : public Dialogs {
public:
    void ShowMessage(const QString& text) override;
    Answer MessageDlg(const QString& text, MessageType type, MessageButtons buttons, const QString& caption) override;
    void MessageDlgOwnButton(const QString& text, MessageType type, const QString& caption,
                             const OwnButton& okButton) override;
    void ApplicationMessageBox(const QString& text, const QString& caption) override;
    Answer SystemMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                            MessageButtons buttons) override;
    bool ExecuteOpen(FileDialogSpec& dialogSettings) override;
    bool ExecuteSave(FileDialogSpec& dialogSettings) override;
};

// The caption a typed message dialog gets when it has none of its own.
QString DefaultCaption(MessageType type);

// What a file dialog says when it turns the chosen name down, the dialog then staying open for
// another; empty when it takes the name. Qt's own dialog checks neither of these options:
// NoReadOnlyReturn refuses an existing file that cannot be written, PathMustExist a name in a
// folder that does not exist.
QString FileDialogRefusal(const FileDialogSpec& dialogSettings, const QString& chosen);

// A '|' filter as Qt's file dialogs take it: "All Files|*.*" gives "All Files (*)". Patterns
// separated by ';' become one list; "*.*" means every file, with or without an extension.
// A description without a pattern is dropped.
QStringList QtNameFilters(const QString& filter);

}  // namespace quindle::gui
