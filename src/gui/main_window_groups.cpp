// The five groups' updates (Boundaries, Map Limits, IPLs, Streaming Memory, Nodal Limits) and the
// hidden test action: each reads its fields, has core check and write them, and tells the user
// how it went, in the group's own words.
#include <QString>
#include <stdexcept>
#include <string>

#include "gui/main_window.h"
#include "limits/limit_checks.h"
#include "limits/limit_table.h"
#include "limits/limits.h"
#include "patches/streaming_memory.h"
#include "patches/test_action.h"
#include "text/text.h"

namespace quindle::gui {

namespace {

const QString kBoundsUpdated = QStringLiteral("Boundaries have been updated!");
const QString kMapLimitsUpdated = QStringLiteral("Map limits have been updated!");

// The arrows step faster the longer they are clicked in one direction: 1 for the first 15
// clicks, 5 up to the 31st, then 20.
std::int32_t StreamingStep(std::int32_t repeat) {
    const std::int32_t clicks = repeat < 0 ? -repeat : repeat;
    if (clicks < 16) return 1;
    if (clicks < 32) return 5;
    return 20;
}

// The fields hold any text; the arrows add to it as the game's 32-bit integers add.
std::int32_t WrappingAdd(std::int32_t value, std::int32_t step) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(step));
}

std::string Std(const QString& text) { return text.toStdString(); }

// The boundaries and height the image holds, absent where their anchor is missing.
LimitValues BoundsHeld(const ExecutableImage& image) {
    LimitValues held;
    if (const auto bounds = ReadBounds(image)) {
        held[Limit::North] = bounds->north;
        held[Limit::South] = bounds->south;
        held[Limit::East] = bounds->east;
        held[Limit::West] = bounds->west;
    }
    if (const auto height = ReadHeight(image)) held[Limit::Height] = *height;
    return held;
}

// Writes one value of the IPLs group, as its row has checked it.
void WriteIplValue(ExecutableImage& image, Limit limit, double value) {
    switch (limit) {
        case Limit::IplStatic: WriteIplStatic(image, static_cast<std::int32_t>(value)); return;
        case Limit::IplDynamic: WriteIplDynamic(image, static_cast<std::int32_t>(value)); return;
        case Limit::DrawDistance: WriteDrawDistance(image, static_cast<float>(value)); return;
        default: throw std::logic_error("not a limit of the IPLs group");
    }
}

}  // namespace

NumberSyntax MainWindow::Numbers() const { return {decimalSeparator_, false}; }

std::vector<GivenOrKept> MainWindow::FieldTexts(LimitGroup group) const {
    std::vector<GivenOrKept> texts;
    for (const LimitRow& row : RowsOf(group)) texts.push_back({Std(FieldOf(row)->text())});
    return texts;
}

void MainWindow::UpdateBoundaries() { ApplyBounds(); }

bool MainWindow::ApplyBounds() {
    PerLimit<double> values;
    try {
        // The first invalid field ends the reading: the ones after it are not looked at.
        values = CheckedGroup(LimitGroup::Bounds, FieldTexts(LimitGroup::Bounds), Numbers());
    } catch (const EConvertError&) {
        dialogs_.MessageDlg(QString::fromUtf8(kBoundsInvalidMessage), MessageType::Error, MessageButtons::Ok, {});
        return false;
    }
    try {
        const auto bound = [&](Limit limit) { return static_cast<float>(values[limit]); };
        WriteBounds(image_, bound(Limit::North), bound(Limit::South), bound(Limit::East), bound(Limit::West),
                    bound(Limit::Height));
    } catch (const Refusal& refusal) {
        // An executable that lacks a place of the update keeps all its bytes; the user may
        // go on with the other groups.
        dialogs_.MessageDlg(QString::fromStdString(refusal.what()), MessageType::Error, MessageButtons::Ok, {});
        return false;
    }
    // The fields show what the image now holds: the squared bounds, not what was typed.
    ShowValues(BoundsHeld(image_), RowsOf(LimitGroup::Bounds));
    dialogs_.ShowMessage(kBoundsUpdated);
    FitPaths();
    return true;
}

void MainWindow::EnableBoundariesUpdate() { UpdateBounds->setEnabled(true); }

void MainWindow::FitPathsToBounds() { FitPaths(); }

