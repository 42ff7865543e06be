/*
 * Finds the text logs near a clip, parses them into rows and gives the clip its own rows as fixes
 * on its picture clock. card_log_read drives this: card_log_find lists the candidates, nearest
 * folder first, card_log_load parses each through card_log_parse and parse_row, and
 * card_log_clip_track picks rows by clip name or, in a log that names no clips, by UTC. The first
 * log that yields fixes wins. Folder lists and parsed logs are kept in two process-wide maps under
 * one mutex, which is not held while files are listed or read.
 */
#include "card_log.h"

#include "gps_sources.h"

#include "external_clip.h"
#include "gps_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include <dirent.h>
#include <sys/stat.h>

namespace
{

constexpr int64_t kMaxLog = 64 << 20;
// 2000-01-01 to 2100-01-01, seconds since 1970: what a camera's UNIX time
// can be; anything else in a row is some other count.
constexpr int64_t kFirstSecond = 946684800;
constexpr int64_t kLastSecond = 4102444800;
// Folders and logs kept per process; a card has a handful of each, so the
// bound only guards against a program that opens every card of a archive.
constexpr size_t kMaxCached = 256;

// A space does not separate, so a field may hold spaces inside; trim removes those at its ends.
bool is_separator(char c)
{
    return c == ',' || c == ';' || c == '\t';
}

std::string trim(const char* begin, const char* end)
{
    while (begin < end && std::isspace(static_cast<unsigned char>(*begin)))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(end[-1])))
        --end;
    return std::string(begin, end);
}

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The empty check is needed because all_of is true for an empty range.
bool all_digits(const std::string& s)
{
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A UNIX time in seconds (10 digits) or milliseconds (13), in microseconds.
bool parse_unix_time(const std::string& f, int64_t* utc_us)
{
    if (!all_digits(f) || (f.size() != 10 && f.size() != 13))
        return false;
    // At most 13 digits reach this point, so neither strtoll nor the scaling to microseconds can
    // overflow. Both 1709994600 and 1709994600000 give 1709994600000000.
    const int64_t v = std::strtoll(f.c_str(), nullptr, 10);
    const int64_t seconds = f.size() == 13 ? v / 1000 : v;
    if (seconds < kFirstSecond || seconds > kLastSecond)
        return false;
    *utc_us = f.size() == 13 ? v * 1000 : v * 1000000;
    return true;
}

bool is_hemisphere(char c)
{
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return c == 'N' || c == 'S' || c == 'E' || c == 'W';
}

// A decimal number (it has a point) with an optional hemisphere letter
// before or after it. `hemisphere` is 0 when there is none.
bool parse_coordinate(const std::string& f, double* value, char* hemisphere)
{
    *hemisphere = 0;
    std::string s = f;
    if (!s.empty() && is_hemisphere(s.front())) {
        *hemisphere = static_cast<char>(std::toupper(static_cast<unsigned char>(s.front())));
        s.erase(0, 1);
    } else if (!s.empty() && is_hemisphere(s.back())) {
        *hemisphere = static_cast<char>(std::toupper(static_cast<unsigned char>(s.back())));
        s.pop_back();
    }
    // Requiring a point keeps whole-number fields, such as counters or a speed of 60, from being
    // taken for a coordinate.
    if (s.find('.') == std::string::npos)
        return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i >= s.size())
        return false;
    // strtod alone would also accept exponents, hexadecimal, "inf" and "nan", so only digits and
    // points may follow the sign. Text such as "1.2.3" passes this loop but fails below, where
    // strtod stops before the end.
    for (size_t k = i; k < s.size(); ++k)
        if (!(std::isdigit(static_cast<unsigned char>(s[k])) || s[k] == '.'))
            return false;
    char* end = nullptr;
    *value = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(*value);
}

