// Saving with and without a backup, the failures of either write, and the close question.
#ifndef _WIN32
#include <unistd.h>
#endif

#include "gui_fixture.h"
#include "support/failing_file_ops.h"

namespace quindle::gui::test {
namespace {

using quindle::test::BuildStockImage;
using quindle::test::FailingFileOps;
using quindle::test::FailStep;
using quindle::test::ReadFileBytes;

const QString kCannotOpen =
    "ERROR: File can't be opened!\nIf gta-vc.exe is set to read-only, u hella sux!\nRight-click the file and uncheck "
    "it!";
const QString kWindowStaysOpen = "The window stays open so that your changes are not lost.";

class SaveTest : public GuiTest {
protected:
    void SetUp() override {
        exe = OpenStock();
        original = ReadFileBytes(exe);
        // Opening changed the image (it added a page), so a save is visible on disk.
        ASSERT_NE(image.ImageData(), original);
    }
    void ExpectSaveQuestion(const DialogCall& call) {
        EXPECT_EQ(call.kind, DialogKind::MessageDlg);
        EXPECT_EQ(call.text, "Back up Vice City?");
        EXPECT_EQ(call.type, MessageType::Confirmation);
        EXPECT_EQ(call.buttons, MessageButtons::YesNo);
        EXPECT_TRUE(call.caption.isEmpty());
    }
    void ExpectUntouched() {
        EXPECT_EQ(ReadFileBytes(exe), original);
        EXPECT_FALSE(std::filesystem::exists(dir / "gta-vc.bak"));
    }
    std::size_t FilesInFolder() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
    }

    std::filesystem::path exe;
    std::vector<std::uint8_t> original;
};

TEST_F(SaveTest, WithoutBackup) {
    dialogs.Answer(Answer::No);
    mainWindow->Save->click();

    ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::MessageDlg, DialogKind::Message}));
    ExpectSaveQuestion(dialogs.calls()[0]);
    EXPECT_EQ(dialogs.calls()[1].text, "Save was successful!");
    EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
    EXPECT_EQ(FilesInFolder(), 1u);
    // The backup dialog would start in the executable's folder.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.path()));
}

TEST_F(SaveTest, CancellingTheBackupDialogStillSaves) {
    dialogs.Answer(Answer::Yes);
    dialogs.Cancel();
    mainWindow->Save->click();

    ASSERT_EQ(dialogs.kinds(),
              (std::vector<DialogKind>{DialogKind::MessageDlg, DialogKind::Save, DialogKind::Message}));
    EXPECT_EQ(dialogs.calls()[1].dialogSettings.title, "Save Backup");
    EXPECT_EQ(dialogs.calls()[1].dialogSettings.fileName, "gta-vc.bak");
    EXPECT_EQ(dialogs.calls()[2].text, "Save was successful!");
    EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
    EXPECT_EQ(FilesInFolder(), 1u);
}

// The backup holds the file on disk, not the image: first the executable as opened, after a
// save the executable as that save wrote it. The dialog proposes the last backup's name again.
TEST_F(SaveTest, EachBackupHoldsTheFileAsLastSaved) {
    const auto backup = dir / "gta-vc.bak";
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(backup));
    mainWindow->Save->click();
    EXPECT_EQ(ReadFileBytes(backup), original);
    const auto firstSave = ReadFileBytes(exe);
    EXPECT_EQ(firstSave, image.ImageData());

    image.WriteInt(0x1000, 0x12345678);
    dialogs.Clear();
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(backup));
    mainWindow->Save->click();

    ASSERT_EQ(dialogs.kinds(),
              (std::vector<DialogKind>{DialogKind::MessageDlg, DialogKind::Save, DialogKind::Message}));
    EXPECT_EQ(dialogs.calls()[1].dialogSettings.fileName, ToQString(backup));
    EXPECT_EQ(ReadFileBytes(backup), firstSave);
    EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
    EXPECT_NE(firstSave, image.ImageData());
}

