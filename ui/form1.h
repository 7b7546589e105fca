#pragma once

#include "sound/mmcontrol.h"
#include "ui/commandbutton.h"
#include "ui/holegrab.h"
#include "ui/imagewidget.h"
#include "ui/label.h"
#include "ui/picture.h"
#include "ui/shape.h"
#include "ui/timer.h"

#include <QImage>
#include <QList>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QMessageBox;

namespace ui {

// The platform's message box: the button set goes in as its style value, the
// pressed button comes back.
enum class MsgBoxStyle { CancelTryAgainContinue = 6 };
enum class MsgBoxResult { Cancel = 2, TryAgain = 10, Continue = 11 };

// The game's one window. It holds every widget and so the whole game state;
// it only reports input, the rules live in game/.
class Form1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHoles = 13;
    static constexpr int kSlots = 5;

    explicit Form1(std::unique_ptr<sound::AudioDevice> audio, QWidget* parent = nullptr);
    ~Form1() override;

    ImageWidget& abcd(int i) { return *m_abcd.at(i); }
    PictureBox& efg(int k) { return *m_efg.at(k); }
    PictureBox& Picture4() { return *m_picture4; }
    PictureBox& Picture5() { return *m_picture5; }
    ImageWidget& Image1() { return *m_image1; }
    CommandButton& Command1() { return *m_command1; }
    Label& Label1() { return *m_labels[1]; }
    Label& Label2() { return *m_labels[2]; }
    Label& Label3() { return *m_labels[3]; }
    Label& Label4() { return *m_labels[4]; }
    Label& Label5() { return *m_labels[5]; }
    Label& Label6() { return *m_labels[6]; }
    Label& Label7() { return *m_labels[7]; }
    Label& Label9() { return *m_labels[9]; }
    Shape& Shape1() { return *m_shapes[1]; }
    Shape& Shape2() { return *m_shapes[2]; }
    Shape& Shape3() { return *m_shapes[3]; }
    Shape& Shape4() { return *m_shapes[4]; }
    Shape& Shape5() { return *m_shapes[5]; }
    Timer& Timer1() { return *m_timers[1]; }
    Timer& Timer2() { return *m_timers[2]; }
    Timer& Timer3() { return *m_timers[3]; }
    Timer& Timer4() { return *m_timers[4]; }
    sound::MMControl& MMControl1() { return m_mmControl1; }

    // The field's three frames, its hatch and the panel frame never change:
    // the window draws them once, per size and pixel ratio, into a picture
    // of its background and repaints from that. Off, every repaint draws
    // them again; the pixels are the same.
    bool staticFieldCached() const { return m_staticFieldCached; }
    void setStaticFieldCached(bool cached);

    // The pointer over the window; setting it changes the pointer at once.
    Picture mouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const Picture& picture);

    // A modal box over the window with no icon and no title of our own; waits
    // in a loop of its own, where the timers keep ticking.
    MsgBoxResult msgBox(const QString& prompt, MsgBoxStyle buttons);

    // The hole that holds the mouse from a press until every button is up,
    // or -1.
    int holeHoldingMouse() const { return m_grab ? m_grab->holder() : -1; }

signals:
    // Presses that reach the window itself: background, shapes, hidden holes.
    void mouseDown(Qt::MouseButton button);
    // The pointer moved over the window, over any part of it.
    void pointerMoved();
    // A hole was shown under the pointer, which had not moved since it last
    // moved over the window.
    void holeShownUnderPointer(int hole);
    // Keys typed while the window, not the button, holds the focus.
    void keyPress(int charCode);
    // A message box is up, sent from inside its own loop.
    void messageBoxShown(QMessageBox* box);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildFromTable();
    QList<Shape*> staticShapes() const;
    void drawBackground(QSize deviceSize, qreal ratio);
    void drawStaticField(QPainter& painter, const QTransform& toDevice) const;
    template <class W> W* part(const QString& name) const;

    sound::MMControl m_mmControl1;
    Picture m_mouseIcon;
    bool m_staticFieldCached = false;
    QImage m_background; // in device pixels
    qreal m_backgroundRatio = 0;
    bool m_painted = false; // the first frame is drawn without the picture
    std::array<ImageWidget*, kHoles> m_abcd{};
    std::array<PictureBox*, kSlots> m_efg{};
    std::array<Label*, 10> m_labels{};
    std::array<Shape*, 6> m_shapes{};
    std::array<Timer*, 5> m_timers{};
    PictureBox* m_picture4 = nullptr;
    PictureBox* m_picture5 = nullptr;
    ImageWidget* m_image1 = nullptr;
    CommandButton* m_command1 = nullptr;
    HoleGrab* m_grab = nullptr;
    // Where the pointer last moved over the window, in its coordinates;
    // nothing once it left. Known without asking the display server.
    std::optional<QPoint> m_pointer;
};

} // namespace ui