// Degrees from a value that may be NMEA's ddmm.mmmm: only where it cannot be
// degrees (beyond the range) and its minutes are minutes.
bool to_degrees(double v, double limit, double* out)
{
    const double a = std::fabs(v);
    if (a <= limit) {
        *out = v;
        return true;
    }
    if (a > limit * 100)
        return false;
    // With limit 90, 4806.5 is split into 48 degrees and 6.5 minutes, giving 48.10833. A value of
    // 95 splits into 0 degrees and 95 minutes and is refused.
    const double degrees = std::floor(a / 100);
    const double minutes = a - degrees * 100;
    if (minutes >= 60)
        return false;
    *out = std::copysign(degrees + minutes / 60, v);
    return true;
}

// The clip a field names, as its lower-case stem; empty when the field is no
// file name (a number, a letter, a word without digits).
std::string clip_stem(const std::string& f)
{
    // Both slash kinds count, since the log may hold paths written with backslashes.
    size_t slash = f.find_last_of("/\\");
    std::string name = slash == std::string::npos ? f : f.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // The extension test is also what turns decimal numbers away: in 48.100000 the part after the
    // point is no video extension. A name without any point may still pass as a stem.
    if (dot != std::string::npos) {
        const std::string ext = lower(name.substr(dot + 1));
        static const char* const kVideo[] = {"mp4", "mov", "ts", "avi", "mkv"};
        if (std::none_of(std::begin(kVideo), std::end(kVideo),
                         [&](const char* e) { return ext == e; }))
            return std::string();
        name.resize(dot);
    }
    bool letter = false, digit = false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u))
            letter = true;
        else if (std::isdigit(u))
            digit = true;
        else if (c != '_' && c != '-')
            return std::string();
    }
    // Letters and digits must both occur and the name must have at least 4 characters, so a status
    // letter, a plain count or a word such as "valid" does not become a clip name. The result is
    // lower case, as video_stem makes it, so the two can be compared directly.
    return letter && digit && name.size() >= 4 ? lower(name) : std::string();
}

// One row of fields, or false when it lacks a time or a position.
bool parse_row(const std::vector<std::string>& fields, CardLogRow* row, bool* void_row)
{
    *void_row = false;
    // The index of the time field, with fields.size() standing for none found. Position and clip
    // name are searched only after it.
    size_t at = fields.size();
    for (size_t i = 0; i < fields.size(); ++i)
        if (parse_unix_time(fields[i], &row->utc_us)) {
            at = i;
            break;
        }
    if (at == fields.size())
        return false;
    double value[2] = {0, 0};
    char hemisphere[2] = {0, 0};
    int found = 0;
    for (size_t i = at + 1; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        // One-character fields are status or hemisphere marks and do not reach parse_coordinate. V
        // voids the row only before the first number; after it the letter has no effect.
        if (f.size() == 1) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[0])));
            if (c == 'V' && found == 0)
                *void_row = true;
            // A letter in a field of its own goes to the number just before it, unless that number
            // already carries one.
            if (found > 0 && is_hemisphere(c) && !hemisphere[found - 1])
                hemisphere[found - 1] = c;
        } else if (found < 2 && parse_coordinate(f, &value[found], &hemisphere[found])) {
            // Only a successful parse advances found. A failed one may leave a value or letter in
            // the slot, but the next attempt overwrites the letter and a success replaces the
            // value.
            ++found;
            continue;
        }
        // The field right after the second number may still carry its letter.
        if (found == 2)
            break;
    }
    if (found < 2)
        return false;
    // Longitude first when the letters say so.
    if ((hemisphere[0] == 'E' || hemisphere[0] == 'W') &&
        (hemisphere[1] == 'N' || hemisphere[1] == 'S')) {
        std::swap(value[0], value[1]);
        std::swap(hemisphere[0], hemisphere[1]);
    }
    // This must come after the swap, because the two limits differ: 120.5 is a valid longitude but
    // fails as a latitude.
    double lat, lon;
    if (!to_degrees(value[0], 90, &lat) || !to_degrees(value[1], 180, &lon))
        return false;
    // fabs keeps a value that is already negative from turning positive: both "48.1,S" and
    // "-48.1,S" give -48.1.
    if (hemisphere[0] == 'S')
        lat = -std::fabs(lat);
    if (hemisphere[1] == 'W')
        lon = -std::fabs(lon);
    if (!gps_coordinates_valid(lat, lon))
        return false;
    row->latitude = lat;
    row->longitude = lon;
    row->clip.clear();
    // Runs backwards from the last field to the one after the time, so the last name-like field
    // wins. The condition compares i before decrementing it, which keeps the unsigned index from
    // wrapping.
    for (size_t i = fields.size(); i-- > at + 1;) {
        std::string stem = clip_stem(fields[i]);
        if (!stem.empty()) {
            row->clip = std::move(stem);
            break;
        }
    }
    return true;
}

