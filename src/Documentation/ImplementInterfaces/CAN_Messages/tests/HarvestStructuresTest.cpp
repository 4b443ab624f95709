#include "CAN_Messages/CAN_60Type9_MassflowMoisture_T.hpp"
#include "CAN_Messages/CAN_61Type10_HarvestingUnits_T.hpp"
#include "CAN_Messages/CAN_61Type8_SelectedCrop_T.hpp"
#include "CAN_Messages/CAN_61Type9_PossibleCrops_T.hpp"
#include "CAN_Messages/T11_ID0x01_HarvestCalibrationConfig_T.hpp"
#include "CAN_Messages/T11_ID0x03_HarvestSetup_T.hpp"
#include "CAN_Messages/T11_ID0x04_HarvestHeaderConfig_T.hpp"
#include "CAN_Messages/T11_ID0x08_HarvestMinMax_T.hpp"
#include "CAN_Messages/T11_ID0x09_HarvestDisableStatus_T.hpp"
#include "CAN_Messages/T11_ID0x0A_HarvestAccumulation_T.hpp"
#include "CAN_Messages/T11_ID0x0B_HarvestRecordingStatus_T.hpp"
#include "Frames.hpp"
#include "Structures.hpp"
#include "TestSupport/AssertionRecorder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint8_t kMonitor = CAN_ADDRESS_HARVEST_MONITOR;

ByteVector FrameBytes(const Type11Sequence_T& sequence, std::uint8_t slot)
{
    return Bytes(sequence.GetFrame(slot));
}

