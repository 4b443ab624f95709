#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_Operation.hpp"
#include "BDC/BDC_OperationProductMix.hpp"
#include "BDC/BDC_OperationProductMixComponent.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_TaskBaseInterface.hpp"
#include "CSDR/CSDRBusinessTask.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/MachineImplementTypeMessage.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FDSR/FDSRFixedIds.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/tests/SetupProducts.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRHarvestContext.hpp"
#include "FDSRDataObjects/FDSRProductAppContext.hpp"
#include "FDSRDataObjects/FDSRTillageContext.hpp"
#include "FDSRDataObjects/FDSRSeedingContext.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/SyncComponent.hpp"
#include "ImplementModel/ImplementInterfacesDataObject.hpp"
#include "ImplementModel/ImplementInterfacesDataObjectReader.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "TestSupport/CatalogRoot.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr CompMask_T kNeeded = COMP_DISPLAY_SERVICES | COMP_BDC_SETUP_TASK | COMP_CSDR_BL_TASK |
                               COMP_SPATIAL_CATALOG_TASK;

// The task's operations called on the test's thread, one message at a time,
// as its loop would call them.
class Probe : public FDSRTask {
public:
    using FDSRTask::InitializeTask;
    using FDSRTask::ProcessMessage;
    using FDSRTask::PublishRecordBlocks;
    using FDSRTask::Terminate;
    using FDSRTask::UpdateEquipmentWidth;
    using FDSRTask::AppsDataIsNotSafeToUse;
    void AddConsumer(std::uint32_t queue, std::uint32_t type) { SimpleDataConsumers().AddConsumer(queue, type, 0); }
};

BDC_ERID Id(std::uint32_t n) { return BDC_ERID::FromWords(0x11, 0, 0, n); }

std::uint32_t WordAt(const Bytes& m, std::size_t offset)
{
    std::uint32_t w = 0;
    if (offset + 4 <= m.size())
        std::memcpy(&w, m.data() + offset, 4);
    return w;
}

std::uint32_t Member(const IRepresentationValue* value)
{
    const auto* defined = dynamic_cast<const DefinedTypeValue*>(value);
    return defined != nullptr && defined->GetEnumerationMember() != nullptr
               ? defined->GetEnumerationMember()->GetDomainTag()
               : 0;
}

double InUnit(const VariableNumber& number, const char* unit)
{
    double value = 0.0;
    EXPECT_EQ(number.GetValueInUnit(&value, unit), SC_SUCCESS);
    return value;
}

template <typename T> Bytes Image(const T& message)
{
    Bytes b(sizeof message);
    std::memcpy(b.data(), &message, sizeof message);
    return b;
}

Bytes Update(std::uint32_t type, void* object)
{
    auto m = IPCMakeMessage<IPCDataObjectUpdateMessage>(type);
    m.DataObject = object;
    Bytes b(IPC_UPDATE_MESSAGE_BUFFER_SIZE, 0);
    std::memcpy(b.data(), &m, sizeof m);
    return b;
}

struct Selection {
    std::uint32_t field = 0;
    std::uint32_t task = 0;
    bool resources = false;
    bool equipment = false;
    std::int32_t reason = 1;
};

class FDSRTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDSRLog().ResetAndStart();
        if (!ContextDataIsInitialized())
            ContextDataInitialize();
        ASSERT_NE(GetSyncComponent(), nullptr);
        for (std::uint32_t flag : {SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING})
            SyncComponent::SetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), flag);
        setupData = MsgQCreate(64, 64);
        ASSERT_EQ(MsgQSetName(setupData, "AcDataRulesQ"), 0);
        implementQueue = MsgQCreate(64, 64);
        ASSERT_EQ(MsgQSetName(implementQueue, "FdImplementInterfacesQ"), 0);
        consumer = MsgQCreate(64, 64);
        task = std::make_unique<Probe>();
        ASSERT_EQ(task->InitializeTask(), 0u);
        initialBlocks = task->GetPublishedBlockBits();
        ASSERT_NE(task->GetConfigurationManager(), nullptr);
        ASSERT_NE(task->GetRunTimeManager(), nullptr);
        auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
        r.ConsumerQueueId = consumer;
        r.SubscribedType = MT_FDSR_CONFIGURATION_DATA;
        Process(Image(r));
        for (std::uint32_t type : {MT_RECORD_BLOCK_STATUS, MT_CSDR_LOCK_DATA, MT_CSDR_UNLOCK_DATA})
            task->AddConsumer(consumer, type);
        Process(Update(MT_BDC_SETUP_DATA, static_cast<IPCCommonDataObject*>(BDC_SetupRoot::GetStatic())));
        ASSERT_TRUE(task->IsSetupDataReady());
        setupMessages = Drain(consumer);
        Drain(setupData);
        Drain(implementQueue);
    }
    void TearDown() override
    {
        task->Terminate();
        task.reset();
        MsgQDelete(consumer);
        MsgQDelete(setupData);
        MsgQDelete(implementQueue);
        for (std::uint32_t flag : {SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING})
            SyncComponent::ResetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), flag);
    }

    void Process(const Bytes& message) { task->ProcessMessage(IPCMessage(message.data(), message.size())); }
    void SendByte(std::uint32_t type, std::uint8_t value)
    {
        auto m = IPCMakeMessage<IPCUInt8Message>(type);
        m.Value = value;
        Process(Image(m));
    }
    void SendWord(std::uint32_t type, std::uint32_t value)
    {
        auto m = IPCMakeMessage<IPCUInt32Message>(type);
        m.Value = value;
        Process(Image(m));
    }

    static std::vector<Bytes> Drain(std::uint32_t queue)
    {
        std::vector<Bytes> out;
        std::uint8_t buffer[256];
        for (int n; (n = MsgQReceive(queue, buffer, sizeof buffer, 0)) > 0;)
            out.emplace_back(buffer, buffer + n);
        return out;
    }
    static std::vector<Bytes> OfType(std::vector<Bytes> all, std::uint32_t type)
    {
        std::vector<Bytes> out;
        for (Bytes& m : all)
            if (WordAt(m, 0) == type)
                out.push_back(std::move(m));
        return out;
    }

    void Select(const Selection& s)
    {
        CSDRDataObject object;
        {
            CSDRDataObjectWriter w(&object);
            w.SetFieldERID(s.field != 0 ? Id(s.field) : BDC_ERID());
            w.SetTaskERID(s.task != 0 ? Id(s.task) : BDC_ERID());
            w.SetResourcesChanged(s.resources ? 1 : 0);
            w.SetEquipmentChanged(s.equipment ? 1 : 0);
            w.SetConditionsChanged(0);
            w.SetReasonForPublish(s.reason);
        }
        Process(Update(MT_COMMON_SETUP_DATA_OBJECT, &object));
    }

    FDSRConfigDataObject* Config() const { return FDSRTask::GetCurrentConfiguration(); }
    std::vector<std::int32_t> Operations() const
    {
        std::vector<std::int32_t> ids;
        FDSRConfigDataObjectReader(Config()).GetOperationIds(ids);
        return ids;
    }
    FDSREquipmentConfiguration* EquipmentOne() const
    {
        return Config()->FindEquipment(FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1);
    }
    std::vector<std::uint32_t> SectionStates() const
    {
        std::vector<std::uint32_t> states;
        FDSRRunTimeDataObjectReader reader(task->GetRunTimeData());
        for (const FDSRSection* section : EquipmentOne()->GetSectionList()) {
            FDSRRecordingStateElement* element = nullptr;
            states.push_back(reader.GetRecordingStateElement(section->RecordingStateElement, element)
                                 ? Member(element->GetValue())
                                 : 0);
        }
        return states;
    }
    // What "CD_FDSR.BIN" holds for a field and task, read by a store of
    // its own.
    bool StoredContexts(std::uint32_t field, std::uint32_t taskId, std::vector<std::uint32_t>& types)
    {
        FDSRContextKey query;
        FDSRContextKey file;
        FDSRContextData data;
        query.SetFieldERID(Id(field));
        query.SetTaskERID(Id(taskId));
        ComponentContextData store(CONTEXT_DATA_FDSR, &query, &file, &data);
        if (store.Load(true) != SC_SUCCESS)
            return false;
        types = data.GetOperationOrder();
        return true;
    }
    std::filesystem::path ContextFile()
    {
        FDSRContextKey query;
        FDSRContextKey file;
        FDSRContextData data;
        ComponentContextData store(CONTEXT_DATA_FDSR, &query, &file, &data);
        store.Load(true);
        return FSHostPath(std::string(store.GetFolderPath()) + "\\" + store.GetFileName());
    }

    testsupport::CatalogRoot catalog;
    std::unique_ptr<Probe> task;
    std::uint32_t setupData = 0;
    std::uint32_t implementQueue = 0;
    std::uint32_t consumer = 0;
    std::uint32_t initialBlocks = 0;
    // What the setup root's arrival published.
    std::vector<Bytes> setupMessages;
};

