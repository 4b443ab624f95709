#include <optional>

#include "FDSR/FDSRControllerClass.hpp"
#include "FDSR/tests/FDSRTaskRig.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

using fdsrtest::DocumentationObjectTest;
using fdsrtest::TaskRig;

VariableNumber Number(std::uint32_t domain, const char* unit, double value)
{
    VariableNumber n;
    EXPECT_EQ(n.SetValueWithUnitId(domain, unit, value), SC_SUCCESS);
    return n;
}

double InUnit(const VariableNumber& number, const char* unit)
{
    double value = 0.0;
    EXPECT_EQ(number.GetValueInUnit(&value, unit), SC_SUCCESS);
    return value;
}

class FDSRControllerClassTest : public DocumentationObjectTest {
protected:
    void Operations(const std::vector<std::int32_t>& ids) { ASSERT_EQ(task->UpdateOperations(ids), 1); }
    void Store(std::int32_t op, std::uint32_t type, std::uint32_t model, std::uint32_t port)
    {
        FDSRConfigDataObjectWriter w(Config());
        FDSRControllerParameters p;
        ASSERT_TRUE(w.GetControllerParameters(op, p));
        p.ControllerType = type;
        p.ControllerModelType = model;
        p.ComPort = port;
        p.Channel = 1;
        p.MaterialType = 1;
        ASSERT_TRUE(w.SetControllerParameters(op, p));
    }
    FDSRControllerParameters Stored(std::int32_t op)
    {
        FDSRControllerParameters p;
        EXPECT_TRUE(FDSRConfigDataObjectReader(Config()).GetControllerParameters(op, p));
        return p;
    }
    void Assign(std::uint32_t port, std::uint32_t status)
    {
        std::uint8_t m[28] = {};
        const std::uint32_t words[] = {MT_RS232_PORT_ASSIGNMENT, 28, 0, 0, 0, port, status};
        std::memcpy(m, words, sizeof m);
        controller.HandleMessage(IPCMessage(m, sizeof m));
    }

    FDSRControllerClass controller;
};

TEST_F(FDSRControllerClassTest, TheCatalogueNamesItsControllersInTheTablesOrder)
{
    const auto& rows = controller.GetCatalogue();
    ASSERT_EQ(rows.size(), 33u);
    EXPECT_EQ(rows[19].controllerType, 19u);
    EXPECT_EQ(rows[19].modelType, 19u);
    EXPECT_TRUE(rows[19].choiceProductApplication);
    EXPECT_TRUE(rows[20].choicePlantingSeeding);
    EXPECT_EQ(rows[32].make, "Cormira");
    EXPECT_TRUE(rows[32].choiceHarvest);
    EXPECT_EQ(controller.GetControllerTypeName(20), "Dickey John");
    EXPECT_EQ(controller.GetModelName(21), "Seed Manager");
    EXPECT_EQ(controller.GetControllerTypeName(99), "");
    EXPECT_EQ(controller.GetControllerTypeNameText(), "----");
    EXPECT_FALSE(controller.GetMidpoint().IsValid());
    EXPECT_FALSE(rows[0].defaultMidpoint.IsValid());
    EXPECT_DOUBLE_EQ(InUnit(rows[13].defaultMidpoint, "gal1ac-1"), 250.0);
    EXPECT_DOUBLE_EQ(InUnit(rows[30].defaultMidpoint, "seeds1ac-1"), 32000.0);
    // Bus controllers of types 2, 11 and 10 (harvest monitors) document only
    // other operations.
    for (std::size_t i : {1u, 2u, 3u})
        for (std::int32_t category = 0; category < 5; ++category)
            EXPECT_EQ(rows[i].SupportsCategory(category), category == FDSR_OP_CATEGORY_OTHER) << i;
}

