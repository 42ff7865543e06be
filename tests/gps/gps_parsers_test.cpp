// The format parsers on hand-made inputs: what each keeps, what it drops, and
// that it says where a bad input went wrong.
#include "gpmf.h"
#include "gps_file.h"
#include "gps_fix.h"
#include "gpx_export.h"
#include "nmea.h"
#include "nmea_box.h"
#include "novatek.h"
#include "phone_location.h"
#include "sidecar.h"
#include "sidecar_gps.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

// ---------------------------------------------------------------- NMEA

struct NmeaCase {
    const char* what;
    const char* text;
    // Number of fixes the whole text must yield. With 0, the position in the row is only filler
    // and is not compared.
    int fixes;
    double lat, lon; // of the first fix, when fixes > 0
};

// Positions are written as ddmm.mmm, with the degrees in front of the last two integer digits.
// 4807.038 is 48 + 7.038 / 60 = 48.1173 and 01131.000 is 11 + 31 / 60 = 11.516666667; S and W make
// them negative. Most of the rejected rows spoil one field of an otherwise good RMC sentence, so a
// row that fails points at the check for that field.
const NmeaCase kNmea[] = {
    {"RMC south-west", "$GPRMC,123519,A,4807.038,S,01131.000,W,022.4,084.4,230394,003.1,W*6A", 1,
     -48.1173, -11.516666667},
    {"RMC north-east, no fraction", "$GNRMC,120000,A,3326.2320,N,07039.0360,E,0,0,090324,,,A", 1,
     33.43720, 70.65060},
    {"void RMC dropped", "$GPRMC,123519,V,4807.038,N,01131.000,E,,,230394,,", 0, 0, 0},
    {"RMC with empty status dropped", "$GPRMC,123519,,4807.038,N,01131.000,E,,,230394,,", 0, 0, 0},
    {"lone GGA keeps its signs",
     "$GPGGA,123519,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,*47", 1, -48.1173,
     -11.516666667},
    {"GGA without fix dropped", "$GPGGA,123519,4807.038,N,01131.000,E,0,00,,,M,,M,,", 0, 0, 0},
    {"minutes of 60 rejected", "$GPRMC,123519,A,4860.000,N,01131.000,E,,,230394,,", 0, 0, 0},
    {"latitude over 90 rejected", "$GPRMC,123519,A,9100.000,N,01131.000,E,,,230394,,", 0, 0, 0},
    {"longitude over 180 rejected", "$GPRMC,123519,A,4807.038,N,18100.000,E,,,230394,,", 0, 0, 0},
    {"bad hemisphere rejected", "$GPRMC,123519,A,4807.038,X,01131.000,E,,,230394,,", 0, 0, 0},
    {"signed value rejected", "$GPRMC,123519,A,-4807.038,N,01131.000,E,,,230394,,", 0, 0, 0},
    {"exponent rejected", "$GPRMC,123519,A,4.8e3,N,01131.000,E,,,230394,,", 0, 0, 0},
    {"bad time rejected", "$GPRMC,256000,A,4807.038,N,01131.000,E,,,230394,,", 0, 0, 0},
    {"too few fields", "$GPRMC,123519,A,4807.038,N", 0, 0, 0},
    {"RMC and GGA of one second merge",
     "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n"
     "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W\r\n",
     1, 48.1173, 11.516666667},
    {"garbage lines skipped",
     "\x01\x02garbage\n$GPGSA,A,3,,*00\n$GP\n$$$$\n$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,"
     ",\n",
     1, 48.1173, 11.516666667},
    {"two seconds, two fixes",
     "$GPRMC,123519,A,4807.038,N,01131.000,E,,,230394,,\n$GPRMC,123520,A,4807.040,N,01131.000,E,,,"
     "230394,,\n",
     2, 48.1173, 11.516666667},
};

// Empty because the table row is the only state; the class exists so that TEST_P can bind to the
// row type and each row runs as its own test.
class NmeaTable : public ::testing::TestWithParam<NmeaCase>
{
};

