// The start window Form1: the application's main form, whose one button opens the executable.
// It also keeps the open and backup dialogs: the open dialog's file name is the path of the
// opened executable for the rest of the run.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "gui/dialogs.h"
#include "gui/event_guard.h"

namespace quindle::gui {

class TForm2;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(EventGuard& guard);

    // The main window that opening fills; TForm2 attaches itself when it is created.
    void SetMainWindow(TForm2* mainWindow) { mainWindow_ = mainWindow; }

    void VCOpenClick(QObject* sender);

    QPushButton* VCOpen;
    QLabel* VCOpenLabel;
    QLabel* StaticText1;
    FileDialogSpec VCOpenDialog;
    FileDialogSpec VCBackupDialog;

protected:
    // Form1 is the main form: closing it ends the application.
    void closeEvent(QCloseEvent* event) override;

private:
    EventGuard& guard_;
    TForm2* mainWindow_ = nullptr;
};

}  // namespace quindle::gui
