/*
 * Enters the equipment reported by the field documentation task into the storage under that task's
 * owner and locks the targets it sets. A type report needs the setup data to turn its value into
 * an ERID; without a setup root only the value is kept, and UpdateEquipmentIfSetByFDSR completes
 * it later. A report that is not valid gives its targets back. The machine and the first implement
 * share these steps through a table of targets and member pointers. The controller model from the
 * config object takes a separate path that re-resolves the equipment without a change of type.
 */
#include "CSDR/CSDRReportedEquipment.hpp"

#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDREquipmentResolution.hpp"
#include "CSDR/CSDRLog.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDRTaskHooks.hpp"
#include "CSDR/CSDRValues.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"
#include "CSDR/MachineImplementTypeMessage.hpp"
#include "CSDR/ModelOffsetTable.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSREquipmentConfiguration.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCDataObject.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"

#include <cstring>

namespace {

constexpr std::int32_t kReasonReported = 1;
constexpr std::uint32_t kRowWidthRepresentation = 88;
constexpr std::uint32_t kRowsRepresentation = 97;
constexpr std::uint32_t kImplementWidthRepresentation = 20;
// Only the limit for a debug line: with 17 sections the line is printed, but nothing is cut or
// refused.
constexpr std::size_t kMostSections = 16;
// These four are released, locked and given back as one set, although a single report writes only
// two or three of them directly. A width target added to TakeReportedWidth belongs here too, or
// its lock would not follow the others.
constexpr std::uint32_t kWidthTargets[] = {TARGET_IMPLEMENT_WIDTH, TARGET_IMPLEMENT_WIDTH_ROWS,
                                           TARGET_IMPLEMENT_WIDTH_ROW_WIDTH, TARGET_USE_ROWS};

const char* LockedText(const CSDRDataStorage& storage, std::uint32_t target)
{
    return storage.IsLocked(target) ? "locked" : "unlocked";
}

} // namespace

// The machine's or the first implement's type and type value, with how the
// setup data know them and the lines that name them.
struct CSDRReportedEquipment::TypeTargets {
    // Target that holds the ERID, while the next one holds the numeric value that the reports
    // carry. The two are stored separately and can have different owners.
    std::uint32_t type;
    std::uint32_t value;
    // Chooses between MachineChanged and ImplementChanged(1, ...) after a type is stored.
    bool machine;
    // Turns a reported value into an ERID and reports a status, to be compared with SC_SUCCESS.
    // The lookup below goes the other way and returns a bool.
    std::uint32_t (CSDR_BDCInterface::*eridOf)(std::uint32_t, BDC_ERID&) const;
    bool (CSDR_BDCInterface::*valueOf)(const BDC_ERID&, std::uint32_t&) const;
    // These texts are passed as format strings. The two not-found lines must take exactly one %d,
    // the value; the two refused lines are logged without arguments and must have no placeholder.
    const char* valueRefused;
    const char* notFound;
    const char* bothRefused;
    const char* notFoundAfterRoot;
};

namespace {

const char* const kTypeIdLine = "      TypeId locked status: %s, owner: %d";
const char* const kTypeRefIdLine = "      TypeRefId locked status: %s, owner: %d";

} // namespace

CSDRReportedEquipment::CSDRReportedEquipment(CSDRDataStorage& storage, CSDRBusinessLogic& logic,
                                             CSDR_BDCInterface& setupData, CSDREquipmentResolution& resolution,
                                             const ModelOffsetTable& modelOffsets, CSDRTaskHooks& task)
    : m_storage(storage), m_logic(logic), m_setupData(setupData), m_resolution(resolution),
      m_modelOffsets(modelOffsets), m_task(task)
{
}

