/*
 * Turns an ISO 11783 device description into sections, functions and meters, and then keeps them
 * current from process data. BuildFromDeviceDescription has the description analysed into one
 * record per branch in m_chains, and the build steps read those records in a fixed order, each
 * relying on what the steps before it made. The objects have one owner each or are shared with the
 * meters, while the maps by element number and by id hold mostly plain pointers for lookup, so
 * teardown has an order too. After ConfigurationComplete a timer polls the handler, and later
 * values enter through OnSectionValue, SetDeviceValue and the work state methods. Commands go the
 * other way, from a meter id or a prescribed rate through the handler.
 */
#include "ISO11783_Devices/ISO_Device.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "ISO11783_Devices/ISO_DeviceCondensedWorkState.hpp"
#include "ISO11783_Devices/ISO_DeviceFunction.hpp"
#include "ISO11783_Devices/ISO_DeviceMeter.hpp"
#include "ISO11783_Devices/ISO_DeviceMeterElement.hpp"
#include "ISO11783_Devices/ISO_DeviceSection.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "TaskController/TCE_DeviceConfigurationDescription.hpp"
#include "TaskController/TCE_Interface.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr std::int32_t kBusTypeIso = 3;
// Minor change codes, set only while Configured is true: this one on a reset or a function's new
// work state, the next one on a changed width or offset.
constexpr std::uint32_t kChangeImplementState = 12;
constexpr std::uint32_t kChangeGeometry = 13;
// The planter whose sections report no offsets of their own.
constexpr std::uint32_t kSideBySideModelCode = 45;
// Condensed work states the build uses: sections 1 to 64.
constexpr std::size_t kUsedCondensedWorkStates = 4;

// Bindings keep the raw 32 bits unsigned, but offsets left of the centre are negative. The cast
// brings the sign back: 0xFFFFFC18 becomes -1000 mm.
std::int32_t Mm(const DdiBinding& binding)
{
    return static_cast<std::int32_t>(binding.value);
}

// A width a working set offers: the first of actual, maximum and default.
// A fixed width of 0 is no width at all; a live one of 0 will be reported.
const DdiBinding* UsableWidth(std::initializer_list<const DdiBinding*> candidates)
{
    for (const DdiBinding* binding : candidates) {
        if (!binding->IsValid())
            continue;
        // A fixed 0 ends the search instead of passing on to the next candidate. With no actual
        // width, a fixed maximum of 0 and a default of 3000, the result is null, not 3000.
        if (binding->IsFixed() && binding->value == 0)
            return nullptr;
        return binding;
    }
    return nullptr;
}

using Description = std::array<std::int32_t, 3>;

} // namespace

// How one rate group of a branch becomes a meter: its source unit, the
// factor from the DDI's integer to that unit (ISO 11783-11 resolutions:
// 1 mg/m² is 10 g/ha, 0.01 mm³/m² is 0.0001 l/ha, 0.001 per m² is 10 per
// ha), its display units and the representations of its elements (0: none).
struct ISO_Device::MeterDescription {
    std::uint16_t setpointDdi;
    std::uint16_t actualDdi;
    const char* sourceUnit;
    // Raw value times factor gives the source unit, and SendPrescriptionRate divides by it for the
    // way back. A raw mass rate of 1500 is 1500 × 10 = 15000 g/ha, which is 15 kg/ha.
    double factor;
    const char* metricUnit;
    const char* otherUnit;
    Description representations;        // control, target, measured
    Description seedingRepresentations; // product form 1
};

// Indexed by RateGroupIndex, so the rows must stay in the order mass, volume, count, spacing.
// DDI_NONE as the setpoint marks the row with a single value; CreateMeter and SetUnitSystem both
// test for it.
const ISO_Device::MeterDescription ISO_Device::kMeterDescriptions[RATE_GROUP_COUNT_OF_GROUPS] = {
    {DDI_SETPOINT_MASS_PER_AREA, DDI_ACTUAL_MASS_PER_AREA, "g1ha-1", 10.0, "kg1ha-1", "lb1ac-1",
     Description{46, 47, 45}, Description{56, 57, 55}},
    {DDI_SETPOINT_VOLUME_PER_AREA, DDI_ACTUAL_VOLUME_PER_AREA, "l1ha-1", 0.0001, "l1ha-1", "gal1ac-1",
     Description{50, 51, 49}, Description{50, 51, 49}},
    {DDI_SETPOINT_COUNT_PER_AREA, DDI_ACTUAL_COUNT_PER_AREA, "seeds1ha-1", 10.0, "seeds1ha-1", "seeds1ac-1",
     Description{60, 61, 59}, Description{60, 61, 59}},
    {DDI_NONE, DDI_RATE_GROUP_112, "m", 1.0, "m", "in", Description{0, 0, 303}, Description{0, 0, 303}},
};

ISO_Device::ISO_Device(TCE_Interface* engine, std::uint8_t node)
    : m_engine(engine), m_handler(this, engine, node)
{
    // Registered in the body, when m_handler and the other members are fully built, because the
    // engine may use the handler from here on. Without an engine the device can still be
    // constructed.
    if (m_engine != nullptr)
        m_engine->AddDataUpdateHandler(node, &m_handler);
}

