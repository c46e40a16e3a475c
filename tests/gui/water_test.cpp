// The hidden water button: the water clamp patch, the dialogs in their designed order, the
// required backup of waterpro.dat and its two maps in the hidden images.
#include <sys/stat.h>

#include <QImage>
#include <QPixmap>
#include <chrono>

#include "gui_fixture.h"
#include "patches/water_patch.h"
#include "support/failing_file_ops.h"

namespace quindle::gui::test {
namespace {

using quindle::test::FailingFileOps;
using quindle::test::FailStep;
using quindle::test::ImageBuilder;
using quindle::test::ReadFileBytes;

const QString kWaterCaption = "Water Adjustment";
const QString kErrorCaption = "FUCKIN' A!";

// The game's waterpro.dat is 21444 bytes: a 964-byte header, a 64 × 64 and a 128 × 128 map.
constexpr std::size_t kWaterSize = 21444;
constexpr std::size_t kCoarseAt = 964;
constexpr std::size_t kFineAt = 5060;

// What changes when a file is written again, even with the same bytes: its inode where a save
// replaces the file; Windows' stat has no inode, so there its last write time.
#ifdef _WIN32
using FileIdentity = std::filesystem::file_time_type;
FileIdentity IdentityOf(const std::filesystem::path& path) { return std::filesystem::last_write_time(path); }
#else
using FileIdentity = ino_t;
FileIdentity IdentityOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}
#endif

class WaterTest : public GuiTest {
protected:
    void SetUp() override {
        exe = OpenStock();
        opened = image.ImageData();
        std::filesystem::create_directory(dir / "maps");
        water = dir / "maps" / "waterpro.dat";
        waterBytes.resize(kWaterSize);
        // Every cell of either map differs from its neighbours, so a turned or shifted map shows.
        for (std::size_t i = 0; i < kWaterSize; ++i) waterBytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
        quindle::test::WriteFileBytes(water, waterBytes);
        waterIdentity = IdentityOf(water);
    }

    // The opened image with both blocks in place and nothing else changed.
    std::vector<std::uint8_t> Patched() const {
        const ImageBuilder layout;
        std::vector<std::uint8_t> bytes = opened;
        std::copy(kWaterBlockABytes.begin(), kWaterBlockABytes.end(), bytes.begin() + layout.OffsetOf(kWaterBlockA));
        std::copy(kWaterBlockBBytes.begin(), kWaterBlockBBytes.end(), bytes.begin() + layout.OffsetOf(kWaterBlockB));
        return bytes;
    }

    // waterpro.dat was read, never written.
    void ExpectWaterFileUntouched() {
        EXPECT_EQ(ReadFileBytes(water), waterBytes);
        EXPECT_EQ(IdentityOf(water), waterIdentity);
    }

