// GPS data carried as a track of the file, read through libavformat:
// - NMEA RMC/GGA in a 'text' or 'tx3g' (mov_text) track: samples are a u16 BE
//   length then the text. Time stamps: the packet pts (edit lists applied by
//   the mov demuxer, so on the video's clock); several fixes in one sample
//   get pts + (their UTC - the sample's first UTC).
// - a dash cam's own text forms (text_telemetry.h) in such a track: the
//   sample's pts.
// - GPMF in a 'gpmd' data track (see gpmf.h for its time rule), or a dash
//   cam's own records under that tag (gpmd_dashcam.h): the packet pts.
// - camm records in a 'camm' data track (camm.h): the packet pts.
#pragma once
#include "gps_fix.h"

struct AVFormatContext;

// Reads the first track that carries GPS data, through a second demuxer
// context of its own (so the caller's context keeps its read position).
// Returns true when a track with fixes was found. Reads only that track's
// packets. Any thread; blocking file I/O.
bool track_streams_read(const char* path, const AVFormatContext* opened, GpsTrack* track);
