// Fitting paths.ipl from the window: every question, dialog and message in its order, the backup
// written before the file is replaced, and what each way out leaves behind.
#include "gui_fixture.h"
#include "patches/bounds.h"
#include "patches/path_multiplier.h"
#include "support/failing_file_ops.h"
#include "support/paths_samples.h"

namespace quindle::gui::test {
namespace {

using quindle::test::FailingFileOps;
using quindle::test::FailStep;
using quindle::test::ReadFileBytes;
using quindle::test::WriteFileBytes;

const QString kCaption = "Path Adjustment";
const QString kQuestion =
    "To adjust the path boundaries, Quindle must process the paths.ipl file.\nA backup copy will be saved. Do you "
    "wish to continue?";
const QString kNotAdjusted = "Paths will not spawn outside the original boundaries until paths.ipl is adjusted.";
const QString kCancelQuestion = "Are you sure you want to cancel?";
const QString kUpdated =
    "The paths have been updated.\n\nIf you had a multiplier comment on the first line, I updated it with the new "
    "value.\n\n If you didn't, the paths were updated using the game's 0x687C88 memory address (0x687C90 for all you "
    "aussie schmucks).\n In other words, if this address didn't have the correct original multiplier, not only are "
    "you a dumbass for not commenting your file, your paths are now fucked!\n Go get your backup (that I know is "
    "there because I forced you to make one) and run this again!";

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Holds one paths.ipl in a maps folder beside the opened stock executable. A test scripts the
// answers first, runs the fitting, then compares the recorded dialogs, the two files and the
// multiplier in the image.
class FitPathsTest : public GuiTest {
protected:
    // The sample file goes in with no backup next to it, which ExpectPathsUntouched relies on. The
    // bounds stay at the stock values; a test that needs a changed multiplier calls WidenTheWorld
    // itself.
    void SetUp() override {
        exe = OpenStock();
        std::filesystem::create_directory(dir / "maps");
        paths = dir / "maps" / "paths.ipl";
        backup = dir / "maps" / "paths.bak";
        WritePaths(quindle::test::kSamplePaths);
    }
    void WritePaths(std::string_view text) {
        original = Bytes(text);
        WriteFileBytes(paths, original);
    }
    // The boundary update the fitting follows: a world of extent 8000.
    void WidenTheWorld() { WriteBounds(image, 4000, -4000, 3000, -3000, 500); }
    // The image holds the reciprocal of the number in the file's comment: 0.0625 goes with
    // #16.00000 and 0.125 with #8.00000. Both are exact in binary, so the tests compare floats
    // with plain equality.
    float Multiplier() const { return ReadPathMultiplier(image); }

    // The user agrees, picks paths.ipl and the backup.
    void ScriptAgreement() {
        // Scripted answers are used in the order the dialogs appear: question, open dialog, backup
        // dialog. The message dialogs with a lone OK button need no entry here, so a successful
        // run records four calls for these three answers.
        dialogs.Answer(Answer::Yes);
        dialogs.Confirm(ToQString(paths));
        dialogs.Confirm(ToQString(backup));
    }
    void ExpectBox(const DialogCall& call, const QString& text, MessageIcon icon, MessageButtons buttons) {
        EXPECT_EQ(call.kind, DialogKind::SystemMessageBox);
        EXPECT_EQ(call.text, text);
        EXPECT_EQ(call.caption, kCaption);
        EXPECT_EQ(call.icon, icon);
        EXPECT_EQ(call.buttons, buttons);
    }
    // Ends the ways out where the user declines or gives up. A file that is unreadable, faulty or
    // cannot be written ends with an error dialog alone.
    void ExpectNotAdjusted(const DialogCall& call) {
        ExpectBox(call, kNotAdjusted, MessageIcon::Information, MessageButtons::Ok);
    }
    void ExpectDlg(const DialogCall& call, const QString& text, MessageType type, const QString& caption = {}) {
        EXPECT_EQ(call.kind, DialogKind::MessageDlg);
        EXPECT_EQ(call.text, text);
        EXPECT_EQ(call.type, type);
        EXPECT_EQ(call.buttons, MessageButtons::Ok);
        EXPECT_EQ(call.caption, caption);
    }
    // Holds just while no run in the same test has written a backup yet, so tests with a
    // successful second half call it before that half.
    void ExpectPathsUntouched() {
        EXPECT_EQ(ReadFileBytes(paths), original);
        EXPECT_FALSE(std::filesystem::exists(backup));
    }