// The name without its channel mark: the last letter of a stem that ends in
// one of the marks a trip pairs (F/R, A/B, NF/NR, I for the cabin).
std::string without_channel(const std::string& stem)
{
    // back() on an empty string is undefined, hence the early return.
    if (stem.empty())
        return stem;
    const char c = stem.back();
    if (c == 'f' || c == 'r' || c == 'a' || c == 'b' || c == 'i')
        return stem.substr(0, stem.size() - 1);
    return stem;
}

// Must yield the same form as clip_stem, or no row would match: "/card/NO0001F.MP4" becomes
// "no0001f". A null path gives an empty stem.
std::string video_stem(const char* video_path)
{
    std::string name = video_path ? video_path : "";
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.resize(dot);
    return lower(name);
}

// Both "." and "/" are their own parent, which is how card_log_find notices that it can climb no
// further. For a relative path the climb therefore ends at the current folder.
std::string parent_of(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Valid only while the folder's time of change equals mtime_ns, which moves when an entry is
// added, removed or renamed.
struct FolderEntry {
    int64_t mtime_ns = 0;
    std::vector<std::string> logs;
};

// log may be null: a file that held no rows is remembered too, so it is not parsed again for each
// clip.
struct LogEntry {
    int64_t size = 0;
    int64_t mtime_ns = 0;
    std::shared_ptr<const CardLog> log;
};

// Guards both maps below. It is taken once to look up and again to store, so two threads may do
// the same work side by side; the later store simply replaces the earlier one.
std::mutex g_cache_mutex;
std::map<std::string, FolderEntry> g_folders;
std::map<std::string, LogEntry> g_logs;

int64_t mtime_ns(const struct stat& st)
{
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The logs in one folder, from the cache while the folder is unchanged.
std::vector<std::string> folder_logs(const std::string& folder)
{
    // The time is taken before the folder is listed. An entry added during the listing gives the
    // folder a later time, so the next call lists it again.
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    {
        std::lock_guard<std::mutex> lock(g_cache_mutex);
        auto it = g_folders.find(folder);
        if (it != g_folders.end() && it->second.mtime_ns == mtime_ns(st))
            return it->second.logs;
    }
    FolderEntry entry;
    entry.mtime_ns = mtime_ns(st);
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            if (!card_log_is_log_name(e->d_name))
                continue;
            const std::string path =
                folder == "/" ? "/" + std::string(e->d_name) : folder + "/" + e->d_name;
            // lstat does not follow links, so a symbolic link named like a log is left out.
            struct stat file;
            if (lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode))
                entry.logs.push_back(path);
        }
        closedir(dir);
    }
    // readdir returns names in no fixed order; sorting makes the choice of the first fitting log
    // repeatable.
    std::sort(entry.logs.begin(), entry.logs.end());
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    // The whole map is dropped at the bound instead of single entries. Callers hold copies, so
    // nothing they use goes away.
    if (g_folders.size() >= kMaxCached)
        g_folders.clear();
    g_folders[folder] = entry;
    return entry.logs;
}

} // namespace

