#pragma once

#include <QBackingStore>
#include <QImage>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace bench {

// The window's backing store, the pixels the platform is handed at a flush;
// null when the platform keeps them elsewhere.
inline const QImage* backingStoreImage(QWidget& window)
{
    QBackingStore* store = window.backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<const QImage*>(device);
}

} // namespace bench
