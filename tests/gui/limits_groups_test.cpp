// The IPL, streaming memory and node groups of the main window, and the hidden test action:
// what each update writes into the image, and what it tells the user.
#include <QApplication>
#include <QMouseEvent>
#include <functional>

#include "gui_fixture.h"
#include "patches/ipl_limits.h"
#include "patches/node_limits.h"
#include "patches/open_sequence.h"
#include "patches/sites/test_action_sites.h"
#include "patches/streaming_memory.h"
#include "support/expected_limits.h"

namespace quindle::gui::test {
namespace {

using quindle::test::ExpectIplUpdate;
using quindle::test::ExpectNodeUpdate;
using quindle::test::ExpectStreamingUpdate;
using quindle::test::ImageBuilder;
using quindle::test::kAllVariants;

// Tests in this group type into fields, click a group's button and compare the whole image with
// the bytes a helper builds from `opened`. A stray write anywhere in the image fails them just as
// a missing one does.
class LimitsGroupsTest : public GuiTest {
protected:
    // Opens a stock executable of the variant and length; `opened` keeps the image as the open
    // left it and the builder tells where its game addresses lie.
    void OpenBuilt(Variant variant = Variant::Reference, std::int32_t length = 0) {
        builder = ImageBuilder({.variant = variant, .fileSize = length});
        Open(WriteExe(builder.Build()));
        ASSERT_TRUE(mainWindow->isVisible());
        dialogs.Clear();
        // Taken after the open rather than from the built bytes, because the open itself adds a
        // page to the image in memory.
        opened = image.ImageData();
    }
    // A new run of the program: fresh windows over the same image and dialogs.
    void NewWindows() {
        // The main window was built with a reference to the start window, so it has to go before
        // that one is replaced.
        mainWindow.reset();
        startWindow = std::make_unique<StartWindow>(guard);
        mainWindow = std::make_unique<MainWindow>(*startWindow, image, dialogs, guard, fileOps);
        // The separator is set on the window, so each new one gets '.' again; a test that chose
        // ',' does not pass it on to the next run.
        mainWindow->SetDecimalSeparator('.');
        startWindow->show();
    }
    // Runs `body` once for every variant and length, each time in a new run of the program
    // that has opened a stock executable of that kind.
    void ForEachStockExecutable(const std::function<void()>& body) {
        for (Variant variant : kAllVariants) {
            for (std::int32_t length : {0, kSizeVariantLength}) {
                SCOPED_TRACE(std::string(VariantName(variant)) + " length " + std::to_string(length));
                NewWindows();
                OpenBuilt(variant, length);
                body();
            }
        }
    }
    void Type(LabeledEdit* field, const char* text) { field->setText(QString::fromUtf8(text)); }
    // The values the open shows, read as a new open would read the image now.
    CurrentValues Reopened() const {
        ExecutableImage copy(image.ImageData());
        return ReadCurrentValues(copy);
    }
    // An omitted caption is checked too: it has to be empty. The buttons must be a lone OK.
    void ExpectOneCall(DialogKind kind, const QString& text, const QString& caption = {}) {
        ASSERT_EQ(dialogs.calls().size(), 1u) << (dialogs.calls().empty() ? "no dialog" : "more than one dialog");
        const DialogCall& call = dialogs.calls().front();
        EXPECT_EQ(call.kind, kind);
        EXPECT_EQ(call.text, text);
        EXPECT_EQ(call.caption, caption);
        EXPECT_EQ(call.buttons, MessageButtons::Ok);
    }
    const DialogCall& OnlyCall() const { return dialogs.calls().front(); }

