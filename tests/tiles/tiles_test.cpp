// Map tiles: sources and their list, MBTiles files (good and bad), tile
// folders, the disk cache of online tiles, and the service that serves them
// on workers, with online tiles from a server of the test's own.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "tiles/mbtiles.h"
#include "tiles/tile_cache.h"
#include "tiles/tile_fetch.h"
#include "tiles/tile_service.h"
#include "tiles/tile_source.h"
#include "tests/support/tile_colours.h"
#include "tests/tiles/tile_test_support.h"

namespace
{
using tile_test::Ask;
using tile_test::BeijingTile;
using tile_test::RemoveTree;
using tile_test::TempDir;
using tile_test::TileFixture;

// The channels are ints rather than bytes, so -1 fits in them and {-1,-1,-1} can't equal the
// colour of a decoded pixel.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The colours tools/make_mbtiles.py gives the levels used here.
Rgb LevelColour(int z)
{
    const wayloom_test::LevelRgb c = wayloom_test::MbtilesLevelColour(z);
    return Rgb{c.r, c.g, c.b};
}

// The colour in the middle of a tile picture; {-1,-1,-1} when it is none.
Rgb MiddleColour(const std::string& bytes)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    Rgb c{-1, -1, -1};
    // The whole picture goes in with one write. Closing tells the loader that no more bytes will
    // come, and it fails if the picture is incomplete, so the pixbuf is read only after both calls
    // succeed.
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        // The pixbuf belongs to the loader, so the pixel has to be copied out before the loader is
        // released below.
        GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(loader);
        int w = gdk_pixbuf_get_width(p), h = gdk_pixbuf_get_height(p);
        // Rows may be padded, so the row offset uses the rowstride and not width times channels.
        // In a 256 by 256 RGB picture with a rowstride of 768, the middle pixel starts at 128 *
        // 768 + 128 * 3 = 98688.
        const guchar* px = gdk_pixbuf_get_pixels(p) + (h / 2) * gdk_pixbuf_get_rowstride(p) +
                           (w / 2) * gdk_pixbuf_get_n_channels(p);
        c = {px[0], px[1], px[2]};
    }
    g_object_unref(loader);
    return c;
}

// One flat tile for every path from the fixture folder; keeps the last User-Agent.
class LocalTileServer
{
  public:
    // The handler keeps its own copy of cache_control, because it runs long after the
    // constructor's argument is gone. It also keeps a pointer to this object, so the object must
    // stay where it was built.
    explicit LocalTileServer(const std::string& cache_control)
        : server_([this, cache_control](SoupServerMessage* msg, const char* path) {
              {
                  // The server's thread writes the string while the test's thread may read it. The
                  // inner block lets go of the lock before the tile is sent.
                  std::lock_guard<std::mutex> guard(lock_);
                  const char* ua = soup_message_headers_get_one(
                      soup_server_message_get_request_headers(msg), "User-Agent");
                  // A request without this header gives null, which must not be assigned to a
                  // std::string.
                  user_agent_ = ua ? ua : "";
              }
              tile_test::ServeFixtureTile(msg, path, "Cache-Control", cache_control.c_str());
          })
    {
    }
    std::string Template() const { return server_.Template(); }
    int requests() const { return server_.requests(); }
    // Returns a copy made under the lock, so a later request can't change the string while the
    // caller checks it.
    std::string user_agent()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return user_agent_;
    }

  private:
    std::mutex lock_;
    std::string user_agent_;
    // Being last also means that it is built last: the lock and the string exist before a first
    // request can reach the handler.
    tile_test::LocalServer server_; // last: its thread stops before the fields above go
};
} // namespace

