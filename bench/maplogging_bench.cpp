// Map logging's two per-update paths, each beside the floor of publishing and
// reading a plain data object to the same consumer: the Rx point (a system
// GPS update in, four navigation records filled and published) and the map
// logging point (documentation configuration and run-time data copied into a
// point, its flags decided, published).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "BenchCatalogues.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "MapLogging/MapLoggingTask.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedDataRegion.hpp"

namespace {

// A data object of the bench's own, in the test domain.
constexpr std::uint32_t MT_BENCH_PLAIN_OBJECT = 0x0205FF10;

// The task's handlers called on the benchmark's thread.
class Driven : public MapLoggingTask {
public:
    using MapLoggingTask::InitializeTask;
    using MapLoggingTask::ProcessMessage;
    using MapLoggingTask::Terminate;
};

// The floor: a data object with one value.
class PlainObject : public IPCCommonDataObject {
public:
    explicit PlainObject(IPCDataObjectManager* owner = nullptr) : IPCCommonDataObject(owner)
    {
        IPCCommonDataObject::PrepareUpdateMessage();
    }
    std::uint32_t GetMessageType() const override { return MT_BENCH_PLAIN_OBJECT; }
    std::uint32_t GetObjectSize() const override { return sizeof(PlainObject); }
    std::uint32_t GetUpdateSize() const override { return sizeof(IPCDataObjectUpdateMessage); }
    std::uint32_t value = 0;
};

template <typename T> void Process(Driven& task, const T& message)
{
    task.ProcessMessage(IPCMessage(&message, sizeof message));
}

IPCCommonDataRegistrationMessage Registration(std::uint32_t consumer, std::uint32_t type)
{
    auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
    r.ConsumerQueueId = consumer;
    r.SubscribedType = type;
    return r;
}

// What every consumer does with an update: take it and read the copy under
// its lock.
void ReadOne(std::uint32_t consumer)
{
    std::uint8_t m[64];
    if (MsgQReceive(consumer, m, sizeof m, 0) > 0) {
        IPCDataObjectAccessor reader(m);
        benchmark::DoNotOptimize(reader.IsValidCopy());
    }
}

struct World {
    BenchCatalogues catalogues{"maplogging_bench"};
    Driven task;
    std::uint32_t consumer = MsgQCreate(64, 64);
    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    std::unique_ptr<FDSRConfigDataObject> configuration;
    std::unique_ptr<FDSRRunTimeDataObject> runTime;
    SystemGPSDataObject system;
    std::uint32_t changeCount = 1;
    IPCDataObjectFactoryT<PlainObject> plainFactory;
    std::unique_ptr<IPCDataObjectManager> plain;

    World()
    {
        task.InitializeTask();
        Process(task, Registration(consumer, MT_RX_POINT_DATA));
        Process(task, Registration(consumer, MT_POINT_DATA));
        region.SetName("FdFDSRBenchRegion");
        partition = region.AddPartition(10, 30720, "FdFDSRBenchPart");
        region.Create();
        configuration = std::make_unique<FDSRConfigDataObject>(partition);
        runTime = std::make_unique<FDSRRunTimeDataObject>(partition);
        {
            FDSRConfigDataObjectWriter w(configuration.get());
            w.SetField(BDC_ERID::FromWords(0, 0, 0, 7));
            w.SetTask(BDC_ERID::FromWords(0, 0, 0, 8));
            configuration->GetLogTask().AddLogOperationGroup(8, 0);
            configuration->SetDocumentationReady(true);
            w.IncrementConfigurationNumber();
        }
        for (std::uint32_t n = 1; n <= 8; ++n) {
            runTime->CreateTargetElement(100 + n);
            runTime->CreateMeasuredElement(200 + n);
            runTime->CreateRecordingStateElement(300 + n);
        }
        FillSystem();
        plain =
            std::make_unique<IPCDataObjectManager>(IPCDataObjectKey(MT_BENCH_PLAIN_OBJECT), 5, &plainFactory, false);
        const auto r = Registration(consumer, MT_BENCH_PLAIN_OBJECT);
        plain->AddCommonDataConsumer(IPCMessage(&r, sizeof r));
        Drain();
        SendConfiguration();
        Drain();
    }
    ~World()
    {
        plain.reset();
        configuration.reset();
        runTime.reset();
        task.Terminate();
        MsgQDelete(consumer);
    }

    void FillSystem()
    {
        GPSDataObject record;
        {
            GPSDataObjectWriter w(&record);
            w.SetSource(GPSSource::KIND_SERIAL, 2, nullptr);
            w.SetLatitude(52.0);
            w.SetLongitude(5.0);
            w.SetCourse(90.0f);
            w.SetSpeed(10.0f);
            w.SetAltitude(12.0f);
            w.SetPositionMode(3);
            w.SetGPSQuality(2);
            w.SetDifferentialType(1);
            w.SetUpdateRate(10);
            w.SetDate(2026, 12, 18);
            w.SetTime(4, 30, 0.0f);
            w.SetValid(GPSValid::SERIAL_COMPLETE);
        }
        SystemGPSDataObjectWriter w(&system);
        w.SetMachineGPSData(record);
        GPSPosition p;
        p.SetLatitude(52.0);
        p.SetLongitude(5.0);
        w.SetMachineControlPosition(p);
        w.SetImplementReferencePosition(p, 0);
    }
    void Drain()
    {
        std::uint8_t m[64];
        while (MsgQReceive(consumer, m, sizeof m, 0) > 0) {
        }
    }
    void SendConfiguration()
    {
        configuration->SetChangeCount(++changeCount);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_FDSR_CONFIGURATION_DATA);
        update.Key = changeCount;
        update.DataObject = configuration.get();
        Process(task, update);
    }
    void SendGPS()
    {
        system.SetChangeCount(++changeCount);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_SYSTEM_GPS_DATA);
        update.Key = changeCount;
        update.DataObject = &system;
        Process(task, update);
    }
    void SendRunTime()
    {
        runTime->SetChangeCount(++changeCount);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_FDSR_RUNTIME_DATA);
        update.Key = changeCount;
        update.DataObject = runTime.get();
        Process(task, update);
    }
    void PublishPlain()
    {
        auto* copy = static_cast<PlainObject*>(plain->GetCurrentObject());
        copy->Lock();
        ++copy->value;
        copy->Unlock();
        copy->Publish(0, 0, nullptr);
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_PlainPublishAndRead(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        w.PublishPlain();
        ReadOne(w.consumer);
    }
}
BENCHMARK(BM_PlainPublishAndRead);

void BM_RxPointPerGpsUpdate(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        w.SendGPS();
        ReadOne(w.consumer);
    }
}
BENCHMARK(BM_RxPointPerGpsUpdate);

void BM_MapLoggingPointPerRunTimeUpdate(benchmark::State& state)
{
    World& w = TheWorld();
    for (auto _ : state) {
        w.SendRunTime();
        ReadOne(w.consumer);
    }
    w.Drain();
}
BENCHMARK(BM_MapLoggingPointPerRunTimeUpdate);

}  // namespace

BENCHMARK_MAIN();
