// The main window and a game folder's needs: the fields short of what the executable's folder
// needs are marked at the open, with the need in their tooltip; a dropped game folder or limits
// profile fills the fields it covers with the further out of their value and the need.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "gui_fixture.h"
#include "patches/map_limits.h"
#include "support/game_folder_builder.h"

namespace quindle::gui::test {
namespace {

using quindle::test::BuildStockImage;
using quindle::test::GameFolderBuilder;

// A mod that needs IDs, TXDs and an east bound beyond the game's own values.
void WriteMod(const std::filesystem::path& folder) {
    // 1400 models with IDs 100 to 1499, each with a texture name of its own: 1400, plus towertxd
    // below, plus the game's own 8 make the 1409 the tests expect.
    std::string ide = "objs\n";
    for (int i = 0; i < 1400; ++i)
        ide += std::to_string(100 + i) + ", m" + std::to_string(i) + ", t" + std::to_string(i) + ", 0\n";
    // The tower alone sets the ID need: ID 8000 takes 8001 numbers, counted from 0. Placed at x =
    // 2500 in mod.ipl, it also sets the east bound of 2600, while y = 0 leaves the north bound at
    // its value.
    ide += "8000, tower, towertxd, 1, 300, 0\nend\n";
    GameFolderBuilder(folder)
        .File("data/gta_vc.dat", "IDE data\\maps\\mod.ide\r\nIPL data\\maps\\mod.ipl\r\n")
        .File("data/maps/mod.ide", ide)
        .File("data/maps/mod.ipl", "inst\n8000, tower, 2500, 0, 5, 1, 1, 1, 0, 0, 0, 1\nend\n")
        .Directory("models/gta3.dir", {"generic.txd"});
}

// The tooltip stands for the whole mark; the first test checks once that the background colour
// differs as well.
bool Marked(const LabeledEdit* field) { return !field->toolTip().isEmpty(); }

// Plays a drag of one path onto the window. A failed ASSERT in here leaves this function and not
// the calling test.
void Drop(QWidget& window, const std::filesystem::path& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(ToQString(path))});
    const QPointF at(50, 50);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    // Runs work the drop may have queued, so the callers see its outcome as soon as this returns.
    QCoreApplication::processEvents();
}

using GameFolderTest = GuiTest;

TEST_F(GameFolderTest, FieldsShortOfTheFoldersNeedAreMarkedAtTheOpen) {
    // The mod must be there before the open, since the folder's needs are worked out at that
    // point.
    WriteMod(dir.path());
    Open(WriteExe(BuildStockImage()));
    ASSERT_TRUE(mainWindow->isVisible());
    EXPECT_TRUE(Marked(Field("IDs")));
    EXPECT_EQ(Field("IDs")->toolTip(), "This game folder needs 8001 (ID numbers).");
    EXPECT_TRUE(Marked(Field("TXDs")));  // 1409 names: the game's own 8 among them
    EXPECT_TRUE(Marked(Field("EastBound")));
    EXPECT_EQ(Field("EastBound")->toolTip(), "This game folder needs 2600 (east bound).");
    // IDEs serves as the unmarked field: the mod has 1401 entries, and the stock value is 3885.
    EXPECT_NE(Field("IDs")->palette().color(QPalette::Base), Field("IDEs")->palette().color(QPalette::Base));
    for (const LabeledEdit* ok :
         {Field("IDEs"), Field("NorthBound"), Field("WestBound"), Field("StrMem"), Field("IPLStatic")}) {
        EXPECT_FALSE(Marked(ok)) << ok->objectName().toStdString();
    }
    EXPECT_EQ(dialogs.kinds(), std::vector<DialogKind>{DialogKind::Open}) << "the open says nothing of the folder";
}

TEST_F(GameFolderTest, AnExecutableOutsideAGameFolderMarksNothing) {
    OpenStock();
    for (const LimitRow& row : kLimitTable) {
        EXPECT_FALSE(Marked(mainWindow->findChild<LabeledEdit*>(row.control))) << row.control;
    }
}

TEST_F(GameFolderTest, ADroppedFolderFillsTheFieldsItNeedsAndKeepsTheOthers) {
    OpenStock();
    Field("IDEs")->setText("5000");  // further out than the folder needs: kept
    // A folder of its own below the executable's, so the needs come in with the drop and not with
    // the open.
    const std::filesystem::path mod = dir / "mod";
    WriteMod(mod);
    Drop(*mainWindow, mod);
    EXPECT_EQ(Field("IDs")->text(), "8001");
    EXPECT_EQ(Field("TXDs")->text(), "1409");
    EXPECT_EQ(Field("EastBound")->text(), "2600");
    EXPECT_EQ(Field("IDEs")->text(), "5000");
    EXPECT_EQ(Field("NorthBound")->text(), "2000");
    EXPECT_FALSE(Marked(Field("IDs"))) << "filled, so no longer short";
    EXPECT_TRUE(mainWindow->UpdateBounds->isEnabled()) << "as if typed: the update is the user's";
    // The image still has 6500 while the field shows 8001: the drop changes the text in the
    // window, not the executable.
    EXPECT_EQ(ReadIdLimits(image).ids, 6500) << "nothing applied";
}

