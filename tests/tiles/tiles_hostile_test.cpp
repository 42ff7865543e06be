// Tile sources as outside input: whatever a tile folder, an MBTiles file, a
// tile service or the cache folder holds, a request is answered (with an
// error that names the file where there is no tile), within its time limit,
// without reading more than a tile may be, and the service's end waits for
// nothing that hangs.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/tiles/tile_test_support.h"
#include "tiles/mbtiles.h"
#include "tiles/tile_cache.h"
#include "tiles/tile_service.h"
#include "tiles/tile_source.h"

namespace
{
using tile_test::Ask;
using tile_test::BeijingTile;
using tile_test::RemoveTree;
using tile_test::TempDir;
using tile_test::TileFixture;

// The array holds the 8 signature bytes and a closing NUL, so its size is 9; code that uses it
// passes 8 as the length to leave the NUL out.
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// A file that is missing or cannot be opened gives an empty string, not an error. Tests that
// compare pictures therefore first assert that the fixture is not empty, or two empty strings
// could match.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// An existing file is emptied and filled again under the same inode, and a link is followed. The
// temporary stream closes at the end of the statement, so the bytes are in the file on return; a
// failed write is not reported.
void Write(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// lstat looks at the entry itself, so a link that leads nowhere still counts as existing.
bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A file of `bytes` bytes that starts as a PNG does, the rest a hole.
void WriteLargeTile(const std::string& path, off_t bytes)
{
    Write(path, std::string(kPngSignature, 8));
    // truncate lengthens the file with zero bytes that take no disk space. A failed ASSERT here
    // leaves only this helper, and the calling test goes on.
    ASSERT_EQ(truncate(path.c_str(), bytes), 0) << path;
}

// Ends the service on another thread: true when it ended in `seconds`.
bool EndsPromptly(std::unique_ptr<TileService> service, int seconds)
{
    // The promise is shared because the thread may outlive this call: after a timeout the function
    // returns while the thread still waits for the service's end.
    auto ended = std::make_shared<std::promise<void>>();
    auto done = ended->get_future();
    // The thread is detached, since joining it would hang the test on just the fault it looks for.
    // The lambda is mutable so that it can reset the pointer it owns, and the promise is set only
    // once the destructor has returned.
    std::thread([ended, s = std::move(service)]() mutable {
        s.reset();
        ended->set_value();
    }).detach();
    return done.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready;
}

// ---------------------------------------------------------------- tile folders

struct FolderCase {
    // It becomes the test's name suffix, so it may hold only letters and digits and must differ
    // from the other cases' names.
    const char* name;
    // Puts something in place of the tile at `tile` (folder/3/x/y.png); the
    // folder `outside` lies beside the tile folder.
    void (*make)(const std::string& tile, const std::string& outside, const std::string& good);
    bool ok;          // answered with a picture
    const char* says; // in the error, which names the tile's file; "" when ok
    bool hole;        // the transparent tile
};

class TileFolderHostileTest : public ::testing::TestWithParam<FolderCase>
{
};

// One hostile entry takes the place of a real tile, and the service is asked for it and then for a
// plain neighbour. The second answer shows that the first request left no worker or lock stuck.
TEST_P(TileFolderHostileTest, EachEntryIsAnsweredAndNothingOutsideTheFolderIsRead)
{
    std::string dir = TempDir();
    std::string folder = dir + "/tiles", outside = dir + "/outside";
    int x, y;
    // At zoom 3 the map is 8 tiles wide: (116.404 + 180) / 360 * 8 is 6.58, so x is 6, and the row
    // works out at 3.03, so y is 3.
    BeijingTile(3, &x, &y);
    std::string column = folder + "/3/" + std::to_string(x);
    ASSERT_EQ(g_mkdir_with_parents(column.c_str(), 0755), 0);
    ASSERT_EQ(g_mkdir_with_parents(outside.c_str(), 0755), 0);
    std::string good =
        ReadAll(TileFixture("colours/3/") + std::to_string(x) + "/" + std::to_string(y) + ".png");
    ASSERT_FALSE(good.empty());
    // A neighbour in the next column, a plain tile, asked after the hostile one.
    std::string next_column = folder + "/3/" + std::to_string(x + 1);
    ASSERT_EQ(g_mkdir_with_parents(next_column.c_str(), 0755), 0);
    Write(next_column + "/" + std::to_string(y) + ".png", good);
    std::string tile = column + "/" + std::to_string(y) + ".png";
    // This runs once the column folder exists and before the service sees the folder. An ASSERT
    // that fails inside it leaves the lambda alone, not this test.
    GetParam().make(tile, outside, good);

    // Held by pointer so that EndsPromptly can take it over and time its destruction.
    auto service = std::make_unique<TileService>();
    TileSource source;
    source.url = folder;
    service->SetSource(source);
    TileReply reply = Ask(*service, 3, x, y);
    EXPECT_EQ(reply.ok, GetParam().ok) << reply.error;
    if (GetParam().ok) {
        // A missing tile is answered as ok with the transparent picture, so ok alone cannot tell
        // it from a real tile; the comparison does, in both directions.
        EXPECT_EQ(reply.data == EmptyTilePng(), GetParam().hole);
        EXPECT_EQ(reply.mime, "image/png");
    } else {
        // The error has to name the path as asked for in the tile folder, even where the entry is
        // a link that leads elsewhere.
        EXPECT_NE(reply.error.find(tile), std::string::npos) << reply.error;
        EXPECT_NE(reply.error.find(GetParam().says), std::string::npos) << reply.error;
        EXPECT_TRUE(reply.data.empty());
    }
    // The next request is not held up behind it.
    TileReply next = Ask(*service, 3, x + 1, y);
    EXPECT_TRUE(next.ok) << next.error;
    EXPECT_EQ(next.data, good);
    // The service ends before the folder is removed, so in a passing run it no longer uses the
    // files that RemoveTree deletes.
    EXPECT_TRUE(EndsPromptly(std::move(service), 10));
    RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TileFolderHostileTest,
    ::testing::Values(
        FolderCase{"Fifo",
                   [](const std::string& tile, const std::string&, const std::string&) {
                       // A plain open for reading blocks on a FIFO until a writer comes, and here
                       // none does, so a service that opens it that way would never answer.
                       ASSERT_EQ(mkfifo(tile.c_str(), 0644), 0);
                   },
                   false, "not a regular file", false},
        FolderCase{"LinkToDevZero",
                   [](const std::string& tile, const std::string&, const std::string&) {
                       // The device gives zeros without end and has no length to check beforehand,
                       // so the kind of file has to be looked at, not just its size.
                       ASSERT_EQ(symlink("/dev/zero", tile.c_str()), 0);
                   },
                   false, "not a regular file", false},
        FolderCase{
            "LinkOutOfTheFolder",
            [](const std::string& tile, const std::string& outside, const std::string& good) {
                // The file outside is a good picture, so the only ground for refusing it is where
                // it lies.
                Write(outside + "/secret.png", good);
                ASSERT_EQ(symlink((outside + "/secret.png").c_str(), tile.c_str()), 0);
            },
            false, "lies outside the tile folder", false},
        FolderCase{
            "ColumnLinkedOutOfTheFolder",
            [](const std::string& tile, const std::string& outside, const std::string& good) {
                // The whole column is a link to a folder outside.
                std::string column = tile.substr(0, tile.rfind('/'));
                // The name keeps its slash: ".../3/6/3.png" splits into the column ".../3/6" and
                // the name "/3.png".
                std::string name = tile.substr(tile.rfind('/'));
                // The real column is moved away first, since symlink fails when the name is taken.
                // The tile's last path part is then an ordinary file, and only resolving the
                // folders above it shows that it lies outside.
                ASSERT_EQ(std::rename(column.c_str(), (outside + "/column").c_str()), 0);
                Write(outside + "/column" + name, good);
                ASSERT_EQ(symlink((outside + "/column").c_str(), column.c_str()), 0);
            },
            false, "lies outside the tile folder", false},
        FolderCase{"LargerThanATileMayBe",
                   [](const std::string& tile, const std::string&, const std::string&) {
                       // 5 << 20 is 5242880 bytes. The case holds only while that is more than the
                       // largest tile the service accepts.
                       WriteLargeTile(tile, (5 << 20));
                   },
                   false, "too large", false},
        FolderCase{"LinkInsideTheFolder",
                   [](const std::string& tile, const std::string&, const std::string& good) {
                       // The link's target is relative, so it resolves from the link's own folder
                       // to the copy beside it. It shows that links are not refused as such, only
                       // those that lead out.
                       std::string other = tile.substr(0, tile.rfind('/')) + "/copy.png";
                       Write(other, good);
                       ASSERT_EQ(symlink("copy.png", tile.c_str()), 0);
                   },
                   true, "", false},
        FolderCase{"Missing", [](const std::string&, const std::string&, const std::string&) {},
                   true, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- MBTiles files

void Sql(sqlite3* db, const std::string& sql)
{
    char* message = nullptr;
    // sqlite3_exec runs several statements separated by semicolons, which callers rely on. The
    // message is null on success, and streaming a null char pointer is undefined, hence the empty
    // string.
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << sql << ": " << (message ? message : "");
    sqlite3_free(message);
}

// An MBTiles file made by `sql`, which may use ?1 for the bytes of a good tile.
std::string MakeMbtiles(const std::string& path, const std::string& sql, const std::string& good)
{
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The metadata table is made first, so a case's SQL must not create it again.
    Sql(db, "CREATE TABLE metadata (name TEXT, value TEXT)");
    sqlite3_stmt* put = nullptr;
    const char* rest = sql.c_str();
    // One statement at a time, each given the tile.
    while (*rest) {
        const char* tail = nullptr;
        // prepare compiles only the first statement and points tail past it. sqlite3_exec would
        // run them together but cannot bind the tile's bytes.
        EXPECT_EQ(sqlite3_prepare_v2(db, rest, -1, &put, &tail), SQLITE_OK)
            << rest << ": " << sqlite3_errmsg(db);
        // There is no statement after an SQL error or when only blanks remain. Without the break,
        // an error could keep the loop at the same text for good.
        if (!put)
            break;
        // SQLITE_STATIC makes SQLite use the bytes where they are, without a copy; good outlives
        // the statement, which is finalized in the same round.
        if (sqlite3_bind_parameter_count(put) > 0)
            sqlite3_bind_blob(put, 1, good.data(), static_cast<int>(good.size()), SQLITE_STATIC);
        // The statements must yield no rows: a SELECT that finds one would give SQLITE_ROW and
        // fail here.
        EXPECT_EQ(sqlite3_step(put), SQLITE_DONE) << rest << ": " << sqlite3_errmsg(db);
        // Finalizing comes before closing, because sqlite3_close refuses with SQLITE_BUSY while a
        // statement is open.
        sqlite3_finalize(put);
        rest = tail;
    }
    sqlite3_close(db);
    return path;
}

struct MbtilesCase {
    const char* name;
    // Rows from the south count the other way: with 8 rows at zoom 3, row 3 from the north is 8 -
    // 1 - 3 = 4. The SQL stores row 4 while the tests call Read with 3.
    const char* sql; // the tile asked for is 3/6/4 in rows from the south (3/6/3 from the north)
    int opens;       // 1 when Open succeeds
    // In these tests 1 is a tile found, 0 no such tile, -1 a tile refused and -2 a query stopped
    // for taking too long. It has no meaning where opens is 0.
    int read;        // Read's answer when it opens
    const char* says;
};

class MbtilesHostileTest : public ::testing::TestWithParam<MbtilesCase>
{
};

// The file is tried twice: directly through MbtilesFile, where the exact result codes show, and
// then through the service, where only ok and the error's text do.
TEST_P(MbtilesHostileTest, EveryQueryEndsAndNoTileLargerThanTheCapIsLoaded)
{
    std::string dir = TempDir();
    std::string good = ReadAll(TileFixture("colours/3/6/3.png"));
    ASSERT_FALSE(good.empty());
    std::string path = MakeMbtiles(dir + "/hostile.mbtiles", GetParam().sql, good);
    MbtilesFile file;
    std::string error, data;
    bool opened = file.Open(path, &error);
    EXPECT_EQ(opened, GetParam().opens == 1) << error;
    if (opened) {
        EXPECT_EQ(file.Read(3, 6, 3, &data, &error), GetParam().read) << error;
        if (GetParam().read == 1) {
            EXPECT_EQ(data, good);
        } else {
            // A refused tile must not be left in data either, not even in part beyond the cap.
            EXPECT_LE(data.size(), kMaxTileBytes);
        }
    }
    // Open and Read write to the same string, so this checks whichever of them failed: the error
    // must give both the file's path and the reason.
    if (GetParam().read != 1 || !opened) {
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    }

    // Through the service: answered, and asked again answered at once.
    auto service = std::make_unique<TileService>();
    TileSource source;
    source.url = path;
    service->SetSource(source);
    // The second round shows that a failure, such as a query that was cut off, does not leave the
    // service unable to answer for the same tile.
    for (int i = 0; i < 2; ++i) {
        TileReply reply = Ask(*service, 3, 6, 3);
        EXPECT_EQ(reply.ok, GetParam().read == 1 && opened) << reply.error;
        if (!reply.ok) {
            EXPECT_NE(reply.error.find(GetParam().says), std::string::npos) << reply.error;
        }
    }
    EXPECT_TRUE(EndsPromptly(std::move(service), 10));
    RemoveTree(dir);
}

// The endless views never match column 6, so a search cannot stop early: the recursive one starts
// at column 1000, and the other joins 1000 * 1000 * 1000 rows whose smallest column is 1 + 1 + 1 +
// 99 = 102. The zeroblob of 900000000 bytes stays below SQLite's default limit of 1000000000, so
// SQLite itself would build it and the refusal has to come from the reader.
INSTANTIATE_TEST_SUITE_P(
    Files, MbtilesHostileTest,
    ::testing::Values(
        MbtilesCase{"RecursiveView",
                    "CREATE VIEW tiles AS WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
                    "FROM n) SELECT 3 AS zoom_level, i + 1000 AS tile_column, 4 AS tile_row, "
                    "x'00' AS tile_data FROM n",
                    0, 0, "recursive"},
        MbtilesCase{
            "ViewWithoutEnd",
            // Not recursive, but a billion rows to look through.
            "CREATE TABLE n (i INTEGER);"
            "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c LIMIT 1000) "
            "INSERT INTO n SELECT i FROM c;"
            "CREATE VIEW tiles AS SELECT 3 AS zoom_level, a.i + b.i + c.i + 99 AS tile_column, "
            "4 AS tile_row, x'00' AS tile_data FROM n a, n b, n c",
            1, -2, "took longer than"},
        MbtilesCase{"ZeroblobOfNineHundredMegabytes",
                    "CREATE VIEW tiles AS SELECT 3 AS zoom_level, 6 AS tile_column, 4 AS "
                    "tile_row, zeroblob(900000000) AS tile_data",
                    1, -1, "more than a tile may have"},
        MbtilesCase{
            "TileOfFiveMegabytes",
            "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row "
            "INTEGER, tile_data BLOB);"
            "INSERT INTO tiles VALUES (3, 6, 4, CAST(?1 || zeroblob(5 * 1024 * 1024) AS BLOB))",
            1, -1, "more than a tile may have"},
        MbtilesCase{"TileAsText",
                    "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row "
                    "INTEGER, tile_data BLOB);"
                    "INSERT INTO tiles VALUES (3, 6, 4, 'not a picture')",
                    1, -1, "not a picture"},
        // The layout of files whose repeated tiles are stored once: a view over tables.
        MbtilesCase{"ViewOverTables",
                    "CREATE TABLE map (zoom_level INTEGER, tile_column INTEGER, tile_row "
                    "INTEGER, tile_id TEXT);"
                    "CREATE TABLE images (tile_id TEXT, tile_data BLOB);"
                    "INSERT INTO map VALUES (3, 6, 4, 'a');"
                    "INSERT INTO images VALUES ('a', ?1);"
                    "CREATE VIEW tiles AS SELECT zoom_level, tile_column, tile_row, tile_data "
                    "FROM map JOIN images ON images.tile_id = map.tile_id",
                    1, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MbtilesRewrittenTest, TilesStillInTheWriteAheadLogAreSeen)
{
    std::string dir = TempDir();
    std::string path = dir + "/live.mbtiles";
    std::string good = ReadAll(TileFixture("colours/3/6/3.png"));
    // A writer that keeps its log: the tile is in the log alone.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
    // With automatic checkpoints off, SQLite does not move pages from the log to the main file
    // while the writer stays open. A reader that looks at the main file alone would miss them.
    Sql(writer, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, tile_row INTEGER, "
                "tile_data BLOB)");
    MbtilesFile file;
    std::string error, data;
    ASSERT_TRUE(file.Open(path, &error)) << error;
    // The reader is open and has already found nothing before the tile is inserted, so the later
    // read also shows that it does not hold on to an old view or a remembered miss.
    EXPECT_EQ(file.Read(3, 6, 3, &data, &error), 0) << error;
    sqlite3_stmt* put = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(writer, "INSERT INTO tiles VALUES (3, 6, 4, ?1)", -1, &put, nullptr),
        SQLITE_OK);
    sqlite3_bind_blob(put, 1, good.data(), static_cast<int>(good.size()), SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(put), SQLITE_DONE);
    sqlite3_finalize(put);
    // This guards the test's own premise: without a log file beside the database the reads below
    // would prove nothing about the log.
    ASSERT_TRUE(Exists(path + "-wal"));
    EXPECT_EQ(file.Read(3, 6, 3, &data, &error), 1) << error;
    EXPECT_EQ(data, good);
    // A reader opened afresh sees it too.
    MbtilesFile other;
    ASSERT_TRUE(other.Open(path, &error)) << error;
    EXPECT_EQ(other.Read(3, 6, 3, &data, &error), 1) << error;
    // The writer stays open until the reads are done, since the last connection to close copies
    // the log into the main file and deletes it.
    sqlite3_close(writer);
    RemoveTree(dir);
}

// One MbtilesFile stays open while its file gets new contents. Pages, a schema or a prepared
// statement kept from the old file would give the old tile or an error.
TEST(MbtilesRewrittenTest, AFileWrittenOverInPlaceIsReadAsItIsNow)
{
    std::string dir = TempDir();
    std::string good = ReadAll(TileFixture("colours/3/6/3.png"));
    std::string other = ReadAll(TileFixture("colours/4/13/6.png"));
    ASSERT_FALSE(other.empty());
    std::string path = MakeMbtiles(dir + "/region.mbtiles",
                                   "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                                   "tile_row INTEGER, tile_data BLOB);"
                                   "INSERT INTO tiles VALUES (3, 6, 4, ?1)",
                                   good);
    // The new version: another layout of pages, another tile in the place.
    std::string next = MakeMbtiles(dir + "/next.mbtiles",
                                   "CREATE TABLE padding (x BLOB);"
                                   "INSERT INTO padding VALUES (zeroblob(20000));"
                                   "CREATE TABLE tiles (zoom_level INTEGER, tile_column INTEGER, "
                                   "tile_row INTEGER, tile_data BLOB);"
                                   "INSERT INTO tiles VALUES (3, 6, 4, ?1)",
                                   other);
    // The padding table is made before the tiles table in the new file, so the tiles lie on other
    // pages than in the old one, and page numbers remembered from it lead to the wrong place.
    MbtilesFile file;
    std::string error, data;
    ASSERT_TRUE(file.Open(path, &error)) << error;
    ASSERT_EQ(file.Read(3, 6, 3, &data, &error), 1) << error;
    EXPECT_EQ(data, good);
    // Written over in place, as a copy over the old file does.
    Write(path, ReadAll(next));
    // The overwrite kept the path and the inode, so a check for a replaced file that compares only
    // those would not notice the change.
    EXPECT_EQ(file.Read(3, 6, 3, &data, &error), 1) << error;
    EXPECT_EQ(data, other);
    RemoveTree(dir);
}

// ---------------------------------------------------------------- tile services

// A server of raw HTTP on 127.0.0.1 that misbehaves as told: it answers
// nothing, or sends a picture's start and then bytes without end (up to
// kGiveUp, so a client that reads them all cannot take the machine's memory).
class HostileServer
{
  public:
    enum Mode { kStall, kEndlessChunks, kHugeLength };
    // The cast comes before the shift so that it is done in size_t; the result is 268435456 bytes,
    // or 256 MiB.
    static constexpr size_t kGiveUp = size_t(256) << 20;

    explicit HostileServer(Mode mode) : mode_(mode)
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port is left at 0, so the system picks a free one and getsockname reads it back.
        // Tests running side by side thus do not fight over a number.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            listen(listener_, 16) == 0 &&
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port_ = ntohs(address.sin_port);
        // The thread starts in the body, after the members are built. In the initializer list it
        // would start before the mutex, the condition and the lists declared below it.
        thread_ = std::thread([this] { Serve(); });
    }
    ~HostileServer()
    {
        // The order matters: the flag stops the loops, shutting down the listener wakes accept4,
        // and shutting down the connections wakes a blocked recv or send. Only then can the join
        // return.
        stopping_.store(true);
        shutdown(listener_, SHUT_RDWR);
        {
            std::lock_guard<std::mutex> guard(lock_);
            for (int fd : connections_)
                shutdown(fd, SHUT_RDWR);
        }
        thread_.join();
        // Descriptors are closed after the join, so their numbers cannot be reused while the
        // thread may still use them. With the thread gone the lock is not needed.
        for (int fd : connections_)
            close(fd);
        close(listener_);
    }
    std::string Template() const
    {
        return "http://127.0.0.1:" + std::to_string(port_) + "/{z}/{x}/{y}.png";
    }
    // Waits until the server has stopped sending to its last connection;
    // the bytes it sent on all of them.
    size_t SentWhenDone()
    {
        std::unique_lock<std::mutex> guard(lock_);
        // sending_ starts at 0, so a call before the first connection returns at once; call it
        // after a request was answered. After 30 seconds it gives up and returns the count so far.
        done_.wait_for(guard, std::chrono::seconds(30), [this] { return sending_ == 0; });
        return sent_;
    }

  private:
    void Serve()
    {
        // Connections are served one after another, and others wait in the listen queue. A stalled
        // one is accepted, kept open unread and left at once, so that the next can be accepted
        // too.
        for (;;) {
            int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0 || stopping_.load())
                break;
            {
                std::lock_guard<std::mutex> guard(lock_);
                // The connection is listed before anything is sent, so that the destructor can
                // shut it down in the middle of a flood.
                connections_.push_back(fd);
                ++sending_;
            }
            // The lock is not held here: the flood can block in send, and the destructor needs the
            // lock to end it.
            if (mode_ != kStall)
                Flood(fd);
            std::lock_guard<std::mutex> guard(lock_);
            --sending_;
            done_.notify_all();
        }
    }
    void Flood(int fd)
    {
        // One recv is enough, since the request is not looked at and the answer is the same
        // whatever it asks. The odd cast keeps the compiler from warning about the unused result.
        char request[4096];
        (void)!recv(fd, request, sizeof request, 0);
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
        // The declared length is 8 * 2^30 bytes, more than 32 bits can hold. The client can refuse
        // it from the header alone, while the chunked answer gives no length and has to be counted
        // as it comes.
        head += mode_ == kEndlessChunks ? "Transfer-Encoding: chunked\r\n\r\n"
                                        : "Content-Length: 8589934592\r\n\r\n";
        std::string piece(65536, '\0');
        // Eight bytes replace eight, so the piece stays 65536 long and the body starts as a PNG
        // does.
        piece.replace(0, 8, kPngSignature, 8);
        char size[16];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        // A chunk is its length in hex, the bytes and a line end: "10000\r\n", 65536 bytes and
        // "\r\n", 65545 in all. With a declared length the bytes go out bare.
        std::string chunk = mode_ == kEndlessChunks ? size + piece + "\r\n" : piece;
        if (!SendAll(fd, head))
            return;
        // The limit is reached after 268435456 / 65536 = 4096 pieces, unless the client hangs up
        // or the server is stopped before.
        for (size_t sent = 0; sent < kGiveUp && !stopping_.load(); sent += piece.size()) {
            if (!SendAll(fd, chunk))
                return;
            std::lock_guard<std::mutex> guard(lock_);
            // Only whole pieces are counted, after they went out, and without the few bytes of
            // chunk framing.
            sent_ += piece.size();
        }
        // The empty chunk ends a chunked body correctly, so a client that did read it all would
        // see a complete answer and not a broken connection.
        if (mode_ == kEndlessChunks)
            SendAll(fd, "0\r\n\r\n");
    }
    static bool SendAll(int fd, const std::string& bytes)
    {
        for (size_t done = 0; done < bytes.size();) {
            // send may take only part of the bytes, so the loop goes on from where it stopped.
            // MSG_NOSIGNAL turns a client's hanging up into an error return; otherwise SIGPIPE
            // would end the whole test program.
            ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    Mode mode_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::mutex lock_; // guards the fields below
    std::condition_variable done_;
    std::vector<int> connections_;
    int sending_ = 0;
    size_t sent_ = 0;
};

struct FloodCase {
    const char* name;
    HostileServer::Mode mode;
};

class EndlessBodyTest : public ::testing::TestWithParam<FloodCase>
{
};

// The error alone could come after the body was read in full, so the server's own count is checked
// too. The bound of 64 MiB is a quarter of what the server would send, with room for socket
// buffers.
TEST_P(EndlessBodyTest, ReadingStopsAtTheCapOfATile)
{
    // Declared before the service, so it is destroyed after it and the service never outlives the
    // server it talks to.
    HostileServer server(GetParam().mode);
    TileService service;
    TileSource source;
    source.url = server.Template();
    service.SetSource(source);
    TileReply reply = Ask(service, 3, 6, 3);
    EXPECT_FALSE(reply.ok);
    EXPECT_NE(reply.error.find("larger than a tile may be"), std::string::npos) << reply.error;
    EXPECT_NE(reply.error.find("127.0.0.1"), std::string::npos) << reply.error;
    // What the client took, plus what the sockets' buffers held when it hung up.
    EXPECT_LT(server.SentWhenDone(), size_t(64) << 20);
}

INSTANTIATE_TEST_SUITE_P(Services, EndlessBodyTest,
                         ::testing::Values(FloodCase{"Chunked", HostileServer::kEndlessChunks},
                                           FloodCase{"EightGigabytesDeclared",
                                                     HostileServer::kHugeLength}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StalledServiceTest, EachRequestIsAnsweredAtItsTimeLimitAndTheEndWaitsForNone)
{
    HostileServer server(HostileServer::kStall);
    auto service = std::make_unique<TileService>();
    TileSource source;
    source.url = server.Template();
    service->SetSource(source);
    // The limit is in milliseconds: 300 gives the "0.3 s" looked for in the errors below.
    service->SetTimeLimit(300);
    // More requests than workers: those behind the stuck ones are answered too.
    std::vector<std::future<TileReply>> replies;
    for (int i = 0; i < 10; ++i) {
        // The callback shares the promise, which therefore stays valid for a late answer even when
        // the test has given up waiting and returned.
        auto answer = std::make_shared<std::promise<TileReply>>();
        replies.push_back(answer->get_future());
        service->Request(5, i, 3, [answer](TileReply r) { answer->set_value(std::move(r)); });
    }
    for (auto& reply : replies) {
        // The 20 seconds only keep a missing answer from hanging the test; they do not measure the
        // limit. That the limit was what ended the request shows in the error's text.
        ASSERT_EQ(reply.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        TileReply r = reply.get();
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("no answer within 0.3 s"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find("127.0.0.1"), std::string::npos) << r.error;
    }
    EXPECT_TRUE(EndsPromptly(std::move(service), 10));
}

struct LifetimeCase {
    const char* name;
    const char* header;
    const char* value;
};

class CacheLifetimeTest : public ::testing::TestWithParam<LifetimeCase>
{
};

// The same tile is asked for twice and the server counts its requests: a count of 1 means that the
// second answer came from the cache.
TEST_P(CacheLifetimeTest, AnyLifetimeAServiceGivesKeepsTheTileCached)
{
    std::string dir = TempDir();
    // The handler runs on the server's thread. GetParam is static, so the lambda needs no capture
    // to reach the case's header.
    tile_test::LocalServer server([](SoupServerMessage* msg, const char* path) {
        tile_test::ServeFixtureTile(msg, path, GetParam().header, GetParam().value);
    });
    TileService service;
    TileSource source;
    source.url = server.Template();
    service.SetSource(source);
    service.SetCache(dir + "/cache.sqlite", kDefaultTileCacheBytes);
    for (int i = 0; i < 2; ++i) {
        TileReply reply = Ask(service, 3, 6, 3);
        ASSERT_TRUE(reply.ok) << reply.error;
    }
    EXPECT_EQ(server.requests(), 1);
    RemoveTree(dir);
}

// The first age is the largest signed 64-bit number, so adding the present time to it would
// overflow. The second, of twenty digits, does not fit in 64 bits at all. Even the negative age is
// expected to leave the tile cached for the second request.
INSTANTIATE_TEST_SUITE_P(
    Headers, CacheLifetimeTest,
    ::testing::Values(
        LifetimeCase{"LargestMaxAge", "Cache-Control", "max-age=9223372036854775807"},
        LifetimeCase{"MaxAgeBeyondAnyInteger", "Cache-Control", "max-age=99999999999999999999"},
        LifetimeCase{"NegativeMaxAge", "Cache-Control", "max-age=-9223372036854775807"},
        LifetimeCase{"ExpiresAtTheEndOfTime", "Expires", "Fri, 31 Dec 9999 23:59:59 GMT"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the cache folder

struct CacheFolderCase {
    const char* name;
    // Puts something in the cache's place (folder/cache.sqlite) that may
    // lead to `outside`.
    void (*make)(const std::string& cache, const std::string& outside);
};

class CacheFolderHostileTest : public ::testing::TestWithParam<CacheFolderCase>
{
};

// Whatever lies in the cache's place, the outcome must be the same: the tile is fetched once, the
// cache ends up as a regular file, and the files outside keep their bytes.
TEST_P(CacheFolderHostileTest, TheCacheIsARegularFileOfItsFolderAndWorks)
{
    std::string dir = TempDir();
    std::string folder = dir + "/cache", outside = dir + "/outside";
    ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0700), 0);
    ASSERT_EQ(g_mkdir_with_parents(outside.c_str(), 0755), 0);
    // Another database and another file that links may lead to.
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((outside + "/notes.sqlite").c_str(), &db), SQLITE_OK);
        Sql(db, "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine')");
        sqlite3_close(db);
    }
    Write(outside + "/diary.txt", "dear diary");
    std::string cache = folder + "/cache.sqlite";
    GetParam().make(cache, outside);
    // Taken after the case's setup and before the service starts, so a later difference can only
    // come from the service's run.
    std::string notes = ReadAll(outside + "/notes.sqlite");

    tile_test::LocalServer server(
        [](SoupServerMessage* msg, const char* path) { tile_test::ServeFixtureTile(msg, path); });
    {
        // The inner block ends the service before the checks, so what it writes while closing the
        // cache is seen by them too.
        TileService service;
        TileSource source;
        source.url = server.Template();
        service.SetSource(source);
        service.SetCache(cache, kDefaultTileCacheBytes);
        for (int i = 0; i < 2; ++i) {
            TileReply reply = Ask(service, 3, 6, 3);
            ASSERT_TRUE(reply.ok) << reply.error;
        }
    }
    // Cached (fetched once), in a regular file of the folder.
    EXPECT_EQ(server.requests(), 1);
    struct stat st;
    // stat would follow a link to the database outside and find a regular file there; lstat shows
    // whether the link itself is gone.
    ASSERT_EQ(lstat(cache.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Nothing outside written, made or changed.
    EXPECT_EQ(ReadAll(outside + "/notes.sqlite"), notes);
    EXPECT_EQ(ReadAll(outside + "/diary.txt"), "dear diary");
    // The first two are the files SQLite makes beside a database in write-ahead mode, which would
    // betray that it was opened through the link. The third would appear if the link to no file
    // had been followed on creation.
    for (const char* made : {"/notes.sqlite-wal", "/notes.sqlite-shm", "/new.sqlite"})
        EXPECT_FALSE(Exists(outside + made)) << made;
    RemoveTree(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, CacheFolderHostileTest,
    ::testing::Values(
        CacheFolderCase{"LinkToAnotherDatabase",
                        [](const std::string& cache, const std::string& outside) {
                            ASSERT_EQ(symlink((outside + "/notes.sqlite").c_str(), cache.c_str()),
                                      0);
                        }},
        CacheFolderCase{"LinkToNoFileYet",
                        [](const std::string& cache, const std::string& outside) {
                            // Opening such a link with leave to create makes the file it points
                            // to, so a check that merely finds no file there is not enough.
                            ASSERT_EQ(symlink((outside + "/new.sqlite").c_str(), cache.c_str()), 0);
                        }},
        CacheFolderCase{
            "LogLinkedToAnotherFile",
            [](const std::string& cache, const std::string& outside) {
                // The cache itself does not exist yet; only the name SQLite derives for its log is
                // taken. Writing a log through it would overwrite the diary.
                ASSERT_EQ(symlink((outside + "/diary.txt").c_str(), (cache + "-wal").c_str()), 0);
            }},
        CacheFolderCase{"Fifo",
                        [](const std::string& cache, const std::string&) {
                            ASSERT_EQ(mkfifo(cache.c_str(), 0600), 0);
                        }},
        CacheFolderCase{"Corrupt",
                        [](const std::string& cache, const std::string&) {
                            // A SQLite database begins with a fixed header text, which these bytes
                            // lack, so the file cannot be read as one and has to be replaced for
                            // the cache to work.
                            Write(cache, std::string(4096, 'z'));
                        }},
        CacheFolderCase{"AnotherProgramsDatabase",
                        [](const std::string& cache, const std::string&) {
                            sqlite3* db = nullptr;
                            ASSERT_EQ(sqlite3_open(cache.c_str(), &db), SQLITE_OK);
                            // This is a valid database whose table has the name tiles but other
                            // columns. Creating a table only if it does not exist would leave it
                            // as it is, and a cache that expects its own columns would then fail.
                            Sql(db, "CREATE TABLE tiles (id INTEGER, name TEXT)");
                            sqlite3_close(db);
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
