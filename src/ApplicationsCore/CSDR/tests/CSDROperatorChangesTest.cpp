/*
 * Feeds operator messages to CSDROperatorChanges and checks what reaches the data storage, the
 * setup data and a recording task. Small builders fill the IPC messages; the fixture wires the
 * logic and equipment resolution around one shared storage and passes each message in by a direct
 * call, so results can be read as soon as the call returns. The storage needs its data items
 * before anything is written or read, and where a loop needs a fresh start it creates them again.
 */
#include "BDC/BDC_SetupRoot.hpp"
#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDREquipmentResolution.hpp"
#include "CSDR/CSDRFieldAndTaskChange.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDROperatorChanges.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"
#include "CSDR/ModelOffsetTable.hpp"
#include "CSDRTestSupport.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCSerialize.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace csdrtest;

namespace {

UnitOfMeasure* Unit(const char* id)
{
    return UnitSystemManager::GetManager()->FindUnitOfMeasure(id);
}

CSDRUIEventMessage Event(std::uint32_t type, std::uint32_t target = 0)
{
    auto message = IPCMakeMessage<CSDRUIEventMessage>(MT_CSDR_UI_EVENT);
    message.EventType = type;
    message.Target = target;
    return message;
}

// The id travels as its 16 raw bytes at the start of the payload. A default BDC_ERID is sent the
// same way, which is how the tests say that nothing is selected.
CSDRUIEventMessage IdEvent(std::uint32_t target, const BDC_ERID& id)
{
    CSDRUIEventMessage message = Event(CSDR_UI_EVENT_ONE_TARGET, target);
    std::memcpy(message.Payload.Bytes, id.GetID(), 16);
    return message;
}

CSDRUIEventMessage NumberEvent(std::uint32_t target, const VariableNumber& number)
{
    CSDRUIEventMessage message = Event(CSDR_UI_EVENT_ONE_TARGET, target);
    IPCSerialize serialize(message.Payload.Bytes, sizeof message.Payload.Bytes);
    VariableNumberIPCHelper::SerializeByPointer(&serialize, number);
    return message;
}

// A text that fills the whole payload, without a terminator.
CSDRUIEventMessage UnterminatedTextEvent(std::uint32_t target)
{
    CSDRUIEventMessage message = Event(CSDR_UI_EVENT_ONE_TARGET, target);
    std::memset(message.Payload.Bytes, 'x', sizeof message.Payload.Bytes);
    return message;
}

// One kind and three ids. The tests send kind 1 with client, farm and field, kind 2 with a machine
// type and a machine, and kind 3 with an implement type and an implement; the last two leave the
// middle id undefined.
struct SelectionMessage {
    IPCMessageHeader header;
    std::uint32_t kind;
    std::uint8_t ids[3][16];
};
// The kind takes 4 bytes and the ids 3 x 16 = 48, which leaves 20 of the 72 for the header.
// Padding or a header of another size would stop the build here.
static_assert(sizeof(SelectionMessage) == 72);

SelectionMessage Selection(std::uint32_t kind, const BDC_ERID& a, const BDC_ERID& b, const BDC_ERID& c)
{
    auto message = IPCMakeMessage<SelectionMessage>(MT_CSDR_UI_SELECTION);
    message.kind = kind;
    std::memcpy(message.ids[0], a.GetID(), 16);
    std::memcpy(message.ids[1], b.GetID(), 16);
    std::memcpy(message.ids[2], c.GetID(), 16);
    return message;
}

// The operator's pages and the current setup data task's handlers, without
// the task's thread: the task's side records what it is asked to do.
class CSDROperatorChangesTest : public ::testing::Test {
protected:
    // Runs after all members are built, so the catalogue root is already there. Client, farm and
    // field form a chain, each created under the one before.
    void SetUp() override
    {
        m_logic.CreateDataItems();
        m_setupData.SetSetupRoot(BDC_SetupRoot::GetStatic());
        m_modelOffsets.InitModelOffsetTable();
        m_client = m_build.Client("client");
        m_farm = m_build.Farm(m_client, "farm");
        m_field = m_build.Field(m_farm, "field");
        // Drops the lines written during set-up, so that a later search of the log sees the test's
        // own.
        TakeLog();
    }

