/*
 * Builds the main window's dialog layout, menu and icon in memory and registers each under its
 * resource id. The dialog and the icon come from two helpers that share no state, while the menu
 * is written out in place. The dialog names its menu only by id, so the template and the menu
 * registration must use the same one.
 */
#include "wayloom_resources.h"

#include <vector>

#include "platform/dialog.h"
#include "drives_window.h"
#include "resource.h"

namespace
{
// Shortens the style column of the control table. A row without it creates its control hidden, as
// with the seek bar and both clock labels.
constexpr DWORD V = WS_VISIBLE;

// The areas tile the window: video and browser share a row (274 + 216 = 490 wide), and the bar
// starts at 242 and ends at 242 + 32 = 274, the template's height. The elapsed label ends at 213 +
// 32 = 245, where the total begins, so right and left alignment make them read as one text. Moving
// one control means rechecking its neighbours.
DialogTemplate MainDialogTemplate()
{
    DialogTemplate t;
    t.caption = "Wayloom";
    t.cx = 491;
    t.cy = 274;
    t.font_face = "MS Shell Dlg";
    t.font_points = 9;
    t.menu_id = IDR_MAIN_MENU;
    // Creation order matters: later controls lie over earlier ones.
    t.controls = {
        {IDC_VIDEO_AREA, ControlKind::Video, nullptr, 0, 0, 274, 242, V},
        {IDC_BROWSER, ControlKind::Browser, nullptr, 274, 0, 216, 242, V},
        {IDC_BAR_BACKGROUND, ControlKind::Static, nullptr, 0, 242, 490, 32, V},
        {IDC_BAR_PICTURE, ControlKind::Static, nullptr, 405, 244, 86, 30, 0},
        {IDC_REWIND, ControlKind::Button, "快退", 44, 255, 33, 16, V | WS_TABSTOP},
        {IDC_PAUSE, ControlKind::Button, "暂停", 82, 255, 33, 16, V | WS_TABSTOP},
        {IDC_PLAY, ControlKind::Button, "播放", 121, 255, 33, 16, V | WS_TABSTOP},
        {IDC_STOP, ControlKind::Button, "停止", 158, 255, 33, 16, V | WS_TABSTOP},
        {IDC_FAST_FORWARD, ControlKind::Button, "快进", 197, 255, 33, 16, V | WS_TABSTOP},
        {IDC_CLEAR_TRACK, ControlKind::Button, "清除轨迹", 236, 255, 39, 16, V | WS_TABSTOP},
        {IDC_SHOW_TRACK_ONLY, ControlKind::Button, "仅显示轨迹", 281, 255, 45, 16, V | WS_TABSTOP},
        {IDC_ELAPSED, ControlKind::Static, "00:00:00/", 213, 242, 32, 10, SS_RIGHT},
        {IDC_TOTAL, ControlKind::Static, "00:00:00", 245, 242, 29, 10, SS_LEFT},
        {IDC_PATH_BOX, ControlKind::Edit, nullptr, 101, 122, 86, 14, 0},
        {IDC_SEEK_BAR, ControlKind::Picture, nullptr, 0, 242, 213, 9, 0},
        {IDC_TELEMETRY, ControlKind::Static, "", 330, 244, 158, 28, V | SS_LEFT},
        // Shown while a clip with a track plays, in a band taken from the
        // video area's bottom (timeline_view.cpp places it).
        {IDC_TIMELINE, ControlKind::Picture, nullptr, 0, 220, 274, 22, 0},
    };
    return t;
}

// 32 x 32: a film frame with a red route line across it.
std::vector<COLORREF> IconPixels()
{
    const int n = 32;
    // Row-major, pixel (x, y) at y * n + x. This dark fill stays visible between the holes and in
    // rows 6, 7, 24 and 25.
    std::vector<COLORREF> px(n * n, RGB(40, 44, 52));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bool border = x < 2 || x >= n - 2 || y < 2 || y >= n - 2;
            // Two holes' columns in every six, such as x = 3, 4, 9 and 10, in rows 2 to 5 and 26
            // to 29 once the border is excluded.
            bool hole = (y < 6 || y >= n - 6) && (x % 6 == 3 || x % 6 == 4) && !border;
            if (border)
                px[y * n + x] = RGB(20, 20, 20);
            else if (hole)
                px[y * n + x] = RGB(230, 230, 230);
            else if (y >= 8 && y < n - 8)
                px[y * n + x] = RGB(90, 150, 210);
        }
    // The route: a gentle diagonal, three pixels thick.
    for (int x = 4; x < n - 4; ++x) {
        // Integer division steps the line up from y = 21 at x = 4 to y = 12 at x = 27. With one
        // pixel either side it covers rows 11 to 22, inside the picture band (8 to 23), so the
        // unchecked index stays in range.
        int y = 22 - (x * 12) / n;
        for (int t = -1; t <= 1; ++t)
            px[(y + t) * n + x] = RGB(220, 30, 30);
    }
    return px;
}
} // namespace

void RegisterWayloomResources()
{
    RegisterDialogTemplate(IDD_WAYLOOM_DIALOG, MainDialogTemplate());
    // Entries flagged true have ids ending in _MENU and no key. Keys use GTK accelerator names,
    // such as "less" for <.
    RegisterMenu(IDR_MAIN_MENU, {{"主菜单",
                                  {{ID_OPEN_FILE, "打开文件", false, "<Control>o"},
                                   {ID_RECENT_MENU, "最近打开", true},
                                   {ID_OPEN_FOLDER, "打开文件夹"},
                                   {ID_SHOW_DRIVES, "行程列表", false, "l"},
                                   {ID_PLAY, "播放", false, "space"},
                                   {ID_PAUSE, "暂停", false, "p"},
                                   {ID_STOP, "停止"},
                                   {ID_PREV_CLIP, "上一段", false, "less"},
                                   {ID_NEXT_CLIP, "下一段", false, "greater"},
                                   {ID_SWITCH_CHANNEL, "切换镜头", false, "c"},
                                   {ID_CAMERA_MENU, "多镜头", true},
                                   {ID_PLAYBACK_SPEED_MENU, "播放速度", true},
                                   {ID_EXPORT_GPX, "导出GPX"},
                                   {ID_EXPORT_SPAN, "导出片段…", false, "<Control>e"},
                                   {ID_LOAD_TRACK, "载入轨迹"},
                                   {ID_TIMELINE_MARKS_MENU, "时间轴标记", true},
                                   {ID_IMPACT_MENU, "撞击阈值", true},
                                   {ID_SPEED_LIMIT_MENU, "超速标记", true},
                                   {ID_TILE_SOURCE_MENU, "地图来源", true},
                                   {ID_UNITS_MENU, "单位", true},
                                   {ID_CAPTION_MENU, "画面上的时间和速度", true},
                                   {ID_EXIT, "退出", false, "<Control>q"}}}});
    RegisterDrivesResources();
    // The size given must match the 32 * 32 = 1024 pixels IconPixels returns.
    RegisterIcon(IDR_MAINFRAME, 32, 32, IconPixels());
}
