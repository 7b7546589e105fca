#include "ui/modalbox.h"

#include <QDialog>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace ui {

int execOwned(QDialog& dialog, QWidget& owner)
{
    const auto ours = [&](const QWindow* window) {
        return window && (window == owner.windowHandle() || window == dialog.windowHandle());
    };
    bool stayed = ours(QGuiApplication::focusWindow());
    // The activation the dialog gives up as it hides is no choice of the
    // player's.
    const QMetaObject::Connection watch = QObject::connect(
        qGuiApp, &QGuiApplication::focusWindowChanged, &dialog, [&](QWindow* window) {
            if (!dialog.isHidden())
                stayed = ours(window);
        });
    const int result = dialog.exec();
    QObject::disconnect(watch);
    if (stayed && owner.isVisible() && !QGuiApplication::modalWindow())
        owner.activateWindow();
    return result;
}

} // namespace ui
