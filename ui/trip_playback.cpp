// Trips in the main window: a folder, several files or a drop read into
// clips on a worker (trip_scan.h), grouped (trip_session.h), and played clip
// after clip: at the end of a clip the next one of its trip starts at once,
// > and < go to the next and the previous clip, c to the clip's other
// channel at the same position. The trip's whole track lies on the map as a
// faint line under the red trace.
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "gps/demuxer.h"
#include "platform/shell.h"
#include "player_commands.h"
#include "recent_files.h"
#include "resource.h"
#include "trip/trip_gpx.h"
#include "trip_scan.h"
#include "wayloom_dlg.h"

namespace
{
// "lon,lat;lon,lat;...": the trip's points as one argument of one page call.
std::string TrackText(const std::vector<GpsFix>& fixes)
{
    std::string text;
    text.reserve(fixes.size() * 24);
    char one[64];
    for (const GpsFix& f : fixes) {
        std::snprintf(one, sizeof one, "%s%.6f,%.6f", text.empty() ? "" : ";", f.longitude,
                      f.latitude);
        text += one;
    }
    return text;
}
} // namespace

void CWayloomDlg::OpenTrip(const std::vector<std::string>& paths, bool from_outside)
{
    if (closing || paths.empty())
        return;
    outside_trip = from_outside;
    trip.Clear();
    trip_clips_read.clear();
    trip_track_text.clear();
    trip_start_pending = true;
    trip_scan = StartTripScan(this, WM_TRIP_CLIPS, paths);
}

void CWayloomDlg::OnOpenFolder()
{
    CFolderPickerDialog dlg(RecentFolder().c_str(), 0, this);
    if (dlg.DoModal() != IDOK)
        return;
    OpenTrip({dlg.GetPathName().str()});
}

