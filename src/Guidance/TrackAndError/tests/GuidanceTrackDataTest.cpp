#include <cstdint>
#include <cstring>
#include <set>

#include <gtest/gtest.h>

#include "TestPositions.hpp"

#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegmentsWriter.hpp"
#include "CurvedTrack/GuidanceRecordedDataRead.hpp"
#include "TrackAndError/GuidanceMappingTrackZero.hpp"
#include "TrackAndError/GuidanceTrackDataWriter.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"

namespace {

GPSPosition At(double latitude, double longitude) { return MillimetrePosition(latitude, longitude); }

TEST(GuidanceTrackDataTest, AFreshCopyHoldsTheDefaults)
{
    IPCDataObjectContainer<GuidanceTrackData, 5> container(MT_GUIDANCE_TRACK_DATA);
    GuidanceTrackDataReader reader(container.GetCurrentObject());
    EXPECT_EQ(reader.GetPositionMode(), 1u);
    EXPECT_EQ(reader.GetGPSCopied(), 1);
    EXPECT_EQ(reader.GetGear(), 0u);
    EXPECT_EQ(reader.GetDifferentialType(), 0u);
    EXPECT_EQ(reader.GetGPSFrequency(), 0.0f);
    EXPECT_EQ(reader.GetVehicleSpeed(), 0.0);
    EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 0);
    EXPECT_EQ(reader.GetBoundaryTurnCount(), 0u);
    EXPECT_EQ(reader.GetCrossTrackError(), 0.0);
    EXPECT_EQ(reader.GetHeldHeading(), 0.0f);
    EXPECT_EQ(reader.GetTrackNumber(), 2147483647);
    EXPECT_EQ(reader.GetAlternateTrackNumber(), 2147483647);
    EXPECT_EQ(reader.GetTrackingMode(), 7);
    EXPECT_EQ(reader.GetAlternateTrackingMode(), 7);
    EXPECT_FALSE(reader.IsLineValid());
    CollisionRecord collision;
    collision.collisionFound = 9;
    EXPECT_EQ(reader.GetCollisionRecord(collision).collisionFound, 0);
}

TEST(GuidanceTrackDataTest, TheWriterChecksItsRanges)
{
    GuidanceTrackData data;
    GuidanceTrackDataWriter writer(&data);
    struct Case {
        bool (GuidanceTrackDataWriter::*set)(std::uint32_t);
        std::uint32_t (GuidanceTrackDataReader::*get)() const;
        std::uint32_t good, bad1, bad2;
    } cases[] = {
        {&GuidanceTrackDataWriter::SetGear, &GuidanceTrackDataReader::GetGear, 1, 2, 0xFFFFFFFFu},
        {&GuidanceTrackDataWriter::SetPositionMode, &GuidanceTrackDataReader::GetPositionMode, 3, 0, 4},
        {&GuidanceTrackDataWriter::SetDifferentialType, &GuidanceTrackDataReader::GetDifferentialType, 7, 8, 100},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE((writer.*c.set)(c.good));
        EXPECT_FALSE((writer.*c.set)(c.bad1));
        EXPECT_FALSE((writer.*c.set)(c.bad2));
        EXPECT_EQ((writer.*c.get)(), c.good);
    }

    TrackAndErrorData track;
    track.SetCrossTrackError(150.0);
    writer.SetPrimaryTrack(track);
    writer.SetAlternateTrack(track);
    EXPECT_EQ(writer.GetSignedCrossTrackError(), -150.0);
    EXPECT_EQ(writer.GetAlternateSignedCrossTrackError(), -150.0);
    writer.SetGear(0);
    EXPECT_EQ(writer.GetSignedCrossTrackError(), 150.0);

    // The position stays in centimetres whatever the source's unit.
    writer.SetPosition(At(45.0, -93.0));
    const GPSPosition position = writer.GetPosition();
    EXPECT_EQ(position.GetUnits(), GPSPosition::UNITS_CENTIMETRES);
    double factor = 0.0, millimetres = 0.0;
    position.GetDistancePerDegreeLatitude(factor);
    At(45.0, -93.0).GetDistancePerDegreeLatitude(millimetres);
    EXPECT_DOUBLE_EQ(factor * 10.0, millimetres);
    data.Reset();
    EXPECT_TRUE(writer.GetPosition().IsLatLonSet());
    EXPECT_EQ(writer.GetPositionMode(), 1u);

    TransitionReport transitions[2];
    transitions[1].futureTransition = 8;
    transitions[1].futureDistance = 1234.0;
    writer.SetTransitionRecords(transitions);
    TransitionRecords out;
    EXPECT_EQ(writer.GetTransitionRecords(out)[1].futureDistance, 1234.0);
    EXPECT_EQ(out[1].futureTransition, 8u);

    // Without an object nothing is stored and every getter gives the default.
    GuidanceTrackDataWriter none(static_cast<GuidanceTrackData*>(nullptr));
    EXPECT_FALSE(none.SetGear(1));
    none.SetVehicleSpeed(5.0);
    EXPECT_EQ(none.GetVehicleSpeed(), 0.0);
    EXPECT_EQ(none.GetTrackNumber(), 2147483647);
}

