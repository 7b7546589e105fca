// The reference program for start-up time, memory and idle cost: a plain Qt
// window beside which the game is measured.
//
//   reference_window [--timers]
//
// --timers: the game's timer schedule with the least work a tick can cause:
// four precise timers of 500, 9999, 2000 and 1500 ms; the first shows or
// hides a 65 x 95 box, the third shortens a bar, the others do nothing. It
// shows what Qt and the window system cost for that many ticks and repaints.

#include "reference_window.h"

#include <QApplication>
#include <QTimer>
#include <cstring>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    bench::ReferenceWindow window;
    QWidget box(&window);
    box.setGeometry(40, 120, 65, 95);
    box.setAutoFillBackground(true);
    box.hide();
    QWidget bar(&window);
    bar.setGeometry(320, 152, 133, 17);
    bar.setAutoFillBackground(true);
    bar.setPalette(QPalette(Qt::blue));
    std::vector<std::unique_ptr<QTimer>> timers;
    if (argc > 1 && std::strcmp(argv[1], "--timers") == 0) {
        for (int ms : {500, 9999, 2000, 1500}) {
            auto& t = timers.emplace_back(std::make_unique<QTimer>());
            t->setTimerType(Qt::PreciseTimer);
            t->start(ms);
            if (ms == 500)
                QObject::connect(t.get(), &QTimer::timeout, &box,
                                 [&box] { box.setVisible(box.isHidden()); });
            if (ms == 2000)
                QObject::connect(t.get(), &QTimer::timeout, &bar, [&bar] {
                    bar.resize(std::max(0, bar.width() - 4), bar.height());
                });
        }
    }
    window.show();
    return app.exec();
}
