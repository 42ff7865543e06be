// The playback speed in the window: the keys, the "播放速度" menu with one item
// per step, and the speed on the telemetry line while it is not 1x. The engine
// keeps the speed (player/playback_speed.h), for the clips of a trip as well.
#include "player/playback_speed.h"
#include "player/player_commands.h"
#include "resource.h"
#include "wayloom_dlg.h"

#include <cmath>

bool CWayloomDlg::SpeedKey(UINT vk)
{
    // From the speed last asked for: the engine may not have taken it yet.
    if (vk == VK_OEM_MINUS)
        SetPlaybackSpeed(speed_step(shown_speed, -1));
    else if (vk == VK_OEM_PLUS || vk == VK_ADD)
        SetPlaybackSpeed(speed_step(shown_speed, +1));
    else if (vk == VK_BACK)
        SetPlaybackSpeed(1);
    else
        return false;
    return true;
}

void CWayloomDlg::SetPlaybackSpeed(double speed)
{
    player_set_speed(speed);
    shown_speed = speed;
    telemetry_panel.SetSpeed(speed);
    UpdateSpeedMenu();
    // Shown now, also while paused, when no new picture would redraw the line.
    const int64_t picture = PictureTimeUs();
    UpdateTelemetryLine(picture != INT64_MIN ? picture : int64_t(slider.GetPos()) * 1000);
}

void CWayloomDlg::OnPlaybackSpeed(UINT id)
{
    const size_t i = id - ID_PLAYBACK_SPEED_FIRST;
    if (i < kSpeedStepCount)
        SetPlaybackSpeed(kSpeedSteps[i]);
}

void CWayloomDlg::LoadPlaybackSpeed()
{
    shown_speed = player_speed(); // --speed's, or what an earlier window left
    telemetry_panel.SetSpeed(shown_speed);
    UpdateSpeedMenu();
}

void CWayloomDlg::UpdateSpeedMenu()
{
    std::vector<MenuEntry> items;
    for (size_t i = 0; i < kSpeedStepCount; ++i) {
        char text[32];
        speed_text(kSpeedSteps[i], text, sizeof text);
        const bool chosen = std::fabs(kSpeedSteps[i] - shown_speed) < 1e-6;
        items.push_back({static_cast<UINT>(ID_PLAYBACK_SPEED_FIRST + i),
                         std::string(chosen ? "✓ " : "    ") + text});
    }
    SetMenuItems(ID_PLAYBACK_SPEED_MENU, items);
}