void CWayloomDlg::OnDropFiles(const std::vector<std::string>& paths)
{
    struct stat st;
    if (paths.size() == 1 && stat(paths[0].c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        OpenChosenFile(paths[0], false);
        return;
    }
    OpenTrip(paths);
}

LRESULT CWayloomDlg::OnTripClips(WPARAM wp, LPARAM lp)
{
    std::unique_ptr<TripScanBatch> batch(reinterpret_cast<TripScanBatch*>(lp));
    if (!batch || static_cast<unsigned>(wp) != trip_scan || closing)
        return 0;
    for (ClipInfo& c : batch->clips) {
        UseExternalTrackFor(&c);
        trip_clips_read.push_back(std::move(c));
    }
    trip.SetClips(trip_clips_read);
    if (trip.Active()) {
        outside_trip = false;
        if (trip_start_pending) {
            trip_start_pending = false;
            trip.SelectTrip(0);
            PlayTripClip();
        }
        SendTripTrack();
        UpdateDrives();
    } else if (batch->last) {
        trip_start_pending = false;
        // Named on standard error; from the command line it is the program's
        // failure too (status 1, as for a file that cannot be played).
        if (batch->videos_found == 0)
            std::fprintf(stderr, "wayloom: %s: no video files in it\n",
                         batch->empty_folder.c_str());
        else
            std::fprintf(stderr, "wayloom: none of the video files can be played\n");
        if (outside_trip)
            playback.OutsideFailed();
        outside_trip = false;
        AfxMessageBox(batch->videos_found == 0 ? "该文件夹中没有视频文件！"
                                               : "没有可以播放的视频文件！",
                      MB_OK | MB_ICONWARNING);
    }
    return 0;
}

void CWayloomDlg::SendTripTrack()
{
    std::string text = TrackText(trip.TripFixes());
    if (text == trip_track_text)
        return;
    trip_track_text = text;
    if (network_state.load() != 1 || text.empty())
        return;
    trace_view.QueueTripTrack(text);
    trace_view.Send();
}

bool CWayloomDlg::PlayTripClip(int direction)
{
    // A clip deleted (or its card pulled) after the scan is skipped as an
    // unplayable clip is, named on standard error, in the direction the trip
    // goes; with none left there, the trip stays where it was.
    std::string path = trip.CurrentPath();
    int steps = 0;
    while (!path.empty()) {
        const int err = demuxer_check_path(path.c_str());
        if (err == 0)
            break;
        char text[256];
        demuxer_error_text(err, text, sizeof text);
        std::fprintf(stderr, "wayloom: %s: skipped: %s\n", path.c_str(), text);
        if (direction == 0 || !trip.Step(direction)) {
            path.clear();
            break;
        }
        ++steps;
        path = trip.CurrentPath();
    }
    if (path.empty()) {
        if (direction == 0)
            trip.ToggleChannel();
        while (steps-- > 0)
            trip.Step(-direction);
        return false;
    }
    pending_path.Empty();
    if (play_state.load() == PLAY_STATE_STOPPED) {
        if (SetPlayPath(path))
            Play();
    } else {
        trip_switch_pending = true;
        RequestStop();
    }
    return true;
}

bool CWayloomDlg::StepTrip(int delta)
{
    if (!trip.Active() || !trip.Step(delta))
        return false;
    if (!PlayTripClip(delta))
        trip.Step(-delta); // none left that way: the clip playing stays
    return true;
}

void CWayloomDlg::OnNextClip()
{
    StepTrip(1);
}
void CWayloomDlg::OnPrevClip()
{
    StepTrip(-1);
}

void CWayloomDlg::OnSwitchChannel()
{
    if (!trip.Active() || !trip.ToggleChannel())
        return;
    // The other channel starts where this one stands.
    trip_seek_ms.store(play_state.load() != PLAY_STATE_STOPPED ? slider.GetPos() : -1);
    PlayTripClip(0);
}

bool CWayloomDlg::ContinueTrip(bool user_stopped)
{
    if (!trip.Active() || closing)
        return false;
    if (trip_switch_pending) {
        trip_switch_pending = false;
        PlayTripClip();
        return true;
    }
    // The clip played to its end: the next of the trip follows at once.
    if (!user_stopped && trip.CurrentPath() == play_path && trip.Step(1)) {
        trip_trace_continues = true;
        if (!PlayTripClip())
            trip.Step(-1); // the rest is gone: the trip ends on its last clip
        trip_trace_continues = false;
        return true;
    }
    return false;
}

void CWayloomDlg::OnExportGpx()
{
    // The open trip (every trip of what was opened); with none, the file
    // that plays, as a trip of one clip.
    std::vector<ClipInfo> clips = trip.Clips();
    if (clips.empty() && play_path[0] != '\0') {
        clips.emplace_back();
        clip_probe(play_path, &clips.back());
        UseExternalTrackFor(&clips.back());
    }
    if (clips.empty())
        return;
    const std::vector<::Trip> trips = trip_group(&clips);
    CFileDialog dlg(FALSE, "gpx", "trip.gpx", OFN_OVERWRITEPROMPT, "GPX 轨迹(*.gpx)|*.gpx||", this);
    dlg.SetInitialFolder(RecentFolder());
    if (dlg.DoModal() != IDOK)
        return;
    const std::string path = dlg.GetPathName().str();
    FILE* out = std::fopen(path.c_str(), "w");
    bool ok = out && trip_write_gpx(clips, trips, out) == 0;
    if (out && std::fclose(out) != 0)
        ok = false;
    if (!ok) {
        std::fprintf(stderr, "wayloom: %s: cannot write the GPX\n", path.c_str());
        AfxMessageBox("无法保存GPX文件！", MB_OK | MB_ICONWARNING);
    }
}

void CWayloomDlg::ApplyTripSeek()
{
    int ms = trip_seek_ms.exchange(-1);
    if (ms <= 0)
        return;
    // The bar follows only reports near where it stands (a seek is a jump).
    slider.SetPos(ms);
    player_seek_to(slider.GetPos());
}