TEST_P(NmeaTable, KeepsOnlyValidFixesInDegrees)
{
    const NmeaCase& c = GetParam();
    std::vector<NmeaFix> fixes;
    GpsTrack issues;
    nmea_parse_text(c.text, std::strlen(c.text), 1, &fixes, &issues);
    // An ASSERT, because fixes[0] is read below and must not be touched when the count is wrong.
    // Where a row expects two fixes, the second is only counted, not compared.
    ASSERT_EQ(int(fixes.size()), c.fixes) << c.what;
    if (c.fixes > 0) {
        EXPECT_NEAR(fixes[0].latitude, c.lat, 1e-9) << c.what;
        EXPECT_NEAR(fixes[0].longitude, c.lon, 1e-9) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Sentences, NmeaTable, ::testing::ValuesIn(kNmea));

TEST(Nmea, DateAndTimeGiveUtcAndErrorsNameTheLine)
{
    const char* text = "junk\n$GPRMC,123519.250,A,4807.038,N,01131.000,E,,,230394,,\n$GPRMC,12,A\n";
    std::vector<NmeaFix> fixes;
    GpsTrack issues;
    // The 1 is the number given to the first line, which is why the issues below are expected at 1
    // and 3 and not at 0 and 2.
    nmea_parse_text(text, std::strlen(text), 1, &fixes, &issues);
    ASSERT_EQ(fixes.size(), 1u);
    // 1994-03-23T12:35:19.250Z
    EXPECT_EQ(nmea_fix_utc_us(fixes[0]), 764426119250000LL);
    ASSERT_EQ(issues.issues.size(), 2u);
    // This flag tells a line number from a byte offset; both are kept in the same offset field.
    EXPECT_TRUE(issues.issues[0].line);
    EXPECT_EQ(issues.issues[0].offset, 1);
    EXPECT_EQ(issues.issues[1].offset, 3);
}

// The sign belongs to the whole angle, not to the degrees alone: -7039.036 is -(70 + 39.036 / 60)
// = -70.6506. Minutes must stay below 60, so 4860.0 has no meaning as an angle and gives NaN, as
// infinity does.
TEST(Nmea, DdmmConversion)
{
    EXPECT_NEAR(gps_ddmm_to_degrees(4807.038), 48.1173, 1e-12);
    EXPECT_NEAR(gps_ddmm_to_degrees(-7039.036), -70.6506, 1e-12);
    EXPECT_TRUE(std::isnan(gps_ddmm_to_degrees(4860.0)));
    EXPECT_TRUE(std::isnan(gps_ddmm_to_degrees(std::numeric_limits<double>::infinity())));
}

// ---------------------------------------------------------------- Novatek

std::vector<uint8_t> block_1j(char status, char ns, char ew, float lat, float lon)
{
    // Bytes that are not set below stay zero, among them 0x4B between the hemisphere letters and
    // the latitude.
    std::vector<uint8_t> b(256, 0);
    const uint8_t head[] = {0, 0, 1, 0, 'f', 'r', 'e', 'e', 'G', 'P', 'S', ' '};
    std::memcpy(b.data(), head, sizeof head);
    // Hour, minute, second, year less 2000, month, day. The six 32-bit values are copied in the
    // byte order of the host and fill 0x30 to 0x47, so the status letter at 0x48 follows directly.
    const uint32_t fields[] = {14, 30, 5, 24, 3, 9}; // 14:30:05 2024-03-09
    std::memcpy(b.data() + 0x30, fields, sizeof fields);
    b[0x48] = uint8_t(status);
    b[0x49] = uint8_t(ns);
    b[0x4A] = uint8_t(ew);
    std::memcpy(b.data() + 0x4C, &lat, 4);
    std::memcpy(b.data() + 0x50, &lon, 4);
    return b;
}

// The two results are separate: parsed is what the parser returns for the block, valid is what the
// record says about its position. A void fix or an impossible coordinate still gives a parsed
// record, while an unknown status letter fails the block itself.
struct NovatekCase {
    const char* what;
    char status, ns, ew;
    float lat, lon;
    bool parsed, valid;
};

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Apart from the first row, each row differs from a good record in the one thing its name states.
// The first row is therefore the only one whose position and time are compared.
const NovatekCase kNovatek[] = {
    {"valid south-west", 'A', 'S', 'W', 3326.232f, 7039.036f, true, true},
    {"void fix", 'V', 'S', 'W', 3326.232f, 7039.036f, true, false},
    {"bad hemisphere", 'A', 'Q', 'W', 3326.232f, 7039.036f, true, false},
    {"NaN latitude", 'A', 'S', 'W', kNan, 7039.036f, true, false},
    {"infinite longitude", 'A', 'S', 'W', 3326.232f, kInf, true, false},
    {"minutes of 60", 'A', 'S', 'W', 3360.0f, 7039.036f, true, false},
    {"negative ddmm", 'A', 'S', 'W', -3326.232f, 7039.036f, true, false},
    {"latitude over 90", 'A', 'N', 'E', 9100.0f, 7039.036f, true, false},
    {"unknown status", 'X', 'S', 'W', 3326.232f, 7039.036f, false, false},
};

class NovatekTable : public ::testing::TestWithParam<NovatekCase>
{
};

TEST_P(NovatekTable, DecodesOrRejectsTheRecord)
{
    const NovatekCase& c = GetParam();
    const auto b = block_1j(c.status, c.ns, c.ew, c.lat, c.lon);
    NovatekRecord rec;
    const char* error = nullptr;
    // The whole block is passed with its true size, so a refusal here comes from the contents;
    // wrong sizes have their own test below.
    EXPECT_EQ(novatek_parse_block(ByteView{b.data(), b.size()}, &rec, &error), c.parsed) << c.what;
    // Checked after a refused block too: such a block must not leave a record that claims a valid
    // fix.
    EXPECT_EQ(rec.valid, c.valid) << c.what;
    if (c.valid) {
        // The tolerances follow from the input being float. Near 7039 neighbouring floats are
        // about 0.00049 minutes apart, so rounding alone can move the longitude by about 4e-6
        // degrees. The latitude, near 3326, has half that step and gets the tighter bound.
        EXPECT_NEAR(rec.latitude, -33.4372, 1e-5);
        EXPECT_NEAR(rec.longitude, -70.6506, 2e-5);
        EXPECT_TRUE(rec.has_utc);
        EXPECT_EQ(rec.utc_us, 1709994605000000LL); // 2024-03-09T14:30:05Z
    }
}

INSTANTIATE_TEST_SUITE_P(Records, NovatekTable, ::testing::ValuesIn(kNovatek));

TEST(Novatek, ShortOrForeignBlocksAreRejectedWithAReason)
{
    auto b = block_1j('A', 'S', 'W', 3326.232f, 7039.036f);
    NovatekRecord rec;
    const char* error = nullptr;
    // The block is still intact here and only the stated length is too small, so the reason must
    // be about the length. The signature is spoilt afterwards, so that each call has a single
    // cause for its refusal.
    EXPECT_FALSE(novatek_parse_block(ByteView{b.data(), 91}, &rec, &error));
    EXPECT_STREQ(error, "block shorter than a GPS record");
    // The text starts at index 4, so index 8 is the G of "freeGPS".
    b[8] = 'X';
    EXPECT_FALSE(novatek_parse_block(ByteView{b.data(), b.size()}, &rec, &error));
    EXPECT_STREQ(error, "block does not start with freeGPS");
}

// ---------------------------------------------------------------- GPMF

void put_be(std::vector<uint8_t>* v, uint32_t x, int bytes)
{
    // Highest byte first: x = 0x1234 with bytes = 2 appends 0x12, then 0x34. With fewer than 4
    // bytes the upper part of x is dropped, which lets callers pass 16-bit values as they are.
    for (int i = bytes - 1; i >= 0; --i)
        v->push_back(uint8_t(x >> (8 * i)));
}

std::vector<uint8_t> klv(const char* key, char type, uint8_t ss, uint16_t repeat,
                         const std::vector<uint8_t>& data)
{
    // An item is an 8-byte header and its data: four key characters, the type, the size of one
    // element and a big-endian repeat count. The count is taken from the caller and not worked out
    // from data, so a test can build an item that claims more than it holds.
    std::vector<uint8_t> v(key, key + 4);
    v.push_back(uint8_t(type));
    v.push_back(ss);
    put_be(&v, repeat, 2);
    v.insert(v.end(), data.begin(), data.end());
    // Items are aligned to 4 bytes, and the padding is not counted in the repeat field. A TYPE
    // item of 10 characters takes 18 bytes and gets two zeros, so the next key starts at 20.
    while (v.size() % 4)
        v.push_back(0);
    return v;
}

std::vector<uint8_t> gps5_payload(uint32_t fix, uint16_t repeat_claimed, int samples)
{
    std::vector<uint8_t> scal, recs, fixv;
    // One divisor for each of the five values of a sample, in the same order: -334372000 /
    // 10000000 is -33.4372 degrees and 545000 / 1000 is 545.
    for (int32_t s : {10000000, 10000000, 1000, 1000, 100})
        put_be(&scal, uint32_t(s), 4);
    // Each sample lies one unit, 1e-7 degrees, south of the one before. This makes the samples
    // distinct, so a swapped or repeated sample shows: the fourth is at -33.4372003.
    for (int k = 0; k < samples; ++k)
        for (int32_t s : {-334372000 - k, -706506000, 545000, 0, 0})
            put_be(&recs, uint32_t(s), 4);
    put_be(&fixv, fix, 4);
    std::vector<uint8_t> strm;
    // GPSF and SCAL stand before GPS5 in the stream, so the lock state and the divisors are known
    // when the samples are reached. Only the GPS5 count can be false; the others match their data.
    for (const auto& item : {klv("GPSF", 'L', 4, 1, fixv), klv("SCAL", 'l', 4, 5, scal),
                             klv("GPS5", 'l', 20, repeat_claimed, recs)})
        strm.insert(strm.end(), item.begin(), item.end());
    // Containers have type 0 and elements of one byte, so the repeat count is the length in bytes.
    // It is a 16-bit field, so the contents must stay below 65536 bytes.
    auto s = klv("STRM", 0, 1, uint16_t(strm.size()), strm);
    return klv("DEVC", 0, 1, uint16_t(s.size()), s);
}

TEST(Gpmf, Gps5IsScaledAndAPayloadWithoutLockDropped)
{
    std::vector<GpmfSample> out;
    const char* error = nullptr;
    size_t at = 0;
    const auto good = gps5_payload(3, 4, 4);
    ASSERT_TRUE(gpmf_parse_payload(ByteView{good.data(), good.size()}, &out, &error, &at));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_NEAR(out[0].latitude, -33.4372, 1e-9);
    EXPECT_NEAR(out[0].longitude, -70.6506, 1e-9);
    EXPECT_NEAR(out[3].latitude, -33.4372003, 1e-9);
    // Emptied so that the check below sees only what the second payload gives, not the four
    // samples of the first.
    out.clear();
    const auto nolock = gps5_payload(0, 4, 4);
    // A payload without a lock is well formed, so the parse succeeds and simply yields nothing.
    // Only broken structure is an error.
    ASSERT_TRUE(gpmf_parse_payload(ByteView{nolock.data(), nolock.size()}, &out, &error, &at));
    EXPECT_TRUE(out.empty());
}

TEST(Gpmf, CountBeyondThePayloadIsAnErrorWithItsOffset)
{
    std::vector<GpmfSample> out;
    const char* error = nullptr;
    size_t at = 0;
    // Claims 60 000 samples, holds 2.
    auto bad = gps5_payload(3, 60000, 2);
    // The GPS5 item claims 60000 samples of 20 bytes, 1200000 in all, but its stream holds 40
    // bytes of them. The containers around it state their true sizes, so the fault is found at the
    // inner item and its offset is neither 0 nor the end.
    EXPECT_FALSE(gpmf_parse_payload(ByteView{bad.data(), bad.size()}, &out, &error, &at));
    EXPECT_STREQ(error, "GPMF item runs past its parent");
    EXPECT_GT(at, 0u);
    EXPECT_LT(at, bad.size());
    EXPECT_TRUE(out.empty());
    // Cut in the middle: no read past the end (ASan), no samples invented.
    auto good = gps5_payload(3, 4, 4);
    // A step of 7 is prime to the 4-byte alignment, so the cuts fall at every position within a
    // word: inside keys, headers and values, not only between items. The whole payload, 144 bytes,
    // is never reached.
    for (size_t n = 0; n < good.size(); n += 7) {
        out.clear();
        // The result is not compared, since what matters for a cut payload is that it yields no
        // samples.
        gpmf_parse_payload(ByteView{good.data(), n}, &out, &error, &at);
        EXPECT_TRUE(out.empty()) << n;
    }
}

// The drone form: the same fixes as GPRI (its time the receiver's UTC, or
// seconds since the drone's start) and as GLPI (system time) in two streams.
std::vector<uint8_t> drone_stream(bool gpri, int samples, uint64_t gpri_time_us)
{
    std::vector<uint8_t> scal, recs;
    // One letter for each field of a record: J is 64 bits, l and L are 32, s and S are 16, B is 8.
    // They add up to 30 bytes for GPRI and 28 for GLPI, the element sizes given to klv below.
    // Letters, divisors and written values must be changed together.
    const char* type = gpri ? "JlllSSSSBB" : "LllllsssS";
    const std::vector<int32_t> scales =
        gpri ? std::vector<int32_t>{1000000, 10000000, 10000000, 1000, 100, 100, 100, 100, 1, 1}
             : std::vector<int32_t>{1000, 10000000, 10000000, 1000, 1000, 100, 100, 100, 100};
    for (int32_t v : scales)
        put_be(&scal, uint32_t(v), 4);
    for (int k = 0; k < samples; ++k) {
        // The conversion to unsigned keeps the two's complement bits, so the negative coordinates
        // come out as signed 32-bit values when read as type l.
        const uint32_t lat = uint32_t(-334372000 - k), lon = uint32_t(-706506000);
        if (gpri) {
            const uint64_t t = gpri_time_us + uint64_t(k) * 200000;
            // put_be takes 32 bits, so the 64-bit time goes out in two halves, the high one first.
            put_be(&recs, uint32_t(t >> 32), 4);
            put_be(&recs, uint32_t(t), 4);
            for (uint32_t v : {lat, lon, 545000u})
                put_be(&recs, v, 4);
            for (uint32_t v : {150u, 200u, 1000u, 9000u})
                put_be(&recs, v, 2);
            recs.push_back(3);
            recs.push_back(9);
        } else {
            // The time here is in milliseconds, 200 for each sample against a divisor of 1000: the
            // same 0.2 s step as the GPRI records, so both streams describe the same fixes.
            for (uint32_t v : {uint32_t(k * 200), lat, lon, 545000u, 0u})
                put_be(&recs, v, 4);
            for (uint32_t v : {1000u, 0u, 0u, 9000u})
                put_be(&recs, v, 2);
        }
    }
    std::vector<uint8_t> strm;
    // TYPE and SCAL come before the records they describe, because the type '?' says only that the
    // layout is the one given in TYPE.
    for (const auto& item :
         {klv("TYPE", 'c', 1, uint16_t(std::strlen(type)),
              std::vector<uint8_t>(type, type + std::strlen(type))),
          klv("SCAL", 'l', 4, uint16_t(scales.size()), scal),
          klv(gpri ? "GPRI" : "GLPI", '?', gpri ? 30 : 28, uint16_t(samples), recs)})
        strm.insert(strm.end(), item.begin(), item.end());
    return klv("STRM", 0, 1, uint16_t(strm.size()), strm);
}

struct DroneCase {
    const char* what;
    bool gpri, glpi;
    uint64_t gpri_time_us;
    bool utc;
};

class GpmfDrone : public ::testing::TestWithParam<DroneCase>
{
};

// With both streams present the payload holds ten records for five moments, and five samples must
// come out. Both carry the same positions, so latitude cannot tell which stream was used; the UTC
// can, as only GPRI is able to supply it.
TEST_P(GpmfDrone, OneSeriesAndUtcOnlyWhenTheRecordGivesIt)
{
    const DroneCase& c = GetParam();
    std::vector<uint8_t> body;
    for (bool gpri : {true, false})
        if (gpri ? c.gpri : c.glpi) {
            const auto s = drone_stream(gpri, 5, c.gpri_time_us);
            body.insert(body.end(), s.begin(), s.end());
        }
    const auto payload = klv("DEVC", 0, 1, uint16_t(body.size()), body);
    std::vector<GpmfSample> out;
    const char* error = nullptr;
    size_t at = 0;
    ASSERT_TRUE(gpmf_parse_payload(ByteView{payload.data(), payload.size()}, &out, &error, &at));
    ASSERT_EQ(out.size(), 5u) << "one fix per sample, not one per record";
    for (size_t k = 0; k < out.size(); ++k) {
        EXPECT_NEAR(out[k].latitude, -33.4372 - 1e-7 * double(k), 1e-9) << k;
        EXPECT_EQ(out[k].has_utc, c.utc) << k;
        if (c.utc) {
            EXPECT_EQ(out[k].utc_us, int64_t(c.gpri_time_us) + int64_t(k) * 200000) << k;
        }
    }
}

// GPRI time is a plain count of microseconds, so its size has to tell the two meanings apart:
// 1709994600000000 is a date in 2024, while 12000000 is 12 s after the start and must not be taken
// for a moment in 1970.
const DroneCase kDroneCases[] = {
    // 2024-03-09T14:30:00Z
    {"both records: GPRI with its UTC", true, true, 1709994600000000ull, true},
    {"GPRI alone", true, false, 1709994600000000ull, true},
    {"GPRI timed from the start has no UTC", true, true, 12000000ull, false},
    {"GLPI alone has no UTC", false, true, 0, false},
};

INSTANTIATE_TEST_SUITE_P(Records, GpmfDrone, ::testing::ValuesIn(kDroneCases),
                         [](const ::testing::TestParamInfo<DroneCase>& info) {
                             // Test names in googletest may hold only letters, digits and
                             // underscores, so the spaces and the colon of the description are
                             // replaced. The descriptions must still differ after that, since
                             // names have to be unique.
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// ---------------------------------------------------------------- boxes and sidecars

std::vector<uint8_t> sub_box(const char* type, const std::string& payload)
{
    std::vector<uint8_t> v;
    // The big-endian size counts its own 8-byte header as well as the payload. The payload is a
    // std::string with a known length, so zero bytes inside it are kept.
    put_be(&v, uint32_t(8 + payload.size()), 4);
    v.insert(v.end(), type, type + 4);
    v.insert(v.end(), payload.begin(), payload.end());
    return v;
}

TEST(NmeaBox, TimesComeFromTheLinePrefixesLessTheStartTime)
{
    std::string sttm;
    const uint64_t start = 1709994600000ULL;
    // The start time is a 64-bit big-endian count of milliseconds, the same unit as the number in
    // brackets before each sentence.
    for (int i = 7; i >= 0; --i)
        sttm += char(uint8_t(start >> (8 * i)));
    // Four lines, two fixes: the RMC and GGA at ...500 are one second of the receiver and merge,
    // the void RMC at ...1500 is dropped. Less the start time, the two that remain are at 500 ms
    // and 2500 ms.
    const std::string lines =
        "[1709994600500]$GPRMC,143000,A,3326.2320,S,07039.0360,W,0,0,090324,,\r\n"
        "[1709994600500]$GPGGA,143000,3326.2320,S,07039.0360,W,1,8,1,0,M,,M,,\r\n"
        "[1709994601500]$GPRMC,143001,V,,,,,,,090324,,\r\n"
        "[1709994602500]$GPRMC,143002,A,3326.2400,S,07039.0360,W,0,0,090324,,\r\n";
    auto payload = sub_box("sttm", sttm);
    // The zeros after the text stand for the unused rest of a box; they must give no fix.
    auto gps = sub_box("gps ", lines + std::string(32, '\0'));
    payload.insert(payload.end(), gps.begin(), gps.end());
    GpsTrack track;
    // 100 is where the payload is said to start in the file. It is added to the offsets in issues
    // and does not affect the times.
    ASSERT_TRUE(nmea_box_parse(payload.data(), payload.size(), 100, &track));
    ASSERT_EQ(track.fixes.size(), 2u);
    EXPECT_EQ(track.fixes[0].time_us, 500000);
    EXPECT_EQ(track.fixes[1].time_us, 2500000);
    EXPECT_NEAR(track.fixes[0].latitude, -33.4372, 1e-9);
    // A sub-box whose size runs past the box: the text that is there is read,
    // and the issue names the sub-box offset.
    payload[16 + 3] = 0xff;
    // Together with the byte before, the low half of the size becomes 0xffff, so the sub-box
    // claims 65535 bytes. The 16 is the length of the sttm sub-box ahead of it, 8 for the header
    // and 8 for the value, which puts this one at 100 + 16 = 116.
    payload[16 + 2] = 0xff;
    GpsTrack cut;
    nmea_box_parse(payload.data(), payload.size(), 100, &cut);
    EXPECT_EQ(cut.fixes.size(), 2u);
    ASSERT_FALSE(cut.issues.empty());
    EXPECT_EQ(cut.issues[0].offset, 116);
}

TEST(Sidecar, GpxTimesAreRelativeToTheFirstFixAndZonesApply)
{
    const char* gpx = "<gpx><trk><trkseg>"
                      "<trkpt lat=\"-33.5\" lon='-70.5'><time>2024-03-09T14:30:00Z</time></trkpt>"
                      "<trkpt lon=\"-70.6\" "
                      "lat=\"-33.6\"><ele>3</ele><time>2024-03-09T15:30:02.5+01:00</time></trkpt>"
                      "<trkpt lat=\"nan\" lon=\"1\"><time>2024-03-09T14:30:03Z</time></trkpt>"
                      "<trkpt lat=\"95\" lon=\"1\"/>"
                      "</trkseg></trk></gpx>";
    GpsTrack t;
    // The 1000 is the time given to the first fix. The second, 15:30:02.5 at +01:00, is 14:30:02.5
    // UTC and so 2.5 s later. The points also cover either kind of quote and either order of the
    // attributes; the NaN and the latitude of 95 become the two issues.
    sidecar_parse_gpx(gpx, std::strlen(gpx), 1000, &t);
    ASSERT_EQ(t.fixes.size(), 2u);
    EXPECT_EQ(t.fixes[0].time_us, 1000);
    EXPECT_EQ(t.fixes[1].time_us, 1000 + 2500000);
    EXPECT_DOUBLE_EQ(t.fixes[1].latitude, -33.6);
    EXPECT_EQ(t.fixes[1].utc_us, 1709994602500000LL);
    EXPECT_EQ(t.issues.size(), 2u);
}

// The bound on a track's issues holds also when the issues of several sources
// tried for one file are put together.
TEST(GpsIssues, AppendingAnotherSourceKeepsTheBound)
{
    // 70 issues on each side: one list alone fits, both together do not. The checks below need a
    // bound above 70, so that index 70 exists, and of at most 140, so that the first append
    // reaches it.
    GpsTrack tried, track;
    for (int i = 0; i < 70; ++i) {
        gps_issue_add(&tried, i, "tried");
        gps_issue_add_line(&track, i, "first");
    }
    gps_issues_append(&track, tried.issues);
    ASSERT_EQ(track.issues.size(), kMaxIssues);
    EXPECT_EQ(track.issues[69].what, "first");
    EXPECT_EQ(track.issues[70].what, "tried");
    EXPECT_EQ(track.issues[70].offset, 0);
    // The two lists were made with different calls, one by offset and one by line. The kind must
    // travel with the issue, or an appended offset would be shown as a line number.
    EXPECT_FALSE(track.issues[70].line);
    gps_issues_append(&track, tried.issues);
    EXPECT_EQ(track.issues.size(), kMaxIssues);
}

TEST(Sidecar, SrtCueStartIsTheTimeAndLongitudeComesFirst)
{
    const char* srt =
        "1\r\n00:00:01,500 --> 00:00:02,000\r\nF/2.8\r\nGPS (-70.65, -33.43, 18)\r\n\r\n"
        "2\n00:00:02,000 --> 00:00:03,000\n[latitude: -33.44] [longitude: -70.66]\n\n"
        "3\n00:00:03,000 --> 00:00:04,000\nGPS (-270.65, -33.43, 18)\n\n"
        "4\n00:00:04,000 --> broken\nGPS (1, 2, 3)\n";
    GpsTrack t;
    // Cues 1 and 2 give fixes, one from each notation and with different line ends. Cue 3 has a
    // longitude beyond 180 and cue 4 an end time that is no time, so neither is kept.
    sidecar_parse_srt(srt, std::strlen(srt), &t);
    ASSERT_EQ(t.fixes.size(), 2u);
    EXPECT_EQ(t.fixes[0].time_us, 1500000);
    EXPECT_DOUBLE_EQ(t.fixes[0].latitude, -33.43);
    EXPECT_DOUBLE_EQ(t.fixes[0].longitude, -70.65);
    EXPECT_EQ(t.fixes[1].time_us, 2000000);
    EXPECT_DOUBLE_EQ(t.fixes[1].longitude, -70.66);
}

// The drone forms: GPS(...) without a space, its order decided for the whole
// file, keys with a space before the colon (and the misspelt one), and date
// lines that place cues without a time line and give the fixes' UTC.
struct SrtCase {
    const char* what;
    const char* text;
    // Must be at least 1, as the test reads the first fix in every row.
    size_t fixes;
    double lat0, lon0;
    int64_t time1_us; // of the second fix
    bool utc;
    // Has a default so that rows which expect no issue can leave it out.
    size_t issues = 0; // cues dropped with an issue line
};

class SrtForms : public ::testing::TestWithParam<SrtCase>
{
};

TEST_P(SrtForms, ReadAsStated)
{
    const SrtCase& c = GetParam();
    GpsTrack t;
    sidecar_parse_srt(c.text, std::strlen(c.text), &t);
    ASSERT_EQ(t.fixes.size(), c.fixes);
    EXPECT_DOUBLE_EQ(t.fixes[0].latitude, c.lat0);
    EXPECT_DOUBLE_EQ(t.fixes[0].longitude, c.lon0);
    if (c.fixes > 1) {
        EXPECT_EQ(t.fixes[1].time_us, c.time1_us);
    }
    EXPECT_EQ(t.fixes[0].has_utc, c.utc);
    EXPECT_EQ(t.issues.size(), c.issues);
    // Guards the reason as well as the count: the number of issues could be right while they
    // complain about something else.
    for (const GpsIssue& i : t.issues)
        EXPECT_NE(i.what.find("bad time line"), std::string::npos) << i.what;
}

// The order of GPS(...) is one decision for the file. In the fourth row 136.6147 cannot be a
// latitude, so the first cue is read longitude first too, although 36.6146 could be either. In the
// dated row the gap from 51,393,525 to 52,493,525 is 1.1 s. In the last row cues 2 to 5 fail on a
// start second of 61, a minute of 61, letters and an end second of 61, which leaves cues 1 and 6.
const SrtCase kSrtCases[] = {
    {"no space, longitude first",
     "1\n00:00:00,000 --> 00:00:01,000\nGPS(149.0251,-20.2533,16) BAROMETER:1.9\n\n"
     "2\n00:00:01,000 --> 00:00:02,000\nGPS(149.0252,-20.2534,16) BAROMETER:1.9\n",
     2, -20.2533, 149.0251, 1000000, false},
    {"M after the altitude: latitude first",
     "1\n00:00:00,000 --> 00:00:01,000\nGPS(36.6146,-6.1120,0.0M)\n\n"
     "2\n00:00:01,500 --> 00:00:02,000\nGPS(36.6147,-6.1121,0.0M)\n",
     2, 36.6146, -6.1120, 1500000, false},
    {"a value beyond 90 outweighs the M form",
     "1\n00:00:00,000 --> 00:00:01,000\nGPS(36.6146,-6.1120,0.0M)\n\n"
     "2\n00:00:01,000 --> 00:00:02,000\nGPS(36.6147,-96.1121,0.0M)\n",
     2, 36.6146, -6.1120, 1000000, false},
    {"a first value beyond 90 makes the file longitude first",
     "1\n00:00:00,000 --> 00:00:01,000\nGPS(36.6146,-6.1120,0.0M)\n\n"
     "2\n00:00:01,000 --> 00:00:02,000\nGPS(136.6147,-6.1121,0.0M)\n",
     2, -6.1120, 36.6146, 1000000, false},
    {"misspelt key with a space before the colon",
     "1\n00:00:02,000 --> 00:00:03,000\n[latitude : 31.470935] [longtitude : 74.398751] [rel_alt: "
     "1.3]\n",
     1, 31.470935, 74.398751, 0, false},
    {"cues without a time line, placed by their dates",
     "1\n2017.08.05 14:11:51,393,525\n[latitude: 31.47] [longtitude: 74.39]\n\n"
     "2\n2017.08.05 14:11:52,493,525\n[latitude: 31.48] [longtitude: 74.38]\n\n"
     "3\nno date and no time: not placed\n[latitude: 1] [longtitude: 2]\n",
     2, 31.47, 74.39, 1100000, true},
    {"a date in every cue is the fixes' UTC",
     "1\n00:00:00,000 --> 00:00:01,000\n2022-08-07 13:40:40,774,808\n[latitude: 1.5] [longitude: "
     "2.5]\n\n"
     "2\n00:00:01,000 --> 00:00:02,000\n2022-08-07 13:40:41,774,808\n[latitude: 1.6] [longitude: "
     "2.6]\n",
     2, 1.5, 2.5, 1000000, true},
    {"a minute's last cue ending at second 60 is kept",
     "1\n00:00:59,000 --> 00:00:60,000\nGPS(149.0251,-20.2533,16)\n\n"
     "2\n00:00:60,000 --> 00:01:01,000\nGPS(149.0252,-20.2534,16)\n\n"
     "3\n00:59:59,000 --> 00:59:60,000\nGPS(149.0253,-20.2535,16)\n",
     3, -20.2533, 149.0251, 60000000, false},
    {"a cue whose times cannot be read is an issue, not a silent loss",
     "1\n00:00:01,000 --> 00:00:02,000\nGPS(149.0251,-20.2533,16)\n\n"
     "2\n00:00:61,000 --> 00:01:02,000\nGPS(149.0252,-20.2534,16)\n\n"
     "3\n00:61:00,000 --> 00:61:01,000\nGPS(149.0253,-20.2535,16)\n\n"
     "4\nab:cd:ef,ghi --> 00:00:05,000\nGPS(149.0254,-20.2536,16)\n\n"
     "5\n00:00:04,000 --> 00:00:61,000\nGPS(149.0254,-20.2536,16)\n\n"
     "6\n00:00:05,000 --> 00:00:06,000\nGPS(149.0255,-20.2537,16)\n",
     2, -20.2533, 149.0251, 5000000, false, 4},
};

INSTANTIATE_TEST_SUITE_P(Drone, SrtForms, ::testing::ValuesIn(kSrtCases),
                         [](const ::testing::TestParamInfo<SrtCase>& info) {
                             std::string n = info.param.what;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST(SrtForms, DateLineGivesMillisecondsAndMicroseconds)
{
    const char* srt = "1\n00:00:00,000 --> 00:00:01,000\n2022-08-07 13:40:40,774,808\n[latitude: "
                      "1.5] [longitude: 2.5]\n";
    GpsTrack t;
    sidecar_parse_srt(srt, std::strlen(srt), &t);
    ASSERT_EQ(t.fixes.size(), 1u);
    // The text form stops at milliseconds and cuts the rest: 774 ms and 808 us print as .774, not
    // .775. The stored value keeps the microseconds, as the next check shows.
    EXPECT_EQ(gps_format_utc(t.fixes[0].utc_us), "2022-08-07T13:40:40.774Z");
    EXPECT_EQ(t.fixes[0].utc_us % 1000000, 774808);
}

TEST(Sidecar, GpsFileIsSharedByTheFrontAndRearClips)
{
    EXPECT_EQ(sidecar_gps_name("/a/20240309_143000_NF.mp4", false), "/a/20240309_143000_NF.gps");
    // With the flag set, the last letter of the name, which tells the clips apart, is left off, so
    // NF looks for N and ER for E.
    EXPECT_EQ(sidecar_gps_name("/a/20240309_143000_NF.mp4", true), "/a/20240309_143000_N.gps");
    EXPECT_EQ(sidecar_gps_name("/a/20240309_143000_ER.MP4", true), "/a/20240309_143000_E.gps");
    // A dot in a directory name is no extension. Without one in the file name itself there is
    // nothing to replace, and the empty result means no candidate.
    EXPECT_EQ(sidecar_gps_name("/a.b/clip", true), "");
    const char* text =
        "[1709994600000]$GPRMC,143000,A,3326.2320,S,07039.0360,W,10.0,90.0,090324,,\r\n"
        "[1709994600500]$GPRMC,143000.5,A,3326.2330,S,07039.0360,W,10.0,90.0,090324,,\r\n"
        "$GPRMC,143001.5,A,3326.2340,S,07039.0360,W,10.0,90.0,090324,,\r\n";
    GpsTrack t;
    // The first fix is placed at 40000 us. The second follows by its bracketed time, 500 ms later.
    // The third has no bracket and is placed by its sentence time, 1.5 s after the first.
    sidecar_gps_parse(text, std::strlen(text), 40000, &t);
    ASSERT_EQ(t.fixes.size(), 3u);
    EXPECT_EQ(t.fixes[0].time_us, 40000);
    EXPECT_EQ(t.fixes[1].time_us, 540000);
    EXPECT_EQ(t.fixes[2].time_us, 1540000);
    // The speed field of RMC is in knots: 10 * 1852 / 3600 is about 5.144 m/s.
    EXPECT_NEAR(gps_track_motion(t, 0).speed_mps, 10.0 * 1852 / 3600, 1e-6); // kept as a float
}

TEST(PhoneLocation, Iso6709DegreesMinutesSecondsAndAltitude)
{
    struct Case {
        const char* text;
        bool ok;
        double lat, lon;
        bool has_alt;
        double alt;
    };
    // The digits before the point decide the form: 2, 4 or 6 for latitude and one more for
    // longitude, meaning degrees, degrees and minutes, or those and seconds. +402646.5 is 40 + 26
    // / 60 + 46.5 / 3600 = 40.44625. The sign covers all parts, and a third signed number is the
    // altitude.
    const Case cases[] = {
        {"+37.7858-122.4064+012.000/", true, 37.7858, -122.4064, true, 12},
        {"-3326.232+07039.036/", true, -(33 + 26.232 / 60), 70 + 39.036 / 60, false, 0},
        {"+402646.5-0795855.1-3.5/", true, 40 + 26 / 60.0 + 46.5 / 3600,
         -(79 + 58 / 60.0 + 55.1 / 3600), true, -3.5},
        {"+37.7858", false, 0, 0, false, 0},
        {"+97.0+010.0/", false, 0, 0, false, 0},
        {"+3.5-122.4/", false, 0, 0, false, 0}, // one digit of degrees is no ISO 6709 latitude
        {"", false, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        GpsSample f;
        EXPECT_EQ(iso6709_parse(c.text, std::strlen(c.text), &f), c.ok) << c.text;
        // Nothing is promised about the sample after a refusal, so its values are not looked at.
        if (!c.ok)
            continue;
        EXPECT_NEAR(f.latitude, c.lat, 1e-9) << c.text;
        EXPECT_NEAR(f.longitude, c.lon, 1e-9) << c.text;
        EXPECT_EQ(f.has_altitude, c.has_alt) << c.text;
        EXPECT_NEAR(f.altitude_m, c.alt, 1e-9) << c.text;
    }
}

// Motion is kept beside the fixes only once a fix has some, stays one per
// fix, and moves with its fix when the track is sorted.
TEST(GpsTrackMotion, StartsWithTheFirstMotionAndFollowsItsFixThroughTheSort)
{
    GpsTrack t;
    GpsFix bare;
    bare.latitude = 1;
    bare.time_us = 30;
    ASSERT_TRUE(gps_fix_add(&t, bare));
    // A track without any motion pays nothing for it: the list stays empty rather than holding
    // blank entries.
    EXPECT_TRUE(t.motion.empty());
    GpsSample s;
    s.latitude = 2;
    s.time_us = 10;
    // A course of -90 is brought into the circle and reads back as 270.
    gps_fix_set_motion(&s, true, 5.5, true, -90);
    ASSERT_TRUE(gps_fix_add(&t, s));
    // The first sample with motion also brings a blank entry for the fix before it, so that the
    // same index means the same fix in both lists.
    ASSERT_EQ(t.motion.size(), 2u);
    bare.time_us = 20;
    ASSERT_TRUE(gps_fix_add(&t, bare));
    // From now on a fix without motion adds a blank entry too; otherwise later entries would
    // belong to the wrong fix.
    ASSERT_EQ(t.motion.size(), 3u);
    GpsSample bad;
    // Latitude 91 makes the add fail. The altitude is set so that the sample has something for the
    // motion list, which must not grow when its fix is refused.
    bad.latitude = 91;
    gps_fix_set_altitude(&bad, 10);
    EXPECT_FALSE(gps_fix_add(&t, bad));
    ASSERT_EQ(t.motion.size(), 3u);
    // The times were added as 30, 10, 20, so the fix with motion moves from index 1 to index 0 and
    // its entry has to move with it.
    gps_track_sort(&t);
    ASSERT_EQ(t.fixes.size(), 3u);
    EXPECT_EQ(t.fixes[0].latitude, 2);
    EXPECT_TRUE(gps_track_motion(t, 0).has_speed);
    EXPECT_FLOAT_EQ(gps_track_motion(t, 0).speed_mps, 5.5f);
    EXPECT_FLOAT_EQ(gps_track_motion(t, 0).course_deg, 270.0f);
    EXPECT_FALSE(gps_track_motion(t, 1).has_speed);
    EXPECT_FALSE(gps_track_motion(t, 2).has_speed);
    EXPECT_FALSE(gps_track_motion(t, 99).has_speed); // past the end: none
}

TEST(Sidecar, NmeaLogWithoutDateRollsOverAtMidnight)
{
    const char* log = "$GPGGA,235959,3326.2320,S,07039.0360,W,1,8,1,0,M,,M,,\n"
                      "$GPGGA,000001,3326.2330,S,07039.0360,W,1,8,1,0,M,,M,,\n";
    GpsTrack t;
    sidecar_parse_nmea(log, std::strlen(log), 0, &t);
    ASSERT_EQ(t.fixes.size(), 2u);
    // From 23:59:59 to 00:00:01 is 2 s over midnight; taken within one day it would be minus 86398
    // s. GGA carries no date, so the order of the lines is the only sign of the new day, and no
    // UTC can be given.
    EXPECT_EQ(t.fixes[1].time_us - t.fixes[0].time_us, 2000000);
    EXPECT_FALSE(t.fixes[0].has_utc);
}

TEST(Gpx, UtcFormatting)
{
    EXPECT_EQ(gps_format_utc(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(gps_format_utc(1709994602500000LL), "2024-03-09T14:30:02.500Z");
    // 29 February 2000 is a leap day in a century year, which exists only because 2000 is
    // divisible by 400.
    EXPECT_EQ(gps_format_utc(951782400000000LL), "2000-02-29T00:00:00.000Z");
    // Times before 1970 must round down, not towards zero: one millisecond before the epoch is
    // .999 of the previous second.
    EXPECT_EQ(gps_format_utc(-1000), "1969-12-31T23:59:59.999Z");
}

} // namespace

namespace
{

// The same sub-boxes inside moov/udta, found in a file.
TEST(NmeaBox, FoundInMoovUserData)
{
    std::string sttm;
    const uint64_t start = 1709994600000ULL;
    for (int i = 7; i >= 0; --i)
        sttm += char(uint8_t(start >> (8 * i)));
    auto udta_payload = sub_box("sttm", sttm);
    auto gps =
        sub_box("gps ", "[1709994601000]$GPRMC,143001,A,3326.2320,S,07039.0360,W,0,0,090324,,\r\n");
    udta_payload.insert(udta_payload.end(), gps.begin(), gps.end());
    // Built from the inside out, because the size of each box includes everything it holds.
    auto udta = sub_box("udta", std::string(udta_payload.begin(), udta_payload.end()));
    auto moov = sub_box("moov", std::string(udta.begin(), udta.end()));
    auto file = sub_box("ftyp", "isom\0\0\0\0");
    file.insert(file.end(), moov.begin(), moov.end());
    // An array and not a pointer to a literal, since mkstemp writes the chosen name over the six X
    // characters.
    char path[] = "/tmp/wayloom_udta_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, file.data(), file.size()), ssize_t(file.size()));
    // Closed before the reader opens the file by its path, so the two do not share a descriptor.
    close(fd);
    GpsFile f;
    ASSERT_EQ(gps_file_open(&f, path), 0);
    GpsTrack track;
    // An EXPECT, so that the file is still closed and removed below when the read fails.
    EXPECT_TRUE(nmea_box_read(&f, &track));
    gps_file_close(&f);
    unlink(path);
    ASSERT_EQ(track.fixes.size(), 1u);
    // 1709994601000 less the start time is 1000 ms, given here in microseconds.
    EXPECT_EQ(track.fixes[0].time_us, 1000000);
    EXPECT_NEAR(track.fixes[0].longitude, -70.6506, 1e-9);
}

} // namespace
