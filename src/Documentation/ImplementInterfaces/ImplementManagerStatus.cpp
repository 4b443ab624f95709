// What the implement manager tells the rest of the system about its
// implements: the recording command and the controller types for the
// recording source, the implement data object for field documentation, and
// the fill of the documentation run-time object at each rate tick.

#include "ImplementInterfaces/ImplementManager.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "IPC/IPCDataObject.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCSimpleDataConsumerParamsList.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "ImplementModel/ImplementInterfacesDataObjectReader.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "MapBasedControl/MBCRateDataObjectReader.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"
#include "CAN_Implements/CAN_KRC_Master.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "TimerService/TimerService.hpp"

#include <cstdlib>
#include <cstring>

namespace {

// Turns the state of the listed implements into messages for the other tasks.
// CheckForImplementStatusChange is the hub: it collects change codes and section states, then
// sends the bus flags, sorts the list and publishes the data object, or sends the recording
// command, as the findings require. ProcessRxRates fills the run-time object first and ends with
// an unforced pass through that same check. The member list, the revision, the hold state and the
// last recording status carry over between calls. The order matters: publishing an equipment
// change clears the implements' run-time pointers, so run-time data has to be written before the
// check.
constexpr const char* kSource = "Documentation\\ImplementInterfaces\\ImplementManagerStatus";

// Controller model codes of the published equipment by implement type and
// the controller's model byte; any model not listed gives 0.
struct ModelCode {
    // A row matches on implement type and model together; the same model value gives different
    // codes under different types, as model 0 gives 10 for type 2 but 39 for type 10.
    std::int32_t implementType;
    std::int32_t model;
    std::uint32_t code;
};
constexpr ModelCode kModelCodes[] = {
    {2, 0, 10},   {2, 1, 11},   {2, 2, 12},   {2, 3, 13},                                    //
    {3, 0, 2},    {3, 1, 3},    {3, 2, 4},    {3, 3, 8},    {3, 4, 5},  {3, 5, 6}, {3, 6, 7}, //
    {3, 7, 9},    {3, 8, 44},   {3, 9, 43},   {3, 255, 1},                                   //
    {4, 112, 35}, {4, 113, 36},                                                              //
    {10, 0, 39},  {10, 1, 40},  {10, 2, 41},  {10, 3, 42},                                   //
    {16, 0, 30},  {16, 1, 31},  {16, 2, 32},  {16, 3, 33},  {16, 4, 34},
};
// Has to name the same types as the rows above. A type with rows that is absent here would never
// reach them, and a type listed here without rows would get code 0.
constexpr std::int32_t kTypesWithModelTable[] = {2, 3, 4, 10, 16};

constexpr std::int32_t kTypeSectionControlled = 13;
constexpr std::int32_t kSeedMeter = 1;

// Adds up the sections of all meters, skipping null ones: meters with 8 and 4 sections give 12. A
// null section pointer still counts, and the sum is held in eight bits. The result serves only as
// a sort key.
std::uint8_t SectionCount(const ImplementBase& implement)
{
    std::uint8_t count = 0;
    for (const auto& meter : implement.GetMeterList())
        if (meter != nullptr)
            count = static_cast<std::uint8_t>(count + meter->Sections.size());
    return count;
}

// Only the front meter decides; an empty list or a null front meter counts as not seed.
bool FirstMeterIsSeed(const ImplementBase& implement)
{
    const auto& meters = implement.GetMeterList();
    return !meters.empty() && meters.front() != nullptr && meters.front()->Kind == kSeedMeter;
}

// The comparison is strict, so implements with equal counts do not precede each other and keep
// their order in the insertion pass.
bool MoreSections(const ImplementBase* a, const ImplementBase* b)
{
    return a != nullptr && b != nullptr && SectionCount(*a) > SectionCount(*b);
}

// Two rules, tried in turn: an air cart precedes any other type, then an implement whose first
// meter is a seed meter precedes one whose first meter is not. The second rule needs meters on
// both sides, so outside the air cart rule an implement without meters neither precedes nor is
// preceded.
bool AirCartOrSeedFirst(const ImplementBase* a, const ImplementBase* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    if (a->ImplementType == IMPLEMENT_TYPE_AIR_CART && b->ImplementType != IMPLEMENT_TYPE_AIR_CART)
        return true;
    return !a->GetMeterList().empty() && !b->GetMeterList().empty() && FirstMeterIsSeed(*a) &&
           !FirstMeterIsSeed(*b);
}

// One insertion pass: an entry that must precede the first entry goes to the
// front at once; any other moves back only past the neighbours it must
// precede. Entries neither must precede keep their order.
template <typename Precedes> void InsertionPass(IImplementManager::ImplementList& list, Precedes precedes)
{
    // Starts at 1 because a single entry is already in order, which also means the list still has
    // a front after the erase. With section counts 4, 8, 6, the 8 goes to the front (8, 4, 6),
    // then the 6 does not precede 8 but does precede 4, giving 8, 6, 4.
    for (std::size_t i = 1; i < list.size(); ++i) {
        ImplementBase* entry = list[i];
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        // After the erase, position i is where the entry came from, so an entry that precedes
        // nothing is put back in its old place.
        std::size_t position = i;
        if (precedes(entry, list.front())) {
            position = 0;
        } else {
            while (position > 0 && precedes(entry, list[position - 1]))
                --position;
        }
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), entry);
    }
}

