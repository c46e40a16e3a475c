// The main window's form: its controls under their object names, its dialogs, and which
// control runs what. The flows live beside it: main_window_open.cpp (open, and the fields filled
// from the image), main_window_save.cpp (save, backup, the close question),
// main_window_groups.cpp (the five groups' updates), fit_paths.cpp and water_adjustment.cpp.
#include "gui/main_window.h"

#include <QLocale>
#include <vector>

#include "gui/form_layout.h"
#include "gui/info_texts.h"
#include "gui/start_window.h"

namespace quindle::gui {

namespace {

char LocaleDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    // The number conversions take one byte; a separator outside ASCII falls back to the point.
    if (point.size() != 1 || point.front().unicode() > 0x7F) return '.';
    return static_cast<char>(point.front().unicode());
}

}  // namespace

MainWindow::MainWindow(StartWindow& startWindow, ExecutableImage& image, Dialogs& dialogs, EventGuard& guard,
                       FileOps& fileOps)
    : startWindow_(startWindow),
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
    // A game folder or a limits profile may be dropped here (not an executable: one open per run).
    setAcceptDrops(true);
    startWindow_.SetMainWindow(this);
}

LabeledEdit* MainWindow::MakeEdit(const char* name, const FieldPlace& place) {
    auto* edit = new LabeledEdit(place.caption, place.labelSpacing, this);
    edit->setObjectName(name);
    edit->EditLabel()->setObjectName(QString(name) + "Label");
    edit->SetBounds(place.bounds.x(), place.bounds.y(), place.bounds.width(), place.bounds.height());
    return edit;
}

QPushButton* MainWindow::MakeInfoButton(const char* name, int left, int top) {
    return MakeButton(this, name, "Info", {left, top, 41, 17});
}

void MainWindow::CreateControls() {
    // The limits' fields, one per row of the table; every other control is placed by hand.
    for (const LimitRow& row : kLimitTable) fields_[row.limit] = MakeEdit(row.control, kFieldPlaces[row.limit]);

    BoundariesText = MakeHeading(this, "BoundariesText", "Boundaries", {8, 48, 64, 13});
    UpdateBounds = MakeButton(this, "UpdateBounds", "Update All", {88, 48, 57, 17});
    UpdateBounds->setEnabled(false);  // until a boundary field changes
    WestInfo = MakeInfoButton("WestInfo", 104, 72);
    EastInfo = MakeInfoButton("EastInfo", 104, 96);
    NorthInfo = MakeInfoButton("NorthInfo", 104, 120);
    SouthInfo = MakeInfoButton("SouthInfo", 104, 144);
    HeightInfo = MakeInfoButton("HeightInfo", 104, 168);
    Plenn = MakeButton(this, "Plenn", "Fit Paths to Bounds", {16, 200, 113, 17});

    MapLimitsText = MakeHeading(this, "MapLimitsText", "Map Limits", {168, 48, 61, 13});
    UpdateMap = MakeButton(this, "UpdateMap", "Update All", {248, 48, 57, 17});
    IDEInfo = MakeInfoButton("IDEInfo", 264, 72);
    IDInfo = MakeInfoButton("IDInfo", 264, 96);
    TXDInfo = MakeInfoButton("TXDInfo", 264, 120);
    Info2dfx = MakeInfoButton("Info2dfx", 264, 144);
    TobjInfo = MakeInfoButton("TobjInfo", 264, 168);

    StrMemText = MakeHeading(this, "StrMemText", "Streaming Memory", {144, 200, 104, 13});
    StrMemUpdate = MakeButton(this, "StrMemUpdate", "Update", {264, 200, 41, 17});
    StrMemArrow = new UpDown(this);
    StrMemArrow->setObjectName("StrMemArrow");
    StrMemArrow->setGeometry(225, 224, 17, 21);
    StrMemArrow->SetRange(kStreamingArrowRange.lowest, kStreamingArrowRange.highest);
    StrMemArrow->SetPosition(kStreamingArrowRange.lowest);
    StrMemArrow->SetWrap(false);
    StrMemInfo = MakeInfoButton("StrMemInfo", 264, 224);

    IPLs = MakeHeading(this, "IPLs", "IPLs", {8, 224, 26, 13});
    IPLUpdate = MakeButton(this, "IPLUpdate", "Update All", {64, 224, 65, 17});
    IPLDynamicInfo = MakeInfoButton("IPLDynamicInfo", 88, 248);
    IPLStaticInfo = MakeInfoButton("IPLStaticInfo", 88, 272);
    IPLDrawDistanceInfo = MakeInfoButton("IPLDrawDistanceInfo", 88, 296);
    Paths = MakeEdit("Paths", {"PTH", {8, 320, 49, 21}});
    PathsInfo = MakeInfoButton("PathsInfo", 88, 320);

    NodalLimits = MakeHeading(this, "NodalLimits", "Nodal Limits", {160, 256, 70, 13});
    Button1 = MakeButton(this, "Button1", "Update All", {248, 256, 57, 17});
    PtrNodeInfo = MakeInfoButton("PtrNodeInfo", 264, 280);
    EntryNodeInfo = MakeInfoButton("EntryNodeInfo", 264, 304);
    ColModelInfo = MakeInfoButton("ColModelInfo", 264, 328);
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
    // In the room the hidden controls leave under the groups; shown only when it has something to say.
    folderStatus_ = MakeLabel(this, "folderStatus", {}, {8, 408, 305, 90});
    folderStatus_->setWordWrap(true);
    folderStatus_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    folderStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folderStatus_->setVisible(false);
}

