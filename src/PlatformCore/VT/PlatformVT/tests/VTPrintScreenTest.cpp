#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Cabshell/Palette.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTInputEvents.hpp"
#include "TestSupport/PillowDecoder.hpp"
#include "VTCanFixture.hpp"
#include "VTPumpTap.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint8_t kWorkingSetAddress = 0x80;
constexpr std::int32_t kWidth = 800;
constexpr std::int32_t kHeight = 480;
constexpr std::size_t kHeader = 6;

void Put(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// The compressed data as a bitmap file of the terminal's palette, for an
// independent decoder.
std::string AsBitmap(const Bytes& data)
{
    constexpr std::uint32_t kOffset = 14 + 40 + 1024;
    Bytes file = {'B', 'M'};
    Put(file, kOffset + std::uint32_t(data.size()), 4);
    Put(file, 0, 4);
    Put(file, kOffset, 4);
    Put(file, 40, 4);
    Put(file, kWidth, 4);
    Put(file, kHeight, 4);  // bottom row first
    Put(file, 1, 2);
    Put(file, 8, 2);
    Put(file, 1, 4);  // run-length, 8 bits
    Put(file, std::uint32_t(data.size()), 4);
    Put(file, 1, 4);
    Put(file, 1, 4);
    Put(file, 256, 4);
    Put(file, 256, 4);
    for (const auto& colour : DisplayPalette())
        file.insert(file.end(), {colour.blue, colour.green, colour.red, 0});
    file.insert(file.end(), data.begin(), data.end());
    return std::string(file.begin(), file.end());
}

// The encoded rows, bottom row first, each with its end-of-row marker; the
// end-of-image marker stays out.
std::vector<Bytes> Rows(const Bytes& data)
{
    std::vector<Bytes> rows(1);
    std::size_t i = 0;
    while (i + 1 < data.size()) {
        std::size_t length = 2;
        if (data[i] == 0 && data[i + 1] == 1)
            break;
        if (data[i] == 0 && data[i + 1] >= 3)
            length += data[i + 1] + (data[i + 1] & 1u);
        rows.back().insert(rows.back().end(), data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + length));
        if (data[i] == 0 && data[i + 1] == 0)
            rows.emplace_back();
        i += length;
    }
    rows.pop_back();
    return rows;
}