TEST(GuidanceMappingTrackZeroTest, TheLineAndSpacingOfTrackZero)
{
    IPCDataObjectContainer<GuidanceMappingTrackZero, 2> container(MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0);
    GuidanceMappingTrackZeroWriter writer(container.GetCurrentObject());
    ABLine line;
    line.SetAPoint(At(45.0, -93.0));
    line.SetHeading(30.0f);
    EXPECT_EQ(writer.SetLine(line), 1);
    EXPECT_FALSE(writer.IsLineValid());
    EXPECT_EQ(writer.GetHeading(), -1.0f);
    line.SetBPoint(At(45.001, -93.0));
    writer.SetLine(line);
    EXPECT_EQ(writer.GetHeading(), 30.0f);
    EXPECT_TRUE(writer.GetPointB().IsLatLonSet());

    EXPECT_TRUE(writer.SetTrackSpacing(0.0));
    EXPECT_TRUE(writer.SetTrackSpacing(3000.0));
    EXPECT_FALSE(writer.SetTrackSpacing(-1.0));
    EXPECT_EQ(writer.GetTrackSpacing(), 3000.0);
}

TEST(GuidanceCurvedPredictedSegmentsTest, SlotsBeyondTheArraysReadAsZero)
{
    IPCDataObjectContainer<GuidanceCurvedPredictedSegments, 5> container(MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS);
    GuidanceCurvedPredictedSegmentsReader reader(container.GetCurrentObject());
    struct Case {
        double (GuidanceCurvedPredictedSegmentsReader::*get)(std::uint32_t) const;
        std::uint32_t last;
    } cases[] = {
        {&GuidanceCurvedPredictedSegmentsReader::GetPredictedStartEast, 97},
        {&GuidanceCurvedPredictedSegmentsReader::GetPredictedStartNorth, 97},
        {&GuidanceCurvedPredictedSegmentsReader::GetPredictedEndEast, 97},
        {&GuidanceCurvedPredictedSegmentsReader::GetPredictedEndNorth, 97},
        {&GuidanceCurvedPredictedSegmentsReader::GetExtensionStartEast, 59},
        {&GuidanceCurvedPredictedSegmentsReader::GetExtensionStartNorth, 59},
        {&GuidanceCurvedPredictedSegmentsReader::GetExtensionEndEast, 59},
        {&GuidanceCurvedPredictedSegmentsReader::GetExtensionEndNorth, 59},
    };
    for (const auto& c : cases) {
        EXPECT_EQ((reader.*c.get)(c.last), 0.0);
        EXPECT_EQ((reader.*c.get)(c.last + 1), 0.0);
        EXPECT_EQ((reader.*c.get)(0xFFFFFFFFu), 0.0);
    }
    EXPECT_EQ(reader.GetNumPredictedSegments(), 0u);
    EXPECT_EQ(reader.GetCurvedTrackRecordedData(), nullptr);
    EXPECT_FALSE(reader.GetCurvedOrigin().IsLatLonSet());
    EXPECT_EQ(reader.GetFieldTag(), BDC_ERID());
}

