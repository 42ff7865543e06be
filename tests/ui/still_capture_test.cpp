// Ctrl+S's stills are named after the clip and the picture's time, so two
// clips of one name (two cards, two folders) give the same name: the second
// still gets a number, and no file already there is ever replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "still_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scratch_folder.h"

namespace
{

std::string Fixture(const std::string& name)
{
    return std::string(WAYLOOM_FIXTURE_DIR) + "/" + name;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Copy(const std::string& from, const std::string& to)
{
    std::ofstream(to, std::ios::binary) << Read(from);
}

struct Scratch {
    wayloom_test::ScratchFolder folder{"still"};
    const std::string& path = folder.path();
};

} // namespace

TEST(StillCapture, ClipsOfOneNameNeverReplaceEachOther)
{
    Scratch scratch;
    wayloom_test::ScopedEnv pictures("XDG_PICTURES_DIR", scratch.path + "/Pictures");
    // Two cards, each with its own clip.mp4.
    const std::string cards[] = {scratch.path + "/card1", scratch.path + "/card2",
                                 scratch.path + "/card3"};
    const std::string sources[] = {Fixture("gps/novatek_1b.mp4"), Fixture("media/h264_aac_25.mp4"),
                                   Fixture("gps/novatek_1b.mp4")};
    const std::string folder = scratch.path + "/Pictures/Wayloom/";
    const std::string expected[] = {folder + "clip_00-00-01.000.png",
                                    folder + "clip_00-00-01.000-2.png",
                                    folder + "clip_00-00-01.000-3.png"};
    std::string first;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cards[i]);
        ASSERT_EQ(mkdir(cards[i].c_str(), 0700), 0);
        Copy(sources[i], cards[i] + "/clip.mp4");
        std::string saved, error;
        ASSERT_TRUE(SaveStill(cards[i] + "/clip.mp4", 1000000, "", &saved, &error)) << error;
        EXPECT_EQ(saved, expected[i]);
        if (i == 0)
            first = Read(saved);
        EXPECT_EQ(Read(expected[0]), first) << "the first still is kept as it was";
    }
    // Nothing left over beside them.
    EXPECT_EQ(std::system(("test $(ls -A '" + folder + "' | wc -l) -eq 3").c_str()), 0);
}

// A name taken by anything (a link elsewhere, a folder) is passed over; what
// it points to is left alone.
TEST(StillCapture, ANameTakenByALinkIsPassedOver)
{
    Scratch scratch;
    const std::string target = scratch.path + "/elsewhere.txt";
    std::ofstream(target) << "keep";
    const std::string path = scratch.path + "/still.png";
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    StillPicture picture;
    picture.width = 4;
    picture.height = 2;
    picture.rgb.assign(4 * 2 * 3, 200);
    std::string written, error;
    ASSERT_TRUE(WritePng(path, picture, &written, &error)) << error;
    EXPECT_EQ(written, scratch.path + "/still-2.png");
    EXPECT_EQ(Read(target), "keep");
    EXPECT_EQ(Read(written).substr(1, 3), "PNG");
}
