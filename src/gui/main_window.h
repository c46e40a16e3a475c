// The main window (object name Form2): five groups of fields showing the limits the opened executable holds,
// an update button per group, an Info button per field, the save button and two hidden buttons.
// It owns the flows that talk to the user: opening, saving with a backup, the close question.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "gui/dialogs.h"
#include "gui/event_guard.h"
#include "gui/labeled_edit.h"
#include "gui/limit_fields.h"
#include "gui/up_down.h"
#include "io/file_io.h"
#include "limits/limit_checks.h"
#include "limits/limit_table.h"
#include "patches/bounds.h"
#include "patches/ipl_limits.h"
#include "patches/map_limits.h"
#include "patches/node_limits.h"
#include "pe/image.h"

namespace quindle::gui {

class StartWindow;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // `image` is the run's one executable image; every file write goes through `fileOps`.
    MainWindow(StartWindow& startWindow, ExecutableImage& image, Dialogs& dialogs, EventGuard& guard,
               FileOps& fileOps = DefaultFileOps());

    // Runs the open dialog, then opens what was picked.
    void OpenExecutable();
    // Loads the file `name`, swaps the windows and fills the fields. A file that cannot be used
    // is reported and the start window stays up for another try; an empty name does nothing.
    void OpenExecutableFile(const QString& name);
    // Offers a backup, then writes the whole image over the executable. False when the save
    // failed (the user has been told why, and what the file on disk holds).
    bool SaveExecutable();
    // Patches the water code, then loads the two maps of a waterpro.dat the user picks into the
    // hidden images after a required backup of it. False when nothing was loaded.
    bool AdjustWater();

    // The readers' part of the window: sets the fields of `rows` from the values read from the
    // image, as FieldText writes them. An absent count leaves its field as it is; an absent
    // boundary or height empties its field, which must not show what the image does not hold.
    // The streaming arrows start from the streaming value when it lies in their range.
    void ShowValues(const LimitValues& values, std::span<const LimitRow> rows = kLimitTable);
    // When the executable's folder holds data/gta_vc.dat: marks each field short of its need.
    void ShowFolderNeeds(const QString& executable);
    // A dropped game folder or limits profile (.json): each field it covers takes the further
    // out of its value and the need, and the marks follow.
    void FillFromDrop(const QString& name);

