#include "matching.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace bench {

namespace {

constexpr int kQuiet = 100;       // a sample below this is silence
constexpr size_t kBlock = 64;     // a sound is followed this many samples at a time
constexpr size_t kWindow = 128;   // the stretch looked up in the whole file
constexpr long kLead = 16;        // a resampler rings this far ahead of a sound
constexpr double kFollow = 0.85;  // correlation that goes on with the same sound
constexpr double kFind = 0.8;     // correlation that names a place in the file
constexpr double kResidual = 0.5; // of the file's RMS: a sample still follows the file
constexpr int kTaps = 31;         // of the low-pass both sides go through
constexpr double kCutoff = 0.7;   // of the Nyquist frequency

// A resampler delays a sound by a fraction of a sample and cuts the top of
// its band; white noise half a sample off correlates at only 0.64. Without
// its top (low-passed alike on both sides) it still correlates above 0.9.
std::vector<float> lowPass(const std::vector<float>& in)
{
    std::vector<double> taps(kTaps);
    double sum = 0;
    for (int k = 0; k < kTaps; ++k) {
        const double x = k - (kTaps - 1) / 2.0;
        const double sinc = x == 0 ? 1.0 : std::sin(M_PI * kCutoff * x) / (M_PI * kCutoff * x);
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * k / (kTaps - 1));
        taps[size_t(k)] = sinc * hann;
        sum += taps[size_t(k)];
    }
    std::vector<float> out(in.size(), 0.0f);
    const long half = (kTaps - 1) / 2;
    for (long i = 0; i < long(in.size()); ++i) {
        double acc = 0;
        for (long k = 0; k < kTaps; ++k) {
            const long j = i + k - half;
            if (j >= 0 && j < long(in.size()))
                acc += taps[size_t(k)] * in[size_t(j)];
        }
        out[size_t(i)] = float(acc / sum);
    }
    return out;
}

class Matcher {
public:
    Matcher(const std::vector<qint16>& rec, const std::vector<qint16>& file)
        : m_raw(rec), m_rec(lowPass(std::vector<float>(rec.begin(), rec.end()))),
          m_padded(size_t(kLead), 0.0f), m_size(file.size())
    {
        // Silence before the file, so that a look-up may start a little early.
        m_padded.insert(m_padded.end(), file.begin(), file.end());
        m_padded = lowPass(m_padded);
        m_energy.assign(m_padded.size() + 1, 0.0);
        for (size_t i = 0; i < m_padded.size(); ++i)
            m_energy[i + 1] = m_energy[i] + double(m_padded[i]) * m_padded[i];
        m_rms = std::sqrt(m_energy.back() / double(std::max<size_t>(1, m_size)));
    }

    size_t size() const { return m_rec.size(); }
    bool quiet(size_t at) const { return std::abs(m_raw[at]) < kQuiet; }

    // Normalised correlation of the recording at `at` with the file at `offset`.
    double correlation(size_t at, long offset, size_t n) const
    {
        const size_t p = size_t(offset + kLead);
        double rf = 0, rr = 0;
        for (size_t k = 0; k < n; ++k) {
            rf += double(m_rec[at + k]) * m_padded[p + k];
            rr += double(m_rec[at + k]) * m_rec[at + k];
        }
        const double ff = m_energy[p + n] - m_energy[p];
        return rr > 0 && ff > 0 ? rf / std::sqrt(rr * ff) : 0;
    }

    // Where in the file the recording at `at` comes from.
    std::optional<long> locate(size_t at) const
    {
        if (at + kWindow > m_rec.size() || m_size < kWindow)
            return std::nullopt;
        double best = kFind;
        std::optional<long> found;
        for (long j = -kLead; j + long(kWindow) <= long(m_size); ++j) {
            const double c = correlation(at, j, kWindow);
            if (c > best) {
                best = c;
                found = j;
            }
        }
        return found;
    }

    // Follows the file from recording index `from` (file sample 0 at `lag`)
    // and returns where it stops following it.
    size_t follow(size_t from, long& lag) const
    {
        size_t m = from;
        for (;;) {
            const auto o = size_t(long(m) - lag);
            if (o >= m_size || m >= m_rec.size())
                return m;
            const size_t n = std::min({kBlock, m_size - o, m_rec.size() - m});
            if (correlation(m, long(o), n) >= kFollow) {
                m += n;
                continue;
            }
            // A server that matches rates resamples by a changing ratio: the
            // sound may drift by a sample.
            if (o > 0 && o + 1 < m_size && m + n + 1 <= m_rec.size()) {
                if (correlation(m, long(o) - 1, n) >= kFollow) {
                    ++lag;
                    m += n;
                    continue;
                }
                if (correlation(m, long(o) + 1, std::min(n, m_size - o - 1)) >= kFollow) {
                    --lag;
                    m += n;
                    continue;
                }
            }
            break;
        }
        // Then sample by sample, scaled as the last blocks were.
        double rf = 0, ff = 0;
        for (size_t k = m > from + kBlock ? m - kBlock : from; k < m; ++k) {
            const float f = m_padded[size_t(long(k) - lag + kLead)];
            rf += double(m_rec[k]) * f;
            ff += double(f) * f;
        }
        const double gain = ff > 0 ? rf / ff : 1.0;
        const double limit = kResidual * std::abs(gain) * m_rms;
        while (m < m_rec.size() && size_t(long(m) - lag) < m_size &&
               std::abs(m_rec[m] - gain * m_padded[size_t(long(m) - lag + kLead)]) < limit)
            ++m;
        return m;
    }

private:
    const std::vector<qint16>& m_raw;
    std::vector<float> m_rec; // low-passed, as is the file
    std::vector<float> m_padded;
    std::vector<double> m_energy; // running sum of the padded file's squares
    size_t m_size;
    double m_rms = 0;
};

} // namespace

Analysis analyse(const std::vector<qint16>& recording, const std::vector<qint16>& file)
{
    const Matcher matcher(recording, file);
    Analysis result;
    size_t n = 0;
    while (n < matcher.size()) {
        if (matcher.quiet(n)) {
            ++n;
            continue;
        }
        const std::optional<long> found = matcher.locate(n);
        Segment s{n, 0, 0};
        if (found) {
            long lag = long(n) - *found;
            // Ahead of the file's first sample only the resampler's ringing.
            s.at = std::max<long>(lag, long(n));
            s.offset = size_t(long(s.at) - lag);
            s.length = matcher.follow(s.at, lag) - s.at;
        }
        if (s.length == 0) {
            // Not the file, or two sounds at once: a block of it.
            const size_t end = std::min(matcher.size(), n + kBlock);
            for (; n < end; ++n)
                result.unmatched += matcher.quiet(n) ? 0 : 1;
            continue;
        }
        result.segments.push_back(s);
        n = s.at + s.length;
    }
    return result;
}

} // namespace bench