void MainWindow::CreateDialogs() {
    const QString gameMaps = QStringLiteral(R"(C:\Program Files\Rockstar Games\Grand Theft Auto Vice City\data\maps)");
    const FileDialogOptions openOptions = startWindow_.VCOpenDialog.options;
    const FileDialogOptions backupOptions = startWindow_.VCBackupDialog.options;
    const QString backupFilter = QStringLiteral(".BAK Files|.bak|All Files|*.*");

    VCPathsOpenDialog = {"Open paths.ipl", {}, "paths.ipl|paths.ipl|All Files|*.*", gameMaps, openOptions};
    VCPathsBackupDialog = {"Backup paths.ipl", "paths.bak", backupFilter, {}, backupOptions};
    VCWaterOpenDialog = {"Open waterpro.dat", {}, "waterpro.dat|waterpro.dat|All Files|*.*", gameMaps, openOptions};
    VCWaterBackupDialog = {"Backup waterpro.dat", "waterpro.bak", backupFilter, {}, backupOptions};
}

void MainWindow::RunWhenClicked(QPushButton* button, void (MainWindow::*action)()) {
    connect(button, &QPushButton::clicked, this, [this, action] { guard_.Run([this, action] { (this->*action)(); }); });
}

void MainWindow::WireEvents() {
    RunWhenClicked(Save, &MainWindow::SaveChanges);
    RunWhenClicked(UpdateBounds, &MainWindow::UpdateBoundaries);
    RunWhenClicked(Plenn, &MainWindow::FitPathsToBounds);
    RunWhenClicked(UpdateMap, &MainWindow::UpdateMapLimits);
    RunWhenClicked(IPLUpdate, &MainWindow::UpdateIplLimits);
    RunWhenClicked(StrMemUpdate, &MainWindow::UpdateStreamingMemory);
    RunWhenClicked(Button1, &MainWindow::UpdateNodeLimits);
    RunWhenClicked(TestButton, &MainWindow::RunHiddenTestAction);
    RunWhenClicked(water, &MainWindow::StartWaterAdjustment);

    // textChanged also fires when the program sets the text, as filling the fields must.
    for (const LimitRow& row : RowsOf(LimitGroup::Bounds)) {
        connect(FieldOf(row), &QLineEdit::textChanged, this,
                [this] { guard_.Run([this] { EnableBoundariesUpdate(); }); });
    }
    connect(FieldOf(Limit::StreamingMb), &LabeledEdit::clicked, this,
            [this] { guard_.Run([this] { ResetStreamingSteps(); }); });
    connect(StrMemArrow, &UpDown::clicked, this,
            [this](UpDownButton button) { guard_.Run([this, button] { StepStreamingMemory(button); }); });

    // Each Info button shows the text kept under its own name.
    for (QPushButton* info : {WestInfo, EastInfo, NorthInfo, SouthInfo, HeightInfo, IDEInfo, IDInfo, TXDInfo, Info2dfx,
                              TobjInfo, StrMemInfo, IPLDynamicInfo, IPLStaticInfo, IPLDrawDistanceInfo, PathsInfo,
                              PtrNodeInfo, EntryNodeInfo, ColModelInfo, ObjectNodeInfo}) {
        connect(info, &QPushButton::clicked, this,
                [this, info] { guard_.Run([this, info] { ShowInfo(info->objectName().toStdString()); }); });
    }
}

// Tab runs through the Boundaries, IPLs, Map Limits, Streaming Memory and Nodal Limits groups,
// down each group's fields with the Info button beside each, then the group's buttons; then Save.
// The credit line and the labels take no focus; the hidden buttons come last.
void MainWindow::SetTabOrder() {
    using enum Limit;
    const std::vector<std::vector<QWidget*>> groups = {
        {fields_[West], WestInfo, fields_[East], EastInfo, fields_[North], NorthInfo, fields_[South], SouthInfo,
         fields_[Height], HeightInfo, UpdateBounds, Plenn},
        {fields_[IplDynamic], IPLDynamicInfo, fields_[IplStatic], IPLStaticInfo, fields_[DrawDistance],
         IPLDrawDistanceInfo, Paths, PathsInfo, IPLUpdate},
        {fields_[Ide], IDEInfo, fields_[Ids], IDInfo, fields_[Txds], TXDInfo, fields_[TwoDfx], Info2dfx, fields_[Tobj],
         TobjInfo, UpdateMap},
        {fields_[StreamingMb], StrMemArrow, StrMemInfo, StrMemUpdate},
        {fields_[PtrNodes], PtrNodeInfo, fields_[EntryNodes], EntryNodeInfo, fields_[ColModels], ColModelInfo,
         fields_[ObjectNodes], ObjectNodeInfo, Button1},
        {Save, TestButton, water},
    };
    QWidget* previous = nullptr;
    for (const auto& group : groups) {
        for (QWidget* next : group) {
            if (previous != nullptr) setTabOrder(previous, next);
            previous = next;
        }
    }
}

QString MainWindow::Number(std::int32_t value) const { return QString::number(value); }

void MainWindow::ShowInfo(std::string_view button) {
    const InfoText& info = InfoTextFor(button);
    dialogs_.ApplicationMessageBox(QString::fromUtf8(info.text.data(), static_cast<qsizetype>(info.text.size())),
                                   QString::fromUtf8(info.caption.data(), static_cast<qsizetype>(info.caption.size())));
}

}  // namespace quindle::gui
