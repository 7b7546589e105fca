#include "ui/label.h"

#include "ui/accessiblefactory.h"
#include "ui/pixelart.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace ui {

namespace {

QVariant valueOf(const QString& caption)
{
    bool number = false;
    const double value = caption.toDouble(&number);
    return number ? QVariant(value) : QVariant(caption);
}

// Reads the caption itself, not the text as shown (see setCaption). The value
// interface is what carries value changes to AT-SPI on Linux.
class LabelAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit LabelAccessible(Label* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
            return hasValue() ? label()->accessibleName() : label()->caption();
        case QAccessible::Value:
            return hasValue() ? label()->caption() : QString();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && hasValue())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Read-only: the game alone changes a caption.
    QVariant currentValue() const override { return valueOf(label()->caption()); }
    void setCurrentValue(const QVariant&) override {}
    QVariant minimumValue() const override { return 0.0; }
    QVariant maximumValue() const override { return {}; }
    QVariant minimumStepSize() const override { return 1.0; }

private:
    Label* label() const { return static_cast<Label*>(widget()); }
    bool hasValue() const { return !label()->accessibleName().isEmpty(); }
};

QAccessibleInterface* accessibleFor(Label* label)
{
    return new LabelAccessible(label);
}

} // namespace

Label::Label(QWidget* parent) : QLabel(parent)
{
    installAccessibleFactory<Label, &accessibleFor>();
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // With a frame, QLabel would indent the text by half an "x" from the top
    // too, which pushes a second line of the big banner out of the label.
    setIndent(0);
    setAutoFillBackground(true);
}

void Label::setCaption(const QString& caption)
{
    // QLabel itself announces a new name; a new value is ours to announce,
    // to a screen reader if one is listening.
    const bool newValue =
        caption != m_caption && !accessibleName().isEmpty() && QAccessible::isActive();
    m_caption = caption;
    if (newValue) {
        QAccessibleValueChangeEvent event(this, valueOf(caption));
        QAccessible::updateAccessibility(&event);
    }
    // Qt breaks Japanese text between any two characters but never lets an
    // ideographic space hang at the end of a line, so a run of them takes a
    // line of its own and pushes what follows out of the label. Shown as
    // plain spaces, with the words between them joined, lines break at the
    // spaces only.
    constexpr QChar ideographicSpace(0x3000);
    constexpr QChar wordJoiner(0x2060);
    if (!caption.contains(ideographicSpace)) {
        setText(caption);
        return;
    }
    QString shown;
    for (QChar c : caption) {
        if (c == ideographicSpace)
            c = QLatin1Char(' ');
        if (!shown.isEmpty() && c != QLatin1Char(' ') && shown.back() != QLatin1Char(' '))
            shown += wordJoiner;
        shown += c;
    }
    setText(shown);
}

void Label::setThinBorder(bool border)
{
    m_thinBorder = border;
    // The text keeps the place a one-pixel frame would give it.
    const int margin = border ? 1 : 0;
    setContentsMargins(margin, margin, margin, margin);
    update();
}

void Label::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!m_thinBorder)
        return;
    QPainter painter(this);
    const QTransform toDevice = painter.deviceTransform();
    const QRect device = devicePixelRect(toDevice, rect());
    painter.setWorldTransform(toDevice.inverted());
    painter.setPen(QPen(palette().color(QPalette::WindowText), 0));
    painter.drawRect(device.adjusted(0, 0, -1, -1));
}

// QLabel ignores presses and lets them through to its parent.
void Label::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void Label::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace ui
