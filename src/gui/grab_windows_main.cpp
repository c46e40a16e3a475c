// quindle-grab-windows EXE FOLDER: draws the start window, opens EXE through the real open flow
// and draws the main window, as start_window.png and main_window.png in FOLDER (the pictures of
// the README). Only the open dialog is answered by the program; everything else is real.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <string>

#include "gui/event_guard.h"
#include "gui/main_window.h"
#include "gui/qt_dialogs.h"
#include "gui/start_window.h"
#include "pe/image.h"

namespace {

class OpenTheGivenFile : public quindle::gui::QtDialogs {
public:
    explicit OpenTheGivenFile(QString path) : path_(std::move(path)) {}
    bool ExecuteOpen(quindle::gui::FileDialogSpec& dialogSettings) override {
        dialogSettings.fileName = path_;
        return true;
    }

private:
    QString path_;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace quindle::gui;
    constexpr char kUsage[] = "usage: quindle-grab-windows EXE FOLDER\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Without a screen unless a platform is named (the Windows pictures use the real one).
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));

    // Qt's own arguments: on Windows they come from the wide command line, so any name arrives.
    const QStringList arguments = QCoreApplication::arguments();
    OpenTheGivenFile dialogs(QDir::toNativeSeparators(QDir(arguments.at(1)).absolutePath()));
    const QDir folder(arguments.at(2));
    EventGuard guard(dialogs, [](int) {});
    quindle::ExecutableImage image;
    StartWindow startWindow(guard);
    MainWindow mainWindow(startWindow, image, dialogs, guard);

    startWindow.show();
    QApplication::processEvents();
    if (!startWindow.grab().save(folder.filePath("start_window.png"))) return 1;
    startWindow.VCOpen->click();
    QApplication::processEvents();
    if (!mainWindow.isVisible() || !mainWindow.grab().save(folder.filePath("main_window.png"))) return 1;
    return 0;
}
