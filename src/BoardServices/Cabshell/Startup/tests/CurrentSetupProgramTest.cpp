// The operator's current setup among the program's real tasks: what the
// setup pages select is kept across a power cycle and published again at the
// next key-on without anyone asking.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CSDR/CSDRContextData.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRIds.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"

namespace {

// What a published current setup said, read while its copy was current.
struct Published {
    std::int32_t reason = -1;
    BDC_ERID field;
    BDC_ERID machine;
    BDC_ERID implement;
};

// A consumer of the current setup task's publications, registered as the
// tasks that read the current setup register.
class SetupConsumer {
public:
    bool Subscribe() { return m_consumer.Subscribe("AcDataRulesQ", MT_COMMON_SETUP_DATA_OBJECT); }
    // Before the program is stopped.
    void Unsubscribe() { m_consumer.Unsubscribe(); }
    // Takes what arrived; true once a publication of the field has.
    bool Take(const BDC_ERID& field)
    {
        std::uint8_t m[64];
        for (int n; (n = MsgQReceive(m_consumer.Queue(), m, sizeof m, 0)) > 0;) {
            if (IPCMessage(m, std::size_t(n)).Type() != MT_COMMON_SETUP_DATA_OBJECT)
                continue;
            CSDRDataObjectReader reader(m);
            Published p;
            reader.GetReasonForPublish(p.reason);
            reader.GetFieldERID(p.field);
            reader.GetMachineNameERID(p.machine);
            reader.GetImplementNameERID(p.implement, 1);
            m_seen.push_back(p);
        }
        for (const Published& p : m_seen)
            if (p.field == field)
                return true;
        return false;
    }
    const std::vector<Published>& Seen() const { return m_seen; }
    void Forget() { m_seen.clear(); }

private:
    ProgramConsumer m_consumer{64, 64};
    std::vector<Published> m_seen;
};

}  // namespace

TEST(CurrentSetupProgram, TheOperatorsSelectionsArePublishedAgainAfterAPowerCycle)
{
    testsupport::TempDir root("currentsetup");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    BoardPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_CSDR_BL_TASK));

    // What the setup pages would have made: a client with a farm and a
    // field, a machine of the shipped machine type and an implement of a
    // shipped implement type the machine type is made to allow.
    BDC_ERID client, farm, field;
    {
        BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
        BDC_SetupRootLock lock(setup);
        setup->NewClient("Hansen", client);
        setup->NewFarm(client, "Home", farm);
        setup->NewField(farm, "North 40", field);
    }
    const SetupEquipment equipment = NewSetupEquipment("Tractor", "Boom");
    const BDC_ERID &machineType = equipment.machineType, &machine = equipment.machine;
    const BDC_ERID &implementType = equipment.implementType, &implement = equipment.implement;
    ASSERT_FALSE(machine.IsUndefined());

    SetupConsumer consumer;
    ASSERT_TRUE(consumer.Subscribe());
    ASSERT_NO_FATAL_FAILURE(SelectInCurrentSetup(1, client, farm, field));
    ASSERT_NO_FATAL_FAILURE(SelectInCurrentSetup(2, machineType, BDC_ERID(), machine));
    ASSERT_NO_FATAL_FAILURE(SelectInCurrentSetup(3, implementType, BDC_ERID(), implement));
    ASSERT_TRUE(program.DriveUntil(
        [&] {
            if (!consumer.Take(field))
                return false;
            const Published& last = consumer.Seen().back();
            return last.machine == machine && last.implement == implement;
        },
        30000))
        << program.Output();

    ASSERT_NO_FATAL_FAILURE(KeyOff(program));
    {
        CSDRContextData saved;
        PowerDownContextKey query(POWER_DOWN_KEY_CURRENT_SETUP), file(POWER_DOWN_KEY_CURRENT_SETUP);
        ComponentContextData store(CONTEXT_DATA_POWER_DOWN, &query, &file, &saved);
        ASSERT_EQ(store.Load(true), SC_SUCCESS);
        EXPECT_EQ(saved.GetResources().GetClientERID(), client);
        EXPECT_EQ(saved.GetResources().GetFieldERID(), field);
        EXPECT_EQ(saved.GetEquipment().GetMachineNameERID(), machine);
        ASSERT_NE(saved.GetEquipment().GetImplement(1), nullptr);
        EXPECT_EQ(saved.GetEquipment().GetImplement(1)->GetImplementNameERID(), implement);
    }

    // Key on: nothing is sent; the task reads its record and publishes the
    // field once the catalog has loaded it, as the key-on's reason.
    consumer.Forget();
    ASSERT_NO_FATAL_FAILURE(KeyOn(program));
    ASSERT_TRUE(program.DriveUntil([&] { return consumer.Take(field); }, 120000)) << program.Output();
    const Published& again = consumer.Seen().back();
    EXPECT_EQ(again.reason, 8);
    EXPECT_EQ(again.machine, machine);
    EXPECT_EQ(again.implement, implement);

    consumer.Unsubscribe();
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}