    ImageBuilder builder;
    std::vector<std::uint8_t> opened;
};

// ---- IPL limits ----

TEST_F(LimitsGroupsTest, IplUpdateWritesEveryVariantAndLength) {
    ForEachStockExecutable([this] {
        // With ',' as the separator, "1234,5" reads as 1234.5, a number a float holds exactly, so
        // the comparisons below need no tolerance.
        mainWindow->SetDecimalSeparator(',');
        Type(Field("IPLStatic"), "9000");
        Type(Field("IPLDynamic"), "4000");
        Type(Field("IPLDrawDistance"), "1234,5");
        mainWindow->IPLUpdate->click();

        ExpectOneCall(DialogKind::MessageDlg, "IPL limits have been updated.");
        EXPECT_EQ(OnlyCall().type, MessageType::Information);
        EXPECT_EQ(image.ImageData(), ExpectIplUpdate(builder, opened, 9000, 4000, 1234.5f));
        const LimitValues shown = Reopened().values;
        EXPECT_EQ(shown[Limit::IplStatic], 9000);
        EXPECT_EQ(shown[Limit::IplDynamic], 4000);
        EXPECT_EQ(shown[Limit::DrawDistance], 1234.5);
    });
}

// Each value is written once it has passed its own check; the message names the text that
// failed, and the values after it are not written.
TEST_F(LimitsGroupsTest, IplFailuresKeepWhatWasWrittenBeforeThem) {
    // siteA and siteB are the static and dynamic counts the image should hold afterwards; a value
    // that was not written keeps its stock 7000, 2340 or 300.
    struct Case {
        const char *stc, *dyn, *drw;
        const char* message;  // empty: accepted
        std::int32_t siteA, siteB;
        float drawDistance;
    };
    // The rows follow the order of the checks. With 9000 and 2339, the static count is already
    // written when the dynamic one fails, so 9000 stays, 2340 is untouched and the valid distance
    // 500 is not reached. 2147483648 is one more than a signed 32-bit integer holds, while
    // 2147483647 is accepted. "300,5" fails because the separator here is '.'.
    const Case cases[] = {
        {"6999", "4000", "500", "6999: Value invalid or out of range", 7000, 2340, 300},
        {"2340", "7000", "500", "2340: Value invalid or out of range", 7000, 2340, 300},  // the pairing is not crossed
        {"2147483648", "4000", "500", "2147483648: Value invalid or out of range", 7000, 2340, 300},
        {"9000", "2339", "500", "2339: Value invalid or out of range", 9000, 2340, 300},
        {"9000", "", "500", ": Value invalid or out of range", 9000, 2340, 300},
        {"9000", "4000", "299.9", "299.9: Value invalid or out of range", 9000, 4000, 300},
        {"9000", "4000", "10000.5", "10000.5: Value invalid or out of range", 9000, 4000, 300},
        {"9000", "4000", "300,5", "300,5: Value invalid or out of range", 9000, 4000, 300},
        {"7000", "2340", "10000", "", 7000, 2340, 10000},
        {"2147483647", "2147483647", "300", "", 2147483647, 2147483647, 300},
    };
    OpenBuilt(Variant::Variant4);
    const ExecutableImage stock = image;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stc) + " / " + c.dyn + " / " + c.drw);
        // Restored for each row, since an earlier row may have written some of its values.
        // Assigning to the same object keeps it the one the main window works on.
        image = stock;
        dialogs.Clear();
        Type(Field("IPLStatic"), c.stc);
        Type(Field("IPLDynamic"), c.dyn);
        Type(Field("IPLDrawDistance"), c.drw);
        mainWindow->IPLUpdate->click();

        const bool accepted = std::string(c.message).empty();
        ExpectOneCall(DialogKind::MessageDlg, accepted ? "IPL limits have been updated." : c.message);
        EXPECT_EQ(OnlyCall().type, accepted ? MessageType::Information : MessageType::Error);
        EXPECT_EQ(image.ImageData(), ExpectIplUpdate(builder, opened, c.siteA, c.siteB, c.drawDistance));
    }
}

// The values typed come back in their own fields after a save and a new open.
TEST_F(LimitsGroupsTest, IplValuesComeBackInTheirFieldsAfterSaving) {
    OpenBuilt();
    Type(Field("IPLStatic"), "8000");
    Type(Field("IPLDynamic"), "3000");
    mainWindow->IPLUpdate->click();
    // Queued before the click, because the save asks its question while click() is still running.
    dialogs.Answer(Answer::No);  // no backup
    mainWindow->Save->click();
    // Read before NewWindows replaces the start window that holds it.
    const QString exe = startWindow->VCOpenDialog.fileName;

    NewWindows();
    Open(exe.toStdString());
    EXPECT_EQ(Field("IPLStatic")->text(), "8000");
    EXPECT_EQ(Field("IPLDynamic")->text(), "3000");
    EXPECT_EQ(Field("IPLDrawDistance")->text(), "300");
}

