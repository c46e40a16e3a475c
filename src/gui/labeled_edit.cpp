/*
 * Keeps a sibling label beside its edit box: construction, SetBounds and the move and resize
 * events all end in PlaceLabel, which works from the box's current geometry.
 */
#include "gui/labeled_edit.h"

#include <QMouseEvent>

namespace quindle::gui {

LabeledEdit::LabeledEdit(const QString& caption, int labelSpacing, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(caption, parent)), spacing_(labelSpacing) {
    label_->setBuddy(this);
    PlaceLabel();
}

void LabeledEdit::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    PlaceLabel();
}

void LabeledEdit::setVisible(bool visible) {
    QLineEdit::setVisible(visible);
    label_->setVisible(visible);
}

void LabeledEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    // A press that is dragged off the box and released outside emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void LabeledEdit::moveEvent(QMoveEvent* event) {
    QLineEdit::moveEvent(event);
    PlaceLabel();
}

void LabeledEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    PlaceLabel();
}

// The label keeps its natural size, centred on the box's height.
void LabeledEdit::PlaceLabel() {
    label_->adjustSize();
    const QRect box = geometry();
    // right() is left + width - 1, hence the 1: a box at 8, 73 wide, with spacing 3 puts the label
    // at 84.
    label_->move(box.right() + 1 + spacing_, box.top() + (box.height() - label_->height()) / 2);
}

}  // namespace quindle::gui
