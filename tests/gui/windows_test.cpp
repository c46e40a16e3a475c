// The two windows as laid out: every control with its kind, place, caption, state and tab
// position, the file dialogs' settings, and the Info buttons.
#include <QFont>
#include <QFontInfo>
#include <set>
#include <string>

#include "gui/form_layout.h"
#include "gui/info_texts.h"
#include "gui_fixture.h"
#include "limits/limit_table.h"

namespace quindle::gui::test {
namespace {

// Compares the start window and the main window with tables of expected controls, then checks the
// limit fields, label placement, dialog settings and Info texts. ExpectControls does the table
// work: it finds each control by object name, checks its properties, and collects the names and
// tab numbers from which it builds the order FocusChain must return. The windows and the recorder
// of dialog calls come from the GuiTest fixture. Tests that click Info buttons clear that recorder
// before each click, so the single call they then read belongs to that click.
enum class Kind { Button, Label, Edit, UpDown };

// Returns the exact name that metaObject()->className() gives, namespace included. A subclass with
// its own Q_OBJECT would report a different name and fail the comparison, even though findChild
// accepts it.
const char* ClassOf(Kind kind) {
    switch (kind) {
        case Kind::Button: return "QPushButton";
        case Kind::Label: return "QLabel";
        case Kind::Edit: return "quindle::gui::LabeledEdit";
        case Kind::UpDown: return "quindle::gui::UpDown";
    }
    // Reached only by a value outside the enumerators; "?" matches no class name, so such a row
    // would fail its check.
    return "?";
}

// One expected control. A null caption means the caption is not compared, while an empty string
// demands an empty one. Position is relative to the parent widget. Tab numbers serve only for
// sorting, so gaps between them do no harm. The last two members default to true, so a row spells
// them out only when a control starts hidden or disabled.
struct ControlRow {
    const char* name;
    Kind kind;
    QRect bounds;
    const char* caption;  // a labelled edit's label
    int tab;              // -1: takes no focus
    bool visible = true;
    bool enabled = true;
};

// Transcribed from the window layout, one row per control.
const ControlRow kForm1Controls[] = {
    {"VCOpen", Kind::Button, {88, 176, 137, 33}, "Open gta-vc.exe", 0},
    {"VCOpenLabel", Kind::Label, {88, 216, 142, 13}, "Open your game executable...", -1},
    {"StaticText1", Kind::Label, {8, 472, 297, 18}, nullptr, -1},
};

// Rows are grouped by place in the window, so tab numbers do not rise from row to row:
// UpdateBounds stands second but has 10, after the boundary fields and their Info buttons at 0 to
// 9. Disabled and hidden controls, such as UpdateBounds and TestButton, have numbers too, because
// they keep their place in the focus chain.
const ControlRow kForm2Controls[] = {
    {"BoundariesText", Kind::Label, {8, 48, 64, 13}, "Boundaries", -1},
    {"UpdateBounds", Kind::Button, {88, 48, 57, 17}, "Update All", 10, true, false},
    {"WestBound", Kind::Edit, {8, 72, 73, 21}, "W", 0},
    {"WestInfo", Kind::Button, {104, 72, 41, 17}, "Info", 1},
    {"EastBound", Kind::Edit, {8, 96, 73, 21}, "E", 2},
    {"EastInfo", Kind::Button, {104, 96, 41, 17}, "Info", 3},
    {"NorthBound", Kind::Edit, {8, 120, 73, 21}, "N", 4},
    {"NorthInfo", Kind::Button, {104, 120, 41, 17}, "Info", 5},
    {"SouthBound", Kind::Edit, {8, 144, 73, 21}, "S", 6},
    {"SouthInfo", Kind::Button, {104, 144, 41, 17}, "Info", 7},
    {"HeightBound", Kind::Edit, {8, 168, 73, 21}, "Z", 8},
    {"HeightInfo", Kind::Button, {104, 168, 41, 17}, "Info", 9},
    {"Plenn", Kind::Button, {16, 200, 113, 17}, "Fit Paths to Bounds", 11},

    {"MapLimitsText", Kind::Label, {168, 48, 61, 13}, "Map Limits", -1},
    {"UpdateMap", Kind::Button, {248, 48, 57, 17}, "Update All", 31},
    {"IDEs", Kind::Edit, {160, 72, 73, 21}, "IDE", 21},
    {"IDEInfo", Kind::Button, {264, 72, 41, 17}, "Info", 22},
    {"IDs", Kind::Edit, {160, 96, 73, 21}, "ID", 23},
    {"IDInfo", Kind::Button, {264, 96, 41, 17}, "Info", 24},
    {"TXDs", Kind::Edit, {160, 120, 73, 21}, "TXD", 25},
    {"TXDInfo", Kind::Button, {264, 120, 41, 17}, "Info", 26},
    {"Obj2dfx", Kind::Edit, {160, 144, 73, 21}, "2dfx", 27},
    {"Info2dfx", Kind::Button, {264, 144, 41, 17}, "Info", 28},
    {"Tobjs", Kind::Edit, {160, 168, 73, 21}, "TOBJ", 29},
    {"TobjInfo", Kind::Button, {264, 168, 41, 17}, "Info", 30},

    {"StrMemText", Kind::Label, {144, 200, 104, 13}, "Streaming Memory", -1},
    {"StrMemUpdate", Kind::Button, {264, 200, 41, 17}, "Update", 35},
    {"StrMem", Kind::Edit, {160, 224, 65, 21}, "MB", 32},
    {"StrMemArrow", Kind::UpDown, {225, 224, 17, 21}, nullptr, 33},
    {"StrMemInfo", Kind::Button, {264, 224, 41, 17}, "Info", 34},

    {"IPLs", Kind::Label, {8, 224, 26, 13}, "IPLs", -1},
    {"IPLUpdate", Kind::Button, {64, 224, 65, 17}, "Update All", 20},
    {"IPLDynamic", Kind::Edit, {8, 248, 49, 21}, "DYN", 12},
    {"IPLDynamicInfo", Kind::Button, {88, 248, 41, 17}, "Info", 13},
    {"IPLStatic", Kind::Edit, {8, 272, 49, 21}, "STC", 14},
    {"IPLStaticInfo", Kind::Button, {88, 272, 41, 17}, "Info", 15},
    {"IPLDrawDistance", Kind::Edit, {8, 296, 49, 21}, "DRW", 16},
    {"IPLDrawDistanceInfo", Kind::Button, {88, 296, 41, 17}, "Info", 17},
    {"Paths", Kind::Edit, {8, 320, 49, 21}, "PTH", 18},
    {"PathsInfo", Kind::Button, {88, 320, 41, 17}, "Info", 19},

    {"NodalLimits", Kind::Label, {160, 256, 70, 13}, "Nodal Limits", -1},
    {"Button1", Kind::Button, {248, 256, 57, 17}, "Update All", 44},
    {"PtrNode", Kind::Edit, {160, 280, 73, 21}, "PTR", 36},
    {"PtrNodeInfo", Kind::Button, {264, 280, 41, 17}, "Info", 37},
    {"EntryNode", Kind::Edit, {160, 304, 73, 21}, "ENT", 38},
    {"EntryNodeInfo", Kind::Button, {264, 304, 41, 17}, "Info", 39},
    {"ColModel", Kind::Edit, {160, 328, 73, 21}, "COL", 40},
    {"ColModelInfo", Kind::Button, {264, 328, 41, 17}, "Info", 41},
    {"ObjectNode", Kind::Edit, {160, 352, 73, 21}, "OBJ", 42},
    {"ObjectNodeInfo", Kind::Button, {264, 352, 41, 17}, "Info", 43},

    {"Save", Kind::Button, {240, 376, 65, 25}, "Save VC", 45},
    {"TestButton", Kind::Button, {232, 408, 75, 25}, "TestButton", 47, false},
    {"water", Kind::Button, {232, 440, 75, 25}, "water", 48, false},
    {"Image1", Kind::Label, {16, 360, 128, 128}, "", -1, false},
    {"Image2", Kind::Label, {160, 400, 64, 64}, "", -1, false},
    {"StaticText2", Kind::Label, {8, 504, 305, 18}, nullptr, -1},
};

// A labelled edit's caption lives in its separate label; its own text is the value being edited.
// Kinds without a caption, such as the arrows, give a null string, which is why their row carries
// a null caption.
QString CaptionOf(QWidget* widget) {
    if (auto* edit = qobject_cast<LabeledEdit*>(widget)) return edit->EditLabel()->text();
    if (auto* button = qobject_cast<QPushButton*>(widget)) return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    return {};
}

// Walks the window's focus chain and keeps the named controls that can take focus.
std::vector<std::string> FocusChain(QWidget* window, const std::set<std::string>& names) {
    std::vector<std::string> order;
    // The chain is a ring through the window itself, so the walk starts just after the window and
    // ends on coming back to it.
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        const std::string name = w->objectName().toStdString();
        // The chain also holds labels and other widgets that have no tab position; the name set
        // filters those out.
        if (names.count(name) && w->focusPolicy() != Qt::NoFocus) order.push_back(name);
    }
    return order;
}

// N is deduced from the array, so a row added to a table is checked without a count to update. The
// function can be run on a window that is not shown, since it reads only stored properties.
template <std::size_t N>
void ExpectControls(QWidget* window, const ControlRow (&rows)[N]) {
    std::vector<std::pair<int, std::string>> byTab;
    std::set<std::string> names;
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto* widget = window->findChild<QWidget*>(row.name);
        // A missing control ends this function at once, because the lines below dereference the
        // pointer. Later rows and the tab order then go unchecked, while the calling test carries
        // on.
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), ClassOf(row.kind));
        EXPECT_EQ(widget->pos(), row.bounds.topLeft());
        EXPECT_EQ(widget->height(), row.bounds.height());
        // Labels size to their text like the designed ones: never narrower, and never cut off.
        if (row.kind == Kind::Label) {
            EXPECT_GE(widget->width(), row.bounds.width());
            EXPECT_LE(widget->sizeHint().width(), widget->width());
        } else {
            EXPECT_EQ(widget->width(), row.bounds.width());
        }
        if (row.caption != nullptr) {
            EXPECT_EQ(CaptionOf(widget), QString(row.caption));
        }
        // isHidden() tells whether the control itself is hidden, whatever its window does.
        // isVisible() would be false for every control of the main window, which is not shown yet.
        EXPECT_EQ(!widget->isHidden(), row.visible);
        EXPECT_EQ(widget->isEnabled(), row.enabled);
        if (row.tab >= 0) {
            // Focus policy is independent of the enabled and visible states, so this holds for the
            // disabled and hidden buttons as well.
            EXPECT_NE(widget->focusPolicy(), Qt::NoFocus);
            byTab.emplace_back(row.tab, row.name);
            names.insert(row.name);
        } else {
            EXPECT_EQ(widget->focusPolicy(), Qt::NoFocus);
        }
    }
    // Pairs compare by tab number first, which turns the layout order of the rows into tab order.
    // In the main window this puts WestBound (0) and WestInfo (1) in front, and TestButton (47)
    // directly after Save (45).
    std::sort(byTab.begin(), byTab.end());
    std::vector<std::string> expectedOrder;
    for (const auto& entry : byTab) expectedOrder.push_back(entry.second);
    // Both lists are limited to the same names, so a difference means a control out of order or
    // absent from the chain.
    EXPECT_EQ(FocusChain(window, names), expectedOrder);
}

