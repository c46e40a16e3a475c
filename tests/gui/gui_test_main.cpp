// The GUI tests run on the real widgets, headless: one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>

#include "gui/dialogs.h"

namespace {

QtMessageHandler qtDefaultHandler = nullptr;

// The offscreen platform warns about every dialog it sizes; nothing the tests look at.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("This plugin does not support propagateSizeHints()")) return;
    qtDefaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef _WIN32
    // On Windows the offscreen platform reads fonts from one folder only: the system's, unless the
    // test run names another (under Wine it does).
    if (!qEnvironmentVariableIsSet("QT_QPA_FONTDIR")) qputenv("QT_QPA_FONTDIR", qgetenv("WINDIR") + "\\Fonts");
#endif
    ::testing::InitGoogleTest(&argc, argv);
    qtDefaultHandler = qInstallMessageHandler(QuietOffscreen);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(quindle::gui::kApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