// Handles machine, implement and width in turn and gathers what happened in two flags, so one
// message publishes at most once. The flags differ: without a setup root a stored type value sets
// typeStored but not changed, so the types are sent while nothing is published on their account.
void CSDRReportedEquipment::HandleMachineImplementTypeMessage(const MachineImplementTypeMessage& message)
{
    DebugHistoryLog(CSDRDebugLog(),
                    "BL::HandleMachineImpTypeImpWidthsMessage - MachineValid: %s MachineType: %d ImplementValid: %s "
                    "ImplementType: %d ImplementNumber: %d",
                    message.machineValid != 0 ? "true" : "false", static_cast<int>(message.machineType),
                    message.implementValid != 0 ? "true" : "false", static_cast<int>(message.implementType),
                    static_cast<int>(message.implementNumber));
    bool changed = false;
    bool typeStored = false;
    TakeReportedType(MachineTargets(), message.machineValid != 0, message.machineType, typeStored, changed);
    // Only implement 1 is tracked. A valid report for implement 2 counts as not valid here, and so
    // gives back the type targets of the first implement if this owner holds them.
    TakeReportedType(ImplementTargets(), message.implementValid != 0 && message.implementNumber == 1,
                     message.implementType, typeStored, changed);
    if (message.implementControlled != 0) {
        // The |= still makes the call when a type has already set the flag; a short-circuiting ||
        // would skip the width in that case.
        changed |= TakeReportedWidth(message);
    } else {
        DebugHistoryLog(CSDRDebugLog(), "BL::HandleImplementMessage() - ImplementControlled false - release control");
        GiveBackWidth();
    }
    if (changed)
        m_task.PublishEquipmentChange(kReasonReported);
    if (typeStored)
        m_task.SendMachineImplementType();
}

// Sets the two flags only to true, so results from an earlier call in the same message survive.
// There are four ways out: give back, store the value alone, value unknown to the setup data, or
// store both targets.
void CSDRReportedEquipment::TakeReportedType(const TypeTargets& targets, bool valid, std::uint32_t value,
                                             bool& typeStored, bool& changed)
{
    const std::uint32_t owner = CSDR_OWNER_FIELD_DOCUMENTATION;
    if (!valid) {
        // Each target is checked by itself because a report taken without a setup root owns only
        // the value. What the operator or the setup data own stays as it is.
        for (std::uint32_t target : {targets.type, targets.value}) {
            if (m_storage.GetOwner(target) == owner) {
                m_storage.RelinquishDataOwner(target, owner);
                m_task.UnlockTarget(target, CSDR_LOCK_EQUIPMENT_FROM_FDSR);
            }
        }
        return;
    }
    // No ERID can be looked up yet, so the type target is left alone. The value stored under this
    // owner is what ReResolve later recognises and completes.
    if (!m_setupData.HasSetupRoot()) {
        // Locks are released before the write and set again only after it succeeds. If the write
        // is refused, the log shows the lock state and owner found at that point.
        m_task.ReleaseOwnerLocks(targets.value);
        if (m_storage.SetValue(targets.value, value, owner)) {
            typeStored = true;
            m_task.LockTarget(targets.value, CSDR_LOCK_EQUIPMENT_FROM_FDSR);
        } else {
            DebugHistoryLog(CSDRDebugLog(), targets.valueRefused);
            DebugHistoryLog(CSDRDebugLog(), kTypeRefIdLine, LockedText(m_storage, targets.value),
                            static_cast<int>(m_storage.GetOwner(targets.value)));
        }
        return;
    }
    BDC_ERID type;
    // An unknown value leaves storage, owners and locks as they were, since nothing has been
    // released yet.
    if ((m_setupData.*targets.eridOf)(value, type) != SC_SUCCESS) {
        DebugHistoryLog(CSDRDebugLog(), targets.notFound, static_cast<int>(value));
        return;
    }
    // Must be read before the type is overwritten; afterwards the comparison with the new type
    // could no longer show a difference.
    BDC_ERID previous;
    m_storage.GetValue(targets.type, previous);
    m_task.ReleaseOwnerLocks(targets.type);
    m_task.ReleaseOwnerLocks(targets.value);
    // Two separate results, so the value is tried even when the type is refused. Locks,
    // re-resolution and both flags follow only when both were taken.
    const bool typeTaken = m_storage.SetValue(targets.type, type, owner);
    const bool valueTaken = m_storage.SetValue(targets.value, value, owner);
    if (typeTaken && valueTaken) {
        typeStored = true;
        m_task.LockTarget(targets.type, CSDR_LOCK_EQUIPMENT_FROM_FDSR);
        m_task.LockTarget(targets.value, CSDR_LOCK_EQUIPMENT_FROM_FDSR);
        // The resolution runs for an unchanged type too and is told so with false. As changed is
        // set either way, repeating the same report publishes again.
        if (targets.machine)
            m_resolution.MachineChanged(type != previous);
        else
            m_resolution.ImplementChanged(1, type != previous);
        changed = true;
        return;
    }
    DebugHistoryLog(CSDRDebugLog(), targets.bothRefused);
    DebugHistoryLog(CSDRDebugLog(), kTypeIdLine, LockedText(m_storage, targets.type),
                    static_cast<int>(m_storage.GetOwner(targets.type)));
    DebugHistoryLog(CSDRDebugLog(), kTypeRefIdLine, LockedText(m_storage, targets.value),
                    static_cast<int>(m_storage.GetOwner(targets.value)));
}