ISO_Device::~ISO_Device()
{
    // The engine must not call a handler that is going away.
    if (m_engine != nullptr)
        m_engine->RemoveDataUpdateHandler(m_handler.GetWorkingSet(), &m_handler);
    if (m_activated)
        StopTimer();
    // Functions and condensed work states refer to meters and sections by plain pointer, so they
    // go before the objects they point to.
    m_chains.clear();
    m_condensedWorkStates.clear();
    m_functions.clear();
    m_functionOfMeter.clear();
    m_functionsByElement.clear();
    DeleteMetersAndTotals();
    // These maps do not own the meters. DeleteSections walks m_metersById, so the map must be
    // empty by then, or the walk would follow pointers to meters already deleted.
    m_metersByElement.clear();
    m_metersById.clear();
    DeleteSections();
}

// The task status and the activation can come in either order. Whichever comes second starts the
// measurements: here when the device is already active, otherwise in ConfigurationComplete.
void ISO_Device::SetWorkingSetTaskStatus(std::int32_t status)
{
    m_workingSetTaskStatus = status;
    if (status == 1 && m_activated)
        m_handler.StartMeasurements();
}

void ISO_Device::ConfigurationComplete()
{
    ImplementBase::ConfigurationComplete();
    m_settleTicks = 0;
    // Held false while OnTimer counts kSettleTicks, after which the base step runs a second time.
    // Until Configured is set, the values that come in first change the geometry without raising a
    // change code.
    Configured = false;
    m_activated = true;
    StartTimer(kTimerPeriodMs);
    // No totals are built, so none are sent before the measurements start.
    if (m_workingSetTaskStatus == 1)
        m_handler.StartMeasurements();
}

void ISO_Device::OnTimer(std::uint32_t timerId)
{
    // Ticks of other timers are ignored; this device's timer runs under its ImplementId.
    if (timerId != ImplementId)
        return;
    m_handler.Poll();
    // The timer is armed again on each tick, also after the device is configured, because the
    // handler needs polling for as long as the device is active.
    StartTimer(kTimerPeriodMs);
    if (Configured)
        return;
    ++m_settleTicks;
    if (m_settleTicks >= kSettleTicks)
        ImplementBase::ConfigurationComplete();
}

void ISO_Device::Reset()
{
    StopTimer();
    // Must come before Configured is cleared, since only a device that was configured reports the
    // change.
    if (Configured)
        SetChangeCodeMinor(kChangeImplementState);
    Configured = false;
    SectionsOn = false;
    SectionStateChanged = false;
    // The built sections, functions and meters stay, and so does the task status. If that is still
    // 1, the next ConfigurationComplete starts the measurements at once.
    m_activated = false;
    m_settleTicks = 0;
}

void ISO_Device::HandleSectionCommand(const std::uint8_t* command)
{
    // The manager's body, in host order: implement id, then meter id.
    constexpr std::size_t kMeterIdByte = 4;
    if (command == nullptr)
        return;
    std::uint32_t meterId = 0;
    // The command must hold at least eight bytes. The id is copied out rather than read through a
    // cast pointer, because the buffer need not be aligned for a 32-bit value.
    std::memcpy(&meterId, command + kMeterIdByte, sizeof meterId);
    if (ISO_DeviceMeter* meter = FindIsoMeterById(meterId))
        meter->SetSectionStates(command, m_handler);
}

void ISO_Device::OnSectionControlStateChange()
{
    // Only functions that took a section control binding (DDI 160) from one of their branches can
    // be told; the others are passed over.
    for (const ISO_DeviceFunction* function : m_functions) {
        if (function->GetCommandBinding().IsValid())
            function->SendEnable(m_handler);
    }
}

// Returns 1 when the unit system changed and 0 when the name is the one already set. A null name
// counts as an empty one, and a name other than "umsMetric" selects the second set of display
// units.
int ISO_Device::SetUnitSystem(const char* name, bool)
{
    const std::string text = name != nullptr ? name : "";
    if (text == UnitSystemName)
        return 0;
    UnitSystemName = text;
    const bool metric = UnitSystemName == "umsMetric";
    // The presentation element keeps the unit it was made with.
    for (const auto& meter : MeterList) {
        for (const auto* slot : {&meter->TargetElement, &meter->MeasuredElement, &meter->ControlElement}) {
            // An empty slot gives a null pointer, and the cast of null is null again, so one test
            // covers missing elements and elements of another type.
            auto* element = dynamic_cast<ISO_DeviceMeterElement*>(slot->get());
            if (element == nullptr)
                continue;
            for (const MeterDescription& description : kMeterDescriptions) {
                if (element->Ddi == description.setpointDdi || element->Ddi == description.actualDdi) {
                    // The spacing row is matched by its actual DDI but has no setpoint, so its
                    // element keeps the display unit CreateMeter gave it.
                    if (description.setpointDdi != DDI_NONE)
                        element->Value.SetTargetUnitOfMeasureById(metric ? description.metricUnit
                                                                         : description.otherUnit);
                    break;
                }
            }
        }
    }
    return 1;
}

