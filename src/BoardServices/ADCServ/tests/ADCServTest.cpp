#include <gtest/gtest.h>

#include <string>

#include "ADCServ/ADCServ.hpp"
#include "Board/BoardSim.hpp"
#include "CANController/CANControllerService.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

// The real path: the ISO stack's controller driver reads the CAN controller
// stand-in's samples, which the simulated board sets.
class ADCServTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoardSimReset();
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        ADC_Init();
    }
    void TearDown() override
    {
        ADC_ClearTemperatureOverride();
        ADC_Exit();
        ISOShutdownStack();
        CANControllerSetControlsFail(false);
        CANControllerStop();
        BoardSimReset();
    }
};

std::int16_t Read(std::uint32_t id)
{
    std::int16_t value = 0;
    EXPECT_EQ(ADC_ReadInput(id, &value), 0u) << id;
    return value;
}

}  // namespace

TEST_F(ADCServTest, EveryInputIsScaledFromItsOwnChannel)
{
    // Each channel gets its own count, so a row wired to the wrong channel
    // shows. Expected values are the decimals of the table worked out by hand
    // (none lies within 0.03 of a whole hundredth).
    for (std::uint32_t channel = 0; channel < 15; ++channel)
        BoardSimSetRawAnalog(channel, BoardSimRawFromCounts(300 + 37 * channel));
    struct Case {
        std::uint32_t id;
        std::uint32_t channel;
        std::int16_t atCounts;    // 300 + 37 x channel
        std::int16_t atFullScale;  // 1023
    } cases[] = {
        {ADCIN_VCAN_HI, 0, 193, 659},         {ADCIN_VCAN_LO, 1, 217, 659},
        {ADCIN_ICAN_HI, 2, 241, 659},         {ADCIN_ICAN_LO, 3, 264, 659},
        {ADCIN_CCD_HI, 11, 1367, 1978},       {ADCIN_CCD_LO, 12, 1438, 1978},
        {ADCIN_PWR_UNSWITCHED, 8, 3062, 5227}, {ADCIN_PWR_SWITCHED, 9, 3209, 5187},
        {ADCIN_TEMPERATURE, 7, 13014, 27967}, {ADCIN_AUDIO, 10, 2484, 3793},
        {ADCIN_COMM_MODE, 4, 144, 329},       {ADCIN_CPOL, 5, 156, 329},
        {ADCIN_CPHASE, 6, 168, 329},
    };
    static_assert(sizeof cases / sizeof cases[0] == ADC_NUM_INPUTS);
    for (const Case& c : cases) {
        EXPECT_EQ(ADC_InputToChannel(c.id), c.channel) << c.id;
        EXPECT_EQ(Read(c.id), c.atCounts) << c.id;
    }
    for (const Case& c : cases) {
        // The low 6 bits of the sample are below the converter's resolution.
        BoardSimSetRawAnalog(c.channel, 0xFFFF);
        EXPECT_EQ(Read(c.id), c.atFullScale) << c.id;
    }
}

TEST_F(ADCServTest, EdgeReadings)
{
    BoardSimSetRawAnalog(7, 0);
    EXPECT_EQ(Read(ADCIN_TEMPERATURE), -5000);
    ADC_SetTemperatureOverride(-125);
    EXPECT_EQ(Read(ADCIN_TEMPERATURE), -1250);
    ADC_ClearTemperatureOverride();
    EXPECT_EQ(Read(ADCIN_TEMPERATURE), -5000);

    // Around the 5.00 V ignition threshold of the switched power.
    BoardSimSetRawAnalog(9, BoardSimRawFromCounts(98));
    EXPECT_EQ(Read(ADCIN_PWR_SWITCHED), 496);
    BoardSimSetRawAnalog(9, BoardSimRawFromCounts(99));
    EXPECT_EQ(Read(ADCIN_PWR_SWITCHED), 501);
}

TEST_F(ADCServTest, RefusesUnknownInputsAndReportsFailedReads)
{
    std::int16_t value = 0;
    for (std::uint32_t id : {4u, 5u, 12u, 22u, 0xFFFFFFFFu})
        EXPECT_EQ(ADC_ReadInput(id, &value), 2u) << id;
    EXPECT_EQ(ADC_ReadInput(ADCIN_VCAN_HI, nullptr), 2u);
    EXPECT_EQ(ADC_InputToChannel(4), ADC_INVALID_CHANNEL);

    EXPECT_TRUE(ADC_IsReady());
    CANControllerSetControlsFail(true);
    EXPECT_EQ(ADC_ReadInput(ADCIN_PWR_SWITCHED, &value), 1u);
    EXPECT_FALSE(ADC_IsReady());
    CANControllerSetControlsFail(false);

    ADC_Exit();
    EXPECT_EQ(ADC_ReadInput(ADCIN_VCAN_HI, &value), 1u);
    EXPECT_FALSE(ADC_IsReady());
}

TEST_F(ADCServTest, ShowListsTheRowsThatRead)
{
    testsupport::OutputCapture output;
    BoardSimSetRawAnalog(7, BoardSimRawFromCounts(233));
    // A row that cannot be read is left out.
    ADC_SetRawReader([](std::uint32_t channel, std::uint16_t* raw) {
        return channel != 10 && InfineonServGetRawADCInput(channel, raw) == 0;
    });
    ADC_SetTemperatureOverride(5000);  // beyond what 16 bits hold: kept at the limit
    ADC_Show();
    ADC_SetRawReader(nullptr);
    const std::string text = output.Text();
    // value x 0.01 printed under round-toward-zero, as every thread computes.
    EXPECT_EQ(text.rfind("New Temperature = 327.59 C\n", 0), 0u);
    EXPECT_NE(text.find("Current Analog Input values:\n  ADCIN_VCAN_HI: id=00, value=2.50 V\n"), std::string::npos);
    EXPECT_NE(text.find("  ADCIN_TEMPERATURE: id=08, value=327.59 C\n"), std::string::npos);
    EXPECT_NE(text.find("  ADCIN_CPHASE: id=12, value=0.00 V\n"), std::string::npos);
    EXPECT_EQ(text.find("ADCIN_AUDIO"), std::string::npos);
}