// Read answers 1 for a tile found and 0 for no such tile; a negative result, which the bad files
// below provoke, means that reading failed.
TEST(MbtilesFileTest, ReadsTheTileOfEachLevelInTheRowOrderOfTheFormat)
{
    MbtilesFile file;
    std::string error;
    ASSERT_TRUE(file.Open(TileFixture("colours.mbtiles"), &error)) << error;
    for (int z : {3, 8, 11, 16}) {
        int x, y;
        BeijingTile(z, &x, &y);
        std::string data;
        ASSERT_EQ(file.Read(z, x, y, &data, &error), 1) << z << " " << error;
        EXPECT_EQ(TileMimeType(data), "image/png");
        EXPECT_EQ(MiddleColour(data), LevelColour(z)) << z;
        // The same tile as the folder holds it (rows from the north there).
        gchar* plain = nullptr;
        gsize length = 0;
        std::string path = TileFixture("colours/") + std::to_string(z) + "/" + std::to_string(x) +
                           "/" + std::to_string(y) + ".png";
        ASSERT_TRUE(g_file_get_contents(path.c_str(), &plain, &length, nullptr)) << path;
        // MBTiles counts rows from the south while callers count from the north, so Read has to
        // flip y: at level 11, y 775 is stored as row 2047 - 775 = 1272. Comparing whole files
        // byte for byte shows that the flip lands on the right tile.
        EXPECT_EQ(data, std::string(plain, length));
        g_free(plain);
    }
    // Rows counted from the north: the mirrored row of level 11 lies far
    // outside the region the file holds.
    int x, y;
    BeijingTile(11, &x, &y);
    std::string data;
    // A reader that forgot the flip would miss the tiles in the loop above and find one here
    // instead.
    EXPECT_EQ(file.Read(11, x, (1 << 11) - 1 - y, &data, &error), 0);
    EXPECT_EQ(file.Read(11, x + 50, y, &data, &error), 0);
    // Addresses that can't exist are plain misses, not failures. Level 40 has more columns than an
    // int can count, and level 2 has only columns 0 to 3, so column 5 is outside.
    EXPECT_EQ(file.Read(40, 0, 0, &data, &error), 0);
    EXPECT_EQ(file.Read(2, 5, 0, &data, &error), 0);
}

// One bad file: name becomes the test's suffix, file is looked up among the fixtures, and says is
// text that the error message must contain.
struct BadFileCase {
    const char* name;
    const char* file;
    const char* says;
};

class BadMbtilesTest : public ::testing::TestWithParam<BadFileCase>
{
};

