// Map logging copies the published documentation configuration and run-time
// object into every logged point. Assigning an unchanged pair into a point's
// copies (records reused by key, in the partition) runs beside the floor of
// copying the same contents held in plain standard containers by value.

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "BenchCatalogues.hpp"
#include "OSWrapper/SharedDataRegion.hpp"

namespace {

// Builds one synthetic documentation set and times two ways of copying it. FillConfiguration lays
// out equipment, meters, sections and log groups, and FillRunTime then walks that configuration to
// create the matching run-time elements, so it has to run second. Both benchmarks start from this
// pair, allocated in partitions of the one shared region that Env() sets up. One assigns the pair
// onto a second pair of data objects, while the other has PlainFrom flatten it into a PlainPoint
// and assigns that. Filling, flattening and a first copy all happen before the timed loops.
constexpr std::uint32_t kImplements[] = {100, 200};
constexpr std::uint32_t kMetersPerImplement = 2;
constexpr std::uint32_t kSectionsPerMeter = 16;
constexpr std::int32_t kOperations[] = {4, 8, 12};

VariableNumber Number(std::uint32_t tag, const char* unit, double value)
{
    VariableNumber number;
    number.SetValueWithUnitId(tag, unit, value);
    return number;
}

// Adds two entries with first argument 1, of which only the first gets sections, then one entry
// per implement with 2 meters and 32 sections. That makes 4 meters and 67 sections in all.
// Identifiers are computed from the implement number, so changing the constants above can make
// them collide.
void FillConfiguration(FDSRConfigDataObject& object)
{
    FDSREquipmentConfiguration* own = object.AddEquipment(1, 1, 3, 0, 0);
    for (std::uint32_t s = 0; s < 3; ++s)
        own->Settings.AddSection(1, true, 10 + s, Number(26, "mm", s == 0 ? 12000 : 6000), FDSROffsets(), 20 + s,
                                 true);
    object.AddEquipment(1, 2, 2, 0, 0);
    for (std::uint32_t implement : kImplements) {
        FDSREquipmentConfiguration* equipment = object.AddEquipment(0, implement, 1, 7, 2);
        for (std::uint32_t m = 0; m < kMetersPerImplement; ++m) {
            const std::uint32_t meterId = implement + m;
            // The five derived numbers are the meter number times ten plus 1 to 5, so they stay
            // distinct between meters: meter 101 gets 1011 to 1015 and meter 200 gets 2001 to
            // 2005. FillRunTime creates its elements from the numbers stored here.
            FDSRMeter* meter = equipment->Settings.AddMeter(implement, 0, meterId, 2, meterId * 10 + 1,
                                                            meterId * 10 + 2, meterId * 10 + 3, meterId * 10 + 4,
                                                            meterId * 10 + 5, 3, 51, "l1ha-1", 0);
            for (std::uint32_t s = 0; s < kSectionsPerMeter; ++s) {
                // Numbers run on across the meters of an implement: implement 200, m = 1, s = 3
                // gives 200 + 10 + 16 + 3 = 229. Implement 100 takes 110 to 141 and implement 200
                // takes 210 to 241, so more than 100 sections per implement would run into the
                // next one's range.
                const std::uint32_t section = implement + 10 + m * kSectionsPerMeter + s;
                meter->AddSectionId(section);
                FDSROffsets offsets;
                // Offsets step by 500 mm from 0 to 7500 and start again at 0 for the next meter.
                offsets.LateralOffset = Number(24, "mm", 500.0 * s);
                equipment->Settings.AddSection(static_cast<std::int32_t>(implement), false, section,
                                               Number(26, "mm", 500), offsets, section + 1000, true);
            }
            equipment->Settings.AddTotalsLink(implement, meterId + 50);
        }
    }
    FDSRLogTask& task = object.GetLogTask();
    // The bound must not exceed the length of kOperations. The i % 2 alternates the implements, so
    // the three groups refer to 100, 200 and 100.
    for (std::uint32_t i = 0; i < 3; ++i) {
        FDSRLogOperationGroup* group = task.AddLogOperationGroup(kOperations[i], i);
        // Relies on a newly added group already having an operation at index 0; PlainFrom reads
        // the same one back.
        group->GetLogOperation(0)->Meters.AddMeter(2, kImplements[i % 2], false);
    }
}

// Takes every identifier from the configuration's own lists, so an unfilled configuration would
// leave the run-time object without elements.
void FillRunTime(FDSRRunTimeDataObject& object, const FDSRConfigDataObject& configuration)
{
    for (const FDSREquipmentConfiguration* equipment : configuration.GetEquipmentList()) {
        for (const FDSRMeter* meter : equipment->GetMeterList()) {
            // The cast yields an lvalue whose address can be taken. The temporary lives until the
            // end of this full expression, so the pointer is valid during the SetValue call and
            // not afterwards.
            object.CreateTargetElement(meter->TargetElement)->SetValue(&static_cast<const VariableNumber&>(
                Number(51, "l1ha-1", 100)));
            object.CreateMeasuredElement(meter->MeasuredElement);
            object.CreateMeteredElement(meter->MeteredElement);
            object.CreateControlElement(meter->ControlElement);
            object.CreatePresentationElement(meter->PresentationElement);
            DefinedTypeValue state;
            state.SetValue(1003, 5003);
            object.AddMeterState(meter->MeterId, state);
        }
        for (const FDSRSection* section : equipment->GetSectionList()) {
            DefinedTypeValue on;
            on.SetValue(1003, 5003);
            object.CreateRecordingStateElement(section->RecordingStateElement)->SetValue(&on);
            object.AddSection(section);
        }
        for (const FDSRMeterTotalsLink* link : equipment->Settings.GetTotalsLinkList())
            object.CreateTotalRecord(link->TotalsId)->Value = Number(67, "ac", 3);
    }
}

// The same contents as plain values.
struct PlainElement {
    std::int32_t number = 0;
    VariableNumber value;
    DefinedTypeValue state;
    // PlainFrom leaves this field and the three below at their defaults; they still count towards
    // the bytes each copy moves.
    VariableNumber time;
    VariableNumber auxiliary;
    bool retain = true;
    bool enabled = true;
};

struct PlainEquipment {
    std::uint32_t id = 0;
    std::int32_t equipmentClass = 0;
    // Neither this array nor the next is filled by PlainFrom, so default values are copied.
    VariableNumber widths[7];
    DefinedTypeValue types[4];
    FDSROffsets offsets;
    std::vector<FDSRMeter> meters;
    std::vector<FDSRSection> sections;
    // Holds section numbers only; the section values themselves are in the vector above.
    std::vector<std::uint32_t> leadSections;
    std::map<std::uint32_t, std::vector<std::uint32_t>> coinciding;
    std::vector<FDSRMeterTotalsLink> totalsLinks;
};

// Only operationId and meters receive data from the configuration. The other four members stay
// default-constructed but are copied with every operation.
struct PlainOperation {
    std::int32_t operationId = 0;
    FDSRLogValue meters;
    FDSRLogPrescription prescription;
    FDSRControllerParameters controller;
    FDSRLogProductUse product;
    FDSRLogOperationAttributes attributes;
};

struct PlainPoint {
    FDSRConfigChangeCode changeCode;
    std::uint32_t configurationNumber = 0;
    std::vector<PlainEquipment> equipment;
    std::vector<PlainOperation> operations;
    std::map<std::int32_t, std::map<std::int32_t, std::uint32_t>> measurements;
    // Indexed by the kind passed to addElements: 0 target, 1 measured, 2 metered, 3 control, 4
    // presentation, 5 recording state.
    std::vector<PlainElement> elements[6];
    std::vector<FDSRTotalRecord> totals;
    FDSRRuntimeNavigationSet navigation;
    std::map<std::uint32_t, DefinedTypeValue> meterStates;
    std::map<std::uint32_t, FDSRSection> sections;
    FDSRFrequencyValidator validator;
    bool publishNow = false;
};

// Dereferences the pointers in the objects' lists and stores the pointed-to values, so the
// containers hold elements rather than pointers to them.
PlainPoint PlainFrom(const FDSRConfigDataObject& configuration, const FDSRRunTimeDataObject& runTime)
{
    PlainPoint point;
    point.changeCode = configuration.GetChangeCode();
    for (const FDSREquipmentConfiguration* equipment : configuration.GetEquipmentList()) {
        PlainEquipment plain;
        plain.id = equipment->EquipmentId;
        plain.offsets = equipment->Settings.ImplementOffsets;
        for (const FDSRMeter* meter : equipment->GetMeterList())
            plain.meters.push_back(*meter);
        for (const FDSRSection* section : equipment->GetSectionList())
            plain.sections.push_back(*section);
        for (const FDSRSection* section : equipment->Settings.GetLeadSectionList())
            plain.leadSections.push_back(section->SectionId);
        plain.coinciding = equipment->Settings.GetCoincidingSections();
        for (const FDSRMeterTotalsLink* link : equipment->Settings.GetTotalsLinkList())
            plain.totalsLinks.push_back(*link);
        point.equipment.push_back(plain);
    }
    for (std::int32_t id : configuration.GetLogTask().GetOperationGroupOrder()) {
        PlainOperation operation;
        operation.operationId = id;
        operation.meters = configuration.GetLogTask().GetLogOperationGroup(id)->GetLogOperation(0)->Meters;
        point.operations.push_back(operation);
    }
    // Indexing creates the key, so the outer map has two entries to copy, each with an empty inner
    // map.
    point.measurements[0] = {};
    point.measurements[1] = {};
    // The generic list parameter lets one lambda serve all six element lists, whatever their
    // container type.
    auto addElements = [&point](std::uint32_t kind, const auto& list) {
        for (const FDSRElement* element : list) {
            PlainElement plain;
            plain.number = element->GetElementNumber();
            // FillRunTime creates several kinds of element without setting a value, so a null
            // result is expected here and leaves the default in place.
            if (element->GetNumber() != nullptr)
                plain.value = *element->GetNumber();
            if (element->GetDefinedValue() != nullptr)
                plain.state = *element->GetDefinedValue();
            point.elements[kind].push_back(plain);
        }
    };
    addElements(0, runTime.GetTargetElements());
    addElements(1, runTime.GetMeasuredElements());
    addElements(2, runTime.GetMeteredElements());
    addElements(3, runTime.GetControlElements());
    addElements(4, runTime.GetPresentationElements());
    addElements(5, runTime.GetRecordingStateElements());
    for (const FDSRTotalRecord* record : runTime.GetTotalRecords())
        point.totals.push_back(*record);
    point.meterStates = runTime.GetMeterStates();
    for (const auto& [id, section] : runTime.GetSections())
        point.sections.emplace(id, *section);
    return point;
}

// Members are constructed in declaration order, so the catalogues exist before the region and are
// destroyed after it.
struct Environment {
    Environment()
    {
        region.SetName("FdFDSRRegion");
        configPartition = region.AddPartition(FDSR_DATA_OBJECT_COPY_COUNT, FDSR_DATA_OBJECT_PARTITION_SIZE,
                                              "FdFDSRConfigPart");
        runTimePartition = region.AddPartition(FDSR_DATA_OBJECT_COPY_COUNT, FDSR_DATA_OBJECT_PARTITION_SIZE,
                                               "FdFDSRRuntimePart");
        // The name and both partitions are given before this call; a further partition belongs
        // above it.
        region.Create();
    }
    BenchCatalogues catalogues{"fdsr_bench"};
    SharedDataRegion region;
    MemoryPartition* configPartition = nullptr;
    MemoryPartition* runTimePartition = nullptr;
};

Environment& Env()
{
    // Built once, on the first call, and shared by both benchmarks. Being static, it outlives the
    // data objects they place in its partitions.
    static Environment environment;
    return environment;
}

void BM_AssignUnchangedDocumentationIntoPoint(benchmark::State& state)
{
    Environment& env = Env();
    {
        FDSRConfigDataObject published(env.configPartition);
        FDSRRunTimeDataObject publishedRunTime(env.runTimePartition);
        FillConfiguration(published);
        FillRunTime(publishedRunTime, published);
        FDSRConfigDataObject pointConfiguration(env.configPartition);
        FDSRRunTimeDataObject pointRunTime(env.runTimePartition);
        // This first assignment fills the empty point outside the timing, so each timed pass meets
        // a point that already has the same contents.
        pointConfiguration = published;
        pointRunTime = publishedRunTime;
        for (auto _ : state) {
            pointConfiguration = published;
            pointRunTime = publishedRunTime;
            // Makes the compiler treat the result as used, so that the assignments are not
            // optimised away.
            benchmark::DoNotOptimize(pointConfiguration.GetEquipmentList().data());
            benchmark::DoNotOptimize(pointRunTime.GetTargetElements().data());
        }
    }
}
BENCHMARK(BM_AssignUnchangedDocumentationIntoPoint);

void BM_CopyPlainContainersByValue(benchmark::State& state)
{
    Environment& env = Env();
    // Declared outside the inner block because the shared data objects are destroyed at its end,
    // before timing starts.
    PlainPoint source;
    {
        FDSRConfigDataObject published(env.configPartition);
        FDSRRunTimeDataObject publishedRunTime(env.runTimePartition);
        FillConfiguration(published);
        FillRunTime(publishedRunTime, published);
        source = PlainFrom(published, publishedRunTime);
    }
    // Copying once beforehand gives the vectors their capacity, so the timed assignments can reuse
    // storage instead of growing from empty.
    PlainPoint point = source;
    for (auto _ : state) {
        point = source;
        benchmark::DoNotOptimize(point.equipment.data());
    }
}
BENCHMARK(BM_CopyPlainContainersByValue);

} // namespace

// Expands to main, which must be at global scope, hence its place after the unnamed namespace.
BENCHMARK_MAIN();