    // A template, so that sizeof gives the size of the concrete message type. A temporary passed
    // in lasts until the handler has returned, so the address stays good through the call.
    template <typename Message>
    void Ui(const Message& message)
    {
        m_changes.HandleUIMessage(IPCMessage(&message, sizeof message));
    }
    void Select(const SelectionMessage& message)
    {
        m_changes.HandleUISelectionMessage(IPCMessage(&message, sizeof message));
    }
    // Writes straight to the storage and not through m_changes, so it causes none of the
    // publishes, field loads or locks that the tests look for.
    void SelectFields()
    {
        m_storage.SetValue(TARGET_CLIENT, m_client, CSDR_OWNER_USER_INTERFACE);
        m_storage.SetValue(TARGET_FARM, m_farm, CSDR_OWNER_USER_INTERFACE);
        m_storage.SetValue(TARGET_FIELD, m_field, CSDR_OWNER_USER_INTERFACE);
    }
    BDC_ERID Id(std::uint32_t target) const
    {
        BDC_ERID value;
        m_storage.GetValue(target, value);
        return value;
    }
    std::string Text(std::uint32_t target) const
    {
        // The marker tells a stored empty text from a read that wrote nothing.
        std::string value = "<none>";
        m_storage.GetValue(target, value);
        return value;
    }

