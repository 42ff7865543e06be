#include "tiles/mbtiles.h"

#include <glib.h>
#include <sqlite3.h>
#include <sys/stat.h>

namespace
{
// Queries that a `tiles` view may not hold: a recursive one can run for ever.
int RefuseRecursion(void*, int action, const char*, const char*, const char*, const char*)
{
    return action == SQLITE_RECURSIVE ? SQLITE_DENY : SQLITE_OK;
}

bool Malformed(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}
} // namespace

MbtilesFile::~MbtilesFile()
{
    Close();
}

void MbtilesFile::Close()
{
    if (statement_)
        sqlite3_finalize(statement_);
    statement_ = nullptr;
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

int MbtilesFile::Progress(void* self)
{
    // Non-zero interrupts the query.
    return std::chrono::steady_clock::now() > static_cast<MbtilesFile*>(self)->deadline_;
}

bool MbtilesFile::Open(const std::string& path, std::string* error)
{
    Close();
    path_ = path;
    // A FIFO or device named like the file would block SQLite's open.
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        *error = path + ": no such file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = path + ": not a regular file";
        return false;
    }
    // Read as SQLite reads any database, so that the tiles still in the
    // write-ahead log of a file being written show; a file on a medium that
    // cannot hold SQLite's shared-memory file is read as it lies instead.
    std::string first;
    if (OpenOnce(false, &first))
        return true;
    if (OpenOnce(true, error))
        return true;
    *error = first;
    return false;
}

bool MbtilesFile::OpenOnce(bool immutable, std::string* error)
{
    Close();
    // The path is escaped as a URI wants.
    gchar* escaped = g_uri_escape_string(path_.c_str(), "/", FALSE);
    std::string uri = std::string("file:") + escaped + (immutable ? "?immutable=1" : "?mode=ro");
    g_free(escaped);
    if (sqlite3_open_v2(uri.c_str(), &db_,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        *error = path_ + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot be opened");
        Close();
        return false;
    }
    sqlite3_busy_timeout(db_, 1000);
    // No value a query makes may be larger than a tile (a view can make one
    // of 900 MB out of nothing).
    sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxTileBytes) + 1);
    sqlite3_progress_handler(db_, 1000, Progress, this);
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(kMbtilesQuerySeconds);
    // The first query reads the header: a file that is not SQLite fails here.
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT type FROM sqlite_master WHERE name = 'tiles'", -1,
                                &check, nullptr);
    std::string type;
    if (rc == SQLITE_OK && (rc = sqlite3_step(check)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        type = text ? reinterpret_cast<const char*>(text) : "";
    }
    if (check)
        sqlite3_finalize(check);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        *error = path_ + ": not an MBTiles file (" + sqlite3_errmsg(db_) + ")";
        Close();
        return false;
    }
    if (type != "table" && type != "view") {
        *error = path_ + ": not an MBTiles file (no tiles table)";
        Close();
        return false;
    }
    // Tiles larger than the cap are neither loaded nor copied: their length
    // comes from the record's header alone.
    sqlite3_set_authorizer(db_, RefuseRecursion, nullptr);
    rc = sqlite3_prepare_v2(db_,
                            "SELECT length(tile_data), CASE WHEN typeof(tile_data) = 'blob' AND "
                            "length(tile_data) <= ?4 THEN tile_data END FROM tiles WHERE "
                            "zoom_level = ?1 AND tile_column = ?2 AND tile_row = ?3",
                            -1, &statement_, nullptr);
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        *error = path_ + ": not an MBTiles file (" +
                 (rc == SQLITE_AUTH ? std::string("its tiles view is a recursive query")
                                    : std::string(sqlite3_errmsg(db_))) +
                 ")";
        statement_ = nullptr;
        Close();
        return false;
    }
    return true;
}

int MbtilesFile::Read(int z, int x, int y, std::string* data, std::string* error)
{
    if (!statement_) {
        *error = path_ + ": not open";
        return -1;
    }
    if (z < 0 || z > 30 || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z))
        return 0;
    int found = Step(z, x, y, data, error);
    if (found != -3)
        return found;
    // Malformed: the file may have been rewritten under us. Once more, afresh.
    std::string why;
    if (!Open(path_, &why)) {
        *error = why;
        return -1;
    }
    found = Step(z, x, y, data, error);
    if (found == -3) {
        *error = path_ + ": " + sqlite3_errmsg(db_);
        return -1;
    }
    return found;
}

// Read's answer, or -3 when the file reads as malformed.
int MbtilesFile::Step(int z, int x, int y, std::string* data, std::string* error)
{
    sqlite3_reset(statement_);
    sqlite3_bind_int(statement_, 1, z);
    sqlite3_bind_int(statement_, 2, x);
    sqlite3_bind_int(statement_, 3, (1 << z) - 1 - y);
    sqlite3_bind_int64(statement_, 4, static_cast<sqlite3_int64>(kMaxTileBytes));
    deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(kMbtilesQuerySeconds);
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(statement_);
        return 0;
    }
    std::string tile = std::to_string(z) + "/" + std::to_string(x) + "/" + std::to_string(y);
    if (rc != SQLITE_ROW) {
        int result = Malformed(rc) ? -3 : rc == SQLITE_INTERRUPT ? -2 : -1;
        if (rc == SQLITE_INTERRUPT)
            *error =
                path_ + ": a query took longer than " + std::to_string(kMbtilesQuerySeconds) + " s";
        else if (rc == SQLITE_TOOBIG)
            *error = path_ + ": tile " + tile + " is more than a tile may have";
        else
            *error = path_ + ": " + sqlite3_errmsg(db_);
        sqlite3_reset(statement_);
        return result;
    }
    sqlite3_int64 length = sqlite3_column_int64(statement_, 0);
    if (sqlite3_column_type(statement_, 1) != SQLITE_BLOB) {
        *error = length > static_cast<sqlite3_int64>(kMaxTileBytes)
                     ? path_ + ": tile " + tile + " is " + std::to_string(length) +
                           " bytes, more than a tile may have"
                     : path_ + ": tile " + tile + " is not a picture";
        sqlite3_reset(statement_);
        return -1;
    }
    const void* blob = sqlite3_column_blob(statement_, 1);
    int bytes = sqlite3_column_bytes(statement_, 1);
    data->assign(static_cast<const char*>(blob ? blob : ""),
                 static_cast<size_t>(bytes > 0 ? bytes : 0));
    sqlite3_reset(statement_);
    return 1;
}

std::string TileMimeType(const std::string& d)
{
    if (d.size() >= 8 && d.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
        return "image/png";
    if (d.size() >= 3 && d.compare(0, 3, "\xff\xd8\xff") == 0)
        return "image/jpeg";
    if (d.size() >= 12 && d.compare(0, 4, "RIFF") == 0 && d.compare(8, 4, "WEBP") == 0)
        return "image/webp";
    return "";
}
