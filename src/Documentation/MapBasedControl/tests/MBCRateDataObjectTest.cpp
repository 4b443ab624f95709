#include "MapBasedControl/MBCRateDataObject.hpp"

#include "IPC/IPCDataObjectManager.hpp"
#include "MapBasedControl/MBCRateDataObjectReader.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/PartitionBytes.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>

namespace {

VariableNumber Rate(double value, const char* unit = "l1ha-1")
{
    VariableNumber number;
    number.SetValueWithUnitId(51, unit, value);
    return number;
}

// The map-based control task's region with its rate partition and a manager
// of ten copies, as the task makes them.
class RateData : public ::testing::Test {
protected:
    void SetUp() override
    {
        region.SetName("FdMapBasedTestRegion");
        partition =
            region.AddPartition(MBC_RATE_COPY_COUNT, MBC_RATE_PARTITION_SIZE, "FdMapBasedControlPart");
        ASSERT_EQ(region.Create(), SC_SUCCESS);
        baseline = testsupport::PartitionFreeBytes(*partition);
        factory.SetPartition(partition);
        manager = std::make_unique<IPCDataObjectManager>(IPCDataObjectKey(MT_MBC_RATE_DATA),
                                                         std::int32_t(MBC_RATE_COPY_COUNT), &factory, false);
    }
    void TearDown() override { manager.reset(); }

    MBCRateDataObject* Current() const
    {
        return static_cast<MBCRateDataObject*>(manager->GetCurrentObject());
    }

    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    std::uint32_t baseline = 0;
    MBCRateDataObjectFactory factory;
    std::unique_ptr<IPCDataObjectManager> manager;
};

TEST_F(RateData, EveryCopyFitsItsPartitionAndAnnouncesItsType)
{
    for (std::int32_t i = 0; i < manager->GetCopyCount(); ++i)
        ASSERT_NE(manager->GetCopy(i), nullptr) << i;
    EXPECT_EQ(Current()->GetMessageType(), 0x0202001Fu);
    EXPECT_EQ(MBCRateDataObject::GetBlockSize(), 17820u);
}

TEST_F(RateData, TheFirstRateOfASectionStays)
{
    MBCRateDataObjectWriter writer(Current());
    EXPECT_EQ(writer.SetRate(7, 7, Rate(120)), SC_SUCCESS);
    EXPECT_EQ(writer.SetRate(7, 8, Rate(90)), SC_SUCCESS);
    EXPECT_EQ(writer.SetRate(7, 7, Rate(200)), SC_FAIL);

    VariableNumber rate;
    ASSERT_EQ(writer.GetRate(7, 7, rate), SC_SUCCESS);
    EXPECT_EQ(rate.GetSourceValue(), 120.0);
    EXPECT_EQ(rate.GetSourceUnitOfMeasure()->GetDomainId(), "l1ha-1");
    ASSERT_EQ(writer.GetRate(7, 8, rate), SC_SUCCESS);
    EXPECT_EQ(rate.GetSourceValue(), 90.0);
    EXPECT_EQ(Current()->GetMeterCount(), 1u);
}

TEST_F(RateData, LookupsOfWhatIsNotThereLeaveTheOutputAlone)
{
    MBCRateDataObjectWriter writer(Current());
    ASSERT_EQ(writer.SetRate(3, 1, Rate(50)), SC_SUCCESS);
    struct Case {
        std::uint32_t meter;
        std::uint32_t section;
    };
    for (const Case& c : {Case{4, 1}, Case{3, 2}}) {
        VariableNumber rate = Rate(1);
        EXPECT_EQ(writer.GetRate(c.meter, c.section, rate), SC_FAIL) << c.meter << "/" << c.section;
        EXPECT_EQ(rate.GetSourceValue(), 1.0);
    }
    MBCRateDataObject::SectionTable* table = reinterpret_cast<MBCRateDataObject::SectionTable*>(1);
    EXPECT_EQ(Current()->GetSectionTable(4, table), SC_FAIL);
    EXPECT_EQ(table, nullptr);
}

TEST_F(RateData, ANinthMeterAndA34thSectionAreRefused)
{
    testsupport::AssertionRecorder assertions;
    MBCRateDataObjectWriter writer(Current());
    for (std::uint32_t meter = 1; meter <= 8; ++meter)
        ASSERT_EQ(writer.SetRate(meter, 1, Rate(meter)), SC_SUCCESS) << meter;
    for (std::uint32_t section = 2; section <= 33; ++section)
        ASSERT_EQ(writer.SetRate(1, section, Rate(section)), SC_SUCCESS) << section;
    EXPECT_TRUE(assertions.Empty());

    EXPECT_EQ(writer.SetRate(9, 1, Rate(9)), SC_FAIL);
    EXPECT_TRUE(assertions.Saw("RateTableLookup->size() <= MAX_METER_COUNT"));
    EXPECT_EQ(writer.SetRate(1, 34, Rate(34)), SC_FAIL);
    EXPECT_TRUE(assertions.Saw("sectionTableLookup->size() <= MAX_SECTION_COUNT"));

    VariableNumber rate;
    EXPECT_EQ(writer.GetRate(9, 1, rate), SC_FAIL);
    EXPECT_EQ(writer.GetRate(1, 34, rate), SC_FAIL);
    EXPECT_EQ(Current()->GetMeterCount(), 8u);
    // A meter already present still takes sections up to its own limit.
    EXPECT_EQ(writer.SetRate(8, 2, Rate(2)), SC_SUCCESS);
}

TEST_F(RateData, ACopyHandedOutForWritingStartsEmpty)
{
    MBCRateDataObject* first = Current();
    const std::uint32_t emptyCopies = testsupport::PartitionFreeBytes(*partition);
    {
        MBCRateDataObjectWriter writer(first);
        for (std::uint32_t meter = 1; meter <= 3; ++meter)
            ASSERT_EQ(writer.SetRate(meter, meter, Rate(meter * 10.0)), SC_SUCCESS);
        writer.SetHasRates(1);
        EXPECT_TRUE(writer.HasRates());
    }
    EXPECT_LT(testsupport::PartitionFreeBytes(*partition), emptyCopies);
    for (std::int32_t i = 0; i < manager->GetCopyCount(); ++i)
        ASSERT_EQ(manager->Publish(Current(), 0, 0), 0u);
    ASSERT_EQ(Current(), first);

    MBCRateDataObjectReader reader(first);
    EXPECT_FALSE(reader.HasRates());
    EXPECT_EQ(first->GetMeterCount(), 0u);
    VariableNumber rate;
    EXPECT_EQ(reader.GetRate(1, 1, rate), SC_FAIL);
    EXPECT_EQ(testsupport::PartitionFreeBytes(*partition), emptyCopies);
}

TEST_F(RateData, ClearingAndDestroyingReturnEveryTableToThePartition)
{
    auto* copy = static_cast<MBCRateDataObject*>(factory.Create(nullptr));
    ASSERT_NE(copy, nullptr);
    const std::uint32_t empty = testsupport::PartitionFreeBytes(*partition);
    {
        MBCRateDataObjectWriter writer(copy);
        ASSERT_EQ(writer.SetRate(1, 1, Rate(1)), SC_SUCCESS);
        ASSERT_EQ(writer.SetRate(2, 1, Rate(2)), SC_SUCCESS);
        writer.SetHasRates(1);
        writer.ClearRates();
        EXPECT_FALSE(writer.HasRates());
        EXPECT_EQ(testsupport::PartitionFreeBytes(*partition), empty);
        ASSERT_EQ(writer.SetRate(5, 1, Rate(5)), SC_SUCCESS);
    }
    factory.Destroy(copy);
    manager.reset();
    EXPECT_EQ(testsupport::PartitionFreeBytes(*partition), baseline);
}

TEST_F(RateData, TheRxPointComesWithTheRates)
{
    MapLoggingRxPointDataObject point;
    point.GetNavigationSet()[2].Speed = 8.5f;
    point.GetNavigationSet()[2].PointStatus = 0;
    point.GetFrequencyValidator().SetSourceRate(5);
    point.GetFrequencyValidator().SetUpdateCount(17);
    {
        MBCRateDataObjectWriter writer(Current());
        ASSERT_TRUE(writer.SetRxPoint(point));
    }
    MBCRateDataObjectReader reader(Current());
    const MapLoggingRxPointDataObject* copied = reader.GetRxPoint();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetNavigationSet()[2].Speed, 8.5f);
    EXPECT_EQ(copied->GetNavigationSet()[2].PointStatus, 0u);
    EXPECT_EQ(copied->GetFrequencyValidator().GetSourceRate(), 5);
    EXPECT_EQ(copied->GetFrequencyValidator().GetUpdateCount(), 17);
}

