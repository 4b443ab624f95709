#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Board/Board.hpp"
#include "KXD4/Eeprom.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"
#include "ImageFixture.hpp"

namespace {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

std::uint32_t U32(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    return value;
}

std::uint16_t U16(const std::string& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

double F64(const std::string& bytes, std::size_t offset)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

class EepromTest : public ImageFixture {};

TEST_F(EepromTest, MissingFileBecomesFormattedImageWithManufacturingInformation)
{
    testsupport::OutputCapture out;
    EeInit();
    const std::string file = File();
    ASSERT_EQ(file.size(), kEeFileSize);
    EXPECT_NE(out.Text().find("KXD4E: Bulk erase EEPROM\n"), std::string::npos);
    // "WQ" then BCD 61, 30, 97 for the nine-character part number, then the
    // revision letter; the serial's six digits in packed BCD.
    EXPECT_EQ(file.substr(0, 9), std::string("WQ\x61\x30\x97" "C\x00\x47\x11", 9));
    EXPECT_EQ(U32(file, 436), 457200u);
    EXPECT_EQ(U16(file, 58), 5742u);
    EXPECT_EQ(U16(file, 60), 7115u);
    EXPECT_EQ(U16(file, 322), 127u);
    EXPECT_EQ(U16(file, 406), 1u);
    EXPECT_EQ(U32(file, 48), 0u);
    EXPECT_EQ(U32(file, 52), 1u);
    for (std::size_t point = 0; point < 5; ++point) {
        EXPECT_EQ(F64(file, 240 + 16 * point), 99.0);
        EXPECT_EQ(F64(file, 248 + 16 * point), 199.0);
    }
    struct Byte {
        std::size_t offset;
        std::uint8_t value;
    };
    for (const Byte& b : {Byte{40, 128}, {41, 55}, {43, 9}, {44, 5}, {480, 1}, {481, 1}, {496, 2}, {498, 6},
                          {544, 1}, {552, 0x55}, {553, 0xAA}, {468, 0}, {450, 0}})
        EXPECT_EQ(static_cast<std::uint8_t>(file[b.offset]), b.value) << "offset " << b.offset;
    // The window table: a speed window on row D of each run page, the rest
    // of the 24 slots empty.
    EXPECT_EQ(file.substr(340, 48), std::string("\x02\xC8\x82\xC8", 4) + std::string(44, '\0'));
    EXPECT_EQ(file.substr(560), std::string(kEeFileSize - 560, '\0'));
    EXPECT_EQ(std::memcmp(eeImage.data(), file.data(), kEeImageSize), 0);
}

TEST_F(EepromTest, EightCharacterPartNumberPacksOneDigitThenBcd)
{
    ASSERT_EQ(MfgInfoRepair("ZT50718", "ABCDEFG123456", 0x03050000, 1, 0, 1), 0u);
    EeInit();
    EXPECT_EQ(File().substr(0, 9), std::string("ZT\x05\x07\x18" "C\x12\x34\x56", 9));
}

// One damaged image per row: what formatting keeps and what it resets.
TEST_F(EepromTest, DamagedImageKeepsOnlyTheSurvivingBytes)
{
    struct Case {
        const char* name;
        std::uint8_t address;
        std::size_t length;  // of the file written
        bool groupKept;
    };
    const Case cases[] = {
        {"valid address 130", 130, kEeFileSize, true},
        {"address 127", 127, kEeFileSize, false},
        {"address 132", 132, kEeFileSize, false},
        {"over-long file", 131, 4096, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string image(c.length, '\x33');
        image[40] = static_cast<char>(c.address);
        image[404] = 31;  // region above 30
        image[405] = 0;
        image[552] = 0x55;
        image[553] = 0x00;  // wrong signature
        WriteFileBytes(m_file, image);
        EeInit();
        const std::string file = File();
        ASSERT_EQ(file.size(), kEeFileSize);
        for (std::size_t offset : {9u, 35u, 96u, 215u, 520u, 539u, 408u, 423u, 443u, 489u, 490u, 491u})
            EXPECT_EQ(file[offset], '\x33') << "offset " << offset;
        for (std::size_t offset : {36u, 62u, 95u, 216u, 388u, 488u, 540u, 555u, 559u})
            EXPECT_EQ(file[offset], '\0') << "offset " << offset;
        EXPECT_EQ(U16(file, 404), 1u);
        EXPECT_EQ(U16(file, 406), 1u);
        const std::string group = {file[40], file[41], file[43], file[44]};
        if (c.groupKept)
            EXPECT_EQ(group, std::string({static_cast<char>(c.address), '\x33', '\x33', '\x33'}));
        else
            EXPECT_EQ(group, std::string("\x80\x37\x09\x05", 4));
        EXPECT_EQ(file.substr(552, 2), "\x55\xAA");
    }
}

TEST_F(EepromTest, ShortFileCountsAsDamagedEvenWithASignature)
{
    std::string image(554, '\x33');
    image[552] = 0x55;
    image[553] = static_cast<char>(0xAA);
    WriteFileBytes(m_file, image);
    EeInit();
    const std::string file = File();
    ASSERT_EQ(file.size(), kEeFileSize);
    EXPECT_EQ(file[100], '\0');  // nothing of a short file survives
    EXPECT_EQ(U32(file, 436), 457200u);
}

TEST_F(EepromTest, ValidImageIsLoadedUnchanged)
{
    std::string image(kEeFileSize, '\x21');
    image[552] = 0x55;
    image[553] = static_cast<char>(0xAA);
    WriteFileBytes(m_file, image);
    EeInit();
    EXPECT_EQ(File(), image);
    EXPECT_EQ(eeImage[100], 0x21);
}

TEST_F(EepromTest, MarksOutsideTheImageAreRefusedAndNothingIsWritten)
{
    EeInit();
    testsupport::OutputCapture out;
    EXPECT_FALSE(EeMarkDirty(550, 11));
    EXPECT_FALSE(EeMarkDirty(560, 1));
    EXPECT_FALSE(EeMarkDirty(1, static_cast<std::size_t>(-1)));
    EXPECT_FALSE(EeIsMarked());
    EXPECT_NE(out.Text().find("KXD4E: ERROR - EEPROM mark outside the image"), std::string::npos);

    eeImage[559] = 0x42;
    EXPECT_TRUE(EeMarkDirty(559, 1));
    EXPECT_FALSE(EeFlush());
    const std::string file = File();
    EXPECT_EQ(file.size(), kEeFileSize);
    EXPECT_EQ(file[559], '\x42');
    EXPECT_FALSE(EeFlush());  // nothing marked
}

TEST_F(EepromTest, FailedWriteIsLoggedOnceAndNotRepeatedByItself)
{
    EeSetPath((m_dir.Path() / "missing" / "KXD4EEPROM.dat").string().c_str());
    testsupport::OutputCapture out;
    ASSERT_TRUE(EeMarkDirty(0, 1));
    EXPECT_TRUE(EeFlush());
    EXPECT_FALSE(EeFlush());
    ASSERT_TRUE(EeMarkDirty(0, 1));
    EXPECT_TRUE(EeFlush());
    const std::string text = out.Text();
    const std::string line = "KXD4E: ERROR - can't open '";
    ASSERT_NE(text.find(line), std::string::npos);
    EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos);
    EXPECT_EQ(EeBulkErase(), 1);
}

// Power cuts during the write of a changed image, at every byte the image
// file may hold of the new generation and at every step of its replacement:
// the next start loads the old image or the new one, each whole.
TEST_F(EepromTest, APowerCutWhileWritingLeavesTheOldImageOrTheNewOne)
{
    struct HookReset {
        ~HookReset() { EeSetWriteHookForTest({}); }
    } reset;
    std::string oldFile(kEeFileSize, '\0');
    for (std::size_t i = 0; i < kEeImageSize; ++i)
        oldFile[i] = static_cast<char>(i % 251);
    oldFile[552] = 0x55;
    oldFile[553] = static_cast<char>(0xAA);
    oldFile[700] = 0x17;  // beyond the image: kept as it is
    std::string newFile = oldFile;
    for (std::size_t i = 0; i < kEeImageSize; ++i)
        if (i != 552 && i != 553)
            newFile[i] = static_cast<char>(0xC0 ^ oldFile[i]);
    const auto image = [](const std::string& file) {
        return std::string(file.data(), kEeImageSize);
    };
    const auto loaded = [] {
        return std::string(reinterpret_cast<const char*>(eeImage.data()), kEeImageSize);
    };
    // The running emulator changes every byte of the image but the signature.
    const auto changeAndFlush = [&](const FSSafeWriteHook& hook) {
        WriteFileBytes(m_file, oldFile);
        EeInit();
        ASSERT_EQ(loaded(), image(oldFile));
        std::memcpy(eeImage.data(), newFile.data(), kEeImageSize);
        ASSERT_TRUE(EeMarkDirty(0, kEeImageSize));
        EeSetWriteHookForTest(hook);
        EeFlush();
        EeSetWriteHookForTest({});
        eeImage.fill(0);
    };

    int steps = 0;
    changeAndFlush([&steps](FSSafeWriteStep) { return ++steps, false; });
    EXPECT_EQ(File(), newFile);
    for (int stop = 1; stop <= steps; ++stop) {
        SCOPED_TRACE(stop);
        int calls = 0;
        changeAndFlush([&calls, stop](FSSafeWriteStep) { return ++calls == stop; });
        EeInit();
        EXPECT_TRUE(loaded() == image(oldFile) || loaded() == image(newFile));
        EXPECT_EQ(loaded() == image(newFile), stop == steps);
    }

    // Every byte boundary of the new generation's write: what a cut leaves
    // in the file being written never takes the image's place.
    const std::string temporary = m_file + ".tmp";
    for (std::size_t cut = 0; cut <= newFile.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteFileBytes(m_file, oldFile);
        WriteFileBytes(temporary, newFile.substr(0, cut));
        eeImage.fill(0);
        EeInit();
        ASSERT_EQ(loaded(), image(oldFile));
        ASSERT_EQ(File(), oldFile);
    }
}

}  // namespace
