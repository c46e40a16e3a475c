/*
 * Shows message boxes and file dialogs with Qt's widgets, translating between the program's own
 * enums and Qt's. Message calls go through RunBox, which builds a modal box, runs it and turns the
 * pressed button back into an Answer; MessageDlgOwnButton alone builds its box itself. Both file
 * dialogs go through RunFileDialog, which takes its settings from a FileDialogSpec and writes the
 * accepted name back into the same object, so the next run with that object starts from it. Each
 * call blocks until the user has answered.
 */
#include "gui/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace quindle::gui {

namespace {

// Application-modal boxes belong to the window the user is working in.
QWidget* Owner() { return QApplication::activeWindow(); }

// There is no default case, so a compiler that checks enum switches can point out a new
// enumerator; the return after the switch serves only a value outside the enum. The other mappings
// here are built alike.
QMessageBox::StandardButtons ToQt(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return QMessageBox::Ok;
        case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The first button is the default, the cancel button answers Escape and the close button.
QMessageBox::StandardButton DefaultButton(MessageButtons buttons) {
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? QMessageBox::Yes
                                                                                      : QMessageBox::Ok;
}

// What leaving the box without choosing amounts to. It must name a button the box really has,
// since RunBox makes it the escape button: YesNo has no Cancel and gives No, a box with only OK
// gives Ok.
Answer CancelAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return Answer::Ok;
        case MessageButtons::YesNo: return Answer::No;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

QMessageBox::StandardButton ToQt(Answer answer) {
    switch (answer) {
        case Answer::Ok: return QMessageBox::Ok;
        case Answer::Cancel: return QMessageBox::Cancel;
        case Answer::Yes: return QMessageBox::Yes;
        case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Cancel;
}

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None: return QMessageBox::NoIcon;
        case MessageIcon::Information: return QMessageBox::Information;
        case MessageIcon::Question: return QMessageBox::Question;
        case MessageIcon::Warning: return QMessageBox::Warning;
        case MessageIcon::Error: return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

MessageIcon IconOf(MessageType type) {
    switch (type) {
        case MessageType::Warning: return MessageIcon::Warning;
        case MessageType::Error: return MessageIcon::Error;
        case MessageType::Information: return MessageIcon::Information;
        case MessageType::Confirmation: return MessageIcon::Question;
    }
    return MessageIcon::None;
}

Answer RunBox(QWidget* owner, MessageIcon icon, const QString& caption, const QString& text, MessageButtons buttons) {
    QMessageBox box(ToQt(icon), caption, text, ToQt(buttons), owner);
    // Texts hold paths and '<' signs: never let them be taken for markup.
    box.setTextFormat(Qt::PlainText);
    // Both calls look the button up in the box, so the constructor must have added the buttons
    // first. For YesNo, Enter then answers Yes and Escape answers No.
    box.setDefaultButton(DefaultButton(buttons));
    box.setEscapeButton(ToQt(CancelAnswer(buttons)));
    switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Cancel: return Answer::Cancel;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        // A result that is none of the four buttons counts as a cancel, so the caller gets an
        // answer that fits the buttons it asked for.
        default: return CancelAnswer(buttons);
    }
}

// Keeps a button where its own look puts it: wherever the box's layout places it, it is then
// widened and moved to the left, and again after any later layout.
class ButtonNudge : public QObject {
public:
    ButtonNudge(QWidget* button, const OwnButton& look) : QObject(button), button_(button), look_(look) {
        button->installEventFilter(this);
    }

protected:
    // setGeometry() brings new Move and Resize events back into this filter. nudged_ is set before
    // that call, so those events find the geometry they expect and stop; otherwise the button
    // would move and grow without end.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Resize;
        if (placed && button_->geometry() != nudged_) {
            const QRect laid = button_->geometry();
            // With widenBy 10 and moveLeftBy 5, a button laid at x 100 and 80 wide goes to x 95
            // and 90 wide: its centre stays at 140.
            nudged_ = QRect(laid.x() - look_.moveLeftBy, laid.y(), laid.width() + look_.widenBy, laid.height());
            button_->setGeometry(nudged_);
        }
        // The event is only watched, not consumed: the base class returns false, so the button
        // still handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* button_;
    OwnButton look_;
    // The geometry this filter set last. It starts as a null rectangle, so the first real placing
    // by the layout differs from it and is nudged.
    QRect nudged_;
};

// True when a name was accepted, and then only fileName has changed; on a cancel the settings stay
// as they were.
bool RunFileDialog(FileDialogSpec& dialogSettings, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(Owner());
    if (!dialogSettings.title.isEmpty()) dialog.setWindowTitle(dialogSettings.title);
    dialog.setAcceptMode(mode);
    // FileMustExist counts only when opening: a save must be able to name a file that is not there
    // yet. With ExistingFile, Qt itself refuses a missing name.
    const bool mustExist =
        mode == QFileDialog::AcceptOpen && dialogSettings.options.testFlag(FileDialogOption::FileMustExist);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // The sense is reversed: Qt asks before overwriting unless told not to, so the option is
    // switched on when OverwritePrompt is absent.
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     !dialogSettings.options.testFlag(FileDialogOption::OverwritePrompt));
    const QStringList filters = QtNameFilters(dialogSettings.filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    // Without a folder of its own the dialog starts in the current directory, which the save
    // makes the executable's folder.
    dialog.setDirectory(dialogSettings.initialDir.isEmpty() ? QDir::currentPath() : dialogSettings.initialDir);
    // Set after the folder, because an absolute name left by an earlier run brings its own folder
    // with it.
    if (!dialogSettings.fileName.isEmpty()) dialog.selectFile(dialogSettings.fileName);

    // A refused name runs the same dialog object again, not a fresh one, so the user goes on from
    // where they were. The loop ends with an accepted name or a cancel.
    while (dialog.exec() == QDialog::Accepted) {
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty()) return false;
        const QString& chosen = files.first();
        if (const QString refusal = FileDialogRefusal(dialogSettings, chosen); !refusal.isEmpty()) {
            RunBox(&dialog, MessageIcon::Warning, dialog.windowTitle(), refusal, MessageButtons::Ok);
            continue;
        }
        // Stored only after the checks have passed. Qt gives forward slashes; on Windows
        // "C:/Games/gta-vc.exe" is stored as "C:\Games\gta-vc.exe".
        dialogSettings.fileName = QDir::toNativeSeparators(chosen);
        return true;
    }
    return false;
}

}  // namespace

