#include "trip/clip_info.h"
#include "trip/clip_scan.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{

class TempDir
{
  public:
    TempDir()
    {
        char tmpl[] = "/tmp/wayloom_trip_XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
    const std::string& path() const { return path_; }
    std::string touch(const std::string& rel) const
    {
        const std::string p = path_ + "/" + rel;
        std::ofstream(p) << "x";
        return p;
    }
    void mkdir(const std::string& rel) const { ::mkdir((path_ + "/" + rel).c_str(), 0755); }

  private:
    std::string path_;
};

TEST(ClipScan, FindsVideosInTheFolderAndItsCameraSubfoldersOnly)
{
    TempDir dir;
    for (const char* d : {"Normal", "front", "Rear", "EVENT", "Movie", "DCIM", "DCIM/100MEDIA",
                          "DCIM/101MEDIA", "Photo", "Normal/deeper"})
        dir.mkdir(d);
    for (const char* f : {"b.MP4",
                          "a.mov",
                          "c.ts",
                          "d.MKV",
                          "e.m4v",
                          "f.3gp",
                          "g.avi",
                          "h.flv",
                          "notes.txt",
                          "picture.jpg",
                          ".hidden.mp4",
                          "noext",
                          "Normal/n1.mp4",
                          "front/f1.MP4",
                          "Rear/r1.mp4",
                          "EVENT/e1.mp4",
                          "Movie/m1.mov",
                          "DCIM/100MEDIA/d1.MP4",
                          "DCIM/101MEDIA/d2.MP4",
                          "DCIM/top.mp4",
                          "Photo/p1.mp4",
                          "Normal/deeper/x.mp4"})
        dir.touch(f);
    ASSERT_EQ(mkfifo((dir.path() + "/pipe.mp4").c_str(), 0600), 0);
    dir.mkdir("folder.mp4");

    std::vector<std::string> paths;
    ASSERT_EQ(clip_scan_folder(dir.path().c_str(), &paths), 0);
    std::vector<std::string> rel;
    for (const std::string& p : paths)
        rel.push_back(p.substr(dir.path().size() + 1));
    const std::vector<std::string> want = {"a.mov",
                                           "b.MP4",
                                           "c.ts",
                                           "d.MKV",
                                           "e.m4v",
                                           "f.3gp",
                                           "g.avi",
                                           "h.flv",
                                           "DCIM/100MEDIA/d1.MP4",
                                           "DCIM/101MEDIA/d2.MP4",
                                           "EVENT/e1.mp4",
                                           "Movie/m1.mov",
                                           "Normal/n1.mp4",
                                           "Rear/r1.mp4",
                                           "front/f1.MP4"};
    EXPECT_EQ(rel, want);
}

TEST(ClipScan, MissingFolderIsAnError)
{
    std::vector<std::string> paths;
    EXPECT_EQ(clip_scan_folder("/nonexistent/wayloom", &paths), -ENOENT);
    EXPECT_TRUE(paths.empty());
}

TEST(ClipProbe, ReadsDurationTrackAndTheStartEachSourceGives)
{
    ClipInfo clip;
    clip_probe(WAYLOOM_FIXTURE_DIR "/gps/novatek_1j.mp4", &clip);
    EXPECT_TRUE(clip.playable) << clip.error;
    EXPECT_NEAR(clip.duration_s, 180, 1);
    EXPECT_FALSE(clip.track.fixes.empty());
    ASSERT_TRUE(clip.has_gps_start);
    // The fixture's drive starts at 2024-03-09T14:30:00Z with its first picture.
    EXPECT_NEAR(static_cast<double>(clip.gps_start_us), 1709994600e6, 1.5e6);
    EXPECT_TRUE(clip.has_file_start);

    ClipInfo plain;
    clip_probe(WAYLOOM_FIXTURE_DIR "/media/h264_aac_25.mp4", &plain);
    EXPECT_TRUE(plain.playable);
    EXPECT_TRUE(plain.track.fixes.empty());
    EXPECT_FALSE(plain.has_gps_start);
}

TEST(ClipProbe, BadFilesAreUnplayableWithAReason)
{
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() + "/pipe.mp4").c_str(), 0600), 0);
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {WAYLOOM_FIXTURE_DIR "/media/not_media.mp4", "Invalid data"},
        {WAYLOOM_FIXTURE_DIR "/media/empty.mp4", ""},
        {dir.path() + "/pipe.mp4", "not a regular file"},
        {dir.path() + "/missing.mp4", "no such file"},
        {"http://127.0.0.1:1/clip.mp4", ""},
        {dir.path(), "not a regular file"},
    };
    for (const Case& c : cases) {
        ClipInfo clip;
        clip_probe(c.path.c_str(), &clip);
        EXPECT_FALSE(clip.playable) << c.path;
        EXPECT_FALSE(clip.error.empty()) << c.path;
        EXPECT_NE(clip.error.find(c.reason), std::string::npos) << c.path << ": " << clip.error;
    }
}

} // namespace
