/*
 * Turns a press in the video area into a flip of play_state and a matching pause command; while
 * stopped it does nothing.
 */
#include "player_window.h"

#include "player_commands.h"

void PlayerWindow::VideoClicked()
{
    const int state = play_state.load();
    if (state != PLAY_STATE_PLAYING && state != PLAY_STATE_PAUSED)
        return;
    play_state.store(state == PLAY_STATE_PLAYING ? PLAY_STATE_PAUSED : PLAY_STATE_PLAYING);
    player_toggle_pause();
}

void PlayerWindow::VideoMouse(VideoMouseKind kind, int /*button*/, int /*x*/, int /*y*/)
{
    if (kind == VideoMouseKind::press)
        VideoClicked();
}