const char* SwathText(const ImplementBase& implement)
{
    return implement.SwathCapable ? " (Swath Capable)" : " (Swath Incapable)";
}

// Id 0 stands for an element the meter does not have; AddMeter receives it in that element's
// place.
std::uint32_t IdOf(const std::unique_ptr<ImplementElement>& element)
{
    return element != nullptr ? element->ElementId : 0;
}

// The meter's five elements become documentation elements under their ids.
void PublishMeterElements(ImplementInterfacesDataObjectWriter& writer, const ImplementMeter& meter)
{
    if (const ImplementElement* e = meter.TargetElement.get()) {
        DebugHistoryLog(ImplementInterfacesLog(), "---Target Element ID %d", e->ElementId);
        writer.CreateTargetElement(e->ElementId, e->Value, e->TimeValue, e->Enabled);
    }
    if (const ImplementElement* e = meter.MeteredElement.get()) {
        DebugHistoryLog(ImplementInterfacesLog(), "---Metered Element ID %d", e->ElementId);
        // Metered and presentation elements also carry an auxiliary value, which is set on the
        // created object and is therefore skipped when the writer returns null.
        if (FDSRMeteredElement* created = writer.CreateMeteredElement(e->ElementId, e->Value, e->TimeValue, e->Enabled))
            created->SetAuxiliaryNumber(e->AuxiliaryValue);
    }
    if (const ImplementElement* e = meter.MeasuredElement.get()) {
        DebugHistoryLog(ImplementInterfacesLog(), "---Measured Element ID %d", e->ElementId);
        writer.CreateMeasuredElement(e->ElementId, e->Value, e->TimeValue, e->Enabled);
    }
    if (const ImplementElement* e = meter.ControlElement.get()) {
        DebugHistoryLog(ImplementInterfacesLog(), "---Control Element ID %d", e->ElementId);
        writer.CreateControlElement(e->ElementId, e->Value, e->TimeValue, e->Enabled);
    }
    if (const ImplementElement* e = meter.PresentationElement.get()) {
        DebugHistoryLog(ImplementInterfacesLog(), "---Presentation Element ID %d", e->ElementId);
        if (FDSRPresentationElement* created =
                writer.CreatePresentationElement(e->ElementId, e->Value, e->TimeValue, e->Enabled))
            created->SetAuxiliaryNumber(e->AuxiliaryValue);
    }
}

} // namespace

// Types with a model table get their code from the row matching MachineModel: type 3 with model
// 255 gives 1, type 2 with model 9 has no row and gives 0. Other types, such as 7, return the code
// the implement itself holds.
std::uint32_t ImplementManager::GetEquipmentModelCode(const ImplementBase& implement) const
{
    const std::int32_t type = implement.ImplementType;
    if (std::find(std::begin(kTypesWithModelTable), std::end(kTypesWithModelTable), type) ==
        std::end(kTypesWithModelTable))
        return implement.ImplementModelCode;
    for (const ModelCode& row : kModelCodes)
        if (row.implementType == type && row.model == implement.MachineModel)
            return row.code;
    return 0;
}

