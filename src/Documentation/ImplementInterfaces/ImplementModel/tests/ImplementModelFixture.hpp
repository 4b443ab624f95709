#pragma once

#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "ImplementModel/ImplementBase.hpp"
#include "ImplementModel/ImplementInterfacesDataObject.hpp"
#include "ImplementModel/ImplementInterfacesDataObjectReader.hpp"
#include "MapBasedControl/MBCIds.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

inline SteppedClock& ImplementClock()
{
    return testsupport::SteppedTimerClock();
}

// An implement family as small as the base allows: it records what the base
// asks of it.
class TestImplement : public ImplementBase {
public:
    void RestartConfiguration() override { ++Restarts; }
    void SendPrescriptionRate(ImplementMeter* meter, double rate) override
    {
        SentRates.emplace_back(meter->MeterId, rate);
    }
    void SetImplementStatus(std::uint32_t flag) override { Status |= flag; }
    void ClearImplementStatus(std::uint32_t flag, std::uint32_t) override { Status &= ~flag; }
    void OnCommunicationTimeout(std::uint32_t timerId, std::int32_t busType) override
    {
        Timeouts.emplace_back(timerId, busType);
    }

    int Restarts = 0;
    std::uint32_t Status = 0;
    std::vector<std::pair<std::uint32_t, double>> SentRates;
    std::vector<std::pair<std::uint32_t, std::int32_t>> Timeouts;
};

// The partitions of the three tasks involved: field documentation's
// configuration and run-time copies, the implement data copies and the
// map-based rate copies.
class ImplementModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_region.SetName("FdImplementModelTestRegion");
        m_configPart = m_region.AddPartition(FDSR_DATA_OBJECT_COPY_COUNT, FDSR_DATA_OBJECT_PARTITION_SIZE,
                                             "FdFDSRConfigPart");
        m_runTimePart = m_region.AddPartition(FDSR_DATA_OBJECT_COPY_COUNT, FDSR_DATA_OBJECT_PARTITION_SIZE,
                                              "FdFDSRRuntimePart");
        m_implementPart =
            m_region.AddPartition(IMPLEMENT_DATA_OBJECT_COPY_COUNT, IMPLEMENT_DATA_OBJECT_PARTITION_SIZE,
                                  "FdImplementInterfacesPart");
        m_ratePart =
            m_region.AddPartition(MBC_RATE_COPY_COUNT, MBC_RATE_PARTITION_SIZE, "FdMapBasedControlPart");
        ASSERT_EQ(m_region.Create(), SC_SUCCESS);
    }

    SharedDataRegion m_region;
    MemoryPartition* m_configPart = nullptr;
    MemoryPartition* m_runTimePart = nullptr;
    MemoryPartition* m_implementPart = nullptr;
    MemoryPartition* m_ratePart = nullptr;
};

// Describes an implement in the implement data object the way the manager
// publishes it: an equipment record with a meter per meter and a section per
// section, each naming its elements by the model's ids, the elements, totals,
// meter states and sections.
void DescribeImplement(const ImplementBase& implement, ImplementInterfacesDataObjectWriter& writer);

// Takes a published implement data copy into a documentation configuration
// and run-time object the way field documentation does.
void TakeImplementData(ImplementInterfacesDataObjectReader& reader, FDSRConfigDataObject& config,
                       FDSRRunTimeDataObject& runTime);
