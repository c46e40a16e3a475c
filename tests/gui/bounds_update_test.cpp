// The Boundaries group's update: reading and checking the five fields, the one error dialog,
// the write through the core, and the fields refreshed from the image.
#include <array>
#include <optional>

#include "gui_fixture.h"
#include "limits/limits.h"
#include "patches/bounds.h"

namespace quindle::gui::test {
namespace {

using quindle::test::ImageBuilder;
using quindle::test::ReadFileBytes;

const QString kInvalid =
    "One or more boundaries are invalid or out of range.\n\nMake sure all the values are entered\ncorrectly and try "
    "again.";
const QString kUpdated = "Boundaries have been updated!";

// The fields as the user sees them, in the order the update reads them.
struct Fields {
    QString north, south, east, west, height;
    bool operator==(const Fields&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Fields& f) {
    return out << "N " << f.north.toStdString() << ", S " << f.south.toStdString() << ", E " << f.east.toStdString()
               << ", W " << f.west.toStdString() << ", Z " << f.height.toStdString();
}

const Fields kStockFields{"2000", "-2000", "1600", "-2400", "80"};

class BoundsUpdateTest : public GuiTest {
protected:
    void SetUp() override { exe = OpenStock(); }

    void Type(const Fields& f) {
        Field("NorthBound")->setText(f.north);
        Field("SouthBound")->setText(f.south);
        Field("EastBound")->setText(f.east);
        Field("WestBound")->setText(f.west);
        Field("HeightBound")->setText(f.height);
    }
    Fields Shown() const {
        return {Field("NorthBound")->text(), Field("SouthBound")->text(), Field("EastBound")->text(),
                Field("WestBound")->text(), Field("HeightBound")->text()};
    }
    // The user clicks Update All, or the update runs directly. A successful update ends in the
    // paths fitting, whose first question the user declines (DeclinePaths, scripted before the
    // click); ExpectUpdatedMessage expects that question and its notice after the message.
    void ClickUpdate() { mainWindow->UpdateBounds->click(); }
    bool Apply() { return mainWindow->ApplyBounds(); }
    void DeclinePaths() { dialogs.Answer(Answer::No); }

    void ExpectOneInvalidDialog() {
        ASSERT_EQ(dialogs.kinds(), std::vector<DialogKind>{DialogKind::MessageDlg});
        const DialogCall& call = dialogs.calls()[0];
        EXPECT_EQ(call.text, kInvalid);
        EXPECT_EQ(call.type, MessageType::Error);
        EXPECT_EQ(call.buttons, MessageButtons::Ok);
        EXPECT_TRUE(call.caption.isEmpty());
    }
    void ExpectUpdatedMessage() {
        const std::vector<DialogKind> expected{DialogKind::Message, DialogKind::SystemMessageBox,
                                               DialogKind::SystemMessageBox};
        ASSERT_EQ(dialogs.kinds(), expected);
        EXPECT_EQ(dialogs.calls()[0].text, kUpdated);
        EXPECT_EQ(dialogs.calls()[1].caption, "Path Adjustment");
        EXPECT_EQ(dialogs.calls()[2].text,
                  "Paths will not spawn outside the original boundaries until paths.ipl is adjusted.");
    }