    std::filesystem::path exe;
    std::filesystem::path paths;
    std::filesystem::path backup;
    // Bytes of paths.ipl as WritePaths last stored them. A fitting run does not change this field,
    // so after a first successful run it is what the backup must contain.
    std::vector<std::uint8_t> original;
};

TEST_F(FitPathsTest, PlennFitsThePathsToTheBoundsInTheImage) {
    WidenTheWorld();
    ScriptAgreement();
    // Goes through the button to cover its connection to the fitting. The other tests call
    // FitPaths directly because they check its return value: true when the file was written, false
    // on the other ways out.
    mainWindow->Plenn->click();

    using K = DialogKind;
    ASSERT_EQ(dialogs.kinds(), (std::vector<K>{K::SystemMessageBox, K::Open, K::Save, K::MessageDlg}));
    const auto& calls = dialogs.calls();
    ExpectBox(calls[0], kQuestion, MessageIcon::Question, MessageButtons::YesNo);
    // The open dialog starts empty in the executable's folder, the backup dialog in the folder of
    // the chosen file with its own proposed name.
    EXPECT_EQ(calls[1].dialogSettings.title, "Open paths.ipl");
    EXPECT_EQ(calls[1].dialogSettings.fileName, "");
    EXPECT_EQ(calls[1].dialogSettings.initialDir, ToQString(dir.path()));
    EXPECT_EQ(calls[2].dialogSettings.title, "Backup paths.ipl");
    EXPECT_EQ(calls[2].dialogSettings.fileName, "paths.bak");
    EXPECT_EQ(calls[2].dialogSettings.initialDir, ToQString(dir / "maps"));
    ExpectDlg(calls[3], kUpdated, MessageType::Information);

    EXPECT_EQ(ReadFileBytes(paths), Bytes(quindle::test::kSamplePathsAt8000));
    EXPECT_EQ(ReadFileBytes(backup), original);
    EXPECT_EQ(Multiplier(), 0.125f);
}

TEST_F(FitPathsTest, AStockWorldKeepsTheGameFileInPlace) {
    // No WidenTheWorld here, so 16 is both the old and the new multiplier and the coordinates keep
    // their values. The text still changes form: fields four to six are written with seven
    // significant digits (36 to 36.00000, -1312 to -1312.000), the other fields are kept as they
    // are, and the line gains a leading tab.
    WritePaths("#16.00000\r\n1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0, 1\r\n");
    ScriptAgreement();
    EXPECT_TRUE(mainWindow->FitPaths());
    EXPECT_EQ(ReadFileBytes(paths),
              Bytes("#16.00000\r\n\t1, -1, 0, 36.00000, -1312.000, 60.00000, 0, 1, 1, 0, 0, 1\r\n"));
    EXPECT_EQ(Multiplier(), 0.0625f);

    // A second run with the same bounds leaves every byte where it is.
    const auto once = ReadFileBytes(paths);
    dialogs.Clear();
    ScriptAgreement();
    EXPECT_TRUE(mainWindow->FitPaths());
    EXPECT_EQ(ReadFileBytes(paths), once);
    // The second run replaced the backup of the first: it now holds the tidied text that was on
    // disk when that run began, not the text from WritePaths.
    EXPECT_EQ(ReadFileBytes(backup), once);
}

TEST_F(FitPathsTest, DecliningChangesNothing) {
    WidenTheWorld();
    const auto imageBefore = image.ImageData();
    dialogs.Answer(Answer::No);
    EXPECT_FALSE(mainWindow->FitPaths());

    ASSERT_EQ(dialogs.calls().size(), 2u);
    ExpectNotAdjusted(dialogs.calls()[1]);
    EXPECT_EQ(image.ImageData(), imageBefore);
    ExpectPathsUntouched();
}

// Cancelling the open dialog asks whether to give up; No shows the dialog again, as often as needed.
TEST_F(FitPathsTest, TheCancelLoopOfTheOpenDialog) {
    const auto imageBefore = image.ImageData();
    // Yes accepts the question at the start, but at the cancel question Yes means giving up and No
    // means going back to the open dialog. The script therefore reads: start, cancel, go back,
    // cancel, give up.
    dialogs.Answer(Answer::Yes);
    dialogs.Cancel();
    dialogs.Answer(Answer::No);
    dialogs.Cancel();
    dialogs.Answer(Answer::Yes);
    EXPECT_FALSE(mainWindow->FitPaths());

    using K = DialogKind;
    ASSERT_EQ(dialogs.kinds(), (std::vector<K>{K::SystemMessageBox, K::Open, K::SystemMessageBox, K::Open,
                                               K::SystemMessageBox, K::SystemMessageBox}));
    ExpectBox(dialogs.calls()[2], kCancelQuestion, MessageIcon::Information, MessageButtons::YesNo);
    ExpectBox(dialogs.calls()[4], kCancelQuestion, MessageIcon::Information, MessageButtons::YesNo);
    ExpectNotAdjusted(dialogs.calls()[5]);
    EXPECT_EQ(image.ImageData(), imageBefore);
    ExpectPathsUntouched();

    dialogs.Clear();
    WidenTheWorld();
    dialogs.Answer(Answer::Yes);
    dialogs.Cancel();
    dialogs.Answer(Answer::No);
    dialogs.Confirm(ToQString(paths));
    dialogs.Confirm(ToQString(backup));
    EXPECT_TRUE(mainWindow->FitPaths());
    EXPECT_EQ(ReadFileBytes(paths), Bytes(quindle::test::kSamplePathsAt8000));
}

// paths.ipl is only replaced once its backup exists: a cancelled backup dialog asks again, and
// giving up there changes nothing at all.
TEST_F(FitPathsTest, TheBackupIsRequired) {
    WidenTheWorld();
    const auto imageBefore = image.ImageData();
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(paths));
    dialogs.Cancel();
    // The answers have the opposite sense here from the open dialog's cancel question: No gives
    // up, Yes shows the backup dialog again.
    dialogs.Answer(Answer::No);
    EXPECT_FALSE(mainWindow->FitPaths());

