// Opening the executable: the dialog, the load and its failures, the swap of the windows and
// the fields filled from the image.
#include <QCoreApplication>
#include <QRegularExpression>
#include <cstring>

#include "gui_fixture.h"
#include "patches/bounds.h"
#include "patches/ipl_limits.h"
#include "patches/map_limits.h"
#include "patches/streaming_memory.h"

namespace quindle::gui::test {
namespace {

using quindle::test::BuildStockImage;
using quindle::test::ImageBuilder;

const QString kCannotOpen =
    "ERROR: File can't be opened!\nIf gta-vc.exe is set to read-only, u hella sux!\nRight-click the file and uncheck "
    "it!";

void PokeFloat(ImageBuilder& builder, std::int32_t address, float value) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    builder.Poke(builder.OffsetOf(address), bytes);
}

QString Text(const LabeledEdit* edit) { return edit->text(); }

using OpenTest = GuiTest;

TEST_F(OpenTest, FillsEveryFieldFromAStockExecutable) {
    const auto path = WriteExe(BuildStockImage());
    Open(path);

    EXPECT_FALSE(startWindow->isVisible());
    EXPECT_TRUE(mainWindow->isVisible());
    ASSERT_EQ(dialogs.kinds(), std::vector<DialogKind>{DialogKind::Open});
    EXPECT_EQ(startWindow->VCOpenDialog.fileName, ToQString(path));
    const std::pair<LabeledEdit*, const char*> expected[] = {
        {Field("WestBound"), "-2400"},  {Field("EastBound"), "1600"},      {Field("NorthBound"), "2000"},
        {Field("SouthBound"), "-2000"}, {Field("HeightBound"), "80"},      {Field("IDEs"), "3885"},
        {Field("IDs"), "6500"},         {Field("TXDs"), "1385"},           {Field("Obj2dfx"), "1210"},
        {Field("Tobjs"), "385"},        {Field("StrMem"), "45"},           {Field("IPLStatic"), "7000"},
        {Field("IPLDynamic"), "2340"},  {Field("IPLDrawDistance"), "300"}, {mainWindow->Paths, ""},
        {Field("PtrNode"), "50000"},    {Field("EntryNode"), "3200"},      {Field("ColModel"), "4400"},
        {Field("ObjectNode"), "460"},
    };
    for (const auto& [edit, text] : expected) EXPECT_EQ(Text(edit), QString(text)) << edit->objectName().toStdString();
    EXPECT_EQ(mainWindow->StrMemArrow->Position(), 45);
    // Filling the boundary fields counts as a change.
    EXPECT_TRUE(mainWindow->UpdateBounds->isEnabled());
    // The open added its page in memory only.
    EXPECT_EQ(image.GetImageSize(), static_cast<std::int32_t>(std::filesystem::file_size(path)));
}

// The fields are filled once the windows have swapped: when the first of them changes, no other
// field holds a value yet, and only a boundary field's change has enabled Update All.
TEST_F(OpenTest, TheMainWindowIsShownBeforeItsFieldsAreFilled) {
    bool checked = false;
    for (const LimitRow& row : kLimitTable) {
        LabeledEdit* const field = Field(row.control);
        const bool bound = row.group == LimitGroup::Bounds;
        QObject::connect(field, &QLineEdit::textChanged, mainWindow.get(), [&, field, bound] {
            if (checked) return;
            checked = true;
            EXPECT_TRUE(mainWindow->isVisible());
            EXPECT_FALSE(startWindow->isVisible());
            for (const LimitRow& other : kLimitTable) {
                if (Field(other.control) == field) continue;
                EXPECT_TRUE(Field(other.control)->text().isEmpty()) << other.control;
            }
            EXPECT_EQ(mainWindow->UpdateBounds->isEnabled(), bound);
        });
    }
    Open(WriteExe(BuildStockImage()));
    EXPECT_TRUE(checked);
}

// Numbers follow the user's decimal separator; bounds keep two decimals, the draw distance up to
// seven significant digits.
TEST_F(OpenTest, NumbersUseTheDecimalSeparator) {
    ImageBuilder builder;
    PokeFloat(builder, quindle::test::kBuiltBoundsAnchor + kBoundsNorthAt, 1234.567f);
    PokeFloat(builder, quindle::test::kBuiltBoundsAnchor + kBoundsWestAt, -2400.5f);
    PokeFloat(builder, quindle::test::kBuiltHeightAnchor + kHeightAt, 0.5f);
    PokeFloat(builder, kDrawDistanceSecond, 1234.5f);
    mainWindow->SetDecimalSeparator(',');
    Open(WriteExe(builder.Build()));

    EXPECT_EQ(Text(Field("NorthBound")), "1234,57");
    EXPECT_EQ(Text(Field("WestBound")), "-2400,5");
    EXPECT_EQ(Text(Field("HeightBound")), ",5");
    EXPECT_EQ(Text(Field("IPLDrawDistance")), "1234,5");
    EXPECT_EQ(Text(Field("EastBound")), "1600");
}

TEST_F(OpenTest, StreamingArrowsStartAtTheValueOnlyWithinTheirRange) {
    struct Case {
        const char* what;
        std::uint8_t opcode;
        std::int32_t operand;
        const char* shown;
        int position;
    } cases[] = {
        {"short push of 45", kPushImm8, 0x2D, "45", 45},
        {"short push of 200 reads unsigned", kPushImm8, 0xC8, "200", 200},
        {"short push keeps only the low byte", kPushImm8, 0x12345678, "120", 120},
        {"long push above the range", kPushImm32, 4096, "4096", 45},
        {"long push at the top of the range", kPushImm32, 2048, "2048", 2048},
        {"long push below the range", kPushImm32, 44, "44", 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh pair of windows per case: there is one open per run.
        mainWindow.reset();
        startWindow = std::make_unique<StartWindow>(guard);
        mainWindow = std::make_unique<MainWindow>(*startWindow, image, dialogs, guard, fileOps);
        ImageBuilder builder;
        builder.Poke(builder.OffsetOf(kStreamingPush), std::span(&c.opcode, 1));
        builder.PokeInt(builder.OffsetOf(kStreamingOperand), c.operand);
        Open(WriteExe(builder.Build()));
        EXPECT_EQ(Text(Field("StrMem")), QString(c.shown));
        EXPECT_EQ(mainWindow->StrMemArrow->Position(), c.position);
    }
}

// A value whose anchor is missing leaves its field as it was; with no boundary value at all,
// nothing changes the boundary fields and Update All stays disabled.
TEST_F(OpenTest, AbsentValuesLeaveTheirFieldsAlone) {
    const std::uint8_t broken = 0xEE;
    ImageBuilder builder;
    builder.Poke(builder.OffsetOf(quindle::test::kBuiltBoundsAnchor), std::span(&broken, 1));
    builder.Poke(builder.OffsetOf(quindle::test::kBuiltObjectCountAnchor), std::span(&broken, 1));
    Open(WriteExe(builder.Build()));

    for (LabeledEdit* edit : {Field("WestBound"), Field("EastBound"), Field("NorthBound"), Field("SouthBound"),
                              Field("IDEs"), Field("Tobjs"), Field("Obj2dfx")}) {
        EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
    }
    EXPECT_EQ(Text(Field("HeightBound")), "80");
    EXPECT_EQ(Text(Field("IDs")), "6500");
    EXPECT_TRUE(mainWindow->UpdateBounds->isEnabled());

    mainWindow.reset();
    startWindow = std::make_unique<StartWindow>(guard);
    mainWindow = std::make_unique<MainWindow>(*startWindow, image, dialogs, guard, fileOps);
    builder.Poke(builder.OffsetOf(quindle::test::kBuiltHeightAnchor), std::span(&broken, 1));
    Open(WriteExe(builder.Build(), "no-bounds.exe"));
    EXPECT_TRUE(Field("HeightBound")->text().isEmpty());
    EXPECT_FALSE(mainWindow->UpdateBounds->isEnabled());
}

// A name that leads to no file is told with its cause (the designed read-only text is for a file
// that is there), and the start window stays up.
TEST_F(OpenTest, AFileThatCannotBeLoadedKeepsTheStartWindow) {
    std::filesystem::create_directory(dir / "folder.exe");
    for (const std::filesystem::path& path : {dir / "missing.exe", dir / "folder.exe"}) {
        SCOPED_TRACE(path.string());
        dialogs.Clear();
        Open(path);
        ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::Open, DialogKind::Message}));
        EXPECT_EQ(dialogs.calls()[1].text, CannotReadMessage(ToQString(path), path));
        EXPECT_TRUE(startWindow->isVisible());
        EXPECT_FALSE(mainWindow->isVisible());
    }
    // The next click starts afresh: the dialog proposes no file, and a good file opens.
    dialogs.Clear();
    OpenStock();
    EXPECT_TRUE(mainWindow->isVisible());
}