    // A map of the file as shown after its quarter turn counter-clockwise: pixel (x, y) of the
    // picture is cell (row x, column side - 1 - y) of the map as stored in the file.
    void ExpectTurnedMap(const QLabel* label, std::size_t first, int side) {
        SCOPED_TRACE(label->objectName().toStdString());
        const QImage shown = label->pixmap().toImage();
        ASSERT_EQ(shown.size(), QSize(side, side));
        int wrong = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const int cell = waterBytes[first + static_cast<std::size_t>(x * side + (side - 1 - y))];
                const QRgb pixel = shown.pixel(x, y);
                if (qRed(pixel) != cell || qGreen(pixel) != cell || qBlue(pixel) != cell) {
                    if (++wrong <= 3) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is not cell " << cell;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    void ExpectNoPictures() {
        EXPECT_TRUE(mainWindow->Image1->pixmap().isNull());
        EXPECT_TRUE(mainWindow->Image2->pixmap().isNull());
    }

    void ExpectSystemBox(const DialogCall& call, const QString& caption, const QString& text, MessageIcon icon,
                         MessageButtons buttons) {
        EXPECT_EQ(call.kind, DialogKind::SystemMessageBox);
        EXPECT_EQ(call.caption, caption);
        EXPECT_EQ(call.text, text);
        EXPECT_EQ(call.icon, icon);
        EXPECT_EQ(call.buttons, buttons);
    }

    std::filesystem::path exe;
    std::vector<std::uint8_t> opened;
    std::filesystem::path water;
    std::vector<std::uint8_t> waterBytes;
    FileIdentity waterIdentity{};
};

// Every dialog of the adjustment in its order, both loops taken once: a cancel of the open dialog
// taken back, and a cancel of the backup dialog, which is not accepted.
TEST_F(WaterTest, PatchesAndLoadsBothMapsAfterTheRequiredBackup) {
    const auto backup = dir / "maps" / "waterpro.bak";
    dialogs.Cancel();
    dialogs.Answer(Answer::No);
    dialogs.Confirm(ToQString(water));
    dialogs.Cancel();
    dialogs.Confirm(ToQString(backup));
    mainWindow->water->click();

    using K = DialogKind;
    ASSERT_EQ(dialogs.kinds(), (std::vector<K>{K::Open, K::SystemMessageBox, K::Open, K::Message, K::Save,
                                               K::SystemMessageBox, K::Save, K::MessageDlg}));
    const auto& calls = dialogs.calls();
    const FileDialogSpec& open = calls[0].dialogSettings;
    EXPECT_EQ(open.title, "Open waterpro.dat");
    EXPECT_EQ(open.fileName, "");
    EXPECT_EQ(open.initialDir, ToQString(dir.path()));
    EXPECT_EQ(open.filter, "waterpro.dat|waterpro.dat|All Files|*.*");
    ExpectSystemBox(calls[1], kWaterCaption, "Are you sure you want to cancel?", MessageIcon::Information,
                    MessageButtons::YesNo);
    EXPECT_EQ(calls[2].dialogSettings, open);
    EXPECT_EQ(calls[3].text, "128");
    const FileDialogSpec& save = calls[4].dialogSettings;
    EXPECT_EQ(save.title, "Backup waterpro.dat");
    EXPECT_EQ(save.fileName, "waterpro.bak");
    EXPECT_EQ(save.initialDir, ToQString(dir / "maps"));
    ExpectSystemBox(
        calls[5], "You're hella crazy! What the hell are you on?",
        "This program is beta! Since you will regret not having a backup after\nyou sober up, this is required!",
        MessageIcon::None, MessageButtons::Ok);
    EXPECT_EQ(calls[6].dialogSettings, save);
    const DialogCall& done = calls[7];
    EXPECT_EQ(done.type, MessageType::Information);
    EXPECT_EQ(done.caption, "Backup Successful");
    EXPECT_EQ(done.text, "Backup saved successfully to " + ToQString(backup) + "!");
    EXPECT_EQ(done.ownButton, (OwnButton{"CHILL!", 10, 5}));

    EXPECT_EQ(image.ImageData(), Patched());
    EXPECT_EQ(ReadFileBytes(backup), waterBytes);
    ExpectWaterFileUntouched();
    ExpectTurnedMap(mainWindow->Image1, kFineAt, 128);
    ExpectTurnedMap(mainWindow->Image2, kCoarseAt, 64);
    EXPECT_FALSE(mainWindow->Image1->isVisibleTo(mainWindow.get()));
    EXPECT_FALSE(mainWindow->Image2->isVisibleTo(mainWindow.get()));
    // The dialogs keep their names for the next run.
    EXPECT_EQ(mainWindow->VCWaterOpenDialog.fileName, ToQString(water));
    EXPECT_EQ(mainWindow->VCWaterBackupDialog.fileName, ToQString(backup));
    EXPECT_FALSE(exitCode.has_value());
}

// A confirmed cancel leaves the patch in the image; the next run finds it there, writes nothing,
// and still asks for the file, starting again from an empty name.
TEST_F(WaterTest, ACancelKeepsThePatchAndASecondRunWritesNothing) {
    dialogs.Cancel();
    dialogs.Answer(Answer::Yes);
    mainWindow->water->click();

    ASSERT_EQ(dialogs.kinds(),
              (std::vector<DialogKind>{DialogKind::Open, DialogKind::SystemMessageBox, DialogKind::SystemMessageBox}));
    ExpectSystemBox(dialogs.calls()[2], kWaterCaption,
                    "Water will not spawn outside the original boundaries until waterpro.dat is adjusted.",
                    MessageIcon::Information, MessageButtons::Ok);
    EXPECT_EQ(image.ImageData(), Patched());
    ExpectNoPictures();

    dialogs.Clear();
    mainWindow->VCWaterOpenDialog.fileName = "left over";
    dialogs.Confirm(ToQString(water));
    dialogs.Confirm(ToQString(dir / "second.bak"));
    mainWindow->water->click();

    ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::Open, DialogKind::Message, DialogKind::Save,
                                                        DialogKind::MessageDlg}));
    EXPECT_EQ(dialogs.calls()[0].dialogSettings.fileName, "");
    EXPECT_EQ(image.ImageData(), Patched());
    ExpectTurnedMap(mainWindow->Image1, kFineAt, 128);
    ExpectTurnedMap(mainWindow->Image2, kCoarseAt, 64);
}

