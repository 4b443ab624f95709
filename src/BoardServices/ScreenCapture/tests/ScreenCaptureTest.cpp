#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "ScreenCapture/ScreenCapture.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PillowDecoder.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<ScreenPaletteEntry> TestPalette()
{
    std::vector<ScreenPaletteEntry> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                      static_cast<std::uint8_t>(i * 7), 0xA5};
    return palette;
}

// A frame of the given size whose rows are the given pixels; its palette is
// installed for the capture.
class Frame {
public:
    Frame(std::uint32_t width, std::uint32_t height, std::uint32_t stride = 0)
        : width(width), height(height), stride(stride != 0 ? stride : width),
          pixels(static_cast<std::size_t>(this->stride) * height, 0xEE), palette(TestPalette())
    {
    }
    ~Frame() { CaptureScreenReset(); }
    void SetRow(std::uint32_t y, const Bytes& row) { std::copy(row.begin(), row.end(), pixels.begin() + y * stride); }
    void Install()
    {
        ASSERT_EQ(CaptureScreenInit(pixels.data(), width, stride, height, palette.data()), SC_SUCCESS);
    }

    std::uint32_t width, height, stride;
    Bytes pixels;
    std::vector<ScreenPaletteEntry> palette;
};

// Every byte of the image, encoded with calls of the given buffer size.
Bytes EncodeAll(std::uint32_t bufferSize, std::uint32_t height, std::uint32_t* largestChunk = nullptr,
                int* calls = nullptr)
{
    Bytes out;
    Bytes buffer(bufferSize);
    std::uint32_t x = 0, y = height - 1;
    int result = 1;
    int n = 0;
    while (result == 1 && n < 100000) {
        std::uint32_t produced = 0;
        result = compressImageToRLE8(buffer.data(), bufferSize, &x, &y, &produced);
        EXPECT_LT(produced, bufferSize);
        if (largestChunk != nullptr && produced > *largestChunk)
            *largestChunk = produced;
        out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
        ++n;
    }
    if (calls != nullptr)
        *calls = n;
    return out;
}

Bytes Repeat(std::uint8_t value, std::size_t count) { return Bytes(count, value); }

Bytes Alternating(std::size_t count)
{
    Bytes row(count);
    for (std::size_t i = 0; i < count; ++i)
        row[i] = i % 2 == 0 ? 1 : 2;
    return row;
}