TEST_F(FDSRTaskTest, StartsWithItsOwnEquipmentAndEveryRecordBlockSet)
{
    FDSREquipmentConfiguration* one = EquipmentOne();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(Config()->GetEquipmentList().front(), one);
    EXPECT_EQ(one->EquipmentClass, 3);
    ASSERT_EQ(one->GetSectionList().size(), 3u);
    for (const FDSRSection* section : one->GetSectionList())
        EXPECT_EQ(InUnit(section->Width, "in"), 0.0);
    EXPECT_EQ(SectionStates(), (std::vector<std::uint32_t>{5004, 5004, 5004}));
    FDSREquipmentConfiguration* two = Config()->FindEquipment(FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->EquipmentClass, 2);
    for (auto [set, code] : {std::pair{0, 63}, {0, 64}, {0, 65}, {0, 66}, {0, 1004}, {1, 1006}, {1, 1010}}) {
        const FDSRLogTaskMeasurements* measurements = Config()->GetLogTask().GetLogTaskMeasurements(set);
        ASSERT_NE(measurements, nullptr);
        EXPECT_NE(measurements->GetMeasurementMeterId(code), 0u) << code;
    }
    // Every block is set until the first look at the operations, which
    // the setup root's arrival brought: no field, no task, no operation.
    EXPECT_EQ(initialBlocks, 0x3FF0u);
    const auto blocks = OfType(setupMessages, MT_RECORD_BLOCK_STATUS);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(WordAt(blocks[0], 20), 0x0030u);
    EXPECT_EQ(blocks[0].size(), 24u);
    EXPECT_EQ(OfType(setupMessages, MT_FDSR_CONFIGURATION_DATA).size(), 1u);
}

TEST_F(FDSRTaskTest, AWidthIsSpreadOverThePrimaryAndTheTwoHalfSections)
{
    FDSREquipmentConfiguration* follower = Config()->AddEquipment(0, 77, 1, 19, 0);
    ASSERT_NE(follower, nullptr);
    VariableNumber width;
    width.SetValueWithUnitId(26, "m", 12.0);
    Config()->GetChangeCode().Clear();
    task->UpdateEquipmentWidth(width);
    EXPECT_TRUE(Config()->GetChangeCode().IsMinorSet(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH));
    const auto& sections = EquipmentOne()->GetSectionList();
    const double widths[] = {12000.0, 6000.0, 6000.0};
    const double lateral[] = {0.0, -3000.0, 3000.0};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(InUnit(sections[i]->Width, "mm"), widths[i], 1e-6) << i;
        if (i != 0) {
            EXPECT_NEAR(InUnit(sections[i]->Offsets.LateralOffset, "mm"), lateral[i], 1e-6) << i;
        }
    }
    EXPECT_NEAR(InUnit(follower->Settings.WorkingWidth, "mm"), 12000.0, 1e-6);

    Config()->GetChangeCode().Clear();
    VariableNumber same;
    same.SetValueWithUnitId(26, "mm", 12000.0);
    task->UpdateEquipmentWidth(same);
    EXPECT_FALSE(Config()->GetChangeCode().IsAnyMinorSet());
    VariableNumber invalid;
    task->UpdateEquipmentWidth(invalid);
    EXPECT_FALSE(Config()->GetChangeCode().IsAnyMinorSet());
}