    // Members are built in this order, so the storage, logic, setup data, offsets and task exist
    // before the objects below that take them as arguments. Destruction runs the other way round.
    testsupport::CatalogRoot m_catalogRoot{true, false};
    SetupBuilder m_build;
    CSDRDataStorage m_storage;
    CSDRBusinessLogic m_logic{m_storage};
    CSDR_BDCInterface m_setupData;
    ModelOffsetTable m_modelOffsets;
    RecordingTask m_task;
    CSDREquipmentResolution m_resolution{m_storage, m_logic, m_setupData, m_modelOffsets, m_task};
    CSDRFieldAndTaskChange m_fieldAndTask{m_storage, m_setupData, m_resolution, m_task};
    CSDROperatorChanges m_changes{m_storage, m_logic, m_setupData, m_resolution, m_fieldAndTask, m_task};
    BDC_ERID m_client;
    BDC_ERID m_farm;
    BDC_ERID m_field;
};

// The rows show two patterns. Changes that touch the field load it once and publish with the flag
// false; a farm with no field selected, an operator or a wind speed publishes at once without a
// load. The cut width increment is stored but not published.
TEST_F(CSDROperatorChangesTest, EachChangeStoresClearsAndPublishesAsTheOperatorExpects)
{
    struct Case {
        const char* name;
        // Runs before the recorder is cleared, so what it causes is not counted against the
        // change.
        std::function<void()> prepare;
        std::function<void()> change;
        std::function<void()> check;
        // The publish calls, as reason and whether at once.
        std::vector<std::pair<std::int32_t, bool>> publishes;
        int fieldLoads;
        const char* logged; // a line the change must log, or null
    };
    const Case cases[] = {
        {"the fields already selected",
         [this] { SelectFields(); },
         [this] { Select(Selection(1, m_client, m_farm, m_field)); },
         [this] {
             // A selection message whose three ids match the stored ones publishes nothing. The
             // one-target event further down differs: naming the same field again still loads and
             // publishes it.
             for (std::uint32_t target : {TARGET_CLIENT, TARGET_FARM, TARGET_FIELD})
                 EXPECT_EQ(m_storage.GetOwner(target), CSDR_OWNER_USER_INTERFACE);
         },
         {}, 0, "BL::HandleUIMessage() - Client-Farm-Field change requested"},
        {"a new field of the same farm",
         [this] { SelectFields(); },
         [this] { Select(Selection(1, m_client, m_farm, m_build.Field(m_farm, "second"))); },
         [this] { EXPECT_NE(Id(TARGET_FIELD), m_field); },
         {{7, false}}, 1, nullptr},
        {"the client again with farm and field selected",
         [this] { SelectFields(); },
         [this] { Ui(IdEvent(TARGET_CLIENT, m_client)); },
         [this] {
             // Naming a client clears the farm and field below it, even when it is the client
             // already held.
             EXPECT_EQ(Id(TARGET_CLIENT), m_client);
             EXPECT_TRUE(Id(TARGET_FARM).IsUndefined());
             EXPECT_TRUE(Id(TARGET_FIELD).IsUndefined());
             EXPECT_EQ(m_task.locks.count(TARGET_FARM), 0u);
             EXPECT_EQ(m_task.locks[TARGET_FIELD], 11u); // no farm: no field to choose
         },
         {{7, false}}, 1, "BL::HandleUIMessage() - Client change requested"},
        {"no client",
         [this] { SelectFields(); },
         [this] { Ui(IdEvent(TARGET_CLIENT, BDC_ERID())); },
         [this] {
             // With the client gone there is no farm to choose either, so both lower levels get
             // lock 11. With a client, as in the row before, only the field does.
             EXPECT_EQ(m_task.locks[TARGET_FARM], 11u);
             EXPECT_EQ(m_task.locks[TARGET_FIELD], 11u);
         },
         {{7, false}}, 1, nullptr},
        {"the farm with no field selected",
         [this] { m_storage.SetValue(TARGET_FARM, m_farm, CSDR_OWNER_USER_INTERFACE); },
         [this] { Ui(IdEvent(TARGET_FARM, m_farm)); },
         [this] { EXPECT_EQ(m_task.locks.count(TARGET_FIELD), 0u); },
         {{7, true}}, 0, "BL::HandleUIMessage() - Farm change"},
        {"the selected field again",
         [this] { SelectFields(); },
         [this] { Ui(IdEvent(TARGET_FIELD, m_field)); },
         [this] { EXPECT_EQ(Id(TARGET_FIELD), m_field); },
         {{7, false}}, 1, "BL::HandleUIMessage() - Field change"},
        {"an operator",
         [] {},
         [this] { Ui(IdEvent(TARGET_OPERATOR, m_build.Operator("Ann", "L-123"))); },
         [this] {
             // The licence is not in the message: it is looked up from the chosen operator, and so
             // it is owned by the setup data and not by the user interface.
             EXPECT_EQ(Text(TARGET_OPERATOR_LICENSE), "L-123");
             EXPECT_EQ(m_storage.GetOwner(TARGET_OPERATOR_LICENSE), CSDR_OWNER_SETUP_DATA);
             EXPECT_EQ(m_task.locks.count(TARGET_OPERATOR_LICENSE), 0u);
         },
         {{7, true}}, 0, nullptr},
        {"no operator",
         [this] { m_storage.SetValue(TARGET_OPERATOR_LICENSE, "L-9", CSDR_OWNER_SETUP_DATA); },
         [this] { Ui(IdEvent(TARGET_OPERATOR, BDC_ERID())); },
         [this] {
             EXPECT_EQ(Text(TARGET_OPERATOR_LICENSE), "");
             EXPECT_EQ(m_task.locks[TARGET_OPERATOR_LICENSE], 11u);
         },
         {{7, true}}, 0, nullptr},
        {"the cut width increment",
         [] {},
         [this] { Ui(NumberEvent(TARGET_CUT_WIDTH_INCREMENT, Number(151, "in", 12.0))); },
         [this] {
             VariableNumber stored;
             ASSERT_TRUE(m_storage.GetValue(TARGET_CUT_WIDTH_INCREMENT, stored));
             EXPECT_DOUBLE_EQ(In(stored, "in"), 12.0);
             EXPECT_EQ(m_storage.GetOwner(TARGET_CUT_WIDTH_INCREMENT), CSDR_OWNER_USER_INTERFACE);
         },
         {}, 0, "BL::HandleUIMessage() - Cut width increment changed"},
        {"the wind speed",
         [] {},
         [this] { Ui(NumberEvent(TARGET_WIND_SPEED, Number(65, "km1hr-1", 18.0))); },
         [this] {
             VariableNumber stored;
             ASSERT_TRUE(m_storage.GetValue(TARGET_WIND_SPEED, stored));
             EXPECT_DOUBLE_EQ(In(stored, "km1hr-1"), 18.0);
             EXPECT_EQ(m_task.calls.back().conditions, 1);
         },
         {{7, true}}, 0, "BL::HandleUIMessage() - Wind speed change"},
        {"a client while a higher owner holds it",
         [this] { m_storage.SetValue(TARGET_CLIENT, m_client, CSDR_OWNER_FIELD_DOCUMENTATION); },
         [this] { Ui(IdEvent(TARGET_CLIENT, BDC_ERID())); },
         [this] {
             // The documentation's ownership outranks the operator's, so the attempt to clear
             // leaves both id and owner as they were. The owner 8 in the expected log line is that
             // owner's number.
             EXPECT_EQ(Id(TARGET_CLIENT), m_client);
             EXPECT_EQ(m_storage.GetOwner(TARGET_CLIENT), CSDR_OWNER_FIELD_DOCUMENTATION);
         },
         {}, 0, "BL::HandleUIMessage() - UI could not change client, locked status: false, owner: 8"},
        {"an unknown event type",
         [] {},
         [this] { Ui(Event(9)); },
         [] {},
         {}, 0, "WARNING: BL::HandleUIMessage() - Message contained unknown event type 9"},
    };
    // Order matters: creating the items removes the previous row's values and owners, prepare
    // builds the start, and only then are the recorder and log emptied, so that the counts and
    // lines below come from the change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_logic.CreateDataItems();
        c.prepare();
        m_task.Clear();
        TakeLog();
        c.change();
        c.check();
        std::vector<std::pair<std::int32_t, bool>> publishes;
        for (const RecordingTask::Publish& p : m_task.calls)
            publishes.emplace_back(p.reason, p.now);
        EXPECT_EQ(publishes, c.publishes);
        EXPECT_EQ(m_task.fieldLoads, c.fieldLoads);
        const std::string log = TakeLog();
        if (c.logged != nullptr) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        }
    }
}

