/*
 * Assembles the program's help and version texts. The terminal texts are English macros: the usage
 * joins CommandLineUsageText() with closing paragraphs, and the --help text appends the key list
 * to that usage. The F1 text comes instead from a separate table, translated at each call, so a
 * key described in both places has to be changed in both. The functions that return a C string
 * hand out storage that lives until the program ends; the joined ones build it on their first
 * call.
 */
#include "help_text.h"

#include <string>

#include "command_line.h"
#include "platform/translate.h"

#ifndef WAYLOOM_VERSION
// The value must be a quoted string literal, because kVersion joins it to its neighbours at
// compile time; without a definition from the build the text reads "wayloom unknown".
#define WAYLOOM_VERSION "unknown"
#endif

namespace
{
// What --help says after the options.
#define WAYLOOM_USAGE_END                                                                          \
    "\n"                                                                                           \
    "The map pages are looked up in res/ beside the executable, then in the\n"                     \
    "installed data folder, and only when neither has them in res/ below the\n"                    \
    "current directory. The map's tile sources are listed in\n"                                    \
    "$XDG_CONFIG_HOME/wayloom/maps.ini and chosen in the menu \"地图来源\"; without\n"         \
    "that file the source is the first statement of res/getscript.htm (tileUrl:\n"                 \
    "an http(s):// or file:// template with {z}/{x}/{y}, or empty for the\n"                       \
    "built-in world outline alone). Online tiles are kept in\n"                                    \
    "$XDG_CACHE_HOME/wayloom/tiles.\n"

// Adjacent literals that the compiler joins into one string. Each line but the last needs its
// closing backslash, and a // comment inside would swallow the lines after it, since lines are
// spliced before comments are removed. Descriptions start after 22 characters: two spaces, the 18
// of "page down, page up", two more. The backslash key is written as two characters but prints as
// one, so its row looks one column off here.
#define WAYLOOM_KEYS                                                                               \
    "Keys:\n"                                                                                      \
    "  space, p            pause / resume\n"                                                       \
    "  s                   step one picture\n"                                                     \
    "  ,                   step one picture back (pauses first)\n"                                 \
    "  left, right         seek 5 s back / forward\n"                                              \
    "  down, up            seek 1 min back / forward\n"                                            \
    "  page down, page up  seek 10 min back / forward\n"                                           \
    "  w, e, r             show the video, the sound waves, the spectrum\n"                        \
    "  >, <                next / previous clip of a trip\n"                                       \
    "  c                   the clip's other channel (front / rear)\n"                              \
    "  v                   the cameras' layout: inset, side by side, grid, main alone\n"           \
    "  h                   mirror the inset's camera (remembered per camera)\n"                    \
    "  u                   move the inset to the next corner\n"                                    \
    "  l                   the drives of the opened folder, by day\n"                              \
    "  n, b                next / previous mark of the timeline (braking,\n"                       \
    "                      acceleration, impact, speed, locked clip)\n"                            \
    "  9 or /, 0 or *      volume down / up\n"                                                     \
    "  m                   mute / sound on\n"                                                      \
    "  -, = or keypad +    play slower / faster (0.25x to 16x; the sound keeps its\n"              \
    "                      pitch from 0.5x to 2x and is muted beyond)\n"                           \
    "  Backspace           play at normal speed again\n"                                           \
    "  f, F11              full screen (the video alone) / back\n"                                 \
    "  t                   time and speed over the picture on / off (full screen\n"                \
    "                      and window each keep their own choice)\n"                               \
    "  Ctrl+wheel, z       zoom into the picture about the pointer, up to 8x (drag\n"              \
    "                      to pan) / back to the whole picture\n"                                  \
    "  Escape              leave full screen; otherwise close the window\n"                        \
    "  Enter               close the window without asking\n"                                      \
    "  Ctrl+O              open a file\n"                                                          \
    "  Ctrl+Q              quit (asks first)\n"                                                    \
    "  [, ]                shift the GPS track 0.1 s against the picture\n"                        \
    "                      (with Shift 1 s; kept per camera)\n"                                    \
    "  \\                   the track shift back to 0\n"                                           \
    "  Ctrl+S              save the picture with its telemetry line as a PNG\n"                    \
    "  i, o                mark the start / the end of a span to export (across clips)\n"          \
    "  x                   mark the 30 s around the picture (20 s before, 10 after)\n"             \
    "  Ctrl+E              export the marked span: cut, burned-in version, package\n"              \
    "  F1                  this help\n"                                                            \
    "The keys work wherever the focus is in the window.\n"

// The window's keys as F1 shows them: what to press (as the keys are
// labelled) and what it does, a message id shown in the interface's language.
struct KeyRow {
    // Shown as it stands, without translation.
    const char* keys;
    // The Chinese text is itself the lookup id, so rewording it also changes the id that a
    // catalogue entry has to match.
    const char* meaning;
};
const KeyRow kKeyRows[] = {
    {"Space, P", "暂停 / 继续播放"},
    {"S", "前进一帧"},
    {",", "后退一帧（先暂停）"},
    {"\u2190, \u2192", "后退 / 前进 5 秒"},
    {"\u2193, \u2191", "后退 / 前进 1 分钟"},
    {"PgDn, PgUp", "后退 / 前进 10 分钟"},
    {"W, E, R", "显示视频 / 声波 / 频谱"},
    {">, <", "行程的下一段 / 上一段"},
    {"C", "切换镜头（前 / 后）"},
    {"V", "多镜头布局：画中画 / 并排 / 四宫格 / 仅主画面"},
    {"H", "镜像小画面（按相机记住）"},
    {"U", "小画面换到下一个角"},
    {"9, /", "音量减小"},
    {"0, *", "音量增大"},
    {"M", "静音 / 恢复声音"},
    {"-, =", "放慢 / 加快播放（0.25× 至 16×）"},
    {"Backspace", "恢复正常播放速度"},
    {"F, F11", "全屏（只显示视频）/ 退出全屏"},
    {"T", "画面上显示 / 隐藏时间和速度"},
    {"Z", "Ctrl+滚轮放大画面（拖动平移）；Z 还原整个画面"},
    {"Esc", "退出全屏；不在全屏时关闭窗口"},
    {"Enter", "关闭窗口（不询问）"},
    {"Ctrl+O", "打开文件"},
    {"Ctrl+Q", "退出（先询问）"},
    {"[, ]", "GPS轨迹相对画面提前 / 推后 0.1 秒（加 Shift：1 秒；按相机记住）"},
    {"\\", "轨迹偏移归零"},
    {"Ctrl+S", "保存画面及其遥测信息为 PNG 图片"},
    {"F1", "显示本帮助"},
};

// One named copy of the key list, both returned by WayloomKeysText and appended by
// WayloomHelpText, so the two cannot differ.
const char kKeys[] = WAYLOOM_KEYS;
// The line break belongs to the text, so a caller that prints it needs no other.
const char kVersion[] = "wayloom " WAYLOOM_VERSION "\n";
} // namespace

