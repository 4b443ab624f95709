#pragma once

#include <cstdint>
#include <cstring>

#include "FDSR/tests/FDSRTaskRig.hpp"
#include "FDSR/tests/SetupProducts.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"

namespace fdsrtest {

// The documentation task with the operations the test documents, the
// setup data's field as the documented field, and what a test of the
// documentation objects asks of the configuration.
class DocumentedProductsTest : public DocumentationObjectTest {
protected:
    void Document(const std::vector<std::int32_t>& operations)
    {
        ASSERT_EQ(task->UpdateOperations(operations), 1);
        FDSRConfigDataObjectWriter w(Config());
        w.SetField(catalog.Field());
        Config()->GetChangeCode().Clear();
        Drain();
    }
    // The change code of the last publication since the previous call;
    // none published gives an empty code.
    FDSRConfigChangeCode Published(std::size_t* count = nullptr)
    {
        FDSRConfigChangeCode code;
        std::uint8_t buffer[256];
        std::size_t n = 0;
        for (int size; (size = MsgQReceive(consumer, buffer, sizeof buffer, 0)) > 0;)
            if (IPCMessage(buffer, static_cast<std::size_t>(size)).Type() == MT_FDSR_CONFIGURATION_DATA) {
                FDSRConfigDataObjectReader(buffer).GetChangeCode(code);
                ++n;
            }
        if (count != nullptr)
            *count = n;
        return code;
    }
    // What the working copy has recorded since the last publication.
    const FDSRConfigChangeCode& Recorded() const { return Config()->GetChangeCode(); }
    static bool AllSet(const FDSRConfigChangeCode& code, std::initializer_list<std::uint32_t> minors)
    {
        for (std::uint32_t minor : minors)
            if (!code.IsMinorSet(minor))
                return false;
        return true;
    }

    // An equipment entry of the type whose one rate meter (with a target
    // element holding the value, when given) documents the operation.
    void Equip(std::int32_t op, std::int32_t type, const VariableNumber* target)
    {
        FDSRConfigDataObjectWriter w(Config());
        const std::uint32_t id = FDSRGetNextUniqueID();
        FDSREquipmentConfiguration* entry = Config()->AddEquipment(0, id, 1, type, 0);
        const std::uint32_t element = FDSRGetNextUniqueID();
        FDSRRunTimeDataObject* runTime = Config()->GetRunTimeDataObject();
        ASSERT_NE(runTime, nullptr);
        {
            const IPCDataObjectAccessor hold(runTime);
            FDSRTargetElement* created = runTime->CreateTargetElement(element);
            ASSERT_NE(created, nullptr);
            if (target != nullptr)
                created->SetValue(target);
        }
        const std::uint32_t meter = FDSRGetNextUniqueID();
        entry->Settings.AddMeter(id, 0, meter, 2, element, 0, 0, 0, 0, 3, 0, "", 0);
        ASSERT_TRUE(w.ReplaceRateMeter(op, 0, meter));
    }
};

}  // namespace fdsrtest
