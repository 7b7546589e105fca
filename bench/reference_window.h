#pragma once

#include <QLabel>
#include <QWidget>

namespace bench {

// What any Qt program of the game's size costs: a 469 x 501 window holding one
// label of Japanese text, and nothing else.
class ReferenceWindow : public QWidget {
public:
    ReferenceWindow()
    {
        setWindowTitle(QStringLiteral("参照ウィンドウ"));
        resize(469, 501);
        m_label.setText(QStringLiteral("角太を斬れ、と書いてあるだけの窓です。"));
        m_label.setGeometry(24, 24, 421, 40);
    }

private:
    QLabel m_label{this};
};

} // namespace bench
