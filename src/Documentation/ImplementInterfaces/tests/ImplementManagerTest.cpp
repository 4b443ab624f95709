#include "TaskFixture.hpp"

#include "BDC/BDC_ERID.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "ImplementModel/ImplementInterfacesDataObjectReader.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "TestSupport/ThreadState.hpp"
#include "TestSupport/WaitFor.hpp"

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

namespace {

std::uint32_t TypeOf(const Bytes& m)
{
    std::uint32_t type = 0;
    if (m.size() >= 4)
        std::memcpy(&type, m.data(), 4);
    return type;
}

std::vector<Bytes> OfType(const std::vector<Bytes>& messages, std::uint32_t type)
{
    std::vector<Bytes> out;
    for (const Bytes& m : messages)
        if (TypeOf(m) == type)
            out.push_back(m);
    return out;
}

// The recording status each recording command carried, in order.
std::vector<int> RecordStatuses(const std::vector<Bytes>& messages)
{
    std::vector<int> out;
    for (const Bytes& m : OfType(messages, MT_IMPLEMENT_RECORDING_COMMAND))
        out.push_back(m.at(20));
    return out;
}

FDSRControllerParameters Controller(std::uint32_t type, std::uint32_t port, std::uint32_t stepSize = 0,
                                    double widthMm = 12000.0)
{
    VariableNumber width;
    width.SetValueWithUnitId(20, "mm", widthMm);
    const VariableNumber noMidpoint;
    return FDSRControllerParameters(type, 1, port, 20, width, stepSize, 0, noMidpoint, 1);
}

class ImplementManagerTest : public TaskFixture {
protected:
    void SetUp() override
    {
        TaskFixture::SetUp();
        m_configuration = std::make_unique<FDSRConfigDataObject>(m_configPart);
    }
    void TearDown() override
    {
        m_configuration.reset();
        TaskFixture::TearDown();
    }

    // Started, and past the detection delay with everything it sent taken.
    void StartDetecting()
    {
        Start();
        Advance(ImplementManager::DETECTION_DELAY_MS);
        ASSERT_TRUE(Manager().IsDetectionEnabled());
        Published();
    }

    // A configuration of the given operations and serial controllers, as
    // field documentation publishes it once it took over the manager's
    // equipment.
    void Configure(const std::vector<std::pair<std::int32_t, FDSRControllerParameters>>& operations,
                   std::int32_t revisionOffset = 0)
    {
        m_configuration = std::make_unique<FDSRConfigDataObject>(m_configPart);
        std::uint32_t index = 0;
        for (const auto& [op, parameters] : operations) {
            m_configuration->GetLogTask().AddLogOperationGroup(op, index++);
            FDSRConfigDataObjectWriter writer(m_configuration.get());
            ASSERT_TRUE(writer.SetControllerParameters(op, parameters));
        }
        {
            FDSRConfigDataObjectWriter writer(m_configuration.get());
            writer.SetImplementDataRevision(Manager().GetRevision() + revisionOffset);
        }
        SendConfiguration(*m_configuration);
    }

    std::vector<RecordingSerial*> SerialControllers() const
    {
        std::vector<RecordingSerial*> out;
        for (ImplementBase* implement : m_task->GetImplementManager().GetImplementList())
            if (auto* serial = dynamic_cast<RecordingSerial*>(implement))
                out.push_back(serial);
        return out;
    }
    RecordingSerial* SerialOnOperation(std::uint32_t op) const
    {
        for (RecordingSerial* serial : SerialControllers())
            if (serial->GetControllerConfig().OperationType == op)
                return serial;
        return nullptr;
    }

    std::unique_ptr<FDSRConfigDataObject> m_configuration;
};

} // namespace

