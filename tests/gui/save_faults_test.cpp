// The save with a backup failing at every step of either write, and what can happen to the
// executable between the open and the save: deleted, replaced, reached through a link.
#include <set>

#include "support/failing_file_ops.h"
#include "gui_fixture.h"

namespace quindle::gui::testing {
namespace {

namespace fs = std::filesystem;
using quindle::testing::FailingFileOps;
using quindle::testing::FailPlan;
using quindle::testing::FailStep;
using quindle::testing::ReadFileBytes;
using quindle::testing::WriteFileBytes;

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
        form2->Save->click();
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

    for (const FailPlan& plan : quindle::testing::EveryFailurePoint(watch)) {
        SCOPED_TRACE(quindle::testing::Describe(plan));
        WriteFileBytes(exe, original);
        fs::remove(backup);
        FailingFileOps ops(plan);
        fileOps.target = &ops;

        SaveWithBackup(backup);

        if (SuccessShown()) {
            // Only the close of the executable's writability probe may fail without harm.
            EXPECT_EQ(plan.step, FailStep::Close);
            EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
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

TEST_F(SaveFaults, ABackupInAMissingFolderStopsTheSave) {
    const fs::path missing = dir / "missing" / "gta-vc.bak";
    SaveWithBackup(missing);
    EXPECT_FALSE(SuccessShown());
    ASSERT_EQ(dialogs.kinds().back(), DialogKind::MessageDlg);
    EXPECT_TRUE(dialogs.calls().back().text.contains(ToQString(missing)));
    EXPECT_EQ(ReadFileBytes(exe), original);
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"gta-vc.exe"});
}

// The save creates a missing executable, as a save always did; but a backup of a file that is
// no longer there cannot be made, and then nothing is written.
TEST_F(SaveFaults, AnExecutableDeletedAfterTheOpen) {
    fs::remove(exe);
    SaveWithBackup(backup);
    EXPECT_FALSE(SuccessShown());
    EXPECT_TRUE(dialogs.calls().back().text.startsWith("ERROR: The backup could not be written!"));
    EXPECT_TRUE(Names(dir.path()).empty());

    dialogs.Clear();
    dialogs.Answer(Answer::No);
    form2->Save->click();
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
    const auto stock = quindle::testing::BuildStockImage();
    const fs::path exe = WriteExe(stock);
    fs::permissions(exe, fs::perms(0751));
    fs::create_directory(dir / "links");
    const fs::path link = dir / "links" / "vc.exe";
    fs::create_symlink(exe, link);
    Open(link);
    ASSERT_TRUE(form2->isVisible());
    ASSERT_EQ(form1->VCOpenDialog.fileName, ToQString(link));

    dialogs.Clear();
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(dir / "gta-vc.bak"));
    form2->Save->click();

    EXPECT_EQ(dialogs.calls().back().text, "Save was successful!");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
    EXPECT_NE(image.ImageData(), stock);
    EXPECT_EQ(ReadFileBytes(dir / "gta-vc.bak"), stock);
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0751));
    EXPECT_EQ(Names(dir / "links"), std::set<std::string>{"vc.exe"});
}

}  // namespace
}  // namespace quindle::gui::testing