TEST_F(FDSRTaskTest, WorkStateRecordsTheArmedSectionsAndLocksTheSelections)
{
    EquipmentOne()->GetSectionList()[2]->Armed = false;
    SendByte(MT_WORK_STATUS, 1);
    EXPECT_EQ(SectionStates(), (std::vector<std::uint32_t>{5003, 5003, 5004}));
    SendByte(MT_WORK_STATUS, 0);
    EXPECT_EQ(SectionStates(), (std::vector<std::uint32_t>{5004, 5004, 5004}));
    const auto sent = Drain(consumer);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(WordAt(sent[0], 0), MT_CSDR_LOCK_DATA);
    EXPECT_EQ(WordAt(sent[1], 0), MT_CSDR_UNLOCK_DATA);
    for (const Bytes& m : sent) {
        EXPECT_EQ(m.size(), 28u);
        EXPECT_EQ(WordAt(m, 20), 4u);
    }
}

TEST_F(FDSRTaskTest, TheImplementsRecordingCommandCountsOnlyForTheAutomaticSource)
{
    struct Case {
        std::uint32_t selection;  // 0: none sent yet
        std::uint32_t expected;
    };
    for (const Case c : {Case{0, 5004}, Case{1, 5004}, Case{2, 5003}, Case{3, 5004}}) {
        SendByte(MT_WORK_STATUS, 0);
        if (c.selection != 0)
            SendWord(MT_RECORDING_SOURCE_SELECTION, c.selection);
        SendByte(MT_IMPLEMENT_RECORDING_COMMAND, 1);
        EXPECT_EQ(SectionStates().front(), c.expected) << c.selection;
    }
}

// A fake implement data object as the implement interfaces publish it.
class ImplementData {
public:
    ImplementData()
    {
        region.SetName("FdFDSRTestImplRegion");
        partition = region.AddPartition(2, IMPLEMENT_DATA_OBJECT_PARTITION_SIZE, "FdFDSRTestImplPart");
        EXPECT_EQ(region.Create(), SC_SUCCESS);
        object = std::make_unique<ImplementInterfacesDataObject>(nullptr, partition);
    }
    FDSREquipmentConfiguration* Add(std::int32_t type, std::int32_t subtype)
    {
        ImplementInterfacesDataObjectWriter writer(object.get());
        FDSREquipmentConfiguration* e = writer.CreateEquipment(100, type);
        e->ControllerModel = subtype;
        e->Settings.WorkingWidth.SetValueWithUnitId(26, "mm", 9144.0);
        return e;
    }
    Bytes Message() { return Update(MT_IMPLEMENT_DATA_OBJECT, object.get()); }

    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    std::unique_ptr<ImplementInterfacesDataObject> object;
};

TEST_F(FDSRTaskTest, ThePrimaryImplementIsReportedAsMachineAndImplementType)
{
    struct Case {
        std::int32_t type, subtype;
        bool rowWidth;
        std::uint8_t machineValid;
        std::uint32_t machineType;
        std::uint8_t implementValid;
        std::uint32_t implementType;
        std::uint8_t rows;
        double width;  // in the unit the message names
    };
    // A planter documents its rows, not sections: its width is not known
    // until an implement with sections reports one.
    const Case cases[] = {
        {2, 10, true, 1, 3, 1, 8, 1, 30.0},       {2, 10, false, 1, 3, 1, 8, 0, 0.0},
        {16, 31, false, 1, 2, 1, 3, 0, 9144.0},   {16, 35, false, 1, 9, 0, 0, 0, 9144.0},
        {5, 45, false, 1, 1, 1, 19, 0, 9144.0},   {3, 7, false, 1, 2, 1, 3, 0, 9144.0},
        {10, 41, false, 1, 4, 1, 15, 0, 9144.0},  {8, 0, false, 1, 9, 0, 0, 0, 9144.0},
    };
    for (const Case& c : cases) {
        ImplementData implement;
        FDSREquipmentConfiguration* e = implement.Add(c.type, c.subtype);
        if (c.rowWidth)
            e->Settings.SecondWidth.SetValueWithUnitId(26, "in", 30.0);
        else
            e->Settings.SecondWidth.Reset();
        e->Settings.Count = 16;
        if (c.type != 2)
            e->Settings.AddSection(100, false, 1000 + std::uint32_t(c.type), e->Settings.WorkingWidth, FDSROffsets(),
                                   0, true);
        Process(implement.Message());
        const auto sent = OfType(Drain(setupData), MT_MACHINE_IMPLEMENT_TYPE);
        ASSERT_EQ(sent.size(), 1u) << c.type << "/" << c.subtype;
        MachineImplementTypeMessage m{};
        std::memcpy(&m, sent[0].data(), std::min(sent[0].size(), sizeof m));
        EXPECT_EQ(sent[0].size(), 64u);
        EXPECT_EQ(m.machineValid, c.machineValid) << c.type << "/" << c.subtype;
        EXPECT_EQ(m.machineType, c.machineType) << c.type << "/" << c.subtype;
        EXPECT_EQ(m.implementValid, c.implementValid) << c.type << "/" << c.subtype;
        EXPECT_EQ(m.implementType, c.implementType) << c.type << "/" << c.subtype;
        EXPECT_EQ(m.implementNumber, 1);
        EXPECT_EQ(m.implementControlled, 1);
        EXPECT_EQ(m.widthAsRows, c.rows) << c.type << "/" << c.subtype;
        EXPECT_EQ(m.rows, c.rows != 0 ? 16 : 0);
        EXPECT_DOUBLE_EQ(m.width, c.width) << c.type << "/" << c.subtype;
        // The implement's equipment replaced the last one's.
        std::size_t implements = 0;
        for (const FDSREquipmentConfiguration* each : Config()->GetEquipmentList())
            implements += each->Virtual == 0 ? 1 : 0;
        EXPECT_EQ(implements, 1u);
    }
    // Without an implement nothing is classified.
    ImplementData none;
    Process(none.Message());
    const auto sent = OfType(Drain(setupData), MT_MACHINE_IMPLEMENT_TYPE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][20], 0);
    EXPECT_EQ(WordAt(sent[0], 24), 9u);
}

// The current setup data task, its messages handed over on the test's thread.
class SetupDataTask : public CSDRBusinessTask {
public:
    using CSDRBusinessTask::InitializeTask;
    using CSDRBusinessTask::ProcessMessage;
    using CSDRBusinessTask::Terminate;
};

