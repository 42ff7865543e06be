#include "tiles/mbtiles.h"

#include <glib.h>
#include <sqlite3.h>

MbtilesFile::~MbtilesFile()
{
    if (statement_)
        sqlite3_finalize(statement_);
    if (db_)
        sqlite3_close(db_);
}

bool MbtilesFile::Open(const std::string& path, std::string* error)
{
    path_ = path;
    // Immutable: the map only reads the file, so SQLite takes no lock and
    // keeps its pages from read to read. The path is escaped as a URI wants.
    gchar* escaped = g_uri_escape_string(path.c_str(), "/", FALSE);
    std::string uri = std::string("file:") + escaped + "?immutable=1";
    g_free(escaped);
    if (sqlite3_open_v2(uri.c_str(), &db_,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                        nullptr) != SQLITE_OK) {
        *error = path + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot be opened");
        return false;
    }
    // The first query reads the header: a file that is not SQLite fails here.
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE name = 'tiles'", -1,
                                &check, nullptr);
    bool has_tiles = false;
    if (rc == SQLITE_OK && (rc = sqlite3_step(check)) == SQLITE_ROW)
        has_tiles = sqlite3_column_int(check, 0) > 0;
    if (check)
        sqlite3_finalize(check);
    if (rc != SQLITE_ROW) {
        *error = path + ": not an MBTiles file (" + sqlite3_errmsg(db_) + ")";
        return false;
    }
    if (!has_tiles) {
        *error = path + ": not an MBTiles file (no tiles table)";
        return false;
    }
    if (sqlite3_prepare_v2(db_,
                           "SELECT tile_data FROM tiles WHERE zoom_level = ?1 AND tile_column = ?2 "
                           "AND tile_row = ?3",
                           -1, &statement_, nullptr) != SQLITE_OK) {
        *error = path + ": not an MBTiles file (" + sqlite3_errmsg(db_) + ")";
        statement_ = nullptr;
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
    sqlite3_reset(statement_);
    sqlite3_bind_int(statement_, 1, z);
    sqlite3_bind_int(statement_, 2, x);
    sqlite3_bind_int(statement_, 3, (1 << z) - 1 - y);
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_DONE)
        return 0;
    if (rc != SQLITE_ROW) {
        *error = path_ + ": " + sqlite3_errmsg(db_);
        sqlite3_reset(statement_);
        return -1;
    }
    const void* blob = sqlite3_column_blob(statement_, 0);
    int length = sqlite3_column_bytes(statement_, 0);
    data->assign(static_cast<const char*>(blob ? blob : ""),
                 static_cast<size_t>(length > 0 ? length : 0));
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
