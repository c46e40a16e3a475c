// Saving: the backup offered first, the executable replaced whole, and every failure said in
// plain words with what the file on disk holds now; the close question, whose failed save keeps
// the window open.
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QString>

#include "gui/executable_messages.h"
#include "gui/main_window.h"
#include "gui/path_names.h"
#include "gui/start_window.h"

namespace quindle::gui {

namespace {

const QString kBackupQuestion = QStringLiteral("Back up Vice City?");
const QString kSaveSuccessful = QStringLiteral("Save was successful!");
const QString kWindowStaysOpen = QStringLiteral("The window stays open so that your changes are not lost.");

// Why the executable itself (written, or read for its backup) failed. What happened to it since the
// open is said as such; every other cause in core's plain words.
QString ExecutableCause(const FileResult& result, const QString& executable) {
    switch (result.failure) {
        case FileFailure::NotAFile:
            return "Since it was opened, a folder or something else than a file has taken the place of " + executable +
                   ".";
        case FileFailure::Missing:
            return "The file " + executable + " is no longer there: it was removed or renamed since it was opened.";
        case FileFailure::FolderMissing:
            return "The folder " + NativeFolderOf(executable) +
                   " is no longer there: it was removed or renamed since the executable was opened.";
        default: return QString::fromStdString(PlainCauseSentence(result));
    }
}

// A backup that could not be made: why, then that the executable was not touched.
QString BackupFailedMessage(const FileResult& backup, const QString& executable, const QString& backupName,
                            bool closing) {
    const bool sourceFailed = backup.file == ToPath(executable);
    QString text =
        "ERROR: The backup could not be written!\n" +
        (sourceFailed ? ExecutableCause(backup, executable) : QString::fromStdString(PlainCauseSentence(backup)));
    if (backup.state == FileState::Damaged) {
        text += "\nThe backup file " + backupName + " is damaged: do not rely on it.";
    }
    text += "\n\nNothing was saved: " + executable + " is unchanged.";
    if (closing) text += "\n" + kWindowStaysOpen;
    return text;
}

// A save that failed for another reason than the one the designed message names: why, and what the
// executable on disk holds now.
QString SaveFailedMessage(const FileResult& saved, const QString& executable, const QString& backupName, bool closing) {
    QString text = "ERROR: " + executable + " could not be saved!\n" + ExecutableCause(saved, executable) + "\n\n";
    if (saved.state == FileState::Damaged) {
        text +=
            "The executable on disk is damaged: writing its old bytes back failed too, so do not start the "
            "game with it. Save again once this is fixed";
        text += backupName.isEmpty() ? QStringLiteral(".") : ", or restore it from the backup " + backupName + ".";
        if (closing) text += "\n" + kWindowStaysOpen;
    } else if (closing) {
        text += "The executable on disk is unchanged. " + kWindowStaysOpen + " Save again once this is fixed.";
    } else {
        text += "The executable on disk is unchanged, and your changes are still here: save again once this is fixed.";
    }
    return text;
}

}  // namespace

bool MainWindow::SaveExecutable() { return SaveExecutable(false); }

bool MainWindow::SaveExecutable(bool closing) {
    const QString executable = startWindow_.VCOpenDialog.fileName;
    // The backup dialog has no folder of its own: it starts in the executable's folder. If the
    // folder cannot be entered, the dialog starts wherever it would have.
    QDir::setCurrent(QFileInfo(executable).absolutePath());

    FileDialogSpec& backupDialog = startWindow_.VCBackupDialog;
    QString backupName;
    if (dialogs_.MessageDlg(kBackupQuestion, MessageType::Confirmation, MessageButtons::YesNo, {}) == Answer::Yes &&
        dialogs_.ExecuteSave(backupDialog)) {
        // The backup is the file on disk (the executable as last saved), not the image; it must
        // be complete before the executable may be replaced.
        const FileResult backup = CopyWholeFile(ToPath(executable), ToPath(backupDialog.fileName), fileOps_);
        if (!backup) {
            dialogs_.MessageDlg(BackupFailedMessage(backup, executable, backupDialog.fileName, closing),
                                MessageType::Error, MessageButtons::Ok, {});
            return false;
        }
        backupName = backupDialog.fileName;
    }
    const FileResult saved = WriteWholeFile(ToPath(executable), image_.ImageData(), fileOps_);
    if (saved) return true;
    if (saved.failure == FileFailure::CannotOpenForWriting) {
        // The case the designed message was written for: the file refuses to be opened for writing.
        dialogs_.ShowMessage(closing ? kCannotOpenMessage + "\n\nNothing was saved. " + kWindowStaysOpen
                                     : kCannotOpenMessage);
    } else {
        dialogs_.MessageDlg(SaveFailedMessage(saved, executable, backupName, closing), MessageType::Error,
                            MessageButtons::Ok, {});
    }
    return false;
}

void MainWindow::SaveChanges() {
    if (SaveExecutable()) dialogs_.ShowMessage(kSaveSuccessful);
}

void MainWindow::AskToSaveBeforeClosing(bool& canClose) {
    const QString executable = startWindow_.VCOpenDialog.fileName;
    switch (dialogs_.SystemMessageBox("Save " + executable + "?", executable, MessageIcon::Question,
                                      MessageButtons::YesNoCancel)) {
        case Answer::Yes:
            // A failed save keeps the window open: closing would throw the user's changes away.
            // Its message says so.
            canClose = SaveExecutable(true);
            if (canClose) dialogs_.ShowMessage(kSaveSuccessful);
            break;
        case Answer::No: canClose = true; break;
        case Answer::Cancel:
        case Answer::Ok: canClose = false; break;
    }
}

void MainWindow::EndProgram() {
    // The start window, the main form, is hidden by now: closing this window alone would not end the program.
    guard_.Terminate(kExitNormally);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (guard_.Ending()) {
        event->accept();
        return;
    }
    bool closing = false;
    guard_.Run([this, &closing] {
        bool canClose = true;
        AskToSaveBeforeClosing(canClose);
        if (!canClose) return;
        EndProgram();
        closing = true;
    });
    if (closing || guard_.Ending()) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace quindle::gui