// Makes one pass over the implements, then decides from the totals what to send. A forced call
// runs even while detection is disabled and sends the flags, the data object and the recording
// command whether or not anything changed.
void ImplementManager::CheckForImplementStatusChange(bool forced)
{
    if (!m_detectionEnabled && !forced)
        return;
    FDSRConfigChangeCode collected;
    bool anyChange = false;
    bool statusChange = false;
    bool canPresent = false;
    bool serialPresent = false;
    bool recording = false;
    std::uint32_t holdTime = 0;

    for (std::size_t n = 0; n < m_implements.size(); ++n) {
        ImplementBase* implement = m_implements[n];
        if (implement == nullptr)
            continue;
        FDSRConfigChangeCode code;
        implement->GetChangeCode(code);
        // An equipment status change also triggers the bus flags below; any other minor code only
        // causes the data object to be published again.
        if (code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS)) {
            anyChange = true;
            statusChange = true;
        } else if (code.IsAnyMinorSet()) {
            anyChange = true;
        }
        // The code has to be merged before it is cleared on the implement, as the merged copy is
        // all that is left to publish. Clearing keeps the same change from being reported again on
        // the next pass.
        collected.Merge(code);
        implement->ClearChangeCode();

        // Implements of type 1 and unconfigured ones do not make their bus count as present, but
        // their change codes and section states are still used.
        if (implement->ImplementType != 1 && implement->Configured) {
            switch (implement->BusType) {
            case IMPLEMENT_BUS_COM_PORT_1:
            case IMPLEMENT_BUS_COM_PORT_2:
                serialPresent = true;
                break;
            case IMPLEMENT_BUS_CAN:
                canPresent = true;
                break;
            default:
                DebugHistoryLog(ImplementInterfacesLog(),
                                "ERROR - CheckForImplementStatusChange() - Unexpected bus type - %d",
                                implement->BusType);
                AssertionFailed("Unexpected bus type", kSource, __LINE__);
                break;
            }
        }
        // The map adds an implement seen for the first time with false, so its first pass can
        // never look like a stop.
        bool& wasRecording = m_recordStatus[implement];
        // Only the step from sections on to sections off asks for a hold. When several implements
        // stop in the same pass the longest time wins: 500 and 1500 give 1500. The old state must
        // be tested before it is overwritten below.
        if (wasRecording && !implement->SectionsOn)
            holdTime = std::max(holdTime, implement->GetRecordingHoldTime());
        // One implement with its sections on is enough to keep the whole system recording.
        if (implement->SectionsOn)
            recording = true;
        wasRecording = implement->SectionsOn;
    }

    if (statusChange || forced)
        SendAllImplementsOfflineNotification(canPresent, serialPresent);
    if (anyChange || forced) {
        // A forced pass is published as an equipment status change, so it also steps the revision
        // and makes the implements wait for a new configuration.
        if (forced)
            collected.SetMinorCode(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
        // Sorting comes first because equipment is written to the data object in list order.
        SortImplementList();
        PopulateAndSendImplementDataObject(collected);
    }
    // The hold has to be started before the recording test below, so that the pass which sees the
    // sections go off already finds it running and sends no stop.
    if (holdTime > 0) {
        const std::uint32_t now = TimerServiceGetTimestamp();
        if (m_holdRunning) {
            // A later stop extends the hold only when it outlasts what has
            // already gone by.
            if (holdTime > static_cast<std::uint32_t>(std::abs(TimestampDiff(now, m_holdStart)))) {
                // With 800 gone by since the start, a hold time of 500 leaves the timer alone,
                // while 1200 restarts it for a full 1200 from now.
                m_holdStart = now;
                m_holdTimer.Stop();
                StartTimer(m_holdTimer, 1, holdTime, m_holdTimerId);
            }
        } else {
            m_holdRunning = true;
            m_holdStart = now;
            StartTimer(m_holdTimer, 1, holdTime, m_holdTimerId);
        }
    }
    // While the hold runs, m_recordingStatus stays at the last state sent. Sections that go off
    // and come on again within the hold therefore cause no command at all; a forced pass sends the
    // current state regardless.
    if (!m_holdRunning || forced) {
        if (recording != m_recordingStatus || forced) {
            m_recordingStatus = recording;
            UpdateImplementRecordingStatus();
        }
    }
}