TEST_F(FDSRTaskTest, TheCurrentSetupTaskHoldsTheReportedTypesOwnedByTheDocumentationTask)
{
    SetupDataTask setup;
    ASSERT_EQ(setup.InitializeTask(), 0u);
    // What the documentation task sent the setup data task's queue, taken
    // off that queue by the setup data task.
    const auto deliver = [&] {
        for (const Bytes& m : Drain(setupData))
            ASSERT_EQ(MsgQSend(setup.GetQueueId(), m.data(), std::uint32_t(m.size()), MSGQ_WAIT_FOREVER), 0);
        for (const Bytes& m : Drain(setup.GetQueueId()))
            setup.ProcessMessage(IPCMessage(m.data(), m.size()));
    };
    const auto owned = [&](std::uint32_t target, std::uint32_t& value) {
        value = 0;
        setup.Storage().GetValue(target, value);
        return setup.Storage().GetOwner(target) == CSDR_OWNER_FIELD_DOCUMENTATION;
    };
    struct Case {
        std::int32_t type, subtype;
        std::uint32_t machineType;
        bool implementOwned;
        std::uint32_t implementType;
    };
    // In this order: an implement without an implement type takes back the
    // type the one before left.
    const Case cases[] = {{2, 10, 3, true, 8}, {16, 31, 2, true, 3}, {16, 35, 9, false, 0}};
    for (const Case& c : cases) {
        ImplementData implement;
        FDSREquipmentConfiguration* e = implement.Add(c.type, c.subtype);
        e->Settings.SecondWidth.SetValueWithUnitId(26, "in", 30.0);
        e->Settings.Count = 16;
        Process(implement.Message());
        deliver();
        std::uint32_t value = 0;
        EXPECT_TRUE(owned(TARGET_MACHINE_TYPE_REF, value)) << c.type << "/" << c.subtype;
        EXPECT_EQ(value, c.machineType) << c.type << "/" << c.subtype;
        EXPECT_EQ(owned(TARGET_IMPLEMENT1_TYPE_REF, value), c.implementOwned) << c.type << "/" << c.subtype;
        if (c.implementOwned) {
            EXPECT_EQ(value, c.implementType) << c.type << "/" << c.subtype;
        }
    }
    setup.Terminate();
}

TEST_F(FDSRTaskTest, AnImplementUpdatePublishesTheConfigurationAndANoticeOfTheRunTimeData)
{
    ImplementData implement;
    implement.Add(5, 0);
    ImplementInterfacesDataObjectWriter(implement.object.get()).SetRevision(7);
    Process(implement.Message());
    const auto configurations = OfType(Drain(consumer), MT_FDSR_CONFIGURATION_DATA);
    ASSERT_EQ(configurations.size(), 1u);
    // It names the equipment it took over, which the implement interfaces
    // wait for before they use it.
    EXPECT_EQ(FDSRConfigDataObjectReader(configurations[0].data()).GetImplementDataRevision(), 7);
    const auto notices = OfType(Drain(implementQueue), MT_FDSR_RUNTIME_DATA_REQUEST);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].size(), 64u);
    FDSRRunTimeDataObject* named = nullptr;
    std::memcpy(&named, notices[0].data() + 24, sizeof named);
    EXPECT_EQ(named, task->GetRunTimeData());

    // The run-time data go out on every implement notification.
    auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    r.ConsumerQueueId = consumer;
    r.SubscribedType = MT_FDSR_RUNTIME_DATA;
    Process(Image(r));
    Drain(consumer);
    for (int i = 0; i < 3; ++i)
        Process(Image(IPCMakeMessage<IPCBasicMessage>(MT_IMPLEMENT_NOTIFICATION_UPDATE)));
    EXPECT_EQ(OfType(Drain(consumer), MT_FDSR_RUNTIME_DATA).size(), 3u);
    EXPECT_EQ(OfType(Drain(implementQueue), MT_FDSR_RUNTIME_DATA_REQUEST).size(), 3u);
}

TEST_F(FDSRTaskTest, TargetValuesArePublishedInTheirMetricUnits)
{
    struct Case {
        std::uint32_t tag;
        const char* unit;
        double value;
        const char* metricUnit;
        double metricValue;
    };
    // Each representation's metric default: litres per hectare for a
    // target liquid rate, centimetres for an application depth.
    const Case cases[] = {
        {51, "gal1ac-1", 10.0, "l1ha-1", 10.0 * 3.785411784 / 0.40468564224},
        {51, "ml1ha-1", 150000.0, "l1ha-1", 150.0},
        {52, "in", 2.0, "cm", 5.08},
        {52, "cm", 7.5, "cm", 7.5},
    };
    ImplementData implement;
    {
        ImplementInterfacesDataObjectWriter writer(implement.object.get());
        writer.CreateEquipment(100, 3)->Settings.WorkingWidth.SetValueWithUnitId(26, "mm", 9144.0);
        std::uint32_t number = 7000;
        for (const Case& c : cases) {
            VariableNumber value;
            ASSERT_EQ(value.SetValueWithUnitId(c.tag, c.unit, c.value), SC_SUCCESS) << c.unit;
            ASSERT_NE(writer.CreateTargetElement(number++, value, VariableNumber(), true), nullptr);
        }
        DefinedTypeValue state;
        ASSERT_EQ(state.SetValue(1003, 5003), SC_SUCCESS);
        ASSERT_NE(writer.CreateTargetElement(number, state, VariableNumber(), true), nullptr);
    }
    Process(implement.Message());
    ASSERT_EQ(OfType(Drain(consumer), MT_FDSR_CONFIGURATION_DATA).size(), 1u);

    FDSRRunTimeDataObjectReader reader(task->GetRunTimeData());
    std::uint32_t number = 7000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        FDSRTargetElement* element = nullptr;
        ASSERT_TRUE(reader.GetTargetElement(number++, element));
        const VariableNumber* converted = element->GetNumber();
        ASSERT_NE(converted, nullptr);
        ASSERT_TRUE(converted->IsValid());
        ASSERT_NE(converted->GetSourceUnitOfMeasure(), nullptr);
        EXPECT_EQ(converted->GetSourceUnitOfMeasure()->GetDomainId(), c.metricUnit);
        EXPECT_NEAR(converted->GetSourceValue(), c.metricValue, 1e-9 * c.metricValue);
        EXPECT_EQ(converted->GetRepresentation()->GetDomainTag(), c.tag);
    }
    FDSRTargetElement* element = nullptr;
    ASSERT_TRUE(reader.GetTargetElement(number, element));
    EXPECT_EQ(Member(element->GetValue()), 5003u);
}