TEST_F(FDSRControllerClassTest, DefaultsFollowTheRowOfTheCurrentOperationsCategory)
{
    struct Case {
        std::uint32_t currentOperation;
        std::uint32_t channel, material, step;
        std::optional<double> midpoint;  // in gal/ac
        std::uint32_t wantChannel, wantMaterial, wantStep;
        const char* unit;
        double wantMidpoint;
    };
    const Case cases[] = {
        // Row 19: channel forced to 2, material 1 or 2 kept, step 3 for 0.
        {8, 0, 0, 0, std::nullopt, 2, 2, 3, "gal1ac-1", 250},
        {8, 1, 1, 5, 40.0, 2, 1, 5, "gal1ac-1", 40},
        {9, 3, 3, 0, std::nullopt, 2, 2, 3, "gal1ac-1", 250},
        // Row 20: channel 1 only for 0, material 1 or 2 kept, else 2.
        {4, 0, 0, 0, std::nullopt, 1, 2, 3, "seeds1ac-1", 32000},
        {5, 2, 1, 0, std::nullopt, 2, 1, 3, "seeds1ac-1", 32000},
        {4, 2, 3, 0, std::nullopt, 2, 2, 3, "seeds1ac-1", 32000},
    };
    for (const Case& c : cases) {
        TabManagerClass::SetCurrentOperationId(c.currentOperation);
        controller.Reset();
        controller.SetController(19, 19, 1);
        controller.SetChannel(c.channel);
        controller.SetMaterialType(c.material);
        controller.SetStepSize(c.step);
        if (c.midpoint)
            controller.SetMidpoint(Number(51, "gal1ac-1", *c.midpoint));
        controller.ApplyCatalogueDefaults();
        EXPECT_EQ(controller.GetControllerTypeNameText(), "Rawson");
        EXPECT_EQ(controller.GetModelNameText(), "Accu-Rate");
        EXPECT_EQ(controller.GetChannel(), c.wantChannel) << c.currentOperation << " " << c.channel;
        EXPECT_EQ(controller.GetMaterialType(), c.wantMaterial) << c.material;
        EXPECT_EQ(controller.GetStepSize(), c.wantStep);
        EXPECT_DOUBLE_EQ(InUnit(controller.GetMidpoint(), c.unit), c.wantMidpoint);
    }
}

TEST_F(FDSRControllerClassTest, TillageAndOtherOperationsFindNoRowAndOnlyTakeTheNames)
{
    for (std::uint32_t op : {0u, 3u, 16u, 19u}) {
        TabManagerClass::SetCurrentOperationId(op);
        EXPECT_EQ(controller.FindCatalogueRow(19, 19), nullptr);
        EXPECT_EQ(controller.FindCatalogueRow(0, 0), nullptr);
        controller.Reset();
        controller.SetController(19, 19, 1);
        controller.SetChannel(0);
        controller.ApplyCatalogueDefaults();
        EXPECT_EQ(controller.GetControllerTypeNameText(), "Rawson");
        EXPECT_EQ(controller.GetChannel(), 0u);
        EXPECT_EQ(controller.GetStepSize(), 0u);
        EXPECT_FALSE(controller.GetMidpoint().IsValid());

        controller.SetController(0, 19, 2);
        controller.SetChannel(4);
        controller.ApplyCatalogueDefaults();
        EXPECT_EQ(controller.GetComPort(), 0u);
        EXPECT_EQ(controller.GetChannel(), 0u);
        EXPECT_EQ(controller.GetModelType(), 0u);
        EXPECT_EQ(controller.GetControllerTypeNameText(), "----");
    }
    // With no operation every row counts; a CAN controller keeps its values.
    TabManagerClass::SetCurrentOperationId(FDSR_OP_TASK_TYPE_NO_OPERATION);
    EXPECT_EQ(controller.FindCatalogueRow(19, 20), &controller.GetCatalogue()[21]);
    controller.Reset();
    controller.SetController(19, 19, 0);
    controller.ApplyCatalogueDefaults();
    EXPECT_EQ(controller.GetChannel(), 0u);
}

