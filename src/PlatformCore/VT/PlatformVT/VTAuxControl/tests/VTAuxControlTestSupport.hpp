#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"
#include "VTAuxControl/VTAuxControlEnvironment.hpp"
#include "VTAuxControl/VTAuxControlTable.hpp"
#include "VTObjects/VTAuxObjects.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

namespace auxcontrol_test {

constexpr std::uint8_t kCritical = 0x20;
constexpr std::uint8_t kLocked = 0x40;
constexpr std::uint8_t kSingle = 0x80;

inline std::uint32_t Key(std::uint16_t pool, std::uint16_t id) { return (std::uint32_t{pool} << 16) | id; }

// The environment's lookups over what the test puts in its maps: pools by
// id, the units' maintenance status (2, unknown, when not set) and the
// nodes' NAMEs.
template <typename Environment>
class MapEnvironment : public Environment {
public:
    VTObjectPool* GetObjectPool(std::uint16_t poolId) override
    {
        auto it = pools.find(poolId);
        return it != pools.end() ? it->second.get() : nullptr;
    }
    std::uint8_t GetAuxInputUnitStatus(std::uint16_t poolId) override
    {
        auto it = unitStatus.find(poolId);
        return it != unitStatus.end() ? it->second : 2;
    }
    bool FindNodeByName(const std::uint8_t name[8], std::uint16_t& poolId) override
    {
        for (const auto& [node, nodeName] : names)
            if (std::equal(nodeName.begin(), nodeName.end(), name)) {
                poolId = node;
                return true;
            }
        return false;
    }

    std::map<std::uint16_t, std::unique_ptr<VTObjectPool>> pools;
    std::map<std::uint16_t, std::uint8_t> unitStatus;
    std::map<std::uint16_t, std::array<std::uint8_t, 8>> names;
};

// Real pools with parsed type 2 objects around the table; the bus's nodes
// and their maintenance status as the test sets them.
class AuxTableTest : public ::testing::Test, public MapEnvironment<VTAuxControlEnvironment> {
protected:
    void SetUp() override
    {
        VTAuxControlAssignmentMapLog().Clear();
        VTAuxControlLog().Clear();
    }


    VTObjectPool& Pool(std::uint16_t poolId)
    {
        auto& pool = pools[poolId];
        if (!pool)
            pool = std::make_unique<VTObjectPool>(poolId);
        return *pool;
    }
    // Function type 1 unless the attributes name another.
    std::uint32_t Object(std::uint16_t poolId, std::uint16_t id, std::uint8_t type, std::uint8_t attributes)
    {
        if ((attributes & 0x1F) == 0)
            attributes |= 1;
        const vtpoolwriter::Bytes record = vtpoolwriter::AuxObject(id, type, 0, attributes, {{0xFFFF, 0, 0}});
        EXPECT_EQ(Pool(poolId).ParseObjects(record.data(), static_cast<std::uint32_t>(record.size())), 0u);
        auto* object = dynamic_cast<VTAuxFunction*>(Pool(poolId).FindObject(id));
        if (type == VT_TYPE_AUX_FUNCTION2)
            table.AddAuxFunction(object);
        else
            table.AddAuxInput(object);
        return Key(poolId, id);
    }
    std::uint32_t Function(std::uint16_t poolId, std::uint16_t id, std::uint8_t attributes = 0)
    {
        return Object(poolId, id, VT_TYPE_AUX_FUNCTION2, attributes);
    }
    std::uint32_t Input(std::uint16_t poolId, std::uint16_t id, std::uint8_t attributes = 0)
    {
        return Object(poolId, id, VT_TYPE_AUX_INPUT2, attributes);
    }
    std::uint8_t GroupOf(std::uint32_t functionKey) const
    {
        const VTAuxControlAssignment* assignment = table.GetAssignment(functionKey);
        return assignment != nullptr ? assignment->GetConflictGroupNumber() : 0xEE;
    }
    static std::string MapLog() { return testsupport::HistoryText(VTAuxControlAssignmentMapLog()); }
    static std::vector<std::uint32_t> KeysOf(const std::vector<VTAuxControlAssignment*>& list)
    {
        std::vector<std::uint32_t> keys;
        for (const VTAuxControlAssignment* a : list)
            keys.push_back(a->GetFunctionKey());
        return keys;
    }

    VTAuxControlTable table{*this};
};

} // namespace auxcontrol_test
