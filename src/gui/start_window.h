// The start window (object name Form1): the application's main form, whose one button opens the executable.
// It also keeps the open and backup dialogs: the open dialog's file name is the path of the
// opened executable for the rest of the run.
#pragma once

#include <QCommandLineParser>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "gui/dialogs.h"
#include "gui/event_guard.h"

namespace quindle::gui {

class MainWindow;

class StartWindow : public QWidget {
    Q_OBJECT

public:
    explicit StartWindow(EventGuard& guard);

    // The main window that opening fills; it attaches itself when it is created.
    void SetMainWindow(MainWindow* mainWindow) { mainWindow_ = mainWindow; }

    // "Open gta-vc.exe": the open dialog, then the open.
    void ChooseExecutable();
    // Opens a file named on the command line or dropped on this window, as the button's dialog
    // would have: the same checks, the same messages.
    void OpenGivenFile(const QString& name);

    QPushButton* VCOpen;
    QLabel* VCOpenLabel;
    QLabel* StaticText1;
    FileDialogSpec VCOpenDialog;
    FileDialogSpec VCBackupDialog;

protected:
    // Form1 is the main form: closing it ends the application.
    void closeEvent(QCloseEvent* event) override;
    // One local file dropped here is opened. The main window takes no drops: one open per run.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    EventGuard& guard_;
    MainWindow* mainWindow_ = nullptr;
};

// The program's command line: `quindle [gta-vc.exe]`, with Qt's --help and --version.
void DescribeCommandLine(QCommandLineParser& parser);

// The program's arguments (Qt's own list, wide on Windows), read as DescribeCommandLine says: a
// file given after the program's name, as a shortcut or a drop on the program's icon passes it,
// is opened once the event loop runs. Further arguments are ignored.
void OpenFileFromArguments(StartWindow& startWindow, const QStringList& arguments);

}  // namespace quindle::gui