TEST(FDSRControllerClassMaterial, TheRuleDecidesWhichMaterialsStand)
{
    struct Case {
        std::uint32_t rule, current, defaultMaterial;
        bool fixed;
        std::uint32_t want;
    };
    const Case cases[] = {
        {1, 3, 1, false, 2}, {1, 1, 2, false, 1}, {1, 0, 1, false, 1}, {2, 1, 2, false, 2},
        {2, 3, 2, false, 3}, {2, 0, 3, false, 3}, {0, 7, 1, false, 7}, {1, 2, 1, true, 1},
        {0, 3, 1, true, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FDSRControllerClass::SelectMaterialType(c.rule, c.current, c.defaultMaterial, c.fixed), c.want)
            << c.rule << " " << c.current << " " << c.fixed;
}

TEST_F(FDSRControllerClassTest, SeedingAndTwoSerialControllersTakeNoPrescription)
{
    Operations({8});
    TabManagerClass::SetCurrentOperationId(8);
    struct Case {
        std::uint32_t type, model;
        bool supports;
    };
    const Case cases[] = {{20, 21, false}, {22, 23, false}, {22, 24, false}, {18, 18, false}, {28, 37, false},
                          {18, 14, true},  {19, 19, true},  {0, 0, true},    {6, 0, true}};
    for (const Case& c : cases) {
        Store(8, c.type, c.model, 0);
        EXPECT_EQ(controller.SupportsPrescription(), c.supports) << c.type << "/" << c.model;
    }
    TabManagerClass::SetCurrentOperationId(9);  // no parameters to read
    EXPECT_TRUE(controller.SupportsPrescription());
}

TEST_F(FDSRControllerClassTest, OnlyAWidthThatBecomesValidCountsAsAChange)
{
    Operations({8});
    const VariableNumber width = Number(26, "mm", 12000.0);
    VariableNumber none;
    TaskRig::Width() = none;
    controller.LoadFromConfigRecord(8);
    EXPECT_FALSE(controller.SaveToConfigRecord(8, false));
    EXPECT_FALSE(Stored(8).ImplementWidth.IsValid());

    TaskRig::Width() = width;
    Config()->GetChangeCode().Clear();
    EXPECT_TRUE(controller.SaveToConfigRecord(8, false));
    EXPECT_TRUE(Config()->GetChangeCode().IsMinorSet(50));
    EXPECT_DOUBLE_EQ(InUnit(Stored(8).ImplementWidth, "mm"), 12000.0);
    EXPECT_FALSE(controller.SaveToConfigRecord(8, false));

    TaskRig::Width() = none;
    EXPECT_FALSE(controller.SaveToConfigRecord(8, true));
    EXPECT_EQ(Publications(), 0u);
    EXPECT_TRUE(FDSRControllerClass().SaveToConfigRecord(9, true) == false);
}

TEST_F(FDSRControllerClassTest, APortBelongsToTheFirstOperationNamingIt)
{
    Operations({8, 4});
    Store(8, 19, 19, 2);
    Store(4, 21, 22, 2);
    Assign(2, 1);
    controller.LoadFromConfigRecord(8);
    EXPECT_EQ(controller.GetControllerType(), 19u);
    EXPECT_EQ(controller.GetComPort(), 2u);
    controller.LoadFromConfigRecord(4);
    EXPECT_EQ(controller.GetControllerType(), 0u);
    EXPECT_EQ(controller.GetComPort(), 0u);

    // Before the serial-port control lends the port, nobody holds it.
    FDSRControllerClass fresh;
    fresh.LoadFromConfigRecord(8);
    EXPECT_EQ(fresh.GetControllerType(), 0u);
}

TEST_F(FDSRControllerClassTest, ALostPortIsWrittenOutOfItsOperationAndPublishedOnce)
{
    Operations({8, 9});
    Store(8, 19, 19, 1);
    Store(9, 18, 14, 2);
    Assign(1, 1);
    Assign(2, 1);
    EXPECT_EQ(Publications(), 0u);
    Assign(1, 0);
    EXPECT_EQ(Publications(), 1u);
    const FDSRControllerParameters lost = Stored(8);
    EXPECT_EQ(lost.ControllerType, 0u);
    EXPECT_EQ(lost.ControllerModelType, 0u);
    EXPECT_EQ(lost.ComPort, 0u);
    EXPECT_EQ(lost.Channel, 0u);
    EXPECT_EQ(lost.MaterialType, 0u);
    EXPECT_EQ(lost.OperationType, 8u);
    const FDSRControllerParameters kept = Stored(9);
    EXPECT_EQ(kept.ControllerType, 18u);
    EXPECT_EQ(kept.ComPort, 2u);
    EXPECT_EQ(controller.GetPortAssigned(1), 0u);
    EXPECT_EQ(controller.GetPortAssigned(2), 1u);
}

TEST_F(FDSRControllerClassTest, AnUnknownPortIsLoggedAndNeverStopsTheTask)
{
    testsupport::AssertionRecorder asserts;
    Operations({8});
    Store(8, 19, 19, 3);
    Assign(1, 1);
    Assign(3, 0);
    EXPECT_EQ(Publications(), 0u);
    EXPECT_EQ(Stored(8).ControllerType, 19u);
    EXPECT_EQ(controller.GetPortAssigned(1), 1u);
    // An operation stored on port 3 counts as having no port.
    controller.LoadFromConfigRecord(8);
    EXPECT_EQ(controller.GetControllerType(), 0u);
    EXPECT_FALSE(controller.IsPortUsable(8, 0));
    EXPECT_TRUE(asserts.Empty());
    const std::string log = testsupport::HistoryText(FDSRLog());
    EXPECT_NE(log.find("HandlePortAssignment - ignored for COM port 3"), std::string::npos) << log;
    EXPECT_NE(log.find("IsPortUsable - no COM port 3"), std::string::npos) << log;
}

} // namespace