// Returns false only for an unknown unit, before any lock or value is touched. Otherwise it
// returns true without comparing old and new widths, so the caller publishes for an equal width as
// well.
bool CSDRReportedEquipment::TakeReportedWidth(const MachineImplementTypeMessage& message)
{
    // The double is logged as two integers, and %07u keeps the leading zeros of the fraction:
    // 12.05 appears as 12.0500000.
    DebugHistoryLog(CSDRDebugLog(),
                    "BL::HandleImplementMessage() - Got implement message with width of %d.%07u -- Implement "
                    "present\n",
                    DoubleIntegerPart(message.width), DoubleFractionE7(message.width));
    // The unit is an address in this process: one the catalogue does not
    // hold would be read as a unit it is not.
    if (!CSDRBusinessLogic::IsKnownUnit(message.unit)) {
        DebugHistoryLog(CSDRDebugLog(),
                        "BL::HandleImplementMessage() - Unit of measure not known, the width is not used");
        return false;
    }
    for (std::uint32_t target : kWidthTargets)
        m_task.ReleaseOwnerLocks(target);
    const std::uint32_t owner = CSDR_OWNER_FIELD_DOCUMENTATION;
    // The defaults only supply complete objects to fill in; just the members set below are stored
    // from here.
    ImplementWidthSettings widths = m_logic.GetDefaultImplementWidths();
    // With widthAsRows the message's width is that of one row: 8 rows with a width of 30 are
    // stored as 8 and 30, and the total of 240 is not written here. Otherwise the same field is
    // the whole implement width. TARGET_USE_ROWS records which form applies.
    if (message.widthAsRows != 0) {
        widths.implementWidthRowWidth.SetValueWithUnit(kRowWidthRepresentation, message.unit, message.width);
        widths.implementWidthRows.SetValueWithUnitId(kRowsRepresentation, "row", message.rows);
        m_storage.SetValue(TARGET_IMPLEMENT_WIDTH_ROWS, widths.implementWidthRows, owner);
        m_storage.SetValue(TARGET_IMPLEMENT_WIDTH_ROW_WIDTH, widths.implementWidthRowWidth, owner);
        m_storage.SetValue(TARGET_USE_ROWS, true, owner);
    } else {
        widths.implementWidth.SetValueWithUnit(kImplementWidthRepresentation, message.unit, message.width);
        m_storage.SetValue(TARGET_IMPLEMENT_WIDTH, widths.implementWidth, owner);
        m_storage.SetValue(TARGET_USE_ROWS, false, owner);
    }
    // Has to follow the stores above so that it sees the new values, and precedes the locks so
    // that its own writes under the same owner do not meet them.
    m_resolution.UpdateImplementWidths(false, owner);
    for (std::uint32_t target : kWidthTargets)
        m_task.LockTarget(target, CSDR_LOCK_EQUIPMENT_FROM_FDSR);
    return true;
}

