/*
 * Checks how reported equipment takes over targets the operator would otherwise set, and how it
 * gives them back. Two inputs lead in: a machine and implement type message, built from a Report,
 * and a configuration object in shared memory, handed over by pointer. CSDRReportedEquipment
 * checks them against the setup data and the model offsets, stores accepted types and widths as
 * owner 8, and publishes through the recording task. Much of what is tested depends on what was
 * reported before, so the steps inside a test run in a set order.
 */
#include "BDC/BDC_SetupRoot.hpp"
#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDREquipmentResolution.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRReportedEquipment.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"
#include "CSDR/MachineImplementTypeMessage.hpp"
#include "CSDR/ModelOffsetTable.hpp"
#include "CSDRTestSupport.hpp"
#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSREquipmentConfiguration.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FDSRDataObjects/FDSROffsets.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace csdrtest;

namespace {

UnitOfMeasure* Unit(const char* id)
{
    return UnitSystemManager::GetManager()->FindUnitOfMeasure(id);
}

// A default Report has nothing valid and nothing controlled, so receiving one is how the tests
// make the equipment give its targets back. The implement number starts at 1, the one whose type
// is kept.
struct Report {
    bool machineValid = false;
    std::uint32_t machineType = 0;
    bool implementValid = false;
    std::uint8_t implementNumber = 1;
    std::uint32_t implementType = 0;
    bool controlled = false;
    bool asRows = false;
    double width = 0.0;
    UnitOfMeasure* unit = nullptr;
    std::uint16_t rows = 0;
};

MachineImplementTypeMessage Message(const Report& r)
{
    auto m = IPCMakeMessage<MachineImplementTypeMessage>(MT_MACHINE_IMPLEMENT_TYPE);
    m.machineValid = r.machineValid ? 1 : 0;
    m.machineType = r.machineType;
    m.implementValid = r.implementValid ? 1 : 0;
    m.implementNumber = r.implementNumber;
    m.implementType = r.implementType;
    m.implementControlled = r.controlled ? 1 : 0;
    m.widthAsRows = r.asRows ? 1 : 0;
    m.width = r.width;
    m.unit = r.unit;
    m.rows = r.rows;
    return m;
}

// A documentation configuration as the documentation task would publish it:
// the primary equipment is a planter with the sections asked for.
class Configuration {
public:
    Configuration()
    {
        // The partition is added before the region is created, and the config object is built on
        // it only after that.
        m_region.SetName("CSDRTestDocumentationRegion");
        m_partition = m_region.AddPartition(FDSR_DATA_OBJECT_COPY_COUNT, FDSR_DATA_OBJECT_PARTITION_SIZE,
                                            "CSDRTestDocumentationPart");
        // EXPECT and not ASSERT, because ASSERT returns from the function with a value, which a
        // constructor does not allow.
        EXPECT_EQ(m_region.Create(), SC_SUCCESS);
        m_object = std::make_unique<FDSRConfigDataObject>(m_partition);
    }
    void AddPlanter(std::int32_t controllerModel, int sections)
    {
        // 100 is the id that SetControllerModel looks up, so this must run before it.
        FDSREquipmentConfiguration* planter = m_object->AddEquipment(0, 100, 1, 5, controllerModel);
        for (int i = 0; i < sections; ++i) {
            VariableNumber width;
            width.SetValueWithUnitId(FDSR_REP_WORKING_WIDTH, "mm", 3000.0);
            planter->Settings.AddSection(static_cast<std::int32_t>(planter->EquipmentId), false,
                                         FDSRGetNextUniqueID(), width, FDSROffsets(), FDSRGetNextUniqueID(),
                                         true);
        }
    }
    void SetControllerModel(std::int32_t model) { m_object->FindEquipment(100)->ControllerModel = model; }
    // The message carries a plain pointer to the config object, not its content, so the
    // Configuration has to stay alive until the handler has returned.
    IPCDataObjectUpdateMessage Update() const
    {
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(0x02020015);
        update.DataObject = m_object.get();
        return update;
    }

private:
    SharedDataRegion m_region;
    MemoryPartition* m_partition = nullptr;
    // Declared last, so it is destroyed first, while the region behind its partition still exists.
    std::unique_ptr<FDSRConfigDataObject> m_object;
};

class CSDRReportedEquipmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_logic.CreateDataItems();
        m_setupData.SetSetupRoot(BDC_SetupRoot::GetStatic());
        m_modelOffsets.InitModelOffsetTable();
        TakeLog();
    }
    void Receive(const Report& report) { m_reported.HandleMachineImplementTypeMessage(Message(report)); }
    void Configure(const Configuration& configuration)
    {
        const IPCDataObjectUpdateMessage update = configuration.Update();
        m_reported.HandleFDSRConfigData(IPCMessage(&update, sizeof update));
    }
    VariableNumber NumberAt(std::uint32_t target) const
    {
        VariableNumber value;
        m_storage.GetValue(target, value);
        return value;
    }
    BDC_ERID IdAt(std::uint32_t target) const
    {
        BDC_ERID value;
        m_storage.GetValue(target, value);
        return value;
    }
    std::uint32_t ValueAt(std::uint32_t target) const
    {
        // An unlikely start value, so that a read which wrote nothing does not look like a real
        // type value.
        std::uint32_t value = 12345;
        m_storage.GetValue(target, value);
        return value;
    }
    std::uint32_t Owner(std::uint32_t target) const { return m_storage.GetOwner(target); }

    // Members are built from top to bottom. The last two take the ones above them as arguments, so
    // moving a line can hand them an object that does not exist yet.
    testsupport::CatalogRoot m_catalogRoot{true, false};
    SetupBuilder m_build;
    CSDRDataStorage m_storage;
    CSDRBusinessLogic m_logic{m_storage};
    CSDR_BDCInterface m_setupData;
    ModelOffsetTable m_modelOffsets;
    RecordingTask m_task;
    CSDREquipmentResolution m_resolution{m_storage, m_logic, m_setupData, m_modelOffsets, m_task};
    CSDRReportedEquipment m_reported{m_storage, m_logic, m_setupData, m_resolution, m_modelOffsets, m_task};
};