// Returns the ISO_BUILD flags gathered on the way. Only an empty analysis ends the build early;
// other problems are noted in the flags and the build goes on with what it has.
std::uint32_t ISO_Device::BuildFromDeviceDescription(const TCE_DeviceConfigurationDescription& description,
                                                     const IsoImplementProfile& profile)
{
    m_profile = profile;
    m_flags = 0;
    BusType = kBusTypeIso;
    ImplementType = profile.typeCode;
    ImplementLogFrequency = profile.logFrequency;
    ImplementControlFrequency = profile.controlFrequency;
    ManufacturerCode = description.GetManufacturerCode();
    m_name = profile.name;

    m_chains = AnalyseDeviceDescription(description);
    if (m_chains.empty())
        return ISO_BUILD_NO_CHAINS;

    // The order matters. Sections without a work state of their own take the device's, the working
    // width is the extent of the sections, the device section needs that width, and functions
    // collect the sections that exist by then.
    if (profile.build) {
        InitDeviceWorkState();
        BuildSections();
        SetWorkingWidth();
        BuildDeviceSection();
        BuildFunctions(profile.productForm);
        // Meters hang from functions, so without a function there is nothing further to build.
        if (!m_functions.empty()) {
            BuildMeters();
            BuildCondensedWorkStates();
            // Comes after the meters and condensed work states are linked, because it sorts their
            // section lists as well and derives the bit order from them.
            SortSections();
            if (profile.sectionControl) {
                m_sectionControlCheck = true;
                UpdateSectionControlCapability();
            }
            CheckFunctions();
        }
    }
    // The records serve only the build. Code that runs later has to use the maps and lists, as
    // m_chains is empty from here on.
    m_chains.clear();
    SubscribeProcessData();
    return m_flags;
}

void ISO_Device::InitDeviceWorkState()
{
    // Each branch ends at the device element, so the first record speaks for all of them. The
    // caller has made sure there is one.
    const DdiBinding& workState = m_chains.front().deviceWorkState;
    if (workState.IsValid()) {
        m_deviceWorkState = workState;
        m_workStateOn = workState.value == 1;
    } else {
        // A device that reports no work state counts as working; otherwise SetSectionWorkState
        // would never let a section be requested.
        m_workStateOn = true;
    }
}

void ISO_Device::EnterSection(std::unique_ptr<ISO_DeviceSection> section, std::uint16_t element)
{
    ISO_DeviceSection* raw = section.get();
    // Shared ownership, because ShareSectionsWithMeters hands the same sections to the meters' own
    // lists. The plain pointer is taken beforehand, as the move leaves the unique pointer empty.
    m_ownedSections.push_back(std::shared_ptr<ISO_DeviceSection>(std::move(section)));
    m_sections.push_back(raw);
    m_sectionsByElement[element] = raw;
    m_sectionsById[raw->GetSectionId()] = raw;
}

void ISO_Device::BuildSections()
{
    std::uint32_t problems = 0;
    for (const DeviceStructureRecord& chain : m_chains) {
        // Several branches can pass through one section, for example two bins below it. The
        // section is built from the first of them only.
        if (chain.sectionElement == ELEMENT_NONE || m_sectionsByElement.count(chain.sectionElement) != 0)
            continue;
        auto owned = std::make_unique<ISO_DeviceSection>();
        ISO_DeviceSection& section = *owned;
        // Entered before its values are checked, so an incomplete section is already in the lists
        // when the loop breaks off, and DeleteSections removes it with the rest.
        EnterSection(std::move(owned), chain.sectionElement);
        const DdiBinding* width =
            UsableWidth({&chain.sectionActualWidth, &chain.sectionMaximumWidth, &chain.sectionDefaultWidth});
        if (width == nullptr) {
            problems |= ISO_BUILD_SECTION_WITHOUT_WIDTH;
            break;
        }
        section.InitWidth(*width);
        // The inline offset is optional. The lateral offset below is not, because without it the
        // section has no place across the width.
        if (chain.sectionOffsetX.IsValid())
            section.InitInlineOffset(chain.sectionOffsetX);
        if (!chain.sectionOffsetY.IsValid()) {
            problems |= ISO_BUILD_SECTION_WITHOUT_OFFSET;
            break;
        }
        section.InitLateralOffset(chain.sectionOffsetY);
        // The flag tells a section's own work state (false) from the device's state standing in
        // for it (true).
        if (chain.sectionWorkState.IsValid())
            section.InitWorkState(chain.sectionWorkState, false);
        else
            section.InitWorkState(m_deviceWorkState, true);
    }
    if (m_sections.size() > kMaxSections)
        problems |= ISO_BUILD_TOO_MANY_SECTIONS;
    // Sections the display cannot place would switch the wrong ground:
    // either all of them are known, or the device is one piece.
    if (problems != 0) {
        // With the list empty again, SetWorkingWidth falls back to the width of the device
        // element, and BuildDeviceSection can make one section of it.
        DeleteSections();
        m_flags |= problems | ISO_BUILD_SECTIONS_DISCARDED;
    }
}