void card_log_parse(const char* text, size_t len, CardLog* log)
{
    const char* p = text;
    const char* end = text + len;
    int64_t line = 0;
    std::vector<std::string> fields;
    while (p < end) {
        // Counts every line, including those without a separator, so that an issue gives the line
        // number as an editor shows it, from 1.
        ++line;
        const char* eol = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = eol ? eol : end;
        const bool has_separator = std::any_of(p, stop, is_separator);
        if (has_separator) {
            fields.clear();
            const char* f = p;
            // q runs up to and including stop so that the last field is closed as well; stop
            // itself is not dereferenced, as it may be the end of the text. Two separators in a
            // row give an empty field. A carriage return before the newline is removed by trim.
            for (const char* q = p; q <= stop; ++q) {
                if (q == stop || is_separator(*q)) {
                    fields.push_back(trim(f, q));
                    f = q + 1;
                }
            }
            CardLogRow row;
            bool void_row = false;
            if (!parse_row(fields, &row, &void_row)) {
                // A header row names its fields: no digits to speak of.
                const bool header =
                    std::count_if(p, stop, [](char c) { return c >= '0' && c <= '9'; }) < 4;
                if (!header && log->issues.size() < kMaxIssues) {
                    GpsIssue issue;
                    issue.offset = line;
                    issue.line = true;
                    issue.what = "a row without a time or a position";
                    log->issues.push_back(issue);
                }
            } else if (!void_row && log->rows.size() < kMaxFixes) {
                // Set from kept rows only, so a void row that names a clip does not switch
                // card_log_clip_track to matching by name.
                if (!row.clip.empty())
                    log->names_clips = true;
                log->rows.push_back(std::move(row));
            }
        }
        p = eol ? eol + 1 : end;
    }
}

bool card_log_is_log_name(const char* name)
{
    const size_t n = std::strlen(name);
    // 12 is the shortest possible name: 7 letters, one digit and 4 characters of extension.
    if (n < 12 || strncasecmp(name, "gpsdata", 7) != 0 || strcasecmp(name + n - 4, ".txt") != 0)
        return false;
    for (size_t i = 7; i < n - 4; ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

std::vector<std::string> card_log_find(const char* video_path)
{
    std::vector<std::string> found;
    std::string folder = parent_of(video_path ? video_path : "");
    for (int up = 0; up <= 3; ++up) {
        // The empty entry is the folder itself, so at each level its own logs come before those in
        // the two subfolders.
        for (const char* sub : {"", "/.GPS", "/GPS"}) {
            const std::string dir =
                *sub ? (folder == "/" ? std::string(sub) : folder + sub) : folder;
            for (std::string& log : folder_logs(dir))
                found.push_back(std::move(log));
        }
        const std::string up_folder = parent_of(folder);
        if (up_folder == folder)
            break;
        folder = up_folder;
    }
    return found;
}

std::shared_ptr<const CardLog> card_log_load(const std::string& path)
{
    // Size and time are taken before reading, so a log that grows meanwhile is stored under its
    // old values and read again next time.
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_cache_mutex);
        auto it = g_logs.find(path);
        if (it != g_logs.end() && it->second.size == st.st_size &&
            it->second.mtime_ns == mtime_ns(st))
            return it->second.log;
    }
    // One byte past the limit tells a log over it from one at it.
    std::vector<uint8_t> data;
    if (gps_file_read_head(path.c_str(), size_t(kMaxLog) + 1, GpsFileHead::First, &data) != 0)
        return nullptr;
    const bool cut = data.size() > size_t(kMaxLog);
    if (cut)
        data.resize(size_t(kMaxLog));
    auto log = std::make_shared<CardLog>();
    log->path = path;
    card_log_parse(reinterpret_cast<const char*>(data.data()), data.size(), log.get());
    if (cut) {
        GpsIssue issue;
        issue.what = "the log is larger than 64 MB: only its first 64 MB were read";
        // Placed first so that it stands ahead of the line issues, which may already fill the list
        // to its cap.
        log->issues.insert(log->issues.begin(), issue);
    }
    if (log->rows.empty())
        log = nullptr;
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    // Clearing drops only the cache's references; a log that a caller still holds lives on through
    // its shared_ptr.
    if (g_logs.size() >= kMaxCached)
        g_logs.clear();
    g_logs[path] = LogEntry{int64_t(st.st_size), mtime_ns(st), log};
    return log;
}

