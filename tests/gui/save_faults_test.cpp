// The save with a backup failing at every step of either write, the write in place failing at
// every step, what can happen to the executable between the open and the save (deleted,
// replaced, reached through a link), and the real conditions: a folder that takes no new file, a
// full disk.
#include <set>

#include "gui_fixture.h"
#include "support/failing_file_ops.h"
#include "support/real_faults.h"

namespace quindle::gui::test {
namespace {

namespace fs = std::filesystem;
using quindle::test::FailingFileOps;
using quindle::test::FailPlan;
using quindle::test::FailStep;
using quindle::test::ReadFileBytes;
using quindle::test::WriteFileBytes;

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

class SaveFaults : public GuiTest {
protected:
    void SetUp() override {
        exe = OpenStock();
        original = ReadFileBytes(exe);
    }
    // Save clicked, a backup asked for and named `backupPath`.
    void SaveWithBackup(const fs::path& backupPath) {
        dialogs.Clear();
        dialogs.Answer(Answer::Yes);
        dialogs.Confirm(ToQString(backupPath));
        mainWindow->Save->click();
    }
    bool SuccessShown() const {
        for (const DialogCall& call : dialogs.calls()) {
            if (call.text == "Save was successful!") return true;
        }
        return false;
    }

    fs::path exe;
    fs::path backup = dir / "gta-vc.bak";
    std::vector<std::uint8_t> original;
};

TEST_F(SaveFaults, EveryFailurePointOfBackupAndSaveLeavesTheExecutable) {
    FailingFileOps watch({});
    fileOps.target = &watch;
    SaveWithBackup(backup);
    ASSERT_TRUE(SuccessShown());
    ASSERT_EQ(ReadFileBytes(exe), image.ImageData());

    for (const FailPlan& plan : quindle::test::EveryFailurePoint(watch)) {
        SCOPED_TRACE(quindle::test::Describe(plan));
        WriteFileBytes(exe, original);
        fs::remove(backup);
        FailingFileOps ops(plan);
        fileOps.target = &ops;

        SaveWithBackup(backup);

        if (SuccessShown()) {
            // A failure the save survives (a check's or a read's close, a temporary file without
            // room and the file written in place instead): both files as a clean save leaves them.
            EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
            EXPECT_EQ(ReadFileBytes(backup), original);
            continue;
        }
        // The error is the last thing shown: the backup's own message or the can't-open one.
        ASSERT_EQ(dialogs.calls().size(), 3u);
        EXPECT_TRUE(dialogs.calls()[2].text.startsWith("ERROR: ")) << dialogs.calls()[2].text.toStdString();
        EXPECT_EQ(ReadFileBytes(exe), original);
        if (fs::exists(backup)) {
            EXPECT_EQ(ReadFileBytes(backup), original);
        }
        const auto names = Names(dir.path());
        EXPECT_TRUE(names == std::set<std::string>{"gta-vc.exe"} ||
                    names == (std::set<std::string>{"gta-vc.bak", "gta-vc.exe"}));
    }
}

// The executable's folder lets no file be made in it: every failure of the write in place leaves
// the executable as it was opened, says so, and leaves no stray file.
TEST_F(SaveFaults, EveryFailurePointOfAWriteInPlaceLeavesTheExecutable) {
    const FailPlan noTemporary{FailStep::Create, 0};
    FailingFileOps watch(noTemporary);
    fileOps.target = &watch;
    dialogs.Answer(Answer::No);
    mainWindow->Save->click();
    ASSERT_TRUE(SuccessShown());
    ASSERT_EQ(ReadFileBytes(exe), image.ImageData());

    for (const FailPlan& plan : quindle::test::EveryFailurePoint(watch)) {
        SCOPED_TRACE(quindle::test::Describe(plan));
        WriteFileBytes(exe, original);
        FailingFileOps ops(noTemporary, plan);
        fileOps.target = &ops;
        dialogs.Clear();
        dialogs.Answer(Answer::No);
        mainWindow->Save->click();

        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"gta-vc.exe"});
        if (SuccessShown()) {
            EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
            continue;
        }
        EXPECT_EQ(ReadFileBytes(exe), original);
        ASSERT_EQ(dialogs.calls().size(), 2u);
        const QString& text = dialogs.calls()[1].text;
        EXPECT_TRUE(text.startsWith("ERROR: File can't be opened!") ||
                    text.contains("The executable on disk is unchanged"))
            << text.toStdString();
    }
}

// A backup named in a folder that does not exist is turned down by the dialog itself, which
// stays open for another name; a folder removed after the dialog took the name stops the save.
TEST_F(SaveFaults, ABackupInAMissingFolderIsRefusedOrStopsTheSave) {
    const fs::path missing = dir / "missing" / "gta-vc.bak";
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(missing));
    dialogs.Confirm(ToQString(backup));
    mainWindow->Save->click();
    EXPECT_TRUE(SuccessShown());
    ASSERT_EQ(dialogs.calls()[1].refusals.size(), 1);
    EXPECT_TRUE(dialogs.calls()[1].refusals[0].contains("does not exist"))
        << dialogs.calls()[1].refusals[0].toStdString();
    EXPECT_EQ(ReadFileBytes(backup), original);

    const fs::path gone = dir / "gone" / "gta-vc.bak";
    fs::create_directory(dir / "gone");
    dialogs.whileOpen = [&](const DialogCall& call) {
        if (call.kind == DialogKind::Save) fs::remove(dir / "gone");
    };
    const auto saved = ReadFileBytes(exe);
    SaveWithBackup(gone);
    dialogs.whileOpen = nullptr;
    EXPECT_FALSE(SuccessShown());
    ASSERT_EQ(dialogs.kinds().back(), DialogKind::MessageDlg);
    EXPECT_TRUE(dialogs.calls().back().text.contains("The folder " + ToQString(dir / "gone") + " does not exist."))
        << dialogs.calls().back().text.toStdString();
    EXPECT_EQ(ReadFileBytes(exe), saved);
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"gta-vc.bak", "gta-vc.exe"}));
}