    using K = DialogKind;
    ASSERT_EQ(dialogs.kinds(),
              (std::vector<K>{K::SystemMessageBox, K::Open, K::Save, K::SystemMessageBox, K::SystemMessageBox}));
    const DialogCall& again = dialogs.calls()[3];
    EXPECT_EQ(again.caption, kCaption);
    EXPECT_EQ(again.buttons, MessageButtons::YesNo);
    EXPECT_TRUE(again.text.contains("backup")) << again.text.toStdString();
    ExpectNotAdjusted(dialogs.calls()[4]);
    EXPECT_EQ(image.ImageData(), imageBefore);
    ExpectPathsUntouched();

    // Yes shows the dialog again; paths.ipl itself is not taken as its own backup.
    dialogs.Clear();
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(paths));
    dialogs.Cancel();
    dialogs.Answer(Answer::Yes);
    // Spelled differently but the same file, so a plain comparison of the two path texts would let
    // it through. The choice is met with an error dialog, and the backup dialog returns without a
    // question in between.
    dialogs.Confirm(ToQString(dir / "maps" / "." / "paths.ipl"));
    dialogs.Confirm(ToQString(backup));
    EXPECT_TRUE(mainWindow->FitPaths());
    ASSERT_EQ(dialogs.kinds(), (std::vector<K>{K::SystemMessageBox, K::Open, K::Save, K::SystemMessageBox, K::Save,
                                               K::MessageDlg, K::Save, K::MessageDlg}));
    EXPECT_EQ(dialogs.calls()[5].type, MessageType::Error);
    EXPECT_EQ(ReadFileBytes(backup), original);
    EXPECT_EQ(ReadFileBytes(paths), Bytes(quindle::test::kSamplePathsAt8000));
}

