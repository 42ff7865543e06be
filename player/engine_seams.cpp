/*
 * Holds the table of replaceable steps, which starts with the defaults and returns to them on
 * reset.
 */
#include "engine_seams.h"

#include <cstdlib>

static void default_exit(int status)
{
    std::exit(status);
}
static void default_signal_exit(int status)
{
    std::_Exit(status);
}

static EngineSeams default_seams()
{
    // Positional: the nulls are video_consumer, audio_consumer and picture_shown.
    return EngineSeams{default_exit, default_signal_exit, nullptr, nullptr, nullptr};
}

EngineSeams engine_seams = default_seams();

void engine_seams_reset()
{
    engine_seams = default_seams();
}
