// The engine's one channel to the user: lines on standard error at three
// levels, and the modal message boxes, which it asks of the window.
//
// Every part of player/ reports through these two functions instead of
// printing, logging through FFmpeg or calling the window itself: what the user
// sees of the engine is decided here (the level in force) and by the window
// (how and on which thread a box is shown).
#pragma once

enum class EngineLogLevel {
    Error,   // the playback, or a part of it, cannot go on
    Warning, // it goes on without something (no sound, a seek that failed)
    Info,    // what it did, for whoever follows it
};

// One line on standard error (a newline is added when the text has none),
// written whole with one call so that lines of two threads never mix; texts
// longer than 1 KB are cut. Nothing when `level` is below the level in force.
// Any thread; takes no engine lock.
void engine_log(EngineLogLevel level, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The least important level printed (Info, all of them, by default). Any
// thread; an atomic word.
void engine_log_set_level(EngineLogLevel least);

// One of the engine's message boxes ("打开媒体文件失败！", ...), asked of the
// window the engine reports to (PlayerWindow::ShowMessageBox: the window shows
// it on its own thread and blocks only the calling thread until it is
// dismissed); with no window, an error line instead. Any engine thread.
void engine_message_box(const char* text);

// An input that could not be opened: the error line "<path>: <reason>", and
// the window's box with the file and the reason as the user reads them
// (PlayerWindow::ShowOpenFailed) when there is a window. The demux thread.
void engine_open_failed_box(const char* path, const char* reason);