// Unlocks all four targets whoever owns them, but gives up ownership only where the field
// documentation task has it, so a width entered by another owner keeps that owner.
void CSDRReportedEquipment::GiveBackWidth()
{
    for (std::uint32_t target : kWidthTargets) {
        m_task.UnlockTarget(target, CSDR_LOCK_EQUIPMENT_FROM_FDSR);
        if (m_storage.GetOwner(target) == CSDR_OWNER_FIELD_DOCUMENTATION)
            m_storage.RelinquishDataOwner(target, CSDR_OWNER_FIELD_DOCUMENTATION);
    }
}

// Both results are taken before they are combined, so a changed machine does not keep the
// implement from being resolved. True means that at least one type differs from the one stored
// before; publishing is left to the caller.
bool CSDRReportedEquipment::UpdateEquipmentIfSetByFDSR()
{
    const bool machine = ReResolve(MachineTargets());
    const bool implement = ReResolve(ImplementTargets());
    return machine || implement;
}

bool CSDRReportedEquipment::ReResolve(const TypeTargets& targets)
{
    const std::uint32_t owner = CSDR_OWNER_FIELD_DOCUMENTATION;
    // The owner of the value decides, not that of the type, because a report taken without a setup
    // root has stored only the value.
    if (m_storage.GetOwner(targets.value) != owner)
        return false;
    std::uint32_t value = 0;
    BDC_ERID previous;
    m_storage.GetValue(targets.value, value);
    m_storage.GetValue(targets.type, previous);
    BDC_ERID type;
    // The setup data do not know the reported value, so the value target is brought back in line
    // with the type still stored. If 7 was reported and the stored type has the value 3, the
    // target becomes 3 under the setup data owner; if that type has no value, it becomes 0.
    if ((m_setupData.*targets.eridOf)(value, type) != SC_SUCCESS) {
        m_task.ReleaseOwnerLocks(targets.value);
        m_storage.RelinquishDataOwner(targets.value, owner);
        std::uint32_t selected = 0;
        if (!(m_setupData.*targets.valueOf)(previous, selected))
            selected = 0;
        m_storage.SetValue(targets.value, selected, CSDR_OWNER_SETUP_DATA);
        DebugHistoryLog(CSDRDebugLog(), targets.notFoundAfterRoot, static_cast<int>(value));
        return false;
    }
    m_task.ReleaseOwnerLocks(targets.type);
    // Only the type is written, since the value is already stored under this owner.
    m_storage.SetValue(targets.type, type, owner);
    m_task.LockTarget(targets.type, CSDR_LOCK_EQUIPMENT_FROM_FDSR);
    const bool differs = type != previous;
    if (targets.machine)
        m_resolution.MachineChanged(differs);
    else
        m_resolution.ImplementChanged(1, differs);
    return differs;
}

// Keeps the controller model from a config object and applies it if possible. A data object of
// another kind, or one without primary equipment, is dropped and the model known so far stays.
void CSDRReportedEquipment::HandleFDSRConfigData(const IPCMessage& message)
{
    DebugHistoryLog(CSDRDebugLog(), "BL::HandleFDSRConfigData() - Received FDSR config object\n");
    const auto update = message.As<IPCDataObjectUpdateMessage>();
    auto* object = dynamic_cast<FDSRConfigDataObject*>(static_cast<IPCCommonDataObject*>(update.DataObject));
    if (message.Size() < sizeof(IPCDataObjectUpdateMessage) || object == nullptr)
        return;
    // Declared outside the block below, which ends the reader and its section list before anything
    // is resolved or published. Only this count and the model are carried out of it.
    std::size_t sectionCount = 0;
    {
        FDSRConfigDataObjectReader reader(object);
        FDSREquipmentConfiguration* equipment = nullptr;
        FDSRConfigDataObjectReader::SectionList sections;
        if (!reader.IsValid() || !reader.GetPrimaryEquipment(equipment, sections) || equipment == nullptr)
            return;
        // Kept in a member because ApplyControllerModel may have to put it off and need it on a
        // later call.
        m_controllerModel = static_cast<std::uint32_t>(equipment->ControllerModel);
        sectionCount = sections.size();
    }
    DebugHistoryLog(CSDRDebugLog(), "BL::HandleFDSRConfigData - Controller model %d\n",
                    static_cast<int>(m_controllerModel));
    if (ApplyControllerModel())
        m_task.PublishEquipmentChange(kReasonReported);
    if (sectionCount > kMostSections)
        DebugPrintf("CSDRBusinessTask:  Maximum number of supported sections exceeded (%u > %u)\n",
                    static_cast<unsigned>(sectionCount), static_cast<unsigned>(kMostSections));
}

