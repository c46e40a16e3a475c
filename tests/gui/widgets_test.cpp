// The two small widgets of our own: the arrows and the labelled edit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "gui/labeled_edit.h"
#include "gui/up_down.h"

namespace quindle::gui {
namespace {

// Drives the arrow pair and the labelled edit with synthetic clicks, key presses and direct calls,
// then checks positions, label geometry and emitted signals. Lambdas collect the signals in local
// vectors or counters captured by reference. click() and QApplication::sendEvent deliver before
// they return, so each expectation can follow at once without a running event loop. Each parent
// widget is declared before its child, so the child is destroyed first and the parent does not try
// to delete a stack object.
TEST(UpDown, StepsWithinItsRangeAndReportsEveryPress) {
    const struct {
        const char* what;
        int start;
        bool wrap;
        UpDownButton press;
        int after;
    } cases[] = {
        {"up", 100, false, UpDownButton::Next, 101},
        {"down", 100, false, UpDownButton::Prev, 99},
        {"up at the top stays", 2048, false, UpDownButton::Next, 2048},
        {"down at the bottom stays", 45, false, UpDownButton::Prev, 45},
        {"up at the top wraps", 2048, true, UpDownButton::Next, 45},
        {"down at the bottom wraps", 45, true, UpDownButton::Prev, 2048},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget parent;
        UpDown arrows(&parent);
        // The range has to come first because SetPosition clamps to it; the start values 45 and
        // 2048 are its two ends.
        arrows.SetRange(45, 2048);
        arrows.SetPosition(c.start);
        arrows.SetWrap(c.wrap);
        std::vector<UpDownButton> reported;
        QObject::connect(&arrows, &UpDown::clicked, [&](UpDownButton button) { reported.push_back(button); });
        // A press is reported even when the position cannot move: at 2048 without wrap, Next
        // leaves 2048 but still adds one entry.
        arrows.Arrow(c.press)->click();
        EXPECT_EQ(arrows.Position(), c.after);
        EXPECT_EQ(reported, std::vector<UpDownButton>{c.press});
    }
}

TEST(UpDown, ArrowKeysPressTheArrowsAndPositionsAreClamped) {
    QWidget parent;
    UpDown arrows(&parent);
    arrows.SetRange(45, 2048);
    arrows.SetPosition(4096);
    EXPECT_EQ(arrows.Position(), 2048);
    arrows.SetPosition(0);
    EXPECT_EQ(arrows.Position(), 45);

    std::vector<UpDownButton> reported;
    QObject::connect(&arrows, &UpDown::clicked, [&](UpDownButton button) { reported.push_back(button); });
    // From the clamped 45 the keys lead to 46, 47 and back to 46. sendEvent does not take
    // ownership, so the same stack event can be sent twice.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&arrows, &up);
    QApplication::sendEvent(&arrows, &up);
    QApplication::sendEvent(&arrows, &down);
    EXPECT_EQ(arrows.Position(), 46);
    EXPECT_EQ(reported, (std::vector<UpDownButton>{UpDownButton::Next, UpDownButton::Next, UpDownButton::Prev}));
}

void ClickAt(QWidget* widget, Qt::MouseButton button, QPoint at) {
    // The last button argument is the set still held: the pressed button during the press, none
    // once it is released.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

TEST(LabeledEdit, ReportsLeftClicksAndChangesMadeByTheProgram) {
    QWidget window;
    LabeledEdit edit("MB", 19, &window);
    edit.SetBounds(160, 224, 65, 21);
    window.show();
    int clicks = 0;
    int changes = 0;
    QObject::connect(&edit, &LabeledEdit::clicked, [&] { ++clicks; });
    // textChanged also fires for setText, whereas textEdited would report only typing by the user.
    QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++changes; });

    ClickAt(&edit, Qt::LeftButton, {5, 5});
    ClickAt(&edit, Qt::RightButton, {5, 5});
    EXPECT_EQ(clicks, 1);
    edit.setText("45");
    EXPECT_EQ(changes, 1);
}

TEST(LabeledEdit, TheLabelFollowsTheBox) {
    QWidget window;
    LabeledEdit edit("TOBJ", LabeledEdit::kDefaultLabelSpacing, &window);
    edit.SetBounds(160, 168, 73, 21);
    EXPECT_EQ(edit.EditLabel()->text(), "TOBJ");
    // The label's x is in the window's coordinates, like the edit's own: 160 + 73 + 3 = 236.
    EXPECT_EQ(edit.EditLabel()->x(), 160 + 73 + 3);
    window.show();

    edit.move(10, 20);
    EXPECT_EQ(edit.EditLabel()->x(), 10 + 73 + 3);
    edit.resize(100, 21);
    EXPECT_EQ(edit.EditLabel()->x(), 10 + 100 + 3);
    edit.hide();
    EXPECT_TRUE(edit.EditLabel()->isHidden());
    edit.show();
    EXPECT_FALSE(edit.EditLabel()->isHidden());
}

}  // namespace
}  // namespace quindle::gui
