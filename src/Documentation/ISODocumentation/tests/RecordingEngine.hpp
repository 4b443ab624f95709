#pragma once

// An engine that records what the documentation asks of it, and the pools
// of the implements it hands out, for tests of the documentation of an
// implement connected to the task controller.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TaskController/TCE_Interface.hpp"
#include "TestSupport/DdopWriter.hpp"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace documentationtest {

using testsupport::DdopWriter;
using Pool = std::shared_ptr<const TCE_DeviceConfigurationDescription>;
using Calls = std::vector<std::string>;

constexpr std::uint8_t kTotalTrigger = 16;
constexpr std::uint8_t kTimeTrigger = 1;
constexpr std::uint8_t kOnChangeTrigger = 8;

// The engine's operations as lines of text, in the order called; the pool
// it hands out is the test's.
class RecordingEngine : public TCE_Interface {
public:
    Calls Take()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        Calls calls;
        calls.swap(m_calls);
        return calls;
    }
    // The nodes whose pools were asked for since the last call.
    std::vector<std::uint8_t> TakeDescriptionNodes()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<std::uint8_t> nodes;
        nodes.swap(m_descriptionNodes);
        return nodes;
    }
    void SetPool(Pool pool, std::uint8_t result = TCE_RESULT_DONE)
    {
        m_pool = std::move(pool);
        m_result = result;
    }

    void AddDataUpdateHandler(std::uint8_t node, TCE_WorkingSetDataUpdateInterface*) override
    {
        Record("AddDataUpdateHandler " + std::to_string(node));
    }
    void RemoveDataUpdateHandler(std::uint8_t node, TCE_WorkingSetDataUpdateInterface*) override
    {
        Record("RemoveDataUpdateHandler " + std::to_string(node));
    }
    void AddConnectionUpdateHandler(TCE_WorkingSetConnectionUpdateInterface*) override {}
    void RemoveConnectionUpdateHandler(TCE_WorkingSetConnectionUpdateInterface*) override {}
    void SetStorageInterface(TCE_DeviceConfigDescriptionStorageInterface*) override {}
    void ClearStorageInterface(TCE_DeviceConfigDescriptionStorageInterface*) override {}
    void SetTaskActive(std::uint8_t) override {}
    std::uint8_t SetChangeThreshold(std::uint8_t node, std::uint16_t element, std::uint16_t ddi,
                                    std::int32_t value) override
    {
        return Record("SetChangeThreshold", node, element, ddi, value);
    }
    std::uint8_t SetTimeInterval(std::uint8_t node, std::uint16_t element, std::uint16_t ddi,
                                 std::int32_t value) override
    {
        return Record("SetTimeInterval", node, element, ddi, value);
    }
    std::uint8_t SetThreshold(std::uint8_t, std::uint16_t, std::uint16_t, std::int32_t, bool) override { return 0; }
    std::uint8_t SetDistanceInterval(std::uint8_t, std::uint16_t, std::uint16_t, std::int32_t) override { return 0; }
    std::uint8_t RequestValue(std::uint8_t node, std::uint16_t element, std::uint16_t ddi) override
    {
        Record("RequestValue " + std::to_string(node) + " " + std::to_string(element) + " " + std::to_string(ddi));
        return 0;
    }
    std::uint8_t SetValue(std::uint8_t node, std::uint16_t element, std::uint16_t ddi, std::int32_t value) override
    {
        return Record("SetValue", node, element, ddi, value);
    }
    std::uint8_t GetDeviceDescription(std::uint8_t node, Pool& pool) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_descriptionNodes.push_back(node);
        }
        if (m_result == TCE_RESULT_DONE)
            pool = m_pool;
        return m_result;
    }
    std::uint8_t GetObjectDesignator(std::uint8_t, std::uint16_t, std::string&) override { return 4; }
    std::uint8_t CheckDeviceObject(std::uint8_t) override { return 0; }
    std::uint8_t CheckPoolActive(std::uint8_t) override { return 0; }
    std::uint8_t GetDeviceNameFields(std::uint8_t, TCE_NameFields&) override { return 0; }

private:
    void Record(std::string call)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.push_back(std::move(call));
    }
    std::uint8_t Record(const char* name, std::uint8_t node, std::uint16_t element, std::uint16_t ddi,
                        std::int32_t value)
    {
        Record(std::string(name) + " " + std::to_string(node) + " " + std::to_string(element) + " " +
               std::to_string(ddi) + " " + std::to_string(value));
        return 0;
    }

    std::mutex m_lock;
    Calls m_calls;
    std::vector<std::uint8_t> m_descriptionNodes;
    Pool m_pool;
    std::uint8_t m_result = TCE_RESULT_DONE;
};

inline DdopWriter::Name NameOfClass(std::uint8_t deviceClass, std::uint32_t identity = 77)
{
    return DdopWriter::MakeName(1, 2, 0, deviceClass, 0, 0, 0, 99, identity);
}

// A device of the class with one device element (number 0) that holds the
// process data: ids from 10 in the order given.
inline Pool ActivatedPool(const DdopWriter::Name& name, const std::vector<DdopWriter::ProcessData>& processData,
                          DdopWriter::Label structure = {'S', 'T', 'R', 'U', 'C', 'T', '1'})
{
    DdopWriter writer;
    std::vector<std::uint16_t> children;
    for (std::size_t index = 0; index < processData.size(); ++index)
        children.push_back(static_cast<std::uint16_t>(10 + index));
    writer.Add(DdopWriter::Device{.id = 0, .name = name, .structureLabel = structure});
    writer.Add(DdopWriter::Element{.id = 1, .type = 1, .designator = "Device", .number = 0, .parent = 0,
                                   .children = children});
    for (std::size_t index = 0; index < processData.size(); ++index) {
        DdopWriter::ProcessData data = processData[index];
        data.id = static_cast<std::uint16_t>(10 + index);
        writer.Add(data);
    }
    const DdopWriter::Bytes& bytes = writer.GetBytes();
    auto pool = std::make_shared<TCE_DeviceConfigurationDescription>();
    EXPECT_EQ(pool->AllocateTransferBuffer(static_cast<std::uint32_t>(bytes.size())), 0);
    EXPECT_EQ(pool->AppendTransferData(static_cast<std::uint32_t>(bytes.size()), bytes.data()), 0);
    EXPECT_EQ(pool->Parse(), 0);
    TCE_CheckErrorList errors;
    EXPECT_TRUE(pool->Validate(errors)) << errors.size() << " errors";
    return pool;
}

}  // namespace documentationtest

#pragma GCC diagnostic pop
