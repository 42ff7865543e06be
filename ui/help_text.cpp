#include "help_text.h"

#ifndef WAYLOOM_VERSION
#define WAYLOOM_VERSION "unknown"
#endif

namespace
{
#define WAYLOOM_USAGE                                                                              \
    "usage: wayloom [FILE]\n"                                                                      \
    "       wayloom DIR | FILE...\n"                                                               \
    "       wayloom --tiles FILE.mbtiles|DIR [FILE...]\n"                                          \
    "       wayloom --export-gpx FILE | DIR | FILE...\n"                                           \
    "       wayloom --export-csv FILE\n"                                                           \
    "       wayloom --console FILE\n"                                                              \
    "       wayloom --help | --version\n"                                                          \
    "\n"                                                                                           \
    "Plays a dash-cam recording with its GPS track on a map. With FILE the\n"                      \
    "program starts playing it at once; with a folder (a dash cam's card) or\n"                    \
    "several files it plays them as trips, clip after clip.\n"                                     \
    "\n"                                                                                           \
    "  --export-gpx FILE  write the GPS track of FILE as GPX 1.1 to standard\n"                    \
    "                     output (needs no display); of a folder or several files,\n"              \
    "                     one track per trip and one segment per clip\n"                           \
    "  --export-csv FILE  write one CSV row per picture of FILE: frame, time,\n"                   \
    "                     UTC, position, speed, course, altitude, fix index\n"                     \
    "  --console FILE     open FILE in the engine without a window and print its\n"                \
    "                     duration (also used when there is no display)\n"                         \
    "  --tiles SOURCE     show the map from SOURCE for this run: an MBTiles file\n"                \
    "                     or a folder of {z}/{x}/{y}.png tiles; the map then needs\n"              \
    "                     no network\n"                                                            \
    "  --help             show this text\n"                                                        \
    "  --version          show the program's version\n"                                            \
    "  --                 what follows is a FILE, even when it starts with '-'\n"                  \
    "\n"                                                                                           \
    "The map pages are looked up in res/ beside the executable, then in the\n"                     \
    "installed data folder, and only when neither has them in res/ below the\n"                    \
    "current directory. The map's tile sources are listed in\n"                                    \
    "$XDG_CONFIG_HOME/wayloom/maps.ini and chosen in the menu \"地图来源\"; without\n"         \
    "that file the source is the first statement of res/getscript.htm (tileUrl:\n"                 \
    "an http(s):// or file:// template with {z}/{x}/{y}, or empty for the\n"                       \
    "built-in world outline alone). Online tiles are kept in\n"                                    \
    "$XDG_CACHE_HOME/wayloom/tiles.\n"

#define WAYLOOM_KEYS                                                                               \
    "Keys:\n"                                                                                      \
    "  space, p            pause / resume\n"                                                       \
    "  s                   step one picture\n"                                                     \
    "  left, right         seek 5 s back / forward\n"                                              \
    "  down, up            seek 1 min back / forward\n"                                            \
    "  page down, page up  seek 10 min back / forward\n"                                           \
    "  w, e, r             show the video, the sound waves, the spectrum\n"                        \
    "  >, <                next / previous clip of a trip\n"                                       \
    "  c                   the clip's other channel (front / rear)\n"                              \
    "  9 or /, 0 or *      volume down / up\n"                                                     \
    "  m                   mute / sound on\n"                                                      \
    "  f, F11              full screen (the video alone) / back\n"                                 \
    "  Escape              leave full screen; otherwise close the window\n"                        \
    "  Enter               close the window without asking\n"                                      \
    "  Ctrl+O              open a file\n"                                                          \
    "  Ctrl+Q              quit (asks first)\n"                                                    \
    "  [, ]                shift the GPS track 0.1 s against the picture\n"                        \
    "                      (with Shift 1 s; kept per camera)\n"                                    \
    "  \\                   the track shift back to 0\n"                                           \
    "  Ctrl+S              save the picture with its telemetry line as a PNG\n"                    \
    "  F1                  this help\n"                                                            \
    "The keys work wherever the focus is in the window; while the seek bar\n"                      \
    "has the focus, the arrow and page keys move it.\n"

const char kUsage[] = WAYLOOM_USAGE;
const char kKeys[] = WAYLOOM_KEYS;
const char kHelp[] = WAYLOOM_USAGE "\n" WAYLOOM_KEYS;
const char kVersion[] = "wayloom " WAYLOOM_VERSION "\n";
} // namespace

const char* WayloomUsageText()
{
    return kUsage;
}
const char* WayloomKeysText()
{
    return kKeys;
}
const char* WayloomHelpText()
{
    return kHelp;
}
const char* WayloomVersionText()
{
    return kVersion;
}
