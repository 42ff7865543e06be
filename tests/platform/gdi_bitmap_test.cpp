// Loading BMP files: the depths and row orders we accept, and malformed files
// that must fail cleanly. Resource lookup by id through the resource folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/bmp_file.h"
#include "platform/gdi/resources.h"
#include "platform/program_files.h"
#include "tests/support/scratch_folder.h"

namespace
{

// Builds small BMP files in memory, decodes them directly, and also saves them as numbered files
// to test loading by resource id. The two byte writers feed make_bmp, which produces the good
// files as well as the material that bad_cases damages. Decoding tests compare whole pixel lists,
// top row first, while malformed input has to give -1 and a message. The resource folder and the
// program file settings outlive a single test, so whatever a test changes there has to be put
// back.
void put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(x & 0xFF);
    v.push_back((x >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& v, uint32_t x)
{
    put16(v, x & 0xFFFF);
    // Low half first: 0x00112233 is stored as 33 22 11 00.
    put16(v, x >> 16);
}

// Builds a BMP file: headers, optional palette, the given rows as stored.
std::vector<uint8_t> make_bmp(int32_t w, int32_t h, uint16_t bpp,
                              const std::vector<uint32_t>& palette,
                              const std::vector<uint8_t>& pixel_bytes, uint32_t compression = 0)
{
    std::vector<uint8_t> v;
    // Pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // entry: 54 without a palette, 62 with two colours.
    const uint32_t off = 14 + 40 + 4 * static_cast<uint32_t>(palette.size());
    v.push_back('B');
    v.push_back('M');
    put32(v, off + static_cast<uint32_t>(pixel_bytes.size()));
    put32(v, 0);
    put32(v, off);
    put32(v, 40);
    put32(v, static_cast<uint32_t>(w));
    // The cast keeps the bit pattern, so a height of -2 is stored as FE FF FF FF and read back as
    // negative, which marks rows stored top-down.
    put32(v, static_cast<uint32_t>(h));
    put16(v, 1);
    put16(v, bpp);
    put32(v, compression);
    put32(v, static_cast<uint32_t>(pixel_bytes.size()));
    put32(v, 0);
    put32(v, 0);
    put32(v, static_cast<uint32_t>(palette.size()));
    put32(v, 0);
    for (uint32_t c : palette)
        put32(v, c); // 0x00RRGGBB little endian = blue, green, red, 0
    v.insert(v.end(), pixel_bytes.begin(), pixel_bytes.end());
    return v;
}

TEST(BmpDecode, DepthsAndRowOrder)
{
    BmpImage img;
    std::string err;
    // 24 bits, 2 x 2, bottom-up: the first stored row is the bottom one.
    // Rows padded to 4 bytes: 6 bytes of pixels + 2 pad.
    const std::vector<uint8_t> rows24 = {3, 2, 1, 6, 5, 4, 0, 0, 9, 8, 7, 12, 11, 10, 0, 0};
    auto f = make_bmp(2, 2, 24, {}, rows24);
    ASSERT_EQ(bmp_decode(f.data(), f.size(), &img, &err), 0) << err;
    // The result lists the top row first, so the second stored row leads: its bytes 9 8 7 are
    // blue, green, red and become RGB(7, 8, 9).
    EXPECT_EQ(img.pixels,
              (std::vector<COLORREF>{RGB(7, 8, 9), RGB(10, 11, 12), RGB(1, 2, 3), RGB(4, 5, 6)}));
    EXPECT_FALSE(img.monochrome);
    // The same rows top-down (negative height).
    f = make_bmp(2, -2, 24, {}, rows24);
    ASSERT_EQ(bmp_decode(f.data(), f.size(), &img, &err), 0) << err;
    EXPECT_EQ(img.pixels[0], RGB(1, 2, 3));
    // 8 bits with a palette.
    f = make_bmp(3, 1, 8, {0x00112233, 0x00445566}, {1, 0, 1, 0});
    ASSERT_EQ(bmp_decode(f.data(), f.size(), &img, &err), 0) << err;
    // The stored bytes 1 0 1 are palette indices; the fourth byte only pads the row to 4.
    EXPECT_EQ(img.pixels, (std::vector<COLORREF>{RGB(0x44, 0x55, 0x66), RGB(0x11, 0x22, 0x33),
                                                 RGB(0x44, 0x55, 0x66)}));
    // 1 bit: black and white by bit value.
    f = make_bmp(3, 1, 1, {0x00000000, 0x00FFFFFF}, {0xA0, 0, 0, 0});
    ASSERT_EQ(bmp_decode(f.data(), f.size(), &img, &err), 0) << err;
    EXPECT_TRUE(img.monochrome);
    // The leftmost pixel is the highest bit: 0xA0 is 1010 0000, so three pixels read 1, 0, 1.
    EXPECT_EQ(img.pixels, (std::vector<COLORREF>{0xFFFFFF, 0, 0xFFFFFF}));
}

struct BadCase {
    const char* what;
    std::vector<uint8_t> bytes;
};

std::vector<BadCase> bad_cases()
{
    // A valid 70-byte file: 54 bytes of headers and two padded rows of 8. The cases copied from it
    // differ only in the damage named.
    const std::vector<uint8_t> ok = make_bmp(2, 2, 24, {}, std::vector<uint8_t>(16, 0));
    std::vector<BadCase> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"signature", ok});
    cases.back().bytes[0] = 'X';
    cases.push_back({"truncated pixels", std::vector<uint8_t>(ok.begin(), ok.end() - 1)});
    cases.push_back({"header only", std::vector<uint8_t>(ok.begin(), ok.begin() + 54)});
    cases.push_back({"zero width", make_bmp(0, 2, 24, {}, std::vector<uint8_t>(16, 0))});
    cases.push_back({"huge", make_bmp(100000, 100000, 24, {}, std::vector<uint8_t>(16, 0))});
    // INT32_MIN has no positive counterpart in 32 bits, so a row count cannot be had by simply
    // negating it.
    cases.push_back(
        {"most negative height", make_bmp(2, INT32_MIN, 24, {}, std::vector<uint8_t>(16, 0))});
    cases.push_back({"16 bits", make_bmp(2, 2, 16, {}, std::vector<uint8_t>(16, 0))});
    // Two uncompressed rows would need 8 bytes and 16 are present, so the compression value 1 is
    // what must be rejected, not a lack of data.
    cases.push_back({"RLE", make_bmp(2, 2, 8, {0, 0}, std::vector<uint8_t>(16, 0), 1)});
    cases.push_back({"index past palette", make_bmp(1, 1, 8, {0x00FFFFFF}, {5, 0, 0, 0})});
    cases.push_back({"pixel offset past end", ok});
    // Bytes 10 to 13 hold the pixel offset, low byte first: 54 becomes 0xFFFF, or 65535, in a file
    // of 70 bytes.
    cases.back().bytes[10] = 0xFF;
    cases.back().bytes[11] = 0xFF;
    cases.push_back({"info size past end", ok});
    // The info header's size starts at byte 14; 40 becomes 0xFFF0, or 65520.
    cases.back().bytes[14] = 0xF0;
    cases.back().bytes[15] = 0xFF;
    return cases;
}