// Despite its name it reports both states: each flag is 1 when a configured implement was found on
// that kind of bus and 0 otherwise. Without a producer list it only logs.
void ImplementManager::SendAllImplementsOfflineNotification(bool canPresent, bool serialPresent)
{
    IPCSimpleDataConsumerParamsList* producers = ImplementModelGetProducers();
    if (producers == nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(), "STATUS - SendAllImplementsOfflineNotification() - NULL task pointer!");
        return;
    }
    auto message = IPCMakeMessage<ImplementControllerTypeMessage>(MT_IMPLEMENT_CONTROLLER_TYPE);
    message.QBCANOnline = canPresent ? 1 : 0;
    message.RS232Online = serialPresent ? 1 : 0;
    // A consumer whose queue is full misses this one; the next check sends
    // the flags again, so the task goes on.
    if (producers->SendToConsumers(&message, 0, 0) != 0) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - SendAllImplementsOfflineNotification() - Error during send "
                                                  "of MT_IMPLEMENT_CONTROLLER_TYPE to Recording Source");
        return;
    }
    DebugHistoryLog(ImplementInterfacesLog(),
                    "STATUS - SendAllImplementsOfflineNotification() - MT_IMPLEMENT_CONTROLLER_TYPE successfully sent "
                    "to recording source - QB %d - RS232 - %d",
                    canPresent ? 1 : 0, serialPresent ? 1 : 0);
}

// Sends m_recordingStatus as it stands, so the caller has to store the new state before calling.
void ImplementManager::UpdateImplementRecordingStatus()
{
    IPCSimpleDataConsumerParamsList* producers = ImplementModelGetProducers();
    if (producers == nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(), "STATUS - UpdateImplementRecordingStatus() - NULL task pointer!");
        return;
    }
    auto message = IPCMakeMessage<ImplementRecordingCommandMessage>(MT_IMPLEMENT_RECORDING_COMMAND);
    message.RecordStatus = m_recordingStatus ? 1 : 0;
    if (producers->SendToConsumers(&message, 0, 0) != 0) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - UpdateImplementRecordingStatus() - Error during send of "
                                                  "MT_IMPLEMENT_RECORDING_COMMAND to Recording Source");
        return;
    }
    DebugHistoryLog(ImplementInterfacesLog(),
                    "STATUS - UpdateImplementRecordingStatus() - MT_IMPLEMENT_RECORDING_COMMAND - Record Status %d",
                    m_recordingStatus ? 1 : 0);
}

// The second pass works on the result of the first, so section count still orders implements that
// the air cart and seed rules do not separate. A non-seed implement with 10 sections and two seed
// implements with 8 and 6 end up as 8, 6, 10. Swapping the passes would let section count override
// the air cart and seed rules.
void ImplementManager::SortImplementList()
{
    InsertionPass(m_implements, &MoreSections);
    InsertionPass(m_implements, &AirCartOrSeedFirst);
}