TEST_F(FDSRTaskTest, EveryResourcesChangeIsAcknowledgedAndAnUnchangedSelectionPublishesNothing)
{
    struct Case {
        Selection selection;
        std::size_t acks;
        std::size_t publications;
    };
    const Case cases[] = {
        {{1, 2, true, false}, 1, 1},  // a new field and task: loaded, tabs rebuilt
        {{1, 2, true, false}, 1, 1},  // the same again, with the resources flag
        {{1, 2, false, true}, 0, 1},  // the same, equipment changed
        {{1, 2, false, false}, 0, 0}, // the same, nothing changed
        {{1, 0, false, false}, 0, 1}, // the task went away
    };
    for (const Case& c : cases) {
        Select(c.selection);
        const auto acks = OfType(Drain(setupData), MT_CSDR_PENDING_ON_CHANGE);
        ASSERT_EQ(acks.size(), c.acks);
        for (const Bytes& ack : acks) {
            EXPECT_EQ(ack.size(), 24u);
            EXPECT_EQ(WordAt(ack, 20), (3u << 16) | 2u);
            EXPECT_EQ(WordAt(ack, 12), task->GetQueueId());
        }
        EXPECT_EQ(OfType(Drain(consumer), MT_FDSR_CONFIGURATION_DATA).size(), c.publications);
    }
    EXPECT_EQ(task->GetRecordBlockBits() & 0x30u, 0x10u);
    BDC_ERID field;
    FDSRConfigDataObjectReader(Config()).GetFieldERID(field);
    EXPECT_EQ(field, Id(1));
}

TEST_F(FDSRTaskTest, UpdateOperationsKeepsTheGroupsThatStayInPlace)
{
    struct Case {
        std::vector<std::int32_t> from, to;
        std::vector<std::int32_t> kept;  // ids whose group keeps its contents
    };
    // Contents, not addresses: a group made anew may land where a removed one was.
    const auto mark = [](std::int32_t id) { return Id(100 + std::uint32_t(id)); };
    const Case cases[] = {
        {{4, 8}, {8, 4}, {8}},
        {{4, 8, 12}, {12, 8, 4}, {12}},
        {{4, 8}, {4, 9}, {4}},
        {{4}, {4, 8, 12}, {4}},
        {{4}, {}, {}},
        {{4, 8, 12}, {}, {}},
    };
    for (const Case& c : cases) {
        task->UpdateOperations({});
        task->UpdateOperations(c.from);
        ASSERT_EQ(Operations(), c.from);
        {
            FDSRConfigDataObjectWriter w(Config());
            for (std::int32_t id : c.from)
                ASSERT_TRUE(w.SetRxId(id, mark(id)));
        }
        Config()->GetChangeCode().Clear();
        EXPECT_EQ(task->UpdateOperations(c.to), 1);
        EXPECT_EQ(Operations(), c.to);
        for (std::int32_t id : c.to) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), id) != c.kept.end();
            BDC_ERID rx;
            const bool marked = FDSRConfigDataObjectReader(Config()).GetRxID(id, rx) && rx == mark(id);
            EXPECT_EQ(marked, kept) << id;
        }
        EXPECT_EQ(Config()->GetChangeCode().IsMinorSet(FDSR_MINOR_CHANGE_CODE_NEW_OPERATION_STATUS),
                  c.from != c.to);
    }
}

TEST_F(FDSRTaskTest, TheOperationStatusSetsTheSlotBlocks)
{
    EXPECT_FALSE(task->UpdateOperationStatus());
    EXPECT_EQ(task->GetRecordBlockBits() & 0x3FC0u, 0u);

    task->UpdateOperations({8, 4});
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetTankMixName(8, Id(50)));
        ASSERT_TRUE(w.SetCarrierType(8, Id(51)));
        ASSERT_TRUE(w.SetProductName(8, 3, Id(52)));
        ASSERT_TRUE(w.SetSeedType(4, 1));
        ASSERT_TRUE(w.SetSeedVariety(4, 0, Id(53)));
    }
    EXPECT_TRUE(task->UpdateOperationStatus());
    EXPECT_EQ(task->GetRecordBlockBits() & 0x3FC0u, 0x0040u | 0x0100u);

    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetRxId(4, Id(54)));
        w.RemoveOperationMeters(4, 0);
    }
    FDSRConfigDataObjectReader::SectionList sections;
    ASSERT_TRUE(FDSRConfigDataObjectReader(Config()).GetOperationSections(4, sections));
    ASSERT_TRUE(sections.empty());
    EXPECT_FALSE(task->UpdateOperationStatus());
    EXPECT_EQ(task->GetRecordBlockBits() & 0x3FC0u, 0x0040u | 0x0200u);
}

TEST_F(FDSRTaskTest, TheOperationsOfAFieldAndTaskAreSavedAndComeBack)
{
    // The documentation objects keep only what the setup data hold.
    fdsrtest::NewCrop("corn", 5);
    const BDC_ERID variety = fdsrtest::NewVariety(5, "early", BDC_ERID());
    const BDC_ERID herbicides = fdsrtest::NewChemicalType("herbicides");
    const BDC_ERID chemical = fdsrtest::NewChemical(herbicides, "glyphosate");
    Select({1, 2, true});
    task->UpdateOperations({4, 9});
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetSeedVariety(4, 0, variety));
        ASSERT_TRUE(w.SetProductType(9, 0, herbicides));
        ASSERT_TRUE(w.SetProductName(9, 0, chemical));
    }
    Select({3, 2, true});
    std::vector<std::uint32_t> stored;
    ASSERT_TRUE(StoredContexts(1, 2, stored));
    EXPECT_EQ(stored, (std::vector<std::uint32_t>{4, 9}));
    // Nothing was kept for the new field: the configuration stays.
    EXPECT_EQ(Operations(), (std::vector<std::int32_t>{4, 9}));

    task->UpdateOperations({16});
    Select({1, 2, true});
    EXPECT_EQ(Operations(), (std::vector<std::int32_t>{4, 9}));
    BDC_ERID id;
    ASSERT_TRUE(FDSRConfigDataObjectReader(Config()).GetProductUseVarietyERID(4, 0, id));
    EXPECT_EQ(id, variety);
    ASSERT_TRUE(FDSRConfigDataObjectReader(Config()).GetIngredientProductERID(9, 0, id));
    EXPECT_EQ(id, chemical);
    // Field 3 and task 2 were saved with operation 16 on the way.
    ASSERT_TRUE(StoredContexts(3, 2, stored));
    EXPECT_EQ(stored, (std::vector<std::uint32_t>{16}));
}

