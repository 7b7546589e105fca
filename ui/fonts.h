#pragma once

#include <QFont>
#include <QString>

namespace ui {

// The named Japanese family if the machine has it, else the nearest Japanese
// gothic of the same size, weight and slant.
QFont japaneseFont(const QString& family, double points, bool bold, bool italic);

} // namespace ui