using WindowsTest = GuiTest;

TEST_F(WindowsTest, StartWindowControls) {
    EXPECT_EQ(startWindow->objectName(), "Form1");
    EXPECT_EQ(startWindow->windowTitle(), "Quindle beta 7");
    EXPECT_EQ(startWindow->pos(), QPoint(136, 416));
    // size() leaves out the window frame, while 320 by 529 includes it, so the frame's share is
    // subtracted.
    EXPECT_EQ(startWindow->size(), QSize(320 - kFrameWidth, 529 - kFrameHeight));
    EXPECT_TRUE(startWindow->isVisible());
    ExpectControls(startWindow.get(), kForm1Controls);
    // The window's font is bold; its visible controls are not.
    EXPECT_TRUE(startWindow->font().bold());
    // The casts give the list one element type; a braced list mixing button and label pointers
    // could not be deduced in a range-based for. The check matters because Qt children inherit the
    // window's font unless they set their own, so each control has to undo the bold itself.
    for (QWidget* control :
         {static_cast<QWidget*>(startWindow->VCOpen), static_cast<QWidget*>(startWindow->VCOpenLabel),
          static_cast<QWidget*>(startWindow->StaticText1)}) {
        EXPECT_FALSE(control->font().bold()) << control->objectName().toStdString();
    }
}