// ---- Streaming memory ----

TEST_F(LimitsGroupsTest, StreamingUpdateWidensOnceInEveryVariantAndLength) {
    ForEachStockExecutable([this] {
        Type(Field("StrMem"), "64");
        mainWindow->StrMemUpdate->click();
        ExpectOneCall(DialogKind::MessageDlg, "Streaming memory changed to 64 MB.");
        EXPECT_EQ(OnlyCall().type, MessageType::Information);
        // The last argument says whether this update widens the instruction: true for the first
        // one, from stock bytes, and false for the next, which starts from `widened`.
        EXPECT_EQ(image.ImageData(), ExpectStreamingUpdate(builder, opened, 64, true));

        const auto widened = image.ImageData();
        dialogs.Clear();
        Type(Field("StrMem"), "2048");
        mainWindow->StrMemUpdate->click();
        ExpectOneCall(DialogKind::MessageDlg, "Streaming memory changed to 2048 MB.");
        EXPECT_EQ(image.ImageData(), ExpectStreamingUpdate(builder, widened, 2048, false));
        // 2048 MB is 2048 * 1048576 = 2147483648 bytes, one past the signed 32-bit maximum, so the
        // value read is cast to unsigned before it is compared.
        EXPECT_EQ(static_cast<std::uint32_t>(image.ReadInt(kStreamingByteCount)), 0x80000000u);
        EXPECT_EQ(Reopened().values[Limit::StreamingMb], 2048);
    });
}

TEST_F(LimitsGroupsTest, StreamingRejectsCountsOutsideItsRangeInAnOwnerlessBox) {
    OpenBuilt();
    for (const char* text : {"44", "2049", "-45", "abc", "", "64.0"}) {
        SCOPED_TRACE(text);
        dialogs.Clear();
        Type(Field("StrMem"), text);
        mainWindow->StrMemUpdate->click();
        ExpectOneCall(DialogKind::SystemMessageBox, "Can't allocate less than 45 MB or more than 2 GB!",
                      QString::fromUtf8(text) + "? WTF???");
        EXPECT_EQ(OnlyCall().icon, MessageIcon::Error);
        EXPECT_EQ(image.ImageData(), opened);
    }
    dialogs.Clear();
    // 45 is the lowest accepted count and also what a stock executable already holds; the update
    // still widens, as the `true` below expects.
    Type(Field("StrMem"), "45");
    mainWindow->StrMemUpdate->click();
    ExpectOneCall(DialogKind::MessageDlg, "Streaming memory changed to 45 MB.");
    EXPECT_EQ(image.ImageData(), ExpectStreamingUpdate(builder, opened, 45, true));
}

TEST_F(LimitsGroupsTest, TheCaptionRepeatsTheTextTyped) {
    OpenBuilt();
    Type(Field("StrMem"), "2049");
    mainWindow->StrMemUpdate->click();
    ExpectOneCall(DialogKind::SystemMessageBox, "Can't allocate less than 45 MB or more than 2 GB!", "2049? WTF???");
}

// ---- The streaming arrows ----

