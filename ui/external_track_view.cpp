// "载入轨迹" and --track: a track recorded by another device (a phone, a
// logger) for clips whose camera has no GPS or lost it. The window keeps the
// file's fixes; each clip that starts takes its piece of them as its track
// cursor (gps/external_clip.h), which the engine keeps instead of reading the
// file's own track, so the trace, the telemetry line and the shift of `[` `]`
// work on it as on a camera's track.
#include <algorithm>
#include <cstdio>

#include "gps/external_clip.h"
#include "platform/shell.h"
#include "platform/translate.h"
#include "recent_files.h"
#include "trip/clip_external.h"
#include "resource.h"
#include "wayloom_dlg.h"

namespace
{

const char* const kTrackFilter = "轨迹文件(*.gpx/nmea/csv)|"
                                 "*.[gG][pP][xX];*.[nN][mM][eE][aA];*.[cC][sS][vV]|"
                                 "所有文件|*||";

// The user's line without the command line's "wayloom: " in front.
std::string WithoutProgramName(const std::string& line)
{
    const std::string prefix = "wayloom: ";
    return line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void CWayloomDlg::OnLoadTrack()
{
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kTrackFilter, this);
    dlg.SetInitialFolder(RecentFolder());
    if (dlg.DoModal() != IDOK)
        return;
    LoadExternalTrack(dlg.GetPathName().str());
}

bool CWayloomDlg::LoadExternalTrack(const std::string& path)
{
    auto file = std::make_shared<ExternalTrackFile>();
    std::string error;
    if (!external_track_load(path.c_str(), file.get(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        AfxMessageBox(TelemetryMessage("无法载入轨迹：%s", WithoutProgramName(error)).c_str(),
                      MB_OK | MB_ICONWARNING);
        return false;
    }
    UseExternalTrack(*file);
    return true;
}

void CWayloomDlg::UseExternalTrack(const ExternalTrackFile& file)
{
    external_track = std::make_shared<const ExternalTrackFile>(file);
    // The trip's clips read so far take their pieces: its whole track shows them.
    trips.ReadClipsAgain();
    if (play_path[0] == '\0')
        return;
    // A clip that played to its end (or was stopped) is the one the track is
    // for: it plays again with it.
    if (play_state.load() == PLAY_STATE_STOPPED) {
        Play();
        return;
    }
    // The engine keeps a clip's cursor from its open: the clip starts again
    // where it stands, with the new track.
    trips.SetSeekMs(std::max(1, slider.GetPos()));
    if (trips.Plays(play_path)) {
        trips.PlayClip();
        return;
    }
    pending_path = play_path;
    RequestStop();
}

std::shared_ptr<TrackCursor> CWayloomDlg::ExternalTrackCursor(const std::string& path,
                                                              std::string* note)
{
    note->clear();
    if (!external_track || path.empty())
        return nullptr;
    ExternalClipMatch match;
    std::shared_ptr<TrackCursor> cursor =
        external_track_clip_cursor(*external_track, path.c_str(), &match);
    std::fprintf(stderr, "%s\n", match.message.c_str());
    const std::string name = BaseName(external_track->path);
    if (!cursor)
        *note = TelemetryMessage("轨迹不匹配：%s", WithoutProgramName(match.message));
    else if (match.local_time)
        *note = TelemetryMessage("外部轨迹 %s（摄像机时钟按本地时间）", name);
    else
        *note = TelemetryMessage("外部轨迹 %s（摄像机时钟按UTC）", name);
    return cursor;
}

void CWayloomDlg::UseExternalTrackFor(ClipInfo* clip)
{
    if (external_track && clip->playable)
        clip_use_external_track(*external_track, clip, nullptr);
}
