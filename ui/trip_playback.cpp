// Trips in the main window: the menu's and the drop's ways into a trip, the
// scan's batches handed to the trip controller (trip_controller.h), which
// plays it through the dialog's side below, the channel switch, the trip's
// GPX export and the seek that puts a switched channel where the other stood.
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

void CWayloomDlg::OpenTrip(const std::vector<std::string>& paths, bool from_outside)
{
    if (closing || paths.empty())
        return;
    trips.Open(this, paths, from_outside);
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
    if (!batch || closing)
        return 0;
    trips.TakeBatch(static_cast<unsigned>(wp), batch.get());
    return 0;
}

bool CWayloomDlg::TripPlaybackStopped()
{
    return play_state.load() == PLAY_STATE_STOPPED;
}

void CWayloomDlg::TripPlayNow(const std::string& path)
{
    pending_path.Empty();
    if (SetPlayPath(path))
        Play();
}

void CWayloomDlg::TripStopForSwitch()
{
    pending_path.Empty();
    RequestStop();
}

std::string CWayloomDlg::TripPlayingPath()
{
    return play_path;
}

void CWayloomDlg::TripShowTrack(const std::string& text)
{
    if (network_state.load() != 1)
        return;
    trace_view.QueueTripTrack(text);
    trace_view.Send();
}

void CWayloomDlg::TripClipRead(ClipInfo* clip)
{
    UseExternalTrackFor(clip);
}

void CWayloomDlg::TripChanged()
{
    UpdateDrives();
}

void CWayloomDlg::TripFromOutsideFailed()
{
    playback.OutsideFailed();
}

bool CWayloomDlg::StepTrip(int delta)
{
    return trips.Step(delta);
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
    // The moment on screen: the picture's own time, which a seek while paused
    // sets at once, where the bar may not have followed yet.
    int at_ms = -1;
    if (play_state.load() != PLAY_STATE_STOPPED) {
        const int64_t picture = picture_time_us.load();
        at_ms = picture != INT64_MIN ? int(picture / 1000) : slider.GetPos();
    }
    trips.SwitchChannel(at_ms);
}

void CWayloomDlg::OnExportGpx()
{
    // The open trip (every trip of what was opened); with none, the file
    // that plays, as a trip of one clip.
    std::vector<ClipInfo> clips = trips.Session().Clips();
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
        return;
    }
    ShowNote(TelemetryMessage("已保存 %s", path), 6000);
}

void CWayloomDlg::ApplyTripSeek()
{
    int ms = trips.TakeSeekMs();
    if (ms <= 0)
        return;
    // The bar follows only reports near where it stands (a seek is a jump).
    slider.SetPos(ms);
    player_seek_to(slider.GetPos());
}
