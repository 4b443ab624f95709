#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Board/Board.hpp"
#include "Board/BoardDevice.hpp"
#include "Board/BoardEvent.hpp"
#include "Board/BoardIoctl.hpp"
#include "Board/BoardRegistry.hpp"
#include "Board/BoardSim.hpp"
#include "CANController/CANControllerService.hpp"
#include "OSWrapper/HostFile.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/ReferenceCrc.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

// The block's check value: bit by bit from 0xFFFFFFFF, apart from the
// table-driven one the module uses.
std::uint32_t ReferenceCrc(const std::uint8_t* data, std::size_t size)
{
    return testsupport::ReferenceCrc32(data, size, 0xFFFFFFFFu);
}

std::uint32_t LeU32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool Nor(std::uint32_t code, std::uint32_t offset, void* buffer, std::uint32_t size)
{
    BoardDevice nrf;
    if (!nrf.Open("NRF1:"))
        return false;
    NorRequest request{offset, buffer, size};
    return nrf.IoControl(code, &request, sizeof request, nullptr, 0);
}

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(BoardInit(m_root.Path() / "sys")); }
    void TearDown() override { BoardRelease(); }
    std::filesystem::path Image() const { return m_root.Path() / "sys" / BOARD_NOR_IMAGE_NAME; }

    testsupport::TempDir m_root;
};

}  // namespace

TEST(BoardCrcReference, MatchesThePublishedCheckValue)
{
    // The published CRC-32 check value of "123456789" is 0xCBF43926 after the
    // final inversion.
    const char* text = "123456789";
    EXPECT_EQ(ReferenceCrc(reinterpret_cast<const std::uint8_t*>(text), 9), ~0xCBF43926u);
}

TEST_F(BoardTest, NewImageHoldsAValidFactoryBlockAndErasedFlash)
{
    const std::string bytes = testsupport::ReadFileBytes(Image());
    ASSERT_EQ(bytes.size(), BOARD_NOR_SIZE);
    const auto* image = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::uint8_t* mfg = image + 0x1C0000;
    EXPECT_EQ(LeU32(mfg), 1u);
    EXPECT_EQ(LeU32(mfg + 4), ReferenceCrc(mfg + 8, 8192 - 8));
    EXPECT_STREQ(reinterpret_cast<const char*>(mfg + 8), "ZT50718");
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(mfg + 28)), 13u);
    EXPECT_EQ(image[0], 0xFF);
    EXPECT_EQ(image[0x1C0000 + 8192], 0xFF);
    // The boot-loader configuration's operating-system record.
    EXPECT_EQ(image[0x1E0000 + 92], 6);
    EXPECT_EQ(image[0x1E0000 + 93], 0);
}

TEST_F(BoardTest, NorWritesClearBitsEraseSetsThemAndBothReachTheImage)
{
    std::uint8_t data[4] = {0xF0, 0x0F, 0x00, 0xAA};
    ASSERT_TRUE(Nor(IOCTL_NOR_WRITE, 0x1D0000, data, 4));
    std::uint8_t again[4] = {0x3C, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(Nor(IOCTL_NOR_WRITE, 0x1D0000, again, 4));
    std::uint8_t read[4] = {};
    ASSERT_TRUE(Nor(IOCTL_NOR_READ, 0x1D0000, read, 4));
    EXPECT_EQ(read[0], 0x30);  // 0xF0 & 0x3C
    EXPECT_EQ(read[1], 0x0F);
    EXPECT_EQ(read[3], 0xAA);

    // A second board start reads the same flash back from the image.
    BoardRelease();
    ASSERT_TRUE(BoardInit(m_root.Path() / "sys"));
    ASSERT_TRUE(Nor(IOCTL_NOR_READ, 0x1D0000, read, 4));
    EXPECT_EQ(read[0], 0x30);

    ASSERT_TRUE(Nor(IOCTL_NOR_ERASE, 0x1D0000, nullptr, BOARD_NOR_SECTOR_SIZE));
    ASSERT_TRUE(Nor(IOCTL_NOR_READ, 0x1D0000, read, 4));
    for (std::uint8_t b : read)
        EXPECT_EQ(b, 0xFF);
    EXPECT_EQ(static_cast<std::uint8_t>(testsupport::ReadFileBytes(Image())[0x1D0000]), 0xFF);
}

// A new image reaches the disk after the start has gone on; a board let go
// at once, or started again, still finds it whole and its flash usable.
TEST(BoardImage, ANewImageLetGoAtOnceIsWholeAtTheNextStart)
{
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        testsupport::TempDir root;
        ASSERT_TRUE(BoardInit(root.Path()));
        if (run % 2 != 0) {
            std::uint8_t zero[1] = {0};
            EXPECT_TRUE(Nor(IOCTL_NOR_WRITE, 0x1D0000, zero, 1));
        }
        BoardRelease();
        ASSERT_TRUE(BoardInit(root.Path()));
        std::uint8_t read[8] = {};
        ASSERT_TRUE(Nor(IOCTL_NOR_READ, 0x1C0008, read, 8));
        EXPECT_STREQ(reinterpret_cast<const char*>(read), "ZT50718");
        ASSERT_TRUE(Nor(IOCTL_NOR_READ, 0x1D0000, read, 1));
        EXPECT_EQ(read[0], run % 2 != 0 ? 0x00 : 0xFF);
        BoardRelease();
        EXPECT_EQ(std::filesystem::file_size(root.Path() / BOARD_NOR_IMAGE_NAME), BOARD_NOR_SIZE);
    }
}

