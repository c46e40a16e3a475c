// The GUI tests run on the real widgets, headless: one QApplication on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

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
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    qtDefaultHandler = qInstallMessageHandler(QuietOffscreen);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(quindle::gui::kApplicationTitle));
    QApplication::setQuitOnLastWindowClosed(false);
    return RUN_ALL_TESTS();
}
