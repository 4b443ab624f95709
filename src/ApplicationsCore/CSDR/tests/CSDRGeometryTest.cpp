#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDRTestSupport.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "GPSDecode/GPSDecodeMessages.hpp"
#include "IPC/IClientAssociation.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace csdrtest;

namespace {

class CSDRGeometryTest : public ::testing::Test {
protected:
    void SetUp() override { TakeLog(); }

    CSDRDataStorage storage;
    CSDRBusinessLogic logic{storage};
};

double DoubleAt(const std::uint8_t* bytes, std::size_t offset)
{
    double value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

std::uint32_t WordAt(const std::uint8_t* bytes, std::size_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// Catches what the task sends to GPS decode.
class RecordingClient : public IClientAssociation {
public:
    std::uint32_t SendMessage(const void* message, std::int32_t timeout, std::uint32_t priority) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(message);
        sent.assign(bytes, bytes + WordAt(bytes, 4));
        lastTimeout = timeout;
        lastPriority = priority;
        return 0;
    }
    std::uint32_t SendFloat64Message(const std::uint32_t&, const double&, DebugHistory*) override { return 0; }
    std::uint32_t SendFloat32Message(const std::uint32_t&, const float&, DebugHistory*) override { return 0; }
    std::uint32_t SendUInt32Message(const std::uint32_t&, const std::uint32_t&, DebugHistory*) override { return 0; }
    std::uint32_t SendUInt16Message(const std::uint32_t&, const std::uint16_t&, DebugHistory*) override { return 0; }
    std::uint32_t SendUInt8Message(const std::uint32_t&, const std::uint8_t&, DebugHistory*) override { return 0; }
    std::uint32_t SendBoolMessage(const std::uint32_t&, const bool&, DebugHistory*) override { return 0; }
    std::uint32_t SendEventMessage(const std::uint32_t&, DebugHistory*) override { return 0; }

    std::vector<std::uint8_t> sent;
    std::int32_t lastTimeout = 0;
    std::uint32_t lastPriority = 99;
};

} // namespace

TEST_F(CSDRGeometryTest, TotalLateralOffsetIsAPositiveDistanceWithItsSide)
{
    struct Case {
        const char* what;
        VariableNumber receiver;
        std::uint32_t receiverSide;
        VariableNumber controlPoint;
        std::uint32_t controlPointSide;
        double metres;
        std::uint32_t side;
    };
    const Case cases[] = {
        {"both on the negative side", Number(142, "in", 10.0), CSDR_LATERAL_NEGATIVE, Number(168, "in", 10.0),
         CSDR_LATERAL_NEGATIVE, 0.0, CSDR_LATERAL_ZERO},
        {"control point on the positive side", Number(142, "in", 0.0), CSDR_LATERAL_POSITIVE, Number(168, "m", 0.5),
         CSDR_LATERAL_POSITIVE, 0.5, CSDR_LATERAL_POSITIVE},
        {"receiver on the negative side", Number(142, "cm", 30.0), CSDR_LATERAL_NEGATIVE, Number(168, "in", 0.0),
         CSDR_LATERAL_POSITIVE, 0.3, CSDR_LATERAL_POSITIVE},
        {"receiver on the positive side", Number(142, "cm", 30.0), CSDR_LATERAL_POSITIVE, Number(168, "cm", 10.0),
         CSDR_LATERAL_POSITIVE, 0.2, CSDR_LATERAL_NEGATIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachineOffsetSettings machine;
        machine.receiverLateralOffset = c.receiver;
        machine.receiverLateralOffsetSide = Member(1008, c.receiverSide);
        ImplementOffsetSettings implement;
        implement.controlPointLateralOffset = c.controlPoint;
        implement.controlPointLateralOffsetSide = Member(1008, c.controlPointSide);
        VariableNumber distance = Number(24, "in", 0.0);
        DefinedTypeValue side;
        logic.CalculateTotalMachineToImplementLateralOffset(machine, implement, distance, side);
        EXPECT_EQ(distance.GetRepresentation()->GetDomainTag(), 24u);
        EXPECT_NEAR(In(distance, "m"), c.metres, 1e-9);
        EXPECT_EQ(MemberOf(side), c.side);
        EXPECT_EQ(side.GetRepresentation()->GetDomainTag(), 1008u);
    }
}

TEST_F(CSDRGeometryTest, TotalInlineOffsetAddsReceiverConnectionAndControlPoint)
{
    struct Case {
        const char* what;
        double receiver;
        std::uint32_t receiverDirection;
        double connection;
        std::uint32_t connectionDirection;
        double controlPoint;
        std::uint32_t controlPointDirection;
        double metres;
        std::uint32_t direction;
    };
    const Case cases[] = {
        {"-2 - 1 + 3", 2.0, CSDR_INLINE_POSITIVE, 1.0, CSDR_INLINE_NEGATIVE, 3.0, CSDR_INLINE_POSITIVE, 0.0,
         CSDR_INLINE_ZERO},
        {"connection alone", 0.0, CSDR_INLINE_POSITIVE, 1.0, CSDR_INLINE_POSITIVE, 0.0, CSDR_INLINE_POSITIVE, 1.0,
         CSDR_INLINE_POSITIVE},
        {"receiver ahead", 2.0, CSDR_INLINE_POSITIVE, 0.5, CSDR_INLINE_POSITIVE, 0.0, CSDR_INLINE_POSITIVE, 1.5,
         CSDR_INLINE_NEGATIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MachineOffsetSettings machine;
        machine.receiverInlineOffset = Number(166, "m", c.receiver);
        machine.receiverInlineOffsetDirection = Member(1007, c.receiverDirection);
        machine.connectionInlineOffset = Number(167, "m", c.connection);
        machine.connectionInlineOffsetDirection = Member(1007, c.connectionDirection);
        ImplementOffsetSettings implement;
        implement.controlPointInlineOffset = Number(169, "m", c.controlPoint);
        implement.controlPointInlineOffsetDirection = Member(1007, c.controlPointDirection);
        VariableNumber distance = Number(23, "in", 0.0);
        DefinedTypeValue direction;
        logic.CalculateTotalMachineToImplementInlineOffset(machine, implement, distance, direction);
        EXPECT_NEAR(In(distance, "m"), c.metres, 1e-9);
        EXPECT_EQ(MemberOf(direction), c.direction);
    }
}

// The log shows one letter of the side's name; a name too short to have that
// letter shows a blank instead of whatever follows it in memory.
TEST_F(CSDRGeometryTest, LogShowsTheSidesLetterOnlyWhenTheNameHasIt)
{
    auto* sides = dynamic_cast<DefinedRepresentation*>(RepresentationManager::GetManager()->FindRepresentation(1008));
    ASSERT_NE(sides, nullptr);
    EnumerationMember* positive = sides->FindMember(CSDR_LATERAL_POSITIVE);
    ASSERT_NE(positive, nullptr);
    const std::string shipped = positive->GetName();

    MachineOffsetSettings machine;
    ImplementOffsetSettings implement;
    implement.controlPointLateralOffset = Number(168, "cm", 25.0);
    implement.controlPointLateralOffsetSide = Member(1008, CSDR_LATERAL_POSITIVE);
    VariableNumber distance = Number(24, "in", 0.0);
    DefinedTypeValue side;

    positive->SetName("Lateral Right");
    logic.CalculateTotalMachineToImplementLateralOffset(machine, implement, distance, side);
    positive->SetName("Right");
    logic.CalculateTotalMachineToImplementLateralOffset(machine, implement, distance, side);
    positive->SetName(shipped);

    const std::string log = TakeLog();
    EXPECT_NE(log.find("Result was 9.8425197 R"), std::string::npos) << log;
    EXPECT_NE(log.find("Result was 9.8425197  "), std::string::npos) << log;
}

TEST_F(CSDRGeometryTest, SignedOffsetsInCentimetres)
{
    EXPECT_DOUBLE_EQ(CSDRBusinessLogic::GetSignedLateralOffsetCm(Number(142, "in", 10.0), Member(1008, 5028)), -25.4);
    EXPECT_DOUBLE_EQ(CSDRBusinessLogic::GetSignedLateralOffsetCm(Number(142, "in", 10.0), Member(1008, 5030)), 25.4);
    EXPECT_DOUBLE_EQ(CSDRBusinessLogic::GetSignedLateralOffsetCm(Number(142, "in", -10.0), Member(1008, 5028)), -25.4);
    EXPECT_DOUBLE_EQ(CSDRBusinessLogic::GetSignedLateralOffsetCm(VariableNumber(), Member(1008, 5028)), 0.0);
    EXPECT_DOUBLE_EQ(CSDRBusinessLogic::GetSignedInlineOffsetCm(Number(166, "m", 2.0), Member(1007, 5025)), -200.0);
    EXPECT_DOUBLE_EQ(CSDRBusinessLogic::GetSignedInlineOffsetCm(Number(166, "m", 2.0), DefinedTypeValue()), 200.0);
}

TEST_F(CSDRGeometryTest, ConfigurationMessageHasEveryFieldAtItsOffset)
{
    CSDRDataObject object;
    {
        CSDRDataObjectWriter writer(&object);
        MachineOffsetSettings machine;
        machine.receiverLateralOffset = Number(142, "in", 10.0);
        machine.receiverLateralOffsetSide = Member(1008, CSDR_LATERAL_NEGATIVE);
        machine.receiverInlineOffset = Number(166, "m", 2.0);
        machine.receiverInlineOffsetDirection = Member(1007, CSDR_INLINE_POSITIVE);
        machine.connectionInlineOffset = Number(167, "m", 1.0);
        machine.connectionInlineOffsetDirection = Member(1007, CSDR_INLINE_NEGATIVE);
        writer.SetMachineOffsetSettings(machine);
        writer.SetConnectionType(Member(1009, CSDR_CONNECTION_DRAWBAR));

        ImplementOffsetSettings offsets;
        offsets.controlPointLateralOffset = Number(168, "in", 20.0);
        offsets.controlPointLateralOffsetSide = Member(1008, CSDR_LATERAL_POSITIVE);
        offsets.controlPointInlineOffset = Number(169, "m", 1.0);
        offsets.controlPointInlineOffsetDirection = Member(1007, CSDR_INLINE_POSITIVE);
        offsets.frontOffset = Number(165, "m", 0.5);
        offsets.frontOffsetDirection = Member(1007, CSDR_INLINE_POSITIVE);
        offsets.implementLength = Number(164, "m", 3.0);
        offsets.rearConnectionInlineOffset = Number(209, "m", 0.2);
        offsets.rearConnectionInlineOffsetDirection = Member(1007, CSDR_INLINE_NEGATIVE);
        writer.SetImplementOffsetSettings(offsets, 1);
        ImplementReceiverPointSettings receiver;
        receiver.lateralOffset = Number(173, "cm", 10.0);
        receiver.lateralOffsetSide = Member(1008, CSDR_LATERAL_NEGATIVE);
        receiver.inlineOffset = Number(172, "m", 0.3);
        receiver.inlineOffsetDirection = Member(1007, CSDR_INLINE_POSITIVE);
        writer.SetImplementReceiverPointSettings(receiver, 1);
    }
    CSDRDataObjectReader reader(&object);
    const MachineImplementConfigurationMessage built =
        CSDRBusinessLogic::BuildMachineImplementConfiguration(reader, 123456, 0x04010004);
    std::array<std::uint8_t, 512> bytes{};
    static_assert(sizeof(built) == 512);
    std::memcpy(bytes.data(), &built, bytes.size());

    EXPECT_EQ(WordAt(bytes.data(), 0), 0x020100ACu);
    EXPECT_EQ(WordAt(bytes.data(), 4), 512u);
    EXPECT_EQ(WordAt(bytes.data(), 8), 123456u);
    EXPECT_EQ(WordAt(bytes.data(), 12), 0x04010004u);
    EXPECT_EQ(WordAt(bytes.data(), 120), 2u);  // drawbar

    struct Field {
        std::size_t offset;
        double centimetres;
    };
    const Field fields[] = {
        {24, -25.4},        // machine receiver, lateral: 10 in on the negative side
        {32, 200.0},        // machine receiver, inline
        {40, 0.0},          {48, 0.0}, {56, 0.0}, {64, 0.0}, {72, 0.0},
        {80, -100.0},       // connection, inline
        {88, 0.0},          {96, 0.0}, {104, 0.0}, {112, 0.0},
        {128, -10.0 - 50.8}, // implement receiver, lateral: its own plus the front connection
        {136, 30.0 - 100.0}, // implement receiver, inline
        {144, 0.0},
        {152, -50.8},        // front connection, lateral: minus the control point's
        {160, -100.0},       // front connection, inline
        {168, 0.0},         {176, 0.0},
        {184, 50.0 - 100.0}, // front edge, inline: front offset plus the front connection
        {192, 0.0},         {200, 0.0},
        {208, 300.0 - 50.0}, // rear edge, inline: length plus the front edge
        {216, 0.0},         {224, 0.0},
        {232, -20.0 - 100.0}, // rear connection, inline
        {240, 0.0},
    };
    for (const Field& f : fields)
        EXPECT_NEAR(DoubleAt(bytes.data(), f.offset), f.centimetres, 1e-9) << "byte " << f.offset;
    EXPECT_EQ(WordAt(bytes.data(), 248), 0u);
    EXPECT_EQ(WordAt(bytes.data(), 252), 0u);
    for (std::size_t i = 256; i < 512; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;

    // GPS decode reads the same values through its own layout.
    const auto decoded = IPCMessage(bytes.data(), bytes.size()).As<MachineConfigurationMessage>();
    EXPECT_EQ(decoded.Header.MessageType, MT_MACHINE_CONFIGURATION);
    EXPECT_NEAR(decoded.Receiver.Lateral, -25.4, 1e-9);
    EXPECT_NEAR(decoded.Connection.Inline, -100.0, 1e-9);
    EXPECT_EQ(decoded.ConnectionType, 2u);
    EXPECT_NEAR(decoded.Implements[0].Receiver.Inline, -70.0, 1e-9);
    EXPECT_NEAR(decoded.Implements[0].RearEdge.Inline, 250.0, 1e-9);
    EXPECT_NEAR(decoded.Implements[0].RearConnection.Inline, -120.0, 1e-9);
    EXPECT_EQ(decoded.Implements[1].FrontConnection.Lateral, 0.0);
}

TEST_F(CSDRGeometryTest, SelfPropelledImplementLengthRunsForward)
{
    struct Case {
        DefinedTypeValue connection;
        std::uint32_t code;
        double rearEdge;
    };
    const Case cases[] = {
        {Member(1009, CSDR_CONNECTION_SELF_PROPELLED), 4, -600.0},
        {Member(1009, CSDR_CONNECTION_TWO_POINT_HITCH), 1, 600.0},
        {Member(1009, CSDR_CONNECTION_FRONT_MOUNTED), 3, 600.0},
        {Member(1009, 5031), 0, 600.0},
        {Member(1009, 0), 0, 600.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        CSDRDataObject object;
        {
            CSDRDataObjectWriter writer(&object);
            writer.SetConnectionType(c.connection);
            ImplementOffsetSettings offsets;
            ASSERT_TRUE(writer.GetImplementOffsetSettings(offsets, 1));
            offsets.implementLength = Number(164, "cm", 600.0);
            writer.SetImplementOffsetSettings(offsets, 1);
        }
        CSDRDataObjectReader reader(&object);
        const auto message = CSDRBusinessLogic::BuildMachineImplementConfiguration(reader, 0, 0);
        std::uint8_t bytes[512];
        std::memcpy(bytes, &message, sizeof bytes);
        EXPECT_EQ(WordAt(bytes, 120), c.code);
        EXPECT_DOUBLE_EQ(DoubleAt(bytes, 208), c.rearEdge);
    }
}

TEST_F(CSDRGeometryTest, SendsTheWholeMessageToGPSDecodeAndWaits)
{
    CSDRDataObject object;
    CSDRDataObjectReader reader(&object);
    RecordingClient gpsDecode;
    EXPECT_EQ(CSDRBusinessLogic::SendMachineImplementConfiguration(reader, 0x04010004, gpsDecode), 0u);
    ASSERT_EQ(gpsDecode.sent.size(), 512u);
    EXPECT_EQ(WordAt(gpsDecode.sent.data(), 0), MT_MACHINE_CONFIGURATION);
    EXPECT_EQ(WordAt(gpsDecode.sent.data(), 12), 0x04010004u);
    EXPECT_EQ(gpsDecode.lastTimeout, -1);
    EXPECT_EQ(gpsDecode.lastPriority, 0u);
}