void ISO_Device::DeleteSections()
{
    // The meters' lists share ownership of the sections. They are emptied first, so that clearing
    // m_ownedSections at the end releases the last references.
    for (const auto& meter : m_metersById)
        meter.second->Sections.clear();
    m_sections.clear();
    m_sectionsByElement.clear();
    m_sectionsById.clear();
    m_ownedSections.clear();
}

void ISO_Device::SetWorkingWidth()
{
    // Sections take precedence over the width the device element gives. Only the value of
    // m_deviceWidth is written in this case; no binding is taken from the device geometry.
    if (!m_sections.empty()) {
        ApplyImplementWidth(static_cast<std::int32_t>(GetSectionExtent()));
        return;
    }
    const auto& geometry = m_chains.front().deviceGeometry;
    const DdiBinding* width = UsableWidth({&geometry[0], &geometry[1], &geometry[2]});
    if (width == nullptr) {
        m_deviceWidth = DdiBinding{};
        m_flags |= ISO_BUILD_NO_WIDTH;
        return;
    }
    m_deviceWidth = *width;
    ApplyImplementWidth(Mm(m_deviceWidth));
}

void ISO_Device::ApplyImplementWidth(std::int32_t mm)
{
    // The binding's value and the displayed width change together, because SetDeviceValue compares
    // a new value with the binding to see whether anything changed.
    m_deviceWidth.value = static_cast<std::uint32_t>(mm);
    ImplementWidth.SetValueWithUnitId(IMPLEMENT_REP_IMPLEMENT_WIDTH, "mm", static_cast<double>(mm));
}

void ISO_Device::BuildDeviceSection()
{
    if (!m_deviceWidth.IsValid() || !m_sections.empty())
        return;
    auto section = std::make_unique<ISO_DeviceSection>();
    section->InitWidth(m_deviceWidth);
    section->InitWorkState(m_deviceWorkState, true);
    // Filed under the element that gave the width. From here on m_deviceSection makes SectionOf
    // answer with this one section for every branch.
    EnterSection(std::move(section), m_deviceWidth.elementNumber);
    m_deviceSection = true;
}

// The element is chosen exactly as in BuildFunctions: the one with the cultural practice (179), or
// else the device element. If the two differed, branches would not find the function built for
// them.
ISO_DeviceFunction* ISO_Device::FunctionOf(const DeviceStructureRecord& chain) const
{
    const std::uint16_t element =
        chain.functionWorkState.IsValid() ? chain.functionWorkState.elementNumber : chain.deviceElement;
    return FindFunctionByElement(element);
}

ISO_DeviceSection* ISO_Device::SectionOf(const DeviceStructureRecord& chain) const
{
    if (m_deviceSection)
        return m_sections.empty() ? nullptr : m_sections.front();
    return chain.sectionElement == ELEMENT_NONE ? nullptr : FindSectionByElement(chain.sectionElement);
}

void ISO_Device::BuildFunctions(std::int32_t productForm)
{
    for (const DeviceStructureRecord& chain : m_chains) {
        const std::uint16_t element =
            chain.functionWorkState.IsValid() ? chain.functionWorkState.elementNumber : chain.deviceElement;
        ISO_DeviceFunction* function = FindFunctionByElement(element);
        // Branches with the same element share one function. Two booms that each carry DDI 179
        // give two functions, while branches without it all meet in the function of the device
        // element.
        if (function == nullptr) {
            auto created =
                std::make_unique<ISO_DeviceFunction>(productForm, static_cast<std::int32_t>(ImplementId));
            function = created.get();
            function->SetWorkStateBinding(chain.functionWorkState);
            m_functionsByElement[element] = std::move(created);
            m_functions.push_back(function);
        }
        // A device in one piece has no single sections to command, so the section control binding
        // is left unset here.
        if (m_deviceSection) {
            function->AddSection(m_sections.front());
            continue;
        }
        if (!m_sections.empty())
            function->AddSection(SectionOf(chain));
        // The first branch with a valid binding decides; until then an invalid one may be
        // replaced.
        if (!function->GetCommandBinding().IsValid())
            function->SetCommandBinding(chain.sectionControl);
    }
    if (m_functions.empty())
        m_flags |= ISO_BUILD_NO_FUNCTION;
}

