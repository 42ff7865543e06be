#include "engine_settings.h"

EngineSettings engine_settings;

void engine_settings_reset()
{
    av_dict_free(&engine_settings.codec_options);
    av_dict_free(&engine_settings.format_options);
    engine_settings = EngineSettings{};
}
