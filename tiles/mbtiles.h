// One MBTiles file (SQLite, a `tiles` table or view of zoom_level,
// tile_column, tile_row, tile_data; rows counted from the south, as TMS
// does), opened read-only. Not shared between threads: each worker opens its own.
#pragma once
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class MbtilesFile
{
  public:
    MbtilesFile() = default;
    ~MbtilesFile();
    MbtilesFile(const MbtilesFile&) = delete;
    MbtilesFile& operator=(const MbtilesFile&) = delete;

    // false, with *error naming the file, when it is not an MBTiles file
    // (not SQLite, no tiles table, unreadable).
    bool Open(const std::string& path, std::string* error);
    bool IsOpen() const { return statement_ != nullptr; }

    // The tile at zoom z, column x and row y counted from the north (as the
    // map asks for it): 1 with its bytes, 0 when the file has no such tile,
    // -1 with *error when the file cannot be read (a truncated file, say).
    int Read(int z, int x, int y, std::string* data, std::string* error);

  private:
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

// The picture type of tile bytes by their signature: image/png, image/jpeg,
// image/webp, or "" for anything else.
std::string TileMimeType(const std::string& data);
