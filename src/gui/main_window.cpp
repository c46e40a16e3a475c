#include "gui/main_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <array>
#include <filesystem>
#include <string>

#include "core/limits.h"
#include "core/open_sequence.h"
#include "core/section_table.h"
#include "core/streaming_memory.h"
#include "core/test_action.h"
#include "gui/form_layout.h"
#include "gui/info_texts.h"
#include "gui/path_names.h"
#include "gui/start_window.h"
#include "text/text.h"

namespace quindle::gui {

namespace {

// The designed message for an executable that cannot be opened, or opened for writing.
const QString kCannotOpenMessage = QStringLiteral(
    "ERROR: File can't be opened!\n"
    "If gta-vc.exe is set to read-only, u hella sux!\n"
    "Right-click the file and uncheck it!");
const QString kBackupQuestion = QStringLiteral("Back up Vice City?");
const QString kSaveSuccessful = QStringLiteral("Save was successful!");
const QString kBoundsUpdated = QStringLiteral("Boundaries have been updated!");
const QString kWindowStaysOpen = QStringLiteral("The window stays open so that your changes are not lost.");

// The streaming arrows start where the value is when it is in their range.
constexpr int kStrMemArrowMin = 45;
constexpr int kStrMemArrowMax = 2048;

// Follows the failing field's text in the messages of the IPL and node groups.
const QString kValueInvalid = QStringLiteral(": Value invalid or out of range");

// The arrows step faster the longer they are clicked in one direction: 1 for the first 15
// clicks, 5 up to the 31st, then 20.
std::int32_t StrMemStep(std::int32_t repeat) {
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

// Why the executable itself (written, or read for its backup) failed. What happened to it since the
// open is said as such; every other cause in core's plain words.
QString ExecutableCause(const FileResult& result, const QString& executable) {
    switch (result.failure) {
        case FileFailure::NotAFile:
            return "Since it was opened, a folder or something else than a file has taken the place of " + executable +
                   ".";
        case FileFailure::Missing:
            return "The file " + executable + " is no longer there: it was removed or renamed since it was opened.";
        case FileFailure::FolderMissing:
            return "The folder " + NativeFolderOf(executable) +
                   " is no longer there: it was removed or renamed since the executable was opened.";
        default:
            return QString::fromStdString(PlainCauseSentence(result));
    }
}

// A backup that could not be made: why, then that the executable was not touched.
QString BackupFailedMessage(const FileResult& backup, const QString& executable, const QString& backupName,
                            bool closing) {
    const bool sourceFailed = backup.file == ToPath(executable);
    QString text = "ERROR: The backup could not be written!\n" +
                   (sourceFailed ? ExecutableCause(backup, executable) : QString::fromStdString(PlainCauseSentence(backup)));
    if (backup.state == FileState::Damaged) {
        text += "\nThe backup file " + backupName + " is damaged: do not rely on it.";
    }
    text += "\n\nNothing was saved: " + executable + " is unchanged.";
    if (closing) text += "\n" + kWindowStaysOpen;
    return text;
}

// A save that failed for another reason than the one the designed message names: why, and what the
// executable on disk holds now.
QString SaveFailedMessage(const FileResult& saved, const QString& executable, const QString& backupName,
                          bool closing) {
    QString text = "ERROR: " + executable + " could not be saved!\n" + ExecutableCause(saved, executable) + "\n\n";
    if (saved.state == FileState::Damaged) {
        text += "The executable on disk is damaged: writing its old bytes back failed too, so do not start the "
                "game with it. Save again once this is fixed";
        text += backupName.isEmpty() ? QStringLiteral(".") : ", or restore it from the backup " + backupName + ".";
        if (closing) text += "\n" + kWindowStaysOpen;
    } else if (closing) {
        text += "The executable on disk is unchanged. " + kWindowStaysOpen + " Save again once this is fixed.";
    } else {
        text += "The executable on disk is unchanged, and your changes are still here: save again once this is fixed.";
    }
    return text;
}

char LocaleDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    // The number conversions take one byte; a separator outside ASCII falls back to the point.
    if (point.size() != 1 || point.front().unicode() > 0x7F) return '.';
    return static_cast<char>(point.front().unicode());
}

}  // namespace

TForm2::TForm2(TForm1& form1, ExecutableImage& image, Dialogs& dialogs, EventGuard& guard, FileOps& fileOps)
    : form1_(form1),
      image_(image),
      dialogs_(dialogs),
      guard_(guard),
      fileOps_(fileOps),
      decimalSeparator_(LocaleDecimalSeparator()) {
    setObjectName("Form2");
    setWindowTitle(kWindowCaption);
    PlaceWindow(this, 689, 306, 325, 558);
    setFont(FormFont(false));
    CreateControls();
    CreateDialogs();
    WireEvents();
    SetTabOrder();
    form1_.SetMainWindow(this);
}

LabeledEdit* TForm2::MakeEdit(const char* name, const QString& caption, const QRect& bounds, int labelSpacing) {
    auto* edit = new LabeledEdit(caption, labelSpacing, this);
    edit->setObjectName(name);
    edit->EditLabel()->setObjectName(QString(name) + "Label");
    edit->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return edit;
}

QPushButton* TForm2::MakeInfoButton(const char* name, int left, int top) {
    return MakeButton(this, name, "Info", {left, top, 41, 17});
}

void TForm2::CreateControls() {
    BoundariesText = MakeHeading(this, "BoundariesText", "Boundaries", {8, 48, 64, 13});
    UpdateBounds = MakeButton(this, "UpdateBounds", "Update All", {88, 48, 57, 17});
    UpdateBounds->setEnabled(false);  // until a boundary field changes
    WestBound = MakeEdit("WestBound", "W", {8, 72, 73, 21});
    WestInfo = MakeInfoButton("WestInfo", 104, 72);
    EastBound = MakeEdit("EastBound", "E", {8, 96, 73, 21});
    EastInfo = MakeInfoButton("EastInfo", 104, 96);
    NorthBound = MakeEdit("NorthBound", "N", {8, 120, 73, 21});
    NorthInfo = MakeInfoButton("NorthInfo", 104, 120);
    SouthBound = MakeEdit("SouthBound", "S", {8, 144, 73, 21});
    SouthInfo = MakeInfoButton("SouthInfo", 104, 144);
    HeightBound = MakeEdit("HeightBound", "Z", {8, 168, 73, 21});
    HeightInfo = MakeInfoButton("HeightInfo", 104, 168);
    Plenn = MakeButton(this, "Plenn", "Fit Paths to Bounds", {16, 200, 113, 17});

    MapLimitsText = MakeHeading(this, "MapLimitsText", "Map Limits", {168, 48, 61, 13});
    UpdateMap = MakeButton(this, "UpdateMap", "Update All", {248, 48, 57, 17});
    IDEs = MakeEdit("IDEs", "IDE", {160, 72, 73, 21});
    IDEInfo = MakeInfoButton("IDEInfo", 264, 72);
    IDs = MakeEdit("IDs", "ID", {160, 96, 73, 21});
    IDInfo = MakeInfoButton("IDInfo", 264, 96);
    TXDs = MakeEdit("TXDs", "TXD", {160, 120, 73, 21});
    TXDInfo = MakeInfoButton("TXDInfo", 264, 120);
    Obj2dfx = MakeEdit("Obj2dfx", "2dfx", {160, 144, 73, 21});
    Info2dfx = MakeInfoButton("Info2dfx", 264, 144);
    Tobjs = MakeEdit("Tobjs", "TOBJ", {160, 168, 73, 21});
    TobjInfo = MakeInfoButton("TobjInfo", 264, 168);

    StrMemText = MakeHeading(this, "StrMemText", "Streaming Memory", {144, 200, 104, 13});
    StrMemUpdate = MakeButton(this, "StrMemUpdate", "Update", {264, 200, 41, 17});
    // The label stands right of the arrows, which are not attached to the box.
    StrMem = MakeEdit("StrMem", "MB", {160, 224, 65, 21}, 19);
    StrMemArrow = new UpDown(this);
    StrMemArrow->setObjectName("StrMemArrow");
    StrMemArrow->setGeometry(225, 224, 17, 21);
    StrMemArrow->SetRange(kStrMemArrowMin, kStrMemArrowMax);
    StrMemArrow->SetPosition(kStrMemArrowMin);
    StrMemArrow->SetWrap(false);
    StrMemInfo = MakeInfoButton("StrMemInfo", 264, 224);

    IPLs = MakeHeading(this, "IPLs", "IPLs", {8, 224, 26, 13});
    IPLUpdate = MakeButton(this, "IPLUpdate", "Update All", {64, 224, 65, 17});
    IPLDynamic = MakeEdit("IPLDynamic", "DYN", {8, 248, 49, 21});
    IPLDynamicInfo = MakeInfoButton("IPLDynamicInfo", 88, 248);
    IPLStatic = MakeEdit("IPLStatic", "STC", {8, 272, 49, 21});
    IPLStaticInfo = MakeInfoButton("IPLStaticInfo", 88, 272);
    IPLDrawDistance = MakeEdit("IPLDrawDistance", "DRW", {8, 296, 49, 21});
    IPLDrawDistanceInfo = MakeInfoButton("IPLDrawDistanceInfo", 88, 296);
    Paths = MakeEdit("Paths", "PTH", {8, 320, 49, 21});
    PathsInfo = MakeInfoButton("PathsInfo", 88, 320);

    NodalLimits = MakeHeading(this, "NodalLimits", "Nodal Limits", {160, 256, 70, 13});
    Button1 = MakeButton(this, "Button1", "Update All", {248, 256, 57, 17});
    PtrNode = MakeEdit("PtrNode", "PTR", {160, 280, 73, 21});
    PtrNodeInfo = MakeInfoButton("PtrNodeInfo", 264, 280);
    EntryNode = MakeEdit("EntryNode", "ENT", {160, 304, 73, 21});
    EntryNodeInfo = MakeInfoButton("EntryNodeInfo", 264, 304);
    ColModel = MakeEdit("ColModel", "COL", {160, 328, 73, 21});
    ColModelInfo = MakeInfoButton("ColModelInfo", 264, 328);
    ObjectNode = MakeEdit("ObjectNode", "OBJ", {160, 352, 73, 21});
    ObjectNodeInfo = MakeInfoButton("ObjectNodeInfo", 264, 352);

    Save = MakeButton(this, "Save", "Save VC", {240, 376, 65, 25});
    // Never shown, so neither keyboard nor mouse can reach them.
    TestButton = MakeButton(this, "TestButton", "TestButton", {232, 408, 75, 25});
    TestButton->setVisible(false);
    water = MakeButton(this, "water", "water", {232, 440, 75, 25});
    water->setVisible(false);
    Image1 = MakeLabel(this, "Image1", {}, {16, 360, 128, 128});
    Image1->setVisible(false);
    Image2 = MakeLabel(this, "Image2", {}, {160, 400, 64, 64});
    Image2->setVisible(false);
    StaticText2 = MakeCreditLine(this, "StaticText2", {8, 504, 305, 18});
}

void TForm2::CreateDialogs() {
    const QString gameMaps = QStringLiteral(R"(C:\Program Files\Rockstar Games\Grand Theft Auto Vice City\data\maps)");
    const FileDialogOptions openOptions = form1_.VCOpenDialog.options;
    const FileDialogOptions backupOptions = form1_.VCBackupDialog.options;
    const QString backupFilter = QStringLiteral(".BAK Files|.bak|All Files|*.*");

    VCPathsOpenDialog = {"Open paths.ipl", {}, "paths.ipl|paths.ipl|All Files|*.*", gameMaps, openOptions};
    VCPathsBackupDialog = {"Backup paths.ipl", "paths.bak", backupFilter, {}, backupOptions};
    VCWaterOpenDialog = {"Open waterpro.dat", {}, "waterpro.dat|waterpro.dat|All Files|*.*", gameMaps, openOptions};
    VCWaterBackupDialog = {"Backup waterpro.dat", "waterpro.bak", backupFilter, {}, backupOptions};
}

void TForm2::OnClick(QPushButton* button, void (TForm2::*handler)(QObject*)) {
    connect(button, &QPushButton::clicked, this, [this, button, handler] {
        guard_.Run([this, button, handler] { (this->*handler)(button); });
    });
}

void TForm2::WireEvents() {
    OnClick(Save, &TForm2::SaveClick);
    OnClick(UpdateBounds, &TForm2::UpdateBoundsClick);
    OnClick(Plenn, &TForm2::PlennClick);
    OnClick(UpdateMap, &TForm2::UpdateMapClick);
    OnClick(IPLUpdate, &TForm2::IPLUpdateClick);
    OnClick(StrMemUpdate, &TForm2::StrMemUpdateClick);
    OnClick(Button1, &TForm2::Button1Click);
    OnClick(TestButton, &TForm2::TestButtonClick);
    OnClick(water, &TForm2::waterClick);

    const std::pair<LabeledEdit*, void (TForm2::*)(QObject*)> boundChanges[] = {
        {WestBound, &TForm2::WestBoundChange},   {EastBound, &TForm2::EastBoundChange},
        {NorthBound, &TForm2::NorthBoundChange}, {SouthBound, &TForm2::SouthBoundChange},
        {HeightBound, &TForm2::HeightBoundChange},
    };
    // textChanged also fires when the program sets the text, as filling the fields must.
    for (const auto& [edit, handler] : boundChanges) {
        connect(edit, &QLineEdit::textChanged, this, [this, edit = edit, handler = handler] {
            guard_.Run([this, edit, handler] { (this->*handler)(edit); });
        });
    }
    connect(StrMem, &LabeledEdit::clicked, this, [this] { guard_.Run([this] { StrMemClick(StrMem); }); });
    connect(StrMemArrow, &UpDown::clicked, this, [this](UpDownButton button) {
        guard_.Run([this, button] { StrMemArrowClick(StrMemArrow, button); });
    });

    OnClick(WestInfo, &TForm2::WestInfoClick);
    OnClick(EastInfo, &TForm2::EastInfoClick);
    OnClick(NorthInfo, &TForm2::NorthInfoClick);
    OnClick(SouthInfo, &TForm2::SouthInfoClick);
    OnClick(HeightInfo, &TForm2::HeightInfoClick);
    OnClick(IDEInfo, &TForm2::IDEInfoClick);
    OnClick(IDInfo, &TForm2::IDInfoClick);
    OnClick(TXDInfo, &TForm2::TXDInfoClick);
    OnClick(Info2dfx, &TForm2::Info2dfxClick);
    OnClick(TobjInfo, &TForm2::TobjInfoClick);
    OnClick(StrMemInfo, &TForm2::StrMemInfoClick);
    OnClick(IPLDynamicInfo, &TForm2::IPLDynamicInfoClick);
    OnClick(IPLStaticInfo, &TForm2::IPLStaticInfoClick);
    OnClick(IPLDrawDistanceInfo, &TForm2::IPLDrawDistanceInfoClick);
    OnClick(PathsInfo, &TForm2::PathsInfoClick);
    OnClick(PtrNodeInfo, &TForm2::PtrNodeInfoClick);
    OnClick(EntryNodeInfo, &TForm2::EntryNodeInfoClick);
    OnClick(ColModelInfo, &TForm2::ColModelInfoClick);
    OnClick(ObjectNodeInfo, &TForm2::ObjectNodeInfoClick);
}

// Tab runs through the Boundaries, IPLs, Map Limits, Streaming Memory and Nodal Limits groups,
// then Save. The credit line and the labels take no focus; the hidden buttons come last.
void TForm2::SetTabOrder() {
    QWidget* const order[] = {
        WestBound,  WestInfo,        EastBound,    EastInfo,          NorthBound,      NorthInfo,
        SouthBound, SouthInfo,       HeightBound,  HeightInfo,        UpdateBounds,    Plenn,
        IPLDynamic, IPLDynamicInfo,  IPLStatic,    IPLStaticInfo,     IPLDrawDistance, IPLDrawDistanceInfo,
        Paths,      PathsInfo,       IPLUpdate,    IDEs,              IDEInfo,         IDs,
        IDInfo,     TXDs,            TXDInfo,      Obj2dfx,           Info2dfx,        Tobjs,
        TobjInfo,   UpdateMap,       StrMem,       StrMemArrow,       StrMemInfo,      StrMemUpdate,
        PtrNode,    PtrNodeInfo,     EntryNode,    EntryNodeInfo,     ColModel,        ColModelInfo,
        ObjectNode, ObjectNodeInfo,  Button1,      Save,              TestButton,      water,
    };
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

QString TForm2::Number(std::int32_t value) const { return QString::number(value); }

void TForm2::OpenExecutable() {
    FileDialogSpec& dialog = form1_.VCOpenDialog;
    dialog.fileName.clear();
    // Whether the user confirmed is not looked at: a cancelled dialog leaves the name empty.
    dialogs_.ExecuteOpen(dialog);
    OpenExecutableFile(dialog.fileName);
}

void TForm2::OpenExecutableFile(const QString& name) {
    // The open dialog's name is the executable's for the rest of the run, however it was chosen.
    FileDialogSpec& dialog = form1_.VCOpenDialog;
    dialog.fileName = name;
    if (!image_.LoadImage(ToPath(dialog.fileName))) {
        if (!dialog.fileName.isEmpty()) dialogs_.ShowMessage(kCannotOpenMessage);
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

    form1_.hide();
    show();
    const CurrentValues values = ReadCurrentValues(image_);
    ShowObjectLimits(values.objects);
    ShowBounds(values.bounds, values.height);
    ShowIdLimits(values.ids);
    ShowIplLimits(values.ipl);
    ShowStreamingMemory(values.streamingMb);
    ShowNodeLimits(values.nodes);
}

void TForm2::ShowObjectLimits(const ObjectLimits& limits) {
    if (limits.ide) IDEs->setText(Number(*limits.ide));
    if (limits.tobj) Tobjs->setText(Number(*limits.tobj));
    if (limits.twoDfx) Obj2dfx->setText(Number(*limits.twoDfx));
}

void TForm2::ShowBounds(const std::optional<Bounds>& bounds, const std::optional<float>& height) {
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

void TForm2::ShowIdLimits(const IdLimits& limits) {
    if (limits.ids) IDs->setText(Number(*limits.ids));
    if (limits.txds) TXDs->setText(Number(*limits.txds));
}

void TForm2::ShowIplLimits(const IplLimits& limits) {
    IPLStatic->setText(Number(limits.shownStatic));
    IPLDynamic->setText(Number(limits.shownDynamic));
    IPLDrawDistance->setText(
        QString::fromStdString(FloatToStrF(limits.drawDistance, FloatFormat::General, 7, 3, decimalSeparator_)));
}

void TForm2::ShowStreamingMemory(std::int32_t megabytes) {
    StrMem->setText(Number(megabytes));
    const bool inRange = kStrMemArrowMin <= megabytes && megabytes <= kStrMemArrowMax;
    StrMemArrow->SetPosition(inRange ? megabytes : kStrMemArrowMin);
}

void TForm2::ShowNodeLimits(const NodeLimits& limits) {
    PtrNode->setText(Number(limits[0]));
    EntryNode->setText(Number(limits[1]));
    ColModel->setText(Number(limits[2]));
    ObjectNode->setText(Number(limits[3]));
}

bool TForm2::SaveExecutable() { return SaveExecutable(false); }

bool TForm2::SaveExecutable(bool closing) {
    const QString executable = form1_.VCOpenDialog.fileName;
    // The backup dialog has no folder of its own: it starts in the executable's folder. If the
    // folder cannot be entered, the dialog starts wherever it would have.
    QDir::setCurrent(QFileInfo(executable).absolutePath());

    FileDialogSpec& backupDialog = form1_.VCBackupDialog;
    QString backupName;
    if (dialogs_.MessageDlg(kBackupQuestion, MessageType::Confirmation, MessageButtons::YesNo, {}) == Answer::Yes &&
        dialogs_.ExecuteSave(backupDialog)) {
        // The backup is the file on disk (the executable as last saved), not the image; it must
        // be complete before the executable may be replaced.
        const FileResult backup = CopyWholeFile(ToPath(executable), ToPath(backupDialog.fileName), fileOps_);
        if (!backup) {
            dialogs_.MessageDlg(BackupFailedMessage(backup, executable, backupDialog.fileName, closing),
                                MessageType::Error, MessageButtons::Ok, {});
            return false;
        }
        backupName = backupDialog.fileName;
    }
    const FileResult saved = WriteWholeFile(ToPath(executable), image_.ImageData(), fileOps_);
    if (saved) return true;
    if (saved.failure == FileFailure::CannotOpenForWriting) {
        // The case the designed message was written for: the file refuses to be opened for writing.
        dialogs_.ShowMessage(closing ? kCannotOpenMessage + "\n\nNothing was saved. " + kWindowStaysOpen
                                     : kCannotOpenMessage);
    } else {
        dialogs_.MessageDlg(SaveFailedMessage(saved, executable, backupName, closing), MessageType::Error,
                            MessageButtons::Ok, {});
    }
    return false;
}

void TForm2::SaveClick(QObject* /*sender*/) {
    if (SaveExecutable()) dialogs_.ShowMessage(kSaveSuccessful);
}

void TForm2::FormCloseQuery(QObject* /*sender*/, bool& canClose) {
    const QString executable = form1_.VCOpenDialog.fileName;
    switch (dialogs_.SystemMessageBox("Save " + executable + "?", executable, MessageIcon::Question,
                                      MessageButtons::YesNoCancel)) {
        case Answer::Yes:
            // A failed save keeps the window open: closing would throw the user's changes away.
            // Its message says so.
            canClose = SaveExecutable(true);
            if (canClose) dialogs_.ShowMessage(kSaveSuccessful);
            break;
        case Answer::No:
            canClose = true;
            break;
        case Answer::Cancel:
        case Answer::Ok:
            canClose = false;
            break;
    }
}

void TForm2::FormClose(QObject* /*sender*/) {
    // Form1, the main form, is hidden by now: closing this window alone would not end the program.
    guard_.Terminate(kExitNormally);
}

void TForm2::closeEvent(QCloseEvent* event) {
    if (guard_.Ending()) {
        event->accept();
        return;
    }
    bool closing = false;
    guard_.Run([this, &closing] {
        bool canClose = true;
        FormCloseQuery(this, canClose);
        if (!canClose) return;
        FormClose(this);
        closing = true;
    });
    if (closing || guard_.Ending()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm2::UpdateBoundsClick(QObject* sender) { ApplyBounds(sender); }

bool TForm2::ApplyBounds(QObject* sender) {
    const auto checked = [this](const LabeledEdit* field, Range<float> range) {
        return ToCheckedFloat(field->text().toStdString(), decimalSeparator_, range);
    };
    float north, south, east, west, height;
    try {
        // The first invalid field ends the reading: the ones after it are not looked at.
        north = checked(NorthBound, kNorthRange);
        south = checked(SouthBound, kSouthRange);
        east = checked(EastBound, kEastRange);
        west = checked(WestBound, kWestRange);
        height = checked(HeightBound, kHeightRange);
    } catch (const EConvertError&) {
        dialogs_.MessageDlg(QString::fromUtf8(kBoundsInvalidMessage), MessageType::Error, MessageButtons::Ok, {});
        return false;
    }
    try {
        WriteBounds(image_, north, south, east, west, height);
    } catch (const Refusal& refusal) {
        // An executable that lacks a place of the update keeps all its bytes; the user may
        // go on with the other groups.
        dialogs_.MessageDlg(QString::fromStdString(refusal.what()), MessageType::Error, MessageButtons::Ok, {});
        return false;
    }
    // The fields show what the image now holds: the squared bounds, not what was typed.
    ShowBounds(ReadBounds(image_), ReadHeight(image_));
    dialogs_.ShowMessage(kBoundsUpdated);
    FitPaths(sender);
    return true;
}

void TForm2::WestBoundChange(QObject* /*sender*/) { UpdateBounds->setEnabled(true); }
void TForm2::EastBoundChange(QObject* /*sender*/) { UpdateBounds->setEnabled(true); }
void TForm2::NorthBoundChange(QObject* /*sender*/) { UpdateBounds->setEnabled(true); }
void TForm2::SouthBoundChange(QObject* /*sender*/) { UpdateBounds->setEnabled(true); }
void TForm2::HeightBoundChange(QObject* /*sender*/) { UpdateBounds->setEnabled(true); }

void TForm2::PlennClick(QObject* sender) { FitPaths(sender); }

void TForm2::UpdateMapClick(QObject* /*sender*/) {
    // A refusal passes to the event guard, which shows why and lets the program go on; a site
    // that does not hold its stock value ends the program there.
    const std::array<std::string, 5> texts{IDEs->text().toStdString(), Tobjs->text().toStdString(),
                                           Obj2dfx->text().toStdString(), IDs->text().toStdString(),
                                           TXDs->text().toStdString()};
    if (ApplyMapLimits(image_, {texts[0], texts[1], texts[2], texts[3], texts[4]})) {
        dialogs_.ShowMessage(kMapLimitsUpdatedMessage);
    } else {
        dialogs_.MessageDlg(kMapLimitsInvalidMessage, MessageType::Error, MessageButtons::Ok, {});
    }
}

void TForm2::IPLUpdateClick(QObject* /*sender*/) {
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

void TForm2::StrMemUpdateClick(QObject* /*sender*/) {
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

void TForm2::StrMemArrowClick(QObject* /*sender*/, UpDownButton button) {
    // Text that is not a number is reported where every handler's errors are, before the
    // counter or the field change.
    const std::int32_t value = StrToInt(Std(StrMem->text()));
    std::int32_t step = 0;
    if (button == UpDownButton::Next) {
        StrMemRepeat = StrMemRepeat < 0 ? 0 : StrMemRepeat + 1;
        step = StrMemStep(StrMemRepeat);
    } else {
        StrMemRepeat = StrMemRepeat > 0 ? 0 : StrMemRepeat - 1;
        step = -StrMemStep(StrMemRepeat);
    }
    // Not limited to the valid counts here: the update checks them.
    StrMem->setText(Number(WrappingAdd(value, step)));
}

void TForm2::StrMemClick(QObject* /*sender*/) { StrMemRepeat = 0; }

void TForm2::Button1Click(QObject* /*sender*/) {
    // Nothing is written unless all four are valid; the number of paths is not used yet.
    const LabeledEdit* const fields[] = {PtrNode, EntryNode, ColModel, ObjectNode};
    static_assert(std::size(fields) == kNodeSites.size());
    NodeLimits values{};
    QString message;
    try {
        for (std::size_t i = 0; i < kNodeSites.size(); ++i) {
            message = fields[i]->text();
            values[i] = ToCheckedInt(Std(message), kNodeSites[i].range);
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

void TForm2::TestButtonClick(QObject* /*sender*/) {
    RunTestAction(image_);
    dialogs_.ShowMessage(QStringLiteral("Test complete"));
}

void TForm2::waterClick(QObject* /*sender*/) {
    AdjustWater();
}

void TForm2::ShowInfo(std::string_view button) {
    const InfoText& info = InfoTextFor(button);
    dialogs_.ApplicationMessageBox(QString::fromUtf8(info.text.data(), static_cast<qsizetype>(info.text.size())),
                                   QString::fromUtf8(info.caption.data(), static_cast<qsizetype>(info.caption.size())));
}

void TForm2::WestInfoClick(QObject* /*sender*/) { ShowInfo("WestInfo"); }
void TForm2::EastInfoClick(QObject* /*sender*/) { ShowInfo("EastInfo"); }
void TForm2::NorthInfoClick(QObject* /*sender*/) { ShowInfo("NorthInfo"); }
void TForm2::SouthInfoClick(QObject* /*sender*/) { ShowInfo("SouthInfo"); }
void TForm2::HeightInfoClick(QObject* /*sender*/) { ShowInfo("HeightInfo"); }
void TForm2::IDEInfoClick(QObject* /*sender*/) { ShowInfo("IDEInfo"); }
void TForm2::IDInfoClick(QObject* /*sender*/) { ShowInfo("IDInfo"); }
void TForm2::TXDInfoClick(QObject* /*sender*/) { ShowInfo("TXDInfo"); }
void TForm2::Info2dfxClick(QObject* /*sender*/) { ShowInfo("Info2dfx"); }
void TForm2::TobjInfoClick(QObject* /*sender*/) { ShowInfo("TobjInfo"); }
void TForm2::StrMemInfoClick(QObject* /*sender*/) { ShowInfo("StrMemInfo"); }
void TForm2::IPLDynamicInfoClick(QObject* /*sender*/) { ShowInfo("IPLDynamicInfo"); }
void TForm2::IPLStaticInfoClick(QObject* /*sender*/) { ShowInfo("IPLStaticInfo"); }
void TForm2::IPLDrawDistanceInfoClick(QObject* /*sender*/) { ShowInfo("IPLDrawDistanceInfo"); }
void TForm2::PathsInfoClick(QObject* /*sender*/) { ShowInfo("PathsInfo"); }
void TForm2::PtrNodeInfoClick(QObject* /*sender*/) { ShowInfo("PtrNodeInfo"); }
void TForm2::EntryNodeInfoClick(QObject* /*sender*/) { ShowInfo("EntryNodeInfo"); }
void TForm2::ColModelInfoClick(QObject* /*sender*/) { ShowInfo("ColModelInfo"); }
void TForm2::ObjectNodeInfoClick(QObject* /*sender*/) { ShowInfo("ObjectNodeInfo"); }

}  // namespace quindle::gui
