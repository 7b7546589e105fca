#pragma once

#include "game/random.h"
#include "sound/audiodevice.h"

#include <QBackingStore>
#include <QImage>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace bench {

// For runs that must not depend on a sound server.
class NoSound final : public sound::AudioDevice {
public:
    bool open(const QString&) override { return false; }
    void rewind() override {}
    void play() override {}
};

// The same holes in every run, so that runs compare.
class SeededRandom final : public game::RandomSource {
public:
    explicit SeededRandom(unsigned seed = 1) : m_engine(seed) {}
    float next() override { return static_cast<float>(m_engine() >> 8) * 0x1p-24f; }

private:
    std::mt19937 m_engine;
};

// Nearest-rank percentile, p in [0, 100].
inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

inline double median(const std::vector<double>& v)
{
    return percentile(v, 50);
}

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