    std::filesystem::path exe;
};

// The handler writes exactly what the core's update writes, the image only (nothing reaches
// the disk before a save), and the fields show the squared world by the time the message is up.
TEST_F(BoundsUpdateTest, WritesWhatTheCoreWritesAndShowsTheSquaredBounds) {
    const auto onDisk = ReadFileBytes(exe);
    ExecutableImage expected = image;
    WriteBounds(expected, 4000, -4000, 3000, -3000, 500);
    ASSERT_NE(expected.ImageData(), image.ImageData());

    std::optional<Fields> shownWithMessage;
    dialogs.whileOpen = [&](const DialogCall&) { shownWithMessage = Shown(); };
    Type({"4000", "-4000", "3000", "-3000", "500"});
    DeclinePaths();
    ClickUpdate();

    ExpectUpdatedMessage();
    EXPECT_EQ(image.ImageData(), expected.ImageData());
    EXPECT_TRUE(IsRedirected(image));
    const Fields squared{"4000", "-4000", "4000", "-4000", "500"};
    EXPECT_EQ(shownWithMessage, squared);
    EXPECT_EQ(Shown(), squared);
    EXPECT_EQ(ReadFileBytes(exe), onDisk);
    EXPECT_FALSE(exitCode);
    EXPECT_TRUE(mainWindow->UpdateBounds->isEnabled());
}

// Each field's range, checked on the value narrowed to single precision; a text that is not a
// number fails like a value out of range. The other four fields hold the stock values.
TEST_F(BoundsUpdateTest, RangeEdgesAndRounding) {
    enum Field { N, S, E, W, Z };
    struct Case {
        Field field;
        const char* text;
        std::optional<float> stored;  // nothing: rejected
    };
    const Case cases[] = {
        {N, "2000", 2000.0f},
        {N, "1000000", 1000000.0f},
        {N, "1000000.01", 1000000.0f},
        {N, "1000000.1", {}},
        {N, "1999.99", {}},
        {N, "4e3", 4000.0f},
        {N, "", {}},
        {N, "north", {}},
        {N, "20OO", {}},
        {S, "-2000", -2000.0f},
        {S, "-1000000", -1000000.0f},
        {S, "-1999.99", {}},
        {S, "-1000000.1", {}},
        {S, "", {}},
        {E, "1600", 1600.0f},
        {E, "1000000", 1000000.0f},
        {E, "1599.99", {}},
        {E, "1000000.1", {}},
        {E, "east", {}},
        {W, "-2400", -2400.0f},
        {W, "-1000000", -1000000.0f},
        {W, "-2399.99", {}},
        {W, "-1000000.1", {}},
        {W, "", {}},
        {Z, "80", 80.0f},
        {Z, "80000", 80000.0f},
        {Z, "79.99", {}},
        {Z, "80000.01", {}},
        {Z, "z", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("field ") + "NSEWZ"[c.field] + " '" + c.text + "'");
        dialogs.Clear();
        Fields typed = kStockFields;
        std::array<QString*, 5> field{&typed.north, &typed.south, &typed.east, &typed.west, &typed.height};
        *field[c.field] = c.text;
        Type(typed);
        const auto before = image.ImageData();
        if (c.stored) DeclinePaths();
        ClickUpdate();

        if (!c.stored) {
            ExpectOneInvalidDialog();
            EXPECT_EQ(image.ImageData(), before);
            EXPECT_EQ(Shown(), typed);
            continue;
        }
        ExpectUpdatedMessage();
        // Every edge only widens its own extent, so the typed value is stored as it is.
        const Bounds bounds = *ReadBounds(image);
        const std::array<float, 5> stored{bounds.north, bounds.south, bounds.east, bounds.west, *ReadHeight(image)};
        EXPECT_EQ(stored[c.field], *c.stored);
    }
}

// The first invalid field ends the update: one dialog for the group, nothing written, the fields
// as typed, and Update All stays enabled for another try.
TEST_F(BoundsUpdateTest, InvalidFieldsShowOneDialogAndWriteNothing) {
    const auto before = image.ImageData();
    const Fields typed{"4000", "-1999", "x", "", "1e9"};
    Type(typed);
    ClickUpdate();

    ExpectOneInvalidDialog();
    EXPECT_EQ(image.ImageData(), before);
    EXPECT_EQ(Shown(), typed);
    EXPECT_TRUE(mainWindow->UpdateBounds->isEnabled());
    EXPECT_FALSE(IsRedirected(image));

    dialogs.Clear();
    EXPECT_FALSE(Apply());
    ExpectOneInvalidDialog();
    dialogs.Clear();
    Type(kStockFields);
    DeclinePaths();
    EXPECT_TRUE(Apply());
    ExpectUpdatedMessage();
}

// With a comma as the decimal separator, a comma is read and shown, and a point is not accepted.
TEST_F(BoundsUpdateTest, CommaSeparator) {
    mainWindow->SetDecimalSeparator(',');
    Type({"2000,5", "-2000", "1600", "-2400", "80,25"});
    DeclinePaths();
    ClickUpdate();
    ExpectUpdatedMessage();
    EXPECT_EQ(ReadBounds(image)->north, 2000.5f);
    // The half unit of extra north-south extent goes a quarter to each of east and west.
    EXPECT_EQ(Shown(), (Fields{"2000,5", "-2000", "1600,25", "-2400,25", "80,25"}));

    dialogs.Clear();
    const auto before = image.ImageData();
    Type({"2000.5", "-2000", "1600", "-2400", "80"});
    ClickUpdate();
    ExpectOneInvalidDialog();
    EXPECT_EQ(image.ImageData(), before);
}

// Any change to any of the five fields enables Update All.
TEST_F(BoundsUpdateTest, TypingIntoAnyFieldEnablesUpdate) {
    for (LabeledEdit* field :
         {Field("NorthBound"), Field("SouthBound"), Field("EastBound"), Field("WestBound"), Field("HeightBound")}) {
        mainWindow->UpdateBounds->setEnabled(false);
        field->setText(field->text() + "0");
        EXPECT_TRUE(mainWindow->UpdateBounds->isEnabled()) << field->objectName().toStdString();
    }
}

// A boundary value the image does not hold leaves its field empty rather than showing a stale number.
TEST_F(BoundsUpdateTest, ShowValuesEmptiesFieldsWhoseAnchorIsMissing) {
    LimitValues heightOnly;
    heightOnly[Limit::Height] = 120.0;
    mainWindow->ShowValues(heightOnly);
    EXPECT_EQ(Shown(), (Fields{"", "", "", "", "120"}));
    LimitValues boundsOnly;
    boundsOnly[Limit::North] = 2000.0;
    boundsOnly[Limit::South] = -2000.0;
    boundsOnly[Limit::East] = 1600.0;
    boundsOnly[Limit::West] = -2400.0;
    mainWindow->ShowValues(boundsOnly);
    EXPECT_EQ(Shown(), (Fields{"2000", "-2000", "1600", "-2400", ""}));
}

using BoundsRefusalTest = GuiTest;

// An executable that lacks a place the update writes is refused as a whole: the user is told
// what was not found, no byte changes, and the program goes on.
TEST_F(BoundsRefusalTest, MissingAnchorIsNamedAndNothingIsWritten) {
    ImageBuilder builder;
    const std::uint8_t broken = 0x90;
    builder.Poke(builder.OffsetOf(quindle::test::kBuiltInsetAnchor50) + 2, std::span(&broken, 1));
    Open(WriteExe(builder.Build()));
    ASSERT_TRUE(mainWindow->isVisible());
    dialogs.Clear();
    const auto before = image.ImageData();

    Field("NorthBound")->setText("4000");
    mainWindow->UpdateBounds->click();

    ASSERT_EQ(dialogs.kinds(), std::vector<DialogKind>{DialogKind::MessageDlg});
    const DialogCall& call = dialogs.calls()[0];
    EXPECT_EQ(call.type, MessageType::Error);
    EXPECT_EQ(call.buttons, MessageButtons::Ok);
    EXPECT_TRUE(call.text.contains("InsetAnchor50")) << call.text.toStdString();
    EXPECT_TRUE(call.text.contains("Nothing was changed")) << call.text.toStdString();
    EXPECT_EQ(image.ImageData(), before);
    EXPECT_EQ(Field("NorthBound")->text(), "4000");
    EXPECT_FALSE(exitCode);
    EXPECT_FALSE(guard.Ending());
    EXPECT_TRUE(mainWindow->isVisible());
}

}  // namespace
}  // namespace quindle::gui::test