TEST(HarvestStructures, AreBuiltWithTheirSetIdFramesAndVersion)
{
    struct Case {
        const char* name;
        Type11Sequence_T sequence;
        std::uint8_t command;
        std::uint8_t id;
        std::uint8_t frames;
        std::uint8_t version;
    };
    const Case cases[] = {
        {"calibration", T11_ID0x01_HarvestCalibrationConfig_T(kMonitor).GetSequence(), 0x4B, 1, 32, 1},
        {"setup", T11_ID0x03_HarvestSetup_T(kMonitor).GetSequence(), 0x4B, 3, 5, 1},
        {"header", T11_ID0x04_HarvestHeaderConfig_T(kMonitor).GetSequence(), 0x4B, 4, 5, 1},
        {"min/max", T11_ID0x08_HarvestMinMax_T(kMonitor).GetSequence(), 0x4F, 8, 8, 1},
        {"disable", T11_ID0x09_HarvestDisableStatus_T(kMonitor).GetSequence(), 0x4B, 9, 3, 1},
        {"accumulation 1", T11_ID0x0A_HarvestAccumulation_T(kMonitor, 1).GetSequence(), 0x4F, 10, 23, 1},
        {"accumulation 131", T11_ID0x0A_HarvestAccumulation_T(kMonitor, 131).GetSequence(), 0x4F, 10, 35, 131},
        {"recording", T11_ID0x0B_HarvestRecordingStatus_T(kMonitor).GetSequence(), 0x4B, 11, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Type11Sequence_T& s = c.sequence;
        ASSERT_TRUE(s.IsActive());
        EXPECT_EQ(s.GetFrameCount(), c.frames);
        EXPECT_EQ(s.GetDataLength(), 4u * (c.frames - 2));
        EXPECT_EQ(FrameBytes(s, 0), (ByteVector{c.command, 11, c.id, 0, std::uint8_t(c.frames - 2)}));
        EXPECT_EQ(s.GetFrame(0).GetDestinationAddress(), kMonitor);
        EXPECT_EQ(s.GetFrame(0).GetPGN(), 0xEF00u);
        EXPECT_EQ(FrameBytes(s, 1), (ByteVector{c.command, 11, c.id, 1, c.id, c.version, 0, 0}));
        EXPECT_EQ(s.GetFrame(c.frames - 1).GetByte(CAN_DATA_3), 255) << "closing frame";
    }
}

TEST(HarvestStructures, SetupGoesOutAsTheControllerReadsIt)
{
    T11_ID0x03_HarvestSetup_T setup(kMonitor);
    setup.SetCropCode(4);
    setup.SetCropWeight(560);
    setup.SetMoisture(150);
    Type11Sequence_T& s = setup.GetSequence();
    s.ComputeChecksum();
    EXPECT_EQ(FrameBytes(s, 1), (ByteVector{0x4B, 11, 3, 1, 3, 1, 4, 0}));
    EXPECT_EQ(FrameBytes(s, 2), (ByteVector{0x4B, 11, 3, 2, 0, 0, 0, 0}));
    EXPECT_EQ(FrameBytes(s, 3), (ByteVector{0x4B, 11, 3, 3, 0x30, 0x02, 150, 0}));
    EXPECT_EQ(FrameBytes(s, 4), (ByteVector{0x4B, 11, 3, 255, 208, 0, 0, 0}));

    // What the controller sends back reads the same, through the receive path.
    const T11_ID0x03_HarvestSetup_T received(Received(kMonitor, 0x4B, 3, DataBytes(s)));
    EXPECT_TRUE(received.IsValid());
    EXPECT_EQ(received.GetCropCode(), 4);
    EXPECT_EQ(received.GetCropWeight(), 560);
    EXPECT_EQ(received.GetMoisture(), 150);
}

TEST(HarvestStructures, HeaderConfigurationReadsWidthAndWritesTheTypeAsSixteenBits)
{
    const T11_ID0x04_HarvestHeaderConfig_T header(
        Received(kMonitor, 0x4B, 4, {4, 1, 1, 0, 0x23, 0x88, 0xFA, 0x02, 0xAA, 0xBB, 0xCC, 0xDD}));
    ASSERT_TRUE(header.IsValid());
    EXPECT_EQ(header.GetHeaderType(), 1);
    EXPECT_EQ(header.GetHeaderWidth(), 34851);
    EXPECT_EQ(header.GetRowSpacing(), 762);
    EXPECT_EQ(header.GetReserved8(), 0xBBAA);
    EXPECT_EQ(header.GetReserved10(), 0xDDCC);

    T11_ID0x04_HarvestHeaderConfig_T sent(Received(kMonitor, 0x4B, 4, {4, 1, 0, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0}));
    sent.SetHeaderType(2);
    sent.SetHeaderWidth(9144);
    sent.SetRowSpacing(762);
    EXPECT_EQ(DataBytes(sent.GetSequence()), (ByteVector{4, 1, 2, 0, 0xB8, 0x23, 0xFA, 0x02, 0, 0, 0, 0}));
}

TEST(HarvestStructures, MinMaxValuesByCode)
{
    struct Case {
        std::uint32_t code;
        std::uint32_t value;
        ByteVector bytes; // data bytes 2-21 after writing value alone
    };
    const Case cases[] = {
        {14, 0xBEEF, {0xEF, 0xBE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {15, 0x1234, {0, 0, 0x34, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {10, 4096, {0, 0, 0, 0, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {11, 0x01020304, {0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {12, 0xA0B0C0D0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xD0, 0xC0, 0xB0, 0xA0, 0, 0, 0, 0}},
        {13, 7, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        T11_ID0x08_HarvestMinMax_T minMax(kMonitor);
        minMax.SetMinMaxValue(c.code, c.value);
        const ByteVector data = DataBytes(minMax.GetSequence());
        EXPECT_EQ(ByteVector(data.begin() + 2, data.begin() + 22), c.bytes);
        EXPECT_EQ(ByteVector(data.begin() + 22, data.end()), (ByteVector{0, 0}));

        ByteVector received{8, 1};
        received.insert(received.end(), c.bytes.begin(), c.bytes.end());
        const T11_ID0x08_HarvestMinMax_T fromController(Received(kMonitor, 0x4F, 8, received));
        EXPECT_EQ(fromController.GetMinMaxValue(c.code), c.value);
    }

    // The message's documented example: 00 10 00 00 at data bytes 6-9 is 4096 for code 10.
    const T11_ID0x08_HarvestMinMax_T example(Received(kMonitor, 0x4F, 8, {8, 1, 0, 0, 0, 0, 0x00, 0x10, 0x00, 0x00}));
    EXPECT_EQ(example.GetMinMaxValue(10), 4096u);

    testsupport::AssertionRecorder assertions;
    T11_ID0x08_HarvestMinMax_T other(kMonitor);
    other.SetMinMaxValue(9, 0xFFFFFFFF);
    EXPECT_EQ(other.GetMinMaxValue(9), 0u);
    EXPECT_EQ(DataBytes(other.GetSequence()), (ByteVector{8, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(assertions.Expressions(), (std::vector<std::string>{"0", "0"}));
}

TEST(HarvestStructures, AccumulatedValuesStraddleTwoFrames)
{
    struct Case {
        std::uint8_t version;
        std::uint32_t code;
        std::uint32_t accumulator;
        std::uint32_t n;
    };
    const Case cases[] = {
        {1, 5, 3, 1},    {1, 0, 3, 5},    {1, 5, 1, 6},    {1, 0, 1, 10},  {1, 6, 2, 13},
        {1, 7, 4, 19},   {1, 0, 4, 20},   {131, 5, 3, 1},  {131, 0, 3, 5}, {131, 0, 1, 10},
        {131, 17, 1, 14}, {131, 5, 2, 15}, {131, 16, 2, 22}, {131, 1, 4, 25}, {131, 17, 4, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " code " + std::to_string(c.code) + " accumulator " +
                     std::to_string(c.accumulator));
        T11_ID0x0A_HarvestAccumulation_T totals(kMonitor, c.version);
        totals.SetAccumulatedValue(c.code, c.accumulator, 0x44332211);
        const Type11Sequence_T& s = totals.GetSequence();
        EXPECT_EQ(s.GetFrame(c.n).GetByte(6), 0x11);
        EXPECT_EQ(s.GetFrame(c.n).GetByte(7), 0x22);
        EXPECT_EQ(s.GetFrame(c.n + 1).GetByte(4), 0x33);
        EXPECT_EQ(s.GetFrame(c.n + 1).GetByte(5), 0x44);
        // Nothing else but the id and the version.
        ByteVector expected(s.GetDataLength(), 0);
        expected[0] = 10;
        expected[1] = c.version;
        const std::uint32_t k = 4 * c.n - 2;
        expected[k] = 0x11;
        expected[k + 1] = 0x22;
        expected[k + 2] = 0x33;
        expected[k + 3] = 0x44;
        EXPECT_EQ(DataBytes(s), expected);

        const T11_ID0x0A_HarvestAccumulation_T received(Received(kMonitor, 0x4F, 10, expected));
        EXPECT_TRUE(received.IsValid());
        EXPECT_EQ(received.GetAccumulatedValue(c.code, c.accumulator), 0x44332211u);
    }

    // A version-131 structure cut to the length of version 1 is not whole.
    const T11_ID0x0A_HarvestAccumulation_T shortened(Received(kMonitor, 0x4F, 10, {10, 131, 0, 0}));
    EXPECT_FALSE(shortened.IsValid());
}

TEST(HarvestStructures, AccumulationCodesAndAccumulatorsOutsideTheLayoutAreReportedAndNotWritten)
{
    struct Case {
        std::uint8_t version;
        std::uint32_t code;
        std::uint32_t accumulator;
        std::vector<std::string> reports;
    };
    const Case cases[] = {
        {1, 0, 0, {"0"}},
        {1, 0, 5, {"0"}},
        {131, 5, 5, {"0"}},
        {1, 2, 1, {"0", "-1 != retVal"}},
        {1, 8, 1, {"-1 != retVal"}},
        {1, 17, 4, {"-1 != retVal"}},
        // Accumulator 3 has no place for the version-131 codes: it would be
        // accumulator 1's mass.
        {131, 8, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " code " + std::to_string(c.code) + " accumulator " +
                     std::to_string(c.accumulator));
        testsupport::AssertionRecorder assertions;
        T11_ID0x0A_HarvestAccumulation_T totals(kMonitor, c.version);
        const ByteVector before = DataBytes(totals.GetSequence());
        totals.SetAccumulatedValue(c.code, c.accumulator, 0xFFFFFFFF);
        EXPECT_EQ(DataBytes(totals.GetSequence()), before);
        EXPECT_EQ(assertions.Expressions(), c.reports);
        totals.SetAccumulatedValue(5, 1, 99);
        assertions.Clear();
        EXPECT_EQ(totals.GetAccumulatedValue(c.code, c.accumulator), 0u);
        EXPECT_EQ(assertions.Expressions(), c.reports);
    }

    testsupport::AssertionRecorder assertions;
    const T11_ID0x0A_HarvestAccumulation_T unknown(kMonitor, 2);
    EXPECT_EQ(assertions.Expressions(), (std::vector<std::string>{"false"}));
    EXPECT_FALSE(unknown.GetSequence().IsActive()) << "nothing to send";
}

TEST(HarvestStructures, CalibrationValueTurnoutAndTable)
{
    T11_ID0x01_HarvestCalibrationConfig_T calibration(kMonitor);
    calibration.SetCalibrationValue(0x000F4240); // 1000000
    calibration.SetTurnout(38);
    calibration.SetTableEntry(0, 0x0201);
    calibration.SetTableEntry(49, 0xCAFE);
    calibration.SetTableEntry(50, 0x1111);
    const ByteVector data = DataBytes(calibration.GetSequence());
    ASSERT_EQ(data.size(), 120u);
    EXPECT_EQ(ByteVector(data.begin(), data.begin() + 7), (ByteVector{1, 1, 0x40, 0x42, 0x0F, 0x00, 38}));
    EXPECT_EQ(data[18], 0x01);
    EXPECT_EQ(data[19], 0x02);
    EXPECT_EQ(data[116], 0xFE);
    EXPECT_EQ(data[117], 0xCA);
    EXPECT_EQ(data[118], 0);
    EXPECT_EQ(data[119], 0);
    EXPECT_EQ(calibration.GetReserved6(), 38u) << "the turnout is the low byte of the field at 6";

    ByteVector bytes(120, 0);
    bytes[0] = 1;
    bytes[1] = 1;
    for (std::uint32_t k = 2; k < 118; ++k)
        bytes[k] = static_cast<std::uint8_t>(k);
    const T11_ID0x01_HarvestCalibrationConfig_T received(Received(kMonitor, 0x4B, 1, bytes));
    ASSERT_TRUE(received.IsValid());
    EXPECT_EQ(received.GetCalibrationValue(), 0x05040302u);
    EXPECT_EQ(received.GetTurnout(), 6);
    EXPECT_EQ(received.GetReserved6(), 0x09080706u);
    EXPECT_EQ(received.GetReserved10(), 0x0D0C0B0Au);
    EXPECT_EQ(received.GetReserved14(), 0x0F0E);
    EXPECT_EQ(received.GetReserved16(), 0x1110);
    EXPECT_EQ(received.GetTableEntry(0), 0x1312);
    EXPECT_EQ(received.GetTableEntry(49), 0x7574);
    EXPECT_EQ(received.GetTableEntry(50), 0xFFFF);
}

TEST(HarvestStructures, RecordingAndDisableStatusBytes)
{
    T11_ID0x0B_HarvestRecordingStatus_T recording(kMonitor);
    recording.SetRecordEnable(true);
    EXPECT_EQ(DataBytes(recording.GetSequence()), (ByteVector{11, 1, 0, 1}));
    recording.SetRecordEnable(false);
    EXPECT_EQ(DataBytes(recording.GetSequence()), (ByteVector{11, 1, 0, 0}));
    recording.GetSequence().ComputeChecksum();
    EXPECT_EQ(FrameBytes(recording.GetSequence(), 2), (ByteVector{0x4B, 11, 11, 255, 12, 0, 0, 0}));

    const T11_ID0x09_HarvestDisableStatus_T disable(Received(kMonitor, 0x4B, 9, {9, 1, 5, 6}));
    EXPECT_TRUE(disable.IsValid());
    EXPECT_EQ(disable.GetReserved2(), 5);
    EXPECT_EQ(disable.GetReserved3(), 6);
}

TEST(HarvestStructures, AStructureOfAnotherIdIsReportedWithTheClassCheck)
{
    const Type11Sequence_T header = Received(kMonitor, 0x4B, 4, ByteVector(12, 0));
    const Type11Sequence_T setup = Received(kMonitor, 0x4B, 3, ByteVector(12, 0));
    struct Case {
        const char* name;
        void (*construct)(const Type11Sequence_T&);
        const Type11Sequence_T* right;
        const char* check;
    };
    const Case cases[] = {
        {"calibration", [](const Type11Sequence_T& s) { T11_ID0x01_HarvestCalibrationConfig_T{s}; }, nullptr,
         "CAN61_TYPE11_HARVEST_MONITOR_MFCALCONFIG == sequence->GetStructId()"},
        {"setup", [](const Type11Sequence_T& s) { T11_ID0x03_HarvestSetup_T{s}; }, &setup,
         "CAN61_TYPE11_HARVEST_MONITOR_SETUP == sequence->GetStructId()"},
        {"header", [](const Type11Sequence_T& s) { T11_ID0x04_HarvestHeaderConfig_T{s}; }, &header,
         "CAN61_TYPE11_HARVEST_MONITOR_HEADER_CONFIG == sequence->GetStructId()"},
        {"min/max", [](const Type11Sequence_T& s) { T11_ID0x08_HarvestMinMax_T{s}; }, nullptr,
         "CAN60_TYPE11_HARVEST_MONITOR_MIN_MAX == sequence->GetStructId()"},
        {"disable", [](const Type11Sequence_T& s) { T11_ID0x09_HarvestDisableStatus_T{s}; }, nullptr,
         "CAN61_TYPE11_HARVEST_MONITOR_DISABLE == sequence->GetStructId()"},
        {"accumulation", [](const Type11Sequence_T& s) { T11_ID0x0A_HarvestAccumulation_T{s}; }, nullptr,
         "CAN60_TYPE11_HARVEST_MONITOR_ACCUMULATION == sequence->GetStructId()"},
        {"recording", [](const Type11Sequence_T& s) { T11_ID0x0B_HarvestRecordingStatus_T{s}; }, nullptr,
         "CAN61_TYPE11_HARVEST_MONITOR_RECORD_STATUS == sequence->GetStructId()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::AssertionRecorder assertions;
        if (c.right != nullptr) {
            c.construct(*c.right);
            EXPECT_TRUE(assertions.Empty());
        }
        // The header configuration stands in for every other id; the header
        // class gets the setup.
        c.construct(c.right == &header ? setup : header);
        EXPECT_EQ(assertions.Expressions(), (std::vector<std::string>{c.check}));
    }
}

TEST(HarvestFrames, FieldsOfTheReceivedHarvestMessages)
{
    const CAN_60Type9_MassflowMoisture_T flow(Frame(kMonitor, {0x4F, 9, 0xD2, 0x04, 0x9A, 0x00, 0b10000101, 2}));
    EXPECT_EQ(flow.GetMassFlow(), 1234);
    EXPECT_EQ(flow.GetMoisture(), 154);
    EXPECT_EQ(flow.GetMassUnitExponent(), 2);
    const bool flags[] = {true, false, true, false, false, false, false, true};
    for (std::uint8_t bit = 0; bit < 8; ++bit)
        EXPECT_EQ(flow.GetStatusFlag(bit), flags[bit]) << int(bit);
    EXPECT_FALSE(flow.GetStatusFlag(8));

    const CAN_61Type9_PossibleCrops_T crops(Frame(kMonitor, {0x4B, 9, 0x0B, 0x00, 0x30, 0x01, 3, 5}));
    EXPECT_EQ(crops.GetFirstCrop(), 11);
    EXPECT_EQ(crops.GetSecondCrop(), 0x0130);
    EXPECT_EQ(crops.GetPosition(), 3);
    EXPECT_EQ(crops.GetCropCount(), 5);

    const CAN_61Type10_HarvestingUnits_T units(Frame(kMonitor, {0x4B, 10, 1, 3, 0, 0, 0, 0}));
    EXPECT_EQ(units.GetAreaFlag(), 1);
    EXPECT_EQ(units.GetMassUnitCode(), 3);

    CAN_61Type8_SelectedCrop_T selected;
    selected.SetDestinationAddress(kMonitor);
    EXPECT_EQ(Bytes(selected), (ByteVector{0x4B, 8}));
    EXPECT_EQ(selected.GetPGN(), 0xEF00u);
    EXPECT_EQ(selected.GetPDUSpecific(), kMonitor);
    EXPECT_EQ(selected.GetSourceAddress(), CAN_ADDRESS_DISPLAY);
}

TEST(HarvestFrames, AFrameOfAnotherSetOrTypeIsReportedWithTheClassCheck)
{
    struct Case {
        const char* name;
        void (*construct)(const CAN_MessageBase&);
        CAN_MessageBase frame;
        std::vector<std::string> checks;
    };
    const Case cases[] = {
        {"mass flow", [](const CAN_MessageBase& m) { CAN_60Type9_MassflowMoisture_T{m}; },
         Frame(kMonitor, {0x4B, 9, 0, 0, 0, 0, 0, 0}), {"CAN_60_ID == Payload[CAN_COMMAND]"}},
        {"possible crops", [](const CAN_MessageBase& m) { CAN_61Type9_PossibleCrops_T{m}; },
         Frame(kMonitor, {0x4B, 10, 0, 0, 0, 0, 0, 0}), {"CAN_61_POSSIBLE_CROP == Payload[CAN_TYPE]"}},
        {"units", [](const CAN_MessageBase& m) { CAN_61Type10_HarvestingUnits_T{m}; },
         Frame(kMonitor, {0x4F, 10, 0, 0, 0, 0, 0, 0}), {"CAN_61_ID == Payload[CAN_COMMAND]"}},
        {"selected crop", [](const CAN_MessageBase& m) { CAN_61Type8_SelectedCrop_T{m}; },
         Frame(kMonitor, {0x4B, 9, 0, 0, 0, 0, 0, 0}), {"CAN_61_CROP == Payload[CAN_TYPE]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::AssertionRecorder assertions;
        c.construct(c.frame);
        EXPECT_EQ(assertions.Expressions(), c.checks);
    }
}

} // namespace
