// The water adjustment behind the hidden `water` button: the water clamp patch, then the two
// maps of waterpro.dat into the hidden images, after a backup of the file that cannot be skipped.
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/water_patch.h"
#include "core/waterpro.h"
#include "gui/main_window.h"
#include "gui/start_window.h"

namespace quindle::gui {

namespace {

const QString kWaterCaption = QStringLiteral("Water Adjustment");
const QString kErrorCaption = QStringLiteral("FUCKIN' A!");
const QString kUnsupportedWaterCode = QStringLiteral(
    "The hardcoded water functions in this file are either unsupported or hella fucked up!\n");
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

std::filesystem::path ToPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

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

}  // namespace

bool TForm2::AdjustWater() {
    if (PatchWaterClamps(image_) == WaterCode::Unsupported) {
        dialogs_.MessageDlg(kUnsupportedWaterCode, MessageType::Error, MessageButtons::Ok, kErrorCaption);
        return false;
    }
    // From here on the patch stays in the image, whatever the user does with the file.

    VCWaterOpenDialog.fileName.clear();
    VCWaterOpenDialog.initialDir = QFileInfo(form1_.VCOpenDialog.fileName).absolutePath();
    while (!dialogs_.ExecuteOpen(VCWaterOpenDialog)) {
        if (dialogs_.SystemMessageBox(kCancelQuestion, kWaterCaption, MessageIcon::Information,
                                      MessageButtons::YesNo) == Answer::Yes) {
            dialogs_.SystemMessageBox(kNotAdjusted, kWaterCaption, MessageIcon::Information, MessageButtons::Ok);
            return false;
        }
    }
    const QString waterFile = VCWaterOpenDialog.fileName;

    std::vector<std::uint8_t> bytes;
    WaterMaps maps;
    std::string unusable;
    if (const FileResult read = ReadWholeFile(ToPath(waterFile), bytes); !read) {
        unusable = read.error;
    } else {
        try {
            maps = ReadWaterMaps(bytes);
        } catch (const Refusal& refusal) {
            unusable = refusal.what();
        }
    }
    if (!unusable.empty()) {
        dialogs_.SystemMessageBox("ERROR: File can't be used!\n" + waterFile + "\n\n" +
                                      QString::fromStdString(unusable) + "\n\nNothing was loaded.",
                                  kWaterCaption, MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
    dialogs_.ShowMessage(QString::number(maps.n));

    VCWaterBackupDialog.initialDir = QFileInfo(waterFile).absolutePath();
    while (!dialogs_.ExecuteSave(VCWaterBackupDialog)) {
        dialogs_.SystemMessageBox(kBackupRequired, kBackupRequiredCaption, MessageIcon::None, MessageButtons::Ok);
    }
    const QString backup = VCWaterBackupDialog.fileName;
    if (!IsSameFile(ToPath(waterFile), ToPath(backup)) && WriteFileChecked(ToPath(backup), bytes, fileOps_)) {
        dialogs_.MessageDlgOwnButton("Backup saved successfully to " + backup + "!", MessageType::Information,
                                     QStringLiteral("Backup Successful"), kChillButton);
    } else {
        dialogs_.SystemMessageBox(kBackupFailed, kErrorCaption, MessageIcon::Error, MessageButtons::Ok);
    }
    // A failed backup still loads the maps: the user has been told.

    RotateMap(maps.coarse);
    RotateMap(maps.fine);
    Image1->setPixmap(MapPicture(maps.fine));
    Image2->setPixmap(MapPicture(maps.coarse));
    return true;
}

}  // namespace quindle::gui
