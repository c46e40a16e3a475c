// The Map Limits group's Update All button: the update, the message for rejected fields, and
// the two ways an executable can turn the update down.
#include "patches/map_limits.h"
#include "gui_fixture.h"
#include "pe/section_table.h"

namespace quindle::gui::test {
namespace {

using quindle::test::BuildStockImage;
using quindle::test::ImageBuilder;

class MapLimitsTest : public GuiTest {
protected:
    // All five parameters are plain text, so a swapped pair still compiles; the order is IDE,
    // Tobj, 2dfx, ID, TXD.
    void Fill(const char* ide, const char* tobj, const char* twoDfx, const char* id, const char* txd) {
        Field("IDEs")->setText(ide);
        Field("Tobjs")->setText(tobj);
        Field("Obj2dfx")->setText(twoDfx);
        Field("IDs")->setText(id);
        Field("TXDs")->setText(txd);
    }
    // Checks only kind and text, so tests that care about type, buttons or caption look at the
    // call themselves.
    void ExpectOneCall(DialogKind kind, const QString& text) {
        ASSERT_EQ(dialogs.calls().size(), 1u);
        EXPECT_EQ(dialogs.calls()[0].kind, kind);
        EXPECT_EQ(dialogs.calls()[0].text, text);
    }
};

TEST_F(MapLimitsTest, UpdateWritesTheFieldsAndSaysSo) {
    OpenStock();
    EXPECT_EQ(Field("IDEs")->text(), "3885");
    Fill("10000", "500", "2000", "20000", "5000");
    // Noted before the click, because the update is expected to make the image longer.
    const std::int32_t end = image.ImageEnd();
    mainWindow->UpdateMap->click();
    ExpectOneCall(DialogKind::Message, "Map limits have been updated!");
    EXPECT_EQ(ReadObjectLimits(image).ide, 10000);
    EXPECT_EQ(ReadObjectLimits(image).twoDfx, 2000);
    EXPECT_EQ(ReadIdLimits(image).ids, 20000);
    EXPECT_EQ(ReadIdLimits(image).txds, 5000);
    EXPECT_GT(image.ImageEnd(), end);

    // A second update in the same run.
    dialogs.Clear();
    // Smaller values than the first time, 4000 after 10000, so the second update has to accept the
    // image as the first one left it and bring the limits down again.
    Fill("4000", "385", "1210", "6500", "1385");
    mainWindow->UpdateMap->click();
    ExpectOneCall(DialogKind::Message, "Map limits have been updated!");
    EXPECT_EQ(ReadObjectLimits(image).ide, 4000);
    EXPECT_FALSE(exitCode.has_value());
}

TEST_F(MapLimitsTest, RejectedFieldsShowOneMessageAndWriteNothing) {
    OpenStock();
    const ExecutableImage before = image;
    // One field is wrong in each row and the others keep stock values: 3884 is one below the stock
    // 3885, and the empty text and "1e3" are not plain integers. The message is the same for all
    // rows and names no field.
    for (const auto& fields : std::vector<std::array<const char*, 5>>{{"3884", "385", "1210", "6500", "1385"},
                                                                      {"3885", "385", "1210", "6500", "30001"},
                                                                      {"3885", "", "1210", "6500", "1385"},
                                                                      {"3885", "385", "1e3", "6500", "1385"}}) {
        dialogs.Clear();
        Fill(fields[0], fields[1], fields[2], fields[3], fields[4]);
        mainWindow->UpdateMap->click();
        ExpectOneCall(
            DialogKind::MessageDlg,
            "One or more limits are invalid or out of range.\n\nMake sure the values are correct and try again.");
        EXPECT_EQ(dialogs.calls()[0].type, MessageType::Error);
        EXPECT_EQ(dialogs.calls()[0].buttons, MessageButtons::Ok);
        EXPECT_TRUE(dialogs.calls()[0].caption.isEmpty());
        EXPECT_EQ(image.ImageData(), before.ImageData());
    }
    EXPECT_FALSE(exitCode.has_value());
}

// An altered site: the invalid-offset error names it and the program ends, with nothing written.
TEST_F(MapLimitsTest, AlteredSiteEndsTheProgram) {
    ImageBuilder builder;
    // OffsetOf turns the game address into a position in this build's file, while the error below
    // names the game address itself.
    builder.PokeInt(builder.OffsetOf(0x560087), 1211);
    Open(WriteExe(builder.Build()));
    // Drops the open's own dialog call, so the one counted below comes from the update.
    dialogs.Clear();
    const ExecutableImage before = image;
    // No field is filled here: the values the open put there are valid, so the click gets past the
    // field checks and reaches the altered site.
    mainWindow->UpdateMap->click();
    ExpectOneCall(DialogKind::MessageDlg, "ERROR: 0x560087 is NOT a valid offset! Quitting...");
    EXPECT_EQ(dialogs.calls()[0].type, MessageType::Error);
    EXPECT_EQ(exitCode, kExitFatal);
    EXPECT_EQ(image.ImageData(), before.ImageData());
}

// ID table references that cannot be located: the reason is shown and the program goes on.
TEST_F(MapLimitsTest, RefusalIsShownAndTheProgramGoesOn) {
    ImageBuilder builder;
    builder.PokeInt(builder.OffsetOf(0x4FF9F4), 0);
    Open(WriteExe(builder.Build()));
    dialogs.Clear();
    const ExecutableImage before = image;
    mainWindow->UpdateMap->click();
    // The text is checked only in parts, so ExpectOneCall, which compares all of it, is not used.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, DialogKind::MessageDlg);
    EXPECT_EQ(dialogs.calls()[0].type, MessageType::Error);
    EXPECT_TRUE(dialogs.calls()[0].text.contains("IdPointerTable")) << dialogs.calls()[0].text.toStdString();
    EXPECT_TRUE(dialogs.calls()[0].text.contains("Nothing was changed.")) << dialogs.calls()[0].text.toStdString();
    // Unlike an altered site, a refusal must not end the program, so no exit code may be recorded.
    EXPECT_FALSE(exitCode.has_value());
    EXPECT_EQ(image.ImageData(), before.ImageData());
}

}  // namespace
}  // namespace quindle::gui::test
