/*
 * Turns one shared set of options into a dictionary for each stream. stream_info_options calls
 * filter_codec_options once per stream, which resolves the codec, drops entries whose specifier
 * does not match and copies those the codec's classes know. The input dictionary is only read, so
 * it can serve further streams.
 */
#include "codec_options.h"
#include "engine_log.h"

#include <cstring>
#include <string>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

int check_specifier(AVFormatContext* context, AVStream* stream, const char* spec)
{
    // Positive is a match, 0 no match, negative an invalid specifier.
    int ret = avformat_match_stream_specifier(context, stream, spec);
    if (ret < 0)
        engine_log(EngineLogLevel::Error, "Invalid stream specifier: %s.\n", spec);
    return ret;
}

AVDictionary* filter_codec_options(AVDictionary* options, AVCodecID codec_id,
                                   AVFormatContext* context, AVStream* stream, const AVCodec* codec)
{
    const bool output = context && context->oformat;
    if (!codec)
        codec = output ? avcodec_find_encoder(codec_id) : avcodec_find_decoder(codec_id);
    if (!codec)
        return nullptr;

    // av_opt_find wants all of these flags on an option, so direction and media kind both narrow
    // what is accepted.
    int flags = output ? AV_OPT_FLAG_ENCODING_PARAM : AV_OPT_FLAG_DECODING_PARAM;
    char prefix = 0;
    switch (codec->type) {
    case AVMEDIA_TYPE_VIDEO:
        prefix = 'v';
        flags |= AV_OPT_FLAG_VIDEO_PARAM;
        break;
    case AVMEDIA_TYPE_AUDIO:
        prefix = 'a';
        flags |= AV_OPT_FLAG_AUDIO_PARAM;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        prefix = 's';
        flags |= AV_OPT_FLAG_SUBTITLE_PARAM;
        break;
    default:
        break;
    }

    const AVClass* generic = avcodec_get_class();
    const AVClass* priv = codec->priv_class;
    // The fake-object search looks at the class alone, so no codec context is needed; a codec
    // without private options has a null class and matches nothing.
    auto names_option = [&](const AVClass* const* cls, const char* key) {
        return cls && *cls &&
               av_opt_find(const_cast<const AVClass**>(cls), key, nullptr, flags,
                           AV_OPT_SEARCH_FAKE_OBJ);
    };

    AVDictionary* selected = nullptr;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(options, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        std::string key = entry->key;
        // Splits at the first colon only: "threads:v:0" is name "threads" with specifier "v:0".
        const size_t colon = key.find(':');
        if (colon != std::string::npos) {
            int match = check_specifier(context, stream, key.c_str() + colon + 1);
            if (match < 0) {
                // One bad specifier discards the entries already selected too.
                av_dict_free(&selected);
                return nullptr;
            }
            if (match == 0)
                continue;
            key.resize(colon);
        }
        // The full name is tried first, so an option that merely begins with the media letter
        // keeps it. Otherwise "vb" on a video codec is stored as "b"; the shortened name is looked
        // up among generic options only. A later entry with the same final name replaces the
        // earlier one.
        if (names_option(&generic, key.c_str()) || names_option(&priv, key.c_str())) {
            av_dict_set(&selected, key.c_str(), entry->value, 0);
        } else if (prefix && key.size() > 1 && key[0] == prefix &&
                   names_option(&generic, key.c_str() + 1)) {
            av_dict_set(&selected, key.c_str() + 1, entry->value, 0);
        }
    }
    return selected;
}

AVDictionary** stream_info_options(AVFormatContext* context, AVDictionary* options)
{
    if (!context->nb_streams)
        return nullptr;
    // Sized by the stream count at this moment. Probing can add streams, so the caller must
    // remember this count for freeing the entries.
    auto** sets =
        static_cast<AVDictionary**>(av_calloc(context->nb_streams, sizeof(AVDictionary*)));
    if (!sets) {
        engine_log(EngineLogLevel::Error, "Could not alloc memory for stream options.\n");
        return nullptr;
    }
    for (unsigned k = 0; k < context->nb_streams; k++) {
        AVStream* st = context->streams[k];
        sets[k] = filter_codec_options(options, st->codecpar->codec_id, context, st, nullptr);
    }
    return sets;
}

void log_error(const char* name, int code)
{
    char text[128];
    const char* shown = text;
    // av_strerror fails for codes it has no text for; the system's errno text is used then.
    if (av_strerror(code, text, sizeof text) < 0)
        shown = std::strerror(AVUNERROR(code));
    engine_log(EngineLogLevel::Error, "%s: %s\n", name, shown);
}
