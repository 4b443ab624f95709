#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Board/Board.hpp"
#include "Board/BoardSim.hpp"
#include "MfgInfo/BootConfig.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "MfgInfo/NorFlash.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/ReferenceCrc.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

using testsupport::OutputCapture;

// The block's check value: bit by bit from 0xFFFFFFFF, apart from the
// table-driven one the module uses.
std::uint32_t ReferenceCrc(const std::uint8_t* data, std::size_t size)
{
    return testsupport::ReferenceCrc32(data, size, 0xFFFFFFFFu);
}

std::uint32_t LeU32(const std::string& bytes, std::size_t at)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

class MfgInfoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BoardInit(m_root.Path())); }
    void TearDown() override
    {
        MfgInfoExit();
        BoardRelease();
    }
    std::string Image() const { return testsupport::ReadFileBytes(m_root.Path() / BOARD_NOR_IMAGE_NAME); }
    void Restart()
    {
        MfgInfoExit();
        ASSERT_EQ(MfgInfoInit(), 0u);
    }

    testsupport::TempDir m_root;
};

std::string PartNumber()
{
    char text[21] = {};
    EXPECT_EQ(MfgInfoGetPartNumber(text), 0u);
    return text;
}

}  // namespace

TEST_F(MfgInfoTest, FactoryBlockOfTheBoardIsReadAsValid)
{
    ASSERT_EQ(MfgInfoInit(), 0u);
    EXPECT_TRUE(MfgInfoIsValid());
    EXPECT_EQ(PartNumber(), "ZT50718A");
    char pin[20];
    ASSERT_EQ(MfgInfoGetPIN(pin), 0u);
    EXPECT_STREQ(pin, "HVNM27B000100");
    std::uint32_t serial = 0;
    ASSERT_EQ(MfgInfoGetSerialNumber(&serial), 0u);
    EXPECT_EQ(serial, 100u);
    std::int32_t touch = 0;
    ASSERT_EQ(MfgInfoGetTouchScreenPresentFlag(&touch), 0u);
    EXPECT_EQ(touch, 1);
    EXPECT_TRUE(MfgInfoIsBasicPersonality());
}

TEST_F(MfgInfoTest, BlockRoundTripsThroughFlashWithItsCheckValue)
{
    ASSERT_EQ(MfgInfoInit(), 0u);
    MFG_INFO_BLOCK block{};
    block.ulMfgBlkVersion = 1;
    std::strcpy(block.achQuenbyPartNumber, "WQ613097");
    std::strcpy(block.achQuenbyPIN, "HVNM27B123456");
    block.cCompatibilityLSB = 0x11;
    block.cCompatibilityMSB = 0x22;
    block.cMinorRev = 3;
    block.cMajorRev = 2;
    block.n32OrigVehModel = 8320;
    block.n32OrigVehSerial = -5;
    block.n32TouchScreenPresent = 1;
    ASSERT_EQ(MfgInfoSetBlock(&block), 0u);
    EXPECT_TRUE(MfgInfoIsValid());

    // The bytes on flash: little-endian fields and an independent check value.
    const std::string image = Image();
    const std::size_t at = MFG_INFO_OFFSET;
    EXPECT_EQ(LeU32(image, at), 1u);
    EXPECT_EQ(LeU32(image, at + 4),
              ReferenceCrc(reinterpret_cast<const std::uint8_t*>(image.data()) + at + 8, MFG_INFO_BLOCK_SIZE - 8));
    EXPECT_EQ(image.substr(at + 8, 9), std::string("WQ613097\0", 9));
    EXPECT_EQ(LeU32(image, at + 48), 0x02032211u);
    EXPECT_EQ(LeU32(image, at + 52), 8320u);
    EXPECT_EQ(LeU32(image, at + 56), 0xFFFFFFFBu);

    Restart();
    EXPECT_TRUE(MfgInfoIsValid());
    MFG_INFO_BLOCK back{};
    ASSERT_EQ(MfgInfoGetBlock(&back), 0u);
    block.ulCRC = LeU32(image, at + 4);
    EXPECT_EQ(std::memcmp(&back, &block, sizeof block), 0);
    std::uint32_t hw = 0;
    ASSERT_EQ(MfgInfoGetHWVersion(&hw), 0u);
    EXPECT_EQ(hw, 0x02032211u);
    EXPECT_EQ(PartNumber(), "WQ613097B");
}