TEST_F(FitPathsTest, MissingAndUnreadableCommentsAreReportedBeforeTheEnd) {
    struct Case {
        const char* file;
        QString message;
        const char* written;
    };
    // In both files the multiplier comes from the image, 0.0625 or 16, so 36 becomes 36 * 8 / 16 =
    // 18, and zeros stay a bare 0. The new comment goes in as an extra first line; an unreadable
    // comment is kept below it as the second line instead of being replaced.
    const Case cases[] = {
        {"1 2 3 36 0 0 4 5 6 7 8 9\r\n", QString::fromStdString(std::string(kMissingMultiplierMessage)),
         "#8.00000\r\n\t1, 2, 3, 18.00000, 0, 0, 4, 5, 6, 7, 8, 9\r\n"},
        {"#sixteen\r\n1 2 3 36 0 0 4 5 6 7 8 9\r\n",
         "Invalid path multiplier on first line.\nUsing current gta-vc.exe value.",
         "#8.00000\r\n#sixteen\r\n\t1, 2, 3, 18.00000, 0, 0, 4, 5, 6, 7, 8, 9\r\n"},
    };
    // The bounds stay in the image for both rounds, but a fit also stores 0.125 as the multiplier.
    // Without the reset inside the loop the second round would start from 8 and leave 36 where 18
    // is expected.
    WidenTheWorld();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The executable's multiplier is the old one: the stock 0.0625 each time.
        WritePathMultiplier(image, 0.0625f);
        WritePaths(c.file);
        dialogs.Clear();
        ScriptAgreement();
        EXPECT_TRUE(mainWindow->FitPaths());
        ASSERT_EQ(dialogs.calls().size(), 5u);
        ExpectDlg(dialogs.calls()[3], c.message, MessageType::Information);
        ExpectDlg(dialogs.calls()[4], kUpdated, MessageType::Information);
        EXPECT_EQ(ReadFileBytes(paths), Bytes(c.written));
    }
}

// A coordinate that is text stops everything: neither file is written, but the new multiplier
// is already in the image.
TEST_F(FitPathsTest, ASyntaxErrorStopsBeforeAnyFileIsWritten) {
    const std::string bad = "1, -1, 0, 36, north, 60, 0, 1, 1, 0, 0, 1";
    WritePaths("#16.00000\r\n1, -1, 0, 36, -1312, 60, 0, 1, 1, 0, 0, 1\r\n" + bad + "\r\n");
    WidenTheWorld();
    ScriptAgreement();
    EXPECT_FALSE(mainWindow->FitPaths());

    ASSERT_EQ(dialogs.calls().size(), 4u);
    ExpectDlg(dialogs.calls()[3],
              QString::fromStdString("The following paths.ipl line contains syntax errors!\n\n" + bad +
                                     "\n\nIf the line displayed above is correct,this is a bug."),
              MessageType::Error, "Syntax errors found");
    ExpectPathsUntouched();
    EXPECT_EQ(Multiplier(), 0.125f);
}

