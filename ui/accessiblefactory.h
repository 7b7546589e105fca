#pragma once

#include <QAccessible>
#include <QString>

namespace ui {

// Gives the objects of class W the accessible interface make() builds for
// them. Qt asks every installed factory, so each class installs its own once.
template <class W, QAccessibleInterface* (*make)(W*)> void installAccessibleFactory()
{
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(
            [](const QString& className, QObject* object) -> QAccessibleInterface* {
                if (className != QLatin1String(W::staticMetaObject.className()))
                    return nullptr;
                return make(static_cast<W*>(object));
            });
        return true;
    }();
}

} // namespace ui
