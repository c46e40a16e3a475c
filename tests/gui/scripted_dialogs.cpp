/*
 * Stands in for the GUI's dialogs with one queue of scripted replies, in which button answers and
 * file choices share a single order. A call takes the front entry only if it is of the sort the
 * dialog needs, then is appended to the record and handed to the `whileOpen` hook before the reply
 * goes back to the caller. Tests must therefore script replies in the order the dialogs will
 * appear.
 */
#include "scripted_dialogs.h"

#include <gtest/gtest.h>

#include "gui/qt_dialogs.h"

namespace quindle::gui::test {

const char* DialogKindName(DialogKind kind) {
    switch (kind) {
        case DialogKind::Message: return "plain message";
        case DialogKind::MessageDlg: return "message dialog";
        case DialogKind::AppMessageBox: return "application message box";
        case DialogKind::SystemMessageBox: return "system message box";
        case DialogKind::Open: return "open dialog";
        case DialogKind::Save: return "save dialog";
    }
    return "?";
}

std::ostream& operator<<(std::ostream& out, const DialogCall& call) {
    out << DialogKindName(call.kind);
    if (call.kind == DialogKind::Open || call.kind == DialogKind::Save) {
        return out << " \"" << call.dialogSettings.title.toStdString() << "\" file \""
                   << call.dialogSettings.fileName.toStdString() << "\"";
    }
    return out << " caption \"" << call.caption.toStdString() << "\" text \"" << call.text.toStdString() << "\"";
}

// Clear() drops only the recorded calls, so replies scripted before it still count here.
ScriptedDialogs::~ScriptedDialogs() {
    for (const Scripted& left : script_) {
        ADD_FAILURE() << "a scripted " << (left.isFile ? "file dialog" : "answer") << " was never asked for";
    }
}

void ScriptedDialogs::Answer(quindle::gui::Answer answer) { script_.push_back({false, answer, false, {}}); }

void ScriptedDialogs::Confirm(const QString& fileName) {
    script_.push_back({true, quindle::gui::Answer::Ok, true, fileName});
}

void ScriptedDialogs::Cancel() { script_.push_back({true, quindle::gui::Answer::Cancel, false, {}}); }

std::vector<DialogKind> ScriptedDialogs::kinds() const {
    std::vector<DialogKind> result;
    for (const DialogCall& call : calls_) result.push_back(call.kind);
    return result;
}

// The hook gets this function's own copy, so it may call Clear() without invalidating its
// argument.
void ScriptedDialogs::Record(DialogCall call) {
    calls_.push_back(call);
    if (whileOpen) whileOpen(call);
}

// An entry of the wrong sort stays at the front: a question that meets a scripted Confirm() fails
// and gets Cancel, and the file name still waits for the next file dialog.
quindle::gui::Answer ScriptedDialogs::NextAnswer(const DialogCall& call) {
    if (script_.empty() || script_.front().isFile) {
        ADD_FAILURE() << "unscripted " << call;
        return quindle::gui::Answer::Cancel;
    }
    const quindle::gui::Answer answer = script_.front().answer;
    script_.pop_front();
    return answer;
}

quindle::gui::Answer ScriptedDialogs::RecordAnswered(const DialogCall& call) {
    // An OK-only dialog has nothing to choose: it needs no script.
    const quindle::gui::Answer answer =
        call.buttons == MessageButtons::Ok ? quindle::gui::Answer::Ok : NextAnswer(call);
    // The reply is already off the queue, so anything `whileOpen` scripts serves a later dialog,
    // not this one.
    Record(call);
    return answer;
}

bool ScriptedDialogs::NextFile(const DialogCall& call, FileDialogSpec& dialogSettings) {
    if (script_.empty() || !script_.front().isFile) {
        ADD_FAILURE() << "unscripted " << call;
        return false;
    }
    const Scripted next = script_.front();
    script_.pop_front();
    // A cancel leaves the caller's file name as it was.
    if (next.confirmed) dialogSettings.fileName = next.fileName;
    return next.confirmed;
}

void ScriptedDialogs::ShowMessage(const QString& text) {
    DialogCall call;
    call.kind = DialogKind::Message;
    call.text = text;
    Record(call);
}

quindle::gui::Answer ScriptedDialogs::MessageDlg(const QString& text, MessageType type, MessageButtons buttons,
                                                 const QString& caption) {
    DialogCall call;
    call.kind = DialogKind::MessageDlg;
    call.text = text;
    call.caption = caption;
    call.type = type;
    call.buttons = buttons;
    return RecordAnswered(call);
}

// Takes nothing from the script, and `buttons` keeps its default of Ok.
void ScriptedDialogs::MessageDlgOwnButton(const QString& text, MessageType type, const QString& caption,
                                          const OwnButton& okButton) {
    DialogCall call;
    call.kind = DialogKind::MessageDlg;
    call.text = text;
    call.caption = caption;
    call.type = type;
    call.ownButton = okButton;
    Record(call);
}

void ScriptedDialogs::ApplicationMessageBox(const QString& text, const QString& caption) {
    DialogCall call;
    call.kind = DialogKind::AppMessageBox;
    call.text = text;
    call.caption = caption;
    Record(call);
}

quindle::gui::Answer ScriptedDialogs::SystemMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                                                       MessageButtons buttons) {
    DialogCall call;
    call.kind = DialogKind::SystemMessageBox;
    call.text = text;
    call.caption = caption;
    call.icon = icon;
    call.buttons = buttons;
    return RecordAnswered(call);
}

bool ScriptedDialogs::ExecuteOpen(FileDialogSpec& dialogSettings) {
    DialogCall call;
    call.kind = DialogKind::Open;
    // Copied before NextFile() puts the chosen name in, so the record shows the name the dialog
    // proposed.
    call.dialogSettings = dialogSettings;
    const bool confirmed = NextFile(call, dialogSettings);
    Record(call);
    return confirmed;
}

bool ScriptedDialogs::ExecuteSave(FileDialogSpec& dialogSettings) {
    DialogCall call;
    call.kind = DialogKind::Save;
    call.dialogSettings = dialogSettings;
    // Each refused name uses up one entry: with two Confirm() calls, the first refused, both are
    // taken, but a single Save call with one refusal is recorded. A script that runs out ends the
    // loop, as NextFile() then fails the test and returns false.
    for (;;) {
        // A fresh copy for each try keeps a refused name out of the caller's settings and out of
        // the next check.
        FileDialogSpec tried = dialogSettings;
        const bool confirmed = NextFile(call, tried);
        if (confirmed) {
            if (const QString refusal = FileDialogRefusal(dialogSettings, tried.fileName); !refusal.isEmpty()) {
                call.refusals << refusal;
                continue;
            }
        }
        dialogSettings = tried;
        Record(call);
        return confirmed;
    }
}

}  // namespace quindle::gui::test
