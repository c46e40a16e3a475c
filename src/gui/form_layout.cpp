#include "gui/form_layout.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPalette>

namespace quindle::gui {

namespace {

constexpr int kFontPixels = 11;
// The link colour of the classic desktop (hot-tracked items), used for the credit line.
const QColor kHotLight(0x00, 0x66, 0xCC);

// Enter (either key) clicks the focused button, as Space does. Qt does this only for buttons in
// dialogs; the windows are plain widgets, and their users expect it of every button.
class EnterClicksButton : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (button == nullptr || !button->isEnabled()) return false;
        // A held key does not click again and again.
        if (!key->isAutoRepeat()) button->click();
        return true;
    }
};

}  // namespace

void FitLabel(QLabel* label) {
    const int needed = label->sizeHint().width();
    if (!label->text().isEmpty() && needed > label->width()) label->resize(needed, label->height());
}

QFont FormFont(bool bold) {
    QFont font;
    font.setFamilies(
        {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans Condensed", "DejaVu Sans"});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(kFontPixels);
    font.setBold(bold);
    return font;
}

QFont CreditFont() {
    QFont font;
    font.setFamilies({"Times New Roman", "Liberation Serif", "DejaVu Serif"});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(kFontPixels);
    // Set, not inherited: the start window's own font is bold.
    font.setBold(false);
    return font;
}

void PlaceWindow(QWidget* window, int left, int top, int outerWidth, int outerHeight) {
    window->move(left, top);
    window->resize(outerWidth - kFrameWidth, outerHeight - kFrameHeight);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& bounds) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(bounds);
    button->installEventFilter(new EnterClicksButton(button));
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& bounds) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(bounds);
    FitLabel(label);
    return label;
}

QLabel* MakeHeading(QWidget* parent, const char* name, const QString& caption, const QRect& bounds) {
    QLabel* label = MakeLabel(parent, name, caption, bounds);
    label->setFont(FormFont(true));
    FitLabel(label);
    return label;
}

QLabel* MakeCreditLine(QWidget* parent, const char* name, const QRect& bounds) {
    // Static text: it keeps its designed size.
    auto* label = new QLabel(QString::fromUtf8(kCreditLine), parent);
    label->setObjectName(name);
    label->setGeometry(bounds);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setLineWidth(1);
    label->setFont(CreditFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kHotLight);
    label->setPalette(palette);
    return label;
}

}  // namespace quindle::gui
