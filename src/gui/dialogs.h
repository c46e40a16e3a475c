// Every message and file dialog of the windows goes through Dialogs, one method per kind, so the
// program uses real Qt dialogs and the tests a scripted double that never blocks.
#pragma once

#include <QFlags>
#include <QString>

namespace quindle::gui {

// Shown on the taskbar and as the caption of every plain message.
inline constexpr char kApplicationTitle[] = "Quindle 2.0 Beta 3";

// The kinds of typed message dialog; each has its own icon and default caption.
enum class MessageType { Warning, Error, Information, Confirmation };

// The button sets the messages use.
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

// Icons of the owner-less system message box.
enum class MessageIcon { None, Information, Question, Warning, Error };

// The button the user chose. Closing a box by its close button or Escape answers with the box's
// cancel button: Cancel when it has one, else No, else Ok.
enum class Answer { Ok, Cancel, Yes, No };

enum class FileDialogOption {
    HideReadOnly = 0x01,
    PathMustExist = 0x02,
    FileMustExist = 0x04,
    NoReadOnlyReturn = 0x08,  // a read-only file cannot be chosen
    OverwritePrompt = 0x10,   // asks before an existing file is replaced
    EnableSizing = 0x20,
};
using FileDialogOptions = QFlags<FileDialogOption>;
Q_DECLARE_OPERATORS_FOR_FLAGS(FileDialogOptions)

// An open or save dialog as the windows keep it between uses. The filter is a list of
// description and pattern pairs separated by '|' ("All Files|*.*"). After a confirmed run
// fileName holds the chosen path, which the dialog proposes again next time.
struct FileDialogSpec {
    QString title;  // empty: the system's own title
    QString fileName;
    QString filter;
    QString initialDir;
    FileDialogOptions options;
    bool operator==(const FileDialogSpec&) const = default;
};

// A button shown other than the platform shows it: its own caption, made wider and moved to the
// left by some pixels from where the box would put it.
struct OwnButton {
    QString caption;
    int widenBy = 0;
    int moveLeftBy = 0;
    bool operator==(const OwnButton&) const = default;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Plain message: no icon, one OK button, the application title as caption.
    virtual void ShowMessage(const QString& text) = 0;

    // Typed message dialog; an empty caption gives the type's own ("Warning", "Error",
    // "Information", "Confirm").
    virtual Answer MessageDlg(const QString& text, MessageType type, MessageButtons buttons,
                              const QString& caption) = 0;

    // Typed message dialog whose one button, its OK button, has a look of its own.
    virtual void MessageDlgOwnButton(const QString& text, MessageType type, const QString& caption,
                                     const OwnButton& okButton) = 0;

    // The application's message box: caption and text, one OK button, no icon.
    virtual void ApplicationMessageBox(const QString& text, const QString& caption) = 0;

    // The system message box without an owner window.
    virtual Answer SystemMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                                    MessageButtons buttons) = 0;

    // Run the dialog; true when the user confirmed a file, which is then in dialogSettings.fileName.
    virtual bool ExecuteOpen(FileDialogSpec& dialogSettings) = 0;
    virtual bool ExecuteSave(FileDialogSpec& dialogSettings) = 0;
};

}  // namespace quindle::gui
