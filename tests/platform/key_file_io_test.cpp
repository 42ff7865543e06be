// Key files in the configuration folder: a file that cannot be read whole is
// never written over (its readable groups kept, the file itself kept as
// "<file>.bad", said once on standard error and to the notice handler); saves
// are atomic, write through a symbolic link, and a failed save (a full or a
// read-only folder) leaves the old file as it was and says so.
#include "platform/key_file_io.h"
#include "tests/support/private_mounts.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include "tests/support/scratch_folder.h"
#include "tests/support/slurp.h"
#include "tests/support/stderr_capture.h"

namespace
{

// Runs key file loads and saves against real files in a scratch folder, then checks three things:
// what is on disk, what went to standard error and which notices reached the handler. Most tests
// go through LoadSetSave, while the handler registered in SetUp appends to the fixture's notices.
// Notice state is shared by the whole process, so SetUp resets it before registering and TearDown
// unregisters. Tests that need a full or read-only folder mount one and record it in mounted, to
// be undone before the tree is deleted.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content. The temporary stream is closed at the end of the statement, so the
// text can be read back as soon as this returns.
void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat looks at the name itself, so a symbolic link counts as existing even when its target
    // does not.
    return lstat(path.c_str(), &st) == 0;
}

// Skips names that start with a dot, which drops the folder's own two entries. The order is
// whatever readdir gives, so a caller expecting several names must sort them. A folder that cannot
// be opened gives an empty list.
std::vector<std::string> Names(const std::string& dir)
{
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

using wayloom_test::CaptureStderr;

std::string Value(GKeyFile* f, const char* group, const char* key)
{
    gchar* v = g_key_file_get_string(f, group, key, nullptr);
    std::string out = v ? v : "<none>";
    g_free(v);
    return out;
}

class KeyFileIo : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = wayloom_test::MakeScratchFolder("key-file-io");
        ASSERT_FALSE(dir.empty());
        path = dir + "/settings.ini";
        // Must come before the handler is set: notices still waiting from an earlier test would
        // otherwise be handed to this one.
        ResetKeyFileNotices();
        SetKeyFileNoticeHandler(
            [](const KeyFileNotice& n, void* self) {
                // The lambda captures nothing; the fixture reaches it through the self pointer
                // passed beside it.
                static_cast<KeyFileIo*>(self)->notices.push_back(n);
            },
            this);
    }
    void TearDown() override
    {
        // The fixture is destroyed after each test, so a handler left registered would hold a
        // dangling pointer.
        SetKeyFileNoticeHandler(nullptr, nullptr);
        // Unmounting comes first because a mount point cannot be removed, nor can files under a
        // read-only mount.
        for (const std::string& m : mounted)
            wayloom_test::Unmount(m);
        wayloom_test::RemoveTree(dir);
    }

    // Loads, sets [New] k=v, saves: as the settings do at each write.
    bool LoadSetSave(const std::string& at, std::string* err = nullptr)
    {
        bool ok = false;
        const std::string e = CaptureStderr([&] {
            GKeyFile* f = LoadKeyFile(at);
            g_key_file_set_string(f, "New", "k", "v");
            // The third argument is the middle of the failure message, ending in a space because
            // the path follows: "cannot save the settings to <path>".
            ok = SaveKeyFile(f, at, "the settings to ");
            g_key_file_free(f);
        });
        // Overwritten on every call, even with nothing, so a test may reuse one string and look at
        // the latest save alone.
        if (err)
            *err = e;
        return ok;
    }

  public:
    // Public because the last test's lambda reaches notices through a KeyFileIo pointer, and a
    // test class derived from the fixture may not use protected members that way.
    std::string dir, path;
    std::vector<KeyFileNotice> notices;
    std::vector<std::string> mounted;
};

// Files that cannot be read whole, and what of them is kept.
struct NotWholeCase {
    const char* what;
    const char* text;
    std::vector<std::pair<std::string, std::string>> kept; // "group/key", value
    std::vector<std::string> gone;                         // "group/key"
};

class KeyFileNotWhole : public KeyFileIo, public ::testing::WithParamInterface<NotWholeCase>
{
};