TEST_F(BoardTest, NorRefusesRequestsOutsideTheDevice)
{
    std::vector<std::uint8_t> buffer(0x20000, 0);
    struct Case {
        std::uint32_t code;
        std::uint32_t offset;
        std::uint32_t size;
        bool withBuffer;
        bool accepted;
    } cases[] = {
        {IOCTL_NOR_READ, BOARD_NOR_SIZE - 2, 2, true, true},
        {IOCTL_NOR_READ, BOARD_NOR_SIZE - 1, 2, true, false},
        {IOCTL_NOR_READ, BOARD_NOR_SIZE, 1, true, false},
        {IOCTL_NOR_READ, 0xFFFFFFFFu, 2, true, false},  // offset + size wraps
        {IOCTL_NOR_READ, 0, 0, true, false},
        {IOCTL_NOR_READ, 0, 4, false, false},
        {IOCTL_NOR_WRITE, BOARD_NOR_SIZE - 1, 2, true, false},
        {IOCTL_NOR_WRITE, 0x1F0000, 4, false, false},
        {IOCTL_NOR_ERASE, 0x1F0000, BOARD_NOR_SECTOR_SIZE, false, true},
        {IOCTL_NOR_ERASE, 0x1F0001, BOARD_NOR_SECTOR_SIZE, false, false},
        {IOCTL_NOR_ERASE, 0x1F0000, 2 * BOARD_NOR_SECTOR_SIZE, false, false},
        {0x80002010, 0x1F0000, 4, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Nor(c.code, c.offset, c.withBuffer ? buffer.data() : nullptr, c.size), c.accepted)
            << std::hex << c.code << " 0x" << c.offset << " " << std::dec << c.size;
}

TEST_F(BoardTest, InjectedNorFaultsFailWithoutChangingTheFlash)
{
    std::uint8_t zero[2] = {0, 0};
    BoardSimFailNorWrites(1);
    EXPECT_FALSE(Nor(IOCTL_NOR_WRITE, 0x1D0000, zero, 2));
    std::uint8_t read[2] = {};
    ASSERT_TRUE(Nor(IOCTL_NOR_READ, 0x1D0000, read, 2));
    EXPECT_EQ(read[0], 0xFF);
    EXPECT_TRUE(Nor(IOCTL_NOR_WRITE, 0x1D0000, zero, 2));  // only the next write failed

    BoardSimFailNorErases(1);
    EXPECT_FALSE(Nor(IOCTL_NOR_ERASE, 0x1D0000, nullptr, BOARD_NOR_SECTOR_SIZE));
    ASSERT_TRUE(Nor(IOCTL_NOR_READ, 0x1D0000, read, 2));
    EXPECT_EQ(read[0], 0x00);

    ASSERT_TRUE(BoardSimCorruptNor(0x1C0010));
    ASSERT_TRUE(Nor(IOCTL_NOR_READ, 0x1C0010, read, 1));
    EXPECT_EQ(static_cast<std::uint8_t>(testsupport::ReadFileBytes(Image())[0x1C0010]), read[0]);
    EXPECT_EQ(read[0], 0xFF);  // a zero byte of the factory part-number field
    EXPECT_FALSE(BoardSimCorruptNor(BOARD_NOR_SIZE));

    BoardSimSetOpenFails("NRF1:", true);
    BoardDevice nrf;
    EXPECT_FALSE(nrf.Open("NRF1:"));
    BoardSimSetOpenFails("NRF1:", false);
    EXPECT_TRUE(nrf.Open("NRF1:"));
}

TEST(BoardImage, AFileOfAnotherSizeIsLeftAloneAndTheFlashIsAbsent)
{
    testsupport::TempDir root;
    testsupport::WriteFileBytes(root.Path() / BOARD_NOR_IMAGE_NAME, "not a flash image");
    EXPECT_FALSE(BoardInit(root.Path()));
    BoardDevice nrf;
    EXPECT_FALSE(nrf.Open("NRF1:"));
    EXPECT_EQ(testsupport::ReadFileBytes(root.Path() / BOARD_NOR_IMAGE_NAME), "not a flash image");
    BoardDevice pio;
    EXPECT_TRUE(pio.Open("PIO1:"));  // the other devices work all the same
    BoardRelease();
}

TEST_F(BoardTest, DigitalIoReadsTheImplementSwitchsInputWord)
{
    BoardDevice pio;
    ASSERT_TRUE(pio.Open("PIO1:"));
    std::uint32_t value = 7;
    ASSERT_TRUE(pio.IoControl(IOCTL_PIO_GET_INPUT, nullptr, 0, &value, 4));
    EXPECT_EQ(value, 0u);
    BoardSimSetPioInput(0x40);
    ASSERT_TRUE(pio.IoControl(IOCTL_PIO_GET_INPUT, nullptr, 0, &value, 4));
    EXPECT_EQ(value, 0x40u);
    EXPECT_FALSE(pio.IoControl(IOCTL_PIO_GET_INPUT, nullptr, 0, &value, 2));
}

TEST_F(BoardTest, ThePulseInputCountsAndTimesTheRadarsPulses)
{
    BoardDevice gpt;
    ASSERT_TRUE(gpt.Open("GPT1:"));
    std::uint32_t value = 7;
    const std::uint32_t one = 1, count = 300;
    ASSERT_TRUE(gpt.IoControl(IOCTL_GPT_CONFIGURE_A, &one, 4, nullptr, 0));
    EXPECT_FALSE(gpt.IoControl(IOCTL_GPT_CONFIGURE_B, nullptr, 0, nullptr, 0));  // its value is missing
    ASSERT_TRUE(gpt.IoControl(IOCTL_GPT_START_A, nullptr, 0, nullptr, 0));
    EXPECT_FALSE(gpt.IoControl(0x80002040, nullptr, 0, nullptr, 0));
    EXPECT_EQ(BoardSimGptTakeControls(),
              (std::vector<std::uint32_t>{IOCTL_GPT_CONFIGURE_A, IOCTL_GPT_CONFIGURE_B, IOCTL_GPT_START_A, 0x80002040}));

    BoardSimGptSetTiming(1000000, 2000);
    ASSERT_TRUE(gpt.IoControl(IOCTL_GPT_GET_CLOCK, nullptr, 0, &value, 4));
    EXPECT_EQ(value, 1000000u);
    ASSERT_TRUE(gpt.IoControl(IOCTL_GPT_GET_DIVISOR, nullptr, 0, &value, 4));
    EXPECT_EQ(value, 2000u);
    BoardSimGptSetPulseCount(15660);
    ASSERT_TRUE(gpt.IoControl(IOCTL_GPT_GET_COUNT, nullptr, 0, &value, 4));
    EXPECT_EQ(value, 15660u);
    ASSERT_TRUE(gpt.IoControl(IOCTL_GPT_SET_COUNT, &count, 4, nullptr, 0));
    EXPECT_EQ(BoardSimGptGetPulseCount(), 300u);

    BoardSimGptFailControl(IOCTL_GPT_GET_COUNT);
    EXPECT_FALSE(gpt.IoControl(IOCTL_GPT_GET_COUNT, nullptr, 0, &value, 4));
    BoardSimSetOpenFails("GPT1:", true);
    BoardDevice other;
    EXPECT_FALSE(other.Open("GPT1:"));
}

TEST_F(BoardTest, TheCcdBusHandsTheDisplaysOwnMessagesBackToItsReceivers)
{
    BoardDevice ccd;
    ASSERT_TRUE(ccd.Open("CCD1:"));
    std::uint32_t status = 0;
    EXPECT_FALSE(ccd.IoControl(IOCTL_CCD_STATUS, nullptr, 0, &status, 4)) << "no bus is wired at power-on";
    BoardSimCcdConnect();
    EXPECT_TRUE(ccd.IoControl(IOCTL_CCD_STATUS, nullptr, 0, &status, 4));

    const std::uint32_t id = 0xB6;
    ASSERT_TRUE(ccd.IoControl(IOCTL_CCD_ENABLE_ID, &id, 4, nullptr, 0));
    const std::uint8_t request[] = {0xB6, 0x02}, other[] = {0x96, 0x21, 0xC0};
    ASSERT_TRUE(ccd.Write(other, sizeof other));  // nobody listens to 0x96
    ASSERT_TRUE(ccd.Write(request, sizeof request));
    std::uint8_t buffer[30] = {};
    ASSERT_EQ(ccd.Read(buffer, sizeof buffer), 2);
    EXPECT_EQ(buffer[0], 0xB6);
    EXPECT_EQ(buffer[1], 0x02);
    std::uint32_t waiting = 9;
    ASSERT_TRUE(ccd.IoControl(IOCTL_CCD_COUNTER_3, nullptr, 0, &waiting, 4));
    EXPECT_EQ(waiting, 0u) << "nothing else to read";
    EXPECT_EQ(BoardSimCcdTakeSent().size(), 2u);
}

// The bus may stay quiet for hours: a read waits for the next message instead
// of giving up after a few milliseconds (a wake-up each time), and closing
// the handle from another thread, as the service's shutdown does, ends it.
TEST_F(BoardTest, ACcdReadWaitsForTheNextMessageUntilItsHandleCloses)
{
    BoardDevice ccd;
    ASSERT_TRUE(ccd.Open("CCD1:"));
    const std::uint32_t id = 0xB6;
    ASSERT_TRUE(ccd.IoControl(IOCTL_CCD_ENABLE_ID, &id, 4, nullptr, 0));
    std::atomic<int> reads{0};
    std::atomic<int> last{-2};
    std::thread reader([&] {
        std::uint8_t buffer[30];
        int n = 0;
        do {
            n = ccd.Read(buffer, sizeof buffer);
            last = n;
            ++reads;
        } while (n > 0);
    });
    // Ten times the longest wait a read ever made before giving up. On a
    // starved machine this may pass without the reader having run, never
    // fail with a read that waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(reads.load(), 0) << "a read came back with nothing to give";
    BoardSimCcdDeliver({0xB6, 0x05, 0x11});
    EXPECT_TRUE(testsupport::WaitFor([&] { return reads.load() >= 1; }));
    EXPECT_EQ(last.load(), 3);
    ccd.Close();
    EXPECT_TRUE(testsupport::WaitFor([&] { return reads.load() >= 2; })) << "the close ended the waiting read";
    EXPECT_EQ(last.load(), 0);
    if (reads.load() < 2)
        BoardSimCcdDeliver({0xB6, 0x00});  // lets the reader end all the same
    reader.join();
    std::uint8_t byte = 0;
    EXPECT_EQ(ccd.Read(&byte, 1), -1) << "a closed handle reads nothing";
}

TEST_F(BoardTest, DigitalIoReadsTheIgnitionActiveLowAndDrivesTheLedOutputs)
{
    BoardDevice pio;
    ASSERT_TRUE(pio.Open("PIO1:"));
    std::uint32_t value = 7;
    BoardSimSetIgnition(false);
    ASSERT_TRUE(pio.IoControl(IOCTL_PIO_GET_IGNITION, nullptr, 0, &value, 4));
    EXPECT_EQ(value, 1u);
    BoardSimSetIgnition(true);
    ASSERT_TRUE(pio.IoControl(IOCTL_PIO_GET_IGNITION, nullptr, 0, &value, 4));
    EXPECT_EQ(value, 0u);

    std::uint32_t one = 1, zero = 0, two = 2;
    ASSERT_TRUE(pio.IoControl(IOCTL_PIO_SET_OUTPUT_B, &one, 4, nullptr, 0));
    EXPECT_FALSE(BoardSimGetLedOutputs().a);
    EXPECT_TRUE(BoardSimGetLedOutputs().b);
    ASSERT_TRUE(pio.IoControl(IOCTL_PIO_SET_OUTPUT_A, &one, 4, nullptr, 0));
    ASSERT_TRUE(pio.IoControl(IOCTL_PIO_SET_OUTPUT_B, &zero, 4, nullptr, 0));
    EXPECT_TRUE(BoardSimGetLedOutputs().a);
    EXPECT_FALSE(BoardSimGetLedOutputs().b);
    EXPECT_FALSE(pio.IoControl(IOCTL_PIO_SET_OUTPUT_A, &two, 4, nullptr, 0));
    EXPECT_FALSE(pio.IoControl(IOCTL_PIO_SET_OUTPUT_A, nullptr, 0, nullptr, 0));
    EXPECT_EQ(BoardSimGetLedWriteCount(), 3u);
}

TEST_F(BoardTest, IgnitionSwitchAlsoSetsTheSwitchedPowerInputOfTheCoProcessor)
{
    // Read back as the program does: the raw-analogue control of the CAN
    // controller service.
    ASSERT_EQ(CANControllerStart(), 0u);
    auto raw = [](std::uint32_t channel) {
        CANDeviceHandle spi = CANDeviceOpen("SPI1:");
        std::uint32_t bytes = 0, error = 0;
        EXPECT_TRUE(CANDeviceIoControl(spi, CAN_IOCTL_GET_RAW_ADC, &channel, 4, nullptr, 0, &bytes, &error));
        CANDeviceClose(spi);
        return bytes;
    };
    BoardSimSetIgnition(false);
    EXPECT_EQ(raw(9), 0u);
    BoardSimSetIgnition(true);
    EXPECT_GT(raw(9) >> 6, 200u);  // well above 5 V at 0.0507 V per count
    BoardSimSetRawAnalog(3, 0x1234);
    EXPECT_EQ(raw(3), 0x1234u);
    BoardSimReset();
    EXPECT_EQ(raw(3), BoardSimRawFromCounts(388));
    CANControllerStop();
}

TEST_F(BoardTest, IgnitionControllerKeepsWakeSourcesAndALogItCanClear)
{
    BoardDevice ign;
    ASSERT_TRUE(ign.Open("IGN1:"));
    std::uint32_t mask = IGN_WAKE_SOURCE_IGNITION;
    ASSERT_TRUE(ign.IoControl(IOCTL_IGN_SET_WAKE_SOURCES, &mask, 4, nullptr, 0));
    EXPECT_EQ(BoardSimGetWakeSources(), IGN_WAKE_SOURCE_IGNITION);
    BoardSimSetIgnition(false);

    std::uint32_t size = 0;
    ASSERT_TRUE(ign.IoControl(IOCTL_IGN_READ_LOG, nullptr, 0, nullptr, 0, &size));
    ASSERT_GT(size, 0u);
    std::string log(size, '\0');
    std::uint32_t got = 0;
    ASSERT_TRUE(ign.IoControl(IOCTL_IGN_READ_LOG, nullptr, 0, log.data(), size, &got));
    EXPECT_EQ(got, size);
    EXPECT_EQ(log, "wake sources 0x00000002\nignition off\n");

    ASSERT_TRUE(ign.IoControl(IOCTL_IGN_CLEAR_LOG, nullptr, 0, nullptr, 0));
    ASSERT_TRUE(ign.IoControl(IOCTL_IGN_READ_LOG, nullptr, 0, nullptr, 0, &size));
    EXPECT_EQ(size, 0u);
}

TEST_F(BoardTest, SuspendLastsUntilAWakeSourceFires)
{
    BoardDevice ign;
    ASSERT_TRUE(ign.Open("IGN1:"));
    std::uint32_t mask = IGN_WAKE_SOURCE_IGNITION;
    ASSERT_TRUE(ign.IoControl(IOCTL_IGN_SET_WAKE_SOURCES, &mask, 4, nullptr, 0));
    BoardSimSetIgnition(false);

    std::uint32_t reason = 0;
    std::thread sleeper([&] { reason = BoardSuspendUntilWake(); });
    ASSERT_TRUE(testsupport::WaitFor([] { return BoardSimIsSuspended(); }));
    BoardSimSetIgnition(true);
    sleeper.join();
    EXPECT_EQ(reason, IGN_WAKE_REASON_IGNITION);
    std::uint32_t stored = 0;
    ASSERT_TRUE(ign.IoControl(IOCTL_IGN_GET_WAKE_REASON, nullptr, 0, &stored, 4));
    EXPECT_EQ(stored, IGN_WAKE_REASON_IGNITION);

    // Without the ignition among the wake sources, only a forced wake ends it.
    mask = 0;
    ASSERT_TRUE(ign.IoControl(IOCTL_IGN_SET_WAKE_SOURCES, &mask, 4, nullptr, 0));
    std::thread second([&] { reason = BoardSuspendUntilWake(); });
    ASSERT_TRUE(testsupport::WaitFor([] { return BoardSimIsSuspended(); }));
    BoardSimWake(IGN_WAKE_REASON_POWER_OFF);
    second.join();
    EXPECT_EQ(reason, IGN_WAKE_REASON_POWER_OFF);
}

TEST_F(BoardTest, BacklightTakesPowerStatesAndItsLevelFromTheRegistryOnTheEvent)
{
    BoardDevice bkl;
    ASSERT_TRUE(bkl.Open("BKL1:"));
    std::uint32_t d4 = DEVICE_POWER_D4, d0 = DEVICE_POWER_D0, bad = 5;
    ASSERT_TRUE(bkl.IoControl(IOCTL_POWER_SET, &d4, 4, nullptr, 0));
    EXPECT_EQ(BoardSimGetBacklight().powerState, DEVICE_POWER_D4);
    ASSERT_TRUE(bkl.IoControl(IOCTL_POWER_SET, &d0, 4, nullptr, 0));
    EXPECT_EQ(BoardSimGetBacklight().powerState, DEVICE_POWER_D0);
    EXPECT_FALSE(bkl.IoControl(IOCTL_POWER_SET, &bad, 4, nullptr, 0));
    EXPECT_EQ(BoardSimGetBacklight().powerSets, 2u);

    ASSERT_TRUE(BoardRegSetDword("ControlPanel\\BackLight", "ACBacklightLevel", 153));
    EXPECT_EQ(BoardSimGetBacklight().level, 0u);  // the driver reads it only on the event
    BoardEvent event;
    ASSERT_TRUE(event.Create("BackLightLevelChangeEvent"));
    ASSERT_TRUE(event.Set());
    EXPECT_EQ(BoardSimGetBacklight().level, 153u);
}

// The panel a window shows: the stored level until the driver is told one,
// dark while the power is off, and every change passed on to the observer.
TEST_F(BoardTest, ThePanelLightFollowsTheBacklightsPowerAndLevel)
{
    ASSERT_TRUE(BoardRegSetDword("ControlPanel\\BackLight", "ACBacklightLevel", 200));
    EXPECT_TRUE(BoardGetPanelLight().on);
    EXPECT_EQ(BoardGetPanelLight().level, 200u) << "the level kept from the last run";

    std::vector<std::pair<bool, std::uint32_t>> seen;
    BoardSetPanelObserver([&](BoardPanelLight light) { seen.emplace_back(light.on, light.level); });
    BoardDevice bkl;
    ASSERT_TRUE(bkl.Open("BKL1:"));
    std::uint32_t d4 = DEVICE_POWER_D4, d0 = DEVICE_POWER_D0;
    ASSERT_TRUE(bkl.IoControl(IOCTL_POWER_SET, &d4, 4, nullptr, 0));
    EXPECT_FALSE(BoardGetPanelLight().on);
    ASSERT_TRUE(BoardRegSetDword("ControlPanel\\BackLight", "ACBacklightLevel", 63));
    BoardEvent event;
    ASSERT_TRUE(event.Create("BackLightLevelChangeEvent"));
    ASSERT_TRUE(event.Set());
    ASSERT_TRUE(bkl.IoControl(IOCTL_POWER_SET, &d0, 4, nullptr, 0));
    BoardSetPanelObserver(nullptr);
    ASSERT_TRUE(bkl.IoControl(IOCTL_POWER_SET, &d4, 4, nullptr, 0));
    EXPECT_EQ(seen, (std::vector<std::pair<bool, std::uint32_t>>{{false, 200}, {false, 63}, {true, 63}}));
}

TEST_F(BoardTest, RegistryValuesSurviveARestartAndIgnoreCaseOfNames)
{
    ASSERT_TRUE(BoardRegSetDword("ControlPanel\\BackLight", "ACBacklightLevel", 0xFF));
    ASSERT_TRUE(BoardRegSetDword("ControlPanel\\BackLight", "BattBacklightLevel", 7));
    ASSERT_TRUE(BoardRegSetDword("controlpanel\\backlight", "acbacklightlevel", 0x80));
    EXPECT_EQ(testsupport::ReadFileBytes(m_root.Path() / "sys" / BOARD_REGISTRY_FILE_NAME),
              "[ControlPanel\\BackLight]\nACBacklightLevel=dword:00000080\nBattBacklightLevel=dword:00000007\n");

    BoardRelease();
    ASSERT_TRUE(BoardInit(m_root.Path() / "sys"));
    std::uint32_t value = 0;
    ASSERT_TRUE(BoardRegQueryDword("CONTROLPANEL\\BACKLIGHT", "ACBacklightLevel", &value));
    EXPECT_EQ(value, 0x80u);
    EXPECT_FALSE(BoardRegQueryDword("ControlPanel\\BackLight", "Missing", &value));
    EXPECT_FALSE(BoardRegSetDword("ControlPanel\\BackLight", "Bad=Name", 1));
}

// The backlight writes both of its levels at every step of a ramp: they go
// to the file together, and a list with one bad name stores none of them.
TEST_F(BoardTest, SeveralValuesOfAKeyAreStoredTogetherOrNotAtAll)
{
    const std::filesystem::path file = m_root.Path() / "sys" / BOARD_REGISTRY_FILE_NAME;
    ASSERT_TRUE(
        BoardRegSetDwords("ControlPanel\\BackLight", {{"ACBacklightLevel", 0x10}, {"BattBacklightLevel", 0x20}}));
    EXPECT_EQ(testsupport::ReadFileBytes(file),
              "[ControlPanel\\BackLight]\nACBacklightLevel=dword:00000010\nBattBacklightLevel=dword:00000020\n");
    ASSERT_TRUE(BoardRegSetDwords("controlpanel\\backlight", {{"battbacklightlevel", 0x30}, {"Other", 1}}));
    EXPECT_EQ(testsupport::ReadFileBytes(file), "[ControlPanel\\BackLight]\nACBacklightLevel=dword:00000010\n"
                                                "BattBacklightLevel=dword:00000030\nOther=dword:00000001\n");

    EXPECT_FALSE(BoardRegSetDwords("ControlPanel\\BackLight", {{"ACBacklightLevel", 0x40}, {"Bad=Name", 1}}));
    EXPECT_FALSE(BoardRegSetDwords("ControlPanel\\BackLight", {{"ACBacklightLevel", 0x40}, {"", 1}}));
    EXPECT_FALSE(BoardRegSetDwords("Bad]Key", {{"ACBacklightLevel", 0x40}}));
    std::uint32_t value = 0;
    ASSERT_TRUE(BoardRegQueryDword("ControlPanel\\BackLight", "ACBacklightLevel", &value));
    EXPECT_EQ(value, 0x10u);
    EXPECT_EQ(testsupport::ReadFileBytes(file), "[ControlPanel\\BackLight]\nACBacklightLevel=dword:00000010\n"
                                                "BattBacklightLevel=dword:00000030\nOther=dword:00000001\n");
}

TEST(BoardRegistryFile, DamagedLinesAreSkippedAndGoodOnesKept)
{
    testsupport::TempDir root;
    testsupport::WriteFileBytes(root.Path() / BOARD_REGISTRY_FILE_NAME,
                                "stray=dword:1\n[ControlPanel\\BackLight]\nACBacklightLevel=dword:zz\n"
                                "BattBacklightLevel=dword:0000002a\nOther=text\n");
    BoardInit(root.Path());
    std::uint32_t value = 0;
    EXPECT_FALSE(BoardRegQueryDword("ControlPanel\\BackLight", "ACBacklightLevel", &value));
    ASSERT_TRUE(BoardRegQueryDword("ControlPanel\\BackLight", "BattBacklightLevel", &value));
    EXPECT_EQ(value, 42u);
    BoardRelease();
}

// A write a power cut stopped may leave the file empty or cut anywhere: it
// reads as no file, never as half a value, and the next set writes it afresh.
// Whole lines before a cut at a line end are whole values and stay.
TEST(BoardRegistryFile, AnEmptyOrCutFileReadsAsNoFileAndIsWrittenAfresh)
{
    const std::string whole =
        "[ControlPanel\\BackLight]\nACBacklightLevel=dword:00000080\nBattBacklightLevel=dword:00000007\n";
    const std::size_t firstLineEnd = whole.find('\n') + 1;
    const std::size_t secondLineEnd = whole.find('\n', firstLineEnd) + 1;
    struct Case {
        std::string bytes;
        bool acKept;
    };
    const Case cases[] = {
        {"", false},
        {whole.substr(0, 1), false},
        {whole.substr(0, firstLineEnd - 1), false},
        {whole.substr(0, firstLineEnd + 20), false},
        {whole.substr(0, secondLineEnd - 3), false},  // 0x80 would read as 0x00
        {whole.substr(0, secondLineEnd), true},
        {whole.substr(0, whole.size() - 2), false},  // 0x07 would read as 0x00
        {whole.substr(0, whole.size() - 1), false},
        {whole.substr(0, secondLineEnd) + std::string(20, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file of " + std::to_string(c.bytes.size()) + " bytes");
        testsupport::TempDir root;
        const std::filesystem::path file = root.Path() / BOARD_REGISTRY_FILE_NAME;
        testsupport::WriteFileBytes(file, c.bytes);
        ASSERT_TRUE(BoardInit(root.Path()));
        std::uint32_t value = 0;
        EXPECT_EQ(BoardRegQueryDword("ControlPanel\\BackLight", "ACBacklightLevel", &value), c.acKept);
        if (c.acKept) {
            EXPECT_EQ(value, 0x80u);
        }
        EXPECT_FALSE(BoardRegQueryDword("ControlPanel\\BackLight", "BattBacklightLevel", &value));

        ASSERT_TRUE(BoardRegSetDword("ControlPanel\\BackLight", "BattBacklightLevel", 9));
        BoardRelease();
        ASSERT_TRUE(BoardInit(root.Path()));
        ASSERT_TRUE(BoardRegQueryDword("ControlPanel\\BackLight", "BattBacklightLevel", &value));
        EXPECT_EQ(value, 9u);
        EXPECT_EQ(testsupport::ReadFileBytes(file).back(), '\n');
        BoardRelease();
    }
}

// Only a file the start made holds nothing but what the start set, until the
// start ends: those writes do not wait for the storage, every other does.
TEST(BoardRegistryFile, OnlyAFileTheStartMadeIsWrittenWithoutAFlushUntilTheStartEnds)
{
    struct Case {
        const char* what;
        bool fileStood;
        bool startOpen;
        bool flushed;
    };
    const Case cases[] = {
        {"made by the start", false, true, false},
        {"stood before the start", true, true, true},
        {"made after the start", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir root;
        if (c.fileStood)
            testsupport::WriteFileBytes(root.Path() / BOARD_REGISTRY_FILE_NAME, "[Other]\nKept=dword:00000001\n");
        ASSERT_TRUE(BoardInit(root.Path()));
        if (c.startOpen)
            HostStartWritesOpen();
        for (std::uint32_t level : {10u, 20u, 30u}) {
            const std::uint64_t before = HostSyncCount();
            ASSERT_TRUE(BoardRegSetDwords("ControlPanel\\BackLight",
                                          {{"ACBacklightLevel", level}, {"BattBacklightLevel", level}}));
            EXPECT_EQ(HostSyncCount() > before, c.flushed) << level;
        }
        // The start's end makes every later write wait for the storage.
        HostStartWritesClose();
        const std::uint64_t before = HostSyncCount();
        ASSERT_TRUE(BoardRegSetDword("ControlPanel\\BackLight", "ACBacklightLevel", 40));
        EXPECT_GT(HostSyncCount(), before);
        BoardRelease();
        ASSERT_TRUE(BoardInit(root.Path()));
        std::uint32_t value = 0;
        ASSERT_TRUE(BoardRegQueryDword("ControlPanel\\BackLight", "ACBacklightLevel", &value));
        EXPECT_EQ(value, 40u);
        EXPECT_EQ(BoardRegQueryDword("Other", "Kept", &value), c.fileStood);
        BoardRelease();
    }
}

// Setters write the file outside the values' lock: whichever write comes
// last still holds every value set before it.
TEST(BoardRegistryFile, WritesFromSeveralThreadsLeaveTheLatestValuesInTheFile)
{
    testsupport::TempDir root;
    ASSERT_TRUE(BoardInit(root.Path()));
    std::vector<std::thread> setters;
    for (std::uint32_t t = 0; t < 4; ++t)
        setters.emplace_back([t] {
            const std::string name = "Level" + std::to_string(t);
            for (std::uint32_t i = 1; i <= 25; ++i)
                BoardRegSetDword("Threads", name, t * 100 + i);
        });
    for (std::thread& setter : setters)
        setter.join();
    BoardRelease();
    ASSERT_TRUE(BoardInit(root.Path()));
    for (std::uint32_t t = 0; t < 4; ++t) {
        std::uint32_t value = 0;
        ASSERT_TRUE(BoardRegQueryDword("Threads", "Level" + std::to_string(t), &value));
        EXPECT_EQ(value, t * 100 + 25);
    }
    BoardRelease();
}
