// Field documentation among the program's real tasks: the cold boot's field
// change is acknowledged, and the operations documented for a field and task
// are kept in "CD_FDSR.BIN" when another field is selected and come back from
// it when that field and task are selected again.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_OperationProductMix.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_ProductMixTemplateInterface.hpp"
#include "BDC/BDC_OperationInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_TaskBaseInterface.hpp"
#include "CSDR/CSDRLog.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRContextData.hpp"
#include "FDSRDataObjects/FDSRContextKey.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"

namespace {

bool Contains(DebugHistory& history, const std::string& text)
{
    return testsupport::HistoryText(history).find(text) != std::string::npos;
}

// The operations of each documentation configuration field documentation
// publishes, read as it arrives (the copy is reused a few publications on).
class ConfigurationConsumer {
public:
    bool Subscribe() { return m_consumer.Subscribe("FdFDSRQ", MT_FDSR_CONFIGURATION_DATA); }
    // Before the program is stopped.
    void Unsubscribe() { m_consumer.Unsubscribe(); }
    // Takes what arrived; true when the last publication lists these
    // operations.
    bool LastListed(const std::vector<std::int32_t>& operations)
    {
        std::uint8_t m[IPC_UPDATE_MESSAGE_BUFFER_SIZE];
        for (int n; (n = MsgQReceive(m_consumer.Queue(), m, sizeof m, 0)) > 0;) {
            if (IPCMessage(m, std::size_t(n)).Type() != MT_FDSR_CONFIGURATION_DATA)
                continue;
            m_last.clear();
            FDSRConfigDataObjectReader(m).GetOperationIds(m_last);
        }
        return m_last == operations;
    }
    const std::vector<std::int32_t>& Last() const { return m_last; }
    // Takes what arrived; true once a publication satisfied the test.
    template <typename Test> bool AnyPublished(Test test)
    {
        std::uint8_t m[IPC_UPDATE_MESSAGE_BUFFER_SIZE];
        for (int n; (n = MsgQReceive(m_consumer.Queue(), m, sizeof m, 0)) > 0;)
            if (IPCMessage(m, std::size_t(n)).Type() == MT_FDSR_CONFIGURATION_DATA && !m_matched)
                m_matched = test(FDSRConfigDataObjectReader(m));
        return m_matched;
    }

private:
    ProgramConsumer m_consumer{64, 64};
    std::vector<std::int32_t> m_last;
    bool m_matched = false;
};

std::string Listed(const std::vector<std::int32_t>& operations)
{
    std::string text;
    for (std::int32_t id : operations)
        text += std::to_string(id) + " ";
    return text;
}

// The operation types "CD_FDSR.BIN" holds for a field and task, read by a
// store of the test's own; false without a record.
bool StoredOperations(const BDC_ERID& field, const BDC_ERID& task, std::vector<std::uint32_t>& types)
{
    FDSRContextKey query;
    FDSRContextKey file;
    FDSRContextData data;
    query.SetFieldERID(field);
    query.SetTaskERID(task);
    ComponentContextData store(CONTEXT_DATA_FDSR, &query, &file, &data);
    if (store.Load(true) != SC_SUCCESS)
        return false;
    types = data.GetOperationOrder();
    return true;
}

constexpr std::uint32_t kSeeding = 5072;
constexpr std::uint32_t kApplication = 5073;
constexpr std::uint32_t kHarvest = 5071;
constexpr std::uint32_t kTillage = 5070;

}  // namespace