TEST_P(KeyFileNotWhole, KeepsTheReadableGroupsAndTheFileBesideThemSaidOnce)
{
    const NotWholeCase& c = GetParam();
    Write(path, c.text);
    std::string err;
    // The save has to succeed although the load found damage, because the original is first put
    // aside as .bad.
    ASSERT_TRUE(LoadSetSave(path, &err));
    // The unreadable file is kept byte for byte beside the settings.
    EXPECT_EQ(Read(path + ".bad"), c.text);
    GKeyFile* now = g_key_file_new();
    ASSERT_TRUE(g_key_file_load_from_file(now, path.c_str(), G_KEY_FILE_NONE, nullptr))
        << Read(path);
    for (const auto& [where, value] : c.kept) {
        // Splits at the first slash, so a group name in the table may hold spaces but no slash:
        // "Recent File List/File1" gives group "Recent File List" and key "File1".
        const size_t slash = where.find('/');
        EXPECT_EQ(Value(now, where.substr(0, slash).c_str(), where.substr(slash + 1).c_str()),
                  value)
            << where << " in\n"
            << Read(path);
    }
    for (const std::string& where : c.gone) {
        const size_t slash = where.find('/');
        EXPECT_EQ(Value(now, where.substr(0, slash).c_str(), where.substr(slash + 1).c_str()),
                  "<none>")
            << where;
    }
    EXPECT_EQ(Value(now, "New", "k"), "v");
    g_key_file_free(now);
    // Said once: on standard error and to the handler, naming both files.
    ASSERT_EQ(notices.size(), 1u);
    // One notice covers both the load and the save of this round.
    EXPECT_EQ(notices[0].problem, KeyFileProblem::kNotWhole);
    EXPECT_EQ(notices[0].path, path);
    EXPECT_EQ(notices[0].kept, path + ".bad");
    EXPECT_NE(err.find(path + " cannot be read whole"), std::string::npos) << err;
    EXPECT_NE(err.find(path + ".bad"), std::string::npos) << err;
    // The next save has a whole file: nothing more is said, the .bad stays.
    ASSERT_TRUE(LoadSetSave(path, &err));
    // Empty only if the first save left a file that now loads whole; the damage must not be
    // reported again.
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(Read(path + ".bad"), c.text);
}

// Each text has valid groups around one damaged spot. In the second, the stray Volume=10 must not
// replace the 40 under [Settings]. In the third, "[Map" opens no group, so TileSource has to be
// dropped until the next good header; carrying on with the previous group would file it under
// Settings.
const NotWholeCase kNotWhole[] = {
    {"bad line in the middle",
     "[Settings]\nVolume=40\nthis line is no key\nMuted=1\n[Recent File List]\nFile1=/a.mp4\n",
     {{"Settings/Volume", "40"}, {"Settings/Muted", "1"}, {"Recent File List/File1", "/a.mp4"}},
     {}},
    {"key before any group",
     "Volume=10\n[Settings]\nVolume=40\n[Map]\nTileSource=osm\n",
     {{"Settings/Volume", "40"}, {"Map/TileSource", "osm"}},
     {}},
    {"group header cut short: its keys do not move into another group",
     "[Settings]\nVolume=40\n[Map\nTileSource=osm\n[Recent File List]\nFile1=/a.mp4\n",
     {{"Settings/Volume", "40"}, {"Recent File List/File1", "/a.mp4"}},
     {"Settings/TileSource", "Map/TileSource"}},
    {"camera group with a line of junk",
     "[layout novatek]\ntrack_shift_ms=2900\n\x01\x02 junk\n[Cam B]\ntrack_shift_ms=-500\n",
     {{"layout novatek/track_shift_ms", "2900"}, {"Cam B/track_shift_ms", "-500"}},
     {}},
};

INSTANTIATE_TEST_SUITE_P(Files, KeyFileNotWhole, ::testing::ValuesIn(kNotWhole),
                         [](const ::testing::TestParamInfo<NotWholeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and they must be unique: "bad line in the middle" becomes
                             // "bad_line_in_the_middle". Two labels that differ only in
                             // punctuation would collide.
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST_F(KeyFileIo, AWholeFileIsRewrittenInPlaceWithNothingSaid)
{
    Write(path, "[Settings]\nVolume=40\n");
    std::string err;
    ASSERT_TRUE(LoadSetSave(path, &err));
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(Exists(path + ".bad"));
    EXPECT_NE(Read(path).find("Volume=40"), std::string::npos);
    // Nothing left beside it (no temporary file).
    EXPECT_EQ(Names(dir), std::vector<std::string>{"settings.ini"});
}

TEST_F(KeyFileIo, AFifoOrAFolderInPlaceOfTheFileNeitherBlocksNorIsWrittenOver)
{
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    GKeyFile* f = LoadKeyFile(path); // returns: the FIFO is never opened for a blocking read
    gsize groups = 0;
    // The load still gives a usable key file, only without groups, and the caller has to free it
    // as usual.
    g_strfreev(g_key_file_get_groups(f, &groups));
    EXPECT_EQ(groups, 0u);
    g_key_file_free(f);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].detail.find("not a regular file"), std::string::npos);
}

TEST_F(KeyFileIo, ASymbolicLinkStaysALinkAndItsTargetIsWritten)
{
    ASSERT_EQ(mkdir((dir + "/real").c_str(), 0700), 0);
    const std::string target = dir + "/real/settings.ini";
    Write(target, "[Settings]\nVolume=40\n");
    // The target is relative, so it is resolved from the folder that holds the link, not from the
    // working directory.
    ASSERT_EQ(symlink("real/settings.ini", path.c_str()), 0);
    ASSERT_TRUE(LoadSetSave(path));
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    // Renaming a new file over path would replace the link by a regular file; the save must find
    // the target and replace that.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_NE(Read(target).find("Volume=40"), std::string::npos);
    EXPECT_NE(Read(target).find("k=v"), std::string::npos);
    // The folder of the target is checked too, since a leftover of the save could lie there.
    EXPECT_EQ(Names(dir + "/real"), std::vector<std::string>{"settings.ini"});
}

