// `wayloom --export-gpx FILE`: writes a file's GPS track as GPX 1.1.
#pragma once
#include "export_report.h"
#include "gps_fix.h"

#include <cstdio>
#include <string>
#include <vector>

struct ExternalTrackFile;

// Namespace of our GPX extension elements: <wayloom:speed> (ground speed,
// m/s) and <wayloom:course> (degrees from true north) inside a point's
// <extensions>. A point also carries <ele> (metres) and <sat> when its
// layout gives them.
constexpr const char* kGpxExtensionNamespace = "https://wayloom.invalid/xmlns/gpx-ext/1";

// One <trk> of a document: its name and its segments, each a track whose
// fixes make one <trkseg> (a track without fixes is left out).
struct GpxTrackPart {
    std::string name;
    std::vector<const GpsTrack*> segments;
};

// The document's <desc> when some of its fixes have no UTC.
constexpr const char* kGpxNoDateDesc =
    "The file gives no date for some or all points: those points have no time.";

// Writes the tracks as one GPX 1.1 document to `out`, in the order given,
// each fix as gps_write_gpx writes it. `name` goes into <metadata>.
// Returns 0, or -1 when writing failed. Pure apart from `out`.
int gps_write_gpx_tracks(const std::vector<GpxTrackPart>& tracks, const std::string& name,
                         FILE* out);

// Writes `track` as a GPX 1.1 document to `out`. A fix with UTC gets it as
// its <time>; a fix without gets no <time> (no time is made up), and the
// document then says so in its <desc>. Every fix is
// written; a gap or a jump (gps_trace_break) starts a new <trkseg>. `name` goes into
// <metadata>. Returns 0, or -1 when writing failed. Pure apart from `out`.
int gps_write_gpx(const GpsTrack& track, const std::string& name, FILE* out);

// The whole command: opens `path`, reads its track and writes the GPX to
// `out`. The report's status: 0 written (with a line when the track came from
// a file the demuxer cannot read); 1 the file cannot be read or is not a
// video; 2 the file has no GPS track; 3 writing failed; its lines say why.
// Needs no display. Any thread; blocking I/O. With `external` (a track from
// another device, external_clip.h) the GPX holds its fixes within the clip
// instead of the file's own track; status 1
// then says that none lies within it.
ExportReport gps_export_gpx(const char* path, FILE* out);
ExportReport gps_export_gpx(const char* path, FILE* out, const ExternalTrackFile* external);

// Text for an XML element or a quoted attribute: markup characters (& < > ")
// escaped, control characters and bytes that are not UTF-8 (file names can
// hold any) replaced by '?'. Pure function.
std::string gps_xml_escape(const std::string& s);

// UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ" (microseconds since 1970, may be
// negative). Pure function.
std::string gps_format_utc(int64_t utc_us);