void ISO_Device::BuildMeters()
{
    // Meter numbers start at 1 and rise only when a meter is created, so branches that reuse a
    // meter leave no gaps.
    std::int32_t counter = 1;
    for (const DeviceStructureRecord& chain : m_chains) {
        ISO_DeviceFunction* function = FunctionOf(chain);
        if (function == nullptr)
            continue;
        ISO_DeviceSection* section = SectionOf(chain);
        for (std::size_t i = 0; i < RATE_GROUP_COUNT_OF_GROUPS; ++i) {
            const DeviceRateGroup& group = chain.rateGroups[i];
            if (group.groupElement == ELEMENT_NONE)
                continue;
            // A bin above several sections appears on each of their branches. It becomes one
            // meter, which is then linked to each of those sections.
            ISO_DeviceMeter* meter = FindMeterByElement(group.groupElement);
            if (meter == nullptr)
                meter = CreateMeter(group, kMeterDescriptions[i], counter++, function->GetProductForm());
            LinkMeter(section, meter, function);
        }
    }
    // Has to wait until all branches are linked, since it looks for the meters that are still
    // without a section.
    LinkMetersBesideSections();
    if (MeterList.empty())
        m_flags |= ISO_BUILD_NO_METER;
}

// A bin with its rate beside the sections of a boom, or under the device,
// lies on no section's branch, yet it doses over the sections that hang from
// the same boom (or device). A meter some section's branch reaches keeps
// exactly the sections it has.
void ISO_Device::LinkMetersBesideSections()
{
    if (m_deviceSection || m_sections.empty())
        return;
    for (const auto& [element, meter] : m_metersByElement) {
        if (!meter->GetSections().empty())
            continue;
        // Example: boom 2 carries bin 5 and sections 3 and 4. The bin's branch is 5, 2, 1, so its
        // nearest function is 2. The branches of 3 and 4 contain 2 as well, and the meter gets
        // both sections.
        const std::uint16_t function = NearestFunction(element);
        if (function == ELEMENT_NONE)
            continue;
        for (const DeviceStructureRecord& chain : m_chains) {
            ISO_DeviceSection* section = SectionOf(chain);
            const bool below = std::any_of(chain.branch.begin(), chain.branch.end(),
                                           [function](const BranchElement& e) { return e.number == function; });
            if (section == nullptr || !below)
                continue;
            meter->AddSection(section);
            section->AddMeter(meter);
        }
    }
}

std::uint16_t ISO_Device::NearestFunction(std::uint16_t element) const
{
    for (const DeviceStructureRecord& chain : m_chains) {
        const auto at = std::find_if(chain.branch.begin(), chain.branch.end(),
                                     [element](const BranchElement& e) { return e.number == element; });
        // The branch runs from the leaf upwards, so the search from the element on finds the
        // nearest one above, or the element itself if it is of such a type. When the element is
        // not on this branch, the range is empty and the next branch is tried.
        const auto function = std::find_if(at, chain.branch.end(), [](const BranchElement& e) {
            return e.type == DEVICE_ELEMENT_FUNCTION || e.type == DEVICE_ELEMENT_DEVICE;
        });
        if (function != chain.branch.end())
            return function->number;
    }
    return ELEMENT_NONE;
}

ISO_DeviceMeter* ISO_Device::CreateMeter(const DeviceRateGroup& group, const MeterDescription& description,
                                         std::int32_t number, std::int32_t productForm)
{
    const Description& reps = productForm == PRODUCT_FORM_SEEDING ? description.seedingRepresentations
                                                                  : description.representations;
    auto owned = std::make_unique<ISO_DeviceMeter>(number, productForm, kBusTypeIso, reps[0],
                                                   description.sourceUnit, 0);
    ISO_DeviceMeter* meter = owned.get();
    MeterList.push_back(std::move(owned));
    m_metersByElement[group.groupElement] = meter;
    m_metersById[meter->GetMeterId()] = meter;
    // Stored as a signed 16-bit number; SendPrescriptionRate casts it back to unsigned before it
    // addresses the element.
    meter->GroupElement = static_cast<std::int16_t>(group.groupElement);

    VariableNumber latency;
    latency.SetValueWithUnitId(FDSR_REP_TIME_VALUE, "sec", m_profile.rateLatencyMs * 0.001);
    const char* displayUnit = UnitSystemName == "umsMetric" ? description.metricUnit : description.otherUnit;
    const auto prepare = [&](ISO_DeviceMeterElement* element, std::uint16_t ddi,
                             std::int32_t representation) {
        if (element == nullptr)
            return;
        element->Ddi = static_cast<std::int16_t>(ddi);
        element->Factor = description.factor;
        element->TimeValue = latency;
        // A value with its unit from the start: later raw values are set
        // like it, and a value without one would drop them.
        element->Value.SetValueWithUnitIds(static_cast<std::uint32_t>(representation), description.sourceUnit,
                                           0.0, displayUnit);
    };
    const double maximum = m_profile.elementMaximum;
    const double resolution = m_profile.elementResolution;

    // The spacing group carries its one DDI where the others keep the setpoint.
    const bool single = description.setpointDdi == DDI_NONE;
    const DdiBinding& actual = single ? group.setpoint : group.actual;
    const DdiBinding setpoint = single ? DdiBinding{} : group.setpoint;
    if (actual.IsValid()) {
        // Both elements show the same actual value, so each gets its own subscription to the one
        // DDI.
        for (ISO_DeviceMeterElement* element : {meter->GetMeasuredElement(maximum, resolution),
                                                meter->GetPresentationElement(maximum, resolution)}) {
            prepare(element, description.actualDdi, reps[2]);
            if (element != nullptr)
                m_handler.SubscribeMedium(actual.elementNumber, description.actualDdi,
                                          actual.timeIntervalAvailable != 0, BINDING_METER_ELEMENT, element);
        }
    }
    if (setpoint.IsValid()) {
        ISO_DeviceMeterElement* target = meter->GetTargetElement(maximum, resolution);
        prepare(target, description.setpointDdi, reps[1]);
        if (target != nullptr)
            m_handler.SubscribeMedium(setpoint.elementNumber, description.setpointDdi,
                                      setpoint.timeIntervalAvailable != 0, BINDING_METER_ELEMENT, target);
    }
    // Only a setpoint the device lets others set gets a control element, and without one
    // SendPrescriptionRate sends nothing. It is not subscribed, since it is written and the target
    // element reads the value back.
    if (setpoint.IsValid() && setpoint.settable != 0)
        prepare(meter->GetControlElement(maximum, resolution), description.setpointDdi, reps[0]);

    if (group.workState.IsValid()) {
        meter->MeterState.SetValue(IMPLEMENT_DT_METER_STATE, IMPLEMENT_MEMBER_METER_ON);
        m_handler.SubscribeMedium(group.workState.elementNumber, DDI_ACTUAL_WORK_STATE,
                                  group.workState.timeIntervalAvailable != 0, BINDING_METER_WORK_STATE,
                                  meter);
    } else {
        meter->MeterState.SetValue(IMPLEMENT_DT_METER_STATE, IMPLEMENT_MEMBER_METER_OFF);
    }
    return meter;
}

