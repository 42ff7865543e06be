/*
 * Feeds hand-made clips to trip_group and checks how it orders them, splits them into trips, pairs
 * camera channels and picks start times; then it checks the GPX text written from trips. Trips
 * hold indexes into the clip vector, and trip_group also writes each clip's start into that
 * vector, so both must be read together after the call. The GPX tests go either from paths through
 * trip_export_gpx or from grouped clips through trip_write_gpx, each into a temporary file that is
 * read back and searched.
 */
#include "trip/trip_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Microseconds in a second, the unit of the _us fields.
constexpr int64_t kS = 1000000;
constexpr int64_t kBase = 1714551153LL * kS; // 2024-05-01T08:12:33Z

// A playable clip whose name stamp says `name_s` seconds after kBase.
ClipInfo clip(const char* path, int64_t name_s, double duration_s,
              ClipChannel channel = kChannelNone)
{
    // The name stamp is the one source of time set here; tests that want a GPS, container or file
    // time add it afterwards.
    ClipInfo c;
    c.path = path;
    c.playable = true;
    c.duration_s = duration_s;
    c.name.has_time = true;
    c.name.wall_us = kBase + name_s * kS;
    c.name.channel = channel;
    return c;
}

// The trips as lists of "path" or "front+rear".
std::vector<std::vector<std::string>> shape(const std::vector<ClipInfo>& clips,
                                            const std::vector<Trip>& trips)
{
    std::vector<std::vector<std::string>> out;
    for (const Trip& t : trips) {
        out.emplace_back();
        for (const TripClip& c : t.clips) {
            std::string s = clips[c.clip].path;
            // -1 stands for no second channel, so the sign is tested before the cast, which would
            // turn it into a huge index.
            if (c.other >= 0)
                s += "+" + clips[static_cast<size_t>(c.other)].path;
            out.back().push_back(s);
        }
    }
    return out;
}

using Shape = std::vector<std::vector<std::string>>;

struct GroupCase {
    const char* what;
    std::vector<ClipInfo> clips;
    Shape want;
};

// The gap runs from one clip's end to the next one's start: a ends at 60 s and b starts at 65 s,
// so they join; b ends at 125 s and c starts at 131 s, so they split.
TEST(TripGroup, JoinsClipsThatFollowWithinFiveSecondsAndPairsChannels)
{
    // Fills the minute between a's end at 60 s and c's start at 120 s. Its time must still count,
    // or that hole would split the trip.
    ClipInfo unplayable = clip("bad", 60, 60);
    unplayable.playable = false;
    // wall_us still holds a's very start; only the cleared flag says that it must not be used.
    ClipInfo no_stamp = clip("nostamp", 0, 60);
    no_stamp.name.has_time = false;
    ClipInfo bad_front = clip("badF", 60, 60, kChannelFront);
    bad_front.playable = false;

    const GroupCase cases[] = {
        {"back to back",
         {clip("a", 0, 60), clip("b", 60, 60), clip("c", 120, 60)},
         {{"a", "b", "c"}}},
        {"given out of order",
         {clip("c", 120, 60), clip("a", 0, 60), clip("b", 60, 60)},
         {{"a", "b", "c"}}},
        {"a 5 s gap joins, a 6 s gap splits",
         {clip("a", 0, 60), clip("b", 65, 60), clip("c", 131, 60)},
         {{"a", "b"}, {"c"}}},
        {"overlapping clips join", {clip("a", 0, 60), clip("b", 58, 60)}, {{"a", "b"}}},
        {"two drives a day",
         {clip("a", 0, 180), clip("b", 180, 180), clip("c", 8 * 3600, 60)},
         {{"a", "b"}, {"c"}}},
        {"front and rear of each moment",
         {clip("aF", 0, 60, kChannelFront), clip("aR", 0, 60, kChannelRear),
          clip("bF", 60, 60, kChannelFront), clip("bR", 61, 60, kChannelRear)},
         {{"aF+aR", "bF+bR"}}},
        {"a rear alone is a clip",
         {clip("aF", 0, 60, kChannelFront), clip("bR", 60, 60, kChannelRear)},
         {{"aF", "bR"}}},
        {"an unplayable clip is skipped but does not split the trip",
         {clip("a", 0, 60), unplayable, clip("c", 120, 60)},
         {{"a", "c"}}},
        {"an unplayable front plays its rear",
         {clip("aF", 0, 60, kChannelFront), bad_front, clip("bR", 60, 60, kChannelRear)},
         {{"aF", "bR"}}},
        {"clips with no time come last, one trip each",
         {no_stamp, clip("a", 0, 60)},
         {{"a"}, {"nostamp"}}},
        {"nothing", {}, {}},
    };
    for (const GroupCase& c : cases) {
        // trip_group writes to the clips it is given and the table is const, so each row runs on a
        // copy; shape must then read that same copy.
        std::vector<ClipInfo> clips = c.clips;
        const std::vector<Trip> trips = trip_group(&clips);
        EXPECT_EQ(shape(clips, trips), c.want) << c.what;
    }
}