TEST_F(WindowsTest, MainWindowControls) {
    EXPECT_EQ(mainWindow->objectName(), "Form2");
    EXPECT_EQ(mainWindow->windowTitle(), "Quindle beta 7");
    EXPECT_EQ(mainWindow->pos(), QPoint(689, 306));
    EXPECT_EQ(mainWindow->size(), QSize(325 - kFrameWidth, 558 - kFrameHeight));
    EXPECT_FALSE(mainWindow->isVisible());
    ExpectControls(mainWindow.get(), kForm2Controls);
    // The reverse of the start window: the window's font is plain, and the section headings set
    // bold for themselves.
    for (QLabel* heading : {mainWindow->BoundariesText, mainWindow->MapLimitsText, mainWindow->StrMemText,
                            mainWindow->IPLs, mainWindow->NodalLimits}) {
        EXPECT_TRUE(heading->font().bold()) << heading->objectName().toStdString();
    }
    EXPECT_FALSE(mainWindow->font().bold());
}

// Each limit of the table has its field in the main window, one field per limit, and a stock
// executable opened shows the game's own value there.
TEST_F(WindowsTest, EveryLimitOfTheTableHasItsField) {
    OpenStock();
    std::set<const QObject*> fields;
    for (const LimitRow& row : kLimitTable) {
        SCOPED_TRACE(row.KeyName());
        const auto* field = mainWindow->findChild<LabeledEdit*>(row.control);
        ASSERT_NE(field, nullptr);
        // insert() gives false in second when the field is already in the set, which catches two
        // limits that point to the same control.
        EXPECT_TRUE(fields.insert(field).second);
        EXPECT_EQ(field->text().toDouble(), row.stock);
    }
}