TEST_F(FDSRTaskTest, KeysWithoutAFieldOrATaskAreNeverSaved)
{
    struct Case {
        Selection first, second;
    };
    const Case cases[] = {
        {{1, 0, true}, {3, 2, true}},  // a new field while the task was undefined
        {{0, 2, true}, {3, 2, true}},  // no field
        {{1, 0, true}, {1, 2, true}},  // a task for a field that had none
    };
    for (const Case& c : cases) {
        std::filesystem::remove(ContextFile());
        Select(c.first);
        task->UpdateOperations({4});
        Select(c.second);
        EXPECT_FALSE(std::filesystem::exists(ContextFile()));
        task->AppsDataIsNotSafeToUse();
        std::vector<std::uint32_t> stored;
        EXPECT_FALSE(StoredContexts(c.first.field, c.first.task, stored));
        Select({0, 0, true});
    }
}

TEST_F(FDSRTaskTest, AnUnreadableRecordLeavesContextsAndConfigurationAsTheyWere)
{
    Select({1, 2, true});
    task->UpdateOperations({0});
    Select({3, 4, true});
    task->UpdateOperations({12, 16});
    const std::filesystem::path file = ContextFile();
    ASSERT_TRUE(std::filesystem::exists(file));
    {
        // The first record is field 1 and task 2: after the file header its
        // key length, the 36-byte key and its data length, then the data's
        // version, which becomes one this program cannot read.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        constexpr std::streamoff versionAt = CONTEXT_FILE_HEADER_SIZE + 4 + FDSRContextKey::SERIALIZED_SIZE + 4;
        f.seekg(versionAt);
        std::uint32_t version = 0;
        f.read(reinterpret_cast<char*>(&version), sizeof version);
        ASSERT_EQ(version, FDSRContextData::VERSION);
        version = 99;
        f.seekp(versionAt);
        f.write(reinterpret_cast<const char*>(&version), sizeof version);
    }
    std::vector<std::uint32_t> stored;
    ASSERT_FALSE(StoredContexts(1, 2, stored));
    Select({1, 2, true});
    EXPECT_EQ(Operations(), (std::vector<std::int32_t>{12, 16}));
    EXPECT_EQ(task->GetContextRecord().GetOperationOrder(), (std::vector<std::uint32_t>{12, 16}));
    ASSERT_TRUE(StoredContexts(3, 4, stored));
    EXPECT_EQ(stored, (std::vector<std::uint32_t>{12, 16}));
}

TEST_F(FDSRTaskTest, ADualSeedingContextWritesTheSecondConfiguration)
{
    fdsrtest::NewCrop("soybeans", 6);
    const BDC_ERID variety = fdsrtest::NewVariety(6, "late", BDC_ERID());
    Select({1, 2, true});
    task->UpdateOperations({4});
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetOperationConfiguration(4, 1));
        ASSERT_TRUE(w.SetSeedVariety(4, 1, variety));
        ASSERT_TRUE(w.SetSeedLotNumber(4, 1, "LOT-7"));
    }
    Select({3, 2, true});
    task->UpdateOperations({});
    Select({1, 2, true});
    ASSERT_TRUE(FDSRConfigDataObjectReader(Config()).IsDualOperation(4));
    BDC_ERID id;
    ASSERT_TRUE(FDSRConfigDataObjectReader(Config()).GetProductUseVarietyERID(4, 1, id));
    EXPECT_EQ(id, variety);
    std::string lot;
    ASSERT_TRUE(FDSRConfigDataObjectReader(Config()).GetProductUseLotNumber(4, 1, lot));
    EXPECT_EQ(lot, "LOT-7");

    // Applying what the configuration already holds marks nothing.
    Select({3, 2, true});
    task->UpdateOperations({4});
    {
        FDSRConfigDataObjectWriter w(Config());
        w.SetOperationConfiguration(4, 1);
        w.SetSeedVariety(4, 1, variety);
        w.SetSeedLotNumber(4, 1, "LOT-7");
    }
    // The changes reach the consumers with the publication that follows.
    task->PublishConfiguration();
    Drain(consumer);
    Select({1, 2, false});
    const auto published = OfType(Drain(consumer), MT_FDSR_CONFIGURATION_DATA);
    ASSERT_EQ(published.size(), 1u);
    FDSRConfigChangeCode code;
    ASSERT_TRUE(FDSRConfigDataObjectReader(published[0].data()).GetChangeCode(code));
    EXPECT_FALSE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_SEED_VARIETY));
    EXPECT_FALSE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_SEED_LOT_NUMBER));
    EXPECT_FALSE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_OPERATION_CONFIG));
}

