/*
 * Checks what is read from a clip's path: the wall-clock time stamped in its name, the camera
 * channel its letters mark, and whether the clip is locked. The tables pair a path with the
 * expected result, and wall() turns a readable date into the microseconds to compare with. The
 * lock tests run in two steps, since clip_is_locked takes the path together with the ClipName
 * parsed from it. No file is opened; the paths are only text.
 */
#include "trip/clip_name.h"
#include "trip/clip_lock.h"

#include <gtest/gtest.h>

#include "gps/gps_fix.h"

namespace
{

// Days become hours, minutes and then microseconds. For 08:12:33 the part within the day is 492 *
// 60000000 + 33 * 1000000 = 29553000000, beyond 32 bits, so the LL constants are needed.
int64_t wall(int y, unsigned mo, unsigned d, int h, int mi, int s)
{
    return ((gps_days_from_civil(y, mo, d) * 24 + h) * 60 + mi) * 60000000LL + s * 1000000LL;
}

// wall_us counts only when has_time is true, while channel is checked for every name.
struct NameCase {
    const char* name;
    bool has_time;
    int64_t wall_us;
    ClipChannel channel;
};

TEST(ClipName, ReadsTheStampsAndChannelMarksCamerasWrite)
{
    const int64_t t = wall(2024, 5, 1, 8, 12, 33);
    // The channel letter may follow a mode letter (NF, ER, PF, NI) or a counter (005F), and A and
    // B stand for front and rear. A year of two digits means 20xx, and 1999 is refused although
    // its date is valid.
    const NameCase cases[] = {
        {"2024_0501_081233_F.MP4", true, t, kChannelFront},
        {"2024_0501_081233_R.MP4", true, t, kChannelRear},
        {"/media/sd/Normal/2024_0501_081233_005F.MP4", true, t, kChannelFront},
        {"20240501_081233_NF.mp4", true, t, kChannelFront},
        {"20240501_081233_ER.mp4", true, t, kChannelRear},
        {"20240501_081233_PF.mp4", true, t, kChannelFront},
        {"20240501081233_A.mov", true, t, kChannelFront},
        {"20240501081233_B.mov", true, t, kChannelRear},
        {"2024_0501_081233_I.MP4", true, t, kChannelCabin},
        {"20240501_081233_NI.mp4", true, t, kChannelCabin},
        {"NO20240501-081233-000123F.MP4", true, t, kChannelFront},
        {"FILE240501-081233F.MP4", true, t, kChannelFront},
        {"240501_081233_0012.MP4", true, t, kChannelNone},
        {"2024-05-01-08-12-33.ts", true, t, kChannelNone},
        {"2024-05-01_08-12-33.mkv", true, t, kChannelNone},
        // A clip counter before the stamp is skipped.
        {"0042_20240501_081233.mp4", true, t, kChannelNone},
        // Leap day, and the last second of a year.
        {"20240229_235959.mp4", true, wall(2024, 2, 29, 23, 59, 59), kChannelNone},
        {"20231231_235959_F.mp4", true, wall(2023, 12, 31, 23, 59, 59), kChannelFront},
        // No stamp: impossible dates and times, too few digits, none at all.
        {"20230229_120000.mp4", false, 0, kChannelNone},
        {"20241301_120000.mp4", false, 0, kChannelNone},
        {"20240501_246000.mp4", false, 0, kChannelNone},
        {"19991231_120000.mp4", false, 0, kChannelNone},
        {"clip_0001.mp4", false, 0, kChannelNone},
        {"holiday.mp4", false, 0, kChannelNone},
        // Letters that are a word, not a mark.
        {"20240501_081233_DRIVEF.mp4", true, t, kChannelNone},
        {"20240501_081233_XF.mp4", true, t, kChannelNone},
        {"", false, 0, kChannelNone},
    };
    for (const NameCase& c : cases) {
        ClipName name;
        EXPECT_EQ(clip_name_parse(c.name, &name), c.has_time) << c.name;
        EXPECT_EQ(name.has_time, c.has_time) << c.name;
        if (c.has_time) {
            EXPECT_EQ(name.wall_us, c.wall_us) << c.name;
        }
        EXPECT_EQ(name.channel, c.channel) << c.name;
    }
}

TEST(ClipName, NullNameHasNothing)
{
    ClipName name;
    // Set beforehand so that the test shows the parser clearing the flag for a null name, not
    // merely leaving it alone.
    name.has_time = true;
    EXPECT_FALSE(clip_name_parse(nullptr, &name));
    EXPECT_FALSE(name.has_time);
    EXPECT_EQ(name.channel, kChannelNone);
}

// A folder counts only as a whole part of the path, in any case, and an E counts only directly
// before a channel letter.
TEST(ClipLock, EventFoldersAndEventMarksAreLockedOthersNot)
{
    const struct {
        const char* path;
        bool locked;
    } cases[] = {
        {"/media/sd/DCIM/Event/2024_0501_081233_F.MP4", true},
        {"/media/sd/EMER/20240501_081233_F.mp4", true},
        {"/media/sd/Movie/RO/FILE240501-081233F.MP4", true},
        {"/media/sd/protected/clip.mp4", true},
        {"/media/sd/Record/20240501_081233_EF.mp4", true},
        {"/media/sd/Record/20240501_081233_ER.mp4", true},
        {"/media/sd/Record/20240501_081233_NF.mp4", false},
        {"/media/sd/Record/20240501_081233_PF.mp4", false},
        // A word that only contains a folder name, a file called like one,
        // and an E that is no mode letter.
        {"/media/sd/Eventual/20240501_081233_F.mp4", false},
        {"/media/sd/Normal/event", false},
        {"/media/sd/Normal/20240501_081233_EX.mp4", false},
        {"event.mp4", false},
    };
    for (const auto& c : cases) {
        ClipName name;
        // The result is ignored on purpose: protected/clip.mp4 has no stamp, and its folder alone
        // must lock it.
        clip_name_parse(c.path, &name);
        EXPECT_EQ(clip_is_locked(c.path, name), c.locked) << c.path;
    }
}

} // namespace
