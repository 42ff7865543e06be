// The rows of the drives list: the trips of the opened folder grouped by day
// (a heading row per day), each with its start and end, duration, distance,
// channels and locked clips; and the figures of the clip and the trip that
// play. Pure functions over the trip's records, and a cache that reads each
// clip's figures once; window thread (the cache), any thread (the rest).
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "gps/unit_text.h"
#include "trip/clip_info.h"
#include "trip/trip_figures.h"
#include "trip/trip_group.h"

struct DriveRow {
    std::string text;
    bool heading = false; // a day's heading: not a trip
    int trip = -1;        // index into the trips for a trip's row
};

// `figures` runs beside `clips` (one per clip). `playing`: the trip that
// plays (-1 none), whose row is marked. Trips without a start come last
// under a heading of their own.
std::vector<DriveRow> DriveRows(const std::vector<ClipInfo>& clips, const std::vector<Trip>& trips,
                                const std::vector<TripFigures>& figures, int playing,
                                UnitSystem units);

// The figures of a trip: its clips' (front channels) summed.
TripFigures TripFiguresOf(const Trip& trip, const std::vector<TripFigures>& figures);

// "1.2 km · 行驶 00:02:10 · 最高 54 km/h · 平均 33 km/h" (translated), or
// "无GPS轨迹" for figures without a track.
std::string FiguresText(const TripFigures& f, UnitSystem units);

// Each clip's figures, read from its track once: asking again with the same
// clips (or more of them, appended) reads only the clips it has not seen.
class DriveFiguresCache
{
  public:
    const std::vector<TripFigures>& For(const std::vector<ClipInfo>& clips);
    void Clear()
    {
        paths_.clear();
        figures_.clear();
    }

  private:
    std::vector<std::string> paths_;
    std::vector<TripFigures> figures_;
};