// The save creates a missing executable, as a save always did; but a backup of a file that is
// no longer there cannot be made, and then nothing is written.
TEST_F(SaveFaults, AnExecutableDeletedAfterTheOpen) {
    fs::remove(exe);
    SaveWithBackup(backup);
    EXPECT_FALSE(SuccessShown());
    EXPECT_TRUE(dialogs.calls().back().text.startsWith("ERROR: The backup could not be written!\nThe file " +
                                                       ToQString(exe) +
                                                       " is no longer there: it was removed or renamed since it "
                                                       "was opened."))
        << dialogs.calls().back().text.toStdString();
    EXPECT_TRUE(Names(dir.path()).empty());

    dialogs.Clear();
    dialogs.Answer(Answer::No);
    mainWindow->Save->click();
    EXPECT_TRUE(SuccessShown());
    EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
}

// The backup holds what is on disk at the save, which is the replacing file; the save then
// writes the image over it.
TEST_F(SaveFaults, AnExecutableReplacedAfterTheOpen) {
    const std::vector<std::uint8_t> replacement(5000, 0x42);
    WriteFileBytes(dir / "other.exe", replacement);
    fs::rename(dir / "other.exe", exe);

    SaveWithBackup(backup);

    EXPECT_TRUE(SuccessShown());
    EXPECT_EQ(ReadFileBytes(backup), replacement);
    EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
}

// Opened through a link: the link survives the save, the file it names gets the image and keeps
// its permissions, and the backup holds that file's bytes.
using SaveThroughALink = GuiTest;

TEST_F(SaveThroughALink, TheLinkStaysALink) {
#ifdef _WIN32
    GTEST_SKIP() << "making symbolic links needs a privilege on Windows";
#endif
    const auto stock = quindle::test::BuildStockImage();
    const fs::path exe = WriteExe(stock);
    fs::permissions(exe, fs::perms(0751));
    fs::create_directory(dir / "links");
    const fs::path link = dir / "links" / "vc.exe";
    fs::create_symlink(exe, link);
    Open(link);
    ASSERT_TRUE(mainWindow->isVisible());
    ASSERT_EQ(startWindow->VCOpenDialog.fileName, ToQString(link));

    dialogs.Clear();
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(dir / "gta-vc.bak"));
    mainWindow->Save->click();

    EXPECT_EQ(dialogs.calls().back().text, "Save was successful!");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
    EXPECT_NE(image.ImageData(), stock);
    EXPECT_EQ(ReadFileBytes(dir / "gta-vc.bak"), stock);
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0751));
    EXPECT_EQ(Names(dir / "links"), std::set<std::string>{"vc.exe"});
}

// A writable executable in a folder that lets no file be made in it (made immutable here, as
// folders under Program Files are for most users): the save writes it in place after a backup
// elsewhere, and it reads back as the window holds it.
TEST_F(SaveFaults, AnExecutableInARealFolderThatTakesNoNewFileIsSaved) {
    fs::create_directory(dir / "game");
    const fs::path inGame = WriteExe(quindle::test::BuildStockImage(), "game/gta-vc.exe");
    dialogs.Clear();
    Open(inGame);
    ASSERT_TRUE(mainWindow->isVisible());
    quindle::test::ImmutableFolder immutable(dir / "game");
    if (!immutable.ok()) GTEST_SKIP() << immutable.why();

    // The open added a page to the image, so the save changes the file.
    ASSERT_NE(image.ImageData(), ReadFileBytes(inGame));
    SaveWithBackup(backup);

    EXPECT_TRUE(SuccessShown());
    EXPECT_EQ(ReadFileBytes(inGame), image.ImageData());
    EXPECT_EQ(ReadFileBytes(backup), quindle::test::BuildStockImage());
    EXPECT_EQ(Names(dir / "game"), std::set<std::string>{"gta-vc.exe"});
}

// A real full disk: the executable, which keeps its length, is saved in place over its own bytes;
// a backup, a new file, does not fit, and the message names the full disk.
TEST_F(SaveFaults, ARealFullDiskTakesTheExecutableInPlaceButNoBackup) {
    quindle::test::SmallDisk disk(dir / "disk", 6 << 20);
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const fs::path onDisk = WriteExe(quindle::test::BuildStockImage(), "disk/gta-vc.exe");
    dialogs.Clear();
    Open(onDisk);
    ASSERT_TRUE(mainWindow->isVisible());
    disk.LeaveFree(0);

    const fs::path fullBackup = dir / "disk" / "gta-vc.bak";
    SaveWithBackup(fullBackup);
    EXPECT_FALSE(SuccessShown());
    EXPECT_TRUE(dialogs.calls().back().text.contains("There is no space left on the disk that holds " +
                                                     ToQString(fullBackup) + "."))
        << dialogs.calls().back().text.toStdString();
    EXPECT_EQ(ReadFileBytes(onDisk), quindle::test::BuildStockImage());

    dialogs.Clear();
    dialogs.Answer(Answer::No);
    mainWindow->Save->click();
    EXPECT_TRUE(SuccessShown());
    EXPECT_EQ(ReadFileBytes(onDisk), image.ImageData());
    EXPECT_EQ(Names(dir / "disk"), (std::set<std::string>{"filler", "gta-vc.exe"}));
}

}  // namespace
}  // namespace quindle::gui::test