Bytes AbsoluteCode(const Bytes& row, std::size_t from, std::size_t length)
{
    Bytes code{0, static_cast<std::uint8_t>(length)};
    code.insert(code.end(), row.begin() + from, row.begin() + from + length);
    if (length % 2 == 1)
        code.push_back(0);
    return code;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Bytes kEndOfLine{0, 0};
const Bytes kEndOfBitmap{0, 1};

TEST(CompressImageToRLE8, EncodesOneRowAsTheTableSays)
{
    const Bytes alternating = Alternating(800);
    const Bytes varied{10, 20, 30, 40, 40};
    struct Case {
        const char* name;
        Bytes row;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"one colour over 800 pixels: runs of 255, 255, 255 and 35", Repeat(7, 800),
         Concat({{255, 7, 255, 7, 255, 7, 35, 7}, kEndOfLine, kEndOfBitmap})},
        {"1 2 3 3 4: two runs of 1, a run of 2, the last pixel alone", {1, 2, 3, 3, 4},
         Concat({{1, 1, 1, 2, 2, 3, 1, 4}, kEndOfLine, kEndOfBitmap})},
        {"alternating 800: absolute runs of 255, 255, 255 and 35, odd ones padded", alternating,
         Concat({AbsoluteCode(alternating, 0, 255), AbsoluteCode(alternating, 255, 255),
                 AbsoluteCode(alternating, 510, 255), AbsoluteCode(alternating, 765, 35), kEndOfLine,
                 kEndOfBitmap})},
        {"an absolute run ends before a repeated pixel", varied,
         Concat({AbsoluteCode(varied, 0, 3), {2, 40}, kEndOfLine, kEndOfBitmap})},
        {"an even absolute run has no pad", {1, 2, 3, 4, 9, 9},
         Concat({{0, 4, 1, 2, 3, 4}, {2, 9}, kEndOfLine, kEndOfBitmap})},
        {"two different pixels at the end of the row are runs of 1", {5, 5, 6, 7},
         Concat({{2, 5, 1, 6, 1, 7}, kEndOfLine, kEndOfBitmap})},
        {"a single pixel row", {42}, Concat({{1, 42}, kEndOfLine, kEndOfBitmap})},
        {"a run of 255 and a run of 1 of the same colour", Repeat(3, 256),
         Concat({{255, 3, 1, 3}, kEndOfLine, kEndOfBitmap})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(static_cast<std::uint32_t>(c.row.size()), 1);
        frame.SetRow(0, c.row);
        frame.Install();
        EXPECT_EQ(EncodeAll(4096, 1), c.expected);
    }
}

TEST(CompressImageToRLE8, WritesTheBottomRowFirstAndEndsOnlyAfterRowZero)
{
    Frame frame(4, 3, 8);
    frame.SetRow(0, {1, 1, 1, 1});
    frame.SetRow(1, {2, 2, 2, 2});
    frame.SetRow(2, {3, 3, 3, 3});
    frame.Install();
    EXPECT_EQ(EncodeAll(4096, 3), (Bytes{4, 3, 0, 0, 4, 2, 0, 0, 4, 1, 0, 0, 0, 1}));
}

TEST(CompressImageToRLE8, SmallBuffersGiveTheSameBytesInPieces)
{
    Frame frame(800, 480);
    std::mt19937 random(1234);
    for (std::uint32_t y = 0; y < 480; ++y) {
        Bytes row(800);
        for (std::uint32_t x = 0; x < 800; ++x) {
            switch (y % 4) {
            case 0: row[x] = static_cast<std::uint8_t>(random() % 256); break;              // noise
            case 1: row[x] = static_cast<std::uint8_t>(x / 97); break;                      // long runs
            case 2: row[x] = static_cast<std::uint8_t>(x % 2 == 0 ? y : 255 - y); break;    // alternating
            default: row[x] = static_cast<std::uint8_t>(random() % 3); break;               // mixed short runs
            }
        }
        frame.SetRow(y, row);
    }
    frame.Install();
    const Bytes whole = EncodeAll(1u << 22, 480);
    ASSERT_GT(whole.size(), 4u);
    EXPECT_EQ(Bytes(whole.end() - 4, whole.end()), Concat({kEndOfLine, kEndOfBitmap}));

    for (std::uint32_t size : {300u, 263u, 1024u, 200000u}) {
        SCOPED_TRACE(size);
        std::uint32_t largest = 0;
        int calls = 0;
        EXPECT_EQ(EncodeAll(size, 480, &largest, &calls), whole);
        EXPECT_LE(largest, size - 1);
        if (size == 300u) {
            EXPECT_GT(calls, static_cast<int>(whole.size() / 299));
        }
    }
}

TEST(CompressImageToRLE8, RefusesBadArgumentsWithoutLooping)
{
    Frame frame(800, 2);
    frame.SetRow(0, Alternating(800));
    frame.SetRow(1, Alternating(800));
    frame.Install();
    Bytes buffer(1024);
    std::uint32_t x = 0, y = 1, produced = 99;
    struct Case {
        const char* name;
        std::uint8_t* buffer;
        std::uint32_t size;
        std::uint32_t* x;
        std::uint32_t* y;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"null buffer", nullptr, 1024, &x, &y, "DESIGN ERROR - invalid buffer ("},
        {"size 0", buffer.data(), 0, &x, &y, "DESIGN ERROR - invalid buffer ("},
        // Too small for the longest absolute run: it could never be written.
        {"size 262", buffer.data(), 262, &x, &y, "DESIGN ERROR - invalid buffer ("},
        {"null currX", buffer.data(), 1024, nullptr, &y, "DESIGN ERROR - parameter error (currX="},
        {"null currY", buffer.data(), 1024, &x, nullptr, "DESIGN ERROR - parameter error (currX="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::OutputCapture output;
        produced = 99;
        EXPECT_EQ(compressImageToRLE8(c.buffer, c.size, c.x, c.y, &produced), 0);
        EXPECT_EQ(produced, 0u);
        EXPECT_NE(output.Text().find(c.message), std::string::npos) << output.Text();
    }
}

TEST(CaptureScreenInit, RefusesZeroAndNullArguments)
{
    const auto palette = TestPalette();
    Bytes pixels(800 * 480);
    struct Case {
        const char* name;
        const std::uint8_t* pixels;
        std::uint32_t width, stride, height;
        const ScreenPaletteEntry* palette;
    };
    const std::vector<Case> cases = {
        {"width 0", pixels.data(), 0, 800, 480, palette.data()},
        {"stride 0", pixels.data(), 800, 0, 480, palette.data()},
        {"height 0", pixels.data(), 800, 800, 0, palette.data()},
        {"null frame buffer", nullptr, 800, 800, 480, palette.data()},
        {"null palette", pixels.data(), 800, 800, 480, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::OutputCapture output;
        EXPECT_EQ(CaptureScreenInit(c.pixels, c.width, c.stride, c.height, c.palette), SC_PARAMETER_ERROR);
        EXPECT_EQ(output.Text(), "CaptureScreenInit: ERROR - invalid param.");
    }
}

TEST(CaptureScreenToFile, BeforeInitCapturesNothingAndSaysSo)
{
    CaptureScreenReset();
    testsupport::TempDir dir;
    const std::string path = (dir.Path() / "early.bmp").string();
    testsupport::OutputCapture output;
    EXPECT_EQ(CaptureScreenToFile(path.c_str()), SC_SUCCESS);
    EXPECT_EQ(output.Text(), "CaptureScreenToFile: System not ready for screen captures yet.\n");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CaptureScreenToFile, AFileThatCannotBeCreatedIsAParameterError)
{
    Frame frame(8, 8);
    frame.Install();
    testsupport::TempDir dir;
    const std::string path = (dir.Path() / "no such folder" / "x.bmp").string();
    testsupport::OutputCapture output;
    EXPECT_EQ(CaptureScreenToFile(path.c_str()), SC_PARAMETER_ERROR);
    EXPECT_EQ(output.Text(), "CaptureScreenToFile: ERROR - couldn't open file '" + path + "'\n");
    EXPECT_EQ(CaptureScreenToFile(nullptr), SC_PARAMETER_ERROR);
}

std::uint32_t U32At(const std::string& bytes, std::size_t offset)
{
    return static_cast<std::uint8_t>(bytes[offset]) | static_cast<std::uint8_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint8_t>(bytes[offset + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[offset + 3])) << 24;
}
std::uint32_t U16At(const std::string& bytes, std::size_t offset)
{
    return static_cast<std::uint8_t>(bytes[offset]) | static_cast<std::uint8_t>(bytes[offset + 1]) << 8;
}

TEST(CaptureScreenToFile, APillowDecodedCaptureIsTheFrameBufferAndItsPalette)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed (Debian python3-pil)";
    struct Case {
        const char* name;
        std::uint32_t width, height, stride;
    };
    const std::vector<Case> cases = {
        {"the display's 800 x 480 frame", 800, 480, 800},
        {"an odd width inside a wider stride", 37, 5, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(c.width, c.height, c.stride);
        std::mt19937 random(77);
        for (std::uint32_t y = 0; y < c.height; ++y) {
            Bytes row(c.width);
            for (std::uint32_t x = 0; x < c.width; ++x) {
                if (y % 3 == 0)
                    row[x] = static_cast<std::uint8_t>(random());
                else if (y % 3 == 1)
                    row[x] = static_cast<std::uint8_t>((x / 13 + y) % 256);
                else
                    row[x] = static_cast<std::uint8_t>(x % 2 ? 230 : random() % 4);
            }
            frame.SetRow(y, row);
        }
        frame.Install();
        testsupport::TempDir dir;
        const auto bmp = dir.Path() / "snap.bmp";
        {
            testsupport::OutputCapture output;
            ASSERT_EQ(CaptureScreenToFile(bmp.string().c_str()), SC_SUCCESS);
            EXPECT_EQ(output.Text(), "******* Screen Capture Begin (" + bmp.string() +
                                         ") *******\n******* Screen Capture End *******\n");
        }

        const std::string file = testsupport::ReadFileBytes(bmp);
        ASSERT_GT(file.size(), 1078u);
        EXPECT_EQ(file.substr(0, 2), "BM");
        EXPECT_EQ(U32At(file, 2), file.size());
        EXPECT_EQ(U32At(file, 10), 1078u);
        EXPECT_EQ(U32At(file, 14), 40u);
        EXPECT_EQ(U32At(file, 18), c.width);
        EXPECT_EQ(U32At(file, 22), c.height);
        EXPECT_EQ(U16At(file, 26), 1u);
        EXPECT_EQ(U16At(file, 28), 8u);
        EXPECT_EQ(U32At(file, 30), 1u);
        EXPECT_EQ(U32At(file, 34), file.size() - 1078);
        EXPECT_EQ(U32At(file, 38), 1u);
        EXPECT_EQ(U32At(file, 42), 1u);
        EXPECT_EQ(U32At(file, 46), 256u);
        EXPECT_EQ(U32At(file, 50), 256u);
        EXPECT_EQ(file.substr(file.size() - 2), std::string("\0\1", 2));

        std::string pixels, palette, mode;
        ASSERT_TRUE(testsupport::DecodeWithPillow(bmp, dir.Path(), &pixels, &palette, &mode));
        EXPECT_EQ(mode, "P " + std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string expectedPixels;
        for (std::uint32_t y = 0; y < c.height; ++y)
            expectedPixels.append(reinterpret_cast<const char*>(frame.pixels.data() + y * c.stride), c.width);
        EXPECT_TRUE(pixels == expectedPixels) << "decoded pixels differ from the frame buffer";
        std::string expectedPalette;
        for (const auto& e : frame.palette) {
            expectedPalette.push_back(static_cast<char>(e.red));
            expectedPalette.push_back(static_cast<char>(e.green));
            expectedPalette.push_back(static_cast<char>(e.blue));
        }
        EXPECT_TRUE(palette == expectedPalette) << "decoded palette differs";
    }
}

}  // namespace
