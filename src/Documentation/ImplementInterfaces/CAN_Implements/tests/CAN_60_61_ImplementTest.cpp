/*
 * Exercises the shared controller base class through a minimal subclass, with frames built in
 * memory and sent frames caught by a recording function. A received frame passes the source check
 * and the expectation table, reaches a handler that updates the model, and ends in one processing
 * step that the subclass counts. Tests therefore tell a refused frame, which leaves the count
 * alone, from a dropped value, which is logged but still runs the step. The log and the sent
 * frames are shared by all tests and are reset before each.
 */
#include "CAN_Implements/CAN_60_61_Implement.hpp"

#include "CAN_Messages/CAN_MessageBase.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "TestSupport/HistoryText.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <iomanip>
#include <vector>

namespace {

using Payload = std::array<std::uint8_t, 8>;

// Lives outside the fixture because the sender is installed as a plain function, which has no
// fixture object to write to.
std::vector<CAN_MessageBase> g_sent;
bool Record(const CAN_MessageBase& message)
{
    g_sent.push_back(message);
    return true;
}

// The smallest family: it admits what its table says, counts the steps the
// dispatcher runs and keeps the structures it is handed.
class TestController : public CAN_60_61_Implement {
public:
    // Frames from any other source address are ignored, so tests that play another controller
    // change this first.
    TestController() { ControllerAddress = CAN_ADDRESS_SPRAYER; }
    std::span<const std::uint16_t> GetExpectedMessageTable() const override { return Table; }
    void HANDLER_CAN61Type2(const CAN_MessageBase&) override {}
    void HandleType11Structure(const Type11Sequence_T& sequence) override { Structures.push_back(sequence); }
    std::string GetUnitDomainId(std::int32_t) const override { return DisplayUnit; }
    void RestartConfiguration() override {}
    void ProcessCurrentState() override { ++Steps; }

    // A single word is enough for every step, because the last word goes on applying once
    // ConfigStep has passed the end of the table.
    std::vector<std::uint16_t> Table{EXPECT_ANY};
    std::string DisplayUnit = "l1ha-1";
    std::vector<Type11Sequence_T> Structures;
    int Steps = 0;
};

// Builds a received frame addressed to the display. All eight bytes are copied whatever the length
// says, so a test can announce a frame shorter than its data.
CAN_MessageBase Frame(std::uint8_t source, Payload bytes, std::uint8_t length = 8)
{
    ImplementCANMessage record{};
    record.Header.MessageType = MT_IMPLEMENT_CAN_MESSAGE;
    record.Header.MessageLength = sizeof record;
    record.SourceAddress = source;
    record.PDUFormat = 0xEF;
    record.PDUSpecific = CAN_ADDRESS_DISPLAY;
    record.PGN = 0xEF00;
    record.DataLength = length;
    std::memcpy(record.Data, bytes.data(), 8);
    return CAN_MessageBase(record);
}

class CAN_60_61_ImplementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ImplementInterfacesLog().ResetAndStart();
        g_sent.clear();
        // Must be undone in TearDown(), or the recorder would stay installed after the test.
        CAN_ImplementSetSender(&Record);
    }
    void TearDown() override { CAN_ImplementSetSender(nullptr); }

    void Receive(Payload bytes, std::uint8_t source = CAN_ADDRESS_SPRAYER)
    {
        CAN_MessageBase frame = Frame(source, bytes);
        controller.HandleCANMessage(&frame);
    }
    // One sprayer-like meter with a target, measured and presentation
    // element in "ml1ha-1" and two sections.
    CAN_Meter* AddRateMeter(std::int32_t number)
    {
        CAN_Meter* meter = controller.AddMeter(number, 2, IMPLEMENT_BUS_CAN, 50, "ml1ha-1", 3);
        // Setting 0.0 with a unit fixes the source unit of each element, so the tests can compare
        // GetSourceValue() with the raw number of a frame.
        for (ImplementElement* e : {meter->CreateTargetElement(32000.0, 1.0), meter->CreateMeasuredElement(32000.0, 1.0),
                                    meter->CreatePresentationElement(32000.0, 1.0)})
            e->Value.SetValueWithUnitId(49, "ml1ha-1", 0.0);
        meter->AddSection();
        meter->AddSection();
        return meter;
    }
    std::string History() const { return testsupport::HistoryText(ImplementInterfacesLog()); }

    TestController controller;
};

} // namespace