TEST_F(CSDROperatorChangesTest, TargetsThatAreNotTheOperatorsAreRefusedAndNothingIsStored)
{
    // 17 is TARGET_MACHINE_TYPE_REF, a value taken from the selected machine type, so an
    // operator's event may not set it directly.
    for (std::uint32_t target : {17u, 28u, 44u, 66u}) {
        SCOPED_TRACE(target);
        m_logic.CreateDataItems();
        m_task.Clear();
        TakeLog();
        CSDRUIEventMessage message = Event(CSDR_UI_EVENT_ONE_TARGET, target);
        // Nonzero bytes throughout, so that a payload taken by mistake would show as a value other
        // than 0.
        std::memset(message.Payload.Bytes, 0x5A, sizeof message.Payload.Bytes);
        Ui(message);
        std::uint32_t typeValue = 99;
        EXPECT_TRUE(m_storage.GetValue(TARGET_MACHINE_TYPE_REF, typeValue));
        EXPECT_EQ(typeValue, 0u);
        for (std::uint32_t t = CSDR_FIRST_TARGET; t <= CSDR_LAST_TARGET; ++t)
            EXPECT_EQ(m_storage.GetOwner(t), CSDR_OWNER_NONE) << t;
        EXPECT_TRUE(m_task.calls.empty());
        EXPECT_NE(TakeLog().find("WARNING: BL::HandleUIMessage() - Message contained unknown target " +
                                 std::to_string(target)),
                  std::string::npos);
    }
}

TEST_F(CSDROperatorChangesTest, ATextWithoutTerminatorIsCutToItsTargetsSize)
{
    const BDC_ERID anOperator = m_build.Operator("Bo", "");
    const BDC_ERID task = m_build.Task("", BDC_ERID(), {}, BDC_ERID());
    // The operator and the task must be selected first, because the licence and the notes are also
    // written to the setup data of the ones selected, which the checks at the end read back.
    m_storage.SetValue(TARGET_OPERATOR, anOperator, CSDR_OWNER_USER_INTERFACE);
    m_storage.SetValue(TARGET_TASK, task, CSDR_OWNER_USER_INTERFACE);
    struct Case {
        std::uint32_t target;
        std::size_t kept;
    };
    for (const Case& c : {Case{TARGET_TASK_NOTES, 254}, Case{TARGET_OPERATOR_LICENSE, 19},
                          Case{TARGET_CROP_GROWTH_STAGE, 20}}) {
        SCOPED_TRACE(c.target);
        Ui(UnterminatedTextEvent(c.target));
        EXPECT_EQ(Text(c.target), std::string(c.kept, 'x'));
    }
    // What the setup data keep is what the target holds.
    std::string notes;
    EXPECT_TRUE(m_setupData.GetTaskNotes(task, notes));
    EXPECT_EQ(notes, std::string(254, 'x'));
    std::string license;
    EXPECT_TRUE(m_setupData.GetOperatorLicense(anOperator, license));
    EXPECT_EQ(license, std::string(19, 'x'));
    // The licence is the operator's own: no line shows it.
    EXPECT_EQ(TakeLog().find("xxxxxxxxxxxxxxxxxxx"), std::string::npos);
}