// The designed message is for a file that is there but refuses to be opened for writing: here
// a program that is running (this test), which Linux will not let anyone write.
TEST_F(OpenTest, AnExecutableInUseGetsTheDesignedMessage) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows side of a file in use is the core's test";
#else
    Open(std::filesystem::path(QCoreApplication::applicationFilePath().toStdString()));
    ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::Open, DialogKind::Message}));
    EXPECT_EQ(dialogs.calls()[1].text, kCannotOpen);
    EXPECT_TRUE(startWindow->isVisible());
    EXPECT_FALSE(mainWindow->isVisible());
#endif
}

TEST_F(OpenTest, CancellingTheDialogDoesNothing) {
    for (int click = 0; click < 2; ++click) {
        dialogs.Cancel();
        startWindow->VCOpen->click();
    }
    ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::Open, DialogKind::Open}));
    for (const DialogCall& call : dialogs.calls()) EXPECT_TRUE(call.dialogSettings.fileName.isEmpty());
    EXPECT_TRUE(startWindow->isVisible());
    EXPECT_FALSE(mainWindow->isVisible());
    EXPECT_EQ(image.GetImageSize(), 0);
}

// The dialog never proposes the previous choice, even after a failed load.
TEST_F(OpenTest, EveryOpenStartsWithAnEmptyFileName) {
    Open(dir / "missing.exe");
    Open(WriteExe(BuildStockImage()));
    ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::Open, DialogKind::Message, DialogKind::Open}));
    EXPECT_TRUE(dialogs.calls()[0].dialogSettings.fileName.isEmpty());
    EXPECT_TRUE(dialogs.calls()[2].dialogSettings.fileName.isEmpty());
    EXPECT_EQ(dialogs.calls()[2].dialogSettings.title, startWindow->VCOpenDialog.title);
    EXPECT_EQ(dialogs.calls()[2].dialogSettings.filter, startWindow->VCOpenDialog.filter);
}

