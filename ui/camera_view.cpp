// Several cameras at once in the main window: the plan of channels each
// playback starts with (the trip's other channels of the clip, or the other
// video streams of one file), the layout (V and the menu "多镜头"), the
// mirrored cameras (H), the inset's corner (U) and, for the streams of one
// file, which of them is shown large (c). The choices are remembered with the
// settings; a camera's mirror flag is remembered by its channel mark.
#include <algorithm>

#include "camera_plan.h"
#include "player/channel_plan.h"
#include "platform/profile.h"
#include "platform/translate.h"
#include "player/channel_source.h"
#include "player_commands.h"
#include "resource.h"
#include "still_worker.h"
#include "wayloom_dlg.h"

namespace
{
const char kSection[] = "Settings";
const char* const kLayoutNames[kChannelLayoutCount] = {"画中画", "并排", "四宫格", "仅主画面"};

std::string MirrorEntry(const std::string& key)
{
    return "MirrorCamera" + key;
}

// The cameras' keys in the order of their places on screen.
std::vector<std::string> KeysOnScreen(const ChannelPlan& plan, int rotation)
{
    std::vector<std::string> keys{plan.main_key};
    for (const ChannelSpec& s : plan.others)
        keys.push_back(s.key.empty() ? s.label : s.key);
    std::rotate(keys.begin(), keys.begin() + (rotation % int(keys.size())), keys.end());
    return keys;
}
} // namespace

void CWayloomDlg::LoadCameraSettings()
{
    channel_layout_set(ChannelLayout(AfxGetProfileInt(kSection, "CameraLayout", 0)));
    channel_corner_set(AfxGetProfileInt(kSection, "InsetCorner", 0));
    UpdateCameraMenu();
}

void CWayloomDlg::ApplyCameraPlan()
{
    ChannelPlan plan;
    const std::string path = play_path;
    const TripSession& trip = Trip();
    std::vector<size_t> channels = trip.CurrentChannels();
    const std::vector<size_t> unplayable = trip.CurrentUnplayable();
    if (trip.Active() && trip.CurrentPath() == path &&
        (channels.size() > 1 || !unplayable.empty())) {
        // A channel that cannot be played keeps its place, black with its reason.
        channels.insert(channels.end(), unplayable.begin(), unplayable.end());
        plan = TripCameraPlan(trip.Clips(), channels);
        camera_rotation = 0; // the trip's `c` starts the next channel as the main one
    } else {
        // One file: its other video streams, read once per file.
        if (camera_streams_path != path) {
            camera_streams_path = path;
            camera_streams = channel_video_streams(path.c_str());
            camera_rotation = 0;
        }
        plan = StreamCameraPlan(path, camera_streams);
        plan.main_stream = camera_streams.size() > 1 ? camera_streams[0] : -1;
        // A trip's clip of one channel (a rear camera alone, say) may still be
        // shown mirrored.
        if (plan.others.empty() && trip.Active() && trip.CurrentPath() == path &&
            trip.CurrentClip())
            plan.main_key = CameraKeyOf(*trip.CurrentClip());
    }
    for (const std::string& key : KeysOnScreen(plan, 0))
        if (!key.empty())
            channel_mirror_set(key, AfxGetProfileInt(kSection, MirrorEntry(key).c_str(), 0) != 0);
    channel_rotation_set(camera_rotation);
    camera_plan = plan;
    channel_plan_set(plan);
    UpdateCameraMenu();
}

bool CWayloomDlg::RotateFileCamera()
{
    // Only the streams of one file: a trip's `c` starts the next channel's file.
    if (play_state.load() == PLAY_STATE_STOPPED || camera_plan.others.empty() ||
        camera_plan.others[0].path != play_path || Trip().HasOtherChannel())
        return false;
    camera_rotation = (camera_rotation + 1) % int(camera_plan.others.size() + 1);
    channel_rotation_set(camera_rotation);
    player_video_area_changed(); // drawn again at once, also while paused
    return true;
}

