/*
 * Keeps tile bytes in one SQLite table under a byte cap. Open checks the paths, makes or verifies
 * the table and sums the stored bytes into total_; Store then adjusts that running sum and
 * TrimLocked lowers it, so the table is not summed again for each tile. Lookup stamps a row with
 * the time it was used, and trimming drops rows by that stamp. Methods named Locked expect the
 * caller to hold lock_, which is not recursive. Lookup and Store do nothing until Open has
 * succeeded.
 */
#include "tiles/tile_cache.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace
{
// Runs one statement or several separated by semicolons. No message is collected here: a caller
// that wants the reason asks sqlite3_errmsg on the same connection before using it again.
bool Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The files SQLite keeps beside a database.
constexpr const char* kSideFiles[] = {"", "-wal", "-shm", "-journal"};

// The low byte of an extended result code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267
// & 0xff is 11, SQLITE_CORRUPT.
bool Malformed(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}
} // namespace

// Only ever raises the flag, so a later success does not hide damage already seen; Open is what
// clears it.
void TileCache::NoteLocked(int rc)
{
    if (Malformed(rc))
        broken_ = true;
}

bool TileCache::Broken() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return broken_;
}

void TileCache::Remove(const std::string& path)
{
    for (const char* side : kSideFiles) {
        // The first suffix is empty, so this is the database itself, then its companions. Those
        // that do not exist fail lstat and are passed over.
        std::string file = path + side;
        struct stat st;
        // A link goes, never what it leads to; a folder in the way stays.
        if (lstat(file.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            g_unlink(file.c_str());
    }
}

// Takes no lock, so no other thread may still be in a method. Each method finalizes its own
// statements, which sqlite3_close needs to succeed.
TileCache::~TileCache()
{
    if (db_)
        sqlite3_close(db_);
}

bool TileCache::IsOpen() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return db_ != nullptr;
}

bool TileCache::Open(const std::string& path, int64_t max_bytes, std::string* error)
{
    std::lock_guard<std::mutex> guard(lock_);
    gchar* folder = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(folder, 0700);
    g_free(folder);
    // Only regular files of the folder, never through a link: a link in
    // their place would have the cache write into another database or make
    // a file elsewhere. SQLite itself follows no link for them either.
    broken_ = false;
    // A missing file passes, since SQLite can create it; lstat looks at a link itself, not at its
    // target.
    for (const char* side : kSideFiles) {
        struct stat st;
        if (lstat((path + side).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            *error = path + side + ": not a regular file";
            broken_ = true;
            return false;
        }
    }
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX |
                            SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        *error = path + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot be opened");
        // SQLite usually hands back a connection even when opening fails. It is needed for the
        // message above and must still be closed.
        if (db_)
            sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    // Another run of the program may share the file; a write-ahead log lets
    // it read while this one writes.
    Exec(db_, "PRAGMA journal_mode=WAL");
    // With a write-ahead log this syncs at checkpoints, not at each commit. A power cut may lose
    // the latest tiles, which can be fetched again, but does not corrupt the file.
    Exec(db_, "PRAGMA synchronous=NORMAL");
    // CREATE leaves an existing `tiles` table as it is, whatever its columns. The SELECT returns
    // no rows but fails to compile if a column is lacking, which exposes another program's table.
    if (!Exec(db_, "CREATE TABLE IF NOT EXISTS tiles (url TEXT PRIMARY KEY, data BLOB NOT NULL, "
                   "mime TEXT NOT NULL,"
                   " expires INTEGER NOT NULL, used INTEGER NOT NULL);"
                   "CREATE INDEX IF NOT EXISTS tiles_used ON tiles(used)") ||
        !Exec(db_, "SELECT url, data, mime, expires, used FROM tiles LIMIT 0")) {
        *error = path + ": not a tile cache (" + sqlite3_errmsg(db_) + ")";
        // Malformed or made for something else, as opposed to busy or unwritable.
        int rc = sqlite3_errcode(db_);
        broken_ = Malformed(rc) || rc == SQLITE_ERROR;
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    max_bytes_ = max_bytes;
    sqlite3_stmt* sum = nullptr;
    total_ = 0;
    // The sum over an empty table is NULL, hence coalesce. These are picture bytes, not the size
    // of the file.
    if (sqlite3_prepare_v2(db_, "SELECT coalesce(sum(length(data)), 0) FROM tiles", -1, &sum,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(sum) == SQLITE_ROW)
        total_ = sqlite3_column_int64(sum, 0);
    sqlite3_finalize(sum);
    // The cap may be lower than when the file was last used.
    TrimLocked();
    return true;
}

// An expired tile is still returned, with *fresh false; the caller decides whether to use it. A
// tile expiring at 1000 is already stale when now is 1000. On a miss the outputs are left
// untouched.
bool TileCache::Lookup(const std::string& url, int64_t now, std::string* data, std::string* mime,
                       bool* fresh)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!db_)
        return false;
    sqlite3_stmt* q = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db_, "SELECT data, mime, expires FROM tiles WHERE url = ?1", -1, &q,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(q, 1, url.c_str(), -1, SQLITE_TRANSIENT);
        int rc = sqlite3_step(q);
        NoteLocked(rc);
        if (rc == SQLITE_ROW) {
            // SQLite gives a null pointer for an empty blob. The bytes are copied because the
            // pointer dies with the statement.
            const void* blob = sqlite3_column_blob(q, 0);
            data->assign(static_cast<const char*>(blob ? blob : ""),
                         static_cast<size_t>(sqlite3_column_bytes(q, 0)));
            const unsigned char* type = sqlite3_column_text(q, 1);
            *mime = type ? reinterpret_cast<const char*>(type) : "";
            *fresh = sqlite3_column_int64(q, 2) > now;
            found = true;
        }
    }
    sqlite3_finalize(q);
    if (found) {
        // Moves the tile to the back of the queue for trimming. If this update fails the tile is
        // still returned and merely keeps its older place.
        sqlite3_stmt* touch = nullptr;
        if (sqlite3_prepare_v2(db_, "UPDATE tiles SET used = ?1 WHERE url = ?2", -1, &touch,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_int64(touch, 1, now);
            sqlite3_bind_text(touch, 2, url.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(touch);
        }
        sqlite3_finalize(touch);
    }
    return found;
}

void TileCache::Store(const std::string& url, const std::string& data, const std::string& mime,
                      int64_t now, int64_t expires)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!db_)
        return;
    // A tile being replaced leaves the sum first: 30,000 bytes replaced by 20,000 lower total_ by
    // 10,000.
    sqlite3_stmt* old = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT length(data) FROM tiles WHERE url = ?1", -1, &old,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_text(old, 1, url.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(old) == SQLITE_ROW)
            total_ -= sqlite3_column_int64(old, 0);
    }
    sqlite3_finalize(old);
    sqlite3_stmt* put = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "INSERT OR REPLACE INTO tiles (url, data, mime, expires, used) VALUES "
                           "(?1, ?2, ?3, ?4, ?5)",
                           -1, &put, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(put, 1, url.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_blob(put, 2, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(put, 3, mime.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(put, 4, expires);
        sqlite3_bind_int64(put, 5, now);
        int rc = sqlite3_step(put);
        NoteLocked(rc);
        if (rc == SQLITE_DONE)
            total_ += static_cast<int64_t>(data.size());
    }
    sqlite3_finalize(put);
    TrimLocked();
}

// With a cap of 524,288,000 bytes, going over it removes tiles until at most 471,859,200 remain.
void TileCache::TrimLocked()
{
    if (!db_ || total_ <= max_bytes_)
        return;
    // Down to nine tenths of the cap, so that the next tiles do not trim again at once.
    int64_t goal = max_bytes_ - max_bytes_ / 10;
    sqlite3_stmt* oldest = nullptr;
    sqlite3_stmt* drop = nullptr;
    // One transaction for the whole batch; otherwise each DELETE would be a commit of its own.
    Exec(db_, "BEGIN");
    if (sqlite3_prepare_v2(db_, "SELECT url, length(data) FROM tiles ORDER BY used", -1, &oldest,
                           nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db_, "DELETE FROM tiles WHERE url = ?1", -1, &drop, nullptr) ==
            SQLITE_OK) {
        while (total_ > goal && sqlite3_step(oldest) == SQLITE_ROW) {
            sqlite3_bind_text(drop, 1,
                              reinterpret_cast<const char*>(sqlite3_column_text(oldest, 0)), -1,
                              SQLITE_TRANSIENT);
            if (sqlite3_step(drop) == SQLITE_DONE)
                total_ -= sqlite3_column_int64(oldest, 1);
            // A statement must be reset before its parameter can be bound to the next address.
            sqlite3_reset(drop);
        }
    }
    sqlite3_finalize(oldest);
    sqlite3_finalize(drop);
    Exec(db_, "COMMIT");
}

int64_t TileCache::TotalBytes() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return total_;
}

std::string DefaultTileCachePath()
{
    // Read each time (not GLib's copy made at its first use), so a change of
    // XDG_CACHE_HOME is seen.
    const char* base = g_getenv("XDG_CACHE_HOME");
    // An empty XDG_CACHE_HOME counts as unset, so this folder is used then too.
    gchar* fallback = g_build_filename(g_get_home_dir(), ".cache", nullptr);
    gchar* path = g_build_filename(base && *base ? base : fallback, "wayloom", "tiles",
                                   "cache.sqlite", nullptr);
    g_free(fallback);
    std::string result = path;
    g_free(path);
    return result;
}
