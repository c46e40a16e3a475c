// What escapes a handler: the invalid-offset abort ends the program after its error dialog;
// anything else is shown and the program goes on.
#include <stdexcept>

#include "gui_fixture.h"
#include "pe/errors.h"

namespace quindle::gui::test {
namespace {

TEST(EventGuard, TheInvalidOffsetAbortShowsItsMessageAndEndsTheProgram) {
    ScriptedDialogs dialogs;
    std::vector<int> exits;
    EventGuard guard(dialogs, [&](int code) { exits.push_back(code); });

    bool after = false;
    guard.Run([&] {
        throw InvalidOffsetAbort(0x4C0284);
        after = true;
    });
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, DialogKind::MessageDlg);
    EXPECT_EQ(dialogs.calls()[0].text, "ERROR: 0x4C0284 is NOT a valid offset! Quitting...");
    EXPECT_EQ(dialogs.calls()[0].type, MessageType::Error);
    EXPECT_EQ(dialogs.calls()[0].buttons, MessageButtons::Ok);
    EXPECT_FALSE(after);
    EXPECT_EQ(exits, std::vector<int>{kExitFatal});
    EXPECT_TRUE(guard.Ending());

    // Nothing runs any more, and the end is asked for once.
    bool ran = false;
    guard.Run([&] { ran = true; });
    guard.Terminate(kExitNormally);
    EXPECT_FALSE(ran);
    EXPECT_EQ(exits, std::vector<int>{kExitFatal});
}

TEST(EventGuard, OtherErrorsAreShownAndTheProgramGoesOn) {
    ScriptedDialogs dialogs;
    std::vector<int> exits;
    EventGuard guard(dialogs, [&](int code) { exits.push_back(code); });

    guard.Run([] { throw std::runtime_error("out of luck"); });
    guard.Run([] { throw 42; });
    ASSERT_EQ(dialogs.calls().size(), 2u);
    for (const DialogCall& call : dialogs.calls()) {
        EXPECT_EQ(call.kind, DialogKind::MessageDlg);
        EXPECT_EQ(call.type, MessageType::Error);
        EXPECT_EQ(call.caption, QString::fromUtf8(kApplicationTitle));
        EXPECT_FALSE(call.text.isEmpty());
    }
    EXPECT_EQ(dialogs.calls()[0].text, "out of luck");
    EXPECT_TRUE(exits.empty());
    bool ran = false;
    guard.Run([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// A file operation that throws in the middle of a save: the message is shown, the window and
// the image stay, and a later save works.
class ThrowingFileOps : public FileOps {
public:
    long Write(int, const void*, std::size_t) override { throw std::runtime_error("the disk went away"); }
};

using HandlerErrorTest = GuiTest;

TEST_F(HandlerErrorTest, AnErrorInTheSaveIsShownAndTheWindowStays) {
    const auto exe = OpenStock();
    const auto original = quindle::test::ReadFileBytes(exe);
    ThrowingFileOps throwing;
    fileOps.target = &throwing;
    dialogs.Answer(Answer::No);
    mainWindow->Save->click();

    ASSERT_EQ(dialogs.kinds(), (std::vector<DialogKind>{DialogKind::MessageDlg, DialogKind::MessageDlg}));
    EXPECT_EQ(dialogs.calls()[1].text, "the disk went away");
    EXPECT_FALSE(exitCode.has_value());
    EXPECT_TRUE(mainWindow->isVisible());
    EXPECT_EQ(quindle::test::ReadFileBytes(exe), original);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    fileOps.target = &DefaultFileOps();
    dialogs.Clear();
    dialogs.Answer(Answer::No);
    mainWindow->Save->click();
    EXPECT_EQ(dialogs.calls().back().text, "Save was successful!");
}

}  // namespace
}  // namespace quindle::gui::test
