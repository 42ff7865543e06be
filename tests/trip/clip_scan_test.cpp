/*
 * Builds scratch folders that look like camera cards and checks which clips a scan finds, then
 * probes fixture and broken files for what a clip can tell about itself. The scan tests compare
 * paths relative to the scratch folder, and the link cases also scan twice into one list. The last
 * test runs the whole way from folder to GPX export over junk files and counts the lines a user
 * would see. Each test makes its own TempDir, so none depends on what another left behind.
 */
#include "trip/clip_info.h"
#include "trip/clip_scan.h"
#include "trip/trip_gpx.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "tests/support/scratch_folder.h"
#include "tests/support/stderr_capture.h"

namespace
{

// A scratch folder that lives as long as the object. The destructor also runs when an ASSERT
// leaves the test early, so the folder goes then too.
class TempDir
{
  public:
    TempDir() : path_(wayloom_test::MakeScratchFolder("trip")) {}
    ~TempDir() { wayloom_test::RemoveTree(path_); }
    const std::string& path() const { return path_; }
    // The content is one letter and no video, which is enough because the scan is expected to
    // choose by name and file type. The parent folder must exist already, since a failed open goes
    // unnoticed here.
    std::string touch(const std::string& rel) const
    {
        const std::string p = path_ + "/" + rel;
        std::ofstream(p) << "x";
        return p;
    }
    // The :: is needed, as the plain name would find this member function. One level is made per
    // call and errors are ignored, so parents have to come first.
    void mkdir(const std::string& rel) const { ::mkdir((path_ + "/" + rel).c_str(), 0755); }

  private:
    std::string path_;
};

TEST(ClipScan, FindsVideosInTheFolderAndItsCameraSubfoldersOnly)
{
    TempDir dir;
    // Parents stand before their children, as mkdir needs. Photo is no camera folder, so even its
    // Front subfolder must stay unvisited, while Back and Interior inside camera folders are
    // searched.
    for (const char* d :
         {"Normal", "front", "Rear", "EVENT", "Movie", "DCIM", "DCIM/100MEDIA", "DCIM/101MEDIA",
          "Photo", "Normal/deeper", "Normal/Back", "EVENT/Interior", "Photo/Front"})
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
                          "Normal/deeper/x.mp4",
                          "Normal/Back/nb1.mp4",
                          "EVENT/Interior/ei1.mp4",
                          "Photo/Front/pf1.mp4"})
        dir.touch(f);
    // A pipe and a folder whose names end in .mp4 show that the ending alone isn't enough: only
    // regular files are clips.
    ASSERT_EQ(mkfifo((dir.path() + "/pipe.mp4").c_str(), 0600), 0);
    dir.mkdir("folder.mp4");

    std::vector<std::string> paths;
    ASSERT_EQ(clip_scan_folder(dir.path().c_str(), &paths), 0);
    std::vector<std::string> rel;
    for (const std::string& p : paths)
        rel.push_back(p.substr(dir.path().size() + 1));
    // The order matters here: the folder's own clips come first, then the subfolders in byte
    // order, which puts capitals before front. DCIM/top.mp4 is absent because only the folders
    // inside DCIM are searched.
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
                                           "EVENT/Interior/ei1.mp4",
                                           "Movie/m1.mov",
                                           "Normal/n1.mp4",
                                           "Normal/Back/nb1.mp4",
                                           "Rear/r1.mp4",
                                           "front/f1.MP4"};
    EXPECT_EQ(rel, want);
}

// Links inside the card give a clip once, under its real path.
struct LinkCase {
    const char* what;
    std::vector<const char*> dirs;
    std::vector<const char*> files;
    std::vector<std::pair<const char*, const char*>> symlinks; // link, target (relative)
    std::vector<std::pair<const char*, const char*>> hardlinks;
    std::vector<const char*> want;
};

class ClipScanLinks : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(ClipScanLinks, AClipIsOneRealPath)
{
    const LinkCase& c = GetParam();
    TempDir dir;
    for (const char* d : c.dirs)
        dir.mkdir(d);
    for (const char* f : c.files)
        dir.touch(f);
    // The target is stored as written and resolved from where the link lies, so it isn't joined
    // with the scratch folder.
    for (const auto& [link, target] : c.symlinks)
        ASSERT_EQ(symlink(target, (dir.path() + "/" + link).c_str()), 0) << link;
    // link() needs an existing file and resolves its paths from the working directory, so the
    // files are made first and both names are joined with the scratch folder.
    for (const auto& [link, target] : c.hardlinks)
        ASSERT_EQ(::link((dir.path() + "/" + target).c_str(), (dir.path() + "/" + link).c_str()), 0)
            << link;
    std::vector<std::string> paths;
    ASSERT_EQ(clip_scan_folder(dir.path().c_str(), &paths), 0);
    std::vector<std::string> rel;
    for (const std::string& p : paths)
        rel.push_back(p.substr(dir.path().size() + 1));
    std::sort(rel.begin(), rel.end());
    std::vector<std::string> want(c.want.begin(), c.want.end());
    EXPECT_EQ(rel, want);
    // Scanning again into the same list adds nothing.
    const size_t before = paths.size();
    ASSERT_EQ(clip_scan_folder(dir.path().c_str(), &paths), 0);
    EXPECT_EQ(paths.size(), before);
}