// A backup that cannot be written completely stops the save before the executable is touched.
TEST_F(SaveTest, AFailedBackupStopsTheSave) {
    std::filesystem::create_directory(dir / "folder.bak");
    struct Case {
        const char* what;
        std::filesystem::path backup;
        FailingFileOps ops;
    } cases[] = {
        {"the backup name is a folder", dir / "folder.bak", FailingFileOps({})},
        {"the disk fills up during the backup", dir / "gta-vc.bak", FailingFileOps({FailStep::Write, 1, 4096})},
        {"the backup cannot be renamed into place", dir / "gta-vc.bak", FailingFileOps({FailStep::Rename, 1})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        fileOps.target = &c.ops;
        dialogs.Clear();
        dialogs.Answer(Answer::Yes);
        dialogs.Confirm(ToQString(c.backup));
        mainWindow->Save->click();

        ASSERT_EQ(dialogs.kinds(),
                  (std::vector<DialogKind>{DialogKind::MessageDlg, DialogKind::Save, DialogKind::MessageDlg}));
        const DialogCall& error = dialogs.calls()[2];
        EXPECT_EQ(error.type, MessageType::Error);
        EXPECT_TRUE(error.text.startsWith("ERROR: The backup could not be written!\n")) << error.text.toStdString();
        EXPECT_TRUE(error.text.contains(ToQString(c.backup))) << error.text.toStdString();
        EXPECT_TRUE(error.text.endsWith("Nothing was saved: " + ToQString(exe) + " is unchanged."));
        ExpectUntouched();
        EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.bak"));
    }
}

// Whatever step of writing the executable fails, the file on disk keeps its bytes and no success
// is shown. A file that cannot be opened for writing gets the designed message (root may write
// read-only files, so a read-only executable is shown by the open for writing failing, as it does
// for a read-only file); every other failure a message of its own that names the cause and says
// that the executable is unchanged.
TEST_F(SaveTest, AFailedWriteLeavesTheExecutableAsItWasAndSaysWhy) {
    const QString unchanged = "The executable on disk is unchanged, and your changes are still here";
    struct Case {
        const char* what;
        FailingFileOps ops;
        QString cause;  // empty: the designed message
    } cases[] = {
        {"the executable is read-only", FailingFileOps({FailStep::Open, 1}), {}},
        {"the data cannot be synced", FailingFileOps({FailStep::Sync, 1}),
         "The system reported an error for " + ToQString(exe) + ": "},
        {"the temporary reads back changed", FailingFileOps({FailStep::Differs, 1}),
         "The file " + ToQString(exe) + " did not hold what was written when it was read back"},
        {"in place, the disk is full", FailingFileOps({FailStep::Create, 0}, {FailStep::Write, 1, 100000}),
         "There is no space left on the disk that holds " + ToQString(exe) + "."},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        fileOps.target = &c.ops;
        const auto imageBefore = image.ImageData();
        dialogs.Clear();
        dialogs.Answer(Answer::No);
        mainWindow->Save->click();

        if (c.cause.isEmpty()) {
            ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::MessageDlg, DialogKind::Message}));
            EXPECT_EQ(dialogs.calls()[1].text, kCannotOpen);
        } else {
            ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::MessageDlg, DialogKind::MessageDlg}));
            const DialogCall& error = dialogs.calls()[1];
            EXPECT_EQ(error.type, MessageType::Error);
            EXPECT_TRUE(error.text.startsWith("ERROR: " + ToQString(exe) + " could not be saved!\n" + c.cause))
                << error.text.toStdString();
            EXPECT_TRUE(error.text.contains(unchanged)) << error.text.toStdString();
        }
        ExpectUntouched();
        EXPECT_EQ(FilesInFolder(), 1u);
        EXPECT_EQ(image.ImageData(), imageBefore);
    }
    // The image is still there: once the file can be written, the save goes through.
    fileOps.target = &DefaultFileOps();
    dialogs.Clear();
    dialogs.Answer(Answer::No);
    mainWindow->Save->click();
    EXPECT_EQ(dialogs.calls().back().text, "Save was successful!");
    EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
}