// Rebuilds the current data object from all configured, documented implements and publishes it
// with the given change code. Without a manager or a current object it returns before touching the
// revision or the implements.
void ImplementManager::PopulateAndSendImplementDataObject(const FDSRConfigChangeCode& changeCode)
{
    const bool equipmentStatusChanged = changeCode.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS);
    if (m_dataObjectManager == nullptr)
        return;
    // The cast is unchecked: the manager that was set must hold ImplementInterfacesDataObject
    // copies.
    auto* copy = static_cast<ImplementInterfacesDataObject*>(m_dataObjectManager->GetCurrentObject());
    if (copy == nullptr)
        return;
    {
        // The writer lives only in this block, so it is gone before Publish is called on the same
        // object.
        ImplementInterfacesDataObjectWriter writer(copy);
        if (equipmentStatusChanged) {
            // The merge runs before the loop below, so the loop reads the implements after it.
            if (m_krcMaster != nullptr)
                m_krcMaster->MergeConfiguration();
            // Only an equipment status change steps the revision. From revision 4 such a change
            // publishes 5, and later minor changes go out with 5 again, so a configuration made
            // for 5 still fits.
            ++m_revision;
        }
        writer.SetRevision(m_revision);

        DebugHistoryLog(ImplementInterfacesLog(), "*** EQUIPMENT CONFIG START ***");
        DebugPrintf("\n\n*** EQUIPMENT CONFIG START ***");
        for (std::size_t n = 0; n < m_implements.size(); ++n) {
            ImplementBase* implement = m_implements[n];
            if (implement == nullptr || !implement->Configured || !IsDocumented(implement))
                continue;
            // This call comes before the implement's settings and meters are copied, so whatever
            // it updates is included in this publication.
            if (implement->ManufacturerCode == OwnManufacturerCode && implement->ImplementType == kTypeSectionControlled)
                implement->OnSectionControlStateChange();
            DebugHistoryLog(ImplementInterfacesLog(), "-Equipment ID %d, Type %d%s", implement->ImplementId,
                            implement->ImplementType, SwathText(*implement));
            DebugPrintf("\n-Equipment ID %d, Type %d%s", implement->ImplementId, implement->ImplementType,
                        SwathText(*implement));
            FDSREquipmentConfiguration* equipment =
                writer.CreateEquipment(implement->ImplementId, implement->ImplementType);
            // Without an equipment record there is nowhere to put settings, so the implement's
            // meters, sections and totals are left out too, and the loop goes on with the next
            // one.
            if (equipment == nullptr)
                continue;
            FDSREquipmentSettings& settings = equipment->Settings;
            settings.WorkingWidth = implement->ImplementWidth;
            settings.SecondWidth = implement->SecondWidth;
            settings.Count = implement->ImplementCount;
            settings.ImplementOffsets = implement->ImplementOffsets;
            settings.LoggingFrequency = implement->ImplementLogFrequency;
            settings.ControlFrequency = implement->ImplementControlFrequency;
            settings.SwathCapable = implement->SwathCapable;
            settings.ManufacturerCode = implement->ManufacturerCode;
            equipment->ControllerModel = static_cast<std::int32_t>(GetEquipmentModelCode(*implement));

            for (const auto& meter : implement->GetMeterList()) {
                if (meter == nullptr)
                    continue;
                DebugHistoryLog(ImplementInterfacesLog(), "--Meter ID %d, Type %d", meter->MeterId, meter->Kind);
                DebugPrintf("\n--Meter ID %d, Type %d", meter->MeterId, meter->Kind);
                writer.AddMeterState(meter->MeterId, meter->MeterState);
                // Creates the element objects themselves; the AddMeter call that follows refers to
                // them only by id.
                PublishMeterElements(writer, *meter);
                FDSRMeter* record = settings.AddMeter(
                    implement->ImplementId, 0, meter->MeterId, static_cast<std::uint32_t>(meter->Kind),
                    IdOf(meter->TargetElement), IdOf(meter->MeasuredElement), IdOf(meter->MeteredElement),
                    IdOf(meter->ControlElement), IdOf(meter->PresentationElement), meter->BusType,
                    meter->Representation, meter->UnitDomainId, meter->LastValue);
                for (const auto& section : meter->Sections) {
                    if (section == nullptr)
                        continue;
                    DebugHistoryLog(ImplementInterfacesLog(), "---Section ID %d", section->SectionId);
                    DebugPrintf("\n---Section ID %d", section->SectionId);
                    // A meter record that could not be made loses only its list of section ids;
                    // the recording element and the section record are still created.
                    if (record != nullptr)
                        record->AddSectionId(section->SectionId);
                    DebugHistoryLog(ImplementInterfacesLog(), "---Recording Element ID %d",
                                    section->Element.ElementId);
                    // The recording state element is written before the section record is tested,
                    // so it is published even when AddSection returns null.
                    writer.CreateRecordingStateElement(section->Element.ElementId, section->State,
                                                       section->Element.TimeValue, section->Element.Enabled);
                    FDSRSection* sectionRecord = settings.AddSection(
                        static_cast<std::int32_t>(implement->ImplementId), false, section->SectionId, section->Width,
                        section->Offsets, section->Element.ElementId, section->Element.Enabled);
                    if (sectionRecord == nullptr)
                        continue;
                    // Together with AddSectionId above, this links meter and section in both
                    // directions by id.
                    sectionRecord->AddMeterId(meter->MeterId);
                    writer.AddSection(sectionRecord);
                }
            }
            // The test reads the meters that reached the settings, not those of the implement, so
            // it has to follow the meter loop. Air carts with any other number of meters keep the
            // order in which they were added.
            if (implement->ImplementType == IMPLEMENT_TYPE_AIR_CART && settings.GetMeterList().size() == 3)
                settings.SwapMeters(1, 2);
            // Each total is stored twice: as a link from the equipment settings and as a record
            // that holds the value. The link is added even when no record can be created.
            for (const auto& totals : implement->GetTotalsList()) {
                if (totals == nullptr)
                    continue;
                DebugHistoryLog(ImplementInterfacesLog(), "---Totals ID %d", totals->TotalsId);
                settings.AddTotalsLink(implement->ImplementId, totals->TotalsId);
                FDSRTotalRecord* record = writer.CreateTotalRecord(totals->TotalsId, totals->Kind, totals->B,
                                                                   static_cast<std::uint8_t>(totals->C),
                                                                   totals->MeterId);
                if (record != nullptr)
                    record->Value = totals->Value;
            }
        }
        // The documentation drops what it held for the old equipment: the
        // implements wait for a configuration that carries the new revision.
        if (equipmentStatusChanged) {
            // Covers every implement in the list, including those that were not configured or
            // documented and so were skipped above.
            for (ImplementBase* implement : m_implements) {
                if (implement == nullptr)
                    continue;
                implement->SetConfigDataObject(nullptr);
                implement->SetRunTimeDataObject(nullptr);
            }
        }
        writer.SetChangeCode(changeCode);
    }
    DebugHistoryLog(ImplementInterfacesLog(), "**** EQUIPMENT CONFIG END ****\n");
    DebugPrintf("\n**** EQUIPMENT CONFIG END ****\n\n");
    // A failed publish is only logged; the stepped revision and the cleared pointers stay as they
    // are.
    if (copy->Publish(0, 0, nullptr) != 0) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - PopulateAndSendImplementDataObject() - Error during send of MT_IMPLEMENT_DATA_OBJECT");
        return;
    }
    DebugHistoryLog(ImplementInterfacesLog(),
                    "STATUS - PopulateAndSendImplementDataObject() - MT_IMPLEMENT_DATA_OBJECT Successfully Sent");
}

