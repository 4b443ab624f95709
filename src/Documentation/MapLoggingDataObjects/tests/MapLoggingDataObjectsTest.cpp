#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "MapLoggingDataObjects/MapLoggingPointDataObjectReader.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "TestSupport/AssertionRecorder.hpp"

namespace {

// The map logging task's region with both partitions and a manager per kind,
// as the task makes them.
class MapLoggingDataObjectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        region.SetName("FdMapLoggingTestRegion");
        pointPartition = region.AddPartition(MAP_LOGGING_POINT_COPY_COUNT, MAP_LOGGING_POINT_PARTITION_SIZE,
                                             "FdMapLoggingPointPart");
        rxPartition =
            region.AddPartition(MAP_LOGGING_RX_COPY_COUNT, MAP_LOGGING_RX_PARTITION_SIZE, "FdMapLoggingRxPart");
        ASSERT_EQ(region.Create(), SC_SUCCESS);
        pointFactory.SetPartition(pointPartition);
        rxFactory.SetPartition(rxPartition);
        points = std::make_unique<IPCDataObjectManager>(IPCDataObjectKey(MT_POINT_DATA),
                                                        std::int32_t(MAP_LOGGING_POINT_COPY_COUNT), &pointFactory, false);
        rx = std::make_unique<IPCDataObjectManager>(IPCDataObjectKey(MT_RX_POINT_DATA),
                                                    std::int32_t(MAP_LOGGING_RX_COPY_COUNT), &rxFactory, false);
    }
    void TearDown() override
    {
        points.reset();
        rx.reset();
    }

    MapLoggingPointDataObject* CurrentPoint() const
    {
        return static_cast<MapLoggingPointDataObject*>(points->GetCurrentObject());
    }
    MapLoggingRxPointDataObject* CurrentRx() const
    {
        return static_cast<MapLoggingRxPointDataObject*>(rx->GetCurrentObject());
    }

    SharedDataRegion region;
    MemoryPartition* pointPartition = nullptr;
    MemoryPartition* rxPartition = nullptr;
    MapLoggingPointDataObjectFactory pointFactory;
    MapLoggingRxPointDataObjectFactory rxFactory;
    std::unique_ptr<IPCDataObjectManager> points;
    std::unique_ptr<IPCDataObjectManager> rx;
};

TEST_F(MapLoggingDataObjectsTest, EveryCopyOfBothKindsFitsItsPartition)
{
    for (std::int32_t i = 0; i < points->GetCopyCount(); ++i)
        EXPECT_NE(points->GetCopy(i), nullptr) << i;
    for (std::int32_t i = 0; i < rx->GetCopyCount(); ++i)
        EXPECT_NE(rx->GetCopy(i), nullptr) << i;
    ASSERT_NE(CurrentPoint(), nullptr);
    const std::uint8_t* update = CurrentPoint()->UpdateMessageBytes();
    std::uint32_t length = 0;
    std::memcpy(&length, update + 4, 4);
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(CurrentPoint()->GetMessageType(), 0x0202000Au);
    EXPECT_EQ(CurrentRx()->GetMessageType(), 0x02020024u);
}

TEST_F(MapLoggingDataObjectsTest, ARxCopyCurrentAgainHoldsDefaults)
{
    MapLoggingRxPointDataObject* first = CurrentRx();
    {
        MapLoggingRxPointDataObjectWriter w(first);
        FDSRRuntimeNavigationSet set;
        set[2].PointStatus = 2;
        set[2].Speed = 12.5f;
        ASSERT_TRUE(w.SetNavigationSet(set));
        FDSRFrequencyValidator v;
        v.SetSourceRate(10);
        v.SetUpdateCount(42);
        ASSERT_TRUE(w.SetFrequencyValidator(v));
        EXPECT_EQ(w.GetFrequencyValidator().GetUpdateCount(), 42);
    }
    for (std::int32_t i = 0; i < rx->GetCopyCount(); ++i)
        ASSERT_EQ(rx->Publish(CurrentRx(), 0, 0), 0u);
    ASSERT_EQ(CurrentRx(), first);
    MapLoggingRxPointDataObjectReader r(first);
    FDSRRuntimeNavigationSet set;
    ASSERT_TRUE(r.GetNavigationSet(set));
    EXPECT_EQ(set[2].PointStatus, 4u);
    EXPECT_EQ(set[2].Speed, 0.0f);
    EXPECT_EQ(r.GetFrequencyValidator().GetSourceRate(), 1);
    EXPECT_EQ(r.GetFrequencyValidator().GetUpdateCount(), 0);
}