// No temporary file can be made beside the executable, or the disk has no room for one: the
// executable is written in place, read back, and the save succeeds as the user expects.
TEST_F(SaveTest, WithoutATemporaryFileTheExecutableIsWrittenInPlace) {
    struct Case {
        const char* what;
        FailingFileOps ops;
    } cases[] = {
        {"the folder lets no file be made", FailingFileOps({FailStep::Create, 0})},
        {"the disk fills up with the temporary", FailingFileOps({FailStep::Write, 1, 100000})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        quindle::test::WriteFileBytes(exe, original);
        fileOps.target = &c.ops;
        dialogs.Clear();
        dialogs.Answer(Answer::No);
        mainWindow->Save->click();
        EXPECT_EQ(dialogs.calls().back().text, "Save was successful!");
        EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
        EXPECT_EQ(FilesInFolder(), 1u);
    }
}

// A write in place that fails, and whose write back fails too, leaves a damaged executable: the
// message says so and names the backup this save made, to restore it from.
TEST_F(SaveTest, ADamagedExecutableIsReportedWithItsBackup) {
    // The backup's temporary is the first file made, the executable's the second (refused); the
    // syncs are the backup's, the write in place's and the write back's.
    FailingFileOps ops({FailStep::Create, 2}, {FailStep::Sync, 2}, {FailStep::Sync, 3});
    fileOps.target = &ops;
    const auto backup = dir / "gta-vc.bak";
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(backup));
    mainWindow->Save->click();

    ASSERT_EQ(dialogs.kinds(),
              (std::vector<DialogKind>{DialogKind::MessageDlg, DialogKind::Save, DialogKind::MessageDlg}));
    const QString text = dialogs.calls()[2].text;
    EXPECT_TRUE(text.contains("The executable on disk is damaged")) << text.toStdString();
    EXPECT_TRUE(text.contains("restore it from the backup " + ToQString(backup) + ".")) << text.toStdString();
    EXPECT_EQ(ReadFileBytes(backup), original);
    EXPECT_EQ(FilesInFolder(), 2u);
}

// The executable replaced by a folder after the open cannot be saved over, and the message says
// what changed since the open.
TEST_F(SaveTest, AnExecutableThatBecameAFolderIsNotReplaced) {
    std::filesystem::remove(exe);
    std::filesystem::create_directory(exe);
    dialogs.Answer(Answer::No);
    mainWindow->Save->click();
    ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::MessageDlg, DialogKind::MessageDlg}));
    EXPECT_TRUE(
        dialogs.calls()[1].text.contains("Since it was opened, a folder or something else than a file has "
                                         "taken the place of " +
                                         ToQString(exe)))
        << dialogs.calls()[1].text.toStdString();
    EXPECT_TRUE(std::filesystem::is_directory(exe));
}

TEST_F(SaveTest, ARealReadOnlyExecutableIsNotSaved) {
#ifndef _WIN32
    if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files; covered by the failing open above";
#endif
    std::filesystem::permissions(exe, std::filesystem::perms(0444));
    dialogs.Answer(Answer::No);
    mainWindow->Save->click();
    ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::MessageDlg, DialogKind::Message}));
    EXPECT_EQ(dialogs.calls()[1].text, kCannotOpen);
    EXPECT_EQ(ReadFileBytes(exe), original);
}

TEST_F(SaveTest, SavingKeepsTheExecutablesPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no POSIX permission bits; its file attributes are kept by the core's own tests";
#endif
    std::filesystem::permissions(exe, std::filesystem::perms(0750));
    dialogs.Answer(Answer::No);
    mainWindow->Save->click();
    EXPECT_EQ(std::filesystem::status(exe).permissions(), std::filesystem::perms(0750));
}

using CloseTest = SaveTest;

void ExpectCloseQuestion(const DialogCall& call, const QString& path) {
    EXPECT_EQ(call.kind, DialogKind::SystemMessageBox);
    EXPECT_EQ(call.text, "Save " + path + "?");
    EXPECT_EQ(call.caption, path);
    EXPECT_EQ(call.icon, MessageIcon::Question);
    EXPECT_EQ(call.buttons, MessageButtons::YesNoCancel);
}