// The high byte is the command, the low byte the type, and 0xFF in either place admits everything
// there. Zero is no wildcard: 0x0000 admits just command 0, type 0.
TEST_F(CAN_60_61_ImplementTest, ATableWordAdmitsItsCommandAndTypeOnly)
{
    struct Case {
        std::uint16_t word;
        std::uint8_t command;
        std::uint8_t type;
        bool admitted;
    };
    const Case cases[] = {
        {0x4BFF, 0x4B, 1, true},   {0x4BFF, 0x4B, 11, true},  {0x4BFF, 0x4B, 134, true}, {0x4BFF, 0x4F, 1, false},
        {0x4BFF, 0x4F, 0xFF, false}, {0xFF05, 0x4B, 5, true}, {0xFF05, 0x4F, 5, true},   {0xFF05, 0x4F, 4, false},
        {0x0000, 0x4B, 1, false},  {0x0000, 0x00, 0, true},   {0xFFFF, 0x4F, 20, true},  {0xFFFF, 0x12, 0x34, true},
        {0x4F06, 0x4F, 6, true},   {0x4F06, 0x4F, 5, false},  {0x4F06, 0x4B, 6, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAN_60_61_Implement::IsExpected(c.word, c.command, c.type), c.admitted)
            << std::hex << c.word << " " << int(c.command) << " " << int(c.type);
}

TEST_F(CAN_60_61_ImplementTest, OnlyAdmittedFramesOfTheControllerReachAHandlerAndTheStep)
{
    // At step 0 the first word admits nothing but command 0x4B, type 1. The three frames before
    // the accepted one are refused for their command and type, for their source, and for a length
    // of one byte.
    controller.Table = {0x4B01, 0xFFFF};
    Receive({0x4F, 0x08, 0x00, 0x01, 0, 0, 0, 0});
    EXPECT_EQ(controller.Steps, 0);
    Receive({0x4B, 0x01, 10, 0, 0, 0, 0, 0}, 0xC3);
    EXPECT_EQ(controller.Steps, 0);
    CAN_MessageBase shortFrame = Frame(CAN_ADDRESS_SPRAYER, {0x4B, 0, 0, 0, 0, 0, 0, 0}, 1);
    controller.HandleCANMessage(&shortFrame);
    EXPECT_EQ(controller.Steps, 0);

    Receive({0x4B, 0x01, 10, 0, 0, 0, 0, 0});
    EXPECT_EQ(controller.Steps, 1);
    // The base class handler of type 1 advanced the step; the test controller itself merely
    // counts.
    EXPECT_EQ(controller.ConfigStep, 1);
    // Past its last word the table keeps admitting what that word admits.
    controller.ConfigStep = 5;
    Receive({0x4F, 0x08, 0x00, 0x01, 0, 0, 0, 0});
    EXPECT_EQ(controller.Steps, 2);
    // With an empty table there is no last word to fall back on, so nothing is admitted.
    controller.Table.clear();
    Receive({0x4F, 0x08, 0x00, 0x01, 0, 0, 0, 0});
    EXPECT_EQ(controller.Steps, 2);
}

TEST_F(CAN_60_61_ImplementTest, ARateReachesOnlyAnElementOfAMeterThatExists)
{
    CAN_Meter* first = AddRateMeter(1);
    CAN_Meter* second = AddRateMeter(2);
    // Meter 2 loses its target element only; its measured element has to go on working further
    // down.
    second->TargetElement.reset();

    Receive({0x4F, 0x01, 1, 0x05, 0x00, 0x00, 0, 0});
    EXPECT_EQ(first->TargetElement->Value.GetSourceValue(), 5.0);
    ASSERT_NE(first->TargetElement->Value.GetTargetUnitOfMeasure(), nullptr);
    // The display unit is attached for showing and leaves the source value alone: 5 stays 5 in
    // ml1ha-1.
    EXPECT_EQ(first->TargetElement->Value.GetTargetUnitOfMeasure()->GetDomainId(), "l1ha-1");

    // Meter 3 of two, meter 2 without a target element, meter 0: ignored.
    Receive({0x4F, 0x01, 3, 0x07, 0x00, 0x00, 0, 0});
    Receive({0x4F, 0x01, 2, 0x07, 0x00, 0x00, 0, 0});
    Receive({0x4F, 0x01, 0, 0x07, 0x00, 0x00, 0, 0});
    EXPECT_EQ(first->TargetElement->Value.GetSourceValue(), 5.0);
    EXPECT_NE(History().find("ERROR - HANDLER_CAN60Type1 - meter number 0 dropped"), std::string::npos);

    // The 24-bit measured rate of meter 2.
    Receive({0x4F, 0x05, 2, 0x10, 0x27, 0x01, 0, 0});
    // Three bytes, lowest first: 0x10, 0x27, 0x01 make 0x012710 = 75536, which two bytes could not
    // hold.
    EXPECT_EQ(second->MeasuredElement->Value.GetSourceValue(), double(0x012710));
    // All five frames ran a step, including the three whose rate was dropped.
    EXPECT_EQ(controller.Steps, 5);
}

// The display unit is a text made for the call; the line naming it is read
// from the history long after.
TEST_F(CAN_60_61_ImplementTest, AUnitThatCannotBeShownIsNamedWhenTheHistoryIsRead)
{
    CAN_Meter* meter = AddRateMeter(1);
    controller.DisplayUnit = "no-such-unit-of-measure";
    Receive({0x4F, 0x01, 1, 0x05, 0x00, 0x00, 0, 0});
    // The rate is stored although its display unit is unknown.
    EXPECT_EQ(meter->TargetElement->Value.GetSourceValue(), 5.0);
    // Overwrites the text after the line was logged. A log that kept a pointer into the string
    // would now print question marks, or worse, instead of the unit.
    controller.DisplayUnit = std::string(64, '?');
    EXPECT_NE(History().find("ERROR - HANDLER_CAN60Type1 - value cannot be shown in no-such-unit-of-measure\n"),
              std::string::npos)
        << History();
}

TEST_F(CAN_60_61_ImplementTest, GroundSpeedCountsIn256thsOfAKilometrePerHour)
{
    struct Case {
        Payload frame;
        double kmh;
        double cm;
    };
    // Speed is the first pair of bytes, low byte first: 0x0100 = 256 gives 1 km/h and 0x0080 = 128
    // gives 0.5. The second pair is the distance in centimetres, 0x012C = 300. All ones count as
    // an ordinary value, 65535 / 256 = 255.99609375.
    const Case cases[] = {
        {{0x4F, 0x08, 0x00, 0x01, 0x2C, 0x01, 0, 0}, 1.0, 300.0},
        {{0x4F, 0x08, 0xFF, 0xFF, 0x00, 0x00, 0, 0}, 255.99609375, 0.0},
        {{0x4F, 0x08, 0x80, 0x00, 0xFF, 0xFF, 0, 0}, 0.5, 65535.0},
    };
    for (const Case& c : cases) {
        Receive(c.frame);
        double kmh = 0.0, cm = 0.0;
        ASSERT_EQ(controller.GroundSpeed.GetValueInUnit(&kmh, "km1hr-1"), 0u);
        ASSERT_EQ(controller.Distance.GetValueInUnit(&cm, "cm"), 0u);
        EXPECT_DOUBLE_EQ(kmh, c.kmh);
        EXPECT_DOUBLE_EQ(cm, c.cm);
    }
}

TEST_F(CAN_60_61_ImplementTest, APrescriptionGoesOutAsAWholeMapRateOfTheMeter)
{
    CAN_Meter* meter = AddRateMeter(1);
    controller.SendPrescriptionRate(meter, 12.9);
    ASSERT_EQ(g_sent.size(), 1u);
    EXPECT_EQ(g_sent[0].GetDestinationAddress(), CAN_ADDRESS_SPRAYER);
    EXPECT_EQ(g_sent[0].GetLength(), 8);
    // The fraction is cut off, not rounded: 12.9 goes out as 12, or 0x0C, in the lowest of the
    // three rate bytes.
    EXPECT_EQ(g_sent[0].GetPayload(), (Payload{0x4F, 0x07, 0x01, 0x0C, 0x00, 0x00, 0x03, 0xD2}));
}

// Whole rates that reach the meter's unit through a conversion stay whole;
// the rate field holds 24 bits.
TEST_F(CAN_60_61_ImplementTest, AConvertedWholeRateKeepsItsValueOnTheWire)
{
    CAN_Meter* meter = AddRateMeter(1);
    // Takes the rate through a real unit conversion, whose floating-point result may lie a hair
    // below the whole number. Cutting that off directly would send 19999 for 20 l1ha-1.
    const auto millilitres = [](double litresPerHectare) {
        VariableNumber n;
        double v = -1.0;
        EXPECT_EQ(n.SetValueWithUnitId(50, "l1ha-1", litresPerHectare), 0u);
        EXPECT_EQ(n.GetValueInUnit(&v, "ml1ha-1"), 0u);
        return v;
    };
    struct Case {
        double rate;
        std::uint32_t wire;
    };
    // 49999.5 must still give 49999, so simply rounding to the nearest number is no substitute.
    // Negative rates become 0, and rates too large stop at 2^24 - 1 = 16777215 instead of
    // wrapping.
    const Case cases[] = {
        {millilitres(20.0), 20000}, {millilitres(50.0), 50000}, {millilitres(80.0), 80000},
        {millilitres(30.0), 30000}, {49999.5, 49999},           {-3.0, 0},
        {2e7, 16777215},
    };
    for (const Case& c : cases) {
        g_sent.clear();
        controller.SendPrescriptionRate(meter, c.rate);
        ASSERT_EQ(g_sent.size(), 1u);
        const Payload p = g_sent[0].GetPayload();
        EXPECT_EQ(std::uint32_t(p[3] | p[4] << 8 | p[5] << 16), c.wire) << std::setprecision(17) << c.rate;
    }
}

TEST_F(CAN_60_61_ImplementTest, AMeterConfigurationConfiguresBeforeAndOnlyResizesAfter)
{
    CAN_Meter* meter = AddRateMeter(1);
    // Width 3000 mm, offset word 32128 - 1500 = 30628 (1500 mm to the left).
    Receive({0x4B, 0x04, 1, 0x21, 0xB8, 0x0B, 0xA4, 0x77});
    // The code byte 0x21 holds two codes, the first in its high half and the second in its low
    // half.
    EXPECT_EQ(meter->GetFirstCode(), 2);
    EXPECT_EQ(meter->GetSecondCode(), 1);
    EXPECT_EQ(meter->Sections[0]->Width.GetSourceValue(), 3000.0);
    EXPECT_EQ(meter->Sections[0]->Offsets.LateralOffset.GetSourceValue(), -1500.0);
    EXPECT_EQ(controller.ConfigStep, 1);

    controller.ConfigurationComplete();
    // Of this frame just the width is taken, 0x1770 = 6000. The codes 4 and 3 are ignored, and so
    // is the offset word 0, which would otherwise mean -32128 mm.
    Receive({0x4B, 0x04, 1, 0x43, 0x70, 0x17, 0x00, 0x00});
    EXPECT_EQ(meter->MeterWidth.GetSourceValue(), 6000.0);
    EXPECT_EQ(meter->GetFirstCode(), 2);
    EXPECT_EQ(meter->Sections[0]->Width.GetSourceValue(), 3000.0);
    EXPECT_EQ(meter->Sections[0]->Offsets.LateralOffset.GetSourceValue(), -1500.0);
}

// What a controller may send but the model cannot hold is dropped and
// logged; the configuration does not move on.
TEST_F(CAN_60_61_ImplementTest, ValuesOutsideTheModelAreDroppedWithALine)
{
    AddRateMeter(1);
    struct Case {
        Payload frame;
        const char* logged;
    };
    const Case cases[] = {
        {{0x4B, 0x03, 0x98, 0x3A, 0, 0, 0, 3}, "ERROR - HANDLER_CAN61Type3 - width unit 3 dropped"},
        {{0x4B, 0x06, 1, 0, 0, 0, 0, 0}, "ERROR - HANDLER_CAN61Type6 - map control value 0 dropped"},
        {{0x4B, 0x06, 1, 3, 0, 0, 0, 0}, "ERROR - HANDLER_CAN61Type6 - map control value 3 dropped"},
        {{0x4B, 0x04, 1, 0x21, 0xB8, 0x0B, 0xFF, 0xFF}, "ERROR - HANDLER_CAN61Type4 - offset word 65535 out of range"},
        {{0x4B, 0x04, 2, 0x21, 0xB8, 0x0B, 0, 0}, "ERROR - HANDLER_CAN61Type4 - no meter 2"},
    };
    // One controller serves all rows, so the step must still be 0 after every one of them. The log
    // grows along the way, which is why each row looks for a text of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        Receive(c.frame);
        EXPECT_EQ(controller.ConfigStep, 0);
        EXPECT_NE(History().find(c.logged), std::string::npos);
    }
}

TEST_F(CAN_60_61_ImplementTest, AnEleventhStructureInReceptionIsDropped)
{
    // Header frames of eleven structures (ids 1 to 11) that each announce two
    // data frames, from a controller that sends headers.
    controller.ControllerAddress = CAN_ADDRESS_ZKVR;
    // No data frames follow the headers, so each structure stays open and keeps its receiver. The
    // first ten ids fill them all, and id 11 finds none free.
    for (std::uint8_t id = 1; id <= 11; ++id)
        Receive({0x4F, 0x0B, id, 0, 2, 1, 0, 0}, CAN_ADDRESS_ZKVR);
    for (std::size_t n = 0; n < CAN_60_61_Implement::MAX_CONCURRENT_TYPE11; ++n)
        EXPECT_TRUE(controller.GetType11Receiver(n).IsActive());
    EXPECT_NE(History().find("ERROR - HandleCANMessage() - no free Type 11 receiver, frame from 0xC0 dropped"),
              std::string::npos);
    // No structure was completed, so none may have been handed over.
    EXPECT_TRUE(controller.Structures.empty());
}