TEST_F(GameFolderTest, ADroppedProfileFillsTheFieldsItGives) {
    OpenStock();
    // Above the profile's 400, so it stays. For the west bound further out means more negative,
    // which is why -3000.5 is taken.
    Field("Tobjs")->setText("500");
    const std::filesystem::path profile = dir / "mod.json";
    GameFolderBuilder(dir.path())
        .File("mod.json", R"({"map": {"ide": 9000, "tobj": 400}, "streaming_mb": 256, "bounds": {"west": -3000.5}})");
    Drop(*mainWindow, profile);
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_EQ(Field("IDEs")->text(), "9000");
    EXPECT_EQ(Field("Tobjs")->text(), "500") << "a value further in is not taken";
    EXPECT_EQ(Field("StrMem")->text(), "256");
    EXPECT_EQ(Field("WestBound")->text(), "-3000.5");
}

TEST_F(GameFolderTest, AFaultyDropIsToldAndChangesNothing) {
    OpenStock();
    GameFolderBuilder(dir.path())
        .File("bad.json", "{\"map\": {\"ide\": 1}}")
        .File("broken/data/gta_vc.dat", "IDE none.ide\n");
    for (const auto& path : {dir / "bad.json", dir / "broken"}) {
        SCOPED_TRACE(path.string());
        dialogs.Clear();
        Drop(*mainWindow, path);
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_EQ(dialogs.calls()[0].kind, DialogKind::MessageDlg);
        EXPECT_EQ(Field("IDEs")->text(), "3885");
    }
}

QLabel* FolderStatus(const MainWindow& window) { return window.findChild<QLabel*>("folderStatus"); }

// A limit no setting raises, gone past, is said under the groups at the open; nothing is said of
// a folder whose mods fit.
TEST_F(GameFolderTest, AFixedLimitGonePastIsSaidUnderTheGroups) {
    WriteMod(dir.path());
    std::string cars = "cars\n";
    // IDs 9000 to 9110 are 111 vehicles, one more than the limit of 110 in the message.
    for (int i = 0; i < 111; ++i) cars += std::to_string(9000 + i) + ", car" + std::to_string(i) + ", cartxd\n";
    GameFolderBuilder(dir.path())
        .File("data/gta_vc.dat", "IDE data\\maps\\mod.ide\r\nIDE data\\maps\\cars.ide\r\nIPL data\\maps\\mod.ipl\r\n")
        .File("data/maps/cars.ide", cars + "end\n");
    Open(WriteExe(BuildStockImage()));
    ASSERT_TRUE(mainWindow->isVisible());
    ASSERT_NE(FolderStatus(*mainWindow), nullptr);
    EXPECT_TRUE(FolderStatus(*mainWindow)->isVisible());
    EXPECT_EQ(FolderStatus(*mainWindow)->text(),
              "The mods go past limits no setting raises, and the game will crash: vehicle models 111 of 110.");
    EXPECT_TRUE(Marked(Field("IDs"))) << "the fields are marked all the same";
}

TEST_F(GameFolderTest, AFolderWhoseModsFitSaysNothing) {
    WriteMod(dir.path());
    Open(WriteExe(BuildStockImage()));
    ASSERT_TRUE(mainWindow->isVisible());
    // The mod's IDs still exceed the stock value here, but a setting can raise them, so the status
    // line stays hidden.
    EXPECT_FALSE(FolderStatus(*mainWindow)->isVisible());
}

// A listed name that is a folder, a pipe or a file larger than the game can load: the open neither
// hangs nor fails; the window says why the folder's data could not be read.
TEST_F(GameFolderTest, AFolderThatCannotBeReadIsSaidAndTheOpenGoesOn) {
    const std::filesystem::path listed = dir / "data" / "maps" / "mod.ipl";
    std::vector<std::pair<const char*, std::function<void()>>> kinds = {
        {"a folder", [&] { std::filesystem::create_directories(listed); }}};
#ifndef _WIN32
    // Opening a pipe for reading normally waits for a writer, and none exists here, so a plain
    // open would hang the window.
    kinds.emplace_back("a pipe", [&] { ASSERT_EQ(::mkfifo(listed.c_str(), 0600), 0); });
    kinds.emplace_back("a 40 GB sparse file", [&] {
        quindle::test::WriteFileBytes(listed, {});
        // 40 << 30 is 42,949,672,960 bytes, too large for a 32-bit int, hence the wider type. A
        // file system with sparse files stores almost nothing for it.
        std::filesystem::resize_file(listed, std::uintmax_t{40} << 30);
    });
#endif
    for (const auto& [what, make] : kinds) {
        SCOPED_TRACE(what);
        // The pipe or folder of the last round has to go before WriteMod, which writes a regular
        // file to this name; the second removal then clears that file for make().
        std::filesystem::remove_all(listed);
        WriteMod(dir.path());
        std::filesystem::remove_all(listed);
        make();
        // A new window for each round, so marks and status text from the last one cannot satisfy
        // the checks. It needs its separator set again.
        mainWindow = std::make_unique<MainWindow>(*startWindow, image, dialogs, guard, fileOps);
        mainWindow->SetDecimalSeparator('.');
        startWindow->show();
        dialogs.Clear();
        Open(WriteExe(BuildStockImage()));
        ASSERT_TRUE(mainWindow->isVisible());
        EXPECT_EQ(dialogs.kinds(), std::vector<DialogKind>{DialogKind::Open});
        const QString status = FolderStatus(*mainWindow)->text();
        EXPECT_TRUE(status.startsWith("This folder's data could not be read: cannot read ")) << status.toStdString();
        EXPECT_TRUE(status.contains(ToQString(listed))) << status.toStdString();
        EXPECT_TRUE(FolderStatus(*mainWindow)->isVisible());
        // mod.ide alone would call for 8001 IDs, but a folder that cannot be read in full leaves
        // the field unmarked.
        EXPECT_FALSE(Marked(Field("IDs")));
    }
}

}  // namespace
}  // namespace quindle::gui::test