TEST_F(WindowsTest, LabelledEditsStartEmptyWithTheirLabelOnTheRight) {
    const auto edits = mainWindow->findChildren<LabeledEdit*>();
    EXPECT_EQ(edits.size(), 19);
    for (LabeledEdit* edit : edits) {
        SCOPED_TRACE(edit->objectName().toStdString());
        // No executable has been opened in this test, so no values have been filled in.
        EXPECT_TRUE(edit->text().isEmpty());
        // StrMem's label stands right of the arrows.
        const int spacing = edit == Field("StrMem") ? 19 : 3;
        EXPECT_EQ(edit->LabelSpacing(), spacing);
        EXPECT_EQ(edit->EditLabel()->x(), edit->x() + edit->width() + spacing);
        // The centres are whole pixels, so a label whose height is even cannot line up exactly
        // with an edit of odd height; one pixel of difference is allowed.
        EXPECT_NEAR(edit->EditLabel()->geometry().center().y(), edit->geometry().center().y(), 1);
    }
}

TEST_F(WindowsTest, StreamingArrowsRangeAndStart) {
    EXPECT_EQ(mainWindow->StrMemArrow->Min(), 45);
    EXPECT_EQ(mainWindow->StrMemArrow->Max(), 2048);
    // Before a file is opened the arrows rest at the lower end of their range.
    EXPECT_EQ(mainWindow->StrMemArrow->Position(), 45);
    EXPECT_FALSE(mainWindow->StrMemArrow->Wrap());
}