class StrMemArrows : public LimitsGroupsTest {
protected:
    void SetUp() override {
        OpenBuilt();
        Type(Field("StrMem"), "1000");
    }
    // Clicks an arrow `times` times; the field's value after each click.
    std::vector<int> Press(UpDownButton button, int times) {
        std::vector<int> values;
        for (int i = 0; i < times; ++i) {
            mainWindow->StrMemArrow->Arrow(button)->click();
            values.push_back(Field("StrMem")->text().toInt());
        }
        return values;
    }
    std::vector<int> Steps(UpDownButton button, int times) {
        // Taken before Press runs, so the first click is measured too: 1000 followed by 1001 and
        // 1002 gives steps of 1 and 1.
        int before = Field("StrMem")->text().toInt();
        std::vector<int> steps;
        for (const int value : Press(button, times)) {
            steps.push_back(value - before);
            before = value;
        }
        return steps;
    }
    // sendEvent delivers each event before it returns, so no event loop is needed and the events
    // can live on the stack. The release passes NoButton as the buttons still held, because the
    // left one is up by then.
    void ClickIntoField() {
        const QPoint at{5, 5};
        QMouseEvent press(QEvent::MouseButtonPress, at, Field("StrMem")->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Field("StrMem")->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Field("StrMem"), &press);
        QApplication::sendEvent(Field("StrMem"), &release);
    }
    static std::vector<int> Repeat(int step, int times) {
        return std::vector<int>(static_cast<std::size_t>(times), step);
    }
    static std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

TEST_F(StrMemArrows, StepsGrowWithRepeatedClicks) {
    // The first 15 clicks add 1, the next 16 add 5 and the remaining 9 add 20: 15 + 80 + 180 takes
    // the field from 1000 to 1275.
    EXPECT_EQ(Steps(UpDownButton::Next, 40), Join(Join(Repeat(1, 15), Repeat(5, 16)), Repeat(20, 9)));
    EXPECT_EQ(Field("StrMem")->text(), QString::number(1000 + 15 + 80 + 180));
    // The field is not held to the valid counts, nor to the arrows' own range.
    EXPECT_EQ(dialogs.calls().size(), 0u);
}

TEST_F(StrMemArrows, AChangeOfDirectionStartsAgainAtOne) {
    Press(UpDownButton::Prev, 40);
    // Sixteen single steps here against fifteen from a fresh start: the click that reverses comes
    // on top of the fifteen. The 17th then adds 5.
    EXPECT_EQ(Steps(UpDownButton::Next, 17), Join(Repeat(1, 16), {5}));
    EXPECT_EQ(Steps(UpDownButton::Prev, 33), Join(Join(Repeat(-1, 16), Repeat(-5, 16)), {-20}));
}

TEST_F(StrMemArrows, AClickIntoTheFieldStartsAgainAtOne) {
    Press(UpDownButton::Next, 20);
    ClickIntoField();
    // Without the reset the 21st click would add 5. After it the run is that of a fresh start,
    // with fifteen single steps before the first 5.
    EXPECT_EQ(Steps(UpDownButton::Next, 17), Join(Repeat(1, 15), {5, 5}));
    // 35 clicks the other way reach steps of 20 (16 + 16 + 3), so the -1 expected after the next
    // click into the field comes from the reset and not from a short run.
    Press(UpDownButton::Prev, 35);
    ClickIntoField();
    EXPECT_EQ(Steps(UpDownButton::Prev, 2), Repeat(-1, 2));
}

TEST_F(StrMemArrows, TheArrowsGoBelowTheValidCounts) {
    Type(Field("StrMem"), "46");
    EXPECT_EQ(Press(UpDownButton::Prev, 3), (std::vector<int>{45, 44, 43}));
}

// Text that is not a number: the conversion's message, and neither the field nor the
// counter change.
TEST_F(StrMemArrows, TextThatIsNotANumberChangesNothing) {
    Press(UpDownButton::Next, 16);  // the next click would add 5
    Type(Field("StrMem"), "lots");
    mainWindow->StrMemArrow->Arrow(UpDownButton::Next)->click();
    ExpectOneCall(DialogKind::MessageDlg, "'lots' is not a valid integer value", kApplicationTitle);
    EXPECT_EQ(OnlyCall().type, MessageType::Error);
    EXPECT_EQ(Field("StrMem")->text(), "lots");
    EXPECT_FALSE(exitCode.has_value());
    Type(Field("StrMem"), "200");
    // The step is still 5, as it was before the failed click: neither the failure nor the new text
    // has set it back to 1.
    EXPECT_EQ(Steps(UpDownButton::Next, 1), std::vector<int>{5});
    EXPECT_EQ(image.ImageData(), opened);
}

// ---- Node limits ----

TEST_F(LimitsGroupsTest, NodeUpdateWritesEveryVariantAndLength) {
    ForEachStockExecutable([this] {
        // The first three values sit one above those the next test sees rejected (49999, 3199 and
        // 4399), so they are the lowest their fields accept.
        Type(Field("PtrNode"), "50000");
        Type(Field("EntryNode"), "3200");
        Type(Field("ColModel"), "4400");
        Type(Field("ObjectNode"), "461");
        Type(mainWindow->Paths, "not a number");  // the number of paths has no effect yet
        mainWindow->Button1->click();
        ExpectOneCall(DialogKind::SystemMessageBox, "All nodal limits have been updated!", "Nodal Limits Updated");
        EXPECT_EQ(OnlyCall().icon, MessageIcon::Information);
        EXPECT_EQ(image.ImageData(), ExpectNodeUpdate(builder, opened, {50000, 3200, 4400, 461}));
        const LimitValues shown = Reopened().values;
        EXPECT_EQ(shown[Limit::PtrNodes], 50000);
        EXPECT_EQ(shown[Limit::EntryNodes], 3200);
        EXPECT_EQ(shown[Limit::ColModels], 4400);
        EXPECT_EQ(shown[Limit::ObjectNodes], 461);
    });
}

// One invalid field, wherever it is, and nothing is written.
TEST_F(LimitsGroupsTest, NodesWriteNothingUnlessAllFourAreValid) {
    struct Case {
        const char *ptr, *ent, *col, *obj;
        const char* message;
    };
    // Each row has one bad field and three valid ones. The valid ones differ from the stock
    // values, such as 60000 for 50000, so a write made before the last check would show in the
    // image. The IPL group does the opposite and keeps the values written before a failure.
    const Case cases[] = {
        {"49999", "4000", "5000", "500", "49999: Value invalid or out of range"},
        {"60000", "3199", "5000", "500", "3199: Value invalid or out of range"},
        {"60000", "4000", "4399", "500", "4399: Value invalid or out of range"},
        {"60000", "4000", "5000", "459", "459: Value invalid or out of range"},
        {"60000", "4000", "5000", "", ": Value invalid or out of range"},
        {"60000", "4000", "5e3", "500", "5e3: Value invalid or out of range"},
    };
    OpenBuilt(Variant::Variant2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        dialogs.Clear();
        Type(Field("PtrNode"), c.ptr);
        Type(Field("EntryNode"), c.ent);
        Type(Field("ColModel"), c.col);
        Type(Field("ObjectNode"), c.obj);
        mainWindow->Button1->click();
        ExpectOneCall(DialogKind::SystemMessageBox, c.message, "WTF");
        EXPECT_EQ(OnlyCall().icon, MessageIcon::Error);
        EXPECT_EQ(image.ImageData(), opened);
    }
}

// ---- The hidden test action ----

TEST_F(LimitsGroupsTest, TestActionOnAStockImageThenItsFatalSecondRun) {
    OpenBuilt(Variant::Variant1);
    EXPECT_FALSE(mainWindow->TestButton->isVisible());
    // click() works on a hidden button as long as it is enabled.
    mainWindow->TestButton->click();
    ExpectOneCall(DialogKind::Message, "Test complete");
    std::size_t toA = 0, toB = 0;
    for (const TestActionList& list : kTestActionLists) {
        for (const std::int32_t site : list.Sites()) {
            const std::int32_t value = image.ReadInt(site);
            // Each comparison adds 0 or 1, so the totals are the numbers of sites that now hold
            // either address.
            toA += value == 0x69CC24;
            toB += value == 0x69CC28;
        }
    }
    EXPECT_EQ(toA, 18u);
    EXPECT_EQ(toB, 4u);
    EXPECT_EQ(image.ReadFloat(0x69CC24), 3072.0f);
    EXPECT_EQ(image.ReadFloat(0x69CC28), 1024.0f);
    EXPECT_FALSE(exitCode.has_value());

    dialogs.Clear();
    const auto once = image.ImageData();
    mainWindow->TestButton->click();
    // The second run starts from the bytes the first one changed and stops at 0x5C02F7 instead of
    // completing again.
    ExpectOneCall(DialogKind::MessageDlg, "ERROR: 0x5C02F7 is NOT a valid offset! Quitting...");
    EXPECT_EQ(OnlyCall().type, MessageType::Error);
    // The end is only recorded, so the test can go on and check that the stopped run wrote
    // nothing.
    EXPECT_EQ(exitCode, kExitFatal);
    EXPECT_EQ(image.ImageData(), once);
}

}  // namespace
}  // namespace quindle::gui::test
