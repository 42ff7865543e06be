/*
 * Restores default settings, freeing the option dictionaries before their pointers are
 * overwritten.
 */
#include "engine_settings.h"

#include "engine_record.h"

void engine_settings_reset()
{
    av_dict_free(&engine.settings.codec_options);
    av_dict_free(&engine.settings.format_options);
    engine.settings = EngineSettings{};
}
