// One fix through the business logic task with the headland-turn automation
// active: three headland sequences scheduled in their slots and both headland
// alarms evaluating, beside its floor, a bare track data reader opened on the
// same message and read. Compare the ratio, not the absolute times.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BDC/BDC_SequenceDefinition.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BenchCatalogues.hpp"
#include "BenchGuidance.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "CSDR/CSDRValues.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/GDRBLMissionAutomationSettings.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/SequenceRecords.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IClientAssociation.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "TrackAndError/GuidanceTrackDataReader.hpp"
#include "TrackAndError/GuidanceTrackDataWriter.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackingTones/GuidanceSound.hpp"

namespace {

class Image {
public:
    Image(std::uint32_t type, std::uint32_t length) : m_bytes(length, 0)
    {
        Put(0, type);
        Put(4, length);
    }
    template <typename T>
    Image& Put(std::size_t at, const T& value)
    {
        std::memcpy(m_bytes.data() + at, &value, sizeof value);
        return *this;
    }
    IPCMessage Message() const { return IPCMessage(m_bytes.data(), m_bytes.size()); }

private:
    std::vector<std::uint8_t> m_bytes;
};

TransitionReport Ahead(std::uint32_t type, double distance, std::uint32_t pastType = 0, double behind = 0.0)
{
    TransitionReport r;
    r.futureTransition = type;
    r.futureDistance = distance;
    r.futureValid = 1;
    r.pastTransition = pastType;
    r.pastDistance = behind;
    r.pastValid = pastType != 0 ? 1 : 0;
    return r;
}

// Track data as track and error publishes them: an RTK fix on the line,
// inside the field and its headland, with the transitions given and an
// impassable boundary a minute ahead.
class TrackData {
public:
    std::vector<std::uint8_t> Publish(const TransitionReport& headland, const TransitionReport& passable)
    {
        GuidanceTrackData* copy = m_container.GetCurrentObject();
        {
            GuidanceTrackDataWriter writer(copy);
            GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
            p.SetLatitude(45.0);
            p.SetLongitude(-93.0);
            writer.SetPosition(p);
            TrackAndErrorData primary;
            primary.SetTrackNumber(3);
            primary.SetOnLine(1);
            writer.SetPrimaryTrack(primary);
            writer.SetDifferentialType(7);
            writer.SetExteriorBoundaryPresent(1);
            writer.SetExteriorHeadlandPresent(1);
            writer.SetGuidanceTrackDataValid(1);
            writer.SetVehicleSpeed(2000.0);
            writer.SetGPSFrequency(10.0f);
            const TransitionReport transitions[2] = {headland, passable};
            writer.SetTransitionRecords(transitions);
            CollisionRecord collision;
            collision.collisionDistance = 120000.0;
            collision.collisionFound = 1;
            collision.turnEndDistance = 150000.0;
            collision.computed = 1;
            collision.insideField = 1;
            writer.SetCollisionRecord(&collision);
        }
        copy->Publish(-1, 0, nullptr);
        const std::uint8_t* m = copy->GetUpdateMessage();
        return std::vector<std::uint8_t>(m, m + sizeof(IPCDataObjectUpdateMessage));
    }

private:
    IPCDataObjectContainer<GuidanceTrackData, 5> m_container{MT_GUIDANCE_TRACK_DATA};
};

// The program's services, once.
struct Platform {
    BenchCatalogues catalogues{"headland_bench"};
    SteppedClock clock{10000};
    Platform()
    {
        DebugHistoryInit();
        RuntimeRegistryInit();
        ContextDataInitialize();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        TimerServiceSetClock(&clock);
        TimerServiceInit();
    }
};

// A business logic task, not running, driven message by message to an active
// automation with the current sequence and both pending ones scheduled.
struct Rig {
    Rig()
    {
        region.SetName("AcBdcRegion");
        MemoryPartition* partition = region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
        region.Create();
        root = BDC_SetupRoot::CreateStatic(nullptr, partition);
        root->Initialize();
        const BDC_ERID entry = Store("entry", 5132), exit = Store("exit", 5133), passable = Store("passable", 5134);

        for (std::uint32_t c = 0; c < GDRBusinessLogicTask::CLIENT_COUNT; ++c)
            task.SetClient(c, &client);
        SequenceManager& sequences = task.GetIVRAMode().GetSequenceManager();
        for (std::uint32_t c = 0; c < SequenceManager::CLIENT_COUNT; ++c)
            sequences.SetClient(static_cast<SequenceManager::Client>(c), &client);
        sequences.SetSound(&sound);
        task.GetIVRAMode().GetBoundaryAlarms().SetSound(&sound);

        auto setup = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_BDC_SETUP_DATA);
        setup.DataObject = root;
        Handle(IPCMessage(&setup, sizeof setup));
        {
            CSDRDataObjectWriter w(&current);
            w.SetMachineNameERID(BDC_ERID::FromWords(1, 2, 3, 4));
            w.SetImplementNameERID(BDC_ERID::FromWords(1, 2, 3, 5), 1);
            w.SetEquipmentChanged(1);
        }
        auto selection = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_COMMON_SETUP_DATA_OBJECT);
        selection.DataObject = &current;
        Handle(IPCMessage(&selection, sizeof selection));
        Handle(Image(MT_GDR_UI_UPDATE, 40).Put<std::uint32_t>(20, UI_TRACKING_MODE).Put(32, 2.0).Message());
        Handle(Image(MT_MA_VEHICLE_FACILITIES, 36).Put<std::uint32_t>(20, 0x7E000000).Put<std::uint8_t>(24, 1).Message());
        Handle(Image(MT_MA_VEHICLE_EXIT_CODE, 28).Put<std::uint32_t>(20, 0).Put<std::uint32_t>(24, 0).Message());
        MAImplementSettings settings;
        settings.skipPattern = 1;
        Handle(Image(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, 56)
                   .Put<std::uint32_t>(20, UI_MA_AUTOMATION_SETTINGS)
                   .Put(24, settings)
                   .Message());
        const struct {
            std::uint32_t transition;
            BDC_ERID id;
            double offset;
        } associations[] = {{0, entry, 20000.0}, {1, exit, 0.0}, {2, passable, 0.0}};
        for (const auto& a : associations)
            Handle(Image(MT_GDR_UI_UPDATE, sizeof(SequenceAssociationMessage))
                       .Put<std::uint32_t>(20, UI_MA_SEQUENCE_ASSOCIATED)
                       .Put(28, SequenceERIDToTag(a.id))
                       .Put(44, a.transition)
                       .Put(48, a.offset)
                       .Message());
        Handle(Image(MT_MA_STATE_CHANGE, 28).Put<std::uint32_t>(20, 2).Message());
        Drive(Ahead(4, 90000.0), Ahead(8, 95000.0));
        Handle(Image(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, 48)
                   .Put<std::uint32_t>(20, UI_MA_ENABLE_BTN_PRESSED)
                   .Message());
        Handle(Image(MT_RVX_STATUS, 24).Put<std::uint32_t>(20, HELMSURE_ACTIVE).Message());
        task.GetIVRAMode().SetAlarmConstantForTest(64);
        // The headland entry, then its exit ahead and the passable entry beyond.
        Drive(Ahead(4, 1000.0), Ahead(8, 60000.0));
        Drive(Ahead(16, 30000.0, 4, 500.0), Ahead(8, 59000.0));
        fix = data.Publish(Ahead(16, 29000.0, 4, 1500.0), Ahead(8, 58000.0));
        Handle(Message());
    }
    ~Rig()
    {
        root->Initialize();
        BDC_SetupRoot::DestroyStatic();
    }
    BDC_ERID Store(const std::string& name, std::uint32_t member)
    {
        BDC_SetupRootLock lock(root);
        BDC_ERID id;
        root->NewSequenceDefinition(name, id);
        BDC_SequenceDefinition* definition = nullptr;
        root->GetSequence(id, definition);
        BDC_SequenceFunction f;
        f.SetFunctionType(CSDRMakeDefined(1019, member));
        f.SetFunctionAction(CSDRMakeDefined(1024, 5110));
        f.SetActivationDistance(CSDRMakeNumber(158, "ft", 0.0));
        definition->AddFunction(f);
        return id;
    }
    void Handle(const IPCMessage& m) { task.ProcessMessage(m); }
    void Drive(const TransitionReport& headland, const TransitionReport& passable)
    {
        const auto m = data.Publish(headland, passable);
        Handle(IPCMessage(m.data(), m.size()));
    }
    IPCMessage Message() const { return IPCMessage(fix.data(), fix.size()); }
    bool Ready()
    {
        const auto& slots = task.GetIVRAMode().GetSequenceManager().GetSlots();
        bool taken = true;
        for (const auto& slot : slots)
            taken = taken && !slot.tagId.IsUndefined();
        return taken && task.GetIVRAMode().GetState() == MISSIONAUTOMATION_ACTIVE;
    }

    SharedDataRegion region;
    BDC_SetupRoot* root = nullptr;
    CSDRDataObject current;
    NoClient client;
    NoSound sound{false};
    GDRBusinessLogicTask task;
    TrackData data;
    std::vector<std::uint8_t> fix;
};

