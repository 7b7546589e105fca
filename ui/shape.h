#pragma once

#include <QColor>
#include <QWidget>

namespace ui {

// A drawn rectangle that takes no mouse input: presses fall through to
// whatever lies behind, in the end the window itself.
class Shape : public QWidget {
    Q_OBJECT
public:
    enum class Outline { Rectangle, RoundedRectangle };
    enum class Fill { None, Solid, DiagonalCross };

    explicit Shape(QWidget* parent = nullptr);

    void setLook(Outline outline, QColor border, Fill fill, QColor fillColor);

    // The width in twips, kept exactly; the widget follows it to the pixel.
    float twipWidth() const { return m_twipWidth; }
    void setTwipWidth(float twips);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Outline m_outline = Outline::Rectangle;
    Fill m_fill = Fill::None;
    QColor m_border;
    QColor m_fillColor;
    float m_twipWidth = 0;
};

} // namespace ui
