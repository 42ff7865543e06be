/*
 * Maps times onto chart columns and reduces a series to the lowest and highest value in each.
 * Summing up and bridging share one mapping, so both need the same range and the same number of
 * columns to agree. Bridging comes second, because it fills only columns that the summing left
 * without data. The overall range can then be taken from the result.
 */
#include "series_columns.h"

#include <algorithm>
#include <cmath>

int series_column_of(double time_s, double begin_s, double end_s, int columns)
{
    const double span = end_s - begin_s;
    if (columns < 1 || !std::isfinite(span) || span <= 0 || !std::isfinite(time_s))
        return 0;
    if (time_s < begin_s)
        return -1;
    if (time_s >= end_s)
        return columns;
    // For example, time 13 in a range from 10 to 20 with 5 columns gives 0.3 * 5 = 1.5, so column
    // 1.
    const double at = (time_s - begin_s) / span * columns;
    const int column = static_cast<int>(at); // 0 <= at < columns
    // Rounding can lift a time just below end_s to `columns` itself; the clamp keeps it in the
    // last column.
    return column < columns ? column : columns - 1;
}

double series_column_time(int column, double begin_s, double end_s, int columns)
{
    if (columns < 1)
        return begin_s;
    return begin_s + (end_s - begin_s) * column / columns;
}

std::vector<SeriesColumn> series_columns(const SeriesSample* samples, size_t count, double begin_s,
                                         double end_s, int columns)
{
    std::vector<SeriesColumn> out(columns > 0 ? static_cast<size_t>(columns) : 0);
    if (out.empty())
        return out;
    for (size_t i = 0; i < count; i++) {
        const float v = samples[i].value;
        if (!std::isfinite(v))
            continue;
        const int c = series_column_of(samples[i].time_s, begin_s, end_s, columns);
        if (c < 0 || c >= columns)
            continue;
        SeriesColumn& col = out[static_cast<size_t>(c)];
        // The first value sets both ends. Starting from the default 0 would turn the values 5 and
        // 7 into the range 0 to 7.
        if (!col.has_data) {
            col.lowest = col.highest = v;
            col.has_data = true;
        } else {
            if (v < col.lowest)
                col.lowest = v;
            if (v > col.highest)
                col.highest = v;
        }
    }
    return out;
}

void series_columns_bridge(const SeriesSample* samples, size_t count, double begin_s, double end_s,
                           double max_step_s, std::vector<SeriesColumn>* columns)
{
    const int n = static_cast<int>(columns->size());
    const SeriesSample* before = nullptr; // the last finite sample
    int before_column = 0;
    for (size_t i = 0; i < count; i++) {
        const SeriesSample& s = samples[i];
        if (!std::isfinite(s.value) || !std::isfinite(s.time_s))
            continue;
        // Each sample's column once: a sensor's millions of samples cost one
        // division each.
        const int column = series_column_of(s.time_s, begin_s, end_s, n);
        // Samples in the same or neighbouring columns have nothing between them to fill.
        if (before && column > before_column + 1 && s.time_s - before->time_s <= max_step_s) {
            // The columns strictly between the two samples' own columns.
            const int from = std::max(before_column + 1, 0);
            // Samples outside the range still take part, with column -1 or n, so a line entering
            // or leaving the chart fills the edge columns; the clamps keep the indexes valid.
            // Samples in columns 2 and 5 fill 3 and 4.
            const int to = std::min(column, n);
            const float lo = std::min(before->value, s.value),
                        hi = std::max(before->value, s.value);
            for (int c = from; c < to; c++) {
                SeriesColumn& col = (*columns)[static_cast<size_t>(c)];
                if (col.has_data)
                    continue;
                col.lowest = lo;
                col.highest = hi;
                col.has_data = true;
            }
        }
        // Samples skipped above do not get here, so a line can pass over a non-finite value if the
        // step between its finite neighbours is short enough.
        before = &s;
        before_column = column;
    }
}

bool series_columns_range(const std::vector<SeriesColumn>& columns, float* lowest, float* highest)
{
    bool any = false;
    for (const SeriesColumn& c : columns) {
        if (!c.has_data)
            continue;
        // `any` makes the first column set both outputs, so the caller need not initialise them.
        // They stay unwritten when the result is false.
        if (!any || c.lowest < *lowest)
            *lowest = c.lowest;
        if (!any || c.highest > *highest)
            *highest = c.highest;
        any = true;
    }
    return any;
}