// Each file goes first through MbtilesFile directly and then through TileService. The failure has
// to reach the caller on both ways, with the path in the message.
TEST_P(BadMbtilesTest, NamesTheFileAndNeverCrashes)
{
    std::string path = TileFixture(GetParam().file);
    MbtilesFile file;
    std::string error;
    bool opened = file.Open(path, &error);
    if (opened) {
        // A truncated file may open: its pages beyond the cut fail on reading.
        int failed = 0;
        std::string data;
        // Each level reads a block of 9 by 9 tiles around Beijing, and the search ends after the
        // first level with a failure. SQLite reads pages as it needs them, so the cut shows only
        // when a lookup reaches a page behind it.
        for (int z = 3; z <= 12 && !failed; ++z) {
            int x, y;
            BeijingTile(z, &x, &y);
            for (int dx = -4; dx <= 4; ++dx)
                for (int dy = -4; dy <= 4; ++dy)
                    if (file.Read(z, x + dx, y + dy, &data, &error) < 0)
                        ++failed;
        }
        EXPECT_GT(failed, 0);
    }
    // The message is checked on both ways here: it comes from Open when that fails, and otherwise
    // from a Read that failed.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;

    TileService service;
    TileSource source;
    source.url = path;
    service.SetSource(source);
    int x, y;
    BeijingTile(3, &x, &y);
    bool any_failed = false;
    for (int z = 3; z <= 12; ++z) {
        BeijingTile(z, &x, &y);
        // Asks for nine tiles along a diagonal of each level. The |= doesn't short-circuit, so the
        // service has to survive all 90 requests, including those after the first failure.
        for (int d = -4; d <= 4; ++d)
            any_failed |= !Ask(service, z, x + d, y + d).ok;
    }
    EXPECT_TRUE(any_failed);
    // This must be an ASSERT: the next line takes the first entry, which an empty list doesn't
    // have.
    ASSERT_FALSE(service.Reported().empty());
    EXPECT_NE(service.Reported()[0].find(path), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadMbtilesTest,
    ::testing::Values(BadFileCase{"NotSqlite", "not-sqlite.mbtiles", "not an MBTiles file"},
                      BadFileCase{"NoTilesTable", "no-tiles.mbtiles", "no tiles table"},
                      BadFileCase{"Truncated", "truncated.mbtiles", ""},
                      BadFileCase{"Missing", "missing.mbtiles", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the text rules for sources: how a url decides the kind, how a tile address becomes a file
// path or a URL, and how a request path is parsed back into numbers.
TEST(TileSourceTest, KindsTemplatesAndPaths)
{
    std::string dir = TileFixture("colours");
    struct Case {
        std::string url;
        TileSourceKind kind;
    } cases[] = {
        {"", TileSourceKind::Outline},
        {"https://tile.example.org/{z}/{x}/{y}.png", TileSourceKind::Online},
        {"HTTP://tile.example.org/{z}/{x}/{y}.png", TileSourceKind::Online},
        {TileFixture("colours.mbtiles"), TileSourceKind::MBTiles},
        {"/nowhere/region.mbtiles", TileSourceKind::MBTiles},
        {dir, TileSourceKind::Folder},
        {"file://" + dir + "/{z}/{x}/{y}.png", TileSourceKind::Folder},
        {"tiles/{z}/{x}/{y}.png", TileSourceKind::Page},
    };
    for (const Case& c : cases) {
        TileSource s;
        s.url = c.url;
        EXPECT_EQ(static_cast<int>(KindOfTileSource(s)), static_cast<int>(c.kind)) << c.url;
    }
    EXPECT_EQ(FolderTilePath(dir, 11, 1686, 775), dir + "/11/1686/775.png");
    EXPECT_EQ(FolderTilePath(dir + "/", 3, 6, 3), dir + "/3/6/3.png");
    EXPECT_EQ(FolderTilePath("file:///srv/my%20tiles/{z}/{y}/{x}.png", 1, 2, 3),
              "/srv/my tiles/1/3/2.png");
    // {s} is replaced by one letter of the given list. For x 1 and y 1 the expected c is the
    // letter at index (1 + 1) % 3 = 2.
    EXPECT_EQ(FillTileTemplate("https://{s}.t.org/{z}/{x}/{y}.png", "abc", 5, 1, 1),
              "https://c.t.org/5/1/1.png");

    // A query and a file extension are ignored, but the leading slash and all three numbers are
    // required. Level 3 has columns 0 to 7, so 7 passes and 8 doesn't; level 31 is refused
    // although 0/0 exists at every level.
    struct PathCase {
        const char* path;
        bool ok;
        int z, x, y;
    } paths[] = {{"/11/1686/775", true, 11, 1686, 775},
                 {"/0/0/0?s=3", true, 0, 0, 0},
                 {"/3/7/7.png", true, 3, 7, 7},
                 {"/3/8/0", false, 0, 0, 0},
                 {"/3/-1/0", false, 0, 0, 0},
                 {"/3/1", false, 0, 0, 0},
                 {"3/1/1", false, 0, 0, 0},
                 {"/31/0/0", false, 0, 0, 0},
                 {"/a/b/c", false, 0, 0, 0}};
    for (const PathCase& p : paths) {
        // Starting from -1 makes the /0/0/0 case meaningful: a parser that returned true without
        // writing its results would fail the comparison.
        int z = -1, x = -1, y = -1;
        EXPECT_EQ(TileService::ParseTilePath(p.path, &z, &x, &y), p.ok) << p.path;
        if (p.ok) {
            EXPECT_EQ((std::vector<int>{z, x, y}), (std::vector<int>{p.z, p.x, p.y})) << p.path;
        }
    }
}

TEST(TileSourceTest, ReadsTheListAndTheLibrarysOwnSetting)
{
    std::string dir = TempDir();
    std::string ini = dir + "/maps.ini";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the list is loaded from it.
    std::ofstream(ini)
        << "# tile sources\n"
           "[Street]\nurl=https://tile.example.org/{z}/{x}/{y}.png\nattribution=&copy; Example\n"
           "max_zoom=18\n\n"
           "[Region]\nurl=/data/region.mbtiles\n\n"
           "[Broken]\nattribution=no url here\n";
    std::string error;
    std::vector<TileSource> list = LoadTileSources(ini, &error);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Street");
    EXPECT_EQ(list[0].attribution, "&copy; Example");
    EXPECT_EQ(list[0].max_zoom, 18);
    EXPECT_EQ(list[1].name, "Region");
    // [Region] sets no max_zoom, so this is the default.
    EXPECT_EQ(list[1].max_zoom, 19);
    // A section without a url is left out and named in the message, while the sections around it
    // still load.
    EXPECT_NE(error.find("[Broken] has no url"), std::string::npos) << error;

    // The message about [Broken] is still in the string and has to go first, since a list file
    // that doesn't exist is expected to add no message.
    error.clear();
    EXPECT_TRUE(LoadTileSources(dir + "/none.ini", &error).empty());
    EXPECT_EQ(error, "");
    std::ofstream(ini) << "this is [not a key file\n";
    EXPECT_TRUE(LoadTileSources(ini, &error).empty());
    EXPECT_NE(error.find(ini), std::string::npos);
    RemoveTree(dir);

    gchar* text = nullptr;
    ASSERT_TRUE(
        g_file_get_contents(WAYLOOM_SOURCE_DIR "/map/res/getscript.htm", &text, nullptr, nullptr));
    TileSource page;
    // The parser gets the text of the whole page and picks the setting out of it. The text is
    // freed before page is checked, so page must hold its own copies.
    ASSERT_TRUE(ParseDeploymentSetting(text, &page));
    g_free(text);
    EXPECT_EQ(page.url, "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    EXPECT_EQ(page.max_zoom, 19);
    EXPECT_NE(page.attribution.find("<a href=\"https://www.openstreetmap.org/copyright\">"),
              std::string::npos);
    EXPECT_FALSE(ParseDeploymentSetting("var x = 1;", &page));
}

// Times are plain numbers passed in by the test, so expiry and order of use can be checked without
// waiting.
TEST(TileCacheTest, KeepsTilesUntilTheyExpireAndTheLeastRecentlyUsedGoFirst)
{
    std::string dir = TempDir();
    std::string path = dir + "/wayloom/tiles/cache.sqlite";
    std::string tile(1000, 'x');
    {
        TileCache cache;
        std::string error;
        // Nothing here makes the folders wayloom/tiles, so Open has to create them.
        ASSERT_TRUE(cache.Open(path, 10000, &error)) << error;
        // Nine tiles of 1000 bytes, stored at times 100 to 108, all expiring at 1000.
        for (int i = 0; i < 9; ++i)
            cache.Store("u" + std::to_string(i), tile, "image/png", 100 + i, 1000);
        std::string data, mime;
        bool fresh = false;
        ASSERT_TRUE(cache.Lookup("u0", 200, &data, &mime, &fresh)); // u0 used last now
        EXPECT_TRUE(fresh);
        EXPECT_EQ(data, tile);
        EXPECT_EQ(mime, "image/png");
        // At the very second of expiry the tile is no longer fresh, yet it is still handed out.
        // The caller can tell the two apart by the flag.
        ASSERT_TRUE(cache.Lookup("u1", 1000, &data, &mime, &fresh));
        EXPECT_FALSE(fresh);
        EXPECT_EQ(cache.TotalBytes(), 9000);
        // Two more outgrow the cap of 10 000: the least recently used go, down to 9 000.
        cache.Store("u9", tile, "image/png", 1001, 5000);
        cache.Store("u10", tile, "image/png", 1002, 5000);
        EXPECT_LE(cache.TotalBytes(), 9000);
        // The lookups moved u0 to time 200 and u1 to 1000, which leaves u2, last used at 102, as
        // the oldest. Dropping by time of storing would have removed u0 first.
        EXPECT_FALSE(cache.Lookup("u2", 1003, &data, &mime, &fresh));
        EXPECT_TRUE(cache.Lookup("u0", 1003, &data, &mime, &fresh));
        EXPECT_TRUE(cache.Lookup("u10", 1003, &data, &mime, &fresh));
    }
    // Kept across runs.
    TileCache again;
    std::string error, data, mime;
    bool fresh = false;
    ASSERT_TRUE(again.Open(path, 10000, &error)) << error;
    EXPECT_TRUE(again.Lookup("u10", 1004, &data, &mime, &fresh));
    EXPECT_TRUE(fresh);
    // A file that is not a cache is refused, never overwritten.
    std::ofstream(dir + "/bad.sqlite") << std::string(4096, 'z');
    TileCache bad;
    EXPECT_FALSE(bad.Open(dir + "/bad.sqlite", 10000, &error));
    EXPECT_NE(error.find("bad.sqlite"), std::string::npos);
    RemoveTree(dir);
}

TEST(TileServiceTest, ServesMbtilesAndFoldersAndHolesAsTransparentTiles)
{
    // Both kinds of local source hold the same tiles and must give the same answers.
    for (std::string url : {TileFixture("colours.mbtiles"), TileFixture("colours")}) {
        TileService service;
        TileSource source;
        source.url = url;
        service.SetSource(source);
        for (int z : {3, 11, 16}) {
            int x, y;
            BeijingTile(z, &x, &y);
            TileReply r = Ask(service, z, x, y);
            ASSERT_TRUE(r.ok) << url << " " << r.error;
            EXPECT_EQ(r.mime, "image/png");
            EXPECT_EQ(MiddleColour(r.data), LevelColour(z)) << url << " " << z;
        }
        // A tile missing from a readable source is a normal answer: the reply is ok, carries the
        // transparent picture, and nothing is reported.
        TileReply hole = Ask(service, 11, 0, 0);
        ASSERT_TRUE(hole.ok) << hole.error;
        EXPECT_EQ(hole.data, EmptyTilePng());
        EXPECT_TRUE(service.Reported().empty());
    }
    TileService service;
    TileSource folder;
    // When the folder itself is missing, the reply is an error naming it and not a transparent
    // tile, so a wrong path doesn't look like an empty map.
    folder.url = "/nowhere/tiles";
    service.SetSource(folder);
    TileReply r = Ask(service, 3, 1, 1);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("/nowhere/tiles"), std::string::npos) << r.error;
}

TEST(TileServiceTest,
     OnlineTilesAreFetchedOnceWithOurUserAgentAndServedFromTheCacheWhenTheServiceIsGone)
{
    std::string dir = TempDir();
    std::string cache = dir + "/wayloom/tiles/cache.sqlite";
    int x, y;
    BeijingTile(11, &x, &y);
    // Declared outside the block because the second run has to ask for the same URLs after the
    // server has gone.
    std::string url_template;
    {
        LocalTileServer server("max-age=60");
        ASSERT_GT(server.requests(), -1);
        url_template = server.Template();
        // Declared after the server and so destroyed before it: the service is gone by the time
        // the server stops.
        TileService service;
        TileSource source;
        source.url = url_template;
        service.SetSource(source);
        service.SetCache(cache, kDefaultTileCacheBytes);
        TileReply first = Ask(service, 11, x, y);
        ASSERT_TRUE(first.ok) << first.error;
        EXPECT_EQ(MiddleColour(first.data), LevelColour(11));
        EXPECT_EQ(server.requests(), 1);
        // rfind with position 0 looks only at the start of the string, so this checks for a
        // prefix.
        EXPECT_EQ(server.user_agent().rfind("Wayloom/", 0), 0u) << server.user_agent();
        // Kept at least 7 days although the service says a minute: asked again, not fetched.
        TileReply second = Ask(service, 11, x, y);
        ASSERT_TRUE(second.ok);
        EXPECT_EQ(second.data, first.data);
        EXPECT_EQ(server.requests(), 1);
        // A tile the service does not have is an error, reported once.
        EXPECT_FALSE(Ask(service, 11, 0, 0).ok);
        EXPECT_EQ(service.Reported().size(), 1u);
    }
    // Another run, the service gone: the cached tile still shows, others fail.
    TileService service;
    TileSource source;
    source.url = url_template;
    service.SetSource(source);
    service.SetCache(cache, kDefaultTileCacheBytes);
    TileReply cached = Ask(service, 11, x, y);
    ASSERT_TRUE(cached.ok) << cached.error;
    EXPECT_EQ(MiddleColour(cached.data), LevelColour(11));
    // The neighbouring tile was never fetched, so the cache can't help and the request goes to the
    // stopped server. The message has to name the host.
    TileReply other = Ask(service, 11, x + 1, y);
    EXPECT_FALSE(other.ok);
    EXPECT_NE(other.error.find("127.0.0.1"), std::string::npos) << other.error;
    RemoveTree(dir);
}
