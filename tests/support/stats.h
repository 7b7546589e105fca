#pragma once

#include <vector>

namespace testsupport {

// Nearest-rank percentile, p in [0, 100]; NaN for no values.
double percentile(std::vector<double> values, double p);
// The middle value, or the mean of the two middle ones; NaN for no values.
double median(std::vector<double> values);
double mean(const std::vector<double>& values);

} // namespace testsupport
