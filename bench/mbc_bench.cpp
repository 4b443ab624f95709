// Map-based control's per-update path: one drop position for an operation of
// two meters with 16 sections each, with section rates (34 lookups, the two
// centres included), beside the floor of the same 34 reads of the raster
// layer at points worked out beforehand.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "BenchCatalogues.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FDSRDataObjects/FDSRLogOperation.hpp"
#include "FDSRDataObjects/FDSRLogOperationGroup.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/SyncComponent.hpp"
#include "MapBasedControl/MBCTask.hpp"
#include "MapLoggingDataObjects/MapLoggingIds.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialCatalog/PrescriptionSpatialData.hpp"
#include "SpatialCatalog/PrescriptionSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialCatalogPatterns.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LayerMoniker.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "TestSupport/CatalogRoot.hpp"

namespace {

constexpr CompMask_T kNeeded = COMP_MAP_LOGGING_TASK | COMP_FDSR_BL_TASK | COMP_SPATIAL_LIBRARY_TASK;
constexpr double kWest = -96.0;
constexpr double kSouth = 41.0;
constexpr double kCell = 0.0001;  // about 8 m by 11 m
constexpr std::uint32_t kCells = 64;

class Driven : public MBCTask {
public:
    using MBCTask::Terminate;
};

template <typename T> void Process(MBCTask& task, const T& message)
{
    task.ProcessMessage(IPCMessage(&message, sizeof message));
}

VariableNumber Number(std::uint32_t representation, const char* unit, double value)
{
    VariableNumber n;
    n.SetValueWithUnitId(representation, unit, value);
    return n;
}

// A field with a prescription of four zones over a 64 x 64 grid, a boom of
// two meters of 16 sections, a task reading it, and a drop position inside.
struct Rig {
    Rig() : catalogues("nrv_mbc_bench")
    {
        GetSyncComponent();
        SyncComponent::SetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), SYNC_FLAG_INITIALIZED);
        SyncComponent::SetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), SYNC_FLAG_RUNNING);
        SpatialLibraryManager::Create();
        catalog = std::make_unique<testsupport::CatalogRoot>(false);
        AddPrescription();
        region.SetName("MBCBenchRegion");
        partition = region.AddPartition(10, 30720, "MBCBenchPart");
        region.Create();
        configuration = std::make_unique<FDSRConfigDataObject>(partition);
        task = std::make_unique<Driven>();
        task->InitializeTask();
        Configure();
        FDSRRuntimeNavigationInformation drop;
        drop.Position.SetLatitude(kSouth + kCell * kCells / 2);
        drop.Position.SetLongitude(kWest + kCell * kCells / 2);
        drop.Position.SetHeading(30.0f);
        drop.Speed = 12.0f;
        drop.Degraded = true;
        FDSRRuntimeNavigationSet set;
        set[2] = drop;
        MapLoggingRxPointDataObjectWriter(&rxPoint).SetNavigationSet(set);
        rxPoint.SetChangeCount(1);
        update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_RX_POINT_DATA);
        update.Key = 1;
        update.DataObject = &rxPoint;
    }
    ~Rig()
    {
        task->Terminate();
        task.reset();
        configuration.reset();
        catalog.reset();
        SpatialLibraryManager::Destroy();
    }

    void AddPrescription()
    {
        std::unique_ptr<SpatialData> created = CreateSpatialData(ITEM_TYPE_PRESCRIPTION, 0);
        auto* rx = static_cast<PrescriptionSpatialData*>(created.get());
        rx->erid = BDC_ERID::FromWords(0, 0, 0, 1);
        rx->fieldId = catalog->Field();
        rx->fileName = "Rx1";
        rx->representation = RepresentationManager::GetManager()->FindRepresentation(51);
        rx->sourceUnit = UnitSystemManager::GetManager()->FindUnitOfMeasure("l1ha-1");
        rx->targetUnit = rx->sourceUnit;
        rx->outOfFieldRate = Number(51, "l1ha-1", 30.0);
        rx->lossOfGPSRate = Number(51, "l1ha-1", 20.0);
        rx->valueLookup = {{1, 50.0}, {2, 80.0}, {3, 110.0}, {4, 140.0}};
        catalog->Catalog().Lock();
        catalog->Catalog().GeneralAddData(catalog->Field(), created, ITEM_TYPE_PRESCRIPTION);
        catalog->Catalog().Unlock();
        std::filesystem::create_directories(catalog->FieldFolder(catalog->Field()));

        SpatialItemsCollection* collection = nullptr;
        SpatialCatalogManager::GetInstance().GetPrescriptionCollection(catalog->Field(), collection);
        collection->Lock();
        auto* item = dynamic_cast<PrescriptionSpatialItem*>(collection->GetItem(rx->erid));
        LayerMoniker* moniker = item->GetLayerMoniker();
        RasterGridLayer* layer = nullptr;
        SpatialLibraryManager::GetInstance()->CreateRasterGridLayer(&geographic, layer);
        SpatialColumn* column = nullptr;
        layer->AddColumn("Rate", kColumnTypeU8, item->GetSourceUnit(), column);
        layer->SetGrid(kWest, kSouth, kCell, kCell, kCells, kCells);
        for (std::uint32_t c = 0; c < kCells; ++c)
            for (std::uint32_t r = 0; r < kCells; ++r)
                layer->SetCellValue(column, c, r, 1 + (c / 16 + r / 16) % 4);
        layer->SaveLayer(*moniker, 0);
        SpatialLibraryManager::GetInstance()->DeleteLayer(layer);
        item->ReleaseLayerMoniker(moniker);
        collection->Release();
    }

    void Configure()
    {
        {
            FDSRConfigDataObjectWriter w(configuration.get());
            w.SetField(catalog->Field());
            FDSREquipmentConfiguration* equipment = configuration->AddEquipment(0, 100, 1, 7, 2);
            equipment->Settings.SwathCapable = true;
            FDSRLogOperationGroup* group =
                configuration->GetLogTask().AddLogOperationGroup(FDSR_OP_TASK_TYPE_APPLICATION_1, 0);
            std::uint32_t section = 1;
            for (std::uint32_t meterId : {101u, 102u}) {
                FDSRMeter* meter =
                    equipment->Settings.AddMeter(100, 0, meterId, 2, 1, 2, 3, 4, 5, 3, 51, "l1ha-1", 0);
                for (int s = 0; s < 16; ++s, ++section) {
                    meter->AddSectionId(section);
                    FDSROffsets offsets;
                    offsets.LateralOffset = Number(24, "in", (double(section) - 16.5) * 30.0);
                    equipment->Settings.AddSection(100, false, section, Number(26, "in", 30.0), offsets, 0, true);
                }
                group->GetLogOperation(0)->Meters.AddMeter(2, meterId, false);
            }
            w.SetRxId(FDSR_OP_TASK_TYPE_APPLICATION_1, BDC_ERID::FromWords(0, 0, 0, 1));
            w.SetRxLookAheadTime(FDSR_OP_TASK_TYPE_APPLICATION_1, 2.0f);
        }
        configuration->SetChangeCount(1);
        auto message = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_FDSR_CONFIGURATION_DATA);
        message.Key = 1;
        message.DataObject = configuration.get();
        Process(*task, message);
        std::uint8_t on[24] = {};
        const std::uint32_t type = MT_BSC_STATUS;
        std::memcpy(on, &type, 4);
        on[20] = 1;
        task->ProcessMessage(IPCMessage(on, sizeof on));
    }

    BenchCatalogues catalogues;
    std::unique_ptr<testsupport::CatalogRoot> catalog;
    GeographicProjection geographic;
    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    std::unique_ptr<FDSRConfigDataObject> configuration;
    std::unique_ptr<Driven> task;
    MapLoggingRxPointDataObject rxPoint;
    IPCDataObjectUpdateMessage update{};
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

