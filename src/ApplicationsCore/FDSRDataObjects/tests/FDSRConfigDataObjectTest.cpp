#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRPartitions.hpp"
#include "IPC/IPCDataObjectKey.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCMessage.hpp"

namespace {

using ConfigObject = FDSRPartitions;

std::vector<std::uint32_t> EquipmentIds(const FDSRConfigDataObject& object)
{
    std::vector<std::uint32_t> ids;
    for (const FDSREquipmentConfiguration* equipment : object.GetEquipmentList())
        ids.push_back(equipment->EquipmentId);
    return ids;
}

VariableNumber Millimetres(double value)
{
    VariableNumber number;
    number.SetValueWithUnitId(26, "mm", value);
    return number;
}

// A configuration as the documentation task builds it: three operations and
// two implements of two 16-section meters next to the virtual equipment.
void Fill(FDSRConfigDataObject& object)
{
    FDSREquipmentConfiguration* own = object.AddEquipment(1, 1, 3, 0, 0);
    for (std::uint32_t s = 0; s < 3; ++s)
        own->Settings.AddSection(1, true, 10 + s, Millimetres(s == 0 ? 12000 : 6000), FDSROffsets(), 20 + s, true);
    object.AddEquipment(1, 2, 2, 0, 0);
    for (std::uint32_t implement = 100; implement <= 200; implement += 100) {
        FDSREquipmentConfiguration* equipment = object.AddEquipment(0, implement, 1, 7, 2);
        for (std::uint32_t m = 0; m < 2; ++m) {
            FDSRMeter* meter =
                equipment->Settings.AddMeter(implement, 0, implement + m, 2, 1, 2, 3, 4, 5, 3, 51, "l1ha-1", 0);
            for (std::uint32_t s = 0; s < 16; ++s) {
                const std::uint32_t section = implement + 10 + m * 16 + s;
                meter->AddSectionId(section);
                equipment->Settings.AddSection(static_cast<std::int32_t>(implement), false, section, Millimetres(500),
                                               FDSROffsets(), section + 1000, true);
            }
        }
        equipment->Settings.AddTotalsLink(implement, implement + 99);
    }
    FDSRLogTask& task = object.GetLogTask();
    task.AddLogOperationGroup(4, 0);
    task.AddLogOperationGroup(8, 1);
    task.AddLogOperationGroup(12, 2);
    object.GetChangeCode().SetMinorCode(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
}

TEST_F(ConfigObject, ANewObjectIsEmpty)
{
    FDSRConfigDataObject object(m_config);
    std::uint32_t number = 7;
    EXPECT_TRUE(object.GetConfigurationNumber(number));
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(object.GetImplementDataRevision(), -1);
    EXPECT_FALSE(object.GetChangeCode().IsAnyMinorSet());
    EXPECT_EQ(object.GetChangeCode().GetByte(0), 0);
    EXPECT_TRUE(object.GetEquipmentList().empty());
    EXPECT_FALSE(object.IsDocumentationReady());
    BDC_ERID field;
    object.GetFieldAssociation().GetERID(field);
    EXPECT_TRUE(field.IsUndefined());
    EXPECT_EQ(object.GetMessageType(), 0x02020015u);
    EXPECT_EQ(object.GetRunTimeDataObject(), nullptr);
}

TEST_F(ConfigObject, EquipmentOneStandsFirst)
{
    FDSRConfigDataObject object(m_config);
    FDSREquipmentConfiguration* only = object.AddEquipment(1, 1, 3, 0, 0);
    EXPECT_EQ(EquipmentIds(object), (std::vector<std::uint32_t>{1}));
    object.DestroyEquipmentAt(0);
    EXPECT_NE(only, nullptr);

    object.AddEquipment(0, 5, 1, 7, 2);
    object.AddEquipment(1, 2, 2, 0, 0);
    FDSREquipmentConfiguration* first = object.AddEquipment(1, 1, 3, 0, 0);
    EXPECT_EQ(EquipmentIds(object), (std::vector<std::uint32_t>{1, 2, 5}));
    EXPECT_EQ(object.GetEquipmentList()[0], first);
    EXPECT_EQ(object.FindEquipment(5)->ControllerModel, 2);
    EXPECT_EQ(object.FindEquipment(9), nullptr);

    FDSREquipmentConfiguration* blank = object.AddEquipment();
    EXPECT_EQ(blank->EquipmentId, 0u);
    EXPECT_EQ(blank->Virtual, 1u);
    EXPECT_EQ(blank->EquipmentClass, 0);
}

TEST_F(ConfigObject, AssignmentMatchesEquipmentById)
{
    {
        FDSRConfigDataObject source(m_config);
        FDSRConfigDataObject target(m_config);
        for (std::uint32_t id : {1u, 2u, 7u})
            source.AddEquipment(id <= 2 ? 1 : 0, id, 1, 0, 0)->Settings.LoggingFrequency = 10 + id;
        for (std::uint32_t id : {7u, 1u, 3u})
            target.AddEquipment(id <= 2 ? 1 : 0, id, 1, 0, 0);
        FDSREquipmentConfiguration* kept1 = target.FindEquipment(1);
        FDSREquipmentConfiguration* kept7 = target.FindEquipment(7);

        target = source;

        EXPECT_EQ(EquipmentIds(target), (std::vector<std::uint32_t>{1, 2, 7}));
        EXPECT_EQ(target.GetEquipmentList()[0], kept1);
        EXPECT_EQ(target.GetEquipmentList()[2], kept7);
        EXPECT_EQ(target.FindEquipment(2)->Settings.LoggingFrequency, 12u);
        EXPECT_EQ(target.FindEquipment(3), nullptr);
        EXPECT_EQ(kept7->Settings.LoggingFrequency, 17u);
    }
    EXPECT_EQ(ConfigFree(), m_configBaseline);
}

TEST_F(ConfigObject, CopyingAnUnchangedConfigurationTakesNoBlock)
{
    {
        FDSRConfigDataObject source(m_config);
        Fill(source);
        FDSRConfigDataObject copy(source);
        EXPECT_EQ(EquipmentIds(copy), EquipmentIds(source));
        EXPECT_TRUE(copy.GetChangeCode() == source.GetChangeCode());
        const std::uint32_t free = ConfigFree();
        const std::vector<FDSREquipmentConfiguration*> records = copy.GetEquipmentList();
        copy = source;
        EXPECT_EQ(ConfigFree(), free);
        EXPECT_EQ(copy.GetEquipmentList(), records);
        EXPECT_EQ(copy.FindEquipment(200)->GetSectionList().size(), 32u);
    }
    EXPECT_EQ(ConfigFree(), m_configBaseline);
}

TEST_F(ConfigObject, FactoryCopiesReturnThePartitionWhole)
{
    FDSRConfigDataObjectFactory factory(m_config);
    IPCDataObject* copy = factory.Create(nullptr);
    ASSERT_NE(copy, nullptr);
    Fill(*static_cast<FDSRConfigDataObject*>(copy));
    EXPECT_LT(ConfigFree(), m_configBaseline);
    factory.Destroy(copy);
    EXPECT_EQ(ConfigFree(), m_configBaseline);

    FDSRConfigDataObjectFactory without;
    EXPECT_EQ(without.Create(nullptr), nullptr);
    FDSRConfigDataObject object(m_config);
    without.Destroy(&object);
    EXPECT_EQ(object.GetMessageType(), 0x02020015u);
}

TEST_F(ConfigObject, TheNextWorkingCopyStartsWithAClearChangeCode)
{
    FDSRConfigDataObjectFactory factory(m_config);
    {
        IPCDataObjectManager manager(IPCDataObjectKey(MT_FDSR_CONFIGURATION_DATA), 5, &factory, false);
        auto* working = static_cast<FDSRConfigDataObject*>(manager.GetCurrentObject());
        ASSERT_NE(working, nullptr);
        Fill(*working);
        working->SetDocumentationReady(true);
        working->SetConfigurationNumber(1);

        ASSERT_NE(manager.Publish(working), nullptr);
        auto* next = static_cast<FDSRConfigDataObject*>(manager.GetCurrentObject());
        ASSERT_NE(next, working);
        next->Lock();
        *next = *working;
        next->PrepareUpdateMessage();
        next->Unlock();

        EXPECT_EQ(EquipmentIds(*next), EquipmentIds(*working));
        EXPECT_FALSE(next->GetChangeCode().IsAnyMinorSet());
        EXPECT_EQ(next->GetChangeCode().GetByte(0), 0);
        EXPECT_FALSE(next->IsDocumentationReady());
        std::uint32_t number = 0;
        next->GetConfigurationNumber(number);
        EXPECT_EQ(number, 1u);
        EXPECT_TRUE(working->GetChangeCode().IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
        // The update message points at the copy.
        const std::uint8_t* message = next->UpdateMessageBytes();
        FDSRConfigDataObject* pointed = nullptr;
        std::memcpy(&pointed, message + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof(pointed));
        EXPECT_EQ(pointed, next);
    }
    EXPECT_EQ(ConfigFree(), m_configBaseline);
}

}  // namespace
