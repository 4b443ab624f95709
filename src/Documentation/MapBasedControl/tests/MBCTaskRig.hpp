#pragma once

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FDSRDataObjects/FDSRLogOperation.hpp"
#include "FDSRDataObjects/FDSRLogOperationGroup.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "MapBasedControl/MBCRateDataObjectReader.hpp"
#include "MapBasedControl/MBCTask.hpp"
#include "MapLoggingDataObjects/MapLoggingIds.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObject.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "SpatialCatalog/PrescriptionSpatialData.hpp"
#include "SpatialCatalog/PrescriptionSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialCatalogPatterns.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialData.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LayerMoniker.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace mbctest {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kRateRepresentation = 51;
constexpr const char* kRateUnit = "l1ha-1";
// The map's four cells, west to east, 0.001 degrees each.
constexpr double kOriginLongitude = -96.0;
constexpr double kOriginLatitude = 41.0;
constexpr double kCell = 0.001;
constexpr std::uint32_t kCodes[] = {1, 2, 255, 7};
constexpr CompMask_T kNeeded = COMP_MAP_LOGGING_TASK | COMP_FDSR_BL_TASK | COMP_SPATIAL_LIBRARY_TASK;

inline BDC_ERID Id(std::uint32_t n) { return BDC_ERID::FromWords(0, 0, 0, n); }
inline double CellLongitude(std::size_t cell) { return kOriginLongitude + kCell * (double(cell) + 0.5); }
inline double CellLatitude() { return kOriginLatitude + kCell * 0.5; }

inline VariableNumber Number(std::uint32_t representation, const char* unit, double value)
{
    VariableNumber n;
    n.SetValueWithUnitId(representation, unit, value);
    return n;
}

inline double In(const VariableNumber& n, const char* unit)
{
    double v = -1.0;
    EXPECT_EQ(n.GetValueInUnit(&v, unit), SC_SUCCESS);
    return v;
}

// The task's operations called on the test's thread, as its loop would.
class Probe : public MBCTask {
public:
    using MBCTask::Terminate;
};

struct SectionSpec {
    std::uint32_t id;
    double locationInches;
    double widthInches;
};

struct MeterSpec {
    std::uint32_t id;
    std::vector<SectionSpec> sections;
    std::uint32_t representation = kRateRepresentation;
    const char* unit = kRateUnit;
};

struct OperationSpec {
    std::int32_t key = FDSR_OP_TASK_TYPE_APPLICATION_1;
    BDC_ERID rx;
    std::vector<MeterSpec> meters;
    double multiplier = 100.0;
    bool overrideFlag = false;
    double overrideRate = 0.0;
    float lookAhead = 0.0f;
};