TEST_F(ImplementManagerTest, AForcedCheckWithNothingConfiguredPublishesAnEmptyEquipmentStatusChange)
{
    const std::int32_t revision = Manager().GetRevision();
    Start();
    const std::vector<Bytes> sent = Published();
    ASSERT_EQ(sent.size(), 3u);

    ASSERT_EQ(TypeOf(sent[0]), MT_IMPLEMENT_CONTROLLER_TYPE);
    ASSERT_EQ(sent[0].size(), 24u);
    EXPECT_EQ(Bytes(sent[0].begin() + 20, sent[0].end()), (Bytes{0, 0, 0, 0}));

    ASSERT_EQ(TypeOf(sent[1]), MT_IMPLEMENT_DATA_OBJECT);
    {
        ImplementInterfacesDataObjectReader reader(sent[1].data());
        EXPECT_TRUE(reader.GetEquipmentList().empty());
        EXPECT_TRUE(reader.GetMeterStates().empty());
        EXPECT_TRUE(reader.GetChangeCode().IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
        EXPECT_EQ(reader.GetRevision(), revision + 1);
    }

    ASSERT_EQ(TypeOf(sent[2]), MT_IMPLEMENT_RECORDING_COMMAND);
    ASSERT_EQ(sent[2].size(), 64u);
    EXPECT_EQ(Bytes(sent[2].begin() + 20, sent[2].end()), Bytes(44, 0));

    const std::string history = History();
    for (const char* line :
         {"STATUS - SendAllImplementsOfflineNotification() - MT_IMPLEMENT_CONTROLLER_TYPE successfully sent to "
          "recording source - QB 0 - RS232 - 0",
          "*** EQUIPMENT CONFIG START ***", "**** EQUIPMENT CONFIG END ****",
          "STATUS - PopulateAndSendImplementDataObject() - MT_IMPLEMENT_DATA_OBJECT Successfully Sent",
          "STATUS - UpdateImplementRecordingStatus() - MT_IMPLEMENT_RECORDING_COMMAND - Record Status 0"})
        EXPECT_NE(history.find(line), std::string::npos) << line;
}

TEST_F(ImplementManagerTest, AnUnforcedCheckWithDetectionOffSendsNothingAndKeepsTheChangeCodes)
{
    Start();
    Published();
    RecordingImplement& implement = AddRecording();
    implement.Configured = true;
    implement.SectionsOn = true;
    implement.SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
    ASSERT_FALSE(Manager().IsDetectionEnabled());

    Manager().CheckForImplementStatusChange(false);
    EXPECT_TRUE(Published().empty());
    FDSRConfigChangeCode code;
    implement.GetChangeCode(code);
    EXPECT_TRUE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
    EXPECT_FALSE(Manager().GetRecordingStatus());
}

TEST_F(ImplementManagerTest, TheControllerTypesNameTheConfiguredBusesButNeverTypeOne)
{
    StartDetecting();
    struct Case {
        std::int32_t type;
        std::int32_t bus;
        bool configured;
        std::uint8_t can;
        std::uint8_t serial;
    };
    const Case cases[] = {
        {3, IMPLEMENT_BUS_CAN, true, 1, 0},        {18, IMPLEMENT_BUS_COM_PORT_2, true, 0, 1},
        {1, IMPLEMENT_BUS_CAN, true, 0, 0},        {3, IMPLEMENT_BUS_CAN, false, 0, 0},
        {18, IMPLEMENT_BUS_COM_PORT_1, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.bus);
        RecordingImplement& implement = AddRecording();
        implement.ImplementType = c.type;
        implement.BusType = c.bus;
        implement.Configured = c.configured;
        implement.SetChangeCodeMinor(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
        Manager().CheckForImplementStatusChange(false);
        const std::vector<Bytes> types = OfType(Published(), MT_IMPLEMENT_CONTROLLER_TYPE);
        ASSERT_EQ(types.size(), 1u);
        EXPECT_EQ(types[0][20], c.can);
        EXPECT_EQ(types[0][21], c.serial);
        Manager().RemoveImplement(&implement);
    }
}

// One implement stops while another records: the status stays 1. When the
// last stops, 0 goes out only once the longest hold of those that stopped
// has run out.
TEST_F(ImplementManagerTest, TheRecordingStatusIsHeldForTheLongestHoldOfTheImplementsThatStopped)
{
    StartDetecting();
    RecordingImplement& slow = AddRecording("slow");
    RecordingImplement& quick = AddRecording("quick");
    for (RecordingImplement* i : {&slow, &quick}) {
        i->Configured = true;
        i->SectionsOn = true;
    }
    // A control value that lags 1.5 s: documentation runs twice that long
    // after the sections went off.
    ImplementElement* control = slow.AddMeter(0, 2, IMPLEMENT_BUS_CAN, 5, "l1ha-1")->CreateControlElement(100.0, 1.0);
    ASSERT_EQ(control->TimeValue.SetValueWithUnitId(15, "sec", 1.5), 0u);
    ASSERT_EQ(slow.GetRecordingHoldTime(), 3000u);

    Manager().CheckForImplementStatusChange(false);
    EXPECT_EQ(RecordStatuses(Published()), std::vector<int>{1});

    slow.SectionsOn = false;
    Manager().CheckForImplementStatusChange(false);
    EXPECT_TRUE(Manager().IsStatusHoldRunning());
    EXPECT_TRUE(RecordStatuses(Published()).empty());

    Advance(2000);
    quick.SectionsOn = false;
    Manager().CheckForImplementStatusChange(false);
    EXPECT_TRUE(RecordStatuses(Published()).empty());
    EXPECT_TRUE(Manager().GetRecordingStatus());

    Advance(999);
    EXPECT_TRUE(RecordStatuses(Published()).empty());
    Advance(1);
    EXPECT_FALSE(Manager().IsStatusHoldRunning());
    EXPECT_EQ(RecordStatuses(Published()), std::vector<int>{0});
}

TEST_F(ImplementManagerTest, TheTwoSortPassesOrderTheListExactly)
{
    struct Entry {
        const char* name;
        std::int32_t type;
        std::vector<std::int32_t> meterKinds;
        std::uint32_t sections;
    };
    struct Case {
        const char* what;
        std::vector<Entry> list;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"more sections first",
         {{"X", 3, {2}, 1}, {"Y", 3, {2}, 3}, {"Z", 3, {2}, 2}},
         {"Y", "Z", "X"}},
        {"equal counts keep their order",
         {{"A", 3, {2}, 2}, {"B", 3, {2}, 2}, {"C", 3, {2}, 2}},
         {"A", "B", "C"}},
        {"the air cart, then the seed meter, whatever their sections",
         {{"sprayer", 3, {2}, 5}, {"planter", 2, {1}, 0}, {"cart", 7, {}, 0}},
         {"cart", "planter", "sprayer"}},
        {"an air cart with meters goes before a planter",
         {{"planter", 2, {1}, 0}, {"cart", 7, {2, 2}, 0}},
         {"cart", "planter"}},
        // The planter must precede the sprayer at the front but not the
        // meterless implement next to it: it goes to the front all the same.
        {"an entry that must precede the first goes to the front at once",
         {{"sprayer", 3, {2}, 0}, {"bare", 5, {}, 0}, {"planter", 2, {1}, 0}},
         {"planter", "sprayer", "bare"}},
        {"one that must precede only its neighbour moves past it alone",
         {{"cart", 7, {}, 0}, {"sprayer", 3, {2}, 0}, {"planter", 2, {1}, 0}},
         {"cart", "planter", "sprayer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RecordingImplement*> made;
        for (const Entry& s : c.list) {
            RecordingImplement& implement = AddRecording(s.name);
            implement.ImplementType = s.type;
            for (std::int32_t kind : s.meterKinds)
                implement.AddMeter(0, kind, IMPLEMENT_BUS_CAN, 5, "l1ha-1");
            for (std::uint32_t n = 0; n < s.sections; ++n)
                implement.GetMeterList().front()->AddSection();
            made.push_back(&implement);
        }
        Manager().SortImplementList();
        std::vector<std::string> order;
        for (ImplementBase* implement : Manager().GetImplementList())
            order.push_back(static_cast<RecordingImplement*>(implement)->Name);
        EXPECT_EQ(order, c.expected);
        for (RecordingImplement* implement : made)
            Manager().RemoveImplement(implement);
    }
}

TEST_F(ImplementManagerTest, EachPublishedEquipmentCarriesTheModelCodeOfItsTypeAndModel)
{
    struct Case {
        std::int32_t type;
        std::int32_t model;
        std::uint32_t modelCode;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {2, 0, 0, 10},    {2, 3, 0, 13},   {2, 4, 0, 0},     {3, 0, 0, 2},    {3, 3, 0, 8},     {3, 4, 0, 5},
        {3, 7, 0, 9},     {3, 8, 0, 44},   {3, 9, 0, 43},    {3, 255, 0, 1},  {3, 10, 0, 0},    {3, -1, 0, 0},
        {4, 112, 0, 35},  {4, 113, 0, 36}, {4, 0, 0, 0},     {10, 0, 0, 39},  {10, 3, 0, 42},   {16, 0, 0, 30},
        {16, 4, 0, 34},   {16, 5, 0, 0},   {13, 0, 77, 77},  {18, 2, 0, 0},
    };
    for (const Case& c : cases) {
        RecordingImplement implement;
        implement.ImplementType = c.type;
        implement.MachineModel = c.model;
        implement.ImplementModelCode = c.modelCode;
        EXPECT_EQ(Manager().GetEquipmentModelCode(implement), c.expected) << c.type << "/" << c.model;
    }
}

TEST_F(ImplementManagerTest, APublicationDescribesEveryConfiguredImplementUnderItsModelIds)
{
    StartDetecting();
    RecordingImplement& sprayer = AddRecording("sprayer");
    sprayer.Configured = true;
    sprayer.ImplementType = 3;
    sprayer.MachineModel = 8;
    sprayer.ImplementLogFrequency = 5;
    sprayer.SwathCapable = true;
    ImplementMeter* meter = sprayer.AddMeter(0, 2, IMPLEMENT_BUS_CAN, 5, "l1ha-1");
    ImplementElement* target = meter->CreateTargetElement(32000.0, 1.0);
    ImplementElement* metered = meter->CreateMeteredElement(32000.0, 1.0);
    ASSERT_EQ(metered->AuxiliaryValue.SetValueWithUnitId(129, "prcnt", 12.0), 0u);
    ImplementSection* left = meter->AddSection();
    ImplementSection* right = meter->AddSection();
    ImplementTotals* totals = sprayer.AddTotals(1, 2, 3, static_cast<std::int32_t>(meter->MeterId));
    RecordingImplement& unconfigured = AddRecording("unconfigured");
    unconfigured.AddMeter(0, 2, IMPLEMENT_BUS_CAN, 5, "l1ha-1");
    sprayer.SetChangeCodeMinor(13);

    Manager().CheckForImplementStatusChange(false);
    const std::vector<Bytes> updates = OfType(Published(), MT_IMPLEMENT_DATA_OBJECT);
    ASSERT_EQ(updates.size(), 1u);
    ImplementInterfacesDataObjectReader reader(updates[0].data());
    ASSERT_EQ(reader.GetEquipmentList().size(), 1u);
    const FDSREquipmentConfiguration& equipment = *reader.GetEquipmentList()[0];
    EXPECT_EQ(equipment.EquipmentId, sprayer.ImplementId);
    EXPECT_EQ(equipment.ImplementType, 3);
    EXPECT_EQ(equipment.ControllerModel, 44);
    EXPECT_EQ(equipment.Settings.LoggingFrequency, 5u);
    EXPECT_TRUE(equipment.Settings.SwathCapable);
    ASSERT_EQ(equipment.GetMeterList().size(), 1u);
    const FDSRMeter& record = *equipment.GetMeterList()[0];
    EXPECT_EQ(record.MeterId, meter->MeterId);
    EXPECT_EQ(record.TargetElement, target->ElementId);
    EXPECT_EQ(record.MeteredElement, metered->ElementId);
    EXPECT_EQ(record.MeasuredElement, 0u);
    EXPECT_EQ(record.SectionIds, (std::vector<std::uint32_t>{left->SectionId, right->SectionId}));
    ASSERT_EQ(reader.GetMeteredElements().size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(reader.GetMeteredElements()[0]->GetElementNumber()), metered->ElementId);
    EXPECT_TRUE(reader.GetMeteredElements()[0]->GetAuxiliaryNumber().IsValid());
    ASSERT_EQ(reader.GetRecordingStateElements().size(), 2u);
    EXPECT_EQ(static_cast<std::uint32_t>(reader.GetRecordingStateElements()[1]->GetElementNumber()),
              right->Element.ElementId);
    EXPECT_EQ(reader.GetSections().size(), 2u);
    EXPECT_EQ(reader.GetMeterStates().count(meter->MeterId), 1u);
    ASSERT_EQ(reader.GetTotalRecords().size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(reader.GetTotalRecords()[0]->TotalsId), totals->TotalsId);
    // A status-free change keeps the revision and the configuration.
    EXPECT_FALSE(reader.GetChangeCode().IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
    EXPECT_EQ(reader.GetRevision(), Manager().GetRevision());
}

TEST_F(ImplementManagerTest, AnAirCartWithThreeMetersPublishesItsSecondAndThirdSwapped)
{
    StartDetecting();
    RecordingImplement& cart = AddRecording("cart");
    cart.Configured = true;
    cart.ImplementType = IMPLEMENT_TYPE_AIR_CART;
    std::vector<std::uint32_t> ids;
    for (int n = 0; n < 3; ++n)
        ids.push_back(cart.AddMeter(n, 2, IMPLEMENT_BUS_CAN, 5, "l1ha-1")->MeterId);
    cart.SetChangeCodeMinor(13);
    Manager().CheckForImplementStatusChange(false);
    const std::vector<Bytes> updates = OfType(Published(), MT_IMPLEMENT_DATA_OBJECT);
    ASSERT_EQ(updates.size(), 1u);
    ImplementInterfacesDataObjectReader reader(updates[0].data());
    ASSERT_EQ(reader.GetEquipmentList().size(), 1u);
    std::vector<std::uint32_t> published;
    for (const FDSRMeter* m : reader.GetEquipmentList()[0]->GetMeterList())
        published.push_back(m->MeterId);
    EXPECT_EQ(published, (std::vector<std::uint32_t>{ids[0], ids[2], ids[1]}));
}

TEST_F(ImplementManagerTest, AConfigurationOfAnotherRevisionIsTakenAsNone)
{
    Start();
    RecordingImplement& implement = AddRecording();
    FDSRRunTimeDataObject runTime(m_configPart);
    implement.SetConfigDataObject(m_configuration.get());
    implement.SetRunTimeDataObject(&runTime);

    Configure({{4, Controller(18, 1)}}, 1);
    EXPECT_EQ(implement.GetConfigDataObject(), nullptr);
    EXPECT_EQ(implement.GetRunTimeDataObject(), nullptr);
    EXPECT_TRUE(SerialControllers().empty());

    Configure({{4, Controller(18, 1)}});
    EXPECT_EQ(implement.GetConfigDataObject(), m_configuration.get());
    EXPECT_EQ(SerialControllers().size(), 1u);
}

TEST_F(ImplementManagerTest, EachSerialOperationHasItsOwnControllerReplacedByAnyChangeButTheWidth)
{
    Start();
    Configure({{4, Controller(18, 1)}, {8, Controller(23, 2)}});
    RecordingSerial* raven = SerialOnOperation(4);
    RecordingSerial* leader = SerialOnOperation(8);
    ASSERT_NE(raven, nullptr);
    ASSERT_NE(leader, nullptr);
    EXPECT_EQ(raven->ImplementType, 18);
    EXPECT_EQ(raven->BusType, 1);
    EXPECT_EQ(leader->BusType, 2);
    EXPECT_EQ(raven->Restarts, 1);
    EXPECT_EQ(leader->Restarts, 1);
    const std::uint32_t ravenId = raven->ImplementId;
    const std::uint32_t leaderId = leader->ImplementId;

    Configure({{4, Controller(18, 1, 0, 18000.0)}, {8, Controller(23, 2)}});
    ASSERT_EQ(SerialControllers().size(), 2u);
    EXPECT_EQ(SerialOnOperation(4)->ImplementId, ravenId);
    EXPECT_EQ(SerialOnOperation(4)->Restarts, 1);

    Configure({{4, Controller(18, 1, 5)}, {8, Controller(23, 2)}});
    ASSERT_EQ(SerialControllers().size(), 2u);
    EXPECT_NE(SerialOnOperation(4)->ImplementId, ravenId);
    EXPECT_EQ(SerialOnOperation(4)->GetControllerConfig().StepSize, 5u);
    EXPECT_EQ(SerialOnOperation(8)->ImplementId, leaderId);

    Configure({{8, Controller(23, 2)}});
    ASSERT_EQ(SerialControllers().size(), 1u);
    EXPECT_EQ(SerialOnOperation(8)->ImplementId, leaderId);

    const std::string history = History();
    for (const char* line : {"STATUS - ProcessRS232Controllers() - RS232 ADD - Op 4 - Cntr 18 - COM 1 - Imp Count 1",
                             "STATUS - ProcessRS232Controllers() - RS232 ADD - Op 8 - Cntr 23 - COM 2 - Imp Count 2",
                             "STATUS - ProcessRS232Controllers() - RS232 REMOVE - Op 4 - Cntr 18 - COM 1 - Imp Count 1"})
        EXPECT_NE(history.find(line), std::string::npos) << line;
}

// What the operator's setup may ask for but cannot be is logged and skipped;
// the other operations still get their controllers and the task runs on.
TEST_F(ImplementManagerTest, ASetupThatCannotBeIsLoggedAndSkipped)
{
    Start();
    struct Case {
        const char* what;
        std::vector<std::pair<std::int32_t, FDSRControllerParameters>> operations;
        std::vector<std::int32_t> created;
        const char* logged;
    };
    const Case cases[] = {
        {"two operations on COM 1",
         {{4, Controller(18, 1)}, {9, Controller(26, 1)}, {12, Controller(24, 2)}},
         {4, 12},
         "ERROR - ProcessRS232Controllers() - COM 1 already used - Op 9 - Cntr 26"},
        {"a serial type without a class",
         {{4, Controller(29, 2)}, {8, Controller(19, 1)}},
         {8},
         "ERROR - ProcessRS232Controllers() - Unexpected RS232 controller type - 29"},
        {"a port other than 1 or 2",
         {{4, Controller(18, 3)}, {8, Controller(19, 2)}},
         {8},
         "ERROR - ProcessRS232Controllers() - Unexpected COM port - 3 - Op 4 - Cntr 18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure({});
        ASSERT_TRUE(SerialControllers().empty());
        ImplementInterfacesLog().ResetAndStart();
        Configure(c.operations);
        std::vector<std::int32_t> created;
        for (RecordingSerial* serial : SerialControllers())
            created.push_back(static_cast<std::int32_t>(serial->GetControllerConfig().OperationType));
        std::sort(created.begin(), created.end());
        EXPECT_EQ(created, c.created);
        EXPECT_NE(History().find(c.logged), std::string::npos);
    }
}

TEST_F(ImplementManagerTest, TheCropSensorIsWantedExactlyForItsPrescriptionId)
{
    Start();
    const Bytes sensorId = {0x74, 0x30, 0x64, 0xCC, 0x98, 0xB3, 0xE1, 0x4B,
                            0x90, 0xBA, 0x64, 0x76, 0xD8, 0x42, 0xFE, 0xC6};
    const auto withFlip = [&](std::size_t at) {
        Bytes id = sensorId;
        id[at] ^= 0x01;
        return id;
    };
    struct Case {
        const char* what;
        Bytes id;
        bool wanted;
    };
    const Case cases[] = {
        {"the sensor's id", sensorId, true},
        {"first byte differs", withFlip(0), false},
        {"last byte differs", withFlip(15), false},
        {"no prescription", Bytes(16, 0), false},
    };
    const auto sensor = [&]() -> ImplementBase* {
        for (ImplementBase* i : Manager().GetImplementList())
            if (i->ImplementType == IMPLEMENT_TYPE_CROP_SENSOR)
                return i;
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Configure({{8, Controller(0, 0)}});
        {
            FDSRConfigDataObjectWriter writer(m_configuration.get());
            ASSERT_TRUE(writer.SetRxId(8, BDC_ERID(c.id.data())));
        }
        SendConfiguration(*m_configuration);
        ImplementBase* found = sensor();
        ASSERT_EQ(found != nullptr, c.wanted);
        if (found == nullptr)
            continue;
        auto* serial = static_cast<RecordingSerial*>(found);
        EXPECT_EQ(serial->GetControllerConfig().ControllerModelType, 28u);
        EXPECT_EQ(serial->BusType, 2);
        EXPECT_EQ(serial->GetConfigDataObject(), m_configuration.get());
        EXPECT_EQ(serial->Restarts, 1);
    }
    // Wanted once, then no longer.
    Configure({{8, Controller(0, 0)}});
    {
        FDSRConfigDataObjectWriter writer(m_configuration.get());
        ASSERT_TRUE(writer.SetRxId(8, BDC_ERID(sensorId.data())));
    }
    SendConfiguration(*m_configuration);
    ASSERT_NE(sensor(), nullptr);
    Configure({{8, Controller(0, 0)}});
    EXPECT_EQ(sensor(), nullptr);
    EXPECT_NE(History().find("STATUS - CheckForGreenseekerRx() - GreenSeeker REMOVE"), std::string::npos);
}

class HarvestSelectionTest : public ImplementManagerTest {
protected:
    ImplementCreationTable CreationTable() const override { return RecordingCreationTableWithCombine(); }
};

TEST_F(HarvestSelectionTest, TheHarvestMonitorsMachineTypeChoosesTheHarvestMachine)
{
    Start();
    const auto announce = [&](std::uint8_t source, std::uint8_t machineType) {
        ImplementCANMessage can{};
        can.Header = {MT_IMPLEMENT_CAN_MESSAGE, 44, 0, 0, 0};
        can.SourceAddress = source;
        can.PDUSpecific = 0xD2;
        can.PGN = 0xEF00;
        can.DataLength = 8;
        const std::uint8_t data[8] = {0x4B, 0x01, machineType, 0, 0, 0, 0x0F, 0};
        std::memcpy(can.Data, data, 8);
        Process(can);
    };
    // The combine takes part from the start: it asks for the machine
    // information that would choose it.
    RecordingImplement* first = FindRecording("combine");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->Called("RestartConfiguration"));
    announce(0xD3, 6);
    EXPECT_EQ(FindRecording("combine"), first);
    EXPECT_EQ(FindRecording("cotton"), nullptr);
    announce(0xD4, 9);
    EXPECT_EQ(FindRecording("cotton"), nullptr);

    announce(0xD3, 9);
    EXPECT_EQ(FindRecording("combine"), nullptr);
    RecordingImplement* cotton = FindRecording("cotton");
    ASSERT_NE(cotton, nullptr);
    EXPECT_TRUE(cotton->Called("RestartConfiguration"));
    EXPECT_EQ(Manager().GetCurrentHarvestMachine(), cotton);

    announce(0xD3, 7);
    EXPECT_EQ(Manager().GetCurrentHarvestMachine(), cotton);

    announce(0xD3, 6);
    EXPECT_EQ(FindRecording("cotton"), nullptr);
    RecordingImplement* combine = FindRecording("combine");
    ASSERT_NE(combine, nullptr);
    EXPECT_TRUE(combine->Called("RestartConfiguration"));
}

TEST_F(ImplementManagerTest, TheUnitSystemIsMetricOnlyWhenTheNameBeginsSo)
{
    RecordingImplement& implement = AddRecording();
    struct Case {
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"umsMetricXYZ", "umsMetric"}, {"umsEnglish", "umsEnglish"}, {"umsMetric", "umsMetric"},
        {"umsMetri", "umsEnglish"},    {"metric", "umsEnglish"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string before = Manager().GetUnitSystemName();
        implement.Calls.clear();
        ProcessBytes(Message(MT_UOM_SYSTEM_CHANGE, Bytes(c.text.begin(), c.text.end()), 72));
        EXPECT_STREQ(Manager().GetUnitSystemName(), c.expected);
        EXPECT_EQ(implement.UnitSystemName, c.expected);
        EXPECT_EQ(implement.Called(std::string("SetUnitSystem ") + c.expected + " notify"), before != c.expected);
    }
}

TEST_F(ImplementManagerTest, ASectionCommandReachesOnlyTheAddressedImplementWhenItIsToBeApplied)
{
    RecordingImplement& addressed = AddRecording("addressed");
    RecordingImplement& other = AddRecording("other");
    const auto command = [&](std::uint32_t id, std::uint8_t count, std::uint8_t apply) {
        Bytes body(76, 0);
        std::memcpy(body.data(), &id, 4);
        body[8] = count;
        body[9] = apply;
        for (std::size_t n = 10; n < body.size(); ++n)
            body[n] = 1;
        ProcessBytes(Message(MT_BSC_SECTION_COMMAND, body, 96));
    };
    command(addressed.ImplementId, 4, 1);
    EXPECT_EQ(addressed.SectionCommands.size(), 1u);
    EXPECT_TRUE(other.SectionCommands.empty());
    command(addressed.ImplementId, 4, 0);
    EXPECT_EQ(addressed.SectionCommands.size(), 1u);
    command(addressed.ImplementId, 66, 1);
    EXPECT_EQ(addressed.SectionCommands.size(), 2u);
    // The implements index 66 state bytes by the count.
    command(addressed.ImplementId, 67, 1);
    EXPECT_EQ(addressed.SectionCommands.size(), 2u);
    EXPECT_NE(History().find("ERROR - HandleSectionCommand() - Section count 67 above 66, command dropped"),
              std::string::npos);
    EXPECT_TRUE(other.SectionCommands.empty());
}

// 100 ms after a rate update the handed-over run-time copy is filled once
// and field documentation is told; the next tick waits for the next copy.
TEST_F(ImplementManagerTest, TheRateTickFillsTheHandedOverRunTimeObjectOnce)
{
    StartDetecting();
    Configure({});
    RecordingImplement& due = AddRecording("due");
    RecordingImplement& notDue = AddRecording("notDue");
    RecordingImplement& switched = AddRecording("switched");
    RecordingImplement& unconfigured = AddRecording("unconfigured");
    for (RecordingImplement* i : {&due, &notDue, &switched, &unconfigured})
        i->SetConfigDataObject(m_configuration.get());
    for (RecordingImplement* i : {&due, &notDue, &switched})
        i->Configured = true;
    due.ImplementLogFrequency = 5;
    notDue.ImplementLogFrequency = 1;
    switched.ImplementLogFrequency = 1;
    switched.SectionStateChanged = true;

    MBCRateDataObject rates(nullptr, m_ratePart);
    FDSRRuntimeNavigationSet navigation;
    for (std::uint32_t n = 0; n < FDSRRuntimeNavigationSet::RECORD_COUNT; ++n)
        navigation[n].Elevation = 100.0f + static_cast<float>(n);
    FDSRFrequencyValidator validator;
    validator.SetSourceRate(5);
    validator.SetUpdateCount(11);
    {
        MapLoggingRxPointDataObjectWriter writer(&rates.GetRxPoint());
        ASSERT_TRUE(writer.SetNavigationSet(navigation));
        ASSERT_TRUE(writer.SetFrequencyValidator(validator));
    }
    FDSRRunTimeDataObject runTime(m_configPart);
    SendRuntimeRequest(runTime);
    EXPECT_EQ(due.GetRunTimeDataObject(), &runTime);
    EXPECT_EQ(unconfigured.GetRunTimeDataObject(), &runTime);
    SendRates(rates);
    EXPECT_TRUE(due.Called("ApplyPrescriptionRates"));
    EXPECT_FALSE(unconfigured.Called("ApplyPrescriptionRates"));

    Advance(ImplementManager::RATE_DELAY_MS - 1);
    EXPECT_TRUE(ToFieldDocumentation().empty());
    Advance(1);
    const std::vector<Bytes> notices = ToFieldDocumentation();
    ASSERT_EQ(notices.size(), 1u);
    const std::uint32_t queue = TaskQueue();
    const Bytes expected = {0x1C, 0x00, 0x02, 0x02, 20, 0, 0, 0, 0, 0, 0, 0,
                            std::uint8_t(queue), std::uint8_t(queue >> 8), std::uint8_t(queue >> 16),
                            std::uint8_t(queue >> 24), 0, 0, 0, 0};
    EXPECT_EQ(notices[0], expected);
    {
        FDSRRunTimeDataObjectReader reader(&runTime);
        FDSRRuntimeNavigationSet filled;
        ASSERT_TRUE(reader.GetNavigationSet(filled));
        for (std::uint32_t n = 0; n < FDSRRuntimeNavigationSet::RECORD_COUNT; ++n)
            EXPECT_EQ(filled[n].Elevation, 100.0f + static_cast<float>(n));
        EXPECT_EQ(reader.GetFrequencyValidator().GetSourceRate(), 5);
        EXPECT_EQ(reader.GetFrequencyValidator().GetUpdateCount(), 11);
        EXPECT_TRUE(reader.GetPublishNowFlag());
    }
    EXPECT_TRUE(Manager().GetSectionChangeFlag());
    EXPECT_TRUE(due.Called("PublishRuntimeData"));
    EXPECT_FALSE(notDue.Called("PublishRuntimeData"));
    EXPECT_TRUE(notDue.Called("PublishRuntimeSpeed"));
    EXPECT_TRUE(switched.Called("PublishRuntimeData"));
    EXPECT_FALSE(unconfigured.Called("PublishRuntimeSpeed"));
    EXPECT_EQ(Manager().GetRunTimeDataObject(), nullptr);

    due.Calls.clear();
    SendRates(rates);
    Advance(ImplementManager::RATE_DELAY_MS);
    EXPECT_TRUE(ToFieldDocumentation().empty());
    EXPECT_FALSE(due.Called("PublishRuntimeData"));
}

namespace {

// An implement with no bus of its own: only its run-time publication is used.
class PublishingImplement : public ImplementBase {
public:
    void RestartConfiguration() override {}
    void SendPrescriptionRate(ImplementMeter*, double) override {}
};

} // namespace

// A task reading the configuration (the current setup data task does, on
// every update) holds it and then reads its run-time copy. An implement
// publishing its run-time data meanwhile must wait for the configuration
// before it takes the run-time copy: holding the copy while it waits closed a
// cycle that stopped the implement, the current setup data and the field
// documentation tasks for good, so the program never ended when asked to.
TEST_F(ImplementManagerTest, PublishingRunTimeDataLeavesTheRunTimeCopyToAReaderOfTheConfiguration)
{
    FDSRRunTimeDataObject runTime(m_configPart);
    m_configuration->SetRunTimeDataObject(&runTime);
    PublishingImplement implement;
    implement.SetConfigDataObject(m_configuration.get());
    implement.SetRunTimeDataObject(&runTime);

    auto reader = std::make_optional<FDSRConfigDataObjectReader>(m_configuration.get());
    std::atomic<pid_t> publisher{0};
    std::thread publishing([&] {
        publisher = testsupport::CurrentThreadId();
        implement.PublishRuntimeData();
    });
    EXPECT_TRUE(testsupport::WaitFor([&] { return publisher.load() != 0; }));
    EXPECT_TRUE(testsupport::WaitUntilBlocked(publisher.load()));

    // The reader's next step takes the run-time copy, as its section queries
    // do; on a thread of its own, so that a fault fails the test instead of
    // hanging it: the reader lets go of the configuration after the wait.
    std::atomic<bool> read{false};
    std::thread reading([&] {
        const IPCDataObjectAccessor hold(&runTime);
        read = true;
    });
    EXPECT_TRUE(testsupport::WaitFor([&] { return read.load(); }, std::chrono::seconds(5)))
        << "the publishing implement holds the run-time copy while it waits for the configuration";
    reader.reset();
    reading.join();
    publishing.join();
}