void BM_DropPositionUpdate(benchmark::State& state)
{
    Rig& rig = TheRig();
    if (rig.task->GetPrescriptionList().empty() || rig.task->GetPrescriptionList()[0].layer == nullptr) {
        state.SkipWithError("the prescription did not open");
        return;
    }
    for (auto _ : state)
        Process(*rig.task, rig.update);
}
BENCHMARK(BM_DropPositionUpdate);

// The floor: the 34 reads of the layer alone, at points worked out beforehand.
void BM_Floor_34LayerReads(benchmark::State& state)
{
    Rig& rig = TheRig();
    const MBCRxEntry& entry = rig.task->GetPrescriptionList().at(0);
    SpatialColumn* column = nullptr;
    entry.layer->GetColumn(0, column);
    std::vector<IPoint*> points;
    for (int i = 0; i < 34; ++i) {
        IPoint* p = nullptr;
        SpatialLibraryManager::GetInstance()->CreatePoint(kWest + kCell * (16 + i), kSouth + kCell * 33, &rig.geographic,
                                                          p);
        points.push_back(p);
    }
    for (auto _ : state) {
        for (IPoint* p : points) {
            BaseNumber value;
            benchmark::DoNotOptimize(entry.layer->GetValueAt(p, column, value));
        }
    }
    for (IPoint* p : points)
        SpatialLibraryManager::GetInstance()->DeletePoint(p);
}
BENCHMARK(BM_Floor_34LayerReads);

} // namespace

BENCHMARK_MAIN();