// In the second case 100MEDIA is searched before 101MEDIA, so the link turns up first and still
// has to give the real path. Two hard links are equally real, and there the name under Event is
// the one kept.
const LinkCase kLinkCases[] = {
    {"a link beside its clip", {}, {"a.MP4"}, {{"b.MP4", "a.MP4"}}, {}, {"a.MP4"}},
    {"a link met before its clip",
     {"DCIM", "DCIM/100MEDIA", "DCIM/101MEDIA"},
     {"DCIM/101MEDIA/c.MP4"},
     {{"DCIM/100MEDIA/c.MP4", "../101MEDIA/c.MP4"}},
     {},
     {"DCIM/101MEDIA/c.MP4"}},
    {"a linked folder inside DCIM",
     {"DCIM", "DCIM/100MEDIA"},
     {"DCIM/100MEDIA/c.MP4", "DCIM/100MEDIA/d.MP4"},
     {{"DCIM/000LINK", "100MEDIA"}},
     {},
     {"DCIM/100MEDIA/c.MP4", "DCIM/100MEDIA/d.MP4"}},
    {"a hard link in another camera folder",
     {"Normal", "Event"},
     {"Normal/n.MP4"},
     {},
     {{"Event/n.MP4", "Normal/n.MP4"}},
     {"Event/n.MP4"}},
    {"a link to the folder's own clip from DCIM",
     {"DCIM", "DCIM/100MEDIA"},
     {"top.MP4"},
     {{"DCIM/100MEDIA/top.MP4", "../../top.MP4"}},
     {},
     {"top.MP4"}},
};

INSTANTIATE_TEST_SUITE_P(Links, ClipScanLinks, ::testing::ValuesIn(kLinkCases),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                             // googletest accepts only letters, digits and underscores here, so "a
                             // link beside its clip" becomes a_link_beside_its_clip. The cast is
                             // needed because isalnum is undefined for negative char values.
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// The error is a negated errno value, and the caller's list stays empty.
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
    // An ASSERT, because the start time below means nothing without this flag.
    ASSERT_TRUE(clip.has_gps_start);
    // The fixture's drive starts at 2024-03-09T14:30:00Z with its first picture.
    EXPECT_NEAR(static_cast<double>(clip.gps_start_us), 1709994600e6, 1.5e6);
    EXPECT_TRUE(clip.has_file_start);

    // A clip without GPS is still playable; it just has no fixes and no GPS start.
    ClipInfo plain;
    clip_probe(WAYLOOM_FIXTURE_DIR "/media/h264_aac_25.mp4", &plain);
    EXPECT_TRUE(plain.playable);
    EXPECT_TRUE(plain.track.fixes.empty());
    EXPECT_FALSE(plain.has_gps_start);
}

TEST(ClipProbe, BadFilesAreUnplayableWithAReason)
{
    TempDir dir;
    // Opening a pipe for reading normally blocks until something writes to it, and nothing does
    // here, so a probe that didn't check the file type first could hang the test.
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

// A card of junk clips: one line per file at most (the libraries' own lines
// about them not printed), then one summary line.
TEST(ClipProbe, JunkClipsGiveOneLineEachAndASummary)
{
    TempDir dir;
    constexpr int kJunk = 40;
    for (int i = 0; i < kJunk; ++i) {
        std::ofstream f(dir.path() + "/J" + std::to_string(1000 + i) + ".MP4", std::ios::binary);
        // Random-looking bytes: the demuxer probes them, warns and gives up.
        for (int k = 0; k < 3000; ++k)
            f.put(static_cast<char>((k * 7919 + i * 104729) >> 3));
    }
    ExportReport report;
    const std::string err = wayloom_test::CaptureStderr([&] {
        // The GPX text goes to a temporary file that vanishes on closing, so it can't mix with the
        // captured lines.
        FILE* out = std::tmpfile();
        report = trip_export_gpx({dir.path()}, out);
        std::fclose(out);
    });
    // What reached standard error by itself (the libraries' lines), then the
    // report's lines, which the command prints.
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    lines.insert(lines.end(), report.lines.begin(), report.lines.end());
    EXPECT_EQ(report.status, 1);
    // At most 42 lines for 40 files: a single extra library warning per file would push the count
    // to 80 and fail here.
    ASSERT_LE(lines.size(), size_t(kJunk) + 2);
    size_t named = 0;
    for (const std::string& l : lines)
        if (l.find(dir.path() + "/J") == 0)
            ++named;
    EXPECT_EQ(named, size_t(kJunk));
    bool summary = false;
    for (const std::string& l : lines)
        summary = summary || l.find("40 video files: 40 skipped") != std::string::npos;
    EXPECT_TRUE(summary) << lines.back();
}

} // namespace