// Judges the file system as it is at the moment of the call. The folder is checked first, so its
// message wins.
QString FileDialogRefusal(const FileDialogSpec& dialogSettings, const QString& chosen) {
    const QFileInfo info(chosen);
    const QString shown = QDir::toNativeSeparators(chosen);
    if (dialogSettings.options.testFlag(FileDialogOption::PathMustExist) && !info.absoluteDir().exists()) {
        return shown + "\nThe folder " + QDir::toNativeSeparators(info.absolutePath()) +
               " does not exist.\nCheck the path and try again.";
    }
    // exists() is needed here: isWritable() is also false for a missing file, and each new name
    // would be refused as read-only.
    if (dialogSettings.options.testFlag(FileDialogOption::NoReadOnlyReturn) && info.exists() && !info.isWritable()) {
        return shown + "\nThis file is set to read-only.\nTry again with a different file name.";
    }
    return {};
}

QString DefaultCaption(MessageType type) {
    switch (type) {
        case MessageType::Warning: return QStringLiteral("Warning");
        case MessageType::Error: return QStringLiteral("Error");
        case MessageType::Information: return QStringLiteral("Information");
        case MessageType::Confirmation: return QStringLiteral("Confirm");
    }
    return {};
}

// "gta-vc.exe|gta-vc.exe|All Files|*.*" splits into four parts, taken in pairs, and gives
// "gta-vc.exe (gta-vc.exe)" and "All Files (*)".
QStringList QtNameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(u'|');
    // The bound leaves out a last part that has no partner. An empty filter splits into one empty
    // part, so it gives an empty list and the dialog sets no filters.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        }
        if (patterns.isEmpty()) continue;
        result << parts[i] + " (" + patterns.join(u' ') + ")";
    }
    return result;
}

void QtDialogs::ShowMessage(const QString& text) {
    RunBox(Owner(), MessageIcon::None, QString::fromUtf8(kApplicationTitle), text, MessageButtons::Ok);
}

Answer QtDialogs::MessageDlg(const QString& text, MessageType type, MessageButtons buttons, const QString& caption) {
    return RunBox(Owner(), IconOf(type), caption.isEmpty() ? DefaultCaption(type) : caption, text, buttons);
}

// RunBox builds and runs its box in one go, but here the OK button has to be changed in between.
void QtDialogs::MessageDlgOwnButton(const QString& text, MessageType type, const QString& caption,
                                    const OwnButton& okButton) {
    QMessageBox box(ToQt(IconOf(type)), caption.isEmpty() ? DefaultCaption(type) : caption, text, QMessageBox::Ok,
                    Owner());
    box.setTextFormat(Qt::PlainText);
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    ok->setText(okButton.caption);
    // The button becomes its parent and deletes it along with the box. Made before exec(), it sees
    // the layout that showing the box brings.
    new ButtonNudge(ok, okButton);
    box.exec();
}

void QtDialogs::ApplicationMessageBox(const QString& text, const QString& caption) {
    RunBox(Owner(), MessageIcon::None, caption, text, MessageButtons::Ok);
}

Answer QtDialogs::SystemMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                                   MessageButtons buttons) {
    // No owner: the box stands on its own, centred on the screen, with its own taskbar entry.
    return RunBox(nullptr, icon, caption, text, buttons);
}

bool QtDialogs::ExecuteOpen(FileDialogSpec& dialogSettings) {
    return RunFileDialog(dialogSettings, QFileDialog::AcceptOpen);
}

// Only settles a name, as ExecuteOpen does: no file is read or written here, that is left to the
// caller.
bool QtDialogs::ExecuteSave(FileDialogSpec& dialogSettings) {
    return RunFileDialog(dialogSettings, QFileDialog::AcceptSave);
}

}  // namespace quindle::gui