void ISO_Device::LinkMeter(ISO_DeviceSection* section, ISO_DeviceMeter* meter, ISO_DeviceFunction* function)
{
    function->AddMeter(meter);
    // A meter met on branches of different functions belongs to the one linked last.
    m_functionOfMeter[meter->GetMeterId()] = function;
    // A rate may lie on a branch without a section. The function still knows the meter, and
    // LinkMetersBesideSections looks for its sections later.
    if (section == nullptr)
        return;
    meter->AddSection(section);
    section->AddMeter(meter);
}

void ISO_Device::BuildCondensedWorkStates()
{
    if (m_deviceSection)
        return;
    for (const DeviceStructureRecord& chain : m_chains) {
        ISO_DeviceSection* section = SectionOf(chain);
        if (section == nullptr)
            continue;
        for (std::size_t i = 0; i < kUsedCondensedWorkStates; ++i) {
            const DdiBinding& binding = chain.condensedWorkStates[i];
            if (!binding.IsValid())
                continue;
            // The key joins element and DDI, so branches that inherit the same binding from a
            // common parent add their sections to one group instead of making a group each.
            const std::uint32_t key =
                ISO_DeviceDataUpdateHandler::MakeKey(binding.elementNumber, binding.ddi);
            auto& group = m_condensedWorkStates[key];
            if (group == nullptr)
                group = std::make_unique<ISO_DeviceCondensedWorkState>(binding);
            group->AddSection(section);
            // Relies on the links between sections and meters being complete, which is why this
            // step follows BuildMeters.
            for (ISO_DeviceMeter* meter : section->GetMeters())
                meter->AddCondensedWorkState(group.get());
        }
    }
}

void ISO_Device::SortSections()
{
    const auto byOffset = [](std::vector<ISO_DeviceSection*>& sections) {
        // Orders the sections from left to right. The sort is stable, so sections with equal
        // offsets keep the order they were built in.
        std::stable_sort(sections.begin(), sections.end(),
                         [](const ISO_DeviceSection* a, const ISO_DeviceSection* b) {
                             return Mm(a->GetLateralOffsetBinding()) < Mm(b->GetLateralOffsetBinding());
                         });
    };
    byOffset(m_sections);
    for (const auto& meter : m_metersById)
        byOffset(meter.second->GetSections());
    for (ISO_DeviceFunction* function : m_functions) {
        byOffset(function->GetSections());
        function->RebuildSectionIds();
    }
    for (const auto& group : m_condensedWorkStates)
        byOffset(group.second->GetSections());
    // The group with the smallest key takes its sections first.
    for (ISO_DeviceSection* section : m_sections)
        section->SetAssigned(false);
    // The assigned marks were cleared just above because this method also runs again when an
    // offset changes; marks from the earlier run would keep sections from being given out anew.
    for (const auto& group : m_condensedWorkStates)
        group.second->BuildBitOrder();
    ShareSectionsWithMeters();
}

void ISO_Device::ShareSectionsWithMeters()
{
    for (const auto& [id, meter] : m_metersById) {
        // Rebuilt from scratch, so that the shared list follows the sorted order of the plain one
        // without duplicates from an earlier run.
        meter->Sections.clear();
        for (ISO_DeviceSection* section : meter->GetSections()) {
            const auto owned = std::find_if(m_ownedSections.begin(), m_ownedSections.end(),
                                            [section](const auto& s) { return s.get() == section; });
            if (owned != m_ownedSections.end())
                meter->Sections.push_back(*owned);
        }
    }
}

