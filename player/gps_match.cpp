/*
 * Sorts array positions by time once, then answers a lookup with two binary searches and a
 * bottom-up minimum over the range they give. gps_index_build fills both arrays and gps_index_find
 * only reads them. Sorted slot k belongs to leaf n + k, which ties the two together.
 */
#include "gps_match.h"

#include <algorithm>
#include <limits>
#include <new>
#include <vector>

struct GpsIndex {
    std::vector<int64_t> times; // point times in ascending order
    std::vector<int32_t> tree;  // minimum of array positions; leaves at [n, 2n)
    size_t n = 0;
};

GpsIndex* gps_index_build(const GpsPoint* points, int32_t count)
{
    if (!points || count < 1)
        return nullptr;
    auto* index = new (std::nothrow) GpsIndex;
    if (!index)
        return nullptr;
    try {
        const size_t n = size_t(count);
        std::vector<int32_t> order(n);
        for (size_t i = 0; i < n; i++)
            order[i] = int32_t(i);
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            return points[a].time_us < points[b].time_us;
        });
        index->n = n;
        index->times.resize(n);
        index->tree.assign(2 * n, std::numeric_limits<int32_t>::max());
        for (size_t k = 0; k < n; k++) {
            index->times[k] = points[order[k]].time_us;
            index->tree[n + k] = order[k];
        }
        // Children sit at higher places than their parent, so counting down finds both ready. With
        // n = 1 the leaf is already the root at 1.
        for (size_t k = n - 1; k >= 1; k--)
            index->tree[k] = std::min(index->tree[2 * k], index->tree[2 * k + 1]);
    } catch (const std::bad_alloc&) {
        delete index;
        return nullptr;
    }
    return index;
}

void gps_index_free(GpsIndex* index)
{
    delete index;
}

int32_t gps_index_find(const GpsIndex* index, int64_t t_us)
{
    if (!index || !index->n)
        return -1;
    // Points with t - 20000 < time < t + 20000, as a range of the sorted times.
    // Saturate so extreme picture times cannot overflow.
    const int64_t lo = t_us > std::numeric_limits<int64_t>::min() + GPS_MATCH_WINDOW_US
                           ? t_us - GPS_MATCH_WINDOW_US
                           : std::numeric_limits<int64_t>::min();
    const int64_t hi = t_us < std::numeric_limits<int64_t>::max() - GPS_MATCH_WINDOW_US
                           ? t_us + GPS_MATCH_WINDOW_US
                           : std::numeric_limits<int64_t>::max();
    // The bounds themselves stay out: for t_us = 100000, times 80001 and 119999 match but 80000
    // and 120000 do not.
    size_t first = size_t(std::upper_bound(index->times.begin(), index->times.end(), lo) -
                          index->times.begin());
    size_t end = size_t(std::lower_bound(index->times.begin(), index->times.end(), hi) -
                        index->times.begin());
    int32_t best = std::numeric_limits<int32_t>::max();
    // An odd l or a node left of an odd r has a parent reaching outside the range, so it is taken
    // alone. With n = 3 and slots 1 and 2, l = 4, r = 6 become 2 and 3, and tree[2] covers both.
    for (size_t l = first + index->n, r = end + index->n; l < r; l >>= 1, r >>= 1) {
        if (l & 1)
            best = std::min(best, index->tree[l++]);
        if (r & 1)
            best = std::min(best, index->tree[--r]);
    }
    // An int32_t count keeps positions below the maximum, so that value can only mean an empty
    // range.
    return best == std::numeric_limits<int32_t>::max() ? -1 : best;
}
