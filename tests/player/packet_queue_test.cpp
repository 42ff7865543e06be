// The packet queue: accounting, the flush marker, abort semantics.
#include "engine_record.h"
#include "packet_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

extern "C" {
#include <libavcodec/packet.h>
}

namespace
{

// Drives one packet queue through its states and checks return codes, the packet and byte totals,
// and who owns each payload. Every test gets a newly initialised queue, which refuses puts and
// gets until queue_start opens it and places the flush marker at its head. Tests that start the
// queue therefore have to take out or count that marker before their own packets. The marker lives
// in the shared engine record, so it outlasts any single queue.
class PacketQueueTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Needed before any queue_start, since that call queues engine.flush_packet.
        flush_packet_init();
        ASSERT_EQ(queue_init(&q), 0);
    }
    void TearDown() override { queue_destroy(&q); }

    // A packet with its own payload of `size` bytes.
    static AVPacket* payload(int size)
    {
        AVPacket* p = av_packet_alloc();
        if (size) {
            // EXPECT rather than ASSERT: a fatal assertion returns void, which a function
            // returning a pointer cannot do.
            EXPECT_EQ(av_new_packet(p, size), 0);
        }
        return p;
    }

    PacketQueue q;
};

TEST_F(PacketQueueTest, NewQueueIsAbortedForPutsAndGets)
{
    AVPacket* p = payload(10);
    EXPECT_EQ(queue_put(&q, p), -1);
    EXPECT_EQ(p->buf, nullptr) << "a refused payload is released";
    AVPacket out;
    EXPECT_EQ(queue_get(&q, &out, 1), -1) << "blocking get on an aborted queue returns";
    EXPECT_EQ(q.packet_count, 0);
    av_packet_free(&p);
}

TEST_F(PacketQueueTest, StartPutsFlushMarkerFirstCountedAs88Bytes)
{
    queue_start(&q);
    EXPECT_EQ(q.packet_count, 1);
    EXPECT_EQ(q.byte_size, 88);
    AVPacket out;
    ASSERT_EQ(queue_get(&q, &out, 0), 1);
    // The same pointer, not equal bytes: the marker passes through without its data being copied.
    EXPECT_EQ(out.data, engine.flush_packet.data);
    EXPECT_TRUE(is_flush_packet(&out));
    EXPECT_EQ(q.packet_count, 0);
    EXPECT_EQ(q.byte_size, 0);
    EXPECT_EQ(q.first, nullptr);
    EXPECT_EQ(q.last, nullptr);
}

TEST_F(PacketQueueTest, AccountingAndOrderOverPutAndGet)
{
    queue_start(&q);
    AVPacket out;
    ASSERT_EQ(queue_get(&q, &out, 0), 1); // the marker

    struct Case {
        int size;
        int64_t pts;
    };
    const Case cases[] = {{100, 1}, {0, 2}, {7, 3}};
    int expected_bytes = 0;
    for (const Case& c : cases) {
        AVPacket* p = payload(c.size);
        p->pts = c.pts;
        ASSERT_EQ(queue_put(&q, p), 0);
        EXPECT_EQ(p->buf, nullptr) << "the caller's record is free for reuse";
        // Each entry costs its payload plus 88 bytes, so even the empty packet counts: 100 + 88 +
        // 0 + 88 = 276 after two puts, and 371 after all three.
        expected_bytes += c.size + 88;
        if (c.pts == 2) {
            EXPECT_EQ(q.byte_size, 276) << "100- and 0-byte payloads";
        }
        av_packet_free(&p);
    }
    EXPECT_EQ(q.packet_count, 3);
    EXPECT_EQ(q.byte_size, expected_bytes);

    for (const Case& c : cases) {
        ASSERT_EQ(queue_get(&q, &out, 0), 1);
        EXPECT_EQ(out.pts, c.pts);
        EXPECT_EQ(out.size, c.size);
        // A successful get hands the payload to the caller, who must release it before out is
        // reused.
        av_packet_unref(&out);
    }
    EXPECT_EQ(queue_get(&q, &out, 0), 0) << "non-blocking get on an empty queue";
    EXPECT_EQ(q.byte_size, 0);
}

TEST_F(PacketQueueTest, BorrowedPayloadIsDuplicated)
{
    queue_start(&q);
    uint8_t bytes[16] = {1, 2, 3};
    AVPacket* p = av_packet_alloc();
    // Only data and size are set, so buf stays null and nothing reference-counted backs the bytes;
    // the queue needs its own copy.
    p->data = bytes;
    p->size = sizeof bytes;
    ASSERT_EQ(queue_put(&q, p), 0);
    bytes[0] = 9; // the caller's buffer may change at once
    AVPacket out;
    ASSERT_EQ(queue_get(&q, &out, 0), 1); // marker
    ASSERT_EQ(queue_get(&q, &out, 0), 1);
    EXPECT_NE(out.data, bytes);
    EXPECT_EQ(out.data[0], 1);
    av_packet_unref(&out);
    av_packet_free(&p);
}

TEST_F(PacketQueueTest, AbortWakesBlockedConsumerAndFlushKeepsAborted)
{
    queue_start(&q);
    AVPacket out;
    ASSERT_EQ(queue_get(&q, &out, 0), 1); // marker
    // Starts at 2, a value no get in these tests returns, so an unchanged 2 means the call has not
    // come back.
    std::atomic<int> result{2};
    std::thread consumer([&] {
        AVPacket p;
        result = queue_get(&q, &p, 1);
    });
    // A consumer slow to start cannot fail the test: result is still 2, and its later get finds
    // the queue aborted.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(result, 2) << "the consumer waits on an empty queue";
    queue_abort(&q);
    consumer.join();
    EXPECT_EQ(result, -1);

    AVPacket* p = payload(5);
    EXPECT_EQ(queue_put(&q, p), -1);
    av_packet_free(&p);
    queue_flush(&q);
    EXPECT_EQ(q.aborted, 1);
    // Abort wins over empty: the result is -1, where a running empty queue gives 0.
    EXPECT_EQ(queue_get(&q, &out, 0), -1);
}

TEST_F(PacketQueueTest, FlushReleasesPacketsAndMarkerSafely)
{
    queue_start(&q);
    for (int i = 0; i < 3; i++) {
        AVPacket* p = payload(1000);
        ASSERT_EQ(queue_put(&q, p), 0);
        av_packet_free(&p);
    }
    ASSERT_EQ(queue_put(&q, &engine.flush_packet), 0);
    // The marker from queue_start, three payloads and the marker just put: 1 + 3 + 1.
    EXPECT_EQ(q.packet_count, 5);
    queue_flush(&q); // LSan checks the payloads were freed and the marker was not
    EXPECT_EQ(q.packet_count, 0);
    EXPECT_EQ(q.byte_size, 0);
    EXPECT_EQ(q.first, nullptr);
    EXPECT_EQ(q.aborted, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(engine.flush_packet.data), "FLUSH");
}

} // namespace