TEST_F(CSDRReportedEquipmentTest, AReportedWidthInRowsIsHeldForTheDocumentationAndGivenBack)
{
    // The operator had set 20 ft; the controller's 12 rows of 76.2 cm win.
    m_storage.SetValue(TARGET_IMPLEMENT_WIDTH, Number(20, "ft", 20.0), CSDR_OWNER_USER_INTERFACE);
    Report report;
    report.controlled = true;
    // With asRows set, width means the width of one row and rows gives the count, so 76.2 cm and
    // 12 describe the whole implement. Without it, as in the test with the unknown unit further
    // down, width is the full distance.
    report.asRows = true;
    report.width = 76.2;
    report.unit = Unit("cm");
    report.rows = 12;
    Receive(report);

    EXPECT_DOUBLE_EQ(In(NumberAt(TARGET_IMPLEMENT_WIDTH_ROWS), "row"), 12.0);
    EXPECT_DOUBLE_EQ(In(NumberAt(TARGET_IMPLEMENT_WIDTH_ROW_WIDTH), "cm"), 76.2);
    bool useRows = false;
    EXPECT_TRUE(m_storage.GetValue(TARGET_USE_ROWS, useRows));
    EXPECT_TRUE(useRows);
    // 12 x 76.2 cm = 914.4 cm, and the foot is exactly 30.48 cm.
    EXPECT_DOUBLE_EQ(In(NumberAt(TARGET_IMPLEMENT_WIDTH), "ft"), 30.0);
    for (std::uint32_t target : {TARGET_IMPLEMENT_WIDTH, TARGET_IMPLEMENT_WIDTH_ROWS,
                                 TARGET_IMPLEMENT_WIDTH_ROW_WIDTH, TARGET_USE_ROWS}) {
        // The owner stops the storage from taking a lower owner's value. The lock is set at the
        // task along with it, for each of the four targets.
        EXPECT_EQ(Owner(target), CSDR_OWNER_FIELD_DOCUMENTATION) << target;
        EXPECT_EQ(m_task.locks[target], CSDR_LOCK_EQUIPMENT_FROM_FDSR) << target;
    }
    ASSERT_EQ(m_task.calls.size(), 1u);
    EXPECT_EQ(m_task.calls[0].reason, 1);
    EXPECT_EQ(m_task.calls[0].equipment, 1);
    EXPECT_EQ(m_task.typeSends, 1); // the publish's own
    // The operator cannot take the width back while it is reported.
    EXPECT_FALSE(m_storage.SetValue(TARGET_IMPLEMENT_WIDTH, Number(20, "ft", 20.0), CSDR_OWNER_USER_INTERFACE));

    m_task.Clear();
    // Losing control frees the owner and the lock of all four targets but publishes nothing.
    Receive(Report{});
    for (std::uint32_t target : {TARGET_IMPLEMENT_WIDTH, TARGET_IMPLEMENT_WIDTH_ROWS,
                                 TARGET_IMPLEMENT_WIDTH_ROW_WIDTH, TARGET_USE_ROWS}) {
        EXPECT_EQ(Owner(target), CSDR_OWNER_NONE) << target;
        EXPECT_EQ(m_task.locks.count(target), 0u) << target;
    }
    EXPECT_TRUE(m_task.calls.empty());
    EXPECT_NE(TakeLog().find("BL::HandleImplementMessage() - ImplementControlled false - release control"),
              std::string::npos);
}