// A map-based control task with the catalog of one field, a documentation
// configuration it is told about and the drop positions map logging would
// publish; the rates it publishes arrive on a queue of the test's own.
class MBCTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(GetSyncComponent(), nullptr);
        SyncComponent::SetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), SYNC_FLAG_INITIALIZED);
        SyncComponent::SetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), SYNC_FLAG_RUNNING);
        MBCLog().ResetAndStart();
        catalog = std::make_unique<testsupport::CatalogRoot>();
        region.SetName("FdFDSRTestRegion");
        partition = region.AddPartition(10, 30720, "FdFDSRTestPart");
        ASSERT_EQ(region.Create(), SC_SUCCESS);
        configuration = std::make_unique<FDSRConfigDataObject>(partition);
        task = std::make_unique<Probe>();
        ASSERT_EQ(task->InitializeTask(), 0u);
        ASSERT_NE(task->GetRateManager(), nullptr);
        consumer = MsgQCreate(64, 64);
        auto r = IPCMakeMessage<IPCCommonDataRegistrationMessage>(MT_REGISTER_FOR_COMMON_DATA_UPDATES);
        r.ConsumerQueueId = consumer;
        r.SubscribedType = MT_MBC_RATE_DATA;
        Process(r);
        Published();
    }
    void TearDown() override
    {
        task->Terminate();
        task.reset();
        configuration.reset();
        catalog.reset();
        MsgQDelete(consumer);
        SyncComponent::ResetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), SYNC_FLAG_INITIALIZED);
        SyncComponent::ResetSyncFlag(CompMaskLow(kNeeded), CompMaskHigh(kNeeded), SYNC_FLAG_RUNNING);
    }

    template <typename T> void Process(const T& message) { task->ProcessMessage(IPCMessage(&message, sizeof message)); }

    void SendSectionControl(std::uint8_t on)
    {
        std::uint8_t message[24] = {};
        const std::uint32_t type = MT_BSC_STATUS;
        std::memcpy(message, &type, 4);
        message[20] = on;
        task->ProcessMessage(IPCMessage(message, sizeof message));
    }

    // A prescription as a tool outside the display writes one: the catalog
    // record with its code table and fall-back rates, and a raster layer of
    // the four cells through the item's own moniker.
    PrescriptionSpatialData* AddPrescription(const BDC_ERID& key, const BDC_ERID& id, bool withLayer = true,
                                             const char* itemUnit = kRateUnit)
    {
        std::unique_ptr<SpatialData> created = CreateSpatialData(ITEM_TYPE_PRESCRIPTION, 0);
        auto* rx = static_cast<PrescriptionSpatialData*>(created.get());
        rx->erid = id;
        rx->fieldId = key;
        rx->name = "zones";
        rx->fileName = "Rx" + std::to_string(++prescriptions);
        // Prescriptions of no field name their own folder: here the root.
        if (key == SpatialCatalogGlobalId)
            rx->layerFolder = catalog->Catalog().FieldFolder(BDC_ERID());
        rx->representation = RepresentationManager::GetManager()->FindRepresentation(kRateRepresentation);
        rx->sourceUnit = UnitSystemManager::GetManager()->FindUnitOfMeasure(itemUnit);
        rx->targetUnit = rx->sourceUnit;
        rx->outOfFieldRate = Number(kRateRepresentation, kRateUnit, 30.0);
        rx->lossOfGPSRate = Number(kRateRepresentation, kRateUnit, 20.0);
        rx->valueLookup = {{1, 50.0}, {2, 80.0}};
        catalog->Catalog().Lock();
        EXPECT_EQ(catalog->Catalog().GeneralAddData(key, created, ITEM_TYPE_PRESCRIPTION), 1u);
        catalog->Catalog().Unlock();
        if (withLayer)
            WriteLayer(key, id);
        return rx;
    }

    void WriteLayer(const BDC_ERID& key, const BDC_ERID& id)
    {
        std::filesystem::create_directories(
            catalog->FieldFolder(key == SpatialCatalogGlobalId ? BDC_ERID() : key));
        SpatialItemsCollection* collection = nullptr;
        ASSERT_EQ(SpatialCatalogManager::GetInstance().GetPrescriptionCollection(key, collection), SC_SUCCESS);
        collection->Lock();
        auto* item = dynamic_cast<PrescriptionSpatialItem*>(collection->GetItem(id));
        ASSERT_NE(item, nullptr);
        LayerMoniker* moniker = item->GetLayerMoniker();
        ASSERT_NE(moniker, nullptr);
        RasterGridLayer* layer = nullptr;
        ASSERT_EQ(SpatialLibraryManager::GetInstance()->CreateRasterGridLayer(&geographic, layer), 0u);
        SpatialColumn* column = nullptr;
        ASSERT_EQ(layer->AddColumn("Rate", kColumnTypeU8, item->GetSourceUnit(), column), 0u);
        ASSERT_EQ(layer->SetGrid(kOriginLongitude, kOriginLatitude, kCell, kCell, std::size(kCodes), 1), 0u);
        for (std::uint32_t c = 0; c < std::size(kCodes); ++c)
            ASSERT_EQ(layer->SetCellValue(column, c, 0, kCodes[c]), 0u);
        EXPECT_EQ(layer->SaveLayer(*moniker, 0), 0u);
        SpatialLibraryManager::GetInstance()->DeleteLayer(layer);
        item->ReleaseLayerMoniker(moniker);
        collection->Release();
    }

    static std::size_t Layers() { return SpatialLibraryManager::GetInstance()->GetLayerCount(); }

    std::size_t Uses(PrescriptionSpatialData* rx)
    {
        catalog->Catalog().Lock();
        const std::size_t n = rx->usePurposes.count(MBCTask::RATE_CONTROL_PURPOSE);
        catalog->Catalog().Unlock();
        return n;
    }

    // One equipment (swath capable when asked) holding every meter and its
    // sections, and the operations that name them.
    void Configure(const std::vector<OperationSpec>& operations, bool sectionRates = false,
                   std::uint32_t frequency = 1)
    {
        {
            FDSRConfigDataObjectWriter w(configuration.get());
            if (!configured) {
                w.SetField(catalog->Field());
                FDSREquipmentConfiguration* equipment = configuration->AddEquipment(0, 100, 1, 7, 2);
                for (const OperationSpec& op : operations) {
                    for (const MeterSpec& m : op.meters) {
                        if (equipment->Settings.FindMeter(m.id) != nullptr)
                            continue;
                        FDSRMeter* meter = equipment->Settings.AddMeter(100, 0, m.id, 2, 1, 2, 3, 4, 5, 3,
                                                                         m.representation, m.unit, 0);
                        for (const SectionSpec& s : m.sections) {
                            meter->AddSectionId(s.id);
                            FDSROffsets offsets;
                            offsets.LateralOffset = Number(24, "in", s.locationInches);
                            equipment->Settings.AddSection(100, false, s.id, Number(26, "in", s.widthInches),
                                                           offsets, 0, true);
                        }
                    }
                }
                for (const OperationSpec& op : operations) {
                    FDSRLogOperationGroup* group = configuration->GetLogTask().AddLogOperationGroup(op.key, 0);
                    for (const MeterSpec& m : op.meters)
                        group->GetLogOperation(0)->Meters.AddMeter(2, m.id, false);
                }
                configured = true;
            }
            FDSREquipmentConfiguration* equipment = nullptr;
            for (FDSREquipmentConfiguration* e : configuration->GetEquipmentList())
                if (e->EquipmentId == 100)
                    equipment = e;
            equipment->Settings.SwathCapable = sectionRates;
            equipment->Settings.ControlFrequency = frequency;
            for (const OperationSpec& op : operations) {
                w.SetRxId(op.key, op.rx);
                w.SetRxMultiplier(op.key, op.multiplier);
                w.SetRxOverrideFlag(op.key, op.overrideFlag);
                if (op.overrideFlag)
                    w.SetRxOverrideRate(op.key, Number(kRateRepresentation, kRateUnit, op.overrideRate));
                w.SetRxLookAheadTime(op.key, op.lookAhead);
            }
        }
        configuration->SetChangeCount(++configChanges);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_FDSR_CONFIGURATION_DATA);
        update.Key = configChanges;
        update.DataObject = configuration.get();
        Process(update);
    }

    static FDSRRuntimeNavigationInformation Drop(double latitude, double longitude, float heading, float kmh,
                                                 bool valid = true)
    {
        FDSRRuntimeNavigationInformation drop;
        drop.Position.SetLatitude(latitude);
        drop.Position.SetLongitude(longitude);
        drop.Position.SetHeading(heading);
        drop.Speed = kmh;
        drop.Degraded = valid;
        return drop;
    }

    // One drop position as map logging publishes it.
    void SendDrop(const FDSRRuntimeNavigationInformation& drop)
    {
        {
            MapLoggingRxPointDataObjectWriter w(&rxPoint);
            FDSRRuntimeNavigationSet set;
            set[2] = drop;
            w.SetNavigationSet(set);
            w.SetFrequencyValidator(FDSRFrequencyValidator());
        }
        rxPoint.SetChangeCount(++rxChanges);
        auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_RX_POINT_DATA);
        update.Key = rxChanges;
        update.DataObject = &rxPoint;
        Process(update);
    }

    std::vector<Bytes> Published()
    {
        std::vector<Bytes> out;
        std::uint8_t buffer[64];
        for (int n; (n = MsgQReceive(consumer, buffer, sizeof buffer, 0)) > 0;)
            out.emplace_back(buffer, buffer + n);
        return out;
    }

    // The rate of each (meter, section) of the last publication, l/ha; -1
    // where none was stored.
    struct Publication {
        bool published = false;
        bool hasRates = false;
        std::vector<double> rates;
    };
    Publication Rates(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs)
    {
        Publication p;
        std::vector<Bytes> all = Published();
        if (all.empty())
            return p;
        p.published = true;
        // Rates are compared to a thousandth of their unit.
        MBCRateDataObjectReader reader(all.back().data());
        p.hasRates = reader.HasRates();
        for (const auto& [meter, section] : pairs) {
            VariableNumber rate;
            p.rates.push_back(reader.GetRate(meter, section, rate) == SC_SUCCESS
                                  ? std::round(In(rate, kRateUnit) * 1000.0) / 1000.0
                                  : -1.0);
        }
        return p;
    }

    std::string History() { return testsupport::HistoryText(MBCLog()); }

    std::unique_ptr<testsupport::CatalogRoot> catalog;
    SharedDataRegion region;
    MemoryPartition* partition = nullptr;
    std::unique_ptr<FDSRConfigDataObject> configuration;
    std::unique_ptr<Probe> task;
    MapLoggingRxPointDataObject rxPoint;
    GeographicProjection geographic;
    std::uint32_t consumer = 0;
    std::uint32_t configChanges = 0;
    std::uint32_t rxChanges = 0;
    bool configured = false;
    std::uint32_t prescriptions = 0;
};

} // namespace mbctest