TEST(BmpDecode, MalformedFilesFailWithAReason)
{
    for (const BadCase& c : bad_cases()) {
        // Fresh for each case, so a message left by an earlier failure cannot satisfy the check
        // below.
        BmpImage img;
        std::string err;
        EXPECT_EQ(bmp_decode(c.bytes.data(), c.bytes.size(), &img, &err), -1) << c.what;
        EXPECT_FALSE(err.empty()) << c.what;
    }
}

class ResourceFolder : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir_ = wayloom_test::MakeScratchFolder("gdi");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override
    {
        SetResourceDirectory("");
        // rmdir removes only an empty folder, so a test that writes another file name must add it
        // here. Removing a name that was not written does no harm.
        for (const char* name : {"/7.bmp", "/8.bmp"})
            std::remove((dir_ + name).c_str());
        rmdir(dir_.c_str());
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        FILE* f = std::fopen((dir_ + "/" + name).c_str(), "wb");
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string dir_;
};

TEST_F(ResourceFolder, LoadBitmapFindsIdFileInTheSetFolder)
{
    Write("7.bmp", make_bmp(1, 1, 24, {}, {30, 20, 10, 0}));
    // The signature is right but the file ends inside its first header.
    Write("8.bmp", {'B', 'M', 0});
    SetResourceDirectory(dir_);
    EXPECT_EQ(BitmapResourcePath(7), dir_ + "/7.bmp");
    CBitmap b;
    ASSERT_TRUE(b.LoadBitmap(7));
    EXPECT_EQ(b.BitsPixel(), 24);
    EXPECT_EQ(b.Pixels(), (std::vector<COLORREF>{RGB(10, 20, 30)}));
    EXPECT_FALSE(b.LoadBitmap(8));  // malformed
    EXPECT_FALSE(b.LoadBitmap(99)); // missing
    // The program's resource variable is the default when nothing is set.
    const ProgramFiles before = AfxProgramFiles();
    ProgramFiles files = before;
    files.resource_variable = "WAYLOOM_RESOURCE_DIR";
    AfxSetProgramFiles(files);
    // The folder set earlier must be given up first, or dir_ would come from that setting and not
    // from the variable.
    SetResourceDirectory("");
    setenv("WAYLOOM_RESOURCE_DIR", dir_.c_str(), 1);
    EXPECT_EQ(GetResourceDirectory(), dir_);
    unsetenv("WAYLOOM_RESOURCE_DIR");
    // The answer changes as soon as the variable is gone, so it cannot be remembered from the call
    // above.
    EXPECT_NE(GetResourceDirectory().find("/res"), std::string::npos);
    AfxSetProgramFiles(before);
}

} // namespace
