#include "ui/label.h"

#include <QMouseEvent>

namespace ui {

Label::Label(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    // With a frame, QLabel would indent the text by half an "x" from the top
    // too, which pushes a second line of the big banner out of the label.
    setIndent(0);
    setAutoFillBackground(true);
}

void Label::setCaption(const QString& caption)
{
    m_caption = caption;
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