// Spans from the outermost left edge to the outermost right edge. Two sections of 3000 mm at -1500
// and 1500 reach from -3000 to 3000, which gives 6000. Both edges start at 0, so the centre line
// is always within the extent. The sums are 64-bit to keep large offsets from overflowing.
std::int64_t ISO_Device::GetSectionExtent() const
{
    std::int64_t right = 0;
    std::int64_t left = 0;
    for (const ISO_DeviceSection* section : m_sections) {
        const std::int64_t offset = Mm(section->GetLateralOffsetBinding());
        const std::int64_t half = Mm(section->GetWidthBinding()) / 2;
        right = std::max(right, offset + half);
        left = std::min(left, offset - half);
    }
    return right - left;
}

void ISO_Device::UpdateSectionControlCapability()
{
    // One section over the whole width leaves nothing to switch separately.
    if (m_deviceSection) {
        SwathCapable = false;
        return;
    }
    for (const ISO_DeviceFunction* function : m_functions) {
        const auto& meters = function->GetMeters();
        const bool capable =
            ManufacturerCode == OwnManufacturerCode && function->GetProductForm() != PRODUCT_FORM_NONE &&
            !function->GetSections().empty() &&
            std::all_of(meters.begin(), meters.end(),
                        [](const ISO_DeviceMeter* meter) { return meter->CanControlSections(); });
        // One capable function is enough for the whole device.
        if (capable)
            SwathCapable = true;
    }
}

void ISO_Device::CheckFunctions()
{
    // A device with a single function needs no work state binding for it; the second condition
    // applies only when there are several.
    for (ISO_DeviceFunction* function : m_functions) {
        if (!function->ChildrenReady()) {
            function->SetWorkState(PRODUCT_FORM_NONE);
            m_flags |= ISO_BUILD_PRODUCT_FORM_MISMATCH;
        } else if (m_functions.size() > 1 && !function->GetWorkStateBinding().IsValid()) {
            // Among several functions only those that say what they do count.
            function->SetWorkState(PRODUCT_FORM_NONE);
        }
    }
}

// The values of the meters are missing here because CreateMeter has already subscribed them.
void ISO_Device::SubscribeProcessData()
{
    if (m_deviceWorkState.IsValid())
        m_handler.SubscribeFast(m_deviceWorkState.elementNumber, m_deviceWorkState.ddi,
                                m_deviceWorkState.timeIntervalAvailable != 0, BINDING_DEVICE_WORK_STATE,
                                nullptr);
    // A fixed width comes from the description and does not change, so only a live one is worth a
    // subscription.
    if (m_deviceWidth.IsValid() && !m_deviceWidth.IsFixed())
        m_handler.SubscribeSlow(m_deviceWidth.elementNumber, m_deviceWidth.ddi,
                                m_deviceWidth.timeIntervalAvailable != 0,
                                m_deviceWidth.onChangeAvailable != 0, BINDING_DEVICE_VALUE, nullptr);
    for (const auto& function : m_functionsByElement)
        function.second->SubscribeWorkState(m_handler);
    for (const auto& section : m_sectionsByElement)
        section.second->Subscribe(m_handler);
    for (const auto& group : m_condensedWorkStates)
        group.second->Subscribe(m_handler);
}

// The rate must be in the meter's source unit, for mass g/ha: 15000 g/ha ÷ 10 is sent as 1500.
void ISO_Device::SendPrescriptionRate(ImplementMeter* meter, double rate)
{
    auto* isoMeter = dynamic_cast<ISO_DeviceMeter*>(meter);
    auto* control =
        isoMeter != nullptr ? dynamic_cast<ISO_DeviceMeterElement*>(isoMeter->ControlElement.get()) : nullptr;
    if (control == nullptr)
        return;
    // Rounded, not truncated: the factors are not exact in binary, and
    // 150 l/ha ÷ 0.0001 comes out a hair below 1 500 000.
    const double raw = std::round(rate / control->Factor);
    // Converting a double that does not fit into 32 bits is undefined behaviour, so the value is
    // limited before the cast.
    const double bounded = std::clamp(raw, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX));
    m_handler.SendValue(static_cast<std::uint16_t>(isoMeter->GroupElement),
                        static_cast<std::uint16_t>(control->Ddi), static_cast<std::int32_t>(bounded));
}