void MainWindow::UpdateMapLimits() {
    // A refusal passes to the event guard, which shows why and lets the program go on; a site
    // that does not hold its stock value ends the program there.
    PerLimit<std::string> texts;
    for (const LimitRow& row : RowsOf(LimitGroup::Map)) texts[row.limit] = Std(FieldOf(row)->text());
    if (ApplyMapLimits(image_, texts)) {
        dialogs_.ShowMessage(kMapLimitsUpdated);
    } else {
        dialogs_.MessageDlg(kMapLimitsInvalidMessage, MessageType::Error, MessageButtons::Ok, {});
    }
}

void MainWindow::UpdateIplLimits() {
    // Each value is written as soon as it has passed its own check, in the order of the group's
    // rows: after a failure the values before it stay written.
    try {
        for (const LimitRow& row : RowsOf(LimitGroup::Ipl)) {
            WriteIplValue(image_, row.limit, CheckedValue(row, {Std(FieldOf(row)->text())}, Numbers()));
        }
    } catch (const InvalidValue& invalid) {
        dialogs_.MessageDlg(QString::fromStdString(invalid.what()) + kValueInvalid, MessageType::Error,
                            MessageButtons::Ok, {});
        return;
    }
    dialogs_.MessageDlg(QStringLiteral("IPL limits have been updated."), MessageType::Information, MessageButtons::Ok,
                        {});
}

void MainWindow::UpdateStreamingMemory() {
    std::int32_t megabytes = 0;
    try {
        const LimitRow& row = RowOf(Limit::StreamingMb);
        megabytes = static_cast<std::int32_t>(CheckedValue(row, {Std(FieldOf(row)->text())}, Numbers()));
    } catch (const EConvertError&) {
        dialogs_.SystemMessageBox(QStringLiteral("Can't allocate less than 45 MB or more than 2 GB!"),
                                  FieldOf(Limit::StreamingMb)->text() + "? WTF???", MessageIcon::Error,
                                  MessageButtons::Ok);
        return;
    }
    PatchStreamingMemory(image_, megabytes);
    dialogs_.MessageDlg("Streaming memory changed to " + Number(megabytes) + " MB.", MessageType::Information,
                        MessageButtons::Ok, {});
}

void MainWindow::StepStreamingMemory(UpDownButton button) {
    // Text that is not a number is reported where every handler's errors are, before the
    // counter or the field change.
    LabeledEdit* field = FieldOf(Limit::StreamingMb);
    const std::int32_t value = StrToInt(Std(field->text()));
    std::int32_t step = 0;
    if (button == UpDownButton::Next) {
        streamingRepeat_ = streamingRepeat_ < 0 ? 0 : streamingRepeat_ + 1;
        step = StreamingStep(streamingRepeat_);
    } else {
        streamingRepeat_ = streamingRepeat_ > 0 ? 0 : streamingRepeat_ - 1;
        step = -StreamingStep(streamingRepeat_);
    }
    // Not limited to the valid counts here: the update checks them.
    field->setText(Number(WrappingAdd(value, step)));
}

void MainWindow::ResetStreamingSteps() { streamingRepeat_ = 0; }

void MainWindow::UpdateNodeLimits() {
    // Nothing is written unless all four are valid; the number of paths is not used yet.
    NodeLimits values{};  // in the order of kNodeSites
    try {
        const PerLimit<double> checked = CheckedGroup(LimitGroup::Nodes, FieldTexts(LimitGroup::Nodes), Numbers());
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = static_cast<std::int32_t>(checked[kNodeSites[i].limit]);
    } catch (const InvalidValue& invalid) {
        dialogs_.SystemMessageBox(QString::fromStdString(invalid.what()) + kValueInvalid, QStringLiteral("WTF"),
                                  MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    WriteNodeLimits(image_, values);
    dialogs_.SystemMessageBox(QStringLiteral("All nodal limits have been updated!"),
                              QStringLiteral("Nodal Limits Updated"), MessageIcon::Information, MessageButtons::Ok);
}

void MainWindow::RunHiddenTestAction() {
    RunTestAction(image_);
    dialogs_.ShowMessage(QStringLiteral("Test complete"));
}

void MainWindow::StartWaterAdjustment() { AdjustWater(); }

}  // namespace quindle::gui
