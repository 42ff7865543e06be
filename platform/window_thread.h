// The window thread: start-up of the toolkit, the queue that carries posted
// messages and marshalled calls to it, and a bounded message pump for tests
// and synchronous waits.
//
// Thread: AfxWinInit makes the calling thread the window thread; it then runs
// the GTK main loop (through DoModal, a message box, or PumpMessagesUntil).
#pragma once
#include <functional>

#include "platform/win_types.h"

// Initialises X11 threading, GTK and the posted-message queue, and makes the
// calling thread the window thread. Call once, first thing. FALSE when no
// display can be opened. Later calls on the same thread return TRUE.
BOOL AfxWinInit(int* argc, char*** argv);
// Drops queued work and detaches the queue from the main loop. Window thread;
// after the last window has been destroyed.
void AfxWinTerm();

// True on the window thread. Any thread.
bool AfxIsWindowThread();
// True once AfxWinInit has succeeded. Any thread.
bool AfxHasWindowThread();

// Queues fn to run on the window thread, after everything queued before it
// (posted messages included). Any thread. On the window thread itself it is
// still queued. Before AfxWinInit (code used without a display) fn runs at
// once on the caller; after AfxWinTerm it is dropped.
void AfxQueueOnWindowThread(std::function<void()> fn);
// Posts msg to hwnd after about ms milliseconds (dropped when the window has
// gone by then). Window thread.
void AfxPostMessageAfter(HWND hwnd, int ms, UINT msg, WPARAM wp, LPARAM lp);

// Runs fn on the window thread and waits for it: directly when called there,
// queued otherwise (the caller must not hold anything the window thread waits
// for). Before AfxWinInit fn runs at once; after AfxWinTerm it is dropped.
void AfxRunOnWindowThreadAndWait(std::function<void()> fn);

// Runs the window thread's loop (messages, redraws, the browser's IPC) until
// done() returns true or timeout_ms milliseconds have passed; returns done().
// Window thread. For tests and for waits that must not block the loop.
bool PumpMessagesUntil(const std::function<bool()>& done, int timeout_ms);
// Runs the loop for about ms milliseconds. Window thread.
void PumpMessagesFor(int ms);
