// A long series of timed values summed up as one lowest and one highest value
// per column of a chart, so that a strip a few hundred pixels wide draws a
// ten-hour drive (36 000 fixes, millions of sensor samples) at the cost of its
// width, not of the series' length.
// Pure functions over plain records: any thread, no locking.
#pragma once
#include <cstddef>
#include <vector>

// One value of a series. Times in seconds on the chart's clock (a clip's
// picture time, or a trip's time from its first clip's start).
struct SeriesSample {
    double time_s = 0;
    float value = 0;
};

// What a column holds; lowest and highest only when has_data.
struct SeriesColumn {
    float lowest = 0;
    float highest = 0;
    bool has_data = false;
};

// The column of `time_s` in a chart of `columns` columns over
// [begin_s, end_s); -1 before, `columns` at or after the end. A range that is
// empty or not finite puts every time in column 0.
int series_column_of(double time_s, double begin_s, double end_s, int columns);

// The time at the left edge of column `column` (the inverse of the above).
double series_column_time(int column, double begin_s, double end_s, int columns);

// Sums up `samples` (in any order; times outside the range are left out)
// into `columns` columns over [begin_s, end_s). A column no sample falls into
// takes nothing from its neighbours: a gap stays a gap. One pass over the
// samples. Empty result for columns < 1.
std::vector<SeriesColumn> series_columns(const SeriesSample* samples, size_t count, double begin_s,
                                         double end_s, int columns);

// Fills the columns of `columns` (made by series_columns from the same
// samples, in time order, over the same range) that no sample falls into but
// that lie between two consecutive samples at most `max_step_s` apart: such a
// column is crossed by the line between them and takes their lowest and
// highest value. A wider step (a gap of the GPS) leaves its columns empty.
// One pass over the samples and the columns.
void series_columns_bridge(const SeriesSample* samples, size_t count, double begin_s, double end_s,
                           double max_step_s, std::vector<SeriesColumn>* columns);

// The lowest and highest value over all columns that have data; false when
// none has.
bool series_columns_range(const std::vector<SeriesColumn>& columns, float* lowest, float* highest);