bool card_log_clip_track(const CardLog& log, const char* video_path, const AVFormatContext* format,
                         int64_t start_us, GpsTrack* track)
{
    // Points into log.rows, which stays unchanged and alive for the whole call, so no row is
    // copied.
    std::vector<const CardLogRow*> rows;
    if (log.names_clips) {
        const std::string stem = video_stem(video_path);
        for (const CardLogRow& r : log.rows)
            if (r.clip == stem)
                rows.push_back(&r);
        if (rows.empty()) {
            // The sibling of the same moment: one clip name only, the first
            // met, so that a log naming both channels is not taken twice.
            const std::string base = without_channel(stem);
            // For "no0001r" the base is "no0001", so rows of "no0001f" fit. Only a trailing f, r,
            // a, b or i is cut, and a name without such a mark is its own base.
            std::string sibling;
            for (const CardLogRow& r : log.rows)
                if (!base.empty() && !r.clip.empty() && without_channel(r.clip) == base) {
                    sibling = r.clip;
                    break;
                }
            for (const CardLogRow& r : log.rows)
                if (!sibling.empty() && r.clip == sibling)
                    rows.push_back(&r);
        }
        if (rows.empty())
            return false;
        // Sorting puts the earliest time in front, so no offset below is negative. Being stable,
        // it keeps rows of the same second in the order written.
        std::stable_sort(rows.begin(), rows.end(), [](const CardLogRow* a, const CardLogRow* b) {
            return a->utc_us < b->utc_us;
        });
        const int64_t first = rows.front()->utc_us;
        for (const CardLogRow* r : rows) {
            GpsFix fix;
            fix.latitude = r->latitude;
            fix.longitude = r->longitude;
            // The earliest row falls on start_us and the others keep their distance: a row 2 s
            // later lands at start_us + 2000000.
            fix.time_us = gps_add_sat(start_us, r->utc_us - first);
            fix.utc_us = r->utc_us;
            fix.has_utc = true;
            gps_fix_add(track, fix);
        }
    } else {
        if (!format)
            return false;
        ExternalTrackFile file;
        file.path = log.path;
        for (const CardLogRow& r : log.rows) {
            GpsFix fix;
            fix.latitude = r.latitude;
            fix.longitude = r.longitude;
            // Here the track's clock is UTC itself, because the clip's span is looked up in it by
            // absolute time.
            fix.time_us = r.utc_us;
            fix.utc_us = r.utc_us;
            fix.has_utc = true;
            gps_fix_add(&file.utc, fix);
        }
        gps_track_sort(&file.utc);
        ExternalClipMatch match;
        if (!external_track_match(file, format, video_path, &match))
            return false;
        for (size_t i = 0; i < match.track.fixes.size(); ++i) {
            GpsSample s(gps_track_motion(match.track, i));
            // The motion is taken first, then the assignment replaces just the GpsFix part, so
            // what GpsSample adds to it survives.
            static_cast<GpsFix&>(s) = match.track.fixes[i];
            s.time_us = gps_add_sat(start_us, s.time_us);
            gps_fix_add(track, s);
        }
    }
    // Added only once rows or a match were found, so a log that has nothing for the clip does not
    // report its faults there.
    gps_issues_append(track, log.issues);
    return !track->fixes.empty();
}

bool card_log_read(const char* video_path, const AVFormatContext* format, int64_t start_us,
                   GpsTrack* track)
{
    for (const std::string& path : card_log_find(video_path)) {
        std::shared_ptr<const CardLog> log = card_log_load(path);
        if (!log)
            continue;
        if (card_log_clip_track(*log, video_path, format, start_us, track)) {
            track->source = "card-log";
            // On failure the track may still hold issues from this log, so it is reset below
            // before the next one is tried.
            return true;
        }
        *track = GpsTrack();
    }
    return false;
}

namespace
{
bool read_source(const GpsSourceInput& in, GpsTrack* found)
{
    // The clip's first picture time serves as start_us, the origin of the fixes' clock.
    return card_log_read(in.path, in.format, in.clock->first_us, found);
}
} // namespace

extern const GpsSource gps_source_card_log = {"card-log", gps_source_always, read_source};
