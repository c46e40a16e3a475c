// The paths.ipl fitting as the user goes through it: the question, the choice of the file and of
// its backup, the messages of the rescaling, and the rewrite once the backup is safely written.
#include <QFileInfo>
#include <filesystem>
#include <vector>

#include "gui/main_window.h"
#include "gui/path_names.h"
#include "gui/start_window.h"
#include "patches/path_multiplier.h"

namespace quindle::gui {

namespace {

const QString kCaption = QStringLiteral("Path Adjustment");
const QString kProcessQuestion = QStringLiteral(
    "To adjust the path boundaries, Quindle must process the paths.ipl file.\n"
    "A backup copy will be saved. Do you wish to continue?");
const QString kNotAdjusted =
    QStringLiteral("Paths will not spawn outside the original boundaries until paths.ipl is adjusted.");
const QString kCancelQuestion = QStringLiteral("Are you sure you want to cancel?");
const QString kBackupRequired = QStringLiteral(
    "paths.ipl is only rewritten after a backup of it has been saved.\n"
    "Do you want to choose where to save the backup?");
const QString kBackupIsPaths = QStringLiteral(
    "The backup cannot be paths.ipl itself: writing the new paths would replace it.\n"
    "Choose another file for the backup.");
const QString kPathsUpdated = QStringLiteral(
    "The paths have been updated.\n\n"
    "If you had a multiplier comment on the first line, I updated it with the new value.\n\n"
    " If you didn't, the paths were updated using the game's 0x687C88 memory address (0x687C90 for all you aussie "
    "schmucks).\n"
    " In other words, if this address didn't have the correct original multiplier, not only are you a dumbass for not "
    "commenting your file, your paths are now fucked!\n"
    " Go get your backup (that I know is there because I forced you to make one) and run this again!");

QString FromStd(const std::string& text) { return QString::fromStdString(text); }

// The answer to giving up: the paths stay as they are.
bool NotAdjusted(Dialogs& dialogs) {
    // The fixed false lets a caller show the notice and give up in one return statement.
    dialogs.SystemMessageBox(kNotAdjusted, kCaption, MessageIcon::Information, MessageButtons::Ok);
    return false;
}

// An empty caption is passed on as it is, so the dialog falls back to the one belonging to its
// type.
void Show(Dialogs& dialogs, const PathsMessage& message) {
    const MessageType type = message.kind == PathsMessage::Kind::Error ? MessageType::Error : MessageType::Information;
    dialogs.MessageDlg(FromStd(message.text), type, MessageButtons::Ok, FromStd(message.caption));
}

void ShowError(Dialogs& dialogs, const QString& text) {
    dialogs.MessageDlg(text, MessageType::Error, MessageButtons::Ok, {});
}

// Runs the open dialog until the user picks a file or confirms giving up.
bool ChoosePathsFile(Dialogs& dialogs, FileDialogSpec& dialog) {
    // Only Yes to the cancel question gives up; No, or closing that box, opens the file dialog
    // again. On true the chosen path is in dialog.fileName, since the caller's own spec is passed
    // by reference.
    while (!dialogs.ExecuteOpen(dialog)) {
        if (dialogs.SystemMessageBox(kCancelQuestion, kCaption, MessageIcon::Information, MessageButtons::YesNo) ==
            Answer::Yes) {
            return false;
        }
    }
    return true;
}

// paths.ipl is never rewritten without a backup: a cancelled dialog is asked about, and a backup
// that would be paths.ipl itself is turned down.
bool ChooseBackupFile(Dialogs& dialogs, FileDialogSpec& dialog, const QString& pathsName) {
    for (;;) {
        if (dialogs.ExecuteSave(dialog)) {
            // The check has to come before anything is written: the backup is saved first and the
            // new lines second, so with one file behind both names the second write would destroy
            // the only copy of the old lines.
            if (!BackupWouldReplace(ToPath(pathsName), ToPath(dialog.fileName))) return true;
            ShowError(dialogs, kBackupIsPaths);
            // The user has not cancelled here, so the save dialog returns without the question
            // below.
            continue;
        }
        // Yes leads back to the save dialog; No or closing the box ends the fitting while image
        // and files are still untouched.
        if (dialogs.SystemMessageBox(kBackupRequired, kCaption, MessageIcon::Question, MessageButtons::YesNo) !=
            Answer::Yes) {
            return false;
        }
    }
}

}  // namespace

bool MainWindow::FitPaths() {
    if (dialogs_.SystemMessageBox(kProcessQuestion, kCaption, MessageIcon::Question, MessageButtons::YesNo) !=
        Answer::Yes) {
        return NotAdjusted(dialogs_);
    }
    // The dialog keeps its last path and would propose it again, so the name is emptied and the
    // folder is taken from the start window's file instead.
    VCPathsOpenDialog.fileName.clear();
    VCPathsOpenDialog.initialDir = NativeFolderOf(startWindow_.VCOpenDialog.fileName);
    if (!ChoosePathsFile(dialogs_, VCPathsOpenDialog)) return NotAdjusted(dialogs_);
    const QString pathsName = VCPathsOpenDialog.fileName;

    // These bytes are what the backup receives, whatever the rescaling makes of them.
    std::vector<std::uint8_t> original;
    // Reading before the backup is chosen means an unreadable file ends the fitting without
    // further questions.
    if (const FileResult read = ReadWholeFile(ToPath(pathsName), original); !read) {
        ShowError(dialogs_,
                  "ERROR: " + pathsName + " could not be read!\n" + FromStd(read.error) + "\n\nNothing was changed.");
        return false;
    }
    // Catches a file of zero bytes or one whose first byte is NUL, before the user is asked for a
    // backup and before the image is changed.
    if (!HasPathLines(original)) {
        ShowError(dialogs_, FromStd(std::string(kNoPathLinesMessage)));
        return false;
    }

    VCPathsBackupDialog.initialDir = NativeFolderOf(pathsName);
    if (!ChooseBackupFile(dialogs_, VCPathsBackupDialog, pathsName)) return NotAdjusted(dialogs_);

    // The new multiplier goes into the image even when a line stops the rescaling.
    const PathsFit fit = FitPathsToImage(image_, original, kPathsDecimalSeparator);
    // Shown before the outcome is tested, because a fit that stops here has its explanation in
    // these messages.
    for (const PathsMessage& message : fit.messages) Show(dialogs_, message);
    // After SyntaxError, NoLines or Refused neither file is written, even though a backup name has
    // been chosen.
    if (fit.outcome != PathsOutcome::Fitted) return false;

    const QString backupName = VCPathsBackupDialog.fileName;
    // Must succeed before paths.ipl is opened for writing; on failure the function leaves with
    // that file as it was read.
    if (const FileResult backup = WriteWholeFile(ToPath(backupName), original, fileOps_); !backup) {
        // Only the Damaged state adds the warning; for other failures the text stays empty and the
        // message closes up around it.
        const QString damaged = backup.state == FileState::Damaged
                                    ? "\nThe backup file " + backupName + " is damaged: do not rely on it."
                                    : QString();
        ShowError(dialogs_, "ERROR: The backup could not be written!\n" + FromStd(PlainCauseSentence(backup)) +
                                damaged + "\n\nNothing was written: " + pathsName + " is unchanged.");
        return false;
    }
    if (const FileResult paths = WriteWholeFile(ToPath(pathsName), fit.bytes, fileOps_); !paths) {
        // By now the backup is complete, so both texts can name it: as the source to restore from
        // when the old lines could not be put back, otherwise just as a copy that exists.
        const QString state = paths.state == FileState::Damaged
                                  ? "The file is damaged: writing its old lines back failed too. Restore it from "
                                    "its backup " +
                                        backupName + "."
                                  : "The file is unchanged; its backup is " + backupName + ".";
        ShowError(dialogs_, "ERROR: " + pathsName + " could not be written!\n" + FromStd(PlainCauseSentence(paths)) +
                                "\n\n" + state);
        return false;
    }
    dialogs_.MessageDlg(kPathsUpdated, MessageType::Information, MessageButtons::Ok, {});
    return true;
}

}  // namespace quindle::gui
