// The setup coordinator and the commits over the program's own task data
// database, opened on the test's data root.
#include <string>

#include "CormiraKX3UIApp/Coordinators/KXCommitSetupData.hpp"
#include "TaskDataFixture.hpp"

namespace uiapp_test {
namespace {

TEST_F(SetupWithTaskData, AClientFarmAndFieldTheOperatorMakesAreStoredAndMappedWithTheirNamesAsTheyStand)
{
    const BDC_ERID client = Coordinator().NewClient("O'Brien");
    ASSERT_FALSE(client.IsUndefined());
    EXPECT_EQ(Rows("SELECT ElementIdValue, Designator FROM TASKDATA_CTR_ELEMENT_TABLE;"), "-1|O'Brien\n");
    EXPECT_EQ(LookupCustomerId(client), -1);

    const BDC_ERID farm = Coordinator().NewFarm(client, "North'); DROP TABLE TASKDATA_PFD_ELEMENT_TABLE;--");
    const BDC_ERID field = Coordinator().NewField(farm, "Field \"1\"");
    EXPECT_EQ(Rows("SELECT ElementIdValue, Designator, CustomerIdRef_TYPE, CustomerIdRef_ID_VALUE "
                   "FROM TASKDATA_FRM_ELEMENT_TABLE;"),
              "-1|North'); DROP TABLE TASKDATA_PFD_ELEMENT_TABLE;--|12|-1\n");
    EXPECT_EQ(Rows("SELECT ElementIdValue, Designator, Area, CustomerIdRef_TYPE, CustomerIdRef_ID_VALUE, "
                   "FarmIdRef_TYPE, FarmIdRef_ID_VALUE FROM TASKDATA_PFD_ELEMENT_TABLE;"),
              "-1|Field \"1\"|0|12|-1|22|-1\n");
    EXPECT_EQ(LookupFarmId(farm), -1);
    EXPECT_EQ(LookupPartfieldId(field), -1);
    EXPECT_EQ(Count("task data ERROR!"), 0u);
}

TEST_F(SetupWithTaskData, WhileTheDatabaseIsClosedTheClientStaysAndNothingIsMapped)
{
    Close();
    const BDC_ERID client = Coordinator().NewClient("O'Brien");
    ASSERT_FALSE(client.IsUndefined());
    EXPECT_EQ(Coordinator().GetName(client), "O'Brien");
    EXPECT_EQ(LookupCustomerId(client), 0);
    EXPECT_EQ(Count("KXSetupCoordinator::NewClient - task data ERROR!"), 1u);
}

TEST_F(SetupWithTaskData, TheFieldOfASelectedTaskComesFromItsReferencesMappedToTheSetupData)
{
    const BDC_ERID client = Coordinator().NewClient("Hill");
    const BDC_ERID farm = Coordinator().NewFarm(client, "North");
    const BDC_ERID field = Coordinator().NewField(farm, "Long acre");
    std::int32_t task = 0;
    std::int32_t farmless = 0;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        task = accessor.NewTask("Spraying", LookupCustomerId(client), LookupFarmId(farm), LookupPartfieldId(field));
        // A partfield no setup field is mapped to counts as none.
        farmless = accessor.NewTask("Drilling", LookupCustomerId(client), 0, 77);
    }
    ASSERT_LT(task, 0);
    ASSERT_LT(farmless, 0);
    struct Case {
        std::int32_t task;
        BDC_ERID client, farm, field;
    };
    const Case cases[] = {
        {task, client, farm, field},
        {farmless, client, FixedFarmERID, FixedFieldERID},
        // No such task: the display's own.
        {-40, FixedClientERID, FixedFarmERID, FixedFieldERID},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.task);
        SelectTask(Coordinator().GetDocumentationPage(), c.task);
        ASSERT_TRUE(KXCommitSetupData::CommitFieldChangesFromTaskData());
        const Bytes m = One(currentSetupQueue);
        EXPECT_EQ(IdAt(m, 24), c.client);
        EXPECT_EQ(IdAt(m, 40), c.farm);
        EXPECT_EQ(IdAt(m, 56), c.field);
    }
}

}  // namespace
}  // namespace uiapp_test
