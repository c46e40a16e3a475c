// Opening the executable: the open dialog or a given name, the checks that turn a file away
// while the start window stays up, and the fields filled from what the image holds.
#include <QString>
#include <filesystem>
#include <string>
#include <system_error>

#include "gui/executable_messages.h"
#include "gui/main_window.h"
#include "gui/path_names.h"
#include "gui/start_window.h"
#include "patches/open_sequence.h"
#include "pe/section_table.h"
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
    ShowValues(ReadCurrentValues(image_).values);
    ShowFolderNeeds(dialog.fileName);
}

void MainWindow::ShowValues(const LimitValues& values, std::span<const LimitRow> rows) {
    for (const LimitRow& row : rows) {
        LabeledEdit* field = FieldOf(row);
        const std::optional<double>& value = values[row.limit];
        if (!value) {
            if (row.group == LimitGroup::Bounds) field->clear();
            continue;
        }
        field->setText(QString::fromStdString(FieldText(row, *value, decimalSeparator_)));
        if (row.limit == Limit::StreamingMb) {
            const auto megabytes = static_cast<std::int32_t>(*value);
            StrMemArrow->SetPosition(kStreamingArrowRange.Contains(megabytes) ? megabytes
                                                                              : kStreamingArrowRange.lowest);
        }
    }
}

}  // namespace quindle::gui
