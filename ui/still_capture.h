// Ctrl+S: the picture on screen saved as a PNG with the telemetry line
// written under it. The picture is decoded again from the file at the
// picture's presentation time (the engine's own frame never leaves its
// threads), scaled to its display aspect.
//
// Blocking I/O and decoding: a worker thread. Pure apart from the files.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct StillPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // RGB24, stride width * 3
};

// The picture of the first video stream (or of stream number `stream`) shown
// at `pts_us` (the last one that starts at or before it, or the first). False
// with a message naming the file.
bool DecodePictureAt(const std::string& path, int64_t pts_us, StillPicture* out, std::string* error,
                     int stream = -1);

// `picture` with `strip` (same width) under it, as one picture.
StillPicture StackPictures(const StillPicture& picture, const StillPicture& strip);

// Writes an RGB24 picture as a new PNG file named `path`, or, when that name
// is taken, "STEM-2.png", "STEM-3.png" and so on beside it: a file already
// there is never replaced, and the file appears whole (written aside, then
// moved to a name that is free). *written gets the name used.
bool WritePng(const std::string& path, const StillPicture& picture, std::string* written,
              std::string* error);

// $XDG_PICTURES_DIR/Wayloom, made when missing; false with the reason.
bool StillFolder(std::string* folder, std::string* error);

// `picture` with `text` written in a strip under it.
StillPicture WithTextUnder(const StillPicture& picture, const std::string& text);

// "CLIP_00-01-23.456.png" for the clip's base name without its extension.
std::string StillFileName(const std::string& clip_path, int64_t pts_us);

// The whole command: decodes, writes `text` under the picture and saves it in
// $XDG_PICTURES_DIR/Wayloom (made when missing) as StillFileName, numbered
// when a still of that name is there already (another clip of the same
// name). *saved gets the file's path.
bool SaveStill(const std::string& clip_path, int64_t pts_us, const std::string& text,
               std::string* saved, std::string* error);
