/*
 * Steps a bounded position with two arrow buttons or the Up and Down keys. Both lead to Press,
 * which moves the position before it emits clicked, so a slot reading Position() gets the new
 * value. SetRange and SetPosition emit nothing.
 */
#include "gui/up_down.h"

#include <QKeyEvent>
#include <algorithm>

namespace quindle::gui {

namespace {

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    // Keyboard focus stays with the UpDown itself, whose keyPressEvent handles the keys.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

UpDown::UpDown(QWidget* parent)
    : QWidget(parent), up_(MakeArrow(this, Qt::UpArrow)), down_(MakeArrow(this, Qt::DownArrow)) {
    setFocusPolicy(Qt::TabFocus);
    connect(up_, &QToolButton::clicked, this, [this] { Press(UpDownButton::Next); });
    connect(down_, &QToolButton::clicked, this, [this] { Press(UpDownButton::Prev); });
}

void UpDown::SetRange(int min, int max) {
    min_ = min;
    // A max below min shrinks the range to min alone, since std::clamp needs ordered bounds.
    max_ = std::max(min, max);
    SetPosition(position_);
}

void UpDown::SetPosition(int position) { position_ = std::clamp(position, min_, max_); }

void UpDown::Press(UpDownButton button) {
    if (button == UpDownButton::Next) {
        // With the range 0 to 100, Next at 100 gives 0 with wrap and 100 without.
        position_ = position_ < max_ ? position_ + 1 : (wrap_ ? min_ : max_);
    } else {
        position_ = position_ > min_ ? position_ - 1 : (wrap_ ? max_ : min_);
    }
    emit clicked(button);
}

void UpDown::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up) {
        Press(UpDownButton::Next);
    } else if (event->key() == Qt::Key_Down) {
        Press(UpDownButton::Prev);
    } else {
        QWidget::keyPressEvent(event);
    }
}

void UpDown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // An odd height gives the lower arrow the spare pixel: 25 becomes 12 and 13.
    const int upper = height() / 2;
    up_->setGeometry(0, 0, width(), upper);
    down_->setGeometry(0, upper, width(), height() - upper);
}

}  // namespace quindle::gui