// The terminal's nodes, its first-stage pump tapped, its back buffer, and a
// scripted working set at 0x80 on the implement bus that asks for the screen.
class PrintScreenTest : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        VT& vt = TheVT();
        ASSERT_TRUE(vt.GetHandConnection().Initialize("VTHandConTest", 64, 8));
        ASSERT_TRUE(vt.GetConnection().Initialize("VTConTest", 64, 8));
        first = std::make_unique<VTPumpTap>(vt.GetHandConnection());
        Init();
        ASSERT_EQ(VTCanGetAddress(true), kVtAddress);
        StartWorkingSet(kWorkingSetAddress);
        ws->SetTerminal(kVtAddress);
        ASSERT_TRUE(vt.GetSurface().Create(kWidth, kHeight));
        ASSERT_EQ(vt.GetSurface().GetStride(), kWidth);
    }
    void TearDown() override
    {
        ws.reset();
        first.reset();
        VTCanFixture::TearDown();
        VT& vt = TheVT();
        vt.GetPrintScreen().Release();
        vt.GetSurface() = VTGALWin32();
        vt.GetHandConnection().Close();
        vt.GetConnection().Close();
    }

    VTGALWin32& Screen() { return TheVT().GetSurface(); }

    // The second stage's handling of the key press the request became.
    void HandleNextKey()
    {
        std::unique_ptr<VTMessage> key = first->Next();
        ASSERT_NE(key, nullptr);
        ASSERT_EQ(key->GetCommand(), 0x14);
        TheVT().HandleMessage(*key);
    }
    // What the working set gets for its request.
    Bytes Request(std::chrono::seconds bound = std::chrono::seconds(10))
    {
        EXPECT_EQ(ws->Send({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
        Passes();
        HandleNextKey();
        Bytes answer;
        EXPECT_TRUE(ws->WaitForResponse(0x7F, &answer, bound));
        return answer;
    }
    static Bytes Data(const Bytes& answer) { return Bytes(answer.begin() + kHeader, answer.end()); }

    std::unique_ptr<VTPumpTap> first;
};

TEST_F(PrintScreenTest, AOneColourScreenGoesToTheRequesterAsOneLongMessage)
{
    for (std::uint8_t colour : {5, 200}) {
        SCOPED_TRACE(int(colour));
        Screen().FillRect(colour, 0, 0, kWidth, kHeight);
        const Bytes answer = Request();
        ASSERT_EQ(answer.size(), 4808u);
        EXPECT_EQ(Bytes(answer.begin(), answer.begin() + kHeader), (Bytes{0x7F, 0x20, 0x03, 0xE0, 0x01, 0x48}));
        const Bytes row = {255, colour, 255, colour, 255, colour, 35, colour, 0, 0};
        const std::vector<Bytes> rows = Rows(Data(answer));
        ASSERT_EQ(rows.size(), 480u);
        for (const Bytes& encoded : rows)
            ASSERT_EQ(encoded, row);
        EXPECT_EQ(Bytes(answer.end() - 2, answer.end()), (Bytes{0x00, 0x01}));
    }
}

TEST_F(PrintScreenTest, RowsAreEncodedAsTheRunsChoose)
{
    Screen().FillRect(9, 0, 0, kWidth, kHeight);
    struct Case {
        const char* name;
        std::int32_t y;
        std::vector<std::uint8_t> start;  // pixels from column 0; the rest stays 9
        bool alternating;
        Bytes encodedStart;
        std::size_t encodedLength;  // with the end-of-row marker; 0 unchecked
    };
    const Case cases[] = {
        {"p q q", 10, {7}, false, {1, 7, 255, 9}, 0},
        {"p q r s s", 20, {7, 8, 9, 4, 4}, false, {0, 3, 7, 8, 9, 0, 2, 4}, 0},
        // Three absolute runs of 255 and one of 35, each with its pad byte.
        {"alternating", 30, {}, true, {0, 255, 1, 2, 1}, 3 * 258 + 38 + 2},
    };
    for (const Case& c : cases) {
        for (std::int32_t x = 0; c.alternating && x < kWidth; ++x)
            Screen().Point(std::uint8_t(1 + x % 2), x, c.y);
        for (std::size_t x = 0; x < c.start.size(); ++x)
            Screen().Point(c.start[x], std::int32_t(x), c.y);
    }
    const std::vector<Bytes> rows = Rows(Data(Request()));
    ASSERT_EQ(rows.size(), 480u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes& row = rows[std::size_t(kHeight - 1 - c.y)];
        ASSERT_GE(row.size(), c.encodedStart.size());
        EXPECT_EQ(Bytes(row.begin(), row.begin() + std::ptrdiff_t(c.encodedStart.size())), c.encodedStart);
        if (c.encodedLength != 0) {
            EXPECT_EQ(row.size(), c.encodedLength);
        }
    }
}

TEST_F(PrintScreenTest, PillowDecodesTheAnswerToTheBackBufferAndASecondRequestSendsTheCurrentScreen)
{
    if (!testsupport::PillowAvailable())
        GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed (Debian python3-pil)";
    std::uint32_t seed = 12345;
    const auto noise = [&] {
        seed = seed * 1103515245u + 12345u;
        return std::uint8_t(seed >> 16);
    };
    Screen().FillRect(3, 0, 0, kWidth, kHeight);
    Screen().FillRect(12, 100, 50, 300, 200);
    Screen().FillRect(231, 640, 0, 160, 480);
    for (std::int32_t y = 300; y < 320; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            Screen().Point(noise() % 4 == 0 ? 77 : noise(), x, y);

    for (int request = 0; request < 2; ++request) {
        SCOPED_TRACE(request);
        if (request == 1)
            Screen().FillRect(44, 0, 470, 333, 10);
        const Bytes answer = Request();
        const testsupport::TempDir dir("printscreen");
        testsupport::WriteFileBytes(dir.Path() / "screen.bmp", AsBitmap(Data(answer)));
        std::string pixels;
        std::string palette;
        std::string mode;
        ASSERT_TRUE(testsupport::DecodeWithPillow(dir.Path() / "screen.bmp", dir.Path(), &pixels, &palette, &mode));
        EXPECT_EQ(mode, "P 800x480");
        const std::string expected(reinterpret_cast<const char*>(Screen().GetPixels()), std::size_t(kWidth * kHeight));
        ASSERT_EQ(pixels.size(), expected.size());
        EXPECT_TRUE(pixels == expected) << "the decoded screen differs from the back buffer";
    }
}

TEST_F(PrintScreenTest, AScreenTooBusyForTheCaptureIsSentCutAtARunWithAWarning)
{
    // Every row takes three absolute runs and more: twice what fits.
    for (std::int32_t y = 0; y < kHeight; ++y)
        for (std::int32_t x = 0; x < kWidth; ++x)
            Screen().Point(std::uint8_t(x * 7 + y * 3 + (x / 3) % 5), x, y);
    const Bytes answer = Request(std::chrono::seconds(60));
    EXPECT_TRUE(quiet.Contains(
        "VT: WARNING - compressed image too big for buffer, increase MAX_CAN_SCREEN_CAPTURE_DATA.\n"));
    ASSERT_GT(answer.size(), kHeader + 199000);
    EXPECT_LT(answer.size(), kHeader + 200000);
    // Whole rows, then whole runs of the row that did not fit, no end marker.
    const std::vector<Bytes> rows = Rows(Data(answer));
    ASSERT_FALSE(rows.empty());
    std::size_t whole = 0;
    for (const Bytes& row : rows)
        whole += row.size();
    EXPECT_NE(Bytes(answer.end() - 2, answer.end()), (Bytes{0x00, 0x01}));
    EXPECT_LT(whole, answer.size() - kHeader) << "a cut row follows the whole ones";
}

TEST_F(PrintScreenTest, ARequestWhileAnotherScreenIsStillBeingSentWaitsForTheNext)
{
    Screen().FillRect(5, 0, 0, kWidth, kHeight);
    // Nobody at 0x99 answers the transfer: its session holds the capture.
    VTPostKeyEventFor(46, 1, 0x99);
    HandleNextKey();
    const std::uint8_t node = VTCanGetImplementHandle();
    ASSERT_TRUE(ISOIsTransmitSessionActive(0xE600, 0x99, node));

    Screen().FillRect(6, 0, 0, kWidth, kHeight);
    quiet.Clear();
    ASSERT_EQ(ws->Send({0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), 0u);
    Passes();
    HandleNextKey();
    EXPECT_TRUE(quiet.Contains("VT: WARNING - couldn't transmit PrintScreen Data response. Try again later.\n"));
    EXPECT_EQ(TheVT().GetPrintScreen().GetCaptureBuffer()[kHeader + 1], 5) << "the capture being sent stays whole";

    // Once that session has given up, the next request is answered.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        clock.Advance(ISO_TP_T3_MS);
        StackPasses();
        return !ISOIsTransmitSessionActive(0xE600, 0x99, node);
    }));
    const Bytes answer = Request();
    ASSERT_EQ(answer.size(), 4808u);
    EXPECT_EQ(answer[kHeader + 1], 6);
}

// A long message of the terminal's own carries its own bytes, whatever the
// capture holds; a second one to the same peer is refused while the first is
// on its way, and the screen asked for afterwards is still the screen.
TEST_F(PrintScreenTest, EachLongMessageCarriesItsOwnBytes)
{
    Screen().FillRect(5, 0, 0, kWidth, kHeight);
    ASSERT_EQ(Request().size(), 4808u);

    const std::uint8_t peer = ISOFindNodeByAddress(kWorkingSetAddress, 1, 0);
    ASSERT_NE(peer, ISO_NO_NODE);
    // The screen's session ends once the terminal has the working set's last
    // acknowledgement, a little after the working set has the screen.
    ASSERT_TRUE(testsupport::WaitFor([&] {
        Passes();
        return !ISOIsTransmitSessionActive(0xE600, kWorkingSetAddress, VTCanGetImplementHandle());
    }));
    Bytes own(3000);
    for (std::size_t i = 0; i < own.size(); ++i)
        own[i] = std::uint8_t(i * 7 + i / 251);
    own[0] = 0xE0;
    Bytes other = own;
    other[1] = std::uint8_t(~other[1]);
    ASSERT_EQ(VTCanSendBusMessage(peer, std::uint32_t(own.size()), own.data()), 0u);
    EXPECT_NE(VTCanSendBusMessage(peer, std::uint32_t(other.size()), other.data()), 0u);
    own.back() = 0;  // what the caller does with its buffer afterwards is its own affair
    Passes();
    Bytes answer;
    ASSERT_TRUE(ws->WaitForResponse(0xE0, &answer, std::chrono::seconds(10)));
    own.back() = std::uint8_t((own.size() - 1) * 7 + (own.size() - 1) / 251);
    EXPECT_EQ(answer, own);

    Screen().FillRect(6, 0, 0, kWidth, kHeight);
    const Bytes screen = Request();
    ASSERT_EQ(screen.size(), 4808u);
    EXPECT_EQ(screen[kHeader + 1], 6);
}

}  // namespace
