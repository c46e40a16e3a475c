// What desktop users do besides the open button: a file named on the command line or dropped on
// the start window, Enter on a focused button, and a game folder whose name is in any script.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>

#include "gamedata/paths_ipl.h"
#include "gui/form_layout.h"
#include "gui/path_names.h"
#include "gui_fixture.h"
#include "patches/bounds.h"
#include "support/paths_samples.h"
#include "support/run_process.h"

namespace quindle::gui::test {
namespace {

using quindle::test::BuildStockImage;
using quindle::test::ReadFileBytes;
using quindle::test::WriteFileBytes;

const QString kCannotOpen =
    "ERROR: File can't be opened!\nIf gta-vc.exe is set to read-only, u hella sux!\nRight-click the file and uncheck "
    "it!";

// Lets the events queued by the open (the arguments and the drop open after the current event).
void RunQueuedEvents() { QCoreApplication::processEvents(); }

std::unique_ptr<QMimeData> UrlsData(const QList<QUrl>& urls) {
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

QUrl FileUrl(const std::filesystem::path& path) { return QUrl::fromLocalFile(ToQString(path)); }

// Drags `data` over `window` and drops it there; true when the window took the drag.
bool DragAndDrop(QWidget& window, const QMimeData& data) {
    const QPointF at(50, 50);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    RunQueuedEvents();
    return true;
}

using GivenFileTest = GuiTest;

TEST_F(GivenFileTest, TheCommandLinesFileIsOpenedWithoutTheDialog) {
    const auto exe = WriteExe(BuildStockImage());
    OpenFileFromArguments(*startWindow, {"quindle", ToQString(exe), "ignored.exe"});
    EXPECT_TRUE(startWindow->isVisible()) << "opened only once the event loop runs";
    RunQueuedEvents();

    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_FALSE(startWindow->isVisible());
    EXPECT_EQ(startWindow->VCOpenDialog.fileName, ToQString(exe));
    EXPECT_EQ(Field("IDEs")->text(), "3885");
}

// A relative name is the user's current folder's file, kept as the system writes full names.
TEST_F(GivenFileTest, ARelativeNameBecomesTheFullName) {
    const auto exe = WriteExe(BuildStockImage());
    std::filesystem::current_path(dir.path());
    OpenFileFromArguments(*startWindow, {"quindle", "gta-vc.exe"});
    RunQueuedEvents();
    ASSERT_TRUE(mainWindow->isVisible());
    EXPECT_EQ(startWindow->VCOpenDialog.fileName, NativeName(ToQString(std::filesystem::canonical(exe))));
}

// As Qt programs do: --help and --version print and end the program, an unknown option is
// refused; the program opens no window for any of them. (A Windows program without a console
// shows them in a message box instead, so this runs the Linux build.)
TEST(CommandLine, HelpAndVersionPrintAndEndTheProgram) {
#ifdef _WIN32
    GTEST_SKIP() << "shown in a message box on Windows";
#else
    const auto help = quindle::test::RunProcess(QUINDLE_GUI_PATH, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("[gta-vc.exe]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;

    const auto version = quindle::test::RunProcess(QUINDLE_GUI_PATH, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "quindle " QUINDLE_PROJECT_VERSION "\n");

    const auto unknown = quindle::test::RunProcess(QUINDLE_GUI_PATH, {"--no-such-option"});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("quindle: Unknown option 'no-such-option'."), std::string::npos) << unknown.err;
#endif
}

TEST_F(GivenFileTest, NoArgumentOpensNothing) {
    OpenFileFromArguments(*startWindow, {"quindle"});
    RunQueuedEvents();
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_TRUE(startWindow->isVisible());
}

// A given name that leads to no file, or to no executable, is told to the user (the name and the
// cause, as quindle-cli says them; the designed read-only message is for files that are there),
// and the start window stays up for another try, which then works.
TEST_F(GivenFileTest, ANameThatCannotBeOpenedLeavesTheStartWindowUp) {
    const auto folder = dir / "a folder";
    std::filesystem::create_directory(folder);
    const struct {
        const char* what;
        std::filesystem::path path;
        std::vector<std::uint8_t> bytes;
        bool write;
    } cases[] = {
        {"missing file", dir / "bad.exe", {}, false},
        {"a folder", folder, {}, false},
        {"not an executable", dir / "bad.exe", {'M', 'Z', 0, 0}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.Clear();
        if (c.write) WriteFileBytes(c.path, c.bytes);
        OpenFileFromArguments(*startWindow, {"quindle", ToQString(c.path)});
        RunQueuedEvents();
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_EQ(dialogs.calls()[0].kind, DialogKind::Message);
        EXPECT_NE(dialogs.calls()[0].text, kCannotOpen);
        if (!c.write) {
            EXPECT_EQ(dialogs.calls()[0].text, CannotReadMessage(NativeName(ToQString(c.path)), c.path));
        }
        EXPECT_TRUE(startWindow->isVisible());
        EXPECT_FALSE(mainWindow->isVisible());
        EXPECT_FALSE(exitCode);
    }
    dialogs.Clear();
    Open(WriteExe(BuildStockImage()));
    EXPECT_TRUE(mainWindow->isVisible());
}

// A dropped name is told the same way.
TEST_F(GivenFileTest, ADroppedFolderOrVanishedFileIsNamedWithItsCause) {
    const auto folder = dir / "maps";
    std::filesystem::create_directory(folder);
    for (const auto& path : {folder, dir / "gone.exe"}) {
        SCOPED_TRACE(path.string());
        dialogs.Clear();
        const auto data = UrlsData({FileUrl(path)});
        ASSERT_TRUE(DragAndDrop(*startWindow, *data));
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_EQ(dialogs.calls()[0].text, CannotReadMessage(NativeName(ToQString(path)), path));
        EXPECT_TRUE(startWindow->isVisible());
    }
}

TEST_F(GivenFileTest, AFileDroppedOnTheStartWindowIsOpened) {
    const auto exe = WriteExe(BuildStockImage());
    const auto data = UrlsData({FileUrl(exe)});
    ASSERT_TRUE(DragAndDrop(*startWindow, *data));
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_EQ(startWindow->VCOpenDialog.fileName, ToQString(exe));
}

// Only one local file is taken: anything else is refused while it is dragged, before any open.
TEST_F(GivenFileTest, TheStartWindowRefusesOtherDrags) {
    const auto exe = WriteExe(BuildStockImage());
    const auto other = WriteExe(BuildStockImage(), "other.exe");
    const std::pair<const char*, QList<QUrl>> cases[] = {
        {"two files", {FileUrl(exe), FileUrl(other)}},
        {"a web address", {QUrl("https://example.org/gta-vc.exe")}},
        {"no file", {}},
    };
    for (const auto& [what, urls] : cases) {
        SCOPED_TRACE(what);
        const auto data = UrlsData(urls);
        EXPECT_FALSE(DragAndDrop(*startWindow, *data));
    }
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_TRUE(startWindow->isVisible());
}

// The main window takes a game folder or a limits profile (game_folder_test.cpp), never a
// second executable: one open per run.
TEST_F(GivenFileTest, TheMainWindowTakesNoExecutable) {
    OpenStock();
    const auto data = UrlsData({FileUrl(WriteExe(BuildStockImage(), "other.exe"))});
    EXPECT_FALSE(DragAndDrop(*mainWindow, *data));
    EXPECT_EQ(startWindow->VCOpenDialog.fileName, ToQString(dir / "gta-vc.exe"));
}

// Enter and the keypad's Enter click the focused button as Space does; a held key clicks once.
TEST(EnterOnButtons, ClickTheFocusedButton) {
    const struct {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        int clicks;
    } cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, false, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 1},
        {"Enter held down", Qt::Key_Return, Qt::NoModifier, true, 0},
        {"another key", Qt::Key_A, Qt::NoModifier, false, 0},
    };
    QWidget window;
    QPushButton* button = MakeButton(&window, "Button", "Go", {0, 0, 80, 24});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int clicks = 0;
        const auto connection = QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, {}, c.autoRepeat);
        QCoreApplication::sendEvent(button, &press);
        QObject::disconnect(connection);
        EXPECT_EQ(clicks, c.clicks);
    }
    button->setEnabled(false);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &press);
    EXPECT_EQ(clicks, 0) << "a disabled button";
}