Platform& Env()
{
    static Platform platform;
    return platform;
}

void BM_ActiveAutomationFix(benchmark::State& state)
{
    Env();
    Rig rig;
    if (!rig.Ready()) {
        state.SkipWithError("the automation is not active with three sequences scheduled");
        return;
    }
    const IPCMessage message = rig.Message();
    for (auto _ : state)
        rig.Handle(message);
    if (!rig.Ready())
        state.SkipWithError("the scheduled sequences did not stay");
}
BENCHMARK(BM_ActiveAutomationFix);

void BM_FloorBareTrackDataRead(benchmark::State& state)
{
    Env();
    TrackData data;
    const auto fix = data.Publish(Ahead(16, 29000.0, 4, 1500.0), Ahead(8, 58000.0));
    const IPCMessage message(fix.data(), fix.size());
    for (auto _ : state) {
        GuidanceTrackDataReader reader(message.Bytes());
        benchmark::DoNotOptimize(reader.IsValidCopy());
        benchmark::DoNotOptimize(reader.GetGuidanceTrackDataValid());
        benchmark::DoNotOptimize(reader.GetPosition());
        benchmark::DoNotOptimize(reader.GetVehicleSpeed());
        benchmark::DoNotOptimize(reader.GetTrackNumber());
        benchmark::DoNotOptimize(reader.GetBoundaryTurnCount());
        TransitionRecords transitions;
        benchmark::DoNotOptimize(reader.GetTransitionRecords(transitions));
        CollisionRecord collision;
        benchmark::DoNotOptimize(reader.GetCollisionRecord(collision));
    }
}
BENCHMARK(BM_FloorBareTrackDataRead);

}  // namespace

BENCHMARK_MAIN();
