// `wayloom --cut ... --package DIR`: the package holds the cuts (and their
// burned-in versions), their tracks, the stills, whole copies of the clips the span touches and a
// summary page that needs nothing outside the file; sha256sum -c accepts its
// SHA256SUMS; a fault leaves no folder and no temporary one behind.
#include "export/cut_set.h"
#include "export/package.h"
#include "export_test_util.h"

#include <sys/mount.h>

#include <atomic>
#include <fstream>
#include <sstream>

using namespace export_test;

namespace
{
const std::string kCard = fixture("trip/card");

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

int shell_status(const std::string& cmd)
{
    const int st = std::system((cmd + " >/dev/null 2>&1").c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

using PackageTest = ScratchTest;

TEST_F(PackageTest, HoldsEverythingAndChecksItself)
{
    const std::string pkg = path("case");
    const CutRun r = run_cut(
        {"--cut", kCard, "--from", "2", "--to", "6", "--package", pkg, "--zip", "--burn-in"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names_in(pkg),
              (std::set<std::string>{
                  "SHA256SUMS", "summary.html", "originals", "stills", "cut_front.mp4",
                  "cut_front.gpx", "cut_front.kml", "cut_front.csv", "cut_rear.mp4", "cut_rear.gpx",
                  "cut_rear.kml", "cut_rear.csv", "cut_front_burned.mp4", "cut_rear_burned.mp4"}));
    EXPECT_EQ(shell_status("cd '" + pkg + "' && sha256sum --strict -c SHA256SUMS"), 0);
    // Every file is listed, and only once.
    const std::string sums = read_text(pkg + "/SHA256SUMS");
    EXPECT_EQ(std::count(sums.begin(), sums.end(), '\n'), 18);
    // The clips the span touches (2..6 s: the first two front clips and the
    // rear one beside the first), byte for byte; the third clip is not.
    EXPECT_EQ(names_in(pkg + "/originals"),
              (std::set<std::string>{"2024_0309_143000_F.MP4", "2024_0309_143004_F.MP4",
                                     "2024_0309_143000_R.MP4"}));
    for (const std::string& n : names_in(pkg + "/originals")) {
        EXPECT_EQ(read_text(pkg + "/originals/" + n), read_text(kCard + "/" + n)) << n;
    }
    for (const std::string& n : names_in(pkg + "/stills")) {
        EXPECT_EQ(read_text(pkg + "/stills/" + n).substr(0, 8), "\x89PNG\r\n\x1a\n") << n;
    }
    EXPECT_EQ(names_in(pkg + "/stills"), (std::set<std::string>{"front_in.png", "front_out.png",
                                                                "rear_in.png", "rear_out.png"}));
    // The page: the times of the marks, the layout, both drawings, and
    // nothing that loads from elsewhere.
    const std::string page = read_text(pkg + "/summary.html");
    EXPECT_NE(page.find("2024-03-09T14:30:12.000Z"), std::string::npos);
    EXPECT_NE(page.find("2024-03-09T14:30:16.000Z"), std::string::npos);
    EXPECT_NE(page.find("GPS layout novatek"), std::string::npos);
    EXPECT_NE(page.find("class=\"track\""), std::string::npos);
    EXPECT_NE(page.find("class=\"speed\""), std::string::npos);
    EXPECT_NE(page.find("km/h"), std::string::npos);
    for (const char* outside : {"src=", "href=", "url(", "@import"}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    // The zip holds the same folder.
    EXPECT_EQ(shell_status("unzip -tq '" + pkg + ".zip'"), 0);
    EXPECT_EQ(names_in(dir_), (std::set<std::string>{"case", "case.zip"}));
}

// A clip with G-force readings: the marks' rows give the G-force and the
// chart draws it beside the speed; the map view's picture, when the window
// hands one over, is inline (a data: URL, the only thing the page refers
// to) and takes the place of the page's own drawing of the track.
TEST_F(PackageTest, ShowsTheGForceAndTheMapViewsPicture)
{
    ExportSpan span;
    ASSERT_EQ(export_span_resolve(fixture("export/with_accel.mp4"), 4000000, 9000000, &span), 0)
        << span.error;
    // Any PNG does for the map's picture: a still of the clip.
    ASSERT_EQ(system(("ffmpeg -v error -f lavfi -i color=c=green:s=64x48 -frames:v 1 '" +
                      path("map.png") + "'")
                         .c_str()),
              0);
    PackageOptions options;
    options.map_png = read_text(path("map.png"));
    ASSERT_EQ(options.map_png.substr(0, 4), "\x89PNG");
    std::vector<std::string> written, notes;
    std::string error;
    ASSERT_EQ(
        export_package(span, path("case"), options, ExportControl(), &written, &notes, &error), 0)
        << error;
    const std::string page = read_text(path("case/summary.html"));
    EXPECT_NE(page.find("<th>G-force</th>"), std::string::npos);
    // The readings of the fixture swing between some 0.2 and 0.45 g horizontally.
    const size_t in = page.find("<th>mark in</th>", page.find("<th>G-force</th>"));
    ASSERT_NE(in, std::string::npos);
    const std::string row = page.substr(in, page.find("</tr>", in) - in);
    double g = -1;
    const size_t at = row.rfind("<td>");
    ASSERT_EQ(std::sscanf(row.c_str() + at, "<td>%lf g</td>", &g), 1) << row;
    EXPECT_GT(g, 0.1);
    EXPECT_LT(g, 0.6);
    EXPECT_NE(page.find("G-force (horizontal)"), std::string::npos);
    EXPECT_NE(page.find("stroke=\"#2050b0\" stroke-width=\"2\" points="), std::string::npos);
    // The picture: one inline PNG, nothing else from outside, no SVG track.
    EXPECT_NE(page.find("src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
    EXPECT_EQ(page.find("src="), page.rfind("src="));
    for (const char* outside : {"href=", "url(", "@import", "src=\"http", "src=\"file"}) {
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    }
    EXPECT_EQ(page.find("class=\"track\""), std::string::npos);
    EXPECT_EQ(shell_status("cd '" + path("case") + "' && sha256sum --strict -c SHA256SUMS"), 0);
}

// Names sha256sum must read back: a backslash, a newline and a carriage
// return are escaped, as sha256sum itself writes them.
TEST_F(PackageTest, Sha256SumsLinesReadBackForAwkwardNames)
{
    const std::vector<std::string> names = {"plain.txt",       "with space.txt",
                                            "back\\slash.txt", "new\nline.txt",
                                            "car\rriage.txt",  "uni\xe6\x96\x87.txt"};
    std::string sums;
    for (const std::string& n : names) {
        std::ofstream(path(n)) << n;
        sums += export_sha256sums_line(sha256(path(n)), n);
    }
    std::ofstream(path("SUMS")) << sums;
    EXPECT_EQ(shell_status("cd '" + dir_ + "' && sha256sum --strict -c SUMS"), 0) << sums;
}

struct PackageFault {
    const char* name;
    bool existing; // the package folder is there already
    bool full;     // it goes onto a 200 KiB tmpfs
    const char* message;
};

class PackageFaultTest : public ScratchTest, public ::testing::WithParamInterface<PackageFault>
{
};

TEST_P(PackageFaultTest, LeavesNothingBehind)
{
    const PackageFault& f = GetParam();
    std::string where = dir_;
    if (f.full) {
        if (geteuid() != 0) {
            GTEST_SKIP() << "mounting a tmpfs needs root";
        }
        where = path("small");
        ASSERT_EQ(mkdir(where.c_str(), 0755), 0);
        ASSERT_EQ(mount("tmpfs", where.c_str(), "tmpfs", 0, "size=200k"), 0);
    }
    if (f.existing) {
        ASSERT_EQ(mkdir((where + "/case").c_str(), 0755), 0);
    }
    const std::set<std::string> before = names_in(where);
    const CutRun r = run_cut({"--cut", fixture("export/with_track.mp4"), "--from", "0", "--to",
                              "20", "--package", where + "/case", "--zip"});
    const std::set<std::string> after = names_in(where);
    if (f.full) {
        umount(where.c_str());
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(where + "/case"), std::string::npos) << r.err;
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, PackageFaultTest,
    ::testing::Values(PackageFault{"FolderExists", true, false, "already exists"},
                      PackageFault{"FullDisk", false, true, "cannot write"}),
    [](const ::testing::TestParamInfo<PackageFault>& i) { return std::string(i.param.name); });
// The window's export without a package (export_cut_set): what was chosen
// and nothing else in the new folder; a full disk, a cancel halfway, a folder
// that exists or nothing chosen leave nothing behind.
TEST_F(PackageTest, ACutSetHoldsWhatWasChosenAndLeavesNothingOnAFault)
{
    ExportSpan span;
    ASSERT_EQ(export_span_resolve(kCard, 1000000, 6000000, &span), 0) << span.error;
    struct Case {
        const char* name;
        bool cuts, burn_in;
        std::set<std::string> files;
    };
    for (const Case& c :
         {Case{"cuts",
               true,
               false,
               {"cut_front.mp4", "cut_front.gpx", "cut_front.kml", "cut_front.csv", "cut_rear.mp4",
                "cut_rear.gpx", "cut_rear.kml", "cut_rear.csv"}},
          Case{"burned", false, true, {"cut_front_burned.mp4", "cut_rear_burned.mp4"}}}) {
        CutSetOptions options;
        options.cuts = c.cuts;
        options.burn_in = c.burn_in;
        options.burn.preset = "ultrafast";
        options.burn.inset = true;
        std::vector<std::string> written, notes;
        std::string error;
        ASSERT_EQ(
            export_cut_set(span, path(c.name), options, ExportControl(), &written, &notes, &error),
            0)
            << error;
        EXPECT_EQ(names_in(path(c.name)), c.files) << c.name;
        EXPECT_EQ(written.size(), c.files.size());
    }
    struct Stop {
        std::atomic<bool> cancel{false};
    } stop;
    ExportControl halfway;
    halfway.cancel = &stop.cancel;
    halfway.data = &stop;
    halfway.progress = [](void* d, double done) {
        if (done > 0.5)
            static_cast<Stop*>(d)->cancel = true;
    };
    CutSetOptions both;
    both.burn_in = true;
    both.burn.preset = "ultrafast";
    const std::set<std::string> before = names_in(dir_);
    std::vector<std::string> written, notes;
    std::string error;
    EXPECT_EQ(export_cut_set(span, path("cancelled"), both, halfway, &written, &notes, &error), -1);
    EXPECT_EQ(error, "cancelled");
    EXPECT_EQ(export_cut_set(span, path("cuts"), both, ExportControl(), &written, &notes, &error),
              -1);
    EXPECT_NE(error.find(path("cuts") + " already exists"), std::string::npos) << error;
    CutSetOptions none;
    none.cuts = false;
    EXPECT_EQ(export_cut_set(span, path("none"), none, ExportControl(), &written, &notes, &error),
              -1);
    EXPECT_NE(error.find("nothing to export"), std::string::npos) << error;
    EXPECT_EQ(names_in(dir_), before);
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    const std::string mnt = path("small");
    ASSERT_EQ(mkdir(mnt.c_str(), 0755), 0);
    ASSERT_EQ(mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=20k"), 0);
    const int ret =
        export_cut_set(span, mnt + "/set", both, ExportControl(), &written, &notes, &error);
    const std::set<std::string> left = names_in(mnt);
    umount(mnt.c_str());
    EXPECT_EQ(ret, -1);
    EXPECT_NE(error.find("cannot write " + mnt + "/set"), std::string::npos) << error;
    EXPECT_TRUE(left.empty()) << *left.begin();
}
} // namespace