// What the modes write for the map is what the map reads; a slot past
// either array, or no segment, leaves the copy as it was.
TEST(GuidanceCurvedPredictedSegmentsTest, TheWriterFillsWhatTheMapReads)
{
    IPCDataObjectContainer<GuidanceCurvedPredictedSegments, 5> container(MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS);
    GuidanceCurvedPredictedSegments* object = container.GetCurrentObject();
    CurvedTrackLineSegment segment;
    segment.SetStart(100.0, 200.0);
    segment.SetEnd(300.0, 400.0);
    GuidanceRecordedDataRead curved, abCurve;
    const BDC_ERID field = BDC_ERID::FromWords(1, 2, 3, 4);
    {
        GuidanceCurvedPredictedSegmentsWriter writer(object);
        const struct Case {
            bool (GuidanceCurvedPredictedSegmentsWriter::*set)(std::uint32_t, const CurvedTrackLineSegment*);
            std::uint32_t index;
            bool withSegment;
            bool written;
        } cases[] = {
            {&GuidanceCurvedPredictedSegmentsWriter::SetPredictedSegment, 0, true, true},
            {&GuidanceCurvedPredictedSegmentsWriter::SetPredictedSegment, 97, true, true},
            {&GuidanceCurvedPredictedSegmentsWriter::SetPredictedSegment, 98, true, false},
            {&GuidanceCurvedPredictedSegmentsWriter::SetPredictedSegment, 1, false, false},
            {&GuidanceCurvedPredictedSegmentsWriter::SetExtensionSegment, 59, true, true},
            {&GuidanceCurvedPredictedSegmentsWriter::SetExtensionSegment, 60, true, false},
            {&GuidanceCurvedPredictedSegmentsWriter::SetExtensionSegment, 0, false, false},
        };
        for (const Case& c : cases)
            EXPECT_EQ((writer.*c.set)(c.index, c.withSegment ? &segment : nullptr), c.written) << c.index;
        EXPECT_TRUE(writer.SetNumPredictedSegments(98));
        EXPECT_TRUE(writer.SetNumExtensionSegments(60));
        EXPECT_TRUE(writer.SetCurvedOrigin(At(45.0, -93.0)));
        EXPECT_TRUE(writer.SetFieldTag(field));
        EXPECT_TRUE(writer.SetCurvedTrackRecordedData(&curved));
        EXPECT_TRUE(writer.SetABCurveRecordedData(&abCurve));
        EXPECT_TRUE(writer.SetNumRecordedPoints(1234));
        EXPECT_TRUE(writer.SetRefreshRecordedPath(1));
        EXPECT_TRUE(writer.SetNumABCurvePositiveTracks(5));
        EXPECT_TRUE(writer.SetNumABCurveNegativeTracks(4));
        EXPECT_TRUE(writer.SetCurvedTrackUpdateFlag(1));
    }
    GuidanceCurvedPredictedSegmentsReader reader(object->GetUpdateMessage());
    const struct Slot {
        double (GuidanceCurvedPredictedSegmentsReader::*get)(std::uint32_t) const;
        std::uint32_t index;
        double value;
    } slots[] = {
        {&GuidanceCurvedPredictedSegmentsReader::GetPredictedStartEast, 0, 100.0},
        {&GuidanceCurvedPredictedSegmentsReader::GetPredictedEndNorth, 97, 400.0},
        {&GuidanceCurvedPredictedSegmentsReader::GetPredictedStartEast, 1, 0.0},
        {&GuidanceCurvedPredictedSegmentsReader::GetExtensionStartNorth, 59, 200.0},
        {&GuidanceCurvedPredictedSegmentsReader::GetExtensionEndEast, 0, 0.0},
    };
    for (const Slot& s : slots)
        EXPECT_EQ((reader.*s.get)(s.index), s.value) << s.index;
    EXPECT_EQ(reader.GetNumPredictedSegments(), 98u);
    EXPECT_EQ(reader.GetNumExtensionSegments(), 60);
    double latitude = 0.0;
    ASSERT_TRUE(reader.GetCurvedOrigin().GetLatitude(latitude));
    EXPECT_DOUBLE_EQ(latitude, 45.0);
    EXPECT_EQ(reader.GetFieldTag(), field);
    EXPECT_EQ(reader.GetCurvedTrackRecordedData(), &curved);
    EXPECT_EQ(reader.GetABCurveRecordedData(), &abCurve);
    EXPECT_EQ(reader.GetNumRecordedPoints(), 1234u);
    EXPECT_EQ(reader.GetRefreshRecordedPath(), 1);
    EXPECT_EQ(reader.GetNumABCurvePositiveTracks(), 5u);
    EXPECT_EQ(reader.GetNumABCurveNegativeTracks(), 4u);
    EXPECT_EQ(reader.GetCurvedTrackUpdateFlag(), 1);

    GuidanceCurvedPredictedSegmentsWriter none(static_cast<GuidanceCurvedPredictedSegments*>(nullptr));
    EXPECT_FALSE(none.SetPredictedSegment(0, &segment));
    EXPECT_FALSE(none.SetNumRecordedPoints(1));
}

