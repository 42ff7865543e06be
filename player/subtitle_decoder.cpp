/*
 * Unpacks the VideoState from the untyped thread argument and runs the decode loop on its fields.
 */
#include "subtitle_decoder.h"

#include "subtitle_decode_loop.h"

int subtitle_decoder_thread(void* playback)
{
    auto* vs = static_cast<VideoState*>(playback);
    return run_subtitle_decoder(&vs->subtitle_queue, vs->subtitle_codec,
                                vs->subtitle_stream->time_base, &vs->paused, &vs->subpictures);
}
