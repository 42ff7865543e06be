#include "command_line.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "console_window.h"
#include "export/export_command.h"
#include "gps/accel_export.h"
#include "gps/csv_export.h"
#include "gps/external_clip.h"
#include "gps/gpx_export.h"
#include "help_text.h"
#include "map_tiles.h"
#include "player/playback_speed.h"
#include "player/player_commands.h"
#include "trip/trip_gpx.h"

namespace
{

// One option. A command (a mode that needs no window, or the console) must
// be the first word, or follow only options that lead a command, and takes
// every word after it; any other option takes the next `min_args` words and
// parsing goes on.
struct CommandLineOption {
    const char* name;
    const char* alias;  // a second name, or null
    bool command;       // the first word only, taking the rest
    size_t min_args;    // words it takes (at least, for a command)
    size_t max_args;    // for a command: at most (kAnyCount: no limit)
    const char* misuse; // "wayloom: NAME " then this when its words are not given
    // Does the option's work with its words. Returns kCommandLineStartWindow
    // to go on, or the exit status to end with.
    int (*act)(const std::vector<std::string>& args, CommandLineStart* start);
    const char* usage;          // a usage line after "wayloom ", or null
    const char* help_name;      // the left column of its --help lines
    const char* help;           // its --help text, lines separated by '\n'
    bool leads_command = false; // may stand before a command
};

constexpr size_t kAnyCount = static_cast<size_t>(-1);

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An export's lines on standard error; its status.
int Tell(const ExportReport& report)
{
    for (const std::string& line : report.lines)
        std::fprintf(stderr, "%s\n", line.c_str());
    return report.status;
}

// The track of --track, read once; null until given.
std::unique_ptr<ExternalTrackFile> command_line_track;

int ExportGpx(const std::vector<std::string>& args, CommandLineStart*)
{
    // One file's track, or the trips of a folder or of several files.
    if (args.size() == 1 && !IsFolder(args[0]))
        return Tell(gps_export_gpx(args[0].c_str(), stdout, command_line_track.get()));
    return Tell(trip_export_gpx(args, stdout, command_line_track.get()));
}

int ExportCsv(const std::vector<std::string>& args, CommandLineStart*)
{
    return Tell(gps_export_csv(args[0].c_str(), stdout, command_line_track.get()));
}

int Track(const std::vector<std::string>& args, CommandLineStart*)
{
    auto file = std::make_unique<ExternalTrackFile>();
    std::string error;
    if (!external_track_load(args[0].c_str(), file.get(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    command_line_track = std::move(file);
    return kCommandLineStartWindow;
}

int Cut(const std::vector<std::string>& args, CommandLineStart*)
{
    // export_main reads the words as main was given them.
    std::vector<std::string> words = {"wayloom", "--cut"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return export_main(static_cast<int>(words.size()), argv.data(), stdout, stderr);
}

int ExportAccel(const std::vector<std::string>& args, CommandLineStart*)
{
    return Tell(gps_export_accel(args[0].c_str(), stdout, command_line_track.get()));
}

int Console(const std::vector<std::string>& args, CommandLineStart*)
{
    return RunConsolePlayback(args[0].c_str());
}

int Tiles(const std::vector<std::string>& args, CommandLineStart*)
{
    SetCommandLineTileSource(args[0]);
    return kCommandLineStartWindow;
}

int Help(const std::vector<std::string>&, CommandLineStart*)
{
    std::fputs(WayloomHelpText(), stdout);
    return 0;
}

int Version(const std::vector<std::string>&, CommandLineStart*)
{
    std::fputs(WayloomVersionText(), stdout);
    return 0;
}

int Speed(const std::vector<std::string>& args, CommandLineStart*)
{
    double speed = 1;
    if (speed_parse(args[0].c_str(), &speed) < 0) {
        std::fprintf(stderr, "wayloom: --speed takes a number from 0.25 to 16, not \"%s\"\n%s",
                     args[0].c_str(), WayloomUsageText());
        return 2;
    }
    player_set_speed(speed);
    return kCommandLineStartWindow;
}

int OnlyFiles(const std::vector<std::string>&, CommandLineStart* start)
{
    start->only_files = true;
    return kCommandLineStartWindow;
}

// In the order --help lists them.
const CommandLineOption kOptions[] = {
    {"--tiles", nullptr, false, 1, 1, "takes an MBTiles file or a tile folder", Tiles,
     "--tiles FILE.mbtiles|DIR [FILE...]", "--tiles SOURCE",
     "show the map from SOURCE for this run: an MBTiles file\n"
     "or a folder of {z}/{x}/{y}.png tiles; the map then needs\n"
     "no network"},
    {"--export-gpx", nullptr, true, 1, kAnyCount, "takes one FILE", ExportGpx,
     "--export-gpx FILE | DIR | FILE...", "--export-gpx FILE",
     "write the GPS track of FILE as GPX 1.1 to standard\n"
     "output (needs no display); of a folder or several files,\n"
     "one track per trip and one segment per clip"},
    {"--export-csv", nullptr, true, 1, 1, "takes one FILE", ExportCsv, "--export-csv FILE",
     "--export-csv FILE",
     "write one CSV row per picture of FILE: frame, time,\n"
     "UTC, position, speed, course, altitude, fix index"},
    {"--export-accel", nullptr, true, 1, 1, "takes one FILE", ExportAccel, "--export-accel FILE",
     "--export-accel FILE",
     "write one CSV row per G-sensor reading of FILE:\n"
     "time_s,x_g,y_g,z_g (seconds on the video's clock; g)"},
    {"--cut", nullptr, true, 5, kAnyCount, "takes FILE|DIR --from T --to T", Cut,
     "--cut FILE|DIR --from T --to T [-o OUT | --package DIR [--zip]]\n"
     "                     [--burn-in [--quality high|normal|small | --crf N]\n"
     "                      [--preset P] [--inset] [--track-map]]",
     "--cut SOURCE",
     "write the span --from T --to T of SOURCE (a clip, or a\n"
     "folder's first trip on the trip's clock) as a new MP4\n"
     "per channel, packets copied from the key frame at or\n"
     "before T, the GPS track inside (camm) and beside it as\n"
     "GPX, KML and CSV; T in seconds or hh:mm:ss.mmm; -o OUT\n"
     "names the file or the folder. --package DIR puts the\n"
     "cuts, their tracks, whole copies of the clips the span\n"
     "touches, stills at the marks, summary.html and\n"
     "SHA256SUMS (for sha256sum -c) into the new folder DIR;\n"
     "--zip also writes DIR.zip. --burn-in also writes\n"
     "NAME_burned.mp4: H.264 (x264 --crf N, default 23,\n"
     "--preset P, default veryfast; --quality high, normal,\n"
     "small is --crf 18, 23, 28) with the telemetry line;\n"
     "--inset shows the other channel in a corner, --track-map\n"
     "a small drawing of the track with the vehicle's place"},
    {"--console", nullptr, true, 1, 1, "takes one FILE", Console, "--console FILE",
     "--console FILE",
     "open FILE in the engine without a window and print its\n"
     "duration (also used when there is no display)"},
    {"--track", nullptr, false, 1, 1, "takes a GPX, NMEA or CSV file", Track,
     "--track FILE.gpx|FILE.nmea|FILE.csv\n"
     "                     [--export-gpx|--export-csv|--export-accel] FILE...",
     "--track TRACK",
     "use the track recorded by another device (a phone, a\n"
     "logger) in TRACK for the clips, matched by UTC against\n"
     "their start times; also for --export-gpx, --export-csv\n"
     "and --export-accel (whose readings stay the camera's)",
     true},
    {"--speed", nullptr, false, 1, 1, "takes a number from 0.25 to 16", Speed,
     "--speed X [FILE...]", "--speed X",
     "play at X times the normal speed (0.25 to 16; the keys\n"
     "- and = change it); the sound keeps its pitch from 0.5\n"
     "to 2 and is muted beyond"},
    {"--help", "-h", false, 0, 0, "", Help, "--help | --version", "--help", "show this text"},
    {"--version", nullptr, false, 0, 0, "", Version, nullptr, "--version",
     "show the program's version"},
    {"--", nullptr, false, 0, 0, "", OnlyFiles, nullptr, "--",
     "what follows is a FILE, even when it starts with '-'"},
};

// The commands that use the track of --track; any other refuses it rather
// than leave it unused.
bool UsesTrack(const CommandLineOption& option)
{
    return option.act == ExportGpx || option.act == ExportCsv || option.act == ExportAccel;
}

const CommandLineOption* FindOption(const char* word)
{
    for (const CommandLineOption& o : kOptions)
        if (!std::strcmp(word, o.name) || (o.alias && !std::strcmp(word, o.alias)))
            return &o;
    return nullptr;
}

int Misuse(const CommandLineOption& option)
{
    std::fprintf(stderr, "wayloom: %s %s\n%s", option.name, option.misuse, WayloomUsageText());
    return 2;
}

// The help text's left column is this wide, then one space.
constexpr int kHelpColumn = 18;

std::string MakeUsageText()
{
    std::string text = "usage: wayloom [FILE]\n"
                       "       wayloom DIR | FILE...\n";
    for (const CommandLineOption& o : kOptions)
        if (o.usage)
            text += std::string("       wayloom ") + o.usage + "\n";
    text += "\n"
            "Plays a dash-cam recording with its GPS track on a map. With FILE the\n"
            "program starts playing it at once; with a folder (a dash cam's card) or\n"
            "several files it plays them as trips, clip after clip.\n"
            "\n";
    for (const CommandLineOption& o : kOptions) {
        char left[64];
        std::snprintf(left, sizeof left, "  %-*s ", kHelpColumn, o.help_name);
        const char* line = o.help;
        bool first = true;
        // A name wider than the column stands on a line of its own.
        if (std::strlen(o.help_name) > size_t(kHelpColumn)) {
            text += std::string("  ") + o.help_name + "\n";
            first = false;
        }
        while (*line) {
            const char* end = std::strchr(line, '\n');
            const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
            text += first ? std::string(left) : std::string(2 + kHelpColumn + 1, ' ');
            text.append(line, length);
            text += "\n";
            first = false;
            line += length + (end ? 1 : 0);
        }
    }
    return text;
}

} // namespace

int RunCommandLine(int argc, char** argv, CommandLineStart* start)
{
    // Only options that lead a command came before this word.
    bool leading = true;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (start->only_files || arg[0] != '-' || arg[1] == '\0') {
            start->files.push_back(arg);
            leading = false;
            continue;
        }
        const CommandLineOption* option = FindOption(arg);
        if (!option) {
            std::fprintf(stderr, "wayloom: unknown option: %s (see --help)\n", arg);
            return 2;
        }
        std::vector<std::string> args;
        if (option->command) {
            const size_t rest = static_cast<size_t>(argc - i - 1);
            if (!leading || rest < option->min_args || rest > option->max_args)
                return Misuse(*option);
            if (command_line_track && !UsesTrack(*option)) {
                std::fprintf(stderr, "wayloom: --track does not apply to %s\n%s", option->name,
                             WayloomUsageText());
                return 2;
            }
            args.assign(argv + i + 1, argv + argc);
            i = argc;
        } else {
            if (static_cast<size_t>(argc - i - 1) < option->min_args)
                return Misuse(*option);
            args.assign(argv + i + 1, argv + i + 1 + option->min_args);
            i += static_cast<int>(option->min_args);
        }
        leading = leading && option->leads_command;
        const int status = option->act(args, start);
        if (status != kCommandLineStartWindow)
            return status;
    }
    return kCommandLineStartWindow;
}

const ExternalTrackFile* CommandLineTrack()
{
    return command_line_track.get();
}

const std::string& CommandLineUsageText()
{
    static const std::string text = MakeUsageText();
    return text;
}