TEST_F(RateData, AReaderWithoutObjectHasNothing)
{
    MBCRateDataObjectReader empty;
    EXPECT_FALSE(empty.HasRates());
    EXPECT_EQ(empty.GetRxPoint(), nullptr);
    VariableNumber rate;
    EXPECT_EQ(empty.GetRate(1, 1, rate), SC_FAIL);
    MBCRateDataObjectWriter writer;
    EXPECT_EQ(writer.SetRate(1, 1, Rate(1)), SC_FAIL);

    testsupport::AssertionRecorder assertions;
    MBCRateDataObjectReader onNull(static_cast<MBCRateDataObject*>(nullptr));
    EXPECT_TRUE(assertions.Saw("dataObject != NULL"));
    EXPECT_FALSE(onNull.HasRates());
}

TEST_F(RateData, AReaderFromTheUpdateMessageReadsThePublishedCopy)
{
    MBCRateDataObject* copy = Current();
    {
        MBCRateDataObjectWriter writer(copy);
        ASSERT_EQ(writer.SetRate(2, 2, Rate(75)), SC_SUCCESS);
        writer.SetHasRates(1);
    }
    ASSERT_NE(manager->Publish(copy), nullptr);
    MBCRateDataObjectReader reader(copy->UpdateMessageBytes());
    EXPECT_EQ(reader.GetRateObject(), copy);
    EXPECT_TRUE(reader.IsValidCopy());
    EXPECT_TRUE(reader.HasRates());
    VariableNumber rate;
    ASSERT_EQ(reader.GetRate(2, 2, rate), SC_SUCCESS);
    EXPECT_EQ(rate.GetSourceValue(), 75.0);
}

TEST_F(RateData, WithoutPartitionNothingIsPlaced)
{
    testsupport::AssertionRecorder assertions;
    MBCRateDataObject orphan(nullptr, nullptr);
    EXPECT_TRUE(assertions.Saw("partition != NULL"));
    EXPECT_EQ(orphan.AddMeter(1), SC_FAIL);
    MBCRateDataObjectFactory noPartition;
    EXPECT_EQ(noPartition.Create(nullptr), nullptr);
    EXPECT_TRUE(assertions.Saw("newObject != NULL"));
}

} // namespace