// A file the core turns away (no section table) is named with the reason; the start window
// stays and nothing of the file is kept.
TEST_F(OpenTest, AFileWithoutASectionTableIsTurnedAway) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } files[] = {
        {"empty.exe", {}},
        {"text.exe", std::vector<std::uint8_t>(5000, 'x')},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        dialogs.Clear();
        const auto path = WriteExe(file.bytes, file.name);
        Open(path);
        ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::Open, DialogKind::Message}));
        const QString& text = dialogs.calls()[1].text;
        EXPECT_TRUE(text.startsWith("ERROR: File can't be used!\n" + ToQString(path))) << text.toStdString();
        EXPECT_TRUE(text.contains("not a supported executable")) << text.toStdString();
        EXPECT_TRUE(startWindow->isVisible());
        EXPECT_FALSE(mainWindow->isVisible());
        EXPECT_EQ(image.GetImageSize(), 0);
        EXPECT_EQ(quindle::test::ReadFileBytes(path), file.bytes);
    }
    dialogs.Clear();
    OpenStock();
}

// A file whose section table is usable but which ends before a fixed game address: the fatal
// message, and the program ends without asking to save.
TEST_F(OpenTest, AnAddressOutsideTheFileEndsTheProgram) {
    auto bytes = BuildStockImage();
    bytes.resize(0x100000);
    Open(WriteExe(bytes));

    ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::Open, DialogKind::MessageDlg}));
    const DialogCall& fatal = dialogs.calls()[1];
    EXPECT_TRUE(QRegularExpression("^ERROR: 0x[0-9A-F]{6,} is NOT a valid offset! Quitting\\.\\.\\.$")
                    .match(fatal.text)
                    .hasMatch())
        << fatal.text.toStdString();
    EXPECT_EQ(fatal.type, MessageType::Error);
    EXPECT_EQ(fatal.buttons, MessageButtons::Ok);
    EXPECT_EQ(exitCode, kExitFatal);

    dialogs.Clear();
    EXPECT_TRUE(mainWindow->close());
    EXPECT_TRUE(dialogs.calls().empty());
    EXPECT_EQ(quindle::test::ReadFileBytes(dir / "gta-vc.exe"), bytes);
}

TEST_F(OpenTest, ClosingTheStartWindowEndsTheProgram) {
    EXPECT_TRUE(startWindow->close());
    EXPECT_EQ(exitCode, kExitNormally);
    EXPECT_TRUE(dialogs.calls().empty());
}

}  // namespace
}  // namespace quindle::gui::test
