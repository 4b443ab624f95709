/*
 * Checks how operation objects carry a tillage type or an other-operation entry between a
 * configuration record and the setup data, and how the rate fields depend on the category. The
 * fixture gives the task operations 0 and 16. Each record test writes an id straight into a
 * record, loads the object from it, deletes the entity behind the id, then loads and saves again.
 * The return value of the save, the change code and the publication count together tell a recorded
 * change from a published one.
 */
#include "BDC/BDC_SetupRoot.hpp"
#include "FDSR/FDSRControllerClass.hpp"
#include "FDSR/FDSROtherOperationClass.hpp"
#include "FDSR/FDSRTillageClass.hpp"
#include "FDSR/tests/FDSRTaskRig.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"

namespace {

using fdsrtest::DocumentationObjectTest;

class FDSROperationClassTest : public DocumentationObjectTest {
protected:
    void SetUp() override
    {
        DocumentationObjectTest::SetUp();
        ASSERT_EQ(task->UpdateOperations({0, 16}), 1);
        Config()->GetChangeCode().Clear();
    }
    void TearDown() override
    {
        // The setup root is reached through a static accessor, so entities would outlive the
        // fixture. The result is not checked, because a test may already have deleted an entity
        // itself, as both record tests do.
        for (const BDC_ERID& id : made)
            Root()->DeleteEntity(id);
        DocumentationObjectTest::TearDown();
    }
    static BDC_SetupRoot* Root() { return BDC_SetupRoot::GetStatic(); }
    // The id must stay a reference. Callers pass the creating call and the id it fills as two
    // arguments of one call, and their evaluation order is unspecified; the body reads the id only
    // after both are evaluated.
    BDC_ERID Made(OperationResult result, const BDC_ERID& id)
    {
        EXPECT_EQ(result, BDC_SUCCESS);
        made.push_back(id);
        return id;
    }
    // The change code of the next publication.
    FDSRConfigChangeCode Published()
    {
        FDSRConfigChangeCode code;
        std::uint8_t buffer[256];
        bool seen = false;
        // Drains the queue until a receive returns zero or less. Messages of other types are
        // skipped, and if several configurations wait, the code of the last one is returned.
        for (int size; (size = MsgQReceive(consumer, buffer, sizeof buffer, 0)) > 0;)
            if (IPCMessage(buffer, static_cast<std::size_t>(size)).Type() == MT_FDSR_CONFIGURATION_DATA) {
                seen = FDSRConfigDataObjectReader(buffer).GetChangeCode(code);
            }
        EXPECT_TRUE(seen);
        return code;
    }

    FDSRControllerClass controller;
    std::vector<BDC_ERID> made;
};

TEST_F(FDSROperationClassTest, ADeletedTillageTypeLoadsUndefinedAndIsWrittenOutOnTheNextSave)
{
    BDC_ERID plough;
    Made(Root()->NewTillageType("plough", plough), plough);
    BDC_ERID disc;
    Made(Root()->NewTillageType("disc", disc), disc);
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetTillageType(0, plough));
    }
    FDSRTillageClass tillage(&controller);
    EXPECT_EQ(tillage.GetTillageTypeName(), "-----");
    tillage.LoadFromConfigRecord(0);
    EXPECT_EQ(tillage.GetTillageType(), plough);
    EXPECT_EQ(tillage.GetTillageTypeName(), "plough");
    Config()->GetChangeCode().Clear();
    // The object holds just what the record holds, so nothing is published even though publishing
    // is asked for.
    EXPECT_FALSE(tillage.SaveToConfigRecord(0, true));
    EXPECT_EQ(Publications(), 0u);

    ASSERT_EQ(Root()->DeleteEntity(plough), BDC_SUCCESS);
    // The record still stores the deleted plough's id. Loading turns it into an undefined id in
    // the object alone, which is why the save below finds a difference and returns true.
    tillage.LoadFromConfigRecord(0);
    EXPECT_TRUE(tillage.GetTillageType().IsUndefined());
    EXPECT_EQ(tillage.GetTillageTypeName(), "-----");
    EXPECT_TRUE(tillage.SaveToConfigRecord(0, false));
    BDC_ERID stored;
    ASSERT_TRUE(FDSRConfigDataObjectReader(Config()).GetTillageTypeERID(0, stored));
    EXPECT_TRUE(stored.IsUndefined());
    // Not published, but the next publication carries the change.
    EXPECT_EQ(Publications(), 0u);
    task->PublishConfiguration();
    EXPECT_TRUE(Published().IsMinorSet(FDSR_MINOR_CHANGE_TILLAGE_TYPE));

    // The shown tab's summary takes the name of the current operation's type.
    tillage.SetTillageType(disc);
    EXPECT_TRUE(tillage.SaveToConfigRecord(0, true));
    EXPECT_TRUE(Published().IsMinorSet(FDSR_MINOR_CHANGE_TILLAGE_TYPE));
    TabManagerClass::SetCurrentOperationId(0);
    tillage.UpdateSummaryScreen(3, FDSRTabRecord{});
    EXPECT_EQ(tillage.GetTillageTypeName(), "disc");
}

TEST_F(FDSROperationClassTest, AnOtherOperationEntryTheSetupDataNoLongerHoldLoadsUndefined)
{
    BDC_ERID stones;
    Made(Root()->NewOtherType("stones", stones), stones);
    BDC_ERID big;
    Made(Root()->NewUserDefinedTypeInstance(stones, "big", big), big);
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetOtherName(16, big));
    }
    FDSROtherOperationClass other(&controller);
    other.LoadFromConfigRecord(16);
    // The entry is the instance "big", while the entry value is the type "stones" it was created
    // under.
    EXPECT_EQ(other.GetEntry(), big);
    EXPECT_EQ(other.GetEntryValue(), stones);
    EXPECT_FALSE(other.SaveToConfigRecord(16, true));

    ASSERT_EQ(Root()->DeleteEntity(big), BDC_SUCCESS);
    other.LoadFromConfigRecord(16);
    EXPECT_TRUE(other.GetEntry().IsUndefined());
    EXPECT_TRUE(other.GetEntryValue().IsUndefined());
    Config()->GetChangeCode().Clear();
    EXPECT_TRUE(other.SaveToConfigRecord(16, true));
    EXPECT_TRUE(Published().IsMinorSet(FDSR_MINOR_CHANGE_OTHER_NAME));
    // An operation the configuration does not hold reports no change.
    other.SetEntry(stones);
    EXPECT_FALSE(other.SaveToConfigRecord(17, true));
    EXPECT_EQ(Publications(), 0u);
}

TEST_F(FDSROperationClassTest, TheRateFieldsFollowTheCategory)
{
    // None of the three objects is loaded from a record, so the values checked are those they have
    // from construction.
    FDSROperationClass application(FDSR_OP_CATEGORY_PRODUCT_APPLICATION, &controller, nullptr);
    FDSROperationClass seeding(FDSR_OP_CATEGORY_SEEDING, &controller, nullptr);
    FDSRTillageClass tillage(&controller);
    EXPECT_EQ(application.GetRateUnitId(), "gal1ac-1");
    EXPECT_EQ(application.GetRateRepresentation(), 50u);
    EXPECT_TRUE(application.IsRatedProduct());
    EXPECT_EQ(seeding.GetRateUnitId(), "");
    EXPECT_TRUE(seeding.IsRatedProduct());
    EXPECT_FALSE(tillage.IsRatedProduct());
}

} // namespace