// A task of the setup data with operations of its own, selected with a
// field change.
class FDSRTaskFromSetupTest : public FDSRTaskTest {
protected:
    BDC_ERID NewTask()
    {
        BDC_ERID erid;
        EXPECT_EQ(BDC_SetupRoot::GetStatic()->NewTask("documented", erid), 0u);
        EXPECT_EQ(BDC_SetupRoot::GetStatic()->GetTask(erid, setupTask), 0u);
        return erid;
    }
    BDC_OperationInterface* Add(std::uint32_t kind, std::int32_t group, std::int32_t reference)
    {
        DefinedTypeValue type;
        EXPECT_EQ(type.SetValue(1012, kind), SC_SUCCESS);
        BDC_OperationInterface* operation = nullptr;
        EXPECT_EQ(setupTask->NewOperation(type, operation), 0u);
        operation->SetOperationGroupID(group);
        operation->SetID(reference);
        return operation;
    }
    // The selection as a field change publishes it.
    void SelectTask(const BDC_ERID& erid, std::uint32_t field)
    {
        CSDRDataObject object;
        {
            CSDRDataObjectWriter w(&object);
            w.SetFieldERID(Id(field));
            w.SetTaskERID(erid);
            w.SetResourcesChanged(1);
            w.SetReasonForPublish(4);
        }
        Process(Update(MT_COMMON_SETUP_DATA_OBJECT, &object));
    }
    void PendPrescription(std::uint32_t reference, const BDC_ERID& rx)
    {
        struct {
            IPCMessageHeader header;
            std::uint32_t reserved;
            std::uint8_t rx[16];
            std::uint32_t reference;
        } m{};
        m.header.MessageType = MT_FDSR_OPERATION_PRESCRIPTION;
        m.header.MessageLength = sizeof m;
        std::memcpy(m.rx, rx.GetID(), sizeof m.rx);
        m.reference = reference;
        Process(Image(m));
    }
    BDC_ERID RxOf(std::int32_t op)
    {
        BDC_ERID rx;
        FDSRConfigDataObjectReader(Config()).GetRxID(op, rx);
        return rx;
    }

    // The context the last rebuild made for an operation type.
    template <typename Context> const Context* ContextOf(std::uint32_t type) const
    {
        const auto& contexts = task->GetContextRecord().GetOperationsMap();
        const auto at = contexts.find(type);
        return at != contexts.end() ? dynamic_cast<const Context*>(at->second.get()) : nullptr;
    }

    BDC_TaskBaseInterface* setupTask = nullptr;
};

TEST_F(FDSRTaskFromSetupTest, SeedingOperationsOfOneGroupMakeOneDualContext)
{
    const BDC_ERID erid = NewTask();
    Add(5072, 7, 1);
    Add(5072, 7, 2);
    Add(5072, 8, 3);
    Add(5071, 9, 4);
    Add(5071, 10, 5);
    Add(5070, 11, 6);
    task->UpdateOperations({16});
    SelectTask(erid, 1);
    EXPECT_EQ(Operations(), (std::vector<std::int32_t>{4, 5, 12, 0}));
    EXPECT_TRUE(FDSRConfigDataObjectReader(Config()).IsDualOperation(4));
    EXPECT_FALSE(FDSRConfigDataObjectReader(Config()).IsDualOperation(5));
    EXPECT_EQ(task->GetContextRecord().GetOperationOrder(), (std::vector<std::uint32_t>{4, 5, 12, 0}));
}

TEST_F(FDSRTaskFromSetupTest, ThePendingPrescriptionGoesOnlyToItsOperationAndOnlyOnce)
{
    const BDC_ERID erid = NewTask();
    Add(5073, 1, 21);
    Add(5073, 2, 22);
    // A prescription of no field, which every field may use.
    fdsrtest::AddPrescription(catalog.Catalog(), FDSRFixedCatalogKey(), Id(90), "north", BDC_ERID(), 51,
                              "l1ac-1");
    PendPrescription(22, Id(90));
    SelectTask(erid, 1);
    EXPECT_EQ(Operations(), (std::vector<std::int32_t>{8, 9}));
    EXPECT_EQ(RxOf(8), BDC_ERID());
    EXPECT_EQ(RxOf(9), Id(90));

    // The next rebuild finds no prescription pending.
    SelectTask(erid, 2);
    EXPECT_EQ(RxOf(9), BDC_ERID());
}

TEST_F(FDSRTaskFromSetupTest, ATaskWithoutOperationsTakesTheSavedContexts)
{
    const BDC_ERID erid = NewTask();
    Select({1, 0, true});
    task->UpdateOperations({16});
    // Saved for field 2 and this task, then back to it with a field change.
    SelectTask(erid, 2);
    task->UpdateOperations({0, 16});
    SelectTask(BDC_ERID(), 3);
    task->UpdateOperations({});
    SelectTask(erid, 2);
    EXPECT_EQ(Operations(), (std::vector<std::int32_t>{0, 16}));
}

TEST_F(FDSRTaskFromSetupTest, ACarrierAndSevenIngredientsFillTheSixProductSlots)
{
    BDC_SetupRoot* root = BDC_SetupRoot::GetStatic();
    BDC_ERID herbicides, water;
    ASSERT_EQ(root->NewChemicalType("herbicides", herbicides), 0u);
    ASSERT_EQ(root->NewCarrier("water", water), 0u);
    BDC_ChemicalType* type = nullptr;
    ASSERT_EQ(root->GetChemicalType(herbicides, type), 0u);
    std::vector<BDC_ERID> chemicals(7);
    for (std::size_t i = 0; i < chemicals.size(); ++i)
        ASSERT_EQ(type->NewChemical("chemical " + std::to_string(i), chemicals[i]), 0u);
    const auto rate = [](double litres) {
        VariableNumber n;
        EXPECT_EQ(n.SetValueWithUnitId(31, "l1ac-1", litres), SC_SUCCESS);
        return n;
    };

    const BDC_ERID erid = NewTask();
    auto* mix = new BDC_OperationProductMix();
    // The carrier in the middle of the mix takes no slot of its own.
    for (std::size_t i = 0; i < chemicals.size(); ++i) {
        if (i == 3) {
            const BDC_OperationProductMixComponent carrier(water, rate(100.0), true);
            ASSERT_EQ(mix->AddComponent(&carrier), 0u);
        }
        const BDC_OperationProductMixComponent ingredient(chemicals[i], rate(double(i + 1)), false);
        ASSERT_EQ(mix->AddComponent(&ingredient), 0u);
    }
    ASSERT_EQ(Add(5073, 1, 1)->SetProductMix(mix), 0u);
    SelectTask(erid, 1);

    const auto* context = ContextOf<FDSRProductAppContext>(FDSR_OP_TASK_TYPE_APPLICATION_1);
    ASSERT_NE(context, nullptr);
    for (std::uint32_t slot = 0; slot < FDSRProductAppContext::INGREDIENT_COUNT; ++slot) {
        SCOPED_TRACE(slot);
        BDC_ERID product, productType;
        ASSERT_TRUE(context->GetProductName(slot, product));
        EXPECT_EQ(product, chemicals[slot]);
        ASSERT_TRUE(context->GetProductType(slot, productType));
        EXPECT_EQ(productType, herbicides);
        VariableNumber r;
        ASSERT_TRUE(context->GetIngredientRate(slot, &r));
        EXPECT_DOUBLE_EQ(InUnit(r, "l1ac-1"), slot + 1.0);
    }
    BDC_ERID carrier;
    ASSERT_TRUE(context->GetCarrier(carrier));
    EXPECT_EQ(carrier, water);
    VariableNumber carrierRate;
    ASSERT_TRUE(context->GetCarrierRate(&carrierRate));
    EXPECT_DOUBLE_EQ(InUnit(carrierRate, "l1ac-1"), 100.0);
}

