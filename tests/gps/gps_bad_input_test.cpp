// Damaged GPS data never breaks the open: the file still opens with the
// points that were valid, nothing is read outside the file (ASan), and the
// inputs the fuzzer once crashed on stay harmless.
#include "demuxer.h"
#include "fuzz/gps_fuzz_one.h"
#include "gps_test_util.h"
#include "gps_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace gps_test;

namespace
{

using Bytes = std::vector<uint8_t>;

// A file that can't be opened gives an empty vector, not an error, so callers that need the bytes
// must check for that.
Bytes read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators copy raw bytes. Formatted reading with `>>` would skip bytes that
    // look like white space.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_all(const std::string& path, const Bytes& b)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Byte offset of the first match at or after `from`, or npos. `from` must lie within `b`, so an
// npos from an earlier search must not be passed back in.
size_t find(const Bytes& b, const std::string& what, size_t from = 0)
{
    auto it = std::search(b.begin() + long(from), b.end(), what.begin(), what.end());
    return it == b.end() ? std::string::npos : size_t(it - b.begin());
}

// Overwrites four bytes in place, high byte first: 0x7ffffff0 becomes 7f ff ff f0. The buffer
// doesn't grow, so at + 3 must lie inside it.
void put_u32be(Bytes* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        (*b)[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Offset of the Novatek index box type ("gps ") inside moov.
size_t gps_box(const Bytes& b)
{
    // Searching from 'mvhd' skips the same four letters earlier in the file. Relative to the
    // result, the cases below find the box size at -4, the entry count at +8, and from +12 one
    // 8-byte entry per block: offset first, then size.
    return find(b, "gps ", find(b, "mvhd"));
}

// One way to damage a good fixture and what must be left afterwards. Equal minimum and maximum
// demand an exact count. A range is for damage whose exact loss isn't pinned down.
struct BadCase {
    // Also becomes the test's name through test_name, so two cases must not share a text.
    const char* what;
    const char* source;
    // Edits the bytes in memory, and may shorten them. The fixture on disk stays as it is for the
    // other cases.
    std::function<void(Bytes*)> damage;
    int min_points, max_points;         // what may survive
    // Null skips the second pass that collects the issues.
    const char* issue = nullptr;        // a text one of the track's issues holds
    // A negative min_accel switches off both bounds, so max_accel counts only when the minimum is
    // set too.
    int min_accel = -1, max_accel = -1; // accelerometer readings that may survive (-1: any)
};

// The k-th "freeGPS " block (its box header).
size_t freegps_block(const Bytes& b, int k)
{
    // `k` counts from 0. Each search starts one byte past the last match, or it would find the
    // same marker again. With too few blocks the result is npos, passed on without the step back
    // of 4 to the size field.
    size_t at = 0;
    for (int i = 0; i <= k && at != std::string::npos; ++i)
        at = find(b, "freeGPS ", at + 1);
    return at == std::string::npos ? at : at - 4;
}

// The low-byte-first twin of put_u32be, for the formats that store numbers that way: 99999
// (0x0001869f) becomes 9f 86 01 00.
void put_u32le(Bytes* b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        (*b)[at + size_t(i)] = uint8_t(v >> (8 * i));
}

const BadCase kBad[] = {
    {"index count far beyond the box", "novatek_1j.mp4",
     [](Bytes* b) { put_u32be(b, gps_box(*b) + 8, 0xffffffffu); }, 178, 178},
    {"index offsets outside the file", "novatek_1j.mp4",
     [](Bytes* b) {
         // The 180 entries get distinct offsets just under 4 GiB, far past the end of the fixture,
         // while their sizes stay as they were.
         const size_t g = gps_box(*b);
         for (size_t i = 0; i < 180; ++i)
             put_u32be(b, g + 12 + 8 * i, 0xfffff000u - uint32_t(i));
     },
     0, 0},
    {"index sizes huge", "novatek_1j.mp4",
     [](Bytes* b) {
         // Here the offsets stay good and only the second word of each entry, its size, is forged
         // to nearly 2 GiB.
         const size_t g = gps_box(*b);
         for (size_t i = 0; i < 180; ++i)
             put_u32be(b, g + 16 + 8 * i, 0x7fffffffu);
     },
     0, 0},
    {"index pointing at the file start", "novatek_1j.mp4",
     [](Bytes* b) {
         // Offset 0 is inside the file but holds no GPS block, so a range check alone can't reject
         // it. The first entry gets 1 to try an odd address as well.
         const size_t g = gps_box(*b);
         for (size_t i = 0; i < 180; ++i)
             put_u32be(b, g + 12 + 8 * i, 0);
         put_u32be(b, g + 12, 1);
     },
     0, 0},
    {"empty index", "novatek_1j.mp4", [](Bytes* b) { put_u32be(b, gps_box(*b) + 8, 0); }, 0, 0},
    {"index box claims more than moov", "novatek_1j.mp4",
     [](Bytes* b) { put_u32be(b, gps_box(*b) - 4, 0x7ffffff0u); }, 0, 178},
    // 79 whole blocks remain, two of them void.
    {"file cut in the blocks", "novatek_1j.mp4",
     [](Bytes* b) { b->resize(b->size() - 256 * 100 - 50); }, 77, 77},
    {"NaN and infinite coordinates", "novatek_1j.mp4",
     [](Bytes* b) {
         // Of the 50 blocks hit, two held no fix to begin with, so 48 of the 178 points go and 130
         // stay.
         size_t at = 0;
         for (int i = 0; i < 50; ++i) {
             at = find(*b, "freeGPS ", at + 1);
             const uint32_t bits = i % 2 ? 0x7fc00000u : 0x7f800000u; // NaN, +inf
             // `at` is the marker, 4 bytes into the block, so at - 4 is the block's start, from
             // which 0x4C is counted.
             std::memcpy(b->data() + at - 4 + 0x4C, &bits, 4);
         }
     },
     130, 130}, // the first 50 blocks; two were void anyway
    {"garbage over NMEA lines", "nmea_box.mp4",
     [](Bytes* b) {
         // Both sentences of a second must be spoiled, since an intact GGA could still supply a
         // position. 40 seconds less the two void ones cost 38 points: 178 - 38 = 140.
         size_t at = 0;
         for (int i = 0; i < 40; ++i) {
             at = find(*b, "$GPRMC", at + 1);
             // Starting at 1 keeps the '$', so the line still begins like a sentence. The bytes
             // written, 0x81 to 0xa7, are all outside ASCII.
             for (size_t k = 1; k < 40; ++k)
                 (*b)[at + k] = uint8_t(0x80 + k);
             // "$GPGGA," takes 7 characters, so +10 is the second digit of the minutes.
             const size_t gga = find(*b, "$GPGGA", at);
             (*b)[gga + 10] = 'x'; // and its GGA's time
         }
     },
     140, 140}, // fixes of seconds 0-39 gone, two were void anyway
    {"NMEA box cut short", "nmea_box.mp4", [](Bytes* b) { b->resize(b->size() - 13000); }, 60, 120},
    {"GPMF counts beyond the payload", "gpmf_gps5.mp4",
     [](Bytes* b) {
         // After the four-letter key come a type byte, a size byte and a 16-bit repeat count.
         // Setting the count to 0xffff claims 65535 rows. At 5 points a payload, 740 to 750 points
         // may remain, depending on whether the two void payloads are among the 30 hit.
         size_t at = 0;
         for (int i = 0; i < 30; ++i) {
             at = find(*b, "GPS5", at + 1);
             (*b)[at + 6] = 0xff;
             (*b)[at + 7] = 0xff;
         }
     },
     (178 - 30) * 5, (178 - 28) * 5},
    {"GPMF nesting sizes garbage", "gpmf_gps5.mp4",
     [](Bytes* b) {
         // Type 0 marks a nested element, and its size byte of 0xff makes the stream claim far
         // more than it holds. Payloads after the damaged ones must still be read, hence at least
         // 158 * 5 = 790 points.
         size_t at = 0;
         for (int i = 0; i < 20; ++i) {
             at = find(*b, "STRM", at + 1);
             (*b)[at + 4] = 0;
             (*b)[at + 5] = 0xff;
         }
     },
     (178 - 20) * 5, (178 - 18) * 5},
    {"encrypted blocks with a wrong key", "freegps_encrypted.mp4",
     [](Bytes* b) {
         // Ten blocks, 30 to 39, are spoiled, each costing one point: 178 - 10 = 168.
         for (int k = 30; k < 40; ++k) {
             const size_t at = freegps_block(*b, k);
             for (size_t i = 18 + 8; i < 18 + 0x101; ++i)
                 (*b)[at + i] ^= 0x5a; // the marker stays, the text does not decode
         }
     },
     168, 168, "does not decode"},
    {"blocks of a GPS track holding no record", "freegps_track.mp4",
     [](Bytes* b) {
         // The 12 bytes kept are the 4-byte size and the 8-byte marker, so the block is still
         // recognised and only its contents are gone.
         for (int k = 50; k < 60; ++k) {
             const size_t at = freegps_block(*b, k);
             std::fill(b->begin() + long(at + 12), b->begin() + long(at + 0x100), uint8_t(0));
         }
     },
     168, 168, "unknown GPS record variant"},
    {"ring buffer records scrambled", "freegps_ring.mp4",
     [](Bytes* b) {
         // Seven doesn't divide 52, so the flipped bytes fall at different places in successive
         // 52-byte stretches. What survives isn't predictable, so the case sets only an upper
         // bound and relies on the range checks of the test body.
         for (int k = 5; k < 12; ++k) {
             const size_t at = freegps_block(*b, k);
             for (size_t i = 0x30; i < 0x30 + 52 * 8; i += 7)
                 (*b)[at + i] ^= 0xa5;
         }
     },
     0, 28},
    {"gps0 records without a position", "gps0_plain.mp4",
     [](Bytes* b) {
         // Records are 32 bytes long, and the NaN goes into the first 8 bytes of records 40 to 49,
         // which costs exactly ten points.
         const size_t at = find(*b, "gps0") + 4;
         const uint64_t nan = 0x7ff8000000000000ull;
         for (size_t i = 40; i < 50; ++i)
             std::memcpy(b->data() + at + 32 * i, &nan, 8);
     },
     168, 168, "without a position"},
    {"gps0 box longer than the file", "gps0_plain.mp4",
     [](Bytes* b) { put_u32be(b, find(*b, "gps0") - 4, 0x7ffffff0u); }, 178, 178,
     "runs past the end"},
    {"trailer chunk length forged", "riff_trailer.mp4",
     [](Bytes* b) { put_u32le(b, find(*b, "gps0") + 4, 0x1fffffffu); }, 178, 178, "trailer"},
    {"Insta360-style trailer length forged", "insta360.mp4",
     [](Bytes* b) { put_u32le(b, b->size() - 78 + 38, 0x7fffffffu); }, 0, 0,
     "longer than the file"},
    {"Insta360-style record length forged", "insta360.mp4",
     [](Bytes* b) { put_u32le(b, b->size() - 78 + 2, 0x7fffff00u); }, 0, 0},
    {"TTAD records of unknown types", "ttad.mp4",
     [](Bytes* b) {
         // Walk the records; GPS records 40..49 get an unknown type.
         size_t at = find(*b, "TTAD") + 4 + 76;
         // Counts the GPS records passed. The walk ends after the fiftieth, as nothing beyond it
         // is changed.
         int gps = 0;
         while (at < b->size() && gps < 50) {
             const uint8_t type = (*b)[at];
             // Payload length by type, without the type byte itself, so a GPS record advances by 1
             // + 92 = 93 bytes.
             const size_t len = type == 0xff ? 4 : type == 5 ? 92 : type == 1 ? 4 : 12;
             // `gps` rises only on type 5, so the first 40 pass untouched. `len` was taken from
             // the old type, which keeps the walk in step after the byte is overwritten.
             if (type == 5 && gps++ >= 40)
                 (*b)[at] = 0x04;
             at += 1 + len;
         }
     },
     150, 177, "unknown TTAD record type"},
    {"Kenwood-style box cut short", "kenwood_udta.mp4",
     [](Bytes* b) { b->resize(b->size() - 4000); }, 80, 177, "runs past the end"},
    // Accelerometer records: absurd values are dropped, forged counts and
    // sizes keep what is there.
    {"3gf readings beyond 16 g", "accel_3gf_box.mp4",
     [](Bytes* b) {
         // A record is 10 bytes: a 4-byte time code, then three 16-bit axes. Spoiling x in 100
         // records must drop those whole readings, 1800 - 100 = 1700, and leave the GPS points
         // alone.
         const size_t at = find(*b, "3gf ") + 4;
         for (size_t i = 100; i < 200; ++i) {
             (*b)[at + 10 * i + 4] = 0x7f; // x: 3276.7 g
             (*b)[at + 10 * i + 5] = 0xff;
         }
     },
     178, 178, "beyond 16 g", 1700, 1700},
    {"3gf time codes going backwards", "accel_3gf_box.mp4",
     [](Bytes* b) { put_u32be(b, find(*b, "3gf ") + 4 + 10 * 1000, 0); }, 178, 178,
     "goes backwards", 1000, 1000},
    {"3gf box size forged", "accel_3gf_box.mp4",
     [](Bytes* b) { put_u32be(b, find(*b, "3gf ") - 4, 0x7ffffff0u); }, 178, 178,
     "runs past its box", 1800, 1800},
    {"3gf records cut by the end of the file", "accel_3gf_box.mp4",
     [](Bytes* b) { b->resize(b->size() - 10 * 300 - 3); }, 178, 178, "cut off", 1500, 1500},
    {"GPMF accelerometer counts beyond the payload", "gpmf_accl.mp4",
     [](Bytes* b) {
         // The same forged count as in the GPS5 case, on the accelerometer stream. Each payload
         // hit loses its 20 readings, leaving 150 * 20 = 3000, while all 890 points stay.
         size_t at = 0;
         for (int i = 0; i < 30; ++i) {
             at = find(*b, "ACCL", at + 1);
             (*b)[at + 6] = 0xff;
             (*b)[at + 7] = 0xff;
         }
     },
     890, 890, "runs past", (180 - 30) * 20, (180 - 30) * 20},
    {"gsen box longer than the file", "gsen_box.mp4",
     [](Bytes* b) { put_u32be(b, find(*b, "gsen") - 4, 0x7ffffff0u); }, 178, 178,
     "runs past the end", 900, 900},
    {"freeGPS accelerometer values beyond 16 g", "freegps_s1.mp4",
     [](Bytes* b) {
         // One bad axis discards the reading but not the block's position: 168 readings, still 178
         // points.
         for (int k = 20; k < 30; ++k)
             put_u32le(b, freegps_block(*b, k) + 0x74, 99999); // y: 99.999 g
     },
     178, 178, "beyond 16 g", 168, 168},
    {"TTAD accelerometer values beyond 16 g", "ttad.mp4",
     [](Bytes* b) {
         // The same walk over the records as in the unknown-types case, here to the end of the
         // file.
         size_t at = find(*b, "TTAD") + 4 + 76;
         int n = 0;
         while (at < b->size()) {
             const uint8_t type = (*b)[at];
             const size_t len = type == 0xff ? 4 : type == 5 ? 92 : type == 1 ? 4 : 12;
             // Every ninth accelerometer record, beginning with the first, is spoiled: 1620 / 9 =
             // 180 lost, 1440 left. The value is the lowest 32-bit integer, whose magnitude
             // doesn't fit in the same type, so a range check that negates it as an integer would
             // go wrong.
             if (type == 3 && n++ % 9 == 0)
                 put_u32le(b, at + 1 + 8, 0x80000000u); // z: -2 147 483.648 g
             at += 1 + len;
         }
     },
     178, 178, "beyond 16 g", 1440, 1440},
};

class BadInput : public ::testing::TestWithParam<BadCase>
{
};

// Writes a damaged copy, opens it as a player would, and checks counts and values. Cases with an
// issue text then collect the track a second time to look at its messages.
TEST_P(BadInput, OpensWithTheValidPointsOnly)
{
    const BadCase& c = GetParam();
    Bytes b = read_all(fixture(c.source));
    // Must come before the damage, which indexes into the bytes without checking that they are
    // there.
    ASSERT_FALSE(b.empty()) << c.source;
    c.damage(&b);
    const std::string path =
        fixture(std::string("bad_") + std::to_string(&c - kBad) + "_" + c.source);
    write_all(path, b);
    DemuxerContext* ctx = nullptr;
    // Whatever happened to the GPS data, the open itself must succeed.
    ASSERT_EQ(demuxer_open(&ctx, path.c_str(), nullptr, nullptr), 0) << c.what;
    EXPECT_GE(ctx->gps_point_count, c.min_points) << c.what;
    EXPECT_LE(ctx->gps_point_count, c.max_points) << c.what;
    // A right count could still hide a wrong point, so each survivor is checked. isfinite comes
    // first because NaN and infinity are what some cases plant.
    for (int32_t i = 0; i < ctx->gps_point_count; ++i) {
        const GpsPoint& p = ctx->gps_points[i];
        ASSERT_TRUE(std::isfinite(p.latitude) && std::fabs(p.latitude) <= 90) << c.what;
        ASSERT_TRUE(std::isfinite(p.longitude) && std::fabs(p.longitude) <= 180) << c.what;
    }
    if (c.min_accel >= 0) {
        EXPECT_GE(ctx->accel_sample_count, c.min_accel) << c.what;
        EXPECT_LE(ctx->accel_sample_count, c.max_accel) << c.what;
    }
    // Runs for all cases, also those without accelerometer bounds. Equal times are allowed, going
    // backwards is not.
    for (int32_t i = 0; i < ctx->accel_sample_count; ++i) {
        const AccelSample& a = ctx->accel_samples[i];
        for (float g : {a.x_g, a.y_g, a.z_g})
            ASSERT_TRUE(std::isfinite(g) && std::fabs(g) <= kMaxAccelG) << c.what << " " << i;
        ASSERT_TRUE(i == 0 || ctx->accel_samples[i - 1].time_s <= a.time_s) << c.what;
    }
    demuxer_close(&ctx);
    if (c.issue) {
        // Through the opened file, as the demuxer collects it (the tracks
        // of the file are read only then).
        AVFormatContext* fmt = nullptr;
        ASSERT_GE(demuxer_open_input(&fmt, path.c_str(), nullptr, nullptr), 0) << c.what;
        GpsTrack track;
        gps_track_collect(path.c_str(), fmt, &track);
        avformat_close_input(&fmt);
        // One matching message is enough; the damage may cause others too.
        bool said = false;
        for (const GpsIssue& i : track.issues)
            said = said || i.what.find(c.issue) != std::string::npos;
        EXPECT_TRUE(said) << c.what << ": no issue says \"" << c.issue << "\"";
    }
    // A failed ASSERT returns before this line, so the damaged file then stays on disk.
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Damaged, BadInput, ::testing::ValuesIn(kBad),
                         [](const ::testing::TestParamInfo<BadCase>& info) {
                             return test_name(info.param.what);
                         });

// Two faults at once: a forged count, cut down to the 180 entries the box has room for, and entry
// 5 pointing outside the file. Only that entry's point is lost, 178 - 1 = 177.
TEST(BadInput, IssuesSayWhatAndWhere)
{
    Bytes b = read_all(fixture("novatek_1j.mp4"));
    const size_t g = gps_box(b);
    put_u32be(&b, g + 8, 0xffffffffu);
    put_u32be(&b, g + 12 + 8 * 5, 0xfffff000u);
    const std::string path = fixture("bad_issues.mp4");
    write_all(path, b);
    GpsTrack track;
    EXPECT_EQ(gps_track_collect(path.c_str(), nullptr, &track), 177u);
    // ASSERT, not EXPECT, because the lines below index the first two issues.
    ASSERT_GE(track.issues.size(), 2u);
    // The count's issue is placed at the start of the box, its size field, 4 bytes before the
    // type.
    EXPECT_EQ(track.issues[0].offset, int64_t(g - 4));
    EXPECT_NE(track.issues[0].what.find("room for 180"), std::string::npos) << track.issues[0].what;
    // The entry's issue points at the entry itself: 12 + 8 * 5 = 52 bytes past the box type.
    EXPECT_EQ(track.issues[1].offset, int64_t(g + 12 + 8 * 5));
    EXPECT_NE(track.issues[1].what.find("outside the file"), std::string::npos)
        << track.issues[1].what;
    std::remove(path.c_str());
}

// Returns how many files were replayed, or -1 if the folder can't be opened. The caller asks for
// more than 0, so a missing or empty folder fails instead of passing without a check.
int replay_dir(const std::string& dir)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return -1;
    int replayed = 0;
    while (dirent* e = readdir(d)) {
        // Skips "." and ".." along with hidden files.
        if (e->d_name[0] == '.')
            continue;
        const Bytes b = read_all(dir + "/" + e->d_name);
        // Adds the file's name to a failure reported in this round of the loop.
        SCOPED_TRACE(e->d_name);
        EXPECT_EQ(gps_fuzz_one(b.data(), b.size()), 0);
        ++replayed;
    }
    closedir(d);
    return replayed;
}

// Every input the fuzzer found a fault with, and its kept corpus, replayed
// through the same entry (the sanitizer build checks them).
TEST(FuzzRegressions, ReplayWithoutFaults)
{
    const std::string root = std::string(WAYLOOM_SOURCE_DIR) + "/tests/gps/";
    EXPECT_GT(replay_dir(root + "fuzz_regressions"), 0);
    EXPECT_GT(replay_dir(root + "fuzz_corpus"), 0);
}

} // namespace

namespace
{

// The fuzzer's parser is named by a tag line: the tags are unique, and a
// tagged input and an older byte-prefixed one reach the same parser safely.
TEST(FuzzTags, AreUniqueAndSelectTheirParser)
{
    size_t n = 0;
    const char* const* tags = gps_fuzz_tags(&n);
    // The checks at the end read tags[7], so fewer than 8 tags must stop the test here.
    ASSERT_GE(n, 8u);
    std::set<std::string> seen;
    for (size_t i = 0; i < n; ++i)
        EXPECT_TRUE(seen.insert(tags[i]).second) << tags[i];
    for (size_t i = 0; i < n; ++i) {
        // Each parser gets the same NMEA text, whether or not that is its format: only a normal
        // return is asked for, not a result.
        std::string in =
            std::string("@") + tags[i] + "\n" + "$GPRMC,120000,A,4807.038,N,01131.000,E";
        EXPECT_EQ(gps_fuzz_one(reinterpret_cast<const uint8_t*>(in.data()), in.size()), 0)
            << tags[i];
        // Drops "000,E", so the input ends in the middle of the longitude, at "01131.".
        in.resize(in.size() - 5); // cut inside the sentence
        EXPECT_EQ(gps_fuzz_one(reinterpret_cast<const uint8_t*>(in.data()), in.size()), 0)
            << tags[i];
    }
    // Older inputs choose a parser by its position, so these two must keep their places. A tag
    // inserted ahead of them would send those inputs to another parser.
    EXPECT_STREQ(tags[0], "nmea"); // the older inputs' byte 0
    EXPECT_STREQ(tags[7], "file"); // and byte 7
}

} // namespace
