// Dialogs for GUI tests: records every call with what the user would see, and answers from a
// script. A question or file dialog that the test did not script fails the test and is answered
// with the safest choice (Cancel, not confirmed); answers left unused fail it too.
#pragma once

#include <deque>
#include <functional>
#include <ostream>
#include <vector>

#include <QStringList>

#include "gui/dialogs.h"

// gtest prints QStrings readably.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace quindle::gui::test {

enum class DialogKind { Message, MessageDlg, AppMessageBox, SystemMessageBox, Open, Save };

const char* DialogKindName(DialogKind kind);

struct DialogCall {
    DialogKind kind = DialogKind::Message;
    QString text;
    QString caption;                              // as passed; empty where the kind has a fixed or default caption
    MessageType type = MessageType::Information;  // MessageDlg
    MessageIcon icon = MessageIcon::None;         // SystemMessageBox
    MessageButtons buttons = MessageButtons::Ok;
    OwnButton ownButton;            // MessageDlg with a button of its own look; empty caption otherwise
    FileDialogSpec dialogSettings;  // Open and Save: the dialog as it was run
    QStringList refusals;           // Save: what the dialog said turning down names, in order
};

std::ostream& operator<<(std::ostream& out, const DialogCall& call);

class ScriptedDialogs : public Dialogs {
public:
    ~ScriptedDialogs() override;

    // The answer to the next MessageDlg or SystemMessageBox.
    void Answer(quindle::gui::Answer answer);
    // The next ExecuteOpen or ExecuteSave confirms this file name, or is cancelled. A save dialog
    // turns down a name as the real one does (FileDialogRefusal) and stays open for the next.
    void Confirm(const QString& fileName);
    void Cancel();
    // Runs while a dialog is "open", after the call is recorded (a test may change files then).
    std::function<void(const DialogCall&)> whileOpen;

    const std::vector<DialogCall>& calls() const { return calls_; }
    std::vector<DialogKind> kinds() const;
    void Clear() { calls_.clear(); }

    void ShowMessage(const QString& text) override;
    quindle::gui::Answer MessageDlg(const QString& text, MessageType type, MessageButtons buttons,
                                    const QString& caption) override;
    void MessageDlgOwnButton(const QString& text, MessageType type, const QString& caption,
                             const OwnButton& okButton) override;
    void ApplicationMessageBox(const QString& text, const QString& caption) override;
    quindle::gui::Answer SystemMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                                          MessageButtons buttons) override;
    bool ExecuteOpen(FileDialogSpec& dialogSettings) override;
    bool ExecuteSave(FileDialogSpec& dialogSettings) override;

private:
    struct Scripted {
        bool isFile = false;
        quindle::gui::Answer answer = quindle::gui::Answer::Cancel;
        bool confirmed = false;
        QString fileName;
    };
    void Record(DialogCall call);
    quindle::gui::Answer NextAnswer(const DialogCall& call);
    // Records a message that asks for a button and returns the button its script gives.
    quindle::gui::Answer RecordAnswered(const DialogCall& call);
    bool NextFile(const DialogCall& call, FileDialogSpec& dialogSettings);

    std::deque<Scripted> script_;
    std::vector<DialogCall> calls_;
};

}  // namespace quindle::gui::test
