/*
 * Writes a cut's track beside it in three text formats. export_write_track_files walks a table of
 * extensions and writer functions and hands each pair to export_write_text_file, which opens a
 * temporary file, runs the writer on it and then commits or abandons the result. The writers
 * receive only an untyped pointer, so the track, the picture times and the name travel together in
 * one TrackText.
 */
#include "track_files.h"

#include "gps/csv_export.h"
#include "gps/gpx_export.h"
#include "gps/telemetry.h"
#include "output_file.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace
{

// Borrows the track and the picture times, so it must not outlive the call of
// export_write_track_files that fills it.
struct TrackText {
    const GpsTrack* track;
    const std::vector<int64_t>* pictures;
    std::string name;
};
} // namespace

int export_write_kml(const GpsTrack& track, const std::string& name, FILE* out)
{
    // False from the start for an empty track, so front() and back() below always have a fix to
    // read; a single fix without UTC drops the whole time span.
    bool all_utc = !track.fixes.empty();
    for (const GpsFix& f : track.fixes)
        all_utc &= f.has_utc;
    std::fprintf(out,
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                 "  <Document>\n    <name>%s</name>\n    <Placemark>\n      <name>%s</name>\n",
                 gps_xml_escape(name).c_str(), gps_xml_escape(name).c_str());
    if (all_utc)
        std::fprintf(out, "      <TimeSpan><begin>%s</begin><end>%s</end></TimeSpan>\n",
                     gps_format_utc(track.fixes.front().utc_us).c_str(),
                     gps_format_utc(track.fixes.back().utc_us).c_str());
    std::fprintf(out, "      <LineString>\n        <tessellate>1</tessellate>\n"
                      "        <coordinates>\n");
    for (size_t i = 0; i < track.fixes.size(); ++i) {
        const GpsFix& f = track.fixes[i];
        const GpsMotion& m = gps_track_motion(track, i);
        // Without an altitude the tuple has two numbers; writing 0 instead would read as a real
        // height.
        if (m.has_altitude)
            std::fprintf(out, "          %.7f,%.7f,%.2f\n", f.longitude, f.latitude,
                         double(m.altitude_m));
        else
            std::fprintf(out, "          %.7f,%.7f\n", f.longitude, f.latitude);
    }
    std::fprintf(out, "        </coordinates>\n      </LineString>\n    </Placemark>\n"
                      "  </Document>\n</kml>\n");
    // The results of the fprintf calls above are not looked at: a failed write leaves the stream's
    // error flag set, and the flush brings out errors still waiting in the buffer.
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : -1;
}

int export_write_text_file(const std::string& path, int (*write)(FILE* out, const void* data),
                           const void* data, std::string* error)
{
    OutputFile file;
    int err = output_file_begin(&file, path);
    FILE* out = err == 0 ? std::fopen(file.temp.c_str(), "w") : nullptr;
    if (err == 0 && !out)
        err = -errno;
    if (out) {
        // Cleared so that an older error is not blamed on this write; a writer that fails without
        // setting errno is reported as EIO.
        errno = 0;
        const bool ok = write(out, data) == 0;
        const int write_errno = errno ? errno : EIO;
        // fclose comes first in the condition so that the file is closed on either outcome. It can
        // itself fail on the last buffered bytes, but a failure of the writer takes precedence in
        // the message.
        if (std::fclose(out) != 0 && ok)
            err = -errno;
        else if (!ok)
            err = -write_errno;
    }
    if (err == 0)
        err = output_file_commit(&file);
    // Reached from a failure of any step, begin and commit included. err holds a negative errno,
    // hence the sign change for strerror.
    if (err != 0) {
        output_file_abandon(&file);
        *error = "cannot write " + path + ": " + std::strerror(-err);
        return -1;
    }
    return 0;
}

int export_write_track_files(const GpsTrack& track, const std::vector<int64_t>& picture_us,
                             const std::string& stem, std::vector<std::string>* written,
                             std::string* error)
{
    // Only the last path component names the track: a stem of "out/cut1" gives "cut1".
    const size_t slash = stem.rfind('/');
    TrackText text{&track, &picture_us, slash == std::string::npos ? stem : stem.substr(slash + 1)};
    struct Kind {
        const char* ext;
        int (*write)(FILE*, const void*);
    };
    // The lambdas capture nothing, which lets them convert to plain function pointers; each must
    // cast back to the TrackText passed below.
    static const Kind kinds[] = {
        {".gpx",
         [](FILE* out, const void* d) {
             const TrackText* t = static_cast<const TrackText*>(d);
             return gps_write_gpx(*t->track, t->name, out);
         }},
        {".kml",
         [](FILE* out, const void* d) {
             const TrackText* t = static_cast<const TrackText*>(d);
             return export_write_kml(*t->track, t->name, out);
         }},
        {".csv",
         [](FILE* out, const void* d) {
             const TrackText* t = static_cast<const TrackText*>(d);
             TelemetryTrack telemetry;
             gps_telemetry_build(*t->track, int64_t(std::time(nullptr)) * 1000000, &telemetry);
             return gps_write_telemetry_csv(telemetry, *t->pictures, out);
         }},
    };
    for (const Kind& k : kinds) {
        const std::string path = stem + k.ext;
        if (export_write_text_file(path, k.write, &text, error) != 0)
            return -1;
        // Added only once the file is committed, so after a failure at .csv the list still names
        // the .gpx and the .kml.
        written->push_back(path);
    }
    return 0;
}