void CWayloomDlg::SetCameraLayout(int layout)
{
    channel_layout_set(ChannelLayout(layout));
    AfxWriteProfileInt(kSection, "CameraLayout", int(channel_layout_get()));
    UpdateCameraMenu();
    player_video_area_changed();
}

void CWayloomDlg::ToggleCameraMirror()
{
    // The camera in the first inset (the rear, mostly); with one, the main one.
    const std::vector<std::string> keys = KeysOnScreen(camera_plan, camera_rotation);
    const std::string key = keys.size() > 1 ? keys[1] : keys[0];
    if (key.empty())
        return;
    const bool mirrored = !channel_mirror_get(key);
    channel_mirror_set(key, mirrored);
    AfxWriteProfileInt(kSection, MirrorEntry(key).c_str(), mirrored ? 1 : 0);
    UpdateCameraMenu();
    player_video_area_changed();
}

void CWayloomDlg::MoveInset()
{
    channel_corner_set(channel_corner_get() + 1);
    AfxWriteProfileInt(kSection, "InsetCorner", channel_corner_get());
    player_video_area_changed();
}

bool CWayloomDlg::CameraKey(UINT vk)
{
    if (vk == 'V') {
        SetCameraLayout((int(channel_layout_get()) + 1) % kChannelLayoutCount);
        return true;
    }
    if (vk == 'H') {
        ToggleCameraMirror();
        return true;
    }
    if (vk == 'U') {
        MoveInset();
        return true;
    }
    return false;
}

void CWayloomDlg::UpdateCameraMenu()
{
    std::vector<MenuEntry> items;
    const int layout = int(channel_layout_get());
    for (int i = 0; i < kChannelLayoutCount; ++i)
        items.push_back({ID_CAMERA_LAYOUT_FIRST + UINT(i),
                         std::string(i == layout ? "✓ " : "    ") + AfxTranslate(kLayoutNames[i])});
    const std::vector<std::string> keys = KeysOnScreen(camera_plan, camera_rotation);
    const std::string key = keys.size() > 1 ? keys[1] : keys[0];
    const bool mirrored = !key.empty() && channel_mirror_get(key);
    items.push_back(
        {ID_CAMERA_MIRROR, std::string(mirrored ? "✓ " : "    ") + AfxTranslate("镜像小画面")});
    items.push_back({ID_CAMERA_CORNER, std::string("    ") + AfxTranslate("小画面换角")});
    SetMenuItems(ID_CAMERA_MENU, items);
}

void CWayloomDlg::OnCameraCommand(UINT id)
{
    if (id >= ID_CAMERA_LAYOUT_FIRST && id < ID_CAMERA_LAYOUT_FIRST + kChannelLayoutCount)
        SetCameraLayout(int(id - ID_CAMERA_LAYOUT_FIRST));
    else if (id == ID_CAMERA_MIRROR)
        ToggleCameraMirror();
    else if (id == ID_CAMERA_CORNER)
        MoveInset();
    FocusVideoArea();
}

bool CWayloomDlg::SaveCameraStill(int64_t picture_us, const std::string& text)
{
    // One camera shown as it is: the still of one camera.
    if (camera_plan.others.empty() &&
        (camera_plan.main_key.empty() || !channel_mirror_get(camera_plan.main_key)))
        return false;
    // In the order of their places on screen, as the view shows them.
    std::vector<StillCamera> all;
    StillCamera main;
    main.path = play_path;
    main.stream = camera_plan.main_stream;
    main.pts_us = picture_us;
    main.mirrored = channel_mirror_get(camera_plan.main_key);
    all.push_back(main);
    for (const ChannelSpec& spec : camera_plan.others) {
        StillCamera c;
        c.path = spec.path;
        c.stream = spec.stream;
        c.pts_us = picture_us - int64_t(spec.offset_s * 1e6);
        c.mirrored = channel_mirror_get(spec.key.empty() ? spec.label : spec.key);
        all.push_back(c);
    }
    std::rotate(all.begin(), all.begin() + (camera_rotation % int(all.size())), all.end());
    StartCameraStillSave(this, WM_STILL_SAVED, std::move(all), channel_layout_get(),
                         channel_corner_get(), text);
    return true;
}