void ISO_Device::OnSectionValue(ISO_DeviceSection& section, BindingKind kind, std::int32_t value)
{
    bool changed = false;
    switch (kind) {
    case BINDING_SECTION_WIDTH:
        changed = section.UpdateWidth(value);
        if (changed && ImplementModelCode == kSideBySideModelCode) {
            std::int64_t total = 0;
            for (const auto& entry : m_sectionsByElement)
                total += Mm(entry.second->GetWidthBinding());
            // Lays the sections edge to edge around the centre. Three widths of 3000 give a total
            // of 9000 and a start at -4500; adding half a width before and after each update puts
            // the offsets at -3000, 0 and 3000.
            std::int64_t position = -total / 2;
            for (const auto& entry : m_sectionsByElement) {
                const std::int64_t half = Mm(entry.second->GetWidthBinding()) / 2;
                position += half;
                entry.second->UpdateLateralOffset(static_cast<std::int32_t>(position));
                position += half;
            }
            ApplyImplementWidth(static_cast<std::int32_t>(total));
        } else if (changed && !m_deviceWidth.IsTaken()) {
            ApplyImplementWidth(static_cast<std::int32_t>(GetSectionExtent()));
        }
        break;
    case BINDING_SECTION_LATERAL_OFFSET:
        // Reported lateral offsets count only for a device without a model code; for the others
        // they are dropped.
        if (ImplementModelCode != 0)
            return;
        changed = section.UpdateLateralOffset(value);
        if (changed) {
            // A moved section can change places with its neighbour, so the section lists and the
            // bit order must be built again before they are used.
            SortSections();
            if (!m_deviceWidth.IsTaken())
                ApplyImplementWidth(static_cast<std::int32_t>(GetSectionExtent()));
        }
        break;
    case BINDING_SECTION_INLINE_OFFSET:
        changed = section.UpdateInlineOffset(value);
        break;
    default:
        return;
    }
    // Reached only for the three geometry kinds, and quiet when the value was the same or the
    // device is still settling.
    if (changed && Configured)
        SetChangeCodeMinor(kChangeGeometry);
}

void ISO_Device::SetDeviceWorkState(std::int32_t value)
{
    if (static_cast<std::uint32_t>(value) == m_deviceWorkState.value)
        return;
    m_workStateOn = value == 1;
    m_deviceWorkState.value = static_cast<std::uint32_t>(value);
    // Switching off withdraws every section's request at once. Switching on restores none of them;
    // each waits for its next own work state.
    if (!m_workStateOn) {
        for (ISO_DeviceSection* section : m_sections)
            section->Requested = false;
    }
}

void ISO_Device::SetDeviceValue(std::int32_t value)
{
    if (Mm(m_deviceWidth) == value)
        return;
    ApplyImplementWidth(value);
    if (Configured)
        SetChangeCodeMinor(kChangeGeometry);
}

// Nothing follows when the function reports no change. Otherwise section control is judged again
// first, so the new capability is in place when the change code is set.
void ISO_Device::OnFunctionWorkState(ISO_DeviceFunction& function, std::int32_t value)
{
    if (!function.OnWorkStateValue(static_cast<std::uint32_t>(value)))
        return;
    if (m_sectionControlCheck)
        UpdateSectionControlCapability();
    if (Configured)
        SetChangeCodeMinor(kChangeImplementState);
}

void ISO_Device::SetSectionWorkState(ISO_DeviceSection& section, std::int32_t value)
{
    // Both states must be on: a section that reports 1 while the device is off is not requested.
    section.Requested = value == 1 && m_workStateOn;
}

// Like the other lookups below, it returns null for an unknown key. It uses find because
// operator[] would insert an empty entry, which a const method cannot do.
ISO_DeviceMeter* ISO_Device::FindMeterByElement(std::uint16_t element) const
{
    const auto found = m_metersByElement.find(element);
    return found == m_metersByElement.end() ? nullptr : found->second;
}

ISO_DeviceMeter* ISO_Device::FindIsoMeterById(std::uint32_t id) const
{
    const auto found = m_metersById.find(id);
    return found == m_metersById.end() ? nullptr : found->second;
}

ISO_DeviceSection* ISO_Device::FindSectionByElement(std::uint16_t element) const
{
    const auto found = m_sectionsByElement.find(element);
    return found == m_sectionsByElement.end() ? nullptr : found->second;
}

ISO_DeviceSection* ISO_Device::FindSectionById(std::uint32_t id) const
{
    const auto found = m_sectionsById.find(id);
    return found == m_sectionsById.end() ? nullptr : found->second;
}

ISO_DeviceCondensedWorkState* ISO_Device::FindCondensedWorkState(std::uint16_t element,
                                                                 std::uint16_t ddi) const
{
    // Must form the key the same way as BuildCondensedWorkStates. The element alone would not do,
    // since one element can carry several of these DDIs.
    const auto found = m_condensedWorkStates.find(ISO_DeviceDataUpdateHandler::MakeKey(element, ddi));
    return found == m_condensedWorkStates.end() ? nullptr : found->second.get();
}

ISO_DeviceFunction* ISO_Device::FindFunctionByElement(std::uint16_t element) const
{
    const auto found = m_functionsByElement.find(element);
    return found == m_functionsByElement.end() ? nullptr : found->second.get();
}

ISO_DeviceFunction* ISO_Device::FindFunctionOfMeter(std::uint32_t meterId) const
{
    const auto found = m_functionOfMeter.find(meterId);
    return found == m_functionOfMeter.end() ? nullptr : found->second;
}
