// An edit box with its caption on a label to its right, a fixed number of pixels away. The label
// is a sibling on the same window and follows the box when it moves or is shown and hidden.
#pragma once

#include <QLabel>
#include <QLineEdit>

namespace quindle::gui {

class LabeledEdit : public QLineEdit {
    Q_OBJECT

public:
    // The pixels between box and label unless a field says otherwise.
    static constexpr int kDefaultLabelSpacing = 3;

    LabeledEdit(const QString& caption, int labelSpacing, QWidget* parent);

    // Places box and label at once; a hidden window gets no move events to place the label by.
    void SetBounds(int left, int top, int width, int height);

    QLabel* EditLabel() const { return label_; }
    int LabelSpacing() const { return spacing_; }
    void setVisible(bool visible) override;

signals:
    // A mouse click inside the box (textChanged is the change event).
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceLabel();

    QLabel* label_;
    int spacing_;
};

}  // namespace quindle::gui
