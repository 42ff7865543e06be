// The video decoder at high speeds: which pictures it decodes and which late ones
// it still shows, so that the picture keeps up with the master clock.
//
// Above 1x, pictures closer together than a screen could show them at the speed
// are dropped before conversion (at most kShownPerSecondMost a second), and a
// packet the master clock has already passed is decoded only when
// other pictures refer to it (AVDISCARD_NONREF): its own picture would be dropped
// as late anyway. From kKeyFramesOnlySpeed (8x) on the decoder also decides at
// each key frame whether the group that follows is decoded as key frames only
// (AVDISCARD_NONKEY): when it is behind the clock there and, going by how far it
// fell behind over the last group decoded whole, decoding this one whole would
// leave it more than one key-frame interval behind; and within a group decoded
// whole, once it is a whole interval behind (the rest of the group is skipped,
// which nothing after the next key frame refers to). Key frames only, the picture
// lags the clock by at most that interval, and the next key frame is reached in
// time. Deciding at key frames alone never leaves the decoder with references it
// skipped. Never while a seek lands: the landing needs every picture up to its
// target.
//
// Decoder thread only; the state is vs->video_pace (decode_pace.h).
#pragma once
#include "video_state.h"

// The discard level for `packet`, from `normal` (what seeking and the settings want).
AVDiscard speed_discard(VideoState* vs, const AVPacket* packet, AVDiscard normal);

// Above 1x no more pictures are converted than a screen shows: at most this many
// a second of wall time.
constexpr double kShownPerSecondMost = 60;

// Also notes how far the decoder's pictures trail its packets, which the
// decisions above count in. True when the decoded picture at `time` (seconds on the stream clock)
// comes sooner after the last one kept than a screen could show it at this speed; it is dropped
// before conversion then. Never while a seek lands or in the key-frames-only mode (each key frame
// is shown).
bool speed_thins_picture(VideoState* vs, double time);

// True when a picture the master clock has passed is still to be shown: in the
// key-frames-only mode a key frame is the only picture there is until the next
// one; and when every picture comes late, one every kLatePictureEvery of wall
// time, so that the picture moves on rather than stand until decoding catches up.
constexpr double kLatePictureEvery = 0.1;
bool speed_keeps_late_picture(const VideoState* vs);

// Notes that a decoded picture goes on to be converted and shown.
void speed_picture_queued(VideoState* vs);