// Returns true only when the equipment was re-resolved, which tells the caller to publish.
bool CSDRReportedEquipment::ApplyControllerModel()
{
    // Holds off when the model is already dealt with, when no data are loaded, or when a reported
    // machine value still waits for its ERID. The last applied model is not updated here, so after
    // the last two a later call tries again.
    if (m_controllerModel == m_lastAppliedModel || m_task.GetAppsDataState() == ADAS_NO_DATA_LOADED ||
        (m_storage.GetOwner(TARGET_MACHINE_TYPE_REF) == CSDR_OWNER_FIELD_DOCUMENTATION &&
         m_storage.GetOwner(TARGET_MACHINE_TYPE) != CSDR_OWNER_FIELD_DOCUMENTATION))
        return false;
    bool applied = false;
    if (m_modelOffsets.HasModelOffsetSettings(m_controllerModel)) {
        // False says the types are the same; only what depends on them is resolved again, now that
        // the model has its own offset settings.
        m_resolution.MachineChanged(false);
        m_resolution.ImplementChanged(1, false);
        applied = true;
    }
    // Set even when the table has nothing for this model, so it is not looked up again until
    // another model arrives.
    m_lastAppliedModel = m_controllerModel;
    return applied;
}

// Built once on first use and shared by all calls. The initialisers are positional and must keep
// the order of the TypeTargets fields; two swapped texts would still compile.
const CSDRReportedEquipment::TypeTargets& CSDRReportedEquipment::MachineTargets()
{
    static const TypeTargets targets{
        TARGET_MACHINE_TYPE,
        TARGET_MACHINE_TYPE_REF,
        true,
        &CSDR_BDCInterface::GetMachineTypeERID,
        &CSDR_BDCInterface::GetMachineTypeValue,
        "BL::HandleMachineImplementTypeMessage - FDSR was unable to set machine typeRefId in data store",
        "BL::HandleMachineImplementTypeMessage - FSDR tried to set to machine type %d but it was not found in BDC",
        "BL::HandleMachineImplementTypeMessage - FDSR was unable to set machine typeId or typeRefId in data store",
        "BL::UpdateEquipmentIfSetByFDSR - FSDR tried to set to machine type %d but it was not found in BDC",
    };
    return targets;
}

// The first implement's counterpart, with the machine flag false so that changes go to
// ImplementChanged with the number 1. The same positional order applies.
const CSDRReportedEquipment::TypeTargets& CSDRReportedEquipment::ImplementTargets()
{
    static const TypeTargets targets{
        TARGET_IMPLEMENT1_TYPE,
        TARGET_IMPLEMENT1_TYPE_REF,
        false,
        &CSDR_BDCInterface::GetImplementTypeERID,
        &CSDR_BDCInterface::GetImplementTypeValue,
        "BL::HandleMachineImplementTypeMessage - FDSR was unable to set implement 1 typeRefId in data store",
        "BL::HandleMachineImplementTypeMessage - FSDR tried to set to implement type %d but it was not found in "
        "BDC",
        "BL::HandleMachineImplementTypeMessage - FDSR was unable to set implement 1 typeId or typeRefId in data "
        "store",
        "BL::UpdateEquipmentIfSetByFDSR - FSDR tried to set to implement type %d but it was not found in BDC",
    };
    return targets;
}
