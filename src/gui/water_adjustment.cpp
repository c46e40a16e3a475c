// The water adjustment behind the hidden `water` button: the water clamp patch, then the two
// maps of waterpro.dat into the hidden images, after a backup of the file that cannot be skipped.
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "gamedata/waterpro.h"
#include "gui/main_window.h"
#include "gui/path_names.h"
#include "gui/start_window.h"
#include "patches/water_patch.h"

namespace quindle::gui {

namespace {

const QString kWaterCaption = QStringLiteral("Water Adjustment");
const QString kErrorCaption = QStringLiteral("FUCKIN' A!");
const QString kUnsupportedWaterCode =
    QStringLiteral("The hardcoded water functions in this file are either unsupported or hella fucked up!\n");
const QString kCancelQuestion = QStringLiteral("Are you sure you want to cancel?");
const QString kNotAdjusted =
    QStringLiteral("Water will not spawn outside the original boundaries until waterpro.dat is adjusted.");
const QString kBackupRequiredCaption = QStringLiteral("You're hella crazy! What the hell are you on?");
const QString kBackupRequired = QStringLiteral(
    "This program is beta! Since you will regret not having a backup after\n"
    "you sober up, this is required!");
const QString kBackupFailed = QStringLiteral("Error saving backup file! This is probably a bug.");
// The backup notice's one button, wider than usual and kept centred where the narrower one stood.
const OwnButton kChillButton{QStringLiteral("CHILL!"), 10, 5};

// One byte per pixel, the cell byte as the pixel value, shown as grey levels.
QPixmap MapPicture(const ByteMap& map) {
    QImage picture(map.width, map.height, QImage::Format_Indexed8);
    QList<QRgb> greys(256);
    for (int level = 0; level < 256; ++level) greys[level] = qRgb(level, level, level);
    picture.setColorTable(greys);
    for (std::int32_t row = 0; row < map.height; ++row) {
        const auto* cells = map.pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(map.width);
        std::copy(cells, cells + map.width, picture.scanLine(row));
    }
    return QPixmap::fromImage(picture);
}

// A backup written over the file it backs up would be no backup, and would write waterpro.dat.
bool IsSameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error);
}

// Runs the open dialog until the user picks a file or confirms the cancel (false).
bool ChooseWaterFile(Dialogs& dialogs, FileDialogSpec& openDialog) {
    while (!dialogs.ExecuteOpen(openDialog)) {
        if (dialogs.SystemMessageBox(kCancelQuestion, kWaterCaption, MessageIcon::Information, MessageButtons::YesNo) ==
            Answer::Yes) {
            dialogs.SystemMessageBox(kNotAdjusted, kWaterCaption, MessageIcon::Information, MessageButtons::Ok);
            return false;
        }
    }
    return true;
}

// Reads the whole file and takes its maps; a file that cannot be read or is too short for them
// is reported, and nothing comes back.
std::optional<WaterMaps> ReadWaterFile(Dialogs& dialogs, const QString& waterFile, std::vector<std::uint8_t>& bytes) {
    std::string unusable;
    if (const FileResult read = ReadWholeFile(ToPath(waterFile), bytes); !read) {
        unusable = read.error;
    } else {
        try {
            return ReadWaterMaps(bytes);
        } catch (const WaterMapError& error) {
            unusable = error.what();
        }
    }
    dialogs.SystemMessageBox("ERROR: File can't be used!\n" + waterFile + "\n\n" + QString::fromStdString(unusable) +
                                 "\n\nNothing was loaded.",
                             kWaterCaption, MessageIcon::Error, MessageButtons::Ok);
    return std::nullopt;
}

// The backup cannot be skipped: every cancel of the dialog is answered and the dialog comes back.
// The bytes as read are written; a failed write is reported and the adjustment goes on.
void BackUpWaterFile(Dialogs& dialogs, FileDialogSpec& backupDialog, const QString& waterFile,
                     std::span<const std::uint8_t> bytes, FileOps& fileOps) {
    backupDialog.initialDir = NativeFolderOf(waterFile);
    while (!dialogs.ExecuteSave(backupDialog)) {
        dialogs.SystemMessageBox(kBackupRequired, kBackupRequiredCaption, MessageIcon::None, MessageButtons::Ok);
    }
    const QString backup = backupDialog.fileName;
    if (!IsSameFile(ToPath(waterFile), ToPath(backup)) && WriteWholeFile(ToPath(backup), bytes, fileOps)) {
        dialogs.MessageDlgOwnButton("Backup saved successfully to " + backup + "!", MessageType::Information,
                                    QStringLiteral("Backup Successful"), kChillButton);
    } else {
        dialogs.SystemMessageBox(kBackupFailed, kErrorCaption, MessageIcon::Error, MessageButtons::Ok);
    }
}

}  // namespace

bool MainWindow::AdjustWater() {
    if (PatchWaterClamps(image_) == WaterCode::Unsupported) {
        dialogs_.MessageDlg(kUnsupportedWaterCode, MessageType::Error, MessageButtons::Ok, kErrorCaption);
        return false;
    }
    // From here on the patch stays in the image, whatever the user does with the file.

    VCWaterOpenDialog.fileName.clear();
    VCWaterOpenDialog.initialDir = NativeFolderOf(startWindow_.VCOpenDialog.fileName);
    if (!ChooseWaterFile(dialogs_, VCWaterOpenDialog)) return false;
    const QString waterFile = VCWaterOpenDialog.fileName;

    std::vector<std::uint8_t> bytes;
    std::optional<WaterMaps> maps = ReadWaterFile(dialogs_, waterFile, bytes);
    if (!maps) return false;
    dialogs_.ShowMessage(QString::number(maps->n));

    BackUpWaterFile(dialogs_, VCWaterBackupDialog, waterFile, bytes, fileOps_);

    RotateMap(maps->coarse);
    RotateMap(maps->fine);
    Image1->setPixmap(MapPicture(maps->fine));
    Image2->setPixmap(MapPicture(maps->coarse));
    return true;
}

}  // namespace quindle::gui
