// Opening the executable: the open dialog or a given name, the checks that turn a file away
// while the start window stays up, and the fields filled from what the image holds.
#include <QString>
#include <filesystem>
#include <string>
#include <system_error>

#include "patches/open_sequence.h"
#include "pe/section_table.h"
#include "gui/executable_messages.h"
#include "gui/main_window.h"
#include "gui/path_names.h"
#include "gui/start_window.h"
#include "text/text.h"

namespace quindle::gui {

void MainWindow::OpenExecutable() {
    FileDialogSpec& dialog = startWindow_.VCOpenDialog;
    dialog.fileName.clear();
    // Whether the user confirmed is not looked at: a cancelled dialog leaves the name empty.
    dialogs_.ExecuteOpen(dialog);
    OpenExecutableFile(dialog.fileName);
}

void MainWindow::OpenExecutableFile(const QString& name) {
    // The open dialog's name is the executable's for the rest of the run, however it was chosen.
    FileDialogSpec& dialog = startWindow_.VCOpenDialog;
    dialog.fileName = name;
    std::string why;
    if (!image_.LoadImage(ToPath(dialog.fileName), FileAccess::ReadWrite, &why)) {
        if (dialog.fileName.isEmpty()) return;
        // The designed message is for a file that is there but refuses to be written; a name
        // that leads to no file (given on the command line or dropped) is told as such.
        std::error_code error;
        if (std::filesystem::is_regular_file(ToPath(dialog.fileName), error)) {
            dialogs_.ShowMessage(kCannotOpenMessage);
        } else {
            dialogs_.ShowMessage("ERROR: cannot read " + dialog.fileName + ": " + QString::fromStdString(why));
        }
        return;
    }
    // A file without a usable section table is turned away before the windows swap, so the
    // user can pick another one.
    try {
        CheckSectionTable(image_);
    } catch (const Refusal& refusal) {
        image_ = ExecutableImage();
        dialogs_.ShowMessage("ERROR: File can't be used!\n" + dialog.fileName + "\n\n" +
                             QString::fromStdString(refusal.what()));
        return;
    }

    startWindow_.hide();
    show();
    const LimitValues values = ReadCurrentValues(image_).values;
    const auto count = [&](Limit limit) -> std::optional<std::int32_t> {
        if (!values[limit]) return std::nullopt;
        return static_cast<std::int32_t>(*values[limit]);
    };
    const auto real = [&](Limit limit) { return static_cast<float>(values[limit].value_or(0)); };
    ShowObjectLimits({count(Limit::Ide), count(Limit::Tobj), count(Limit::TwoDfx)});
    std::optional<Bounds> bounds;
    if (values[Limit::North]) bounds = Bounds{real(Limit::North), real(Limit::South), real(Limit::East), real(Limit::West)};
    ShowBounds(bounds, values[Limit::Height] ? std::optional<float>(real(Limit::Height)) : std::nullopt);
    ShowIdLimits({count(Limit::Ids), count(Limit::Txds)});
    ShowIplLimits({*count(Limit::IplStatic), *count(Limit::IplDynamic), real(Limit::DrawDistance)});
    ShowStreamingMemory(*count(Limit::StreamingMb));
    NodeLimits nodes{};
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i] = *count(kNodeSites[i].limit);
    ShowNodeLimits(nodes);
    ShowFolderNeeds(dialog.fileName);
}

void MainWindow::ShowObjectLimits(const ObjectLimits& limits) {
    if (limits.ide) IDEs->setText(Number(*limits.ide));
    if (limits.tobj) Tobjs->setText(Number(*limits.tobj));
    if (limits.twoDfx) Obj2dfx->setText(Number(*limits.twoDfx));
}

void MainWindow::ShowBounds(const std::optional<Bounds>& bounds, const std::optional<float>& height) {
    const auto put = [this](LabeledEdit* field, float value) {
        field->setText(QString::fromStdString(FormatFloat(".##", value, decimalSeparator_)));
    };
    if (bounds) {
        put(WestBound, bounds->west);
        put(EastBound, bounds->east);
        put(SouthBound, bounds->south);
        put(NorthBound, bounds->north);
    } else {
        for (LabeledEdit* field : {WestBound, EastBound, SouthBound, NorthBound}) field->clear();
    }
    if (height) {
        put(HeightBound, *height);
    } else {
        HeightBound->clear();
    }
}

void MainWindow::ShowIdLimits(const IdLimits& limits) {
    if (limits.ids) IDs->setText(Number(*limits.ids));
    if (limits.txds) TXDs->setText(Number(*limits.txds));
}

void MainWindow::ShowIplLimits(const IplLimits& limits) {
    IPLStatic->setText(Number(limits.shownStatic));
    IPLDynamic->setText(Number(limits.shownDynamic));
    IPLDrawDistance->setText(
        QString::fromStdString(FloatToStrF(limits.drawDistance, FloatFormat::General, 7, 3, decimalSeparator_)));
}

void MainWindow::ShowStreamingMemory(std::int32_t megabytes) {
    StrMem->setText(Number(megabytes));
    const bool inRange = kStreamingArrowMin <= megabytes && megabytes <= kStreamingArrowMax;
    StrMemArrow->SetPosition(inRange ? megabytes : kStreamingArrowMin);
}

void MainWindow::ShowNodeLimits(const NodeLimits& limits) {
    PtrNode->setText(Number(limits[0]));
    EntryNode->setText(Number(limits[1]));
    ColModel->setText(Number(limits[2]));
    ObjectNode->setText(Number(limits[3]));
}

}  // namespace quindle::gui
