// One MBTiles file (SQLite, a `tiles` table or view of zoom_level,
// tile_column, tile_row, tile_data; rows counted from the south, as TMS
// does), opened read-only. Not shared between threads: each worker opens its own.
//
// The file is outside input: a `tiles` view that never ends (a recursive
// query) is refused, every query stops after kMbtilesQuerySeconds, and a tile
// larger than kMaxTileBytes is refused before its bytes are read.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A map tile larger than this is refused, from a file or a service alike.
constexpr size_t kMaxTileBytes = 4u << 20;
// One query of an MBTiles file that takes longer than this is given up.
constexpr int kMbtilesQuerySeconds = 5;

class MbtilesFile
{
  public:
    MbtilesFile() = default;
    ~MbtilesFile();
    MbtilesFile(const MbtilesFile&) = delete;
    MbtilesFile& operator=(const MbtilesFile&) = delete;

    // false, with *error naming the file, when it is not an MBTiles file
    // (not a regular file, not SQLite, no tiles table, a tiles view that
    // would never end, unreadable).
    bool Open(const std::string& path, std::string* error);
    bool IsOpen() const { return statement_ != nullptr; }

    // The tile at zoom z, column x and row y counted from the north (as the
    // map asks for it): 1 with its bytes, 0 when the file has no such tile,
    // -1 with *error when the tile cannot be read (a truncated file, a tile
    // over kMaxTileBytes), -2 with *error when the file is not worth asking
    // again (a query ran out of time). A read that finds the file malformed
    // (rewritten meanwhile) opens it again and tries once more.
    int Read(int z, int x, int y, std::string* data, std::string* error);

  private:
    bool OpenOnce(bool immutable, std::string* error);
    void Close();
    int Step(int z, int x, int y, std::string* data, std::string* error);
    static int Progress(void* self);

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::chrono::steady_clock::time_point deadline_; // of the query running
};

// The picture type of tile bytes by their signature: image/png, image/jpeg,
// image/webp, or "" for anything else.
std::string TileMimeType(const std::string& data);