TEST_F(MfgInfoTest, BadBlocksGiveTheDefaultsWithoutWritingThemBack)
{
    struct Case {
        const char* what;
        void (*damage)();
    } cases[] = {
        {"a flipped byte", [] { ASSERT_TRUE(BoardSimCorruptNor(MFG_INFO_OFFSET + 100)); }},
        {"a flipped check value", [] { ASSERT_TRUE(BoardSimCorruptNor(MFG_INFO_OFFSET + 4)); }},
        {"erased flash", [] { ASSERT_EQ(norFlashSectorErase(MFG_INFO_OFFSET), 0u); }},
        {"another version with a good check value",
         [] {
             MFG_INFO_BLOCK b{};
             b.ulMfgBlkVersion = 2;
             std::strcpy(b.achQuenbyPartNumber, "WQ613097");
             std::vector<std::uint8_t> bytes(MFG_INFO_BLOCK_SIZE);
             MfgInfoEncodeBlock(b, bytes.data());
             const std::uint32_t crc = MfgInfoComputeCRC(bytes.data());
             std::memcpy(bytes.data() + 4, &crc, 4);
             ASSERT_EQ(norFlashSectorErase(MFG_INFO_OFFSET), 0u);
             ASSERT_EQ(norFlashWrite(bytes.data(), MFG_INFO_BLOCK_SIZE, MFG_INFO_OFFSET), 0u);
         }},
        {"no flash device", [] { BoardSimSetOpenFails("NRF1:", true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MfgInfoExit();
        BoardInit(m_root.Path());  // a fresh factory image each time
        std::filesystem::remove(m_root.Path() / BOARD_NOR_IMAGE_NAME);
        ASSERT_TRUE(BoardInit(m_root.Path()));
        c.damage();
        const std::string before = Image();
        OutputCapture output;
        ASSERT_EQ(MfgInfoInit(), 0u);
        EXPECT_NE(output.Text().find("MfgInfo: ERROR - Mfg Info is invalid, using defaults.\n"), std::string::npos);
        EXPECT_FALSE(MfgInfoIsValid());
        EXPECT_EQ(PartNumber(), "ZT50718A");
        char pin[20];
        ASSERT_EQ(MfgInfoGetPIN(pin), 0u);
        EXPECT_STREQ(pin, "HVNM27B908172");
        std::uint32_t serial = 0, hw = 0;
        ASSERT_EQ(MfgInfoGetSerialNumber(&serial), 0u);
        EXPECT_EQ(serial, 908172u);
        ASSERT_EQ(MfgInfoGetHWVersion(&hw), 0u);
        EXPECT_EQ(hw, 0x01010000u);
        std::int32_t touch = 7;
        ASSERT_EQ(MfgInfoGetTouchScreenPresentFlag(&touch), 0u);
        EXPECT_EQ(touch, 0);
        EXPECT_EQ(Image(), before);
        BoardSimSetOpenFails("NRF1:", false);
    }
}

TEST_F(MfgInfoTest, FailedFlashWritesAreReportedAndMarkTheBlockInvalid)
{
    ASSERT_EQ(MfgInfoInit(), 0u);
    MFG_INFO_BLOCK block{};
    ASSERT_EQ(MfgInfoGetBlock(&block), 0u);
    {
        OutputCapture output;
        BoardSimFailNorWrites(1);
        EXPECT_EQ(MfgInfoSetBlock(&block), 6u);
        EXPECT_NE(output.Text().find("MfgInfoSetBlock: ERROR - Cannot write to flash at 0x1c0000, 8192 bytes.\n"),
                  std::string::npos);
        EXPECT_FALSE(MfgInfoIsValid());
    }
    EXPECT_EQ(MfgInfoSetBlock(&block), 0u);
    EXPECT_TRUE(MfgInfoIsValid());

    // A sector that does not erase must not be written over: the old block
    // stays intact on flash and the failure is reported.
    const std::string before = Image();
    std::strcpy(block.achQuenbyPartNumber, "WQ613097");
    BoardSimFailNorErases(1);
    EXPECT_EQ(MfgInfoSetBlock(&block), 6u);
    EXPECT_FALSE(MfgInfoIsValid());
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(MfgInfoSetBlock(nullptr), 2u);
}

TEST_F(MfgInfoTest, GettersReportMissingOutputsAndAMissingMutex)
{
    char text[21];
    std::uint32_t word = 0;
    EXPECT_EQ(MfgInfoGetPartNumber(text), 1u);  // before MfgInfoInit
    EXPECT_EQ(MfgInfoGetHWVersion(&word), 1u);
    EXPECT_FALSE(MfgInfoIsBasicPersonality());  // unknown for now, and not kept
    ASSERT_EQ(MfgInfoInit(), 0u);
    EXPECT_TRUE(MfgInfoIsBasicPersonality());
    EXPECT_EQ(MfgInfoGetPartNumber(nullptr), 2u);
    EXPECT_EQ(MfgInfoGetPIN(nullptr), 2u);
    EXPECT_EQ(MfgInfoGetSerialNumber(nullptr), 2u);
    EXPECT_EQ(MfgInfoGetHWVersion(nullptr), 2u);
    EXPECT_EQ(MfgInfoGetOrigVehModel(nullptr), 2u);
    EXPECT_EQ(MfgInfoGetOrigVehSerial(nullptr), 2u);
    EXPECT_EQ(MfgInfoGetTouchScreenPresentFlag(nullptr), 2u);
    EXPECT_EQ(MfgInfoGetBlock(nullptr), 2u);
}

TEST_F(MfgInfoTest, PartNumberCarriesTheRevisionLetter)
{
    ASSERT_EQ(MfgInfoInit(), 0u);
    struct Case {
        const char* partNumber;
        std::uint32_t major;
        const char* expected;
    } cases[] = {
        {"ZT50718", 1, "ZT50718A"},
        {"ZT50718", 3, "ZT50718C"},
        {"123456789012345678", 2, "123456789012345678B"},
        {"1234567890123456789", 2, "123456789012345678B"},  // a full field gives up its last character
        {"12345678901234567890123", 1, "123456789012345678A"},  // cut to 19 by the repair
    };
    for (const Case& c : cases) {
        ASSERT_EQ(MfgInfoRepair(c.partNumber, "HVNM27B1", c.major << 24, 0, 0, 0), 0u);
        EXPECT_EQ(PartNumber(), c.expected) << c.partNumber;
    }
}

TEST_F(MfgInfoTest, RepairWritesAFreshBlockAndShowsIt)
{
    ASSERT_EQ(MfgInfoInit(), 0u);
    OutputCapture output;
    ASSERT_EQ(MfgInfoRepair("ZT50793", "HVNM27B654321", 0x01020000, 0, 0, 0), 0u);
    Restart();
    EXPECT_TRUE(MfgInfoIsValid());
    EXPECT_EQ(PartNumber(), "ZT50793A");
    std::uint32_t serial = 0;
    ASSERT_EQ(MfgInfoGetSerialNumber(&serial), 0u);
    EXPECT_EQ(serial, 654321u);
    const std::string text = output.Text();
    for (const char* line : {"NRV Manufacturing Info Block\n", "   achQuenbyPartNumber    = 'ZT50793'\n",
                             "   stHWVersionNumber     = 0x01020000\n", "      cMajorRev          = 1\n",
                             "      cMinorRev          = 2\n", "   n32OrigVehModel       = 0000\n",
                             "   n32OrigVehSerial      = 000000\n", "   n32TouchScreenPresent = 0\n",
                             "Raw dump at address 0x1c0000\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;

    BoardSimFailNorWrites(1);
    EXPECT_EQ(MfgInfoRepair("ZT50718", "HVNM27B1", 0, 0, 0, 0), 6u);
    EXPECT_NE(output.Text().find("Error writing to Mfg Info Block (error 6)\n"), std::string::npos);
}

TEST_F(MfgInfoTest, PersonalityFollowsThePartNumberAndIsKeptForTheRun)
{
    ASSERT_EQ(MfgInfoInit(), 0u);
    ASSERT_TRUE(MfgInfoIsBasicPersonality());
    {
        OutputCapture output;
        EXPECT_FALSE(MfgInfoChangePersonality(0));
        EXPECT_FALSE(MfgInfoChangePersonality(7));
        EXPECT_EQ(output.Text(), "Display personality is already set to this setting.\n"
                                 "Display personality is already set to this setting.\n");
    }
    {
        OutputCapture output;
        EXPECT_TRUE(MfgInfoChangePersonality(1));
        EXPECT_NE(output.Text().find("Display personality changed to 'ZQD-Advanced'\n\n"), std::string::npos);
        EXPECT_NE(output.Text().find("\n\nThe display will reboot now ...\n\n"), std::string::npos);
    }
    // The answer is kept until the reboot, whatever the flash now says.
    EXPECT_EQ(PartNumber(), "WQ613097A");
    EXPECT_TRUE(MfgInfoIsBasicPersonality());

    Restart();  // the reboot
    EXPECT_TRUE(MfgInfoIsAdvancedPersonality());
    EXPECT_EQ(MfgInfoSetPersonality(false), 0u);
    Restart();
    EXPECT_EQ(PartNumber(), "ZT50718A");
    EXPECT_TRUE(MfgInfoIsBasicPersonality());
}

TEST_F(MfgInfoTest, NorAccessIsLimitedToTheProgramsArea)
{
    std::vector<std::uint8_t> buffer(0x10000);
    struct Case {
        std::uint32_t offset;
        int size;
        bool withBuffer;
        std::uint32_t result;
    } cases[] = {
        {0x1FFFFE, 2, true, SC_SUCCESS},
        {0x1FFFFF, 2, true, SC_FAIL},
        {0x1C0000, 1, true, SC_SUCCESS},
        {0x1BFFFF, 2, true, SC_FAIL},
        {0x1C0000, 0, true, SC_FAIL},
        {0x1C0000, -1, true, SC_FAIL},
        {0x1C0000, 0x7FFFFFFF, true, SC_FAIL},
        {0x1C0000, 4, false, SC_FAIL},
    };
    for (const Case& c : cases) {
        void* data = c.withBuffer ? buffer.data() : nullptr;
        EXPECT_EQ(norFlashRead(data, c.size, c.offset), c.result) << std::hex << c.offset << " " << c.size;
        EXPECT_EQ(norFlashWrite(data, c.size, c.offset), c.result) << std::hex << c.offset << " " << c.size;
    }

    OutputCapture output;
    EXPECT_EQ(norFlashRead(buffer.data(), 2, 0x1FFFFF), SC_FAIL);
    EXPECT_NE(output.Text().find("norFlashRead: ERROR - Invalid parameter, buffer="), std::string::npos);
    EXPECT_NE(output.Text().find(", bsize=2, foffset=0x1fffff\n"), std::string::npos);
    BoardSimSetOpenFails("NRF1:", true);
    EXPECT_EQ(norFlashRead(buffer.data(), 2, 0x1C0000), SC_FAIL);
    EXPECT_NE(output.Text().find("norFlashRead: ERROR - NrfOpen() failed\n"), std::string::npos);
    BoardSimSetOpenFails("NRF1:", false);
    BoardSimFailNorWrites(1);
    EXPECT_EQ(norFlashWrite(buffer.data(), 2, 0x1C0000), SC_FAIL);
    EXPECT_NE(output.Text().find("norFlashWrite: ERROR - NrfWrite() failed, buffer="), std::string::npos);
}

TEST_F(MfgInfoTest, SectorEraseTakesTheWholeSectorOfTheOffset)
{
    // 0x1EFFFF lies in the sector at 0x1E0000, which holds the boot-loader
    // configuration: all of that sector reads erased, nothing else changes.
    const std::string before = Image();
    ASSERT_EQ(norFlashSectorErase(0x1EFFFF), SC_SUCCESS);
    const std::string after = Image();
    ASSERT_NE(before.substr(0x1E0000, 0x10000).find_first_not_of('\xFF'), std::string::npos);
    EXPECT_EQ(after.substr(0x1E0000, 0x10000).find_first_not_of('\xFF'), std::string::npos);
    EXPECT_EQ(after.substr(0, 0x1E0000), before.substr(0, 0x1E0000));
    EXPECT_EQ(after.substr(0x1F0000), before.substr(0x1F0000));

    struct Case {
        std::uint32_t offset;
        std::uint32_t result;
    } cases[] = {
        {0x1F0000, SC_SUCCESS}, {0x1C0000, SC_SUCCESS}, {0x1F0001, SC_FAIL}, {0x1BFFFF, SC_FAIL},
        {0x1FFFFF, SC_FAIL},    {0xFFFFFFFF, SC_FAIL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(norFlashSectorErase(c.offset), c.result) << std::hex << c.offset;
}

TEST_F(MfgInfoTest, BootConfigurationReadsItsThreeRecords)
{
    BootConfig config{};
    ASSERT_TRUE(ReadBootConfig(&config));
    EXPECT_EQ(config.operatingSystem.versionMajor, 6);
    EXPECT_EQ(config.operatingSystem.versionMinor, 0);
    EXPECT_STREQ(config.operatingSystem.firstText, "Board stand-in OS");
    EXPECT_EQ(config.bootBlock.versionMajor, 1);
    EXPECT_EQ(config.bootBlock.versionMinor, 4);
    EXPECT_STREQ(config.miniOS.secondText, "not present");

    // Erased flash reads as version 0.0 with empty texts.
    ASSERT_EQ(norFlashSectorErase(BOOT_CONFIG_OFFSET), 0u);
    ASSERT_TRUE(ReadBootConfig(&config));
    for (const BootConfigEntry* e : {&config.operatingSystem, &config.bootBlock, &config.miniOS}) {
        EXPECT_EQ(e->versionMajor, 0);
        EXPECT_EQ(e->versionMinor, 0);
        EXPECT_STREQ(e->firstText, "");
        EXPECT_STREQ(e->secondText, "");
    }

    // Texts that fill their field are cut to stay terminated.
    std::vector<std::uint8_t> record(4 + 512, 'x');
    record[0] = 2;
    record[1] = 0;
    record[2] = 9;
    record[3] = 0;
    ASSERT_EQ(norFlashWrite(record.data(), static_cast<int>(record.size()), BOOT_CONFIG_OFFSET + 608), 0u);
    ASSERT_TRUE(ReadBootConfig(&config));
    EXPECT_EQ(config.bootBlock.versionMajor, 2);
    EXPECT_EQ(config.bootBlock.versionMinor, 9);
    EXPECT_EQ(std::strlen(config.bootBlock.firstText), 255u);

    OutputCapture output;
    BoardSimSetOpenFails("NRF1:", true);
    EXPECT_FALSE(ReadBootConfig(&config));
    EXPECT_NE(output.Text().find("Error reading eboot config from NOR."), std::string::npos);
    BoardSimSetOpenFails("NRF1:", false);
}

TEST(BuildInfo, IdentifiesThisRelease)
{
    EXPECT_STREQ(GetBuildPartNumber(), "ZTB42380");
    EXPECT_EQ(GetVersionMajor(), 2u);
    EXPECT_EQ(GetVersionMinor(), 13u);
    EXPECT_EQ(GetVersionBuild(), 1023u);
    EXPECT_EQ(std::string(GetBuildDate()) + " " + GetBuildTime(), GetBuildDateTime());
    EXPECT_STREQ(GetVersionLabel(), "KX-2.13");
}