TEST_F(CloseTest, CancelKeepsTheWindowAndItsEdits) {
    Field("NorthBound")->setText("5000");
    dialogs.Answer(Answer::Cancel);
    EXPECT_FALSE(mainWindow->close());

    ASSERT_EQ(dialogs.kinds(), std::vector<DialogKind>{DialogKind::SystemMessageBox});
    ExpectCloseQuestion(dialogs.calls()[0], ToQString(exe));
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_EQ(Field("NorthBound")->text(), "5000");
    EXPECT_FALSE(exitCode.has_value());
    ExpectUntouched();
}

TEST_F(CloseTest, NoEndsTheProgramWithoutWriting) {
    dialogs.Answer(Answer::No);
    EXPECT_TRUE(mainWindow->close());
    EXPECT_EQ(dialogs.kinds(), std::vector<DialogKind>{DialogKind::SystemMessageBox});
    EXPECT_EQ(exitCode, kExitNormally);
    ExpectUntouched();
}

TEST_F(CloseTest, YesSavesAndEndsTheProgram) {
    dialogs.Answer(Answer::Yes);
    dialogs.Answer(Answer::No);
    EXPECT_TRUE(mainWindow->close());

    ASSERT_EQ(dialogs.kinds(),
              (std::vector<DialogKind>{DialogKind::SystemMessageBox, DialogKind::MessageDlg, DialogKind::Message}));
    ExpectSaveQuestion(dialogs.calls()[1]);
    EXPECT_EQ(dialogs.calls()[2].text, "Save was successful!");
    EXPECT_EQ(ReadFileBytes(exe), image.ImageData());
    EXPECT_EQ(exitCode, kExitNormally);
}

// Closing after a failed save would throw the user's changes away: the window stays open.
TEST_F(CloseTest, YesWithAFailedSaveKeepsTheWindowOpen) {
    FailingFileOps readOnly({FailStep::Open, 1});
    fileOps.target = &readOnly;
    dialogs.Answer(Answer::Yes);
    dialogs.Answer(Answer::No);
    EXPECT_FALSE(mainWindow->close());
    ASSERT_EQ(dialogs.kinds(),
              (std::vector<DialogKind>{DialogKind::SystemMessageBox, DialogKind::MessageDlg, DialogKind::Message}));
    EXPECT_TRUE(dialogs.calls()[2].text.startsWith(kCannotOpen));
    EXPECT_TRUE(dialogs.calls()[2].text.endsWith(kWindowStaysOpen)) << dialogs.calls()[2].text.toStdString();
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_FALSE(exitCode.has_value());

    // So does any other failure of the write, and its message says so.
    FailingFileOps failingSync({FailStep::Sync, 1});
    fileOps.target = &failingSync;
    dialogs.Clear();
    dialogs.Answer(Answer::Yes);
    dialogs.Answer(Answer::No);
    EXPECT_FALSE(mainWindow->close());
    EXPECT_EQ(dialogs.kinds().back(), DialogKind::MessageDlg);
    EXPECT_TRUE(dialogs.calls().back().text.contains("The executable on disk is unchanged. " + kWindowStaysOpen));
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_FALSE(exitCode.has_value());

    // So does a backup that fails.
    FailingFileOps fullDisk({FailStep::Write, 1, 10});
    fileOps.target = &fullDisk;
    dialogs.Clear();
    dialogs.Answer(Answer::Yes);
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(dir / "gta-vc.bak"));
    EXPECT_FALSE(mainWindow->close());
    EXPECT_EQ(dialogs.kinds().back(), DialogKind::MessageDlg);
    EXPECT_TRUE(dialogs.calls().back().text.endsWith(kWindowStaysOpen));
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_FALSE(exitCode.has_value());
    ExpectUntouched();
}

}  // namespace
}  // namespace quindle::gui::test