TEST_F(FitPathsTest, AFileWithoutLinesChangesNothing) {
    // The length is given for the second file because a literal with a leading NUL would otherwise
    // make an empty string and repeat the first case. Its six bytes are the NUL, #16 and the line
    // end.
    for (const std::string& file : {std::string(), std::string("\0#16\r\n", 6)}) {
        WritePaths(file);
        const auto imageBefore = image.ImageData();
        dialogs.Clear();
        // No answer for the backup dialog: the file is read and found to have no lines before a
        // backup is asked for, hence three calls.
        dialogs.Answer(Answer::Yes);
        dialogs.Confirm(ToQString(paths));
        EXPECT_FALSE(mainWindow->FitPaths());
        ASSERT_EQ(dialogs.calls().size(), 3u);
        ExpectDlg(dialogs.calls()[2], QString::fromStdString(std::string(kNoPathLinesMessage)), MessageType::Error);
        EXPECT_EQ(image.ImageData(), imageBefore);
        ExpectPathsUntouched();
    }
}

TEST_F(FitPathsTest, AFileThatCannotBeReadChangesNothing) {
    const auto imageBefore = image.ImageData();
    dialogs.Answer(Answer::Yes);
    dialogs.Confirm(ToQString(dir / "maps"));  // a folder
    EXPECT_FALSE(mainWindow->FitPaths());
    ASSERT_EQ(dialogs.calls().size(), 3u);
    EXPECT_EQ(dialogs.calls()[2].type, MessageType::Error);
    EXPECT_TRUE(dialogs.calls()[2].text.startsWith("ERROR: " + ToQString(dir / "maps") + " could not be read!"));
    EXPECT_EQ(image.ImageData(), imageBefore);
}

// Whatever step of either write fails, paths.ipl keeps its bytes.
TEST_F(FitPathsTest, AFailedWriteLeavesPathsIplAsItWas) {
    // The number after the step says which occurrence fails. The backup is written first, so
    // Rename 1 hits the backup, while Sync 2 lets the backup through and hits paths.ipl.
    // backupWritten records that difference.
    struct Case {
        const char* what;
        FailingFileOps ops;
        bool backupWritten;
    } cases[] = {
        {"the backup cannot be written", FailingFileOps({FailStep::Write, 1, 10}), false},
        {"the backup cannot be renamed into place", FailingFileOps({FailStep::Rename, 1}), false},
        {"paths.ipl cannot be written", FailingFileOps({FailStep::Sync, 2}), true},
    };
    WidenTheWorld();
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(backup);
        fileOps.target = &c.ops;
        dialogs.Clear();
        ScriptAgreement();
        EXPECT_FALSE(mainWindow->FitPaths());
        ASSERT_EQ(dialogs.calls().size(), 4u);
        EXPECT_EQ(dialogs.calls()[3].type, MessageType::Error);
        EXPECT_TRUE(dialogs.calls()[3].text.startsWith("ERROR: ")) << dialogs.calls()[3].text.toStdString();
        EXPECT_EQ(ReadFileBytes(paths), original);
        EXPECT_EQ(std::filesystem::exists(backup), c.backupWritten);
        if (c.backupWritten) {
            EXPECT_EQ(ReadFileBytes(backup), original);
        }
    }
}

// paths.ipl keeps the game's '.' whatever separator the window's fields use: a comma would end
// up quoted and split ("18, 00000") in a file the game cannot read.
TEST_F(FitPathsTest, NumbersInTheFileUseAPointWhateverTheWindowsSeparator) {
    mainWindow->SetDecimalSeparator(',');
    // A fraction is needed for the separator to show: 36.5 * 8 / 16 = 18.25. The fields are parted
    // by blanks on input and by commas on output, where a decimal comma would look like one more
    // field.
    WritePaths("#16.00000\r\n1 2 3 36.5 0 0 4 5 6 7 8 9\r\n");
    WidenTheWorld();
    ScriptAgreement();
    EXPECT_TRUE(mainWindow->FitPaths());
    // No message about the comment: it was read with the point.
    ASSERT_EQ(dialogs.calls().size(), 4u);
    EXPECT_EQ(ReadFileBytes(paths), Bytes("#8.00000\r\n\t1, 2, 3, 18.25000, 0, 0, 4, 5, 6, 7, 8, 9\r\n"));
}

}  // namespace
}  // namespace quindle::gui::test