using EnterInWindowsTest = GuiTest;

// The real buttons of both windows take Enter; an edit field does not turn it into a click.
TEST_F(EnterInWindowsTest, BothWindowsButtonsAndNotTheirFields) {
    const auto press = [](QWidget* target) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &key);
    };
    dialogs.Confirm(ToQString(WriteExe(BuildStockImage())));
    press(startWindow->VCOpen);
    ASSERT_TRUE(mainWindow->isVisible()) << "Enter on the open button opened";

    dialogs.Clear();
    press(mainWindow->IDEInfo);
    EXPECT_EQ(dialogs.kinds(), std::vector<DialogKind>{DialogKind::AppMessageBox});

    dialogs.Clear();
    Field("NorthBound")->setText("4000");
    press(Field("NorthBound"));
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_EQ(Field("NorthBound")->text(), "4000");
}

// A game folder named in Cyrillic, CJK and accented Latin letters at once: outside any one
// Windows code page. Open by argument, update the boundaries, fit paths.ipl, save with a backup.
TEST_F(GuiTest, AGameFolderInAnyScriptWorksThroughTheWindows) {
    const auto game = dir.path() / PathFromUtf8("Игры \xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 Café Ñandú");
    std::filesystem::create_directories(game / "data" / "maps");
    const auto exe = game / "gta-vc.exe";
    const auto backup = game / PathFromUtf8("копия.bak");
    const auto paths = game / "data" / "maps" / "paths.ipl";
    const auto pathsBackup = game / "data" / "maps" / PathFromUtf8("paths-старый.bak");
    const std::vector<std::uint8_t> stock = BuildStockImage();
    WriteFileBytes(exe, stock);
    const std::string_view samplePaths = quindle::test::kSamplePaths;
    WriteFileBytes(paths, std::vector<std::uint8_t>(samplePaths.begin(), samplePaths.end()));

    OpenFileFromArguments(*startWindow, {"quindle", ToQString(exe)});
    RunQueuedEvents();
    ASSERT_TRUE(mainWindow->isVisible()) << "opened";
    EXPECT_EQ(startWindow->VCOpenDialog.fileName, ToQString(exe));

    // The boundaries of a world of extent 8000, then the paths fitted to them.
    Field("NorthBound")->setText("4000");
    Field("SouthBound")->setText("-4000");
    Field("EastBound")->setText("3000");
    Field("WestBound")->setText("-3000");
    Field("HeightBound")->setText("500");
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(paths));
    dialogs.Confirm(ToQString(pathsBackup));
    mainWindow->UpdateBounds->click();
    ASSERT_EQ(dialogs.calls().size(), 5u);
    EXPECT_EQ(dialogs.calls()[2].dialogSettings.initialDir, ToQString(game));
    EXPECT_EQ(dialogs.calls()[3].dialogSettings.initialDir, ToQString(game / "data" / "maps"));
    EXPECT_EQ(dialogs.calls()[4].kind, DialogKind::MessageDlg);
    const std::string_view fitted = quindle::test::kSamplePathsAt8000;
    EXPECT_EQ(ReadFileBytes(paths), std::vector<std::uint8_t>(fitted.begin(), fitted.end()));
    EXPECT_EQ(ReadFileBytes(pathsBackup), std::vector<std::uint8_t>(samplePaths.begin(), samplePaths.end()));

    dialogs.Clear();
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(backup));
    mainWindow->Save->click();
    ASSERT_EQ(dialogs.kinds(),
              (std::vector<DialogKind>{DialogKind::MessageDlg, DialogKind::Save, DialogKind::Message}));
    EXPECT_EQ(dialogs.calls()[2].text, "Save was successful!");
    EXPECT_EQ(ReadFileBytes(backup), stock);
    EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
    EXPECT_EQ(ReadBounds(image)->north, 4000.0f);
}

}  // namespace
}  // namespace quindle::gui::test