TEST_F(CSDRReportedEquipmentTest, ReportedTypesAreTakenOnlyWhereTheSetupDataKnowThem)
{
    const BDC_ERID sprayers = m_build.ImplementType(5);
    const BDC_ERID tractors = m_build.MachineType(3, {sprayers});
    // The rows are not independent: the storage is not reset between them, so each starts from
    // what the one before left. That is why tractors and 3 are still expected after an unknown
    // type was refused: giving back drops the owner, not the value.
    struct Case {
        const char* name;
        bool withRoot;
        Report report;
        BDC_ERID machineType;      // expected in 16
        std::uint32_t machineValue; // expected in 17
        std::uint32_t machineOwner; // of 17
        BDC_ERID implementType;    // expected in 29
        std::uint32_t implementOwner;
        std::size_t publishes;
        int typeSends;
        const char* logged;
    };
    Report both;
    both.machineValid = true;
    both.machineType = 3;
    both.implementValid = true;
    both.implementType = 5;
    Report unknownMachine;
    unknownMachine.machineValid = true;
    unknownMachine.machineType = 77;
    // The machine part is unchanged and still taken, so this report publishes although the
    // implement type's owner falls to 0.
    Report secondImplement = both;
    secondImplement.implementNumber = 2;
    const Case cases[] = {
        {"known types", true, both, tractors, 3, 8, sprayers, 8, 1, 2, nullptr},
        // Reported again: stored again, re-resolved, published again.
        {"the same again", true, both, tractors, 3, 8, sprayers, 8, 1, 2, nullptr},
        // Only the first implement is kept; another number gives it back.
        {"a second implement", true, secondImplement, tractors, 3, 8, sprayers, 0, 1, 2, nullptr},
        {"no longer valid", true, Report{}, tractors, 3, 0, sprayers, 0, 0, 0, nullptr},
        {"a machine type no machine type has", true, unknownMachine, tractors, 3, 0, sprayers, 0, 0, 0,
         "BL::HandleMachineImplementTypeMessage - FSDR tried to set to machine type 77 but it was not found in "
         "BDC"},
        {"before any root", false, unknownMachine, tractors, 77, 8, sprayers, 0, 0, 1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a root there is nothing to check a type against, so 77 is stored in 17 as owner
        // 8 and the types are sent once but not published, while 16 keeps the old type.
        m_setupData.SetSetupRoot(c.withRoot ? BDC_SetupRoot::GetStatic() : nullptr);
        m_task.Clear();
        TakeLog();
        Receive(c.report);
        EXPECT_EQ(IdAt(TARGET_MACHINE_TYPE), c.machineType);
        EXPECT_EQ(ValueAt(TARGET_MACHINE_TYPE_REF), c.machineValue);
        EXPECT_EQ(Owner(TARGET_MACHINE_TYPE_REF), c.machineOwner);
        EXPECT_EQ(IdAt(TARGET_IMPLEMENT1_TYPE), c.implementType);
        EXPECT_EQ(Owner(TARGET_IMPLEMENT1_TYPE), c.implementOwner);
        EXPECT_EQ(m_task.calls.size(), c.publishes);
        for (const RecordingTask::Publish& p : m_task.calls)
            EXPECT_EQ(p.reason, 1);
        EXPECT_EQ(m_task.typeSends, c.typeSends);
        const std::string log = TakeLog();
        if (c.logged != nullptr) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
    }
    // The value reported before the root is one no type has: the root gives
    // 17 back to the type selected in 16.
    m_setupData.SetSetupRoot(BDC_SetupRoot::GetStatic());
    TakeLog();
    // The 77 left by the last row is looked up now that a root is set and is not found, so the
    // call returns false and 17 goes back to the 3 of the tractors.
    EXPECT_FALSE(m_reported.UpdateEquipmentIfSetByFDSR());
    EXPECT_EQ(ValueAt(TARGET_MACHINE_TYPE_REF), 3u);
    EXPECT_EQ(Owner(TARGET_MACHINE_TYPE_REF), CSDR_OWNER_SETUP_DATA);
    EXPECT_NE(TakeLog().find("BL::UpdateEquipmentIfSetByFDSR - FSDR tried to set to machine type 77 but it was "
                             "not found in BDC"),
              std::string::npos);
}

TEST_F(CSDRReportedEquipmentTest, AWidthInAUnitTheCatalogueDoesNotHoldIsNotUsed)
{
    int notAUnit = 0;
    Report report;
    report.controlled = true;
    report.width = 40.0;
    // Not a unit at all, only an address the catalogue does not hold. The handler has to compare
    // it with the known units and must not read through it.
    report.unit = reinterpret_cast<UnitOfMeasure*>(&notAUnit);
    Receive(report);
    EXPECT_DOUBLE_EQ(In(NumberAt(TARGET_IMPLEMENT_WIDTH), "ft"), 30.0);
    EXPECT_EQ(Owner(TARGET_IMPLEMENT_WIDTH), CSDR_OWNER_NONE);
    EXPECT_TRUE(m_task.calls.empty());
    EXPECT_NE(TakeLog().find("Unit of measure not known, the width is not used"), std::string::npos);

    // The same width in feet is taken.
    report.unit = Unit("ft");
    // Only the unit differs from the first report, which shows that the earlier refusal left
    // nothing behind to block a good one.
    Receive(report);
    EXPECT_DOUBLE_EQ(In(NumberAt(TARGET_IMPLEMENT_WIDTH), "ft"), 40.0);
    EXPECT_EQ(Owner(TARGET_IMPLEMENT_WIDTH), CSDR_OWNER_FIELD_DOCUMENTATION);
}

TEST_F(CSDRReportedEquipmentTest, EachControllerModelIsAppliedOnceUntilAnotherIsReported)
{
    Configuration configuration;
    // No primary equipment with a section yet: nothing changes.
    Configure(configuration);
    EXPECT_EQ(m_reported.GetControllerModel(), 0u);
    // Adds the planter to the object but reports nothing yet; the first step below delivers it.
    configuration.AddPlanter(3, 1);

    struct Step {
        std::int32_t model;
        std::size_t publishes;
    };
    // Only the last reported model is remembered, so 3, 77, 3 applies 3 twice. If 77 were passed
    // over without being remembered, the last step would count as a repeat and publish nothing.
    const Step steps[] = {
        {3, 1},  // a model with offsets: applied and published
        {3, 0},  // the same again: nothing
        {77, 0}, // no offsets for it: remembered, nothing applied
        {77, 0},
        {3, 1},  // another model than the last: applied again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.model);
        configuration.SetControllerModel(s.model);
        m_task.Clear();
        Configure(configuration);
        EXPECT_EQ(m_reported.GetControllerModel(), static_cast<std::uint32_t>(s.model));
        EXPECT_EQ(m_task.calls.size(), s.publishes);
    }
    // With no apps data loaded the model waits.
    configuration.SetControllerModel(4);
    m_task.Clear();
    m_task.appsDataState = ADAS_NO_DATA_LOADED;
    Configure(configuration);
    EXPECT_TRUE(m_task.calls.empty());
    m_task.appsDataState = ADAS_DATA_LOADED;
    // The waiting model 4 is applied by this call alone, with no further configuration message,
    // once the data are loaded.
    EXPECT_TRUE(m_reported.ApplyControllerModel());
}

} // namespace
