// The video decoder at high speeds: which pictures it decodes and which late ones
// it still shows, so that the picture keeps up with the master clock.
//
// From kKeyFramesOnlySpeed (8x) on, the decoder decides at each key frame: when
// the master clock has already passed it, decoding cannot keep up and the group
// that follows is decoded as key frames only (AVDISCARD_NONKEY); otherwise the
// group is decoded whole and the pictures the clock passes are dropped before
// conversion. Deciding at key frames alone never leaves the decoder with
// references it skipped. The picture then lags the clock by at most about one
// key-frame interval. Below 8x the decoder decodes every picture.
//
// Decoder thread only; the state is vs->video_key_frames_only.
#pragma once
#include "video_state.h"

// The discard level for `packet`, from `normal` (what seeking and the settings
// want). Decides the key-frames-only mode at a key frame; never while a seek
// lands (the landing needs every picture up to its target).
AVDiscard speed_discard(VideoState* vs, const AVPacket* packet, AVDiscard normal);

// True when a picture the master clock has passed is still to be shown: in the
// key-frames-only mode a key frame is the only picture there is until the next one.
bool speed_keeps_late_picture(const VideoState* vs);