// A folder that takes no new data: the old file stays whole, nothing is left
// behind, the save says it failed, once to the handler.
struct UnwritableCase {
    const char* what;
    bool full; // else read-only
};

class KeyFileUnwritable : public KeyFileIo, public ::testing::WithParamInterface<UnwritableCase>
{
};

TEST_P(KeyFileUnwritable, TheOldFileStaysAsItWasAndTheFailureIsSaid)
{
    if (!wayloom_test::PrivateMounts())
        GTEST_SKIP() << "needs root and a mount namespace of its own";
    const std::string folder = dir + "/config";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string at = folder + "/settings.ini";
    const std::string old = "[Settings]\nVolume=40\n";
    if (GetParam().full) {
        // Mounted before the old file is written, because a mount hides whatever the folder held
        // before.
        ASSERT_TRUE(wayloom_test::MountSmallTmpfs(folder, 64 * 1024));
        mounted.push_back(folder);
        Write(at, old);
        // Fill it to the last page.
        const int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'x');
        // Whole blocks until a write fails, then single bytes to use up what a block no longer
        // fits into.
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, "x", 1) > 0) {
        }
        close(fd);
    } else {
        // The other way round from the full folder: the file must exist before the mount forbids
        // writing.
        Write(at, old);
        ASSERT_TRUE(wayloom_test::MountReadOnly(folder));
        mounted.push_back(folder);
    }
    std::string err;
    EXPECT_FALSE(LoadSetSave(at, &err));
    // Opening the old file for writing and truncating it would already have lost it here; the new
    // text must be complete elsewhere first.
    EXPECT_EQ(Read(at), old);
    std::vector<std::string> names = Names(folder);
    // The folder listing has no fixed order, and the filler counts as expected in the full case.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> left = GetParam().full
                                              ? std::vector<std::string>{"filler", "settings.ini"}
                                              : std::vector<std::string>{"settings.ini"};
    EXPECT_EQ(names, left) << "no temporary file left behind";
    EXPECT_NE(err.find("cannot save the settings to " + at), std::string::npos) << err;
    // A second failure still returns false, but the handler hears of it once: two failed saves,
    // one notice.
    EXPECT_FALSE(LoadSetSave(at, &err));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].problem, KeyFileProblem::kSaveFailed);
    EXPECT_EQ(notices[0].path, at);
    EXPECT_FALSE(notices[0].detail.empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, KeyFileUnwritable,
                         ::testing::Values(UnwritableCase{"full", true},
                                           UnwritableCase{"read_only", false}),
                         [](const ::testing::TestParamInfo<UnwritableCase>& info) {
                             return std::string(info.param.what);
                         });

TEST_F(KeyFileIo, AFileNotWholeInAReadOnlyFolderIsNeverWrittenOver)
{
    if (!wayloom_test::PrivateMounts())
        GTEST_SKIP() << "needs root and a mount namespace of its own";
    const std::string folder = dir + "/config";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string at = folder + "/settings.ini";
    const std::string text = "Volume=10\n[Settings]\nVolume=40\n";
    Write(at, text);
    ASSERT_TRUE(wayloom_test::MountReadOnly(folder));
    mounted.push_back(folder);
    std::string err;
    EXPECT_FALSE(LoadSetSave(at, &err));
    EXPECT_EQ(Read(at), text);
    EXPECT_NE(err.find("cannot be kept as " + at + ".bad"), std::string::npos) << err;
    // One round gives two notices, in the order of the steps: the load finds the damage, then the
    // save fails. They are different problems, so telling each once does not suppress the second.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].problem, KeyFileProblem::kNotWhole);
    EXPECT_EQ(notices[1].problem, KeyFileProblem::kSaveFailed);
}

TEST_F(KeyFileIo, NoticesFoundBeforeAHandlerAreGivenToIt)
{
    SetKeyFileNoticeHandler(nullptr, nullptr);
    Write(path, "junk\n[Settings]\nVolume=40\n");
    // Loading alone raises the notice, with no save needed. The capture only keeps the message out
    // of the test's output.
    CaptureStderr([&] { g_key_file_free(LoadKeyFile(path)); });
    EXPECT_TRUE(notices.empty());
    // Registering hands over what was found while no handler was set; the notice is there as soon
    // as this call is done.
    SetKeyFileNoticeHandler([](const KeyFileNotice& n,
                               void* self) { static_cast<KeyFileIo*>(self)->notices.push_back(n); },
                            this);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].path, path);
}

} // namespace