// Handles one rate tick and needs both the run-time object and the rate data; if either is null,
// nothing is published and the status check is not run either.
void ImplementManager::ProcessRxRates()
{
    if (m_runTime == nullptr || m_rateData == nullptr)
        return;
    {
        // This writer and the rate reader are confined to the block, so both are gone before the
        // implements publish their own data.
        FDSRRunTimeDataObjectWriter writer(m_runTime);
        MBCRateDataObjectReader rates(m_rateData);
        auto* point = const_cast<MapLoggingRxPointDataObject*>(rates.GetRxPoint());
        // Without a received point, the navigation set and the frequency validator are left as
        // they were in the run-time object; the publish-now flag is set either way.
        if (point != nullptr) {
            MapLoggingRxPointDataObjectReader pointReader(point);
            FDSRRuntimeNavigationSet navigation;
            if (pointReader.GetNavigationSet(navigation))
                writer.SetNavigationSet(navigation);
            writer.SetFrequencyValidator(pointReader.GetFrequencyValidator());
        }
        writer.SetPublishNowFlag(m_sectionChange);
    }
    // The merged rates are brought up to date before the loop in which the implements publish.
    if (m_krcMaster != nullptr)
        m_krcMaster->UpdateMergedRates();
    for (std::size_t n = 0; n < m_implements.size(); ++n) {
        ImplementBase* implement = m_implements[n];
        if (implement == nullptr || !implement->Configured || !IsDocumented(implement))
            continue;
        // Speed is published at each tick, whatever the logging frequency of the implement.
        implement->PublishRuntimeSpeed();
        bool due = false;
        {
            FDSRRunTimeDataObjectWriter writer(m_runTime);
            // The validator copied from the received point decides whether this implement's
            // logging frequency falls on this tick. The short block releases the writer before
            // PublishRuntimeData is called.
            due = writer.GetFrequencyValidator().IsDue(static_cast<std::int32_t>(implement->ImplementLogFrequency));
        }
        // A section state change is published at once instead of waiting for the next due tick.
        if (due || implement->SectionStateChanged)
            implement->PublishRuntimeData();
    }
    // Has to stay after the loop: an equipment status change found here sets the implements'
    // run-time pointers to null, which would come too early for the data of this tick.
    CheckForImplementStatusChange(false);
    // The run-time object serves one tick only; until another one is set, further calls return at
    // the top.
    m_runTime = nullptr;

    // The message is a bare header with no body, so its size is the header size; it tells the
    // receiver that the implements have finished this cycle.
    IPCMessageHeader notification{MT_IMPLEMENT_NOTIFICATION_UPDATE, IPC_HEADER_SIZE, 0, ImplementModelGetTaskQueue(), 0};
    // The queue is looked up by name on each tick, and an id of 0 skips the send and is logged
    // like a failed one.
    const std::uint32_t queue = MsgQFindByName("FdFDSRQ");
    // A full queue is logged and the task goes on: stopping it would end
    // every implement, not only this cycle.
    if (queue == 0 || MsgQSend(queue, &notification, sizeof notification, 0) != 0)
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - ProcessRxRates() - Error during send of MT_IMPLEMENT_NOTIFICATION_UPDATE to FDSR BL");
}