    // The decimal separator of the numbers in the fields: the user's locale's, unless set.
    char DecimalSeparator() const { return decimalSeparator_; }
    void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }

    // What the controls do, each run through the event guard (main_window.cpp wires them).
    // Closing: asks whether to save first; `canClose` is false when the window must stay.
    void AskToSaveBeforeClosing(bool& canClose);
    // After the close question: ends the program (the start window is hidden by then).
    void EndProgram();
    // "Save VC": saves, and says so when it worked.
    void SaveChanges();
    // "Update All" of the Boundaries group; enabled once a boundary field changes.
    void UpdateBoundaries();
    void EnableBoundariesUpdate();
    // Reads the five boundary fields in the order north, south, east, west, height; when all are
    // valid, writes them and refreshes the fields, then offers to fit paths.ipl. False when the
    // user was shown why not.
    bool ApplyBounds();
    // Offers to fit paths.ipl to the boundaries the image holds ("Fit Paths to Bounds", and
    // after each boundaries update).
    bool FitPaths();
    void FitPathsToBounds();
    void UpdateMapLimits();
    void UpdateIplLimits();
    void UpdateStreamingMemory();
    // The streaming arrows step the field's number, faster the longer one arrow is clicked; a
    // click into the field starts the steps again from 1.
    void StepStreamingMemory(UpDownButton button);
    void ResetStreamingSteps();
    void UpdateNodeLimits();
    // The hidden buttons: the test action, and the water adjustment.
    void RunHiddenTestAction();
    void StartWaterAdjustment();
    // The info text of the Info button named `button`.
    void ShowInfo(std::string_view button);

    // Boundaries
    QLabel* BoundariesText;
    QPushButton* UpdateBounds;
    QPushButton* WestInfo;
    QPushButton* EastInfo;
    QPushButton* NorthInfo;
    QPushButton* SouthInfo;
    QPushButton* HeightInfo;
    QPushButton* Plenn;
    // Map limits
    QLabel* MapLimitsText;
    QPushButton* UpdateMap;
    QPushButton* IDEInfo;
    QPushButton* IDInfo;
    QPushButton* TXDInfo;
    QPushButton* Info2dfx;
    QPushButton* TobjInfo;
    // Streaming memory
    QLabel* StrMemText;
    QPushButton* StrMemUpdate;
    UpDown* StrMemArrow;
    QPushButton* StrMemInfo;
    // IPLs
    QLabel* IPLs;
    QPushButton* IPLUpdate;
    QPushButton* IPLDynamicInfo;
    QPushButton* IPLStaticInfo;
    QPushButton* IPLDrawDistanceInfo;
    LabeledEdit* Paths;  // never filled or read
    QPushButton* PathsInfo;
    // Nodal limits
    QLabel* NodalLimits;
    QPushButton* Button1;
    QPushButton* PtrNodeInfo;
    QPushButton* EntryNodeInfo;
    QPushButton* ColModelInfo;
    QPushButton* ObjectNodeInfo;
    // The rest
    QPushButton* Save;
    QPushButton* TestButton;  // hidden
    QPushButton* water;       // hidden
    QLabel* Image1;           // hidden, no picture
    QLabel* Image2;           // hidden, no picture
    QLabel* StaticText2;

    FileDialogSpec VCPathsOpenDialog;
    FileDialogSpec VCPathsBackupDialog;
    FileDialogSpec VCWaterOpenDialog;
    FileDialogSpec VCWaterBackupDialog;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The streaming arrows step within the streaming limit's range; they start where the value is
    // when it lies in it.
    static constexpr Range<std::int32_t> kStreamingArrowRange = IntRangeOf(Limit::StreamingMb);

    // SaveExecutable; `closing` when the close question asked for it, whose failure keeps the
    // window open and says so.
    bool SaveExecutable(bool closing);
    void CreateControls();
    void CreateDialogs();
    void WireEvents();
    void SetTabOrder();
    LabeledEdit* MakeEdit(const char* name, const FieldPlace& place);
    QPushButton* MakeInfoButton(const char* name, int left, int top);
    // The field that holds a limit of the table; the texts of a group's fields in the order of
    // its rows; how the fields write numbers.
    LabeledEdit* FieldOf(Limit limit) const { return fields_[limit]; }
    LabeledEdit* FieldOf(const LimitRow& row) const { return FieldOf(row.limit); }
    std::vector<GivenOrKept> FieldTexts(LimitGroup group) const;
    NumberSyntax Numbers() const;
    // A limit's value as its field shows it.
    QString LimitText(const LimitRow& row, double value) const;
    void MarkShortFields(const LimitValues& needs);
    // The line under the groups: what keeps the folder's mods from loading that no field mends
    // (a fixed limit gone past, data that cannot be read); hidden when there is nothing to say.
    void ShowFolderStatus(const QString& text);
    void RunWhenClicked(QPushButton* button, void (MainWindow::*action)());
    QString Number(std::int32_t value) const;

    StartWindow& startWindow_;
    ExecutableImage& image_;
    Dialogs& dialogs_;
    EventGuard& guard_;
    FileOps& fileOps_;
    char decimalSeparator_;
    std::int32_t streamingRepeat_ = 0;  // consecutive arrow clicks: positive upward, negative downward
    QLabel* folderStatus_ = nullptr;
    PerLimit<LabeledEdit*> fields_{};  // made from the rows of kLimitTable
    LimitValues folderNeeds_{};        // what the game folder needs, where known
};

}  // namespace quindle::gui
