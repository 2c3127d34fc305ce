#pragma once
// Quantiles of a benchmark's sample of frame times.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// The q-quantile (0 to 1) of a sorted, non-empty sample.
inline double Quantile(const std::vector<double>& sorted, double q) {
    return sorted[std::min(sorted.size() - 1,
                           static_cast<std::size_t>(q * static_cast<double>(sorted.size())))];
}

}  // namespace bench
