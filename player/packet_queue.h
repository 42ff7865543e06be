// Unbounded thread-safe list of compressed packets from the demux thread (only
// producer) to one consumer. A seek is marked in the stream of packets by
// engine.flush_packet, which the queue recognises by address and never duplicates or frees.
#pragma once
#include <SDL_mutex.h>

extern "C" {
#include <libavcodec/packet.h>
}

// Bytes counted per node in byte_size, whatever a node really takes.
constexpr int QUEUE_NODE_BYTES = 88;

struct QueueNode {
    AVPacket packet; // copied by value; owns its payload (unless engine.flush_packet)
    QueueNode* next;
};

struct PacketQueue {
    // Guarded by `mutex`. The demux thread reads packet_count, byte_size and aborted
    // without it to decide whether to read more (a stale value only shifts one read).
    QueueNode* first;
    QueueNode* last;
    int packet_count;
    int byte_size; // sum of (payload size + 88)
    int aborted;   // puts fail, gets return -1
    SDL_mutex* mutex;
    SDL_cond* cond; // signalled on every append and on abort
};

// The engine-wide marker packet; its data pointer is the literal "FLUSH".
// Initialised by player_start (and by flush_packet_init); read-only afterwards.

// Sets engine.flush_packet to the library defaults with data "FLUSH". Any thread, before
// any queue use.
void flush_packet_init();

// True when `packet` is the flush marker (same data pointer).
bool is_flush_packet(const AVPacket* packet);

// Zeroes the queue, creates its lock and condition; the queue starts aborted.
// Returns 0, or -1 when SDL cannot create the lock.
int queue_init(PacketQueue* q);
// Flushes, then destroys lock and condition. No other thread may use q afterwards.
void queue_destroy(PacketQueue* q);
// Releases every queued packet; leaves `aborted` unchanged. Takes the lock.
void queue_flush(PacketQueue* q);
// Sets `aborted` and wakes the consumer. Takes the lock.
void queue_abort(PacketQueue* q);
// Clears `aborted` and appends engine.flush_packet. Takes the lock.
void queue_start(PacketQueue* q);
// Takes ownership of the packet's payload (duplicating a borrowed one) and appends
// it; the caller's record may be reused at once. 0, or -1 (aborted / no memory; the
// payload is then released). Takes the lock.
int queue_put(PacketQueue* q, AVPacket* packet);
// As queue_put, but the caller holds the lock and the payload must already be owned
// (or be engine.flush_packet). Does not release anything on failure.
int queue_put_unlocked(PacketQueue* q, AVPacket* packet);
// Takes the oldest packet into *out (the caller then owns it and releases it with
// av_packet_unref). 1 taken, 0 empty and block == 0, -1 aborted. Takes the lock;
// with block set waits on the condition.
int queue_get(PacketQueue* q, AVPacket* out, int block);
// The abort flag read without the queue's lock (waits on other locks poll it).
// Any thread.
inline int queue_is_aborted(const PacketQueue* q)
{
    return __atomic_load_n(&q->aborted, __ATOMIC_RELAXED);
}

// The counts read without the queue's lock, for the queue limits and the status
// line (a stale value only delays or hastens one decision). Any thread.
inline int queue_packet_count(const PacketQueue* q)
{
    return __atomic_load_n(&q->packet_count, __ATOMIC_RELAXED);
}
inline int queue_byte_size(const PacketQueue* q)
{
    return __atomic_load_n(&q->byte_size, __ATOMIC_RELAXED);
}

// The queue's lock, for callers of queue_put_unlocked.
void queue_lock(PacketQueue* q);
void queue_unlock(PacketQueue* q);