// The pointer stays valid until the program ends; callers must not free it.
const char* WayloomUsageText()
{
    // A function static is built once, on the first call, and the language makes that safe when
    // several threads arrive together. Being const afterwards, the string never moves its buffer,
    // so pointers handed out earlier stay good.
    static const std::string usage = CommandLineUsageText() + WAYLOOM_USAGE_END;
    return usage.c_str();
}
const char* WayloomKeysText()
{
    return kKeys;
}
// Calls WayloomUsageText, so a change to the usage shows up here too.
const char* WayloomHelpText()
{
    // The usage already ends in a line break, so the added one leaves an empty line before
    // "Keys:". The std::string around the first operand is needed, as a plain pointer and a
    // literal cannot be added.
    static const std::string help = std::string(WayloomUsageText()) + "\n" + kKeys;
    return help.c_str();
}
// Built anew at each call and returned by value, unlike the cached texts above, so it follows the
// translations in force at the time of the call.
std::string WayloomWindowHelpText()
{
    std::string text = std::string(AfxTranslate("按键：")) + "\n";
    // Each row becomes key, tab, meaning, line break: the mute row gives "M", a tab and its
    // translated meaning. The tab divides the two columns, so neither text of a row should contain
    // one.
    for (const KeyRow& row : kKeyRows)
        text += std::string(row.keys) + "\t" + AfxTranslate(row.meaning) + "\n";
    return text + AfxTranslate("按键在窗口中任何地方都有效。") + "\n";
}

const char* WayloomVersionText()
{
    return kVersion;
}