// The producer's cycle: five copies in turn, the sixth publication in the
// first copy again after its reset; a reader on an old message sees that its
// copy was reused.
TEST(GuidanceTrackDataPublicationTest, ConsumersReadThePublishedCopies)
{
    IPCDataObjectContainer<GuidanceTrackData, 5> container(MT_GUIDANCE_TRACK_DATA);
    const std::uint32_t queue = MsgQCreate(16, 64);
    ASSERT_NE(queue, 0u);
    auto reg = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    reg.ConsumerQueueId = queue;
    reg.SubscribedType = MT_GUIDANCE_TRACK_DATA;
    reg.DomainId = std::int32_t(SELF_DOMAIN_ID);
    ASSERT_EQ(container.GetManager().AddCommonDataConsumer(IPCMessage(&reg, sizeof(reg))), SC_SUCCESS);

    GuidanceTrackData* first = container.GetCurrentObject();
    std::set<GuidanceTrackData*> used;
    std::uint8_t firstMessage[64] = {};
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        GuidanceTrackData* copy = container.GetCurrentObject();
        used.insert(copy);
        {
            GuidanceTrackDataWriter writer(copy);
            EXPECT_EQ(writer.GetVehicleSpeed(), 0.0);
            EXPECT_EQ(writer.GetBoundaryTurnCount(), 0u);
            writer.SetVehicleSpeed(1000.0 * n);
            writer.SetBoundaryTurnCount(static_cast<std::uint32_t>(n));
            writer.SetTrackingMode(2);
            writer.SetGuidanceTrackDataValid(1);
        }
        ASSERT_EQ(copy->Publish(-1, 0, nullptr), SC_SUCCESS);
        std::uint8_t message[64] = {};
        ASSERT_EQ(MsgQReceive(queue, message, sizeof message, 5000), int(sizeof(IPCDataObjectUpdateMessage)));
        std::uint32_t type = 0;
        std::memcpy(&type, message, 4);
        EXPECT_EQ(type, MT_GUIDANCE_TRACK_DATA);
        void* address = nullptr;
        std::memcpy(&address, message + 24, sizeof address);
        EXPECT_EQ(address, copy);
        if (n == 1)
            std::memcpy(firstMessage, message, sizeof message);
        if (n == 6) {
            EXPECT_EQ(copy, first);
        }

        GuidanceTrackDataReader reader(message);
        EXPECT_TRUE(reader.IsValidCopy());
        EXPECT_EQ(reader.GetVehicleSpeed(), 1000.0 * n);
        EXPECT_EQ(reader.GetBoundaryTurnCount(), static_cast<std::uint32_t>(n));
        EXPECT_EQ(reader.GetTrackingMode(), 2);
        EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 1);
    }
    EXPECT_EQ(used.size(), 5u);
    GuidanceTrackDataReader old(firstMessage);
    EXPECT_FALSE(old.IsValidCopy());
    MsgQDelete(queue);
}

}  // namespace
