// Finds the video files of a folder a dash cam wrote: the folder's own files
// and those of its usual camera subfolders, one level deep. Any thread;
// blocking directory reads.
#pragma once
#include <string>
#include <vector>

// True for the names of the video types clips come in (mp4, mov, 3gp, avi,
// flv, ts, mkv, m4v, in any case).
bool clip_is_video_name(const char* name);

// Appends to *paths, sorted by name within each folder, the regular video
// files of `dir`, then those of its camera subfolders (Normal, Front, Rear,
// Back, Event, Parking, Movie, Video, Interior, Cabin, each with the camera
// subfolders inside it, and each folder inside DCIM, names in any case). Hidden files are skipped,
// and so are names that are not regular files (pipes, devices). A clip is one file: links to it
// (symbolic or hard, or a linked folder) give it once, under its path without a link when it has
// one, and a file *paths already holds is not added again. Returns 0, or a negative errno when
// `dir` itself cannot be read.
int clip_scan_folder(const char* dir, std::vector<std::string>* paths);