// Channels are listed front, rear, cabin, whatever the order given. Stamps one second apart still
// count as one moment, as aF at 0 s and aR at 1 s show.
TEST(TripGroup, GivesEachClipEveryChannelOfItsMomentFrontFirst)
{
    // With its front unplayable, moment b is led by bR, then bI, and bF goes to the unplayable
    // list. Moment c loses cR the same way, so the cabin moves up to second place.
    ClipInfo bad_front = clip("bF", 60, 60, kChannelFront);
    bad_front.playable = false;
    ClipInfo bad_rear = clip("cR", 120, 60, kChannelRear);
    bad_rear.playable = false;
    struct Case {
        const char* what;
        std::vector<ClipInfo> clips;
        std::vector<std::vector<std::string>> want; // per clip of the one trip, its channels
    };
    const Case cases[] = {
        {"front, rear and cabin, given in any order",
         {clip("aI", 0, 60, kChannelCabin), clip("aF", 0, 60, kChannelFront),
          clip("aR", 1, 60, kChannelRear)},
         {{"aF", "aR", "aI"}}},
        {"a cabin without a rear",
         {clip("aF", 0, 60, kChannelFront), clip("aI", 0, 60, kChannelCabin)},
         {{"aF", "aI"}}},
        {"an unplayable front plays its rear with the cabin; unplayable channels are kept apart",
         {clip("aF", 0, 60, kChannelFront), bad_front, clip("bR", 60, 60, kChannelRear),
          clip("bI", 60, 60, kChannelCabin), clip("cF", 120, 60, kChannelFront), bad_rear,
          clip("cI", 120, 60, kChannelCabin)},
         {{"aF"}, {"bR", "bI", "!bF"}, {"cF", "cI", "!cR"}}},
        {"one cabin per front: two of the same moment stay apart",
         {clip("aF", 0, 60, kChannelFront), clip("aI", 0, 60, kChannelCabin),
          clip("xI", 1, 60, kChannelCabin)},
         {{"aF", "aI"}, {"xI"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ClipInfo> clips = c.clips;
        const std::vector<Trip> trips = trip_group(&clips);
        ASSERT_EQ(trips.size(), 1u);
        std::vector<std::vector<std::string>> got;
        for (const TripClip& tc : trips[0].clips) {
            got.emplace_back();
            for (size_t ch : tc.channels)
                got.back().push_back(clips[ch].path);
            // An entry without channels would make the channels[0] below read past the end.
            ASSERT_FALSE(tc.channels.empty());
            EXPECT_EQ(tc.clip, tc.channels[0]);
            EXPECT_EQ(tc.other, tc.channels.size() > 1 ? int(tc.channels[1]) : -1)
                << "the second channel, as before";
            // Marked with "!" and put after the playable ones, so one list checks both what plays
            // and what was set aside.
            for (size_t u : tc.unplayable)
                got.back().push_back("!" + clips[u].path);
        }
        EXPECT_EQ(got, c.want);
    }
}

TEST(TripGroup, PutsLessTrustedStartsOnTheScaleOfTheGpsClock)
{
    // The camera names its files in local time, two hours ahead of UTC; the
    // middle clip has no GPS fix, so its name is all there is. Shifted by the
    // offset the other clips show, it falls in line instead of splitting the
    // drive in three.
    std::vector<ClipInfo> clips = {clip("a", 0, 60), clip("b", 60, 60), clip("c", 120, 60)};
    const int64_t zone = 2 * 3600 * kS;
    clips[0].has_gps_start = true;
    // The half second is finer than a name stamp can show. Both GPS clips give the same offset
    // from their names, -7200 s + 0.5 s = -7199.5 s.
    clips[0].gps_start_us = kBase - zone + kS / 2;
    clips[2].has_gps_start = true;
    clips[2].gps_start_us = kBase + 120 * kS - zone + kS / 2;
    const std::vector<Trip> trips = trip_group(&clips);
    EXPECT_EQ(shape(clips, trips), (Shape{{"a", "b", "c"}}));
    EXPECT_EQ(clips[0].start_source, kStartFromGps);
    EXPECT_EQ(clips[1].start_source, kStartFromName);
    // Name time plus that offset: 60 s - 7199.5 s from kBase. The source stays the name even
    // though the value was shifted.
    EXPECT_EQ(clips[1].start_us, kBase + 60 * kS - zone + kS / 2);
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_EQ(trips[0].start_us, clips[0].gps_start_us);
}

TEST(TripGroup, FallsBackThroughContainerAndFileTimes)
{
    std::vector<ClipInfo> clips = {clip("a", 0, 60), clip("b", 0, 60)};
    for (ClipInfo& c : clips)
        c.name.has_time = false;
    // Clip a has both times, so it shows that the container wins over the file, and also that the
    // file clock runs 3 s ahead: b's 63 s becomes 60 s.
    clips[0].has_container_start = true;
    clips[0].container_start_us = kBase;
    clips[0].has_file_start = true;
    clips[0].file_start_us = kBase + 3 * kS;
    clips[1].has_file_start = true;
    clips[1].file_start_us = kBase + 63 * kS;
    const std::vector<Trip> trips = trip_group(&clips);
    EXPECT_EQ(clips[0].start_source, kStartFromContainer);
    EXPECT_EQ(clips[1].start_source, kStartFromFileTime);
    // This is the check that proves the shift: unshifted, b would start 3 s after a's end and join
    // the trip anyway.
    EXPECT_EQ(clips[1].start_us, kBase + 60 * kS);
    EXPECT_EQ(shape(clips, trips), (Shape{{"a", "b"}}));
}

} // namespace

#include <cstdio>

#include "trip/trip_gpx.h"
#include "tests/support/slurp.h"

namespace
{

std::string Gpx(const std::vector<std::string>& paths, int* status)
{
    FILE* out = std::tmpfile();
    *status = trip_export_gpx(paths, out).status;
    return wayloom_test::slurp(out);
}

// The search resumes one character on, so overlapping matches count too. The tags sought keep
// their closing bracket or space, so "<trk>" does not match "<trkseg>".
size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(TripGpx, OneTrackPerTripOneSegmentPerClipInTimeOrder)
{
    const std::string card = WAYLOOM_FIXTURE_DIR "/trip/card";
    int status = -1;
    // The folder, and its front clips given out of order: the same document.
    const std::string folder = Gpx({card}, &status);
    ASSERT_EQ(status, 0);
    const std::string files =
        Gpx({card + "/2024_0309_143008_F.MP4", card + "/2024_0309_143000_F.MP4",
             card + "/2024_0309_143004_F.MP4"},
            &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Count(folder, "<trk>"), 1u);
    EXPECT_EQ(Count(folder, "<trkseg>"), 3u)
        << "one per clip; the rear channel is no segment of its own";
    EXPECT_EQ(Count(folder, "<trkpt "), 12u);
    EXPECT_NE(folder.find("<name>Trip 1, 2024-03-09T14:30:10.000Z</name>"), std::string::npos)
        << folder;
    // Real times, one a second, rising across the clips' joins.
    std::vector<std::string> times;
    // 6 skips "<time>" itself and 24 is the length of a stamp such as 2024-03-09T14:30:10.000Z.
    for (size_t at = folder.find("<time>"); at != std::string::npos;
         at = folder.find("<time>", at + 1))
        times.push_back(folder.substr(at + 6, 24));
    ASSERT_EQ(times.size(), 12u);
    for (size_t i = 0; i < times.size(); ++i) {
        char want[64];
        // Point 0 is expected at second 10 and point 11 at second 21, with no jump or repeat where
        // one clip gives way to the next.
        std::snprintf(want, sizeof want, "2024-03-09T14:30:%02zu.000Z", 10 + i);
        EXPECT_EQ(times[i], want);
    }
    // Compares from the first track on, leaving out whatever header comes before it.
    auto body = [](const std::string& gpx) { return gpx.substr(gpx.find("<trk>")); };
    EXPECT_EQ(body(files), body(folder));
}

TEST(TripGpx, TripsApartAreTracksApartAndNothingToExportSaysSo)
{
    std::vector<ClipInfo> clips = {clip("a", 0, 60), clip("b", 60, 60), clip("c", 3600, 60)};
    // One fix per clip, a second apart, while clip c starts 3480 s after b ends: the split must
    // come from the clips' starts, not from the fixes.
    for (size_t i = 0; i < clips.size(); ++i) {
        GpsFix f;
        f.latitude = -33.4 - 0.01 * double(i);
        f.longitude = -70.6;
        f.has_utc = true;
        f.utc_us = kBase + int64_t(i) * 1000000;
        clips[i].track.fixes = {f};
    }
    const std::vector<Trip> trips = trip_group(&clips);
    ASSERT_EQ(trips.size(), 2u);
    FILE* out = std::tmpfile();
    ASSERT_EQ(trip_write_gpx(clips, trips, out), 0);
    // C requires a repositioning between writing and reading the same stream, and the text has to
    // be read from its start.
    std::rewind(out);
    std::string text(1 << 16, '\0');
    // Cuts the buffer to the bytes read, so no zero bytes trail the text.
    text.resize(std::fread(&text[0], 1, text.size(), out));
    std::fclose(out);
    EXPECT_EQ(Count(text, "<trk>"), 2u);
    EXPECT_EQ(Count(text, "<trkseg>"), 3u);
    EXPECT_NE(text.find("<name>Trip 2, "), std::string::npos);

    int status = -1;
    // Only the status matters here: 1 and 2 tell the two kinds of nothing to export apart.
    Gpx({WAYLOOM_FIXTURE_DIR "/trip/empty"}, &status);
    EXPECT_EQ(status, 1) << "no video";
    Gpx({WAYLOOM_FIXTURE_DIR "/media/h264_aac_25.mp4",
         WAYLOOM_FIXTURE_DIR "/media/h264_only_25.mp4"},
        &status);
    EXPECT_EQ(status, 2) << "videos without a track";
}

} // namespace
