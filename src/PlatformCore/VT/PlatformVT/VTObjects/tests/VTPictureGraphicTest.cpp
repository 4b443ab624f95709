/*
 * Follows picture graphics from record bytes to screen pixels: decoding, scaling, transparency,
 * flashing, attribute changes, shared memory images and map rendering. Each test loads records
 * into a pool, then reads the decoded surface or draws it onto a test screen and compares pixels.
 * Tests with their own services object first clear the fixture's through VTSetObjectServices and
 * put it back once their own has gone out of scope. Tests with shared regions work between
 * OSWrapperInit and OSWrapperRelease, and delete their regions before the release.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/SharedRegionLock.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGAL/VTFps.hpp"
#include "VTGraphicsTestSupport.hpp"
#include "VTObjects/VTPictureGraphic.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kPicture = 20;

class PictureGraphicTest : public ObjectsTest {
protected:
    // This overload hides the support function of the same name, hence the qualified call inside.
    // The dynamic_cast gives null for a missing object or another type, so callers check the
    // pointer before they use it.
    VTPictureGraphic* Load(VTObjectPool& pool, const pw::Bytes& record)
    {
        EXPECT_EQ(vtobjects_test::Load(pool, {record}), 0u);
        return dynamic_cast<VTPictureGraphic*>(pool.FindObject(kPicture));
    }
    // Puts the bytes into the record as given, so a case can hold cut pairs, short data or an
    // unknown format. The caller must set option bit 2 itself when the bytes are run-length pairs.
    static pw::PictureGraphic Raw(std::uint8_t format, std::uint8_t options, std::uint16_t width,
                                  std::uint16_t height, pw::Bytes raw)
    {
        return pw::PictureGraphic(kPicture).Format(format).Options(options).RawData(width, height, std::move(raw));
    }

    VTObjectPool pool{kBusPool};
};

// Rows of the decoded bitmap, as the decoder left them.
std::vector<std::vector<int>> Rows(const VTPictureGraphic& picture)
{
    std::vector<std::vector<int>> rows;
    const VTGALWin32& surface = picture.GetSurface();
    for (int y = 0; y < surface.GetHeight(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < surface.GetWidth(); ++x)
            rows.back().push_back(surface.GetPixel(x, y));
    }
    return rows;
}

TEST_F(PictureGraphicTest, DecodesPackedAndRunLengthData)
{
    struct Case {
        const char* name;
        std::uint8_t format;
        std::uint8_t options;
        std::uint16_t width, height;
        pw::Bytes raw;
        std::vector<std::vector<int>> rows;
    };
    // Option value 4 marks run-length data, made of pairs of count and value. In the first case
    // 0xB3 is 10110011 and 0x7F starts with 01, which gives the ten pixels 1011001101; the next
    // row starts afresh at 0x40. In the cut pair {1, 8, 2}, the count 1 gives one 8 and the lone 2
    // repeats it twice, so the row is 8, 8, 8 and an unfilled 0.
    const Case cases[] = {
        // Two bytes a row; the last six bits of each row are not pixels.
        {"monochrome, 10 wide", 0, 0, 10, 2, {0xB3, 0x7F, 0x40, 0x80},
         {{1, 0, 1, 1, 0, 0, 1, 1, 0, 1}, {0, 1, 0, 0, 0, 0, 0, 0, 1, 0}}},
        {"16 colours, high nibble first", 1, 0, 3, 2, {0x12, 0x3F, 0x45, 0x6F}, {{1, 2, 3}, {4, 5, 6}}},
        {"256 colours, rows back to back", 2, 0, 3, 2, {1, 2, 3, 4, 5, 6}, {{1, 2, 3}, {4, 5, 6}}},
        {"256 colours run-length {8, 7}", 2, 4, 4, 2, {8, 7}, {{7, 7, 7, 7}, {7, 7, 7, 7}}},
        // Each row takes two uses of the byte: the half-used one is spent.
        {"16 colours run-length {4, 0x12}", 1, 4, 3, 2, {4, 0x12}, {{1, 2, 1}, {1, 2, 1}}},
        {"monochrome run-length, a row's cut byte is spent", 0, 4, 10, 2, {2, 0xFF, 2, 0x00},
         {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}},
        {"256-colour runs go on across rows", 2, 4, 3, 2, {4, 9, 2, 3}, {{9, 9, 9}, {9, 3, 3}}},
        // A count of 0 is the counter's largest: 256 uses here, the rest for packed data.
        {"256 colours, count 0", 2, 4, 20, 20, {0, 5, 0, 6},
         std::vector<std::vector<int>>(20, std::vector<int>(20, 0))},
        {"monochrome, count 0 fills the rest", 0, 4, 8, 3, {1, 0x0F, 0, 0xF0},
         {{0, 0, 0, 0, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 0, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0}}},
        // A pair cut after its count keeps the value before it.
        {"pair cut after its count", 2, 4, 4, 1, {1, 8, 2}, {{8, 8, 8, 0}}},
        // Data shorter than the bitmap: nothing past it is read.
        {"short packed data", 2, 0, 3, 2, {1, 2, 3, 4}, {{1, 2, 3}, {4, 0, 0}}},
        {"short monochrome data", 0, 0, 9, 2, {0xFF, 0x80, 0xFF}, {{1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 0}}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<int>> expected = c.rows;
        if (std::string(c.name) == "256 colours, count 0") {
            // The table holds only zeros for this case. The first pair covers pixels 0 to 255, so
            // row 12 changes from 5 to 6 after column 15 (12 x 20 + 15 = 255), and the second pair
            // covers the other 144.
            for (int i = 0; i < 400; ++i)
                expected[i / 20][i % 20] = i < 256 ? 5 : 6;
        }
        // Exactly sized copies, so that a read past the raw data trips ASan.
        VTObjectPool own(kBusPool);
        VTPictureGraphic* picture = Load(own, Raw(c.format, c.options, c.width, c.height, c.raw));
        ASSERT_NE(picture, nullptr) << c.name;
        EXPECT_EQ(Rows(*picture), expected) << c.name;
    }
}

// The command returns 0 only if the interpreter starts and the import works; its output is thrown
// away to keep the test log short.
bool PillowAvailable() { return std::system("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1") == 0; }

// Pillow's raw decoders read rows packed most significant pixel first, each on
// a new byte: the layout of the record's unencoded data.
pw::Bytes DecodeWithPillow(const testsupport::TempDir& dir, const pw::Bytes& packed, int format, int width,
                           int height)
{
    // The modes read one, four and eight bits a pixel, for formats 0, 1 and 2.
    const char* mode = format == 0 ? "P;1" : format == 1 ? "P;4" : "P";
    testsupport::WriteFileBytes(dir.Path() / "raw", std::string(packed.begin(), packed.end()));
    testsupport::WriteFileBytes(dir.Path() / "decode.py",
                                "import sys\n"
                                "from PIL import Image\n"
                                "data = open(sys.argv[1], 'rb').read()\n"
                                "im = Image.frombytes('P', (int(sys.argv[3]), int(sys.argv[4])), data, 'raw', "
                                "sys.argv[5])\n"
                                "open(sys.argv[2], 'wb').write(im.tobytes())\n");
    // The quotes around the mode are needed: without them the shell would end the command at the
    // semicolon of "P;1". The order of the arguments must match the sys.argv indexes in the
    // script.
    const std::string command = "/usr/bin/python3 '" + (dir.Path() / "decode.py").string() + "' '" +
                                (dir.Path() / "raw").string() + "' '" + (dir.Path() / "pixels").string() + "' " +
                                std::to_string(width) + " " + std::to_string(height) + " '" + mode + "'";
    // An empty result stands for failure. The caller's size check catches it, since each tested
    // size has at least one pixel.
    if (std::system(command.c_str()) != 0)
        return {};
    const std::string pixels = testsupport::ReadFileBytes(dir.Path() / "pixels");
    return pw::Bytes(pixels.begin(), pixels.end());
}

TEST_F(PictureGraphicTest, DecodesEveryFormatAsPillowDoesRawAndRunLengthEncoded)
{
    if (!PillowAvailable())
        GTEST_SKIP() << "Pillow for /usr/bin/python3 is not installed (Debian python3-pil)";
    testsupport::TempDir dir("vtpicture");
    // The fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(41);
    // Widths such as 7, 10 and 33 end a monochrome row partway through a byte, and the odd ones do
    // the same for 16 colours; 64 ends exactly on a byte.
    const std::pair<int, int> sizes[] = {{1, 1}, {7, 3}, {10, 2}, {33, 5}, {64, 9}, {5, 40}};
    for (int format = 0; format < 3; ++format) {
        for (auto [width, height] : sizes) {
            const int levels = format == 0 ? 2 : format == 1 ? 16 : 256;
            // Runs as well as noise, so that the encoder makes long and short pairs.
            pw::Bytes pixels;
            // About two pixels in three are colour 1, which makes the runs; the rest take a random
            // level.
            for (int i = 0; i < width * height; ++i)
                pixels.push_back(static_cast<std::uint8_t>(random() % 3 == 0 ? random() % levels : 1 % levels));
            const pw::Bytes packed = pw::PackPixels(pixels, static_cast<std::uint16_t>(width),
                                                    static_cast<std::uint16_t>(height), static_cast<std::uint8_t>(format));
            // One reference serves both option values below: with 4 the record holds run-length
            // data, yet it must decode to the same pixels as the plain rows.
            const pw::Bytes reference = DecodeWithPillow(dir, packed, format, width, height);
            ASSERT_EQ(reference.size(), pixels.size()) << "Pillow failed for format " << format;
            for (std::uint8_t options : {0, 4}) {
                VTObjectPool own(kBusPool);
                VTPictureGraphic* picture = Load(own, pw::PictureGraphic(kPicture)
                                                          .Format(static_cast<std::uint8_t>(format))
                                                          .Options(options)
                                                          .Pixels(static_cast<std::uint16_t>(width),
                                                                  static_cast<std::uint16_t>(height), pixels));
                ASSERT_NE(picture, nullptr);
                EXPECT_EQ(vtgaltest::ImageOf(picture->GetSurface()).pixels, reference)
                    << "format " << format << ", " << width << " x " << height << ", options " << int(options);
            }
        }
    }
}

TEST_F(PictureGraphicTest, AWiderPictureIsStretchedToItsDisplayedHeightAndWarnsWhenAsked)
{
    pw::Bytes pixels(50 * 30, 9);
    for (int x = 0; x < 50; ++x)
        pixels[x] = 12; // the top row
    for (std::uint32_t flags : {0u, 4u}) {
        VTMetricsSetVTMsgsMode(flags);
        // The capture starts before the load because the warning is expected while the picture
        // loads, not when it is drawn.
        testsupport::OutputCapture capture;
        VTObjectPool own(kBusPool);
        VTPictureGraphic* picture = Load(own, pw::PictureGraphic(kPicture).Width(100).Pixels(50, 30, pixels));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), 100);
        // The displayed height follows from the width: 30 rows x 100 / 50 = 60.
        EXPECT_EQ(picture->GetHeight(), 60);
        EXPECT_EQ(capture.Contains("VT: WARNING - PictureGraphic 20 in pool 40 requires stretch blit, PictureGraphic "
                                   "width = 100, Bitmap width = 50.\n"),
                  flags == 4);
        VTGALWin32 screen = vtgaltest::Surface(120, 80);
        picture->Draw(screen, 5, 7);
        // The top source row covers the top two rows of the stretched image.
        EXPECT_EQ(vtgaltest::Extent(screen, 12), VTRect(5, 7, 100, 2));
        EXPECT_EQ(vtgaltest::Extent(screen, 9), VTRect(5, 9, 100, 58));
        // The extents above give only bounding boxes. The total of 6000 pixels shows that the 100
        // x 60 area is filled without gaps.
        EXPECT_EQ(vtgaltest::Count(screen, 9) + vtgaltest::Count(screen, 12), 100 * 60);
    }
}

TEST_F(PictureGraphicTest, AnEquallyWidePictureIsCopiedUnscaledAndTransparentPixelsAreLeft)
{
    // Colour 1 is the transparent one, at column 1 of the first row and column 2 of the second.
    const pw::Bytes pixels = {3, 1, 3, 4, 5, 1};
    VTPictureGraphic* picture =
        Load(pool, pw::PictureGraphic(kPicture).Options(1).TransparencyColour(1).Pixels(3, 2, pixels));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetHeight(), 2);
    // The screen starts as 200, so skipped pixels show through. Drawn at (2, 1), the two
    // transparent pixels leave 200 at (3, 1) and (4, 2).
    VTGALWin32 screen = vtgaltest::Surface(6, 4, 200);
    picture->Draw(screen, 2, 1);
    const std::vector<std::uint8_t> expected = {200, 200, 200, 200, 200, 200, //
                                                200, 200, 3,   200, 3,   200, //
                                                200, 200, 4,   5,   200, 200, //
                                                200, 200, 200, 200, 200, 200};
    EXPECT_EQ(vtgaltest::ImageOf(screen).pixels, expected);
}

TEST_F(PictureGraphicTest, AFlashingPictureIsListedAndDrawnOnlyInTheOnPhase)
{
    struct Services : FakeServices {
        bool IsFlashPhaseOn() override { return phase; }
        bool phase = true;
    };
    // The fixture's services stand aside for these.
    VTSetObjectServices(nullptr);
    {
        // Declared in an inner scope so that it is gone before the fixture's services are put
        // back.
        Services flashing;
        VTPictureGraphic* picture = Load(pool, pw::PictureGraphic(kPicture).Options(2).Pixels(2, 2, {6, 6, 6, 6}));
        ASSERT_NE(picture, nullptr);
        // Loading alone must list the picture; no draw or command has happened yet.
        EXPECT_EQ(flashing.flashing.count(VTPoolObjRef(kBusPool, kPicture)), 1u);
        VTGALWin32 screen = vtgaltest::Surface(4, 4);
        flashing.phase = false;
        picture->Draw(screen, 0, 0);
        EXPECT_EQ(vtgaltest::Count(screen, 6), 0);
        flashing.phase = true;
        picture->Draw(screen, 0, 0);
        EXPECT_EQ(vtgaltest::Count(screen, 6), 4);
        // Options without the flashing bit take it out of the list.
        EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kPicture, 2, 1)).second, 0u);
        EXPECT_EQ(flashing.flashing.count(VTPoolObjRef(kBusPool, kPicture)), 0u);
        // The value 3 includes the flashing bit again, so the picture must return to the list.
        EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kPicture, 2, 3)).second, 0u);
        EXPECT_EQ(flashing.flashing.count(VTPoolObjRef(kBusPool, kPicture)), 1u);
        // Removal must also clear the entry, or the list would name an object that is no longer in
        // the pool.
        pool.RemoveObject(kPicture);
        EXPECT_TRUE(flashing.flashing.empty());
    }
    VTSetObjectServices(&services);
}

TEST_F(PictureGraphicTest, AttributesAndCommands)
{
    VTPictureGraphic* picture =
        Load(pool, pw::PictureGraphic(kPicture).Options(4).Pixels(20, 10, pw::Bytes(200, 3)));
    ASSERT_NE(picture, nullptr);
    // Bit 2 is the data's: a sender cannot clear or set it.
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kPicture, 2, 4)).second, 0u);
    EXPECT_EQ(picture->GetOptions(), 4);
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kPicture, 2, 3)).second, 0u);
    // The message carries 3 and the stored bit 4 is kept: 4 | 3 = 7.
    EXPECT_EQ(picture->GetOptions(), 7);
    EXPECT_EQ(Record(*picture)[3 + 7], 7); // the options byte as stored
    // 8 lies outside the three known bits, so the first stage refuses it and the stored options
    // stay 7.
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kPicture, 2, 8)).first, VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(picture->GetOptions(), 7);
    // The mask lets other change flags be present while it requires the whole full-redraw value.
    EXPECT_EQ(services.invalidations.back() & VT_CHANGE_FULL_REDRAW, VT_CHANGE_FULL_REDRAW);
    SendBothStages(pool, ChangeAttribute(kPicture, 2, 0));

    // The width sets the displayed height; Change Size keeps the aspect.
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kPicture, 1, 60)).second, 0u);
    // The bitmap is 20 x 10, so a width of 60 gives 60 x 10 / 20 = 30.
    EXPECT_EQ(picture->GetHeight(), 30);
    EXPECT_EQ(SendBothStages(pool, ChangeSize(kPicture, 40, 200)).second, 0u);
    EXPECT_EQ(picture->GetWidth(), 40);
    // Only the width of the size command counts: 40 x 10 / 20 = 20, and the 200 asked for is
    // dropped.
    EXPECT_EQ(picture->GetHeight(), 20);

    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kPicture, 3, 7)).second, 0u);
    EXPECT_EQ(picture->GetTransparencyColour(), 7);
    // A picture refuses a background colour by all three routes: the command, the check and the
    // direct setter.
    EXPECT_EQ(SendBothStages(pool, {0xA7, kPicture, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF}).first, VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(picture->CheckBackgroundColour(5), VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(picture->SetBackgroundColour(5), VT_RESULT_OTHER_ERROR);
}

TEST_F(PictureGraphicTest, RecordsComeBackAndCopiesDecodeTheirOwnSurface)
{
    const pw::Bytes record = pw::PictureGraphic(kPicture)
                                 .Width(9)
                                 .Format(1)
                                 .Options(5)
                                 .TransparencyColour(4)
                                 .Pixels(9, 3, pw::Bytes(27, 4))
                                 .Macros({{9, 30}});
    VTPictureGraphic* picture = Load(pool, record);
    ASSERT_NE(picture, nullptr);
    // Options 5 combine run-length data with transparency, so the encoded bytes and the macro list
    // must both come back unchanged.
    EXPECT_EQ(Record(*picture), record);
    VTPictureGraphic copy(*picture);
    EXPECT_EQ(Record(copy), record);
    // Different pixel addresses with equal contents show that the copy has its own surface and
    // does not share the source's.
    EXPECT_NE(copy.GetSurface().GetPixels(), picture->GetSurface().GetPixels());
    EXPECT_EQ(vtgaltest::ImageOf(copy.GetSurface()).pixels, vtgaltest::ImageOf(picture->GetSurface()).pixels);

    // A null image is accepted and still sets the size: the raw data becomes 4 x 5 = 20 bytes,
    // while the format stays 1.
    copy.SetImage(nullptr, 4, 5);
    EXPECT_EQ(copy.GetWidth(), 4);
    EXPECT_EQ(copy.GetHeight(), 5);
    EXPECT_EQ(copy.GetRawData().size(), 20u);
    EXPECT_EQ(copy.GetFormat(), 1);
}

TEST_F(PictureGraphicTest, EndOfPoolChecksRefuseFormatAndOptions)
{
    struct Case {
        std::uint8_t format, options;
        std::uint32_t result;
        std::vector<std::uint32_t> errors;
    };
    // An expected error holds the object id from bit 16 up and the error code in the low byte: 31
    // for the format, 6 for the options. Options 7 set all three known bits and pass; 8 is the
    // first value that does not.
    const Case cases[] = {
        {2, 7, 0, {}},
        {3, 0, VT_RESULT_INVALID_VALUE, {(kPicture << 16) | (20 << 8) | 31}},
        {0, 8, VT_RESULT_INVALID_VALUE, {(kPicture << 16) | (20 << 8) | 6}},
    };
    for (const Case& c : cases) {
        VTObjectPool own(kBusPool);
        VTPictureGraphic* picture = Load(own, Raw(c.format, c.options, 2, 1, {1, 2}));
        // A record with a bad format or bad options still yields an object; the refusal comes from
        // CheckReferences.
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->CheckReferences(), c.result);
        std::vector<std::uint32_t> errors;
        for (std::uint32_t i = 0; i < own.GetErrorCount(); ++i)
            errors.push_back(own.GetError(i));
        // Comparing whole lists also catches extra errors, and any error at all for the valid
        // record.
        EXPECT_EQ(errors, c.errors) << int(c.format) << "/" << int(c.options);
    }
}

TEST_F(PictureGraphicTest, AHugePictureStaysUndecodedAndDrawsNothing)
{
    // 65535 x 65535 would be 4 GiB; a count of 0 would fill all of it.
    VTPictureGraphic* picture = Load(pool, Raw(2, 4, 65535, 65535, {0, 5}));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->GetSurface().IsValid());
    EXPECT_EQ(picture->GetPattern(), nullptr);
    VTGALWin32 screen = vtgaltest::Surface(16, 16);
    picture->Draw(screen, 0, 0);
    // All 16 x 16 = 256 pixels keep the screen's starting colour 0.
    EXPECT_EQ(vtgaltest::Count(screen, 0), 256);
    // Just inside the budget it decodes.
    VTObjectPool own(kBusPool);
    // 4096 x 2048 is 8,388,608 pixels, or 8 MiB at one byte each.
    VTPictureGraphic* largest = Load(own, Raw(2, 4, 4096, 2048, {0, 5}));
    ASSERT_NE(largest, nullptr);
    EXPECT_TRUE(largest->GetSurface().IsValid());
}

// The owner of a shared image draws its next picture on its own task while
// the terminal copies the last one out. Both hold the region's content lock
// while they touch the bytes, so every copy shows one whole picture.
TEST_F(PictureGraphicTest, ASharedImageIsCopiedWholeWhileItsOwnerDrawsTheNext)
{
    OSWrapperInit();
    constexpr std::uint16_t kSide = 100;  // rows of 100 bytes: no padding
    constexpr std::size_t kBytes = std::size_t{kSide} * kSide;
    const std::uint32_t region = SharedData_RegionCreate("PictureDrawn", kBytes, false, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(region, 0u);
    auto* image = static_cast<std::uint8_t*>(SharedData_RegionAttach(SELF_DOMAIN_ID, region));
    ASSERT_NE(image, nullptr);
    // The test's owner thread must take this very mutex, the region's own, as the copying side
    // locks the same one.
    const std::shared_ptr<std::mutex> content = SharedData_RegionContentLock(region);
    ASSERT_NE(content, nullptr);
    VTObjectPool own(kProprietaryPool);
    VTPictureGraphic* picture = Load(own, pw::PictureGraphic(kPicture).Pixels(kSide, kSide, pw::Bytes(kBytes, 2)));
    ASSERT_NE(picture, nullptr);

    // Atomic because the test thread sets it while the owner thread reads it.
    std::atomic<bool> stop{false};
    std::thread owner([&] {
        // Each picture is drawn a pixel at a time, as a raster draws.
        for (std::uint8_t colour = 1; !stop.load(); colour = static_cast<std::uint8_t>(colour % 200 + 1)) {
            {
                // The colours run from 1 to 200 and start again, so two pictures in a row always
                // differ and a copy that mixes them can be seen.
                std::lock_guard hold(*content);
                for (std::size_t i = 0; i < kBytes; ++i)
                    image[i] = colour;
            }
            // Yields after the lock is released, which gives the copying side a chance to take it.
            std::this_thread::yield();
        }
    });
    int halfDrawn = 0;
    // Until the join, the loop uses EXPECT and not ASSERT: an ASSERT would return from the test
    // with the thread still joinable, and its destructor would then end the whole process.
    for (int copy = 0; copy < 100; ++copy) {
        // Each round sends the region id again, which makes the picture take a fresh copy of the
        // image.
        EXPECT_EQ(SendBothStages(own, ChangeAttribute(kPicture, 200, region)).second, 0u);
        const VTGALWin32& surface = picture->GetSurface();
        // A whole picture has a single colour, so one pixel that differs from the first proves a
        // mixed copy.
        const int first = surface.GetPixel(0, 0);
        bool whole = true;
        for (int y = 0; y < kSide && whole; ++y)
            for (int x = 0; x < kSide && whole; ++x)
                whole = surface.GetPixel(x, y) == first;
        halfDrawn += whole ? 0 : 1;
    }
    // The owner must be stopped and joined before the detach below, since it writes through the
    // attached address.
    stop = true;
    owner.join();
    EXPECT_EQ(halfDrawn, 0);
    SharedData_RegionDetach(SELF_DOMAIN_ID, region);
    SharedData_RegionDelete(region);
    OSWrapperRelease();
}

TEST_F(PictureGraphicTest, SharedImagesAndMapsAreForTheTerminalsOwnPoolsAndRegionsOfFullSize)
{
    OSWrapperInit();
    const pw::Bytes record = pw::PictureGraphic(kPicture).Pixels(6, 3, pw::Bytes(18, 2));
    // Rows in a region are padded to a multiple of four bytes, so a 6-pixel row takes 8 and three
    // rows need 24.
    const std::uint32_t exact = SharedData_RegionCreate("PictureImage", 8 * 3, false, 0, nullptr, nullptr, nullptr);
    // Holds two rows where the picture needs three, so it must be refused as too small.
    const std::uint32_t short_ = SharedData_RegionCreate("PictureShort", 8 * 2, false, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(exact, 0u);
    auto* image = static_cast<std::uint8_t*>(SharedData_RegionAttach(SELF_DOMAIN_ID, exact));
    ASSERT_NE(image, nullptr);
    for (int i = 0; i < 24; ++i)
        image[i] = static_cast<std::uint8_t>(100 + i);
    // The test gives up its own attachment here, so that the count checked further down shows only
    // what the picture left behind.
    SharedData_RegionDetach(SELF_DOMAIN_ID, exact);

    // From a working set on the bus: neither attribute exists.
    VTPictureGraphic* bus = Load(pool, record);
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kPicture, 200, exact)).first, VT_RESULT_INVALID_ATTRIBUTE);
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kPicture, 201, 3)).first, VT_RESULT_INVALID_ATTRIBUTE);
    // The refused attribute must leave the decoded pixels as they were loaded.
    EXPECT_EQ(bus->GetSurface().GetPixel(0, 0), 2);

    VTObjectPool own(kProprietaryPool);
    VTPictureGraphic* picture = Load(own, record);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(SendBothStages(own, ChangeAttribute(kPicture, 200, short_)).first, VT_RESULT_OTHER_ERROR);
    // Calls the setter directly, without the first stage, to show that it checks the region's size
    // for itself.
    EXPECT_EQ(picture->SetAttribute(200, Message(ChangeAttribute(kPicture, 200, short_))), VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(SendBothStages(own, ChangeAttribute(kPicture, 200, 999)).first, VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(picture->GetSurface().GetPixel(0, 0), 2);
    const Stages answer = SendBothStages(own, ChangeAttribute(kPicture, 200, exact));
    EXPECT_EQ(answer.first, VT_RESULT_SECOND_STAGE);
    EXPECT_EQ(answer.second, 0u);
    EXPECT_EQ(picture->GetSurface().GetPixel(0, 0), 100);
    // Row 2, column 5 is byte 2 x 8 + 5 = 21, which holds 121. Without the padding the lookup
    // would land on byte 17 and give 117.
    EXPECT_EQ(picture->GetSurface().GetPixel(5, 2), 16 + 100 + 5);
    EXPECT_EQ(SharedData_RegionAttachCount(exact), 0); // handed back

    // The map id is kept until the picture is drawn.
    struct Maps : FakeServices {
        void RenderMap(std::uint16_t mapId, VTGALWin32& surface) override
        {
            rendered.push_back(mapId);
            surface.FillRect(77, 0, 0, 1, 1);
        }
        std::vector<std::uint16_t> rendered;
    };
    VTSetObjectServices(nullptr);
    {
        Maps maps;
        EXPECT_EQ(SendBothStages(own, ChangeAttribute(kPicture, 201, 3)).second, 0u);
        // The command only stores the id; nothing has been rendered yet.
        EXPECT_EQ(picture->GetMapId(), 3);
        VTGALWin32 screen = vtgaltest::Surface(8, 4);
        picture->Draw(screen, 0, 0);
        picture->Draw(screen, 0, 0);
        // Two draws give one render: the first spends the id and sets it back to 0, the second
        // shows the surface already rendered.
        EXPECT_EQ(maps.rendered, std::vector<std::uint16_t>{3});
        EXPECT_EQ(picture->GetMapId(), 0);
        EXPECT_EQ(screen.GetPixel(0, 0), 77);
    }
    VTSetObjectServices(&services);
    SharedData_RegionDelete(exact);
    SharedData_RegionDelete(short_);
    OSWrapperRelease();
}

// The map engine's stand-in: stripes over the whole picture, taking a given
// time of the stepped clock.
struct TimedMaps : FakeServices {
    // Keeps a reference, so the clock must outlive this object.
    explicit TimedMaps(SteppedClock& clock) : clock(clock) {}
    void RenderMap(std::uint16_t, VTGALWin32& surface) override
    {
        Stripes(surface);
        // The clock moves inside the render call, so a caller that reads the time before and after
        // it measures exactly renderMs.
        clock.Advance(renderMs);
        ++renders;
    }
    // Static, so that the expected image can be built without advancing the clock or counting a
    // render. The columns take colours 100 to 139, apart from the overlay's 0 and 1.
    static void Stripes(VTGALWin32& surface)
    {
        for (int x = 0; x < surface.GetWidth(); ++x)
            surface.FillRect(static_cast<std::uint8_t>(100 + x % 40), x, 0, 1, surface.GetHeight());
    }
    SteppedClock& clock;
    std::uint32_t renderMs = 0;
    int renders = 0;
};

TEST_F(PictureGraphicTest, AMapRenderShowsEachPicturesOwnFrameRateWhileTheDisplayIsOn)
{
    testsupport::OutputCapture quiet;
    // The display switch is global and a failed ASSERT leaves the test early, so a destructor
    // turns it off on every way out.
    struct FpsOff {
        ~FpsOff() { VTSetFpsDisplay(false); }
    } fpsOff;
    SteppedClock clock{5000};
    TimerServiceSetClock(&clock);
    constexpr std::uint16_t kOther = 21;
    // Larger than the overlay's box both ways, so pixels beside and below it
    // show that nothing outside is touched.
    constexpr int kWidth = kVTFpsWidth + 24, kHeight = kVTFpsHeight + 8;
    VTObjectPool own(kProprietaryPool);
    const pw::Bytes pixels(kWidth * kHeight, 2);
    // The qualified name is needed because the fixture's own Load takes a single record.
    ASSERT_EQ(vtobjects_test::Load(own, {pw::PictureGraphic(kPicture).Pixels(kWidth, kHeight, pixels),
                                         pw::PictureGraphic(kOther).Pixels(kWidth, kHeight, pixels)}),
              0u);
    auto* picture = dynamic_cast<VTPictureGraphic*>(own.FindObject(kPicture));
    auto* other = dynamic_cast<VTPictureGraphic*>(own.FindObject(kOther));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(other, nullptr);

    // The map as the engine drew it, with the overlay's text when given.
    auto expected = [&](const char* text) {
        VTGALWin32 image = vtgaltest::Surface(kWidth, kHeight);
        TimedMaps::Stripes(image);
        if (text != nullptr) {
            image.FillRect(0, 0, 0, kVTFpsWidth, kVTFpsHeight);
            image.DrawText(text, 0, 0, kVTFpsWidth, kVTFpsHeight, 3, 0, 1, 0, 0, 0, false, false);
            // Without this check, two images that both lack the text would compare as equal.
            EXPECT_GT(vtgaltest::Count(image, 1), 0) << "the text is drawn";
        }
        return image;
    };
    // An ASSERT in here returns only from the lambda: it stops at the first wrong pixel, and the
    // test goes on with its next step.
    auto expectSurface = [&](const VTGALWin32& actual, const VTGALWin32& wanted, const char* step) {
        ASSERT_EQ(actual.GetWidth(), kWidth);
        ASSERT_EQ(actual.GetHeight(), kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(actual.GetPixel(x, y), wanted.GetPixel(x, y)) << step << " at " << x << "," << y;
    };

    VTSetObjectServices(nullptr);
    {
        TimedMaps maps(clock);
        VTGALWin32 screen = vtgaltest::Surface(kWidth, kHeight);
        auto drawMap = [&](VTPictureGraphic& target, std::uint16_t id, std::uint32_t ms) {
            // Drawing spends the map id, so it is set again before each draw; otherwise the
            // picture would not be rendered a second time.
            EXPECT_EQ(SendBothStages(own, ChangeAttribute(id, 201, 3)).second, 0u);
            maps.renderMs = ms;
            target.Draw(screen, 0, 0);
        };

        // 40 ms: 25 frames a second, a fifth of it over a start of 0.
        VTSetFpsDisplay(true);
        drawMap(*picture, kPicture, 40);
        expectSurface(picture->GetSurface(), expected("fps:   5.00"), "first render");
        // The overlay is part of the picture's surface and so reaches the screen with it.
        expectSurface(screen, expected("fps:   5.00"), "the screen");

        // Off: the map as drawn, and the render is not counted.
        VTSetFpsDisplay(false);
        // Had this render counted, the rate would be 0.8 x 5 + 0.2 x 33.3 = 10.67 here and 18.53
        // after the next one, not 14.
        drawMap(*picture, kPicture, 30);
        expectSurface(picture->GetSurface(), expected(nullptr), "display off");

        // 20 ms: 0.8 x 5 + 0.2 x 50.
        VTSetFpsDisplay(true);
        drawMap(*picture, kPicture, 20);
        expectSurface(picture->GetSurface(), expected("fps:  14.00"), "second render");

        // Another picture keeps its own rate.
        drawMap(*other, kOther, 40);
        // This rate starts from 0 again. Carried on from the first picture it would be 0.8 x 14 +
        // 0.2 x 25 = 16.20.
        expectSurface(other->GetSurface(), expected("fps:   5.00"), "other picture");
        // Four draws with a map id set give four renders, including the one made while the display
        // was off.
        EXPECT_EQ(maps.renders, 4);
    }
    VTSetObjectServices(&services);
}

} // namespace
