/*
 * Builds the start window and leads each way of naming the executable to the main window: the
 * button goes to its open dialog, while a dropped file and a command-line argument meet in
 * OpenGivenFile. The work runs inside guard_.Run, and closing the window ends the application
 * through the same guard. SetMainWindow must be called first; until then a request to open does
 * nothing.
 */
#include "gui/start_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "gui/form_layout.h"
#include "gui/main_window.h"
#include "gui/path_names.h"

namespace quindle::gui {

StartWindow::StartWindow(EventGuard& guard) : guard_(guard) {
    setObjectName("Form1");
    setWindowTitle(kWindowCaption);
    PlaceWindow(this, 136, 416, 320, 529);
    // The window's font is bold; every visible control sets its own.
    setFont(FormFont(true));

    VCOpen = MakeButton(this, "VCOpen", "Open gta-vc.exe", {88, 176, 137, 33});
    VCOpen->setFont(FormFont(false));
    VCOpenLabel = MakeLabel(this, "VCOpenLabel", "Open your game executable...", {88, 216, 142, 13});
    VCOpenLabel->setFont(FormFont(false));
    FitLabel(VCOpenLabel);
    StaticText1 = MakeCreditLine(this, "StaticText1", {8, 472, 297, 18});
    setAcceptDrops(true);

    VCOpenDialog.filter = "gta-vc.exe|gta-vc.exe|All Executables (*.exe)|*.exe|All Files|*.*";
    VCOpenDialog.options = FileDialogOption::HideReadOnly | FileDialogOption::PathMustExist |
                           FileDialogOption::FileMustExist | FileDialogOption::NoReadOnlyReturn |
                           FileDialogOption::EnableSizing;
    VCBackupDialog.title = "Save Backup";
    VCBackupDialog.fileName = "gta-vc.bak";
    VCBackupDialog.filter = ".BAK Files|.bak|All Files|*.*";
    VCBackupDialog.options =
        FileDialogOption::OverwritePrompt | FileDialogOption::PathMustExist | FileDialogOption::EnableSizing;

    connect(VCOpen, &QPushButton::clicked, this, [this] { guard_.Run([this] { ChooseExecutable(); }); });
}

void StartWindow::ChooseExecutable() {
    if (mainWindow_ != nullptr) mainWindow_->OpenExecutable();
}

void StartWindow::OpenGivenFile(const QString& name) {
    if (mainWindow_ == nullptr || name.isEmpty()) return;
    // NativeName resolves a relative name against the current directory, so the path handed on no
    // longer depends on it.
    guard_.Run([this, name] { mainWindow_->OpenExecutableFile(NativeName(name)); });
}

void StartWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only after an accepted enter. Several files at once, or a URL that is not
    // local, are left unaccepted.
    if (!DraggedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void StartWindow::dropEvent(QDropEvent* event) {
    // Taken out now, because the mime data belongs to the drag and may be gone when the timer
    // fires.
    const QString name = DraggedFile(event->mimeData());
    if (name.isEmpty()) return;
    event->acceptProposedAction();
    // Opened after the drop has ended: the source of the drag is not kept waiting on dialogs.
    QTimer::singleShot(0, this, [this, name] { OpenGivenFile(name); });
}

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(QStringLiteral("Raises the hard-coded limits of the game executable gta-vc.exe."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("gta-vc.exe"), QStringLiteral("the game executable to open at start"),
                                 QStringLiteral("[gta-vc.exe]"));
}

void OpenFileFromArguments(StartWindow& startWindow, const QStringList& arguments) {
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    // Options Qt does not know were refused before the windows were made; here only the file counts.
    parser.parse(arguments);
    // parse() takes the first entry of the list as the program's name, so the arguments must come
    // in whole, with that name in front.
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty()) return;
    const QString& name = files.front();  // the lambda keeps its own copy
    // With the window as its context, the call is dropped if the window is destroyed first, so the
    // captured reference is not used after that.
    QTimer::singleShot(0, &startWindow, [&startWindow, name] { startWindow.OpenGivenFile(name); });
}

void StartWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    guard_.Terminate(kExitNormally);
}

}  // namespace quindle::gui