TEST_F(MapLoggingDataObjectsTest, APointCopyCurrentAgainKeepsItsDataButNotItsFlags)
{
    FDSRConfigDataObject configuration(pointPartition);
    {
        FDSRConfigDataObjectWriter w(&configuration);
        w.IncrementConfigurationNumber();
        w.IncrementConfigurationNumber();
    }
    MapLoggingPointDataObject* first = CurrentPoint();
    {
        MapLoggingPointDataObjectWriter w(first);
        ASSERT_TRUE(w.SetConfigurationData(configuration));
        w.SetLogFlag(true);
        w.SetMappingActiveFlag(true);
        w.SetTotalsFlag(true);
        w.SetLogFlag(false);
        EXPECT_EQ(first->GetFlags(), 0x0C);
        EXPECT_TRUE(w.IsConfigurationRevision(2));
    }
    for (std::int32_t i = 0; i < points->GetCopyCount(); ++i)
        ASSERT_EQ(points->Publish(CurrentPoint(), 0, 0), 0u);
    ASSERT_EQ(CurrentPoint(), first);
    MapLoggingPointDataObjectReader r(first);
    EXPECT_EQ(first->GetFlags(), 0);
    EXPECT_EQ(r.HasRunTimeData(), 0);
    EXPECT_TRUE(r.IsConfigurationRevision(2));
    EXPECT_FALSE(r.IsConfigurationRevision(3));
}

TEST_F(MapLoggingDataObjectsTest, TheLastOfConfigurationAndRunTimeDecidesTheRunTimeFlag)
{
    FDSRConfigDataObject configuration(pointPartition);
    FDSRRunTimeDataObject runTime(pointPartition);
    MapLoggingPointDataObjectWriter w(CurrentPoint());
    ASSERT_TRUE(w.SetRunTimeData(runTime));
    ASSERT_TRUE(w.SetConfigurationData(configuration));
    EXPECT_EQ(w.HasRunTimeData(), 0);
    ASSERT_TRUE(w.SetRunTimeData(runTime));
    EXPECT_EQ(w.HasRunTimeData(), 1);
}

TEST_F(MapLoggingDataObjectsTest, EmptyAccessorsAnswerNothingAndChangeNothing)
{
    FDSRConfigDataObject configuration(pointPartition);
    FDSRRunTimeDataObject runTime(pointPartition);
    MapLoggingPointDataObjectWriter point;
    EXPECT_EQ(point.GetConfigurationData(), nullptr);
    EXPECT_EQ(point.GetRunTimeData(), nullptr);
    EXPECT_FALSE(point.IsConfigurationRevision(0));
    EXPECT_EQ(point.HasRunTimeData(), 0);
    EXPECT_FALSE(point.SetConfigurationData(configuration));
    EXPECT_FALSE(point.SetRunTimeData(runTime));
    point.SetMapFlag(true);

    MapLoggingRxPointDataObjectWriter rxWriter;
    FDSRRuntimeNavigationSet set;
    set[0].PointStatus = 2;
    EXPECT_FALSE(rxWriter.SetNavigationSet(set));
    EXPECT_FALSE(rxWriter.SetFrequencyValidator(FDSRFrequencyValidator()));
    EXPECT_FALSE(rxWriter.GetNavigationSet(set));
    EXPECT_EQ(set[0].PointStatus, 2u);
    EXPECT_EQ(rxWriter.GetFrequencyValidator().GetSourceRate(), 1);
}

TEST_F(MapLoggingDataObjectsTest, CopyFromNeedsBothPointsAndRelinksTheRunTime)
{
    MapLoggingPointDataObject* source = CurrentPoint();
    MapLoggingPointDataObject* target = static_cast<MapLoggingPointDataObject*>(
        points->GetCopy((points->GetWriteIndex() + 1) % points->GetCopyCount()));
    FDSRConfigDataObject configuration(pointPartition);
    {
        FDSRConfigDataObjectWriter w(&configuration);
        w.IncrementConfigurationNumber();
    }
    {
        MapLoggingPointDataObjectWriter w(source);
        w.SetConfigurationData(configuration);
        w.SetRunTimeData(FDSRRunTimeDataObject(pointPartition));
        w.SetTotalsFlag(true);
    }
    {
        testsupport::AssertionRecorder asserts;
        {
            MapLoggingPointDataObjectReader empty;
            MapLoggingPointDataObjectWriter w(target);
            EXPECT_EQ(w.CopyFrom(empty), target);
            EXPECT_TRUE(asserts.Saw("readerToCopyFrom.MapLoggingPointObject != NULL"));
            EXPECT_FALSE(w.IsConfigurationRevision(1));
        }
        // The target's writer is given back first, so that the two copies are
        // always taken source before target, as a copy from one to the other
        // takes them.
        MapLoggingPointDataObjectWriter none;
        MapLoggingPointDataObjectReader full(source);
        EXPECT_EQ(none.CopyFrom(full), nullptr);
        EXPECT_TRUE(asserts.Saw("MapLoggingPointObject != NULL"));
    }
    MapLoggingPointDataObjectReader from(source);
    MapLoggingPointDataObjectWriter to(target);
    EXPECT_EQ(to.CopyFrom(from), target);
    EXPECT_TRUE(to.IsConfigurationRevision(1));
    EXPECT_EQ(to.HasRunTimeData(), 1);
    EXPECT_EQ(target->GetFlags(), MAP_LOGGING_POINT_TOTALS);
    EXPECT_EQ(target->GetConfiguration().GetRunTimeDataObject(), &target->GetRunTime());
}

}  // namespace
