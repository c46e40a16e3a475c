// A pair of arrows that step a position between Min and Max. It is attached to no edit box: the
// window decides what a press does to its fields.
#pragma once

#include <QToolButton>
#include <QWidget>

namespace quindle::gui {

// Next is the upper arrow (the position grows), Prev the lower one.
enum class UpDownButton { Next, Prev };

class UpDown : public QWidget {
    Q_OBJECT

public:
    explicit UpDown(QWidget* parent);

    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    bool Wrap() const { return wrap_; }
    void SetRange(int min, int max);
    // Clamped to the range.
    void SetPosition(int position);
    void SetWrap(bool wrap) { wrap_ = wrap; }

    // What a press of an arrow does: step the position (stopping at the ends, or going round
    // with Wrap), then report the press, also when the position could not move.
    void Press(UpDownButton button);
    QToolButton* Arrow(UpDownButton button) const { return button == UpDownButton::Next ? up_ : down_; }

signals:
    void clicked(quindle::gui::UpDownButton button);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    bool wrap_ = false;
};

}  // namespace quindle::gui
