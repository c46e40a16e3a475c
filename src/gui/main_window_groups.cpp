// The five groups' updates (Boundaries, Map Limits, IPLs, Streaming Memory, Nodal Limits) and the
// hidden test action: each reads its fields, has core check and write them, and tells the user
// how it went, in the group's own words.
#include <QString>
#include <array>
#include <string>

#include "core/limit_table.h"
#include "core/limits.h"
#include "core/streaming_memory.h"
#include "core/test_action.h"
#include "gui/main_window.h"
#include "text/text.h"

namespace quindle::gui {

namespace {

const QString kBoundsUpdated = QStringLiteral("Boundaries have been updated!");

// Follows the failing field's text in the messages of the IPL and node groups.
const QString kValueInvalid = QStringLiteral(": Value invalid or out of range");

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

}  // namespace

void MainWindow::UpdateBoundaries() { ApplyBounds(); }

bool MainWindow::ApplyBounds() {
    // North, south, east, west, height: the order of the group's rows.
    std::array<float, 5> values{};
    const auto rows = RowsOf(LimitGroup::Bounds);
    static_assert(std::tuple_size_v<decltype(values)> == 5);
    try {
        // The first invalid field ends the reading: the ones after it are not looked at.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            values.at(i) = ToCheckedFloat(Std(FieldOf(rows[i])->text()), decimalSeparator_,
                                          std::get<Range<float>>(rows[i].range));
        }
    } catch (const EConvertError&) {
        dialogs_.MessageDlg(QString::fromUtf8(kBoundsInvalidMessage), MessageType::Error, MessageButtons::Ok, {});
        return false;
    }
    try {
        WriteBounds(image_, values[0], values[1], values[2], values[3], values[4]);
    } catch (const Refusal& refusal) {
        // An executable that lacks a place of the update keeps all its bytes; the user may
        // go on with the other groups.
        dialogs_.MessageDlg(QString::fromStdString(refusal.what()), MessageType::Error, MessageButtons::Ok, {});
        return false;
    }
    // The fields show what the image now holds: the squared bounds, not what was typed.
    ShowBounds(ReadBounds(image_), ReadHeight(image_));
    dialogs_.ShowMessage(kBoundsUpdated);
    FitPaths();
    return true;
}

void MainWindow::EnableBoundariesUpdate() { UpdateBounds->setEnabled(true); }

void MainWindow::FitPathsToBounds() { FitPaths(); }

void MainWindow::UpdateMapLimits() {
    // A refusal passes to the event guard, which shows why and lets the program go on; a site
    // that does not hold its stock value ends the program there.
    std::array<std::string, 5> texts;  // IDE, TOBJ, 2dfx, ID, TXD: the order of the group's rows
    const auto rows = RowsOf(LimitGroup::Map);
    for (std::size_t i = 0; i < rows.size(); ++i) texts.at(i) = Std(FieldOf(rows[i])->text());
    if (ApplyMapLimits(image_, {texts[0], texts[1], texts[2], texts[3], texts[4]})) {
        dialogs_.ShowMessage(kMapLimitsUpdatedMessage);
    } else {
        dialogs_.MessageDlg(kMapLimitsInvalidMessage, MessageType::Error, MessageButtons::Ok, {});
    }
}

void MainWindow::UpdateIplLimits() {
    // Each value is written as soon as it has passed its own check: after a failure the values
    // before it stay written.
    QString message;
    try {
        message = IPLStatic->text();
        WriteIplStatic(image_, ToCheckedInt(Std(message), kIplStaticRange));
        message = IPLDynamic->text();
        WriteIplDynamic(image_, ToCheckedInt(Std(message), kIplDynamicRange));
        message = IPLDrawDistance->text();
        WriteDrawDistance(image_, ToCheckedFloat(Std(message), decimalSeparator_, kDrawDistanceRange));
    } catch (const EConvertError&) {
        dialogs_.MessageDlg(message + kValueInvalid, MessageType::Error, MessageButtons::Ok, {});
        return;
    }
    dialogs_.MessageDlg(QStringLiteral("IPL limits have been updated."), MessageType::Information,
                        MessageButtons::Ok, {});
}

void MainWindow::UpdateStreamingMemory() {
    std::int32_t megabytes = 0;
    try {
        megabytes = ToCheckedInt(Std(StrMem->text()), kStreamingRange);
    } catch (const EConvertError&) {
        dialogs_.SystemMessageBox(QStringLiteral("Can't allocate less than 45 MB or more than 2 GB!"),
                                  StrMem->text() + "? WTF???", MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    PatchStreamingMemory(image_, megabytes);
    dialogs_.MessageDlg("Streaming memory changed to " + Number(megabytes) + " MB.", MessageType::Information,
                        MessageButtons::Ok, {});
}

void MainWindow::StepStreamingMemory(UpDownButton button) {
    // Text that is not a number is reported where every handler's errors are, before the
    // counter or the field change.
    const std::int32_t value = StrToInt(Std(StrMem->text()));
    std::int32_t step = 0;
    if (button == UpDownButton::Next) {
        streamingRepeat_ = streamingRepeat_ < 0 ? 0 : streamingRepeat_ + 1;
        step = StreamingStep(streamingRepeat_);
    } else {
        streamingRepeat_ = streamingRepeat_ > 0 ? 0 : streamingRepeat_ - 1;
        step = -StreamingStep(streamingRepeat_);
    }
    // Not limited to the valid counts here: the update checks them.
    StrMem->setText(Number(WrappingAdd(value, step)));
}

void MainWindow::ResetStreamingSteps() { streamingRepeat_ = 0; }

void MainWindow::UpdateNodeLimits() {
    // Nothing is written unless all four are valid; the number of paths is not used yet.
    NodeLimits values{};  // in the order of the group's rows, which is kNodeSites'
    const auto rows = RowsOf(LimitGroup::Nodes);
    QString message;
    try {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            message = FieldOf(rows[i])->text();
            values.at(i) = ToCheckedInt(Std(message), std::get<Range<std::int32_t>>(rows[i].range));
        }
    } catch (const EConvertError&) {
        dialogs_.SystemMessageBox(message + kValueInvalid, QStringLiteral("WTF"), MessageIcon::Error,
                                  MessageButtons::Ok);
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
