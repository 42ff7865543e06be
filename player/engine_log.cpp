/*
 * Formats each line into a local buffer and writes it to standard error with one call. The level
 * in force is an atomic, so threads share no other state here. The box functions go through the
 * player window when there is one.
 */
#include "engine_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine_record.h"

namespace
{
std::atomic<int> least_level{static_cast<int>(EngineLogLevel::Info)};
} // namespace

void engine_log(EngineLogLevel level, const char* format, ...)
{
    // A larger number is less important: with Warning (1) in force, Info (2) is dropped.
    if (static_cast<int>(level) > least_level.load())
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    // One byte is held back for the newline: at most 1022 characters, then '\n' at 1022 and the
    // terminator at 1023.
    const int n = std::vsnprintf(line, sizeof line - 1, format, args);
    va_end(args);
    if (n < 0)
        return;
    size_t length = std::strlen(line);
    if (length == 0 || line[length - 1] != '\n') {
        line[length++] = '\n';
        line[length] = '\0';
    }
    // stdio locks the stream for the one call.
    std::fputs(line, stderr);
}

void engine_log_set_level(EngineLogLevel least)
{
    least_level.store(static_cast<int>(least));
}

void engine_message_box(const char* text)
{
    if (engine.player_window)
        engine.player_window->ShowMessageBox(text);
    else
        engine_log(EngineLogLevel::Error, "%s", text);
}

void engine_open_failed_box(const char* path, const char* reason)
{
    engine_log(EngineLogLevel::Error, "%s: %s", path, reason);
    if (engine.player_window)
        engine.player_window->ShowOpenFailed(path, reason);
}
