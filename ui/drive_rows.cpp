/*
 * Turns trip records into list rows and lines of figures. DriveRows walks the trips in the order
 * given, starts a heading whenever the day text changes, and takes each trip's distance from
 * TripFiguresOf, which sums per-clip figures such as those DriveFiguresCache returns. A TripClip's
 * clip number indexes both the clips and the figures, so the two vectors must stay in step.
 */
#include "drive_rows.h"

#include "platform/translate.h"
#include "time_text.h"
#include "trip/clip_lock.h"
#include "trip_session.h"

namespace
{
std::string Translated(const char* msgid, const std::string& arg)
{
    std::string format = AfxTranslate(msgid);
    size_t at = format.find("%s");
    if (at != std::string::npos)
        format.replace(at, 2, arg);
    return format;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The end of a trip: its last clip's start and length.
int64_t TripEndUs(const Trip& t, const std::vector<ClipInfo>& clips)
{
    int64_t end = t.start_us;
    for (const TripClip& c : t.clips) {
        if (c.clip >= clips.size())
            continue;
        const ClipInfo& info = clips[c.clip];
        const int64_t e = info.start_us + static_cast<int64_t>(info.duration_s * 1e6);
        // The latest end wins, whatever the order of the clips: ends at 60 s and 55 s give 60 s.
        if (e > end)
            end = e;
    }
    return end;
}
} // namespace

TripFigures TripFiguresOf(const Trip& trip, const std::vector<TripFigures>& figures)
{
    std::vector<TripFigures> parts;
    for (const TripClip& c : trip.clips)
        if (c.clip < figures.size())
            parts.push_back(figures[c.clip]);
    return trip_figures_sum(parts);
}

std::string FiguresText(const TripFigures& f, UnitSystem units)
{
    if (!f.has_track)
        return AfxTranslate("无GPS轨迹");
    const int64_t moving_us = static_cast<int64_t>(f.moving_s * 1e6);
    return gps_format_distance(f.distance_m, units) + " \u00b7 " +
           Translated("行驶 %s", FormatTotal(moving_us)) + " \u00b7 " +
           Translated("最高 %s", gps_format_speed(f.top_speed_mps, units)) + " \u00b7 " +
           Translated("平均 %s", gps_format_speed(f.average_speed_mps(), units));
}

std::vector<DriveRow> DriveRows(const std::vector<ClipInfo>& clips, const std::vector<Trip>& trips,
                                const std::vector<TripFigures>& figures, int playing,
                                UnitSystem units)
{
    std::vector<DriveRow> rows;
    std::string day;
    for (size_t i = 0; i < trips.size(); ++i) {
        const Trip& t = trips[i];
        // Skipped trips get no row, but later trips still keep their own index.
        if (t.clips.empty() || t.clips[0].clip >= clips.size())
            continue;
        const ClipInfo& first = clips[t.clips[0].clip];
        const bool known = first.start_source != kStartUnknown;
        const bool utc = first.start_source == kStartFromGps;
        // The text is cut by position: the first ten characters are the day, and the time starts
        // at index 11. A shorter text would make substr throw.
        const std::string start = known ? TripTimeText(t.start_us, utc) : "";
        const std::string this_day = known ? start.substr(0, 10) : AfxTranslate("时间不明");
        // Only the heading last added is compared, so trips of one day must be adjacent: days A,
        // B, A give three headings.
        if (rows.empty() || this_day != day) {
            day = this_day;
            rows.push_back({day, true, -1});
        }
        // CDrivesDialog::Fill finds the playing row by this leading mark, so the two must change
        // together.
        std::string text = static_cast<int>(i) == playing ? "\u25b6 " : "    ";
        const int64_t end_us = TripEndUs(t, clips);
        if (known)
            text += start.substr(11) + " \u2013 " + TripTimeText(end_us, utc).substr(11) + "  ";
        else
            text += BaseName(first.path) + "  ";
        text += FormatTotal(end_us - t.start_us);
        const TripFigures f = TripFiguresOf(t, figures);
        text += "  " + (f.has_track ? gps_format_distance(f.distance_m, units)
                                    : std::string(AfxTranslate("无GPS轨迹")));
        bool two = false;
        int locked = 0;
        for (const TripClip& c : t.clips) {
            // One clip with a second channel is enough to label the whole trip as having both.
            two = two || c.other >= 0;
            if (c.clip < clips.size() && clip_is_locked(clips[c.clip].path, clips[c.clip].name))
                ++locked;
        }
        text += "  " + Translated("%s 段", std::to_string(t.clips.size()));
        text += "  " + std::string(AfxTranslate(two ? "前后镜头" : "单镜头"));
        if (locked > 0)
            text += "  " + Translated("锁定 %s", std::to_string(locked));
        // The index is into the trips, not the rows: two trips on different days sit in rows 1 and
        // 3 but carry 0 and 1.
        rows.push_back({text, false, static_cast<int>(i)});
    }
    return rows;
}

const std::vector<TripFigures>& DriveFiguresCache::For(const std::vector<ClipInfo>& clips)
{
    size_t same = 0;
    while (same < paths_.size() && same < clips.size() && paths_[same] == clips[same].path)
        ++same;
    // Everything from the first differing path on is dropped and read again: cached A, B, C
    // against A, X, C keeps A and reads X and C.
    paths_.resize(same);
    figures_.resize(same);
    for (size_t i = same; i < clips.size(); ++i) {
        paths_.push_back(clips[i].path);
        figures_.push_back(trip_figures(clips[i].track));
    }
    return figures_;
}
