// What the game folder needs, in the main window: at the open, each field whose value falls
// short of what the executable's folder needs is marked, its tooltip naming the need; a game
// folder or a limits profile dropped onto the window fills each field it covers with the further
// out of the field's value and the need (nothing is applied until the group's Update button).
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QPalette>
#include <QStringList>
#include <QTimer>
#include <optional>

#include "gamedata/game_folder.h"
#include "gui/main_window.h"
#include "gui/path_names.h"
#include "profiles/limits_profile.h"
#include "text/text.h"

namespace quindle::gui {

namespace {

// A field marked short: the palette Qt uses to show a value in error.
const QColor kShortBackground(255, 205, 205);

bool IsProfileName(const QString& name) { return name.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive); }

// What a field's text holds as a number, if anything.
std::optional<double> FieldValue(const LimitRow& row, const QString& text, char separator) {
    try {
        return row.IsFloat() ? StrToFloat(text.toStdString(), separator)
                             : static_cast<double>(StrToInt(text.toStdString()));
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// The fixed limits the folder goes past, for the line under the groups; empty when none.
QString FixedOverText(const FolderNeeds& needs) {
    QStringList over;
    for (const FixedLimitRow& row : needs.FixedOver()) {
        over << QString::fromUtf8(row.meaning) + " " + QString::number(needs.Fixed(row.limit)) + " of " +
                    QString::number(row.most);
    }
    if (over.isEmpty()) return {};
    return "The mods go past limits no setting raises, and the game will crash: " + over.join("; ") + ".";
}

}  // namespace

QString MainWindow::LimitText(const LimitRow& row, double value) const {
    if (!row.IsFloat()) return Number(static_cast<std::int32_t>(value));
    return QString::fromStdString(FormatFloat(".##", static_cast<float>(value), decimalSeparator_));
}

void MainWindow::MarkShortFields(const LimitValues& needs) {
    for (const LimitRow& row : kLimitTable) {
        LabeledEdit* field = FieldOf(row);
        const auto need = needs[row.limit];
        const auto value = FieldValue(row, field->text(), decimalSeparator_);
        const bool isShort = need && (!value || !row.AsFarOut(*value, *need));
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, isShort ? kShortBackground : QWidget::palette().color(QPalette::Base));
        field->setPalette(palette);
        field->setToolTip(isShort ? "This game folder needs " + LimitText(row, *need) + " (" +
                                        QString::fromUtf8(row.meaning) + ")."
                                  : QString());
    }
}

void MainWindow::ShowFolderStatus(const QString& text) {
    folderStatus_->setText(text);
    folderStatus_->setVisible(!text.isEmpty());
}

void MainWindow::ShowFolderNeeds(const QString& executable) {
    const std::filesystem::path folder = ToPath(QFileInfo(executable).absolutePath());
    if (!FindInFolder(folder, "data/gta_vc.dat")) return;
    try {
        const FolderNeeds needs = ReadGameFolder(folder);
        folderNeeds_ = needs.needs;
        ShowFolderStatus(FixedOverText(needs));
    } catch (const GameFolderError& error) {
        // A folder the game could not load either: nothing to mark by, but the reason is said.
        ShowFolderStatus("This folder's data could not be read: " + QString::fromStdString(error.what()));
        return;
    }
    MarkShortFields(folderNeeds_);
}

void MainWindow::FillFromDrop(const QString& name) {
    LimitValues given;
    try {
        if (IsProfileName(name)) {
            given = ReadProfile(name.toStdString());
        } else {
            const FolderNeeds needs = ReadGameFolder(ToPath(name));
            given = needs.needs;
            ShowFolderStatus(FixedOverText(needs));
        }
    } catch (const std::runtime_error& error) {  // GameFolderError, ProfileError
        dialogs_.MessageDlg(QString::fromStdString(error.what()), MessageType::Error, MessageButtons::Ok, {});
        return;
    }
    for (const LimitRow& row : kLimitTable) {
        const auto need = given[row.limit];
        if (!need) continue;
        LabeledEdit* field = FieldOf(row);
        const auto value = FieldValue(row, field->text(), decimalSeparator_);
        if (!value || !row.AsFarOut(*value, *need)) field->setText(LimitText(row, *need));
    }
    for (const LimitRow& row : kLimitTable) {
        if (given[row.limit]) folderNeeds_[row.limit] = given[row.limit];
    }
    MarkShortFields(folderNeeds_);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QString name = DraggedFile(event->mimeData());
    if (!name.isEmpty() && (IsProfileName(name) || QFileInfo(name).isDir())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString name = DraggedFile(event->mimeData());
    if (name.isEmpty()) return;
    event->acceptProposedAction();
    // Read after the drop has ended: the source of the drag is not kept waiting.
    QTimer::singleShot(0, this, [this, name] { guard_.Run([this, name] { FillFromDrop(name); }); });
}

}  // namespace quindle::gui