TEST_F(FDSRTaskFromSetupTest, ACarrierListedAsAnOrdinaryComponentTakesNoIngredientSlot)
{
    const BDC_ERID herbicides = fdsrtest::NewChemicalType("herbicides");
    const BDC_ERID first = fdsrtest::NewChemical(herbicides, "first");
    const BDC_ERID second = fdsrtest::NewChemical(herbicides, "second");
    const BDC_ERID water = fdsrtest::NewCarrier("water");
    const BDC_ERID erid = NewTask();
    auto* mix = new BDC_OperationProductMix();
    for (const BDC_ERID& product : {first, water, second}) {
        const BDC_OperationProductMixComponent component(product, fdsrtest::Number(31, "l1ac-1", 1.0), false);
        ASSERT_EQ(mix->AddComponent(&component), 0u);
    }
    ASSERT_EQ(Add(5073, 1, 1)->SetProductMix(mix), 0u);
    SelectTask(erid, 1);
    const auto* context = ContextOf<FDSRProductAppContext>(FDSR_OP_TASK_TYPE_APPLICATION_1);
    ASSERT_NE(context, nullptr);
    BDC_ERID product;
    ASSERT_TRUE(context->GetProductName(0, product));
    EXPECT_EQ(product, first);
    ASSERT_TRUE(context->GetProductName(1, product));
    EXPECT_EQ(product, second);
    product = BDC_ERID();
    context->GetProductName(2, product);
    EXPECT_TRUE(product.IsUndefined());
}

// An ingredient naming no product of the setup keeps its place in the
// mix's order: the next ingredient takes the slot after it, and its own slot
// holds no product, no type and, without a product type, no rate.
TEST_F(FDSRTaskFromSetupTest, AnIngredientWithoutAProductUsesUpItsSlot)
{
    const BDC_ERID herbicides = fdsrtest::NewChemicalType("herbicides");
    const BDC_ERID first = fdsrtest::NewChemical(herbicides, "first");
    const BDC_ERID second = fdsrtest::NewChemical(herbicides, "second");
    const BDC_ERID nowhere = BDC_ERID::FromWords(7, 7, 7, 7);
    const BDC_ERID erid = NewTask();
    auto* mix = new BDC_OperationProductMix();
    double litres = 1.0;
    for (const BDC_ERID& product : {first, nowhere, second}) {
        const BDC_OperationProductMixComponent component(product, fdsrtest::Number(31, "l1ac-1", litres), false);
        ASSERT_EQ(mix->AddComponent(&component), 0u);
        litres += 1.0;
    }
    ASSERT_EQ(Add(5073, 1, 1)->SetProductMix(mix), 0u);
    SelectTask(erid, 1);
    const auto* context = ContextOf<FDSRProductAppContext>(FDSR_OP_TASK_TYPE_APPLICATION_1);
    ASSERT_NE(context, nullptr);
    struct Slot {
        BDC_ERID product;
        BDC_ERID type;
        double litres;  // 0: none stored
    };
    const Slot slots[] = {{first, herbicides, 1.0}, {BDC_ERID(), BDC_ERID(), 0.0}, {second, herbicides, 3.0}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        BDC_ERID product, type;
        context->GetProductName(i, product);
        context->GetProductType(i, type);
        EXPECT_EQ(product, slots[i].product);
        EXPECT_EQ(type, slots[i].type);
        VariableNumber rate;
        const double stored = context->GetIngredientRate(i, &rate) && rate.IsValid() ? InUnit(rate, "l1ac-1") : 0.0;
        EXPECT_DOUBLE_EQ(stored, slots[i].litres);
    }
}

TEST_F(FDSRTaskFromSetupTest, OfTwoTillageTypesOrPracticesTheLastIsKept)
{
    BDC_SetupRoot* root = BDC_SetupRoot::GetStatic();
    BDC_ERID chisel, disc, noTill, stripTill;
    ASSERT_EQ(root->NewTillageType("chisel", chisel), 0u);
    ASSERT_EQ(root->NewTillageType("disc", disc), 0u);
    ASSERT_EQ(root->NewTillagePractice("no-till", noTill), 0u);
    ASSERT_EQ(root->NewTillagePractice("strip-till", stripTill), 0u);

    const BDC_ERID erid = NewTask();
    BDC_OperationInterface* tillage = Add(5070, 1, 1);
    BDC_OperationInterface* seeding = Add(5072, 2, 2);
    // A practice named on the tillage and a type on the seeding are not
    // theirs to keep.
    for (const BDC_ERID& reference : {chisel, stripTill, disc})
        ASSERT_EQ(tillage->AddUserDefinedTypeInstanceRef(reference), 0u);
    for (const BDC_ERID& reference : {stripTill, disc, noTill})
        ASSERT_EQ(seeding->AddUserDefinedTypeInstanceRef(reference), 0u);
    SelectTask(erid, 1);

    const auto* tillageContext = ContextOf<FDSRTillageContext>(FDSR_OP_TASK_TYPE_TILLAGE_1);
    const auto* seedingContext = ContextOf<FDSRSeedingContext>(FDSR_OP_TASK_TYPE_SEEDING_1);
    ASSERT_NE(tillageContext, nullptr);
    ASSERT_NE(seedingContext, nullptr);
    BDC_ERID kept;
    ASSERT_TRUE(tillageContext->GetTillageType(kept));
    EXPECT_EQ(kept, disc);
    ASSERT_TRUE(seedingContext->GetTillagePractice(kept));
    EXPECT_EQ(kept, noTill);
}

}  // namespace