TEST_F(WaterTest, UnsupportedWaterCodeIsLeftAloneWithAnError) {
    image.WriteByte(kWaterStockProbeA, 0x90);
    const std::vector<std::uint8_t> before = image.ImageData();
    mainWindow->water->click();

    ASSERT_EQ(dialogs.kinds(), std::vector<DialogKind>{DialogKind::MessageDlg});
    const DialogCall& error = dialogs.calls()[0];
    EXPECT_EQ(error.type, MessageType::Error);
    EXPECT_EQ(error.buttons, MessageButtons::Ok);
    EXPECT_EQ(error.caption, kErrorCaption);
    EXPECT_EQ(error.text, "The hardcoded water functions in this file are either unsupported or hella fucked up!\n");
    EXPECT_EQ(image.ImageData(), before);
    ExpectNoPictures();
}

// A file that cannot be read, or is too short for its header and two maps, is turned away with
// a message before anything is shown or written; the patch stays, as it would after a cancel.
TEST_F(WaterTest, AnUnusableFileLoadsNothing) {
    const struct Case {
        const char* what;
        std::size_t size;  // 0 with `missing`: no file at all
        bool missing;
        const char* reason;
    } cases[] = {
        {"shorter than the header", 963, false, "has 963 bytes"},
        {"empty", 0, false, "has 0 bytes"},
        {"the header and no map", 968, false, "has 968 bytes"},
        {"gone before it was read", 0, true, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto path = dir / "maps" / "short.dat";
        std::filesystem::remove(path);
        const std::vector<std::uint8_t> bytes(waterBytes.begin(),
                                              waterBytes.begin() + static_cast<std::ptrdiff_t>(c.size));
        if (!c.missing) quindle::test::WriteFileBytes(path, bytes);
        dialogs.Clear();
        dialogs.Confirm(ToQString(path));
        mainWindow->water->click();

        ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::Open, DialogKind::SystemMessageBox}));
        const DialogCall& error = dialogs.calls()[1];
        EXPECT_EQ(error.caption, kWaterCaption);
        EXPECT_EQ(error.icon, MessageIcon::Error);
        EXPECT_EQ(error.buttons, MessageButtons::Ok);
        EXPECT_TRUE(error.text.startsWith("ERROR: File can't be used!\n" + ToQString(path) + "\n\n")) << error;
        EXPECT_TRUE(error.text.contains(c.reason)) << error;
        EXPECT_TRUE(error.text.endsWith("\n\nNothing was loaded.")) << error;
        EXPECT_EQ(image.ImageData(), Patched());
        ExpectNoPictures();
        EXPECT_FALSE(std::filesystem::exists(dir / "maps" / "waterpro.bak"));
        if (!c.missing) {
            EXPECT_EQ(ReadFileBytes(path), bytes);
        }
    }
}

// A backup that is not written completely, or that would replace waterpro.dat itself, shows the
// designed error box; the maps are loaded all the same.
TEST_F(WaterTest, AFailedBackupShowsTheErrorBoxAndStillLoadsTheMaps) {
    std::filesystem::create_directory(dir / "folder.bak");
    struct Case {
        const char* what;
        std::filesystem::path backup;
        FailingFileOps ops;
    } cases[] = {
        {"the disk fills up", dir / "waterpro.bak", FailingFileOps({FailStep::Write, 1, 4096})},
        {"the backup cannot be renamed into place", dir / "waterpro.bak", FailingFileOps({FailStep::Rename, 1})},
        {"the backup name is a folder", dir / "folder.bak", FailingFileOps({})},
        {"the backup would be waterpro.dat itself", water, FailingFileOps({})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        fileOps.target = &c.ops;
        mainWindow->Image1->clear();
        mainWindow->Image2->clear();
        dialogs.Clear();
        dialogs.Confirm(ToQString(water));
        dialogs.Confirm(ToQString(c.backup));
        mainWindow->water->click();

        ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::Open, DialogKind::Message, DialogKind::Save,
                                                            DialogKind::SystemMessageBox}));
        ExpectSystemBox(dialogs.calls()[3], kErrorCaption, "Error saving backup file! This is probably a bug.",
                        MessageIcon::Error, MessageButtons::Ok);
        EXPECT_FALSE(std::filesystem::exists(dir / "waterpro.bak"));
        ExpectWaterFileUntouched();
        EXPECT_EQ(image.ImageData(), Patched());
        ExpectTurnedMap(mainWindow->Image1, kFineAt, 128);
        ExpectTurnedMap(mainWindow->Image2, kCoarseAt, 64);
    }
    fileOps.target = &DefaultFileOps();
}

}  // namespace
}  // namespace quindle::gui::test