TEST(FieldDocumentationProgram, TheOperationsOfAFieldAndTaskAreKeptAndComeBackFromTheirFile)
{
    testsupport::TempDir root("fielddoc");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_FDSR_BL_TASK));

    // The cold boot's field change waits for field documentation, which
    // registered for it; its acknowledgement ends the wait.
    ASSERT_TRUE(DriveUntilLogged(
        program, {"AcDataRulesQ", "FdFDSRQ"},
        [] {
            return Contains(*CSDRDebugLog(),
                            "BL::MarkComponentDonePendingOnChange - All field components have reported finished");
        },
        60000))
        << testsupport::HistoryText(*CSDRDebugLog()) << testsupport::HistoryText(FDSRLog());
    EXPECT_TRUE(Contains(FDSRLog(), "Sending field change ACK")) << testsupport::HistoryText(FDSRLog());
    EXPECT_NE(program.Output().find("Apps Data loaded (warm boot count = 0)"), std::string::npos);

    // A task that brings a seeding and an application of its own, one that
    // brings a harvest, and two fields of one farm.
    const SetupFarm farm = NewSetupFarm({"North 40", "South 80"});
    const BDC_ERID& first = farm.fields[0];
    BDC_ERID planted, harvested;
    BDC_TaskBaseInterface* plantedTask = nullptr;
    {
        BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
        BDC_SetupRootLock lock(setup);
        ASSERT_EQ(setup->NewTask("planting", planted), 0u);
        ASSERT_EQ(setup->GetTask(planted, plantedTask), 0u);
        ASSERT_NO_FATAL_FAILURE(AddOperation(*plantedTask, kSeeding, 1, 1));
        ASSERT_NO_FATAL_FAILURE(AddOperation(*plantedTask, kApplication, 2, 2));
        BDC_TaskBaseInterface* harvestTask = nullptr;
        ASSERT_EQ(setup->NewTask("harvest", harvested), 0u);
        ASSERT_EQ(setup->GetTask(harvested, harvestTask), 0u);
        ASSERT_NO_FATAL_FAILURE(AddOperation(*harvestTask, kHarvest, 1, 1));
    }
    ConfigurationConsumer configuration;
    ASSERT_TRUE(configuration.Subscribe());
    const auto publishes = [&](const std::vector<std::int32_t>& operations) {
        return program.DriveUntil([&] { return configuration.LastListed(operations); }, 30000);
    };

    ASSERT_NO_FATAL_FAILURE(SelectFieldInCurrentSetup(farm, 0));
    ASSERT_NO_FATAL_FAILURE(SelectTaskInCurrentSetup(planted));
    ASSERT_TRUE(publishes({4, 8})) << Listed(configuration.Last()) << testsupport::HistoryText(FDSRLog());

    // Another field: the first field's operations are saved under it and
    // the task.
    ASSERT_NO_FATAL_FAILURE(SelectFieldInCurrentSetup(farm, 1));
    std::vector<std::uint32_t> stored;
    ASSERT_TRUE(program.DriveUntil([&] { return StoredOperations(first, planted, stored); }, 30000))
        << testsupport::HistoryText(FDSRLog());
    EXPECT_EQ(stored, (std::vector<std::uint32_t>{4, 8}));

    // Another task documents another operation; the planting task then
    // loses its own, so going back to the first field and it can only take
    // what the file kept.
    ASSERT_NO_FATAL_FAILURE(SelectTaskInCurrentSetup(harvested));
    ASSERT_TRUE(publishes({12})) << Listed(configuration.Last()) << testsupport::HistoryText(FDSRLog());
    {
        BDC_SetupRootLock lock(BDC_SetupRoot::GetStatic());
        ASSERT_EQ(plantedTask->DeleteOperation(1), 0u);
        ASSERT_EQ(plantedTask->DeleteOperation(2), 0u);
    }
    ASSERT_NO_FATAL_FAILURE(SelectFieldInCurrentSetup(farm, 0));
    ASSERT_NO_FATAL_FAILURE(SelectTaskInCurrentSetup(planted));
    ASSERT_TRUE(publishes({4, 8})) << Listed(configuration.Last()) << testsupport::HistoryText(FDSRLog());

    configuration.Unsubscribe();
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// The documentation tabs follow the selected task: with no equipment that
// documents them, its operations come back as tabs of their own, in the
// task's order, and the first is the current operation.
TEST(FieldDocumentationProgram, ASelectedTasksOperationsBecomeItsDocumentationTabs)
{
    testsupport::TempDir root("fieldtabs");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_FDSR_BL_TASK));

    const SetupFarm farm = NewSetupFarm({"North 40"});
    BDC_ERID spraying;
    {
        BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
        BDC_SetupRootLock lock(setup);
        BDC_TaskBaseInterface* task = nullptr;
        ASSERT_EQ(setup->NewTask("spray and till", spraying), 0u);
        ASSERT_EQ(setup->GetTask(spraying, task), 0u);
        ASSERT_NO_FATAL_FAILURE(AddOperation(*task, kApplication, 1, 1));
        ASSERT_NO_FATAL_FAILURE(AddOperation(*task, kTillage, 2, 2));
    }
    ConfigurationConsumer configuration;
    ASSERT_TRUE(configuration.Subscribe());
    ASSERT_NO_FATAL_FAILURE(SelectFieldInCurrentSetup(farm, 0));
    ASSERT_NO_FATAL_FAILURE(SelectTaskInCurrentSetup(spraying));
    ASSERT_TRUE(program.DriveUntil(
        [&] {
            return configuration.LastListed({8, 0}) && TabManagerClass::GetCurrentOperationId() == 8;
        },
        30000))
        << Listed(configuration.Last()) << TabManagerClass::GetCurrentOperationId()
        << testsupport::HistoryText(FDSRLog());
    EXPECT_TRUE(Contains(FDSRLog(), "UpdateOperations() - OLD - 08 - 00 - 20 - 20"))
        << testsupport::HistoryText(FDSRLog());

    configuration.Unsubscribe();
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// A task whose application sprays a tank mix of the setup data: the
// documentation publishes the mix as the task names it, carrier and
// ingredient slots filled, and says which of them changed.
TEST(FieldDocumentationProgram, ATasksTankMixIsPublishedWithItsCarrierAndIngredients)
{
    testsupport::TempDir root("fieldmix");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_FDSR_BL_TASK));

    const SetupFarm farm = NewSetupFarm({"North 40"});
    BurndownSpray made;
    {
        BDC_SetupRootLock lock(BDC_SetupRoot::GetStatic());
        ASSERT_NO_FATAL_FAILURE(NewBurndownSpray(*BDC_SetupRoot::GetStatic(), made));
    }
    const BDC_ERID &spraying = made.task, &herbicides = made.herbicides, &glyphosate = made.glyphosate,
                   &dicamba = made.dicamba, &water = made.water, &burndown = made.mix;
    ConfigurationConsumer configuration;
    ASSERT_TRUE(configuration.Subscribe());
    ASSERT_NO_FATAL_FAILURE(SelectFieldInCurrentSetup(farm, 0));
    ASSERT_NO_FATAL_FAILURE(SelectTaskInCurrentSetup(spraying));

    constexpr std::int32_t kOperation = 8;
    std::string seen;
    const auto publishesTheMix = [&](const FDSRConfigDataObjectReader& r) {
        BDC_ERID mix, carrier, product, type;
        VariableNumber base;
        r.GetTankMixERID(kOperation, mix);
        r.GetCarrierTypeERID(kOperation, carrier);
        bool slots = r.GetBaseSolutionRate(kOperation, base) && base.IsValid();
        for (std::uint32_t slot = 0; slot < 6; ++slot) {
            product = type = BDC_ERID();
            r.GetIngredientProductERID(kOperation, slot, product);
            r.GetIngredientProductTypeERID(kOperation, slot, type);
            const BDC_ERID wanted = slot == 0 ? glyphosate : slot == 1 ? dicamba : BDC_ERID();
            slots = slots && product == wanted && type == (slot < 2 ? herbicides : BDC_ERID());
        }
        FDSRConfigChangeCode code;
        r.GetChangeCode(code);
        bool codes = true;
        for (std::uint32_t minor : {FDSR_MINOR_CHANGE_CODE_PRODUCT_TYPE, FDSR_MINOR_CHANGE_CODE_PRODUCT_NAME,
                                    FDSR_MINOR_CHANGE_CODE_TANK_MIX_NAME, FDSR_MINOR_CHANGE_CODE_TANK_MIX_CARRIER_TYPE})
            codes = codes && code.IsMinorSet(minor);
        seen += std::string("mix ") + (mix == burndown ? "yes" : "no") + " carrier " +
                (carrier == water ? "yes" : "no") + " slots " + (slots ? "yes" : "no") + " codes " +
                (codes ? "yes" : "no") + "\n";
        return mix == burndown && carrier == water && slots && codes;
    };
    ASSERT_TRUE(program.DriveUntil([&] { return configuration.AnyPublished(publishesTheMix); }, 30000))
        << seen << testsupport::HistoryText(FDSRLog());

    configuration.Unsubscribe();
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

