// The cuts of a span without the rest of a package: into one new folder,
// the cut of every channel (cut.mp4, or cut_front.mp4 and cut_rear.mp4)
// with its track beside it (track_files.h), and/or their burned-in
// versions (cut*_burned.mp4, burn_in.h). The folder is built under a
// temporary name beside it and renamed when whole, so a cancel, an error or
// a full disk leave nothing. Runs on the caller's thread; blocking I/O.
#pragma once
#include "burn_in.h"
#include "export_control.h"
#include "export_span.h"

#include <string>
#include <vector>

struct CutSetOptions {
    bool cuts = true;     // keep the cuts and their tracks
    bool burn_in = false; // write the burned-in versions
    BurnInOptions burn;
};

// Writes what `options` asks for of `span` into the new folder `dir`
// (which must not exist). On success appends the paths written to *written
// and notes (an earlier start, a channel without a track) to *notes.
// Returns 0, or -1 with *error and nothing left behind; asking for neither
// cuts nor burned-in versions is an error.
int export_cut_set(const ExportSpan& span, const std::string& dir, const CutSetOptions& options,
                   const ExportControl& control, std::vector<std::string>* written,
                   std::vector<std::string>* notes, std::string* error);
