// The evidence package: one folder a third party can check.
//
//   NAME/cut.mp4 (or cut_front.mp4, cut_rear.mp4)   the cuts (cut.h)
//   NAME/cut*.gpx, .kml, .csv                       their tracks (track_files.h)
//   NAME/cut*_burned.mp4                            with --burn-in (burn_in.h)
//   NAME/originals/...                              every clip the span touches, copied
//                                                   whole and checked by SHA-256
//   NAME/stills/CHANNEL_in.png, CHANNEL_out.png     the pictures at the marks
//   NAME/summary.html                               the offline summary page
//   NAME/SHA256SUMS                                 every other file, as sha256sum -c reads it
//
// The folder is built under a temporary name beside it and renamed when
// whole; optionally NAME.zip beside it (the zip program, run without a
// shell). Runs on the caller's thread; blocking I/O.
#pragma once
#include "burn_in.h"
#include "export_control.h"
#include "export_span.h"

#include <string>
#include <vector>

struct PackageOptions {
    bool zip = false;
    // The burned-in version of every cut beside it (burn_in.h), each with
    // the other channel as its inset when burn.inset.
    bool burn_in = false;
    BurnInOptions burn;
    // The map view's own picture of the track (PNG bytes) for the summary
    // page; empty: the page draws the track itself.
    std::string map_png;
};

// Writes the package of `span` to the folder `dir`, which must not exist
// yet. On success appends the package's files (and the zip) to *written and
// notes (a cut's earlier start, a channel without a track) to *notes.
// Returns 0, or -1 with *error and nothing left behind.
int export_package(const ExportSpan& span, const std::string& dir, const PackageOptions& options,
                   const ExportControl& control, std::vector<std::string>* written,
                   std::vector<std::string>* notes, std::string* error);

// The line of SHA256SUMS for a file: "HEX  NAME", in the escaped form
// sha256sum uses for a name with a backslash or a newline. Pure.
std::string export_sha256sums_line(const std::string& hex, const std::string& name);

// Copies the regular file `from` to `to` (a new file, written whole or not
// at all) and checks the copy's SHA-256 against the source's, which goes to
// *hex. Returns 0, or -1 with *error.
int export_copy_checked(const std::string& from, const std::string& to, std::string* hex,
                        const ExportControl& control, std::string* error);
