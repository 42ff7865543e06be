// Resource and control ids of the main window.
#pragma once
#include "platform/win_types.h"

constexpr UINT IDR_MAINFRAME = 128;      // application icon
constexpr UINT IDD_WAYLOOM_DIALOG = 102; // main dialog template
constexpr UINT IDR_MAIN_MENU = 130;      // menu "主菜单"
constexpr UINT IDD_EXPORT_DIALOG = 140;  // "导出片段…" (ui/export_dialog.h)

constexpr int IDC_VIDEO_AREA = 1001;
constexpr int IDC_BROWSER = 1002;
constexpr int IDC_BAR_BACKGROUND = 1003;
constexpr int IDC_REWIND = 1005;
constexpr int IDC_PAUSE = 1006;
constexpr int IDC_PLAY = 1007;
constexpr int IDC_STOP = 1008;
constexpr int IDC_FAST_FORWARD = 1009;
constexpr int IDC_CLEAR_TRACK = 1010;
constexpr int IDC_SHOW_TRACK_ONLY = 1011;
constexpr int IDC_SEEK_BAR = 1012;
constexpr int IDC_ELAPSED = 1013;
constexpr int IDC_TOTAL = 1014;
constexpr int IDC_BAR_PICTURE = 1015;
constexpr int IDC_PATH_BOX = 1016;
constexpr int IDC_TELEMETRY = 1017; // the telemetry line, right of the buttons
// "导出片段…" (ui/export_dialog.h).
constexpr int IDC_EXPORT_SPAN = 1101;
constexpr int IDC_EXPORT_FOLDER = 1102;
constexpr int IDC_EXPORT_PROGRESS = 1103;
constexpr int IDC_EXPORT_STATUS = 1104;
constexpr int IDC_EXPORT_START = 1105;
constexpr int IDC_TIMELINE = 1019; // the timeline strip under the picture (timeline_view.cpp)

constexpr UINT ID_OPEN_FILE = 32777;
constexpr UINT ID_PLAY = 32778;
constexpr UINT ID_PAUSE = 32781;
constexpr UINT ID_EXIT = 32782;
constexpr UINT ID_STOP = 32784;
// "最近打开": the submenu, and its items, one per remembered file.
constexpr UINT ID_RECENT_MENU = 32790;
constexpr UINT ID_RECENT_FILE_FIRST = 0xE110;
constexpr UINT ID_RECENT_FILE_LAST = ID_RECENT_FILE_FIRST + 9;
constexpr UINT ID_RECENT_NONE = 32791; // the greyed item of an empty list
// "地图来源": the submenu, and its items, one per tile source and the outline.
constexpr UINT ID_TILE_SOURCE_MENU = 32798;
constexpr UINT ID_TILE_SOURCE_FIRST = 33000;
constexpr UINT ID_TILE_SOURCE_LAST = ID_TILE_SOURCE_FIRST + 31;
// Trips: a folder or several files played as one drive.
constexpr UINT ID_OPEN_FOLDER = 32792;
constexpr UINT ID_PREV_CLIP = 32793;
constexpr UINT ID_NEXT_CLIP = 32794;
constexpr UINT ID_SWITCH_CHANNEL = 32795;
constexpr UINT ID_EXPORT_GPX = 32796;
// "导出片段…": the marked span, or the 30 s around the picture when none is.
constexpr UINT ID_EXPORT_SPAN = 32797;
// The drives list (drives_window.h) and the menu "单位" with its two items.
constexpr UINT ID_SHOW_DRIVES = 33100;
constexpr UINT ID_UNITS_MENU = 33101;
constexpr UINT ID_UNITS_METRIC = 33102;
constexpr UINT ID_UNITS_IMPERIAL = 33103;
// "载入轨迹": a track recorded by another device for the clip or trip.
constexpr UINT ID_LOAD_TRACK = 32821;
// The timeline (timeline_view.cpp): "时间轴标记" lists the marks, one item
// each; "撞击阈值" and "超速标记" choose the rules, one item per choice.
constexpr UINT ID_TIMELINE_MARKS_MENU = 33200;
constexpr UINT ID_TIMELINE_MARKS_NONE = 33201;
constexpr UINT ID_IMPACT_MENU = 33202;
constexpr UINT ID_SPEED_LIMIT_MENU = 33203;
constexpr UINT ID_IMPACT_FIRST = 33210;
constexpr UINT ID_IMPACT_LAST = ID_IMPACT_FIRST + 9;
constexpr UINT ID_SPEED_LIMIT_FIRST = 33220;
constexpr UINT ID_SPEED_LIMIT_LAST = ID_SPEED_LIMIT_FIRST + 9;
constexpr UINT ID_TIMELINE_MARK_FIRST = 33300;
constexpr UINT ID_TIMELINE_MARK_LAST = ID_TIMELINE_MARK_FIRST + 199;

