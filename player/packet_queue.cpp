/*
 * Passes packets between threads through a singly linked list guarded by one mutex and one
 * condition. An append links a node at the tail and signals; the consumer unlinks at the head, or
 * sleeps until an append or an abort wakes it. Puts and gets succeed only after queue_init and
 * then queue_start, and fail again from queue_abort on. The payload moves along with the packet
 * record, so one holder at a time has to release it.
 */
#include "packet_queue.h"

#include "engine_record.h"
#include "lock_pair.h"

#include <cstring>

extern "C" {
#include <libavutil/mem.h>
}

static_assert(sizeof(QueueNode) <= QUEUE_NODE_BYTES + 64, "node stays small");

static char flush_text[] = "FLUSH";

// The counts and the abort flag change under the queue's lock, but the demux thread
// reads them without it (queue limits); relaxed atomic stores keep those reads
// well defined.
static void store(int* field, int value)
{
    __atomic_store_n(field, value, __ATOMIC_RELAXED);
}

void flush_packet_init()
{
    // av_init_packet is deprecated; its defaults are these.
    std::memset(&engine.flush_packet, 0, sizeof engine.flush_packet);
    engine.flush_packet.pts = AV_NOPTS_VALUE;
    engine.flush_packet.dts = AV_NOPTS_VALUE;
    engine.flush_packet.pos = -1;
    engine.flush_packet.time_base = AVRational{0, 1};
    engine.flush_packet.data = reinterpret_cast<uint8_t*>(flush_text);
}

bool is_flush_packet(const AVPacket* packet)
{
    // Compares addresses, not bytes, so a real payload that spells the same text is not taken for
    // the marker.
    return packet && packet->data == reinterpret_cast<uint8_t*>(flush_text);
}

int queue_init(PacketQueue* q)
{
    std::memset(q, 0, sizeof *q);
    store(&q->aborted, 1);
    return lock_pair_create(&q->mutex, &q->cond);
}

void queue_lock(PacketQueue* q)
{
    SDL_mutexP(q->mutex);
}
void queue_unlock(PacketQueue* q)
{
    SDL_mutexV(q->mutex);
}

static void release_nodes(PacketQueue* q)
{
    // Runs with the lock held. The next pointer is read before its node is freed; ends and counts
    // are reset together so that a later put starts a new list.
    QueueNode* node = q->first;
    while (node) {
        QueueNode* next = node->next;
        if (!is_flush_packet(&node->packet))
            av_packet_unref(&node->packet);
        av_free(node);
        node = next;
    }
    q->first = q->last = nullptr;
    store(&q->packet_count, 0);
    store(&q->byte_size, 0);
}

void queue_flush(PacketQueue* q)
{
    // A zeroed queue that has no lock yet is left alone instead of locking a null mutex.
    if (!q->mutex)
        return;
    queue_lock(q);
    release_nodes(q);
    queue_unlock(q);
}

void queue_destroy(PacketQueue* q)
{
    queue_flush(q);
    lock_pair_destroy(&q->mutex, &q->cond);
}

void queue_abort(PacketQueue* q)
{
    queue_lock(q);
    store(&q->aborted, 1);
    SDL_CondSignal(q->cond);
    queue_unlock(q);
}

void queue_start(PacketQueue* q)
{
    queue_lock(q);
    // Cleared first, because queue_put_unlocked refuses while aborted. Both steps share one hold
    // of the lock, so no other put slips in ahead of the marker; packets left from before still
    // come out before it.
    store(&q->aborted, 0);
    queue_put_unlocked(q, &engine.flush_packet);
    queue_unlock(q);
}

int queue_put_unlocked(PacketQueue* q, AVPacket* packet)
{
    if (q->aborted)
        return -1;
    auto* node = static_cast<QueueNode*>(av_malloc(sizeof(QueueNode)));
    if (!node)
        return -1;
    node->packet = *packet;
    node->next = nullptr;
    if (q->last)
        q->last->next = node;
    else
        q->first = node;
    q->last = node;
    store(&q->packet_count, q->packet_count + 1);
    // A 1000-byte packet counts 1088 and the marker, with size 0, counts 88; queue_get subtracts
    // the same amount.
    store(&q->byte_size, q->byte_size + packet->size + QUEUE_NODE_BYTES);
    SDL_CondSignal(q->cond);
    return 0;
}

int queue_put(PacketQueue* q, AVPacket* packet)
{
    const bool marker = is_flush_packet(packet);
    // The marker must skip this step: it would get a new buffer and so a new data pointer, and
    // is_flush_packet would no longer know it.
    if (!marker && av_packet_make_refcounted(packet) < 0) {
        av_packet_unref(packet);
        return -1;
    }
    queue_lock(q);
    int ret = queue_put_unlocked(q, packet);
    queue_unlock(q);
    if (ret < 0 && !marker)
        av_packet_unref(packet);
    // On success the node owns the payload; the caller's record is reused as empty.
    if (ret == 0 && !marker) {
        // Drops the references without releasing them, so that the unref below only resets the
        // record and does not free what the node now owns.
        packet->buf = nullptr;
        packet->side_data = nullptr;
        packet->side_data_elems = 0;
        packet->opaque_ref = nullptr;
        av_packet_unref(packet);
    }
    return ret;
}

int queue_get(PacketQueue* q, AVPacket* out, int block)
{
    int result;
    queue_lock(q);
    for (;;) {
        // Tested before the list and again after each wake-up: an abort wins over packets still
        // queued, which stay for queue_flush, and a wake-up that finds nothing waits again.
        if (q->aborted) {
            result = -1;
            break;
        }
        QueueNode* node = q->first;
        if (node) {
            q->first = node->next;
            if (!q->first)
                q->last = nullptr;
            store(&q->packet_count, q->packet_count - 1);
            store(&q->byte_size, q->byte_size - node->packet.size - QUEUE_NODE_BYTES);
            *out = node->packet;
            av_free(node);
            result = 1;
            break;
        }
        if (!block) {
            result = 0;
            break;
        }
        SDL_CondWait(q->cond, q->mutex);
    }
    queue_unlock(q);
    return result;
}
