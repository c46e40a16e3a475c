// quindle: the two windows over the core library.
#include <QApplication>
#include <QCommandLineParser>
#include <exception>

#include "gui/event_guard.h"
#include "gui/main_window.h"
#include "gui/qt_dialogs.h"
#include "gui/start_window.h"
#include "pe/image.h"

int main(int argc, char** argv) {
    using namespace quindle::gui;
    QApplication app(argc, argv);
    {
        // --help and --version print and end the program, an unknown option is refused, all
        // under the program's own name; the windows' messages carry the application title.
        QApplication::setApplicationName(QStringLiteral("quindle"));
        QApplication::setApplicationVersion(QStringLiteral(QUINDLE_VERSION));
        QCommandLineParser parser;
        DescribeCommandLine(parser);
        parser.process(app);
    }
    QApplication::setApplicationName(QString::fromUtf8(kApplicationTitle));
    // The windows decide when the program ends: closing the start window before an open, or
    // the main window after its close question (the start window is hidden by then).
    QApplication::setQuitOnLastWindowClosed(false);

    QtDialogs dialogs;
    try {
        EventGuard guard(dialogs, [](int exitCode) { QCoreApplication::exit(exitCode); });
        quindle::ExecutableImage image;
        StartWindow startWindow(guard);
        MainWindow mainWindow(startWindow, image, dialogs, guard);
        startWindow.show();
        OpenFileFromArguments(startWindow, QCoreApplication::arguments());
        return QApplication::exec();
    } catch (const std::exception& error) {
        dialogs.MessageDlg(QString::fromStdString(error.what()), MessageType::Error, MessageButtons::Ok,
                           QString::fromUtf8(kApplicationTitle));
    } catch (...) {
        dialogs.MessageDlg({}, MessageType::Error, MessageButtons::Ok, QString::fromUtf8(kApplicationTitle));
    }
    return kExitFatal;
}