// Messages the dialog posts to itself (wParam/lParam described at each poster).
constexpr UINT WM_SHOW_TRACE_POINT = WM_USER + 1; // 0x401
constexpr UINT WM_RESET_TRACE = WM_USER + 2;      // 0x402
constexpr UINT WM_SHOW_WHOLE_TRACE = WM_USER + 3; // 0x403
constexpr UINT WM_PLAYER_STOPPED = WM_USER + 4;   // 0x404
// The watcher's page switch: wParam 1 map page, 0 offline page.
constexpr UINT WM_SHOW_NETWORK_PAGE = WM_USER + 5;
// The video area has been painted black by the toolkit (wParam 0, lParam 0).
constexpr UINT WM_VIDEO_AREA_PAINTED = WM_USER + 6;
// The engine has opened the file of a playback: wParam its playback number.
constexpr UINT WM_PLAYBACK_OPENED = WM_USER + 7;
// A click in the video area, from the engine's event loop (wParam 0, lParam 0).
constexpr UINT WM_VIDEO_CLICKED = WM_USER + 8;
// A batch of clips read for a trip: wParam the scan's number, lParam a
// TripScanBatch* the handler deletes (ui/trip_scan.h).
constexpr UINT WM_TRIP_CLIPS = WM_USER + 20;
// A still picture saved (or not) by Ctrl+S: wParam 0, lParam a StillSaved*
// the handler deletes (ui/still_worker.h).
constexpr UINT WM_STILL_SAVED = WM_USER + 21;
// Ctrl+E's package of the marked span (ui/span_export.h): its progress
// (wParam thousandths done) and its end (lParam a SpanExported* the handler
// deletes).
constexpr UINT WM_SPAN_EXPORT_PROGRESS = WM_USER + 40;
constexpr UINT WM_SPAN_EXPORTED = WM_USER + 41;
// The configuration files have something to say (ui/settings_notice.h):
// wParam and lParam 0.
constexpr UINT WM_SETTINGS_NOTICE = WM_USER + 42;
// The engine has given the duration of a playback: the timeline is filled
// from its track (wParam the playback number, lParam 0).
constexpr UINT WM_TIMELINE_FILL = WM_USER + 43;

// Viewing: the telemetry caption over the picture, scrubbing, the zoom.
constexpr UINT ID_CAPTION_MENU = 34200;
constexpr UINT ID_CAPTION_FULL_SCREEN = 34201;
constexpr UINT ID_CAPTION_WINDOW = 34202;
// A mouse event in the video area, from the engine's event loop: wParam the
// VideoMouseKind and SDL's button number << 8, lParam MAKELPARAM(x, y).
constexpr UINT WM_VIDEO_MOUSE = WM_USER + 90;
// The seek bar's drag may send its waiting position now (wParam, lParam 0).
constexpr UINT WM_SCRUB_TICK = WM_USER + 91;
// The time under the pointer over the seek bar has stood long enough: the
// telemetry line comes back, also while paused (wParam, lParam 0).
constexpr UINT WM_HOVER_SHOWN = WM_USER + 93;

// ---- rough edges (notes, the play state, clicks on the whole track) ----
// A note's time is up (wParam the note's number, lParam 0).
constexpr UINT WM_NOTE_EXPIRED = WM_USER + 100;
// The map page posted a click on the whole track (wParam 0, lParam 0; the
// place waits in the dialog's track_click fields).
constexpr UINT WM_MAP_TRACK_CLICKED = WM_USER + 101;
// Several cameras at once (ui/camera_view.cpp): the menu "多镜头" and its items.
constexpr UINT ID_CAMERA_MENU = 34000;
constexpr UINT ID_CAMERA_LAYOUT_FIRST = 34001; // one per ChannelLayout, in its order
constexpr UINT ID_CAMERA_LAYOUT_LAST = 34004;
constexpr UINT ID_CAMERA_MIRROR = 34010;
constexpr UINT ID_CAMERA_CORNER = 34011;

// "导出片段…"'s choices of what to export (ui/export_dialog.h).
constexpr int IDC_EXPORT_WHAT = 1120;
constexpr int IDC_EXPORT_CUT = 1121;
constexpr int IDC_EXPORT_BURN_IN = 1122;
constexpr int IDC_EXPORT_PACKAGE = 1123;
constexpr int IDC_EXPORT_ZIP = 1124;
constexpr int IDC_EXPORT_INSET = 1125;
constexpr int IDC_EXPORT_TRACK_MAP = 1126;
constexpr int IDC_EXPORT_QUALITY = 1127;
constexpr int IDC_EXPORT_HIGH = 1128;
constexpr int IDC_EXPORT_NORMAL = 1129;
constexpr int IDC_EXPORT_SMALL = 1130;

// Playback speed: the "播放速度" menu, one item per step of the speed table
// (player/playback_speed.h), slowest first.
constexpr UINT ID_PLAYBACK_SPEED_MENU = 34100;
constexpr UINT ID_PLAYBACK_SPEED_FIRST = 34110;
constexpr UINT ID_PLAYBACK_SPEED_LAST = ID_PLAYBACK_SPEED_FIRST + 19;