// Both rows send the same event: 30 ft, 16 rows and 30 in per row, which do not agree. Which one
// gives way depends on the form stored before. Coming from a distance, 30 ft = 360 in and 360 / 30
// = 12 rows; with rows already in use, 16 x 30 in = 480 in = 40 ft.
TEST_F(CSDROperatorChangesTest, TheWidthsEventCompletesTheFormTheOperatorDidNotGive)
{
    struct Case {
        const char* name;
        bool storedUseRows;
        double expectedWidthFt;
        double expectedRows;
        bool incrementInRows; // switching forms converts the cut width increment
    };
    const Case cases[] = {
        // Switched to rows: the distance the operator left gives the rows.
        {"switched to rows", false, 30.0, 12.0, true},
        // Rows already in use: the rows give the distance.
        {"rows kept", true, 40.0, 16.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_logic.CreateDataItems();
        // The earlier form must be in the storage before the event, as only the difference from
        // the event's UseRows tells a switch from a plain edit.
        m_storage.SetValue(TARGET_USE_ROWS, c.storedUseRows, CSDR_OWNER_USER_INTERFACE);
        m_storage.SetValue(TARGET_CUT_WIDTH_INCREMENT, Number(151, "in", 30.0), CSDR_OWNER_USER_INTERFACE);
        m_task.Clear();
        CSDRUIEventMessage message = Event(CSDR_UI_EVENT_IMPLEMENT_WIDTHS);
        CSDRUIWidthsPayload& w = message.Payload.Widths;
        // The first three entries are implement width, rows and row width, the next three the same
        // for the track spacing. The spacing already agrees with itself: 12 x 30 in = 30 ft.
        w.Widths[0] = {30.0, Unit("ft"), 0, 0};
        w.Widths[1] = {16.0, Unit("row"), 0, 0};
        w.Widths[2] = {30.0, Unit("in"), 0, 0};
        w.Widths[3] = {30.0, Unit("ft"), 0, 0};
        w.Widths[4] = {12.0, Unit("row"), 0, 0};
        w.Widths[5] = {30.0, Unit("in"), 0, 0};
        w.UseRows = 1;
        w.PhysicalWidth = {31.0, Unit("ft"), 0, 0};
        Ui(message);

        VariableNumber width, rows, increment;
        ASSERT_TRUE(m_storage.GetValue(TARGET_IMPLEMENT_WIDTH, width));
        ASSERT_TRUE(m_storage.GetValue(TARGET_IMPLEMENT_WIDTH_ROWS, rows));
        ASSERT_TRUE(m_storage.GetValue(TARGET_CUT_WIDTH_INCREMENT, increment));
        EXPECT_NEAR(In(width, "ft"), c.expectedWidthFt, 1e-9);
        EXPECT_NEAR(In(rows, "row"), c.expectedRows, 1e-9);
        // The representation tells the form: 151 is the increment as a distance, 152 as rows. It
        // changes only in the row that switches forms.
        EXPECT_EQ(increment.GetRepresentation()->GetDomainTag(), c.incrementInRows ? 152u : 151u);
        bool useRows = false;
        EXPECT_TRUE(m_storage.GetValue(TARGET_USE_ROWS, useRows));
        EXPECT_TRUE(useRows);
        ASSERT_FALSE(m_task.calls.empty());
        EXPECT_EQ(m_task.calls.back().equipment, 1);
        EXPECT_EQ(m_task.calls.back().reason, 7);
    }
}

TEST_F(CSDROperatorChangesTest, AMachineOrImplementSelectionStoresItsTypeValueAndPublishesTheEquipment)
{
    const BDC_ERID sprayers = m_build.ImplementType(5);
    const BDC_ERID tractors = m_build.MachineType(3, {sprayers});
    const BDC_ERID tractor = m_build.Machine(tractors);
    const BDC_ERID sprayer = m_build.Implement(sprayers);

    Select(Selection(2, tractors, BDC_ERID(), tractor));
    Select(Selection(3, sprayers, BDC_ERID(), sprayer));
    // The messages carry only ids; the values 3 and 5 are looked up from the chosen types and are
    // the ones the builder gave them.
    std::uint32_t machineValue = 0, implementValue = 0;
    EXPECT_TRUE(m_storage.GetValue(TARGET_MACHINE_TYPE_REF, machineValue));
    EXPECT_TRUE(m_storage.GetValue(TARGET_IMPLEMENT1_TYPE_REF, implementValue));
    EXPECT_EQ(machineValue, 3u);
    EXPECT_EQ(implementValue, 5u);
    EXPECT_EQ(Id(TARGET_MACHINE_NAME), tractor);
    EXPECT_EQ(Id(TARGET_IMPLEMENT1_NAME), sprayer);
    EXPECT_EQ(m_task.typeSends, 2);
    ASSERT_EQ(m_task.calls.size(), 2u);
    for (const RecordingTask::Publish& p : m_task.calls) {
        EXPECT_EQ(p.equipment, 1);
        EXPECT_EQ(p.reason, 7);
    }

    // The same again changes nothing.
    m_task.Clear();
    Select(Selection(2, tractors, BDC_ERID(), tractor));
    EXPECT_TRUE(m_task.calls.empty());
}

} // namespace
