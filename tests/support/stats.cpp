/*
 * Reduces a set of samples to one number, by rank or by average. The two functions that need an
 * order sort a copy of their own, so the caller's vector stays as it was.
 */
#include "testsupport/stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace testsupport {

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    // Ranks count from 1: p = 90 of 5 values gives ceil(4.5) = 5, the largest, and p = 0 gives 0,
    // which the clamp lifts to the smallest.
    const auto rank =
        static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

double median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t m = values.size() / 2;
    return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}

double mean(const std::vector<double>& values)
{
    if (values.empty())
        return NAN;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

} // namespace testsupport
