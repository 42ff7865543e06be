// Card-wide GPS logs: each row's fields found by what they hold whatever
// their order, a clip's fixes taken by its name, by its sibling channel's or
// by UTC, the logs found beside the clips or in the card's folders above, and
// special files or garbage where a log should be.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gps/card_log.h"
#include "gps/gps_track.h"
#include "media/media_open.h"
#include "tests/support/scratch_folder.h"

namespace
{

const std::string kClip = std::string(WAYLOOM_FIXTURE_DIR) + "/media/no_gps_dated.mp4";
// 2024-03-09T14:30:00Z, the fixture clip's creation time.
constexpr int64_t kStart = 1709994600;

std::string Write(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

void Copy(const std::string& from, const std::string& to)
{
    const std::string cmd = "cp '" + from + "' '" + to + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

// A log of `count` rows one second apart from `first` (seconds since 1970),
// moving north-east in steps of 0.0001 degrees, each naming `clip` (none when
// empty) the way the cameras' logs do: time, status, position, speed and
// course in between, the clip's path last.
std::string Rows(int64_t first, int count, const std::string& clip, int step0 = 0)
{
    std::string text;
    for (int k = 0; k < count; ++k) {
        char line[256];
        std::snprintf(line, sizeof line, "%lld,A,%.6f,%.6f,35.0,45.0%s%s\r\n",
                      static_cast<long long>(first + k), 48.1 + (step0 + k) * 0.0001,
                      11.5 + (step0 + k) * 0.0001, clip.empty() ? "" : ",/mnt/sd/Normal/",
                      clip.c_str());
        text += line;
    }
    return text;
}

class ScratchCard
{
  public:
    ScratchCard() : root_(wayloom_test::MakeScratchFolder("card")) {}
    ~ScratchCard() { wayloom_test::RemoveTree(root_); }
    std::string Dir(const std::string& sub) const
    {
        const std::string cmd = "mkdir -p '" + root_ + "/" + sub + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return root_ + "/" + sub;
    }
    const std::string& root() const { return root_; }

  private:
    std::string root_;
};

// The track gps_track_collect finds for a clip, opened as the program does.
GpsTrack Collect(const std::string& path)
{
    GpsTrack track;
    AVFormatContext* format = nullptr;
    EXPECT_EQ(media_open_input(&format, path.c_str(), nullptr, nullptr), 0) << path;
    if (format) {
        avformat_find_stream_info(format, nullptr);
        gps_track_collect(path.c_str(), format, &track);
        avformat_close_input(&format);
    }
    return track;
}

} // namespace

TEST(CardLog, RowsAreReadByWhatTheirFieldsHold)
{
    const struct {
        const char* row;
        bool valid;
        double latitude, longitude;
        int64_t utc_us;
        const char* clip;
    } cases[] = {
        {"1709994600,A,48.100000,11.500000,35.0,45.0,NO20240309-143000-000001F.MP4", true, 48.1,
         11.5, kStart * 1000000, "no20240309-143000-000001f"},
        // Hemisphere letters as fields of their own, and a folder before the name.
        {"1709994600,A,48.100000,S,11.500000,W,0,/mnt/sd/Normal/Front/A0001.mov", true, -48.1,
         -11.5, kStart * 1000000, "a0001"},
        // Letters after or before the number; longitude first when they say so.
        {"1709994600;A;48.1S;11.5E", true, -48.1, 11.5, kStart * 1000000, ""},
        {"1709994600\tA\tE11.5\tN48.1", true, 48.1, 11.5, kStart * 1000000, ""},
        // NMEA's ddmm.mmmm, which cannot be degrees.
        {"1709994600,A,4806.0000,N,01130.0000,E", true, 48.1, 11.5, kStart * 1000000, ""},
        // Milliseconds; a row number and the status in front of the time.
        {"17,A,1709994600250,48.1,11.5", true, 48.1, 11.5, kStart * 1000000 + 250000, ""},
        // A count that is no time (1990) is passed over for the one that is.
        {"0631152000,1709994600,A,48.1,11.5", true, 48.1, 11.5, kStart * 1000000, ""},
        // Void rows, out-of-range positions and rows without a time.
        {"1709994600,V,48.1,11.5,NO20240309-143000-000001F.MP4", false, 0, 0, 0, nullptr},
        {"1709994600,A,95.5,200.5", false, 0, 0, 0, nullptr},
        {"1709994600,A,48.1", false, 0, 0, 0, nullptr},
        {"123456,A,48.1,11.5", false, 0, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        CardLog log;
        const std::string text = c.row;
        card_log_parse(text.data(), text.size(), &log);
        SCOPED_TRACE(c.row);
        if (!c.valid) {
            EXPECT_TRUE(log.rows.empty());
            continue;
        }
        ASSERT_EQ(log.rows.size(), 1u);
        EXPECT_NEAR(log.rows[0].latitude, c.latitude, 1e-9);
        EXPECT_NEAR(log.rows[0].longitude, c.longitude, 1e-9);
        EXPECT_EQ(log.rows[0].utc_us, c.utc_us);
        EXPECT_EQ(log.rows[0].clip, c.clip);
        EXPECT_EQ(log.names_clips, *c.clip != '\0');
    }
}

TEST(CardLog, LinesThatAreNoRowsArePassedOverAndBrokenRowsNamedByLine)
{
    const std::string text = "$V02\n"
                             "gSeekPos=    3362790\n"
                             "time,status,lat,lon,clip\n" +
                             Rows(kStart, 2, "") + "garbage,1234567,x\n" +
                             std::string("\0\xff,\n", 4) + Rows(kStart + 2, 1, "");
    CardLog log;
    card_log_parse(text.data(), text.size(), &log);
    EXPECT_EQ(log.rows.size(), 3u);
    ASSERT_EQ(log.issues.size(), 1u);
    EXPECT_TRUE(log.issues[0].line);
    EXPECT_EQ(log.issues[0].offset, 6);
}

TEST(CardLog, LogNamesAreTheCamerasOnly)
{
    for (const char* name : {"GPSData000001.txt", "gpsdata7.TXT", "GPSDATA123456.txt"})
        EXPECT_TRUE(card_log_is_log_name(name)) << name;
    for (const char* name : {"GPSData.txt", "GPSData0001.gpx", "GPSData00x1.txt", "notes.txt",
                             "GPSData000001.txt.bak"})
        EXPECT_FALSE(card_log_is_log_name(name)) << name;
}

// A card as such cameras write it: the log in a hidden folder at the card's
// root, front and rear clips two folders down, and a clip of another moment.
TEST(CardLog, EachClipGetsItsOwnRowsItsSiblingsOrNone)
{
    ScratchCard card;
    const std::string front = card.Dir("Normal/Front") + "/NO20240309-143000-000001F.MP4";
    const std::string rear = card.Dir("Normal/Back") + "/NO20240309-143000-000001B.MP4";
    const std::string later = card.Dir("Normal/Front") + "/NO20240309-143010-000002F.MP4";
    const std::string unnamed = card.Dir("Normal/Front") + "/NO20240309-150000-000009F.MP4";
    for (const std::string& clip : {front, rear, later, unnamed})
        Copy(kClip, clip);
    Write(card.Dir(".GPS") + "/GPSData000001.txt",
          "$V02\n" + Rows(kStart, 10, "Front/NO20240309-143000-000001F.MP4") +
              Rows(kStart + 10, 10, "Front/NO20240309-143010-000002F.MP4", 10));

    const struct {
        const std::string& clip;
        int first_step;
    } cases[] = {{front, 0}, {rear, 0}, {later, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        const GpsTrack track = Collect(c.clip);
        EXPECT_EQ(track.source, "card-log");
        ASSERT_EQ(track.fixes.size(), 10u);
        for (size_t k = 0; k < track.fixes.size(); ++k) {
            const GpsFix& fix = track.fixes[k];
            EXPECT_NEAR(fix.latitude, 48.1 + (c.first_step + int(k)) * 0.0001, 1e-9);
            EXPECT_NEAR(fix.longitude, 11.5 + (c.first_step + int(k)) * 0.0001, 1e-9);
            // On the clip's own clock from its first row, with the row's UTC.
            EXPECT_EQ(fix.time_us, int64_t(k) * 1000000);
            EXPECT_TRUE(fix.has_utc);
            EXPECT_EQ(fix.utc_us, (kStart + c.first_step + int64_t(k)) * 1000000);
        }
    }
    // A log that names its clips gives nothing to a clip it does not name,
    // whatever the clip's time says.
    EXPECT_TRUE(Collect(unnamed).fixes.empty());
}

TEST(CardLog, ALogWithoutNamesIsMatchedByUtc)
{
    ScratchCard card;
    const std::string clip = card.Dir("DCIM/100MEDIA") + "/CLIP0001.mp4";
    Copy(kClip, clip);
    // From 5 s before the clip's start (14:30:00Z) to 5 s after its end.
    Write(card.root() + "/GPSData000001.txt", Rows(kStart - 5, 20, ""));
    const GpsTrack track = Collect(clip);
    EXPECT_EQ(track.source, "card-log");
    ASSERT_GE(track.fixes.size(), 10u);
    ASSERT_LE(track.fixes.size(), 11u);
    EXPECT_EQ(track.fixes.front().utc_us, kStart * 1000000);
    EXPECT_EQ(track.fixes.front().time_us, 0);
    EXPECT_NEAR(track.fixes.front().latitude, 48.1 + 5 * 0.0001, 1e-9);
}

TEST(CardLog, SpecialFilesAndGarbageNamedLikeALogNeverHangOrServe)
{
    ScratchCard card;
    const std::string folder = card.Dir("Normal");
    const std::string clip = folder + "/NO20240309-143000-000001F.MP4";
    Copy(kClip, clip);
    ASSERT_EQ(mkfifo((folder + "/GPSData000001.txt").c_str(), 0600), 0);
    card.Dir("Normal/GPSData000002.txt");
    ASSERT_EQ(symlink("/dev/zero", (folder + "/GPSData000003.txt").c_str()), 0);
    std::string garbage(4096, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 7919) % 251);
    Write(folder + "/GPSData000004.txt", garbage);
    EXPECT_TRUE(Collect(clip).fixes.empty());
    EXPECT_TRUE(card_log_find(clip.c_str()) ==
                std::vector<std::string>{folder + "/GPSData000004.txt"});

    // A log written beside them later is found (the folder has changed), and
    // a log rewritten with more rows is read again.
    const std::string log =
        Write(folder + "/GPSData000005.txt", Rows(kStart, 3, "NO20240309-143000-000001F.MP4"));
    EXPECT_EQ(Collect(clip).fixes.size(), 3u);
    Write(log, Rows(kStart, 8, "NO20240309-143000-000001F.MP4"));
    struct timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 5, 0}};
    utimensat(AT_FDCWD, log.c_str(), later, 0);
    EXPECT_EQ(Collect(clip).fixes.size(), 8u);
}