TEST_F(WindowsTest, FileDialogSettings) {
    // Shared by the three open dialogs, which accept only an existing file. The backup dialogs use
    // the set below instead: their file may be new, and replacing an old one asks first.
    const auto open = FileDialogOption::HideReadOnly | FileDialogOption::PathMustExist |
                      FileDialogOption::FileMustExist | FileDialogOption::NoReadOnlyReturn |
                      FileDialogOption::EnableSizing;
    const auto backup =
        FileDialogOption::OverwritePrompt | FileDialogOption::PathMustExist | FileDialogOption::EnableSizing;
    const QString maps = R"(C:\Program Files\Rockstar Games\Grand Theft Auto Vice City\data\maps)";
    const QString bakFilter = ".BAK Files|.bak|All Files|*.*";
    struct Row {
        const char* name;
        // A reference to the window's own member, so the row reads the live settings; the
        // fixture's windows outlive the table.
        const FileDialogSpec& actual;
        FileDialogSpec expected;
    };
    // Each expected value lists title, file name, filter, initial folder and options. Only the
    // dialogs for paths.ipl and waterpro.dat open in the maps folder.
    const Row rows[] = {
        {"VCOpenDialog",
         startWindow->VCOpenDialog,
         {"", "", "gta-vc.exe|gta-vc.exe|All Executables (*.exe)|*.exe|All Files|*.*", "", open}},
        {"VCBackupDialog", startWindow->VCBackupDialog, {"Save Backup", "gta-vc.bak", bakFilter, "", backup}},
        {"VCPathsOpenDialog",
         mainWindow->VCPathsOpenDialog,
         {"Open paths.ipl", "", "paths.ipl|paths.ipl|All Files|*.*", maps, open}},
        {"VCPathsBackupDialog",
         mainWindow->VCPathsBackupDialog,
         {"Backup paths.ipl", "paths.bak", bakFilter, "", backup}},
        {"VCWaterOpenDialog",
         mainWindow->VCWaterOpenDialog,
         {"Open waterpro.dat", "", "waterpro.dat|waterpro.dat|All Files|*.*", maps, open}},
        {"VCWaterBackupDialog",
         mainWindow->VCWaterBackupDialog,
         {"Backup waterpro.dat", "waterpro.bak", bakFilter, "", backup}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Members are compared one at a time so that a failure names the setting that differs,
        // with the dialog's name from the trace.
        EXPECT_EQ(row.actual.title, row.expected.title);
        EXPECT_EQ(row.actual.fileName, row.expected.fileName);
        EXPECT_EQ(row.actual.filter, row.expected.filter);
        EXPECT_EQ(row.actual.initialDir, row.expected.initialDir);
        EXPECT_EQ(row.actual.options, row.expected.options);
    }
}

// Each Info button shows its own entry, also before anything was opened; every button
// captioned "Info" has one, and the entry names the field beside it.
TEST_F(WindowsTest, EveryInfoButtonShowsItsOwnText) {
    // Serves as a checklist: filled from the buttons in the window, then emptied by the entries of
    // InfoTexts().
    std::set<std::string> infoButtons;
    for (QPushButton* button : mainWindow->findChildren<QPushButton*>()) {
        if (button->text() == "Info") infoButtons.insert(button->objectName().toStdString());
    }
    EXPECT_EQ(infoButtons.size(), 19u);
    EXPECT_EQ(InfoTexts().size(), 19u);

    for (const InfoText& info : InfoTexts()) {
        const std::string name(info.button);
        SCOPED_TRACE(name);
        // erase() returns 1 only the first time a known name is removed, so an entry for an
        // unknown button, or a second entry for the same one, fails here.
        EXPECT_EQ(infoButtons.erase(name), 1u);
        // The name is passed as pointer and length, so it needs no terminating zero.
        auto* field = mainWindow->findChild<LabeledEdit*>(QString::fromUtf8(info.field.data(), info.field.size()));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->EditLabel()->text().toStdString(), info.fieldLabel);

        dialogs.Clear();
        mainWindow->findChild<QPushButton*>(QString::fromStdString(name))->click();
        // Guards the indexing below, and also fails if one click opens two boxes.
        ASSERT_EQ(dialogs.calls().size(), 1u);
        const DialogCall& call = dialogs.calls()[0];
        EXPECT_EQ(call.kind, DialogKind::AppMessageBox);
        EXPECT_EQ(call.caption.toStdString(), info.caption);
        EXPECT_EQ(call.text.toStdString(), info.text);
    }
    // A name left over is an Info button without an entry.
    EXPECT_TRUE(infoButtons.empty());
}

// Texts whose wording users know by heart, odd spacing and all.
TEST_F(WindowsTest, InfoTextsWordForWord) {
    // Adjacent literals join without a separator, so the text breaks only where \n is written, not
    // where a source line ends. When rewrapping a literal, keep the spaces at its ends.
    const struct {
        const char* button;
        const char* caption;
        const char* text;
    } rows[] = {
        {"PathsInfo", "Number of Paths", "Number of paths - will be supported in Beta 7"},
        {"HeightInfo", "Height Boundary",
         "Maximum Height for Aircraft - 4 byte\n\nThis value is the maximum height that can be flown before\n"
         "encountering a barrier that repels the aircraft downward.\n\nValid values range from the game default "
         "of 80 to 80000.\nAt the equivalent altitude on Earth, this is the lower boundary\nof space."},
        {"TXDInfo", "TXD Numbers",
         "TXD Numbers - multiple instances (3160 bytes)\n\nMaximum number of TXDs allowed in gta3.img. When Vice "
         "City loads TXD objects,\n it assigns ID numbers to them just above the rangeused for map objects. Valid "
         "values range from the game default of 1385 to 32700."},
        {"ObjectNodeInfo", "Object Pointers",
         "Object Pointers - 4 bytes\n\nMaximum number of object pointers. Despite the name, it appears related more "
         "to TXDs.\n In other words, if you are having texture-related issues, try increasing this value.\nValues "
         "must be equal to or higher than the game default of 460."},
        {"WestInfo", "West Boundary",
         "West Boundary - multiple instances\n\nThe physical boundaries of the game are dictated by several\n"
         "functions and data values, requiring the manipulation of over\n2000 bytes of data to change.\n\nValid "
         "values range from the game default of -2400 to -1000000,\nwhich is equal to 620 miles west of the Vice "
         "City main area."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.button);
        // Without this the calls of earlier rows would add up, and the count of one would fail
        // from the second row on.
        dialogs.Clear();
        mainWindow->findChild<QPushButton*>(row.button)->click();
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_EQ(dialogs.calls()[0].caption, QString(row.caption));
        EXPECT_EQ(dialogs.calls()[0].text, QString(row.text));
    }
}

}  // namespace
}  // namespace quindle::gui::test
