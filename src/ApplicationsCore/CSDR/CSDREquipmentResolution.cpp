/*
 * Resolves the dependent equipment settings after a machine, implement, connection or axle
 * selection changes. A change first settles the type, then checks that model and name still belong
 * to it, and finally loads offsets and widths from the setup data into the storage, falling back
 * on defaults or the controller model's offsets. The current selections live in the shared
 * storage, so methods pass results to each other by storing them and reading them back, which
 * makes the order of stores and calls matter. Settings of the selected machine and first implement
 * are also written back to the setup data. Targets whose parent selection is undefined are locked
 * through the task, and unlocked again once the parent is set.
 */
#include "CSDR/CSDREquipmentResolution.hpp"

#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRLog.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDRTaskHooks.hpp"
#include "CSDR/CSDRValues.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"
#include "CSDR/ModelOffsetTable.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/Representation.hpp"

#include <array>

namespace {

using ImplementTargets = CSDRImplementTargets;

// Maps implement number 1, 2 or 3 to its target numbers. Any other number falls back to implement
// 1, so 0 or 4 gives entry 0 and the index stays inside the table.
const ImplementTargets& TargetsOf(std::uint32_t n)
{
    return CSDR_IMPLEMENT_TARGETS[(n >= 1 && n <= 3 ? n : 1) - 1];
}

// Value of TARGET_MACHINE_TYPE_REF with rules of its own: the first implement runs on default
// offsets, and StoreImplementSettingsToBDC does not replace offsets the setup data already hold.
constexpr std::uint32_t kMachineTypeTwo = 2;
// Member of the axle type that turns the receiver's inline direction positive on machines outside
// class A. Class A machines are forced to this member.
constexpr std::uint32_t kAxleNotSteering = 5143;
// Axle member stored on a type reset for machines outside class A.
constexpr std::uint32_t kAxleDefault = 5144;
// Connection a machine of type value 2 gets when its type is reset.
constexpr std::uint32_t kConnectionThreePoint = 5031;

// An invalid number does not count as zero, so an unset distance never changes a direction. The
// comparison is exact: 0.001 is not zero.
bool IsZero(const VariableNumber& number)
{
    return number.IsValid() && number.GetSourceValue() == 0.0;
}

// Changes the value only when its member is the given one, so a direction that already names a
// side is kept.
void Replace(DefinedTypeValue& value, std::uint32_t type, std::uint32_t from, std::uint32_t to)
{
    if (CSDRMemberOf(value) == from)
        value = CSDRMakeDefined(type, to);
}

// The opposite of Replace: the distance decides, and whatever side the direction named is
// overwritten. With a valid distance of 0.0 a positive side becomes the zero member; with 1.5 it
// stays positive.
void ZeroOn(const VariableNumber& distance, DefinedTypeValue& direction, std::uint32_t type,
            std::uint32_t zero)
{
    if (IsZero(distance))
        direction = CSDRMakeDefined(type, zero);
}

// The representation a recomputed width keeps: its own, else the fallback.
std::uint32_t TagOf(const VariableNumber& number, std::uint32_t fallback)
{
    // A number may carry no representation, and the null check keeps the tag lookup from
    // dereferencing it.
    const Representation* representation = number.GetRepresentation();
    return representation != nullptr ? representation->GetDomainTag() : fallback;
}

// Fallback tags for UpdateImplementWidths: 20 for implement width and track spacing, 97 for the
// two row counts. They apply only when the number being recomputed has no representation.
constexpr std::uint32_t kImplementWidthRepresentation = 20;
constexpr std::uint32_t kRowsRepresentation = 97;

} // namespace

// The storage cannot be copied, so it is held by reference and has to outlive this object.
CSDREquipmentResolution::CSDREquipmentResolution(CSDRDataStorage& storage, CSDRBusinessLogic& logic,
                                                 CSDR_BDCInterface& setupData,
                                                 const ModelOffsetTable& modelOffsets, CSDRTaskHooks& task)
    : m_storage(storage), m_logic(logic), m_setupData(setupData), m_modelOffsets(modelOffsets), m_task(task)
{
}

// ---- Small helpers ----

BDC_ERID CSDREquipmentResolution::Id(std::uint32_t target) const
{
    // GetValue leaves its output alone when the target is missing or of another kind, so the
    // caller then gets a default-constructed id, the same value ClearImplementType stores to clear
    // a type.
    BDC_ERID id;
    m_storage.GetValue(target, id);
    return id;
}

std::uint32_t CSDREquipmentResolution::Value(std::uint32_t target) const
{
    // Starts at 0 because a failed read does not touch it. A missing type value therefore matches
    // neither type value 2 nor any implement class tested in this code.
    std::uint32_t value = 0;
    m_storage.GetValue(target, value);
    return value;
}

DefinedTypeValue CSDREquipmentResolution::Defined(std::uint32_t target) const
{
    // As with Id, a failed read yields a default-constructed value rather than an error, so
    // callers cannot tell a missing target from an unset one.
    DefinedTypeValue value;
    m_storage.GetValue(target, value);
    return value;
}

bool CSDREquipmentResolution::Store(std::uint32_t target, const BDC_ERID& value, std::uint32_t owner)
{
    // False means the storage refused the write, for example because the current owner has a
    // higher priority. MachineTypeChanged relies on this result to keep a type and its numeric
    // value in step.
    return m_storage.SetValue(target, value, owner);
}

bool CSDREquipmentResolution::Store(std::uint32_t target, std::uint32_t value, std::uint32_t owner)
{
    return m_storage.SetValue(target, value, owner);
}

// The lock owner names the reason for the lock. Unlocking has to pass the same reason, since one
// target can be locked under several, such as an undefined parent and a machine type.
void CSDREquipmentResolution::LockTargets(std::initializer_list<std::uint32_t> targets,
                                          std::uint32_t lockOwner)
{
    for (std::uint32_t target : targets)
        m_task.LockTarget(target, lockOwner);
}

void CSDREquipmentResolution::UnlockTargets(std::initializer_list<std::uint32_t> targets,
                                            std::uint32_t lockOwner)
{
    for (std::uint32_t target : targets)
        m_task.UnlockTarget(target, lockOwner);
}

// Used while no first implement is selected. The list must match UnlockFirstImplementSettings, or
// a target would stay locked after an implement is chosen.
void CSDREquipmentResolution::LockFirstImplementSettings()
{
    LockTargets({33, 34, 35, 37, 39, 42, 45, 46, 47, 48}, CSDR_LOCK_SETUP_DATA_OFFSETS);
}

void CSDREquipmentResolution::UnlockFirstImplementSettings()
{
    UnlockTargets({33, 34, 35, 37, 39, 42, 45, 46, 47, 48}, CSDR_LOCK_SETUP_DATA_OFFSETS);
}

// Both ranges are inclusive: 8, 16, 24 and 29 belong to the class, 7, 17, 23 and 30 do not. For
// this class a zero inline direction resolves to negative instead of positive.
bool CSDREquipmentResolution::IsImplementClassA(std::uint32_t implementType)
{
    return (implementType >= 8 && implementType <= 16) || (implementType >= 24 && implementType <= 29);
}

// Types whose widths start out in rows after a type change. Except for 1, they all lie in class A
// as well, so the two tests are independent and one type can pass both.
bool CSDREquipmentResolution::IsRowImplementType(std::uint32_t implementType)
{
    switch (implementType) {
    case 1:
    case 8:
    case 9:
    case 13:
    case 16:
    case 24:
        return true;
    default:
        return false;
    }
}

// ---- Direction rules ----

void CSDREquipmentResolution::NormaliseMachineOffsetDirections(MachineOffsetSettings& record) const
{
    // The machine type and the axle come from the storage, not from the record. A caller holding a
    // new axle value must store it before calling this, as StoreMachineSettings does.
    if (CSDRBusinessLogic::IsMachineClassA(Value(TARGET_MACHINE_TYPE_REF))) {
        Replace(record.receiverInlineOffsetDirection, CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO,
                CSDR_INLINE_NEGATIVE);
        Replace(record.connectionInlineOffsetDirection, CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO,
                CSDR_INLINE_NEGATIVE);
    } else {
        // Outside class A the connection resolves to positive, while the receiver depends on the
        // axle: member 5143 gives positive, any other member negative. Directions that are not the
        // zero member pass through unchanged.
        Replace(record.connectionInlineOffsetDirection, CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO,
                CSDR_INLINE_POSITIVE);
        const bool axleNotSteering = CSDRMemberOf(Defined(TARGET_NON_STEERING_AXLE)) == kAxleNotSteering;
        Replace(record.receiverInlineOffsetDirection, CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO,
                axleNotSteering ? CSDR_INLINE_POSITIVE : CSDR_INLINE_NEGATIVE);
    }
    Replace(record.receiverLateralOffsetSide, CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_ZERO, CSDR_LATERAL_POSITIVE);
}

void CSDREquipmentResolution::NormaliseImplementOffsetDirections(ImplementOffsetSettings& record) const
{
    // One side serves both inline directions, chosen by the type value of implement 1. Type value
    // 10 gives negative, 20 gives positive. The lateral side does not depend on the type.
    const std::uint32_t inlineSide =
        IsImplementClassA(Value(TARGET_IMPLEMENT1_TYPE_REF)) ? CSDR_INLINE_NEGATIVE : CSDR_INLINE_POSITIVE;
    Replace(record.controlPointInlineOffsetDirection, CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO, inlineSide);
    Replace(record.frontOffsetDirection, CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO, inlineSide);
    Replace(record.controlPointLateralOffsetSide, CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_ZERO,
            CSDR_LATERAL_POSITIVE);
}

void CSDREquipmentResolution::NormaliseReceiverPointDirections(ImplementReceiverPointSettings& record) const
{
    // Uses the same class rule as NormaliseImplementOffsetDirections, so the receiver point and
    // the control point of one implement resolve to the same inline side.
    const std::uint32_t inlineSide =
        IsImplementClassA(Value(TARGET_IMPLEMENT1_TYPE_REF)) ? CSDR_INLINE_NEGATIVE : CSDR_INLINE_POSITIVE;
    Replace(record.inlineOffsetDirection, CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO, inlineSide);
    Replace(record.lateralOffsetSide, CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_ZERO, CSDR_LATERAL_POSITIVE);
}

// Reverses what the Normalise methods do: those replace the zero member by a side, this puts the
// zero member back wherever the distance is exactly zero. A direction with an invalid or nonzero
// distance is left as it is. The records are changed in place and nothing is stored.
void CSDREquipmentResolution::SetZeroOffsetDirections(MachineOffsetSettings& machine,
                                                      ImplementOffsetSettings& implement,
                                                      ImplementReceiverPointSettings& receiver)
{
    constexpr std::uint32_t lateral = CSDR_DT_LATERAL_SIDE;
    constexpr std::uint32_t fore = CSDR_DT_INLINE_DIRECTION;
    ZeroOn(machine.receiverLateralOffset, machine.receiverLateralOffsetSide, lateral, CSDR_LATERAL_ZERO);
    ZeroOn(machine.receiverInlineOffset, machine.receiverInlineOffsetDirection, fore, CSDR_INLINE_ZERO);
    ZeroOn(machine.connectionInlineOffset, machine.connectionInlineOffsetDirection, fore, CSDR_INLINE_ZERO);
    ZeroOn(implement.controlPointLateralOffset, implement.controlPointLateralOffsetSide, lateral,
           CSDR_LATERAL_ZERO);
    ZeroOn(implement.controlPointInlineOffset, implement.controlPointInlineOffsetDirection, fore,
           CSDR_INLINE_ZERO);
    ZeroOn(implement.frontOffset, implement.frontOffsetDirection, fore, CSDR_INLINE_ZERO);
    ZeroOn(implement.rearConnectionLateralOffset, implement.rearConnectionLateralOffsetSide, lateral,
           CSDR_LATERAL_ZERO);
    ZeroOn(implement.rearConnectionInlineOffset, implement.rearConnectionInlineOffsetDirection, fore,
           CSDR_INLINE_ZERO);
    ZeroOn(receiver.lateralOffset, receiver.lateralOffsetSide, lateral, CSDR_LATERAL_ZERO);
    ZeroOn(receiver.inlineOffset, receiver.inlineOffsetDirection, fore, CSDR_INLINE_ZERO);
}

// ---- Machine ----

void CSDREquipmentResolution::StoreMachineSettings(MachineOffsetSettings& record,
                                                   const DefinedTypeValue& hitchType,
                                                   const DefinedTypeValue& axleLocation)
{
    // Connection and axle go in before the record is normalised, because
    // NormaliseMachineOffsetDirections reads the axle back from the storage. In the other order a
    // zero receiver direction would be resolved with the previous axle.
    m_storage.SetValue(TARGET_CONNECTION_TYPE, hitchType, CSDR_OWNER_SETUP_DATA);
    m_storage.SetValue(TARGET_NON_STEERING_AXLE, axleLocation, CSDR_OWNER_SETUP_DATA);
    NormaliseMachineOffsetDirections(record);
    m_logic.SetMachineOffsets(record, CSDR_OWNER_SETUP_DATA);
}

// True only when the controller model has offset settings and they loaded successfully. The record
// is not stored here; the caller decides on that and on the owner.
bool CSDREquipmentResolution::LoadControllerModelOffsets(MachineOffsetSettings& record) const
{
    const std::uint32_t model = m_task.GetControllerModel();
    return m_modelOffsets.HasModelOffsetSettings(model) &&
           m_modelOffsets.LoadSettingsForMachineModel(model, record, m_task.GetAppsDataState()) == SC_SUCCESS;
}

// Follows a new machine type, model or name. The selection is made consistent first, then offsets
// are loaded for what is left of it. With typeChanged set, the type's defaults are laid down
// beforehand so that model and machine settings can replace them.
void CSDREquipmentResolution::MachineChanged(bool typeChanged)
{
    if (typeChanged)
        MachineTypeChanged(true);
    const BDC_ERID type = Id(TARGET_MACHINE_TYPE);
    const BDC_ERID model = Id(TARGET_MACHINE_MODEL);
    const BDC_ERID machine = Id(TARGET_MACHINE_NAME);
    const BDC_ERID undefined;
    if (!type.IsUndefined()) {
        UnlockTargets({TARGET_MACHINE_MODEL, TARGET_MACHINE_NAME}, CSDR_LOCK_PARENT_UNDEFINED);
        // A model that fits the type makes the machine answer to the model. Otherwise the model is
        // cleared and the machine is checked against the type alone, so a machine can stay
        // selected without a model.
        bool belongs = false;
        if (m_setupData.IsModelOfType(TARGET_MACHINE_TYPE, type, model)) {
            belongs = m_setupData.IsOfModel(TARGET_MACHINE_MODEL, model, machine);
        } else {
            Store(TARGET_MACHINE_MODEL, undefined, CSDR_OWNER_USER_INTERFACE);
            belongs = m_setupData.IsOfType(TARGET_MACHINE_TYPE, type, machine);
        }
        if (!belongs)
            Store(TARGET_MACHINE_NAME, undefined, CSDR_OWNER_USER_INTERFACE);
    } else {
        // Without a type neither a model nor a machine can be valid, so both are cleared before
        // they are locked.
        Store(TARGET_MACHINE_MODEL, undefined, CSDR_OWNER_USER_INTERFACE);
        Store(TARGET_MACHINE_NAME, undefined, CSDR_OWNER_USER_INTERFACE);
        LockTargets({TARGET_MACHINE_MODEL, TARGET_MACHINE_NAME}, CSDR_LOCK_PARENT_UNDEFINED);
    }

    // The current values are laid over the defaults, so a field that neither the storage nor the
    // setup data fill keeps its default.
    MachineOffsetSettings record = m_logic.GetDefaultMachineOffsets();
    m_logic.GetMachineOffsets(record);
    DefinedTypeValue hitch = Defined(TARGET_CONNECTION_TYPE);
    DefinedTypeValue axle;
    // Read again because the check above may just have cleared the model; the earlier copy would
    // still name it.
    const BDC_ERID currentModel = Id(TARGET_MACHINE_MODEL);
    if (!currentModel.IsUndefined() &&
        m_setupData.ReadMachineModelSettings(currentModel, record, hitch, axle)) {
        StoreMachineSettings(record, hitch, axle);
        ApplyConnectionType();
    }
    const BDC_ERID currentMachine = Id(TARGET_MACHINE_NAME);
    if (!currentMachine.IsUndefined()) {
        UnlockTargets({24, 26}, CSDR_LOCK_SETUP_DATA_OFFSETS);
        if (m_setupData.ReadMachineSettings(currentMachine, record, hitch, axle)) {
            StoreMachineSettings(record, hitch, axle);
            // The controller model's offsets are a last resort, used when the machine has no
            // settings in the setup data and no model is selected.
            ApplyConnectionType();
        } else if (currentModel.IsUndefined() && LoadControllerModelOffsets(record)) {
            UnlockTargets({24, 26}, CSDR_LOCK_SETUP_DATA_OFFSETS);
            m_logic.SetMachineOffsets(record, CSDR_OWNER_USER_INTERFACE);
        }
    } else {
        // With no machine selected the controller model's offsets can still apply. The targets are
        // unlocked for that write and locked afterwards, so on this path they end up locked in
        // either case.
        if (currentModel.IsUndefined() && LoadControllerModelOffsets(record)) {
            UnlockTargets({24, 26}, CSDR_LOCK_SETUP_DATA_OFFSETS);
            m_logic.SetMachineOffsets(record, CSDR_OWNER_USER_INTERFACE);
        }
        LockTargets({24, 26}, CSDR_LOCK_SETUP_DATA_OFFSETS);
    }
}

// Applies what the machine type dictates and then resolves all three implements against it. With
// resetOffsets false, as on a refresh, machine offsets are kept, and connection and axle are
// rewritten only for class A, where the type fixes them.
void CSDREquipmentResolution::MachineTypeChanged(bool resetOffsets)
{
    MachineOffsetSettings record = m_logic.GetDefaultMachineOffsets();
    DefinedTypeValue connection = CSDRMakeDefined(CSDR_DT_CONNECTION_TYPE);
    DefinedTypeValue axle = CSDRMakeDefined(CSDR_DT_NON_STEERING_AXLE, kAxleDefault);
    const std::uint32_t typeValue = Value(TARGET_MACHINE_TYPE_REF);
    // Locks of an earlier type are dropped first and set again below only if the new type calls
    // for them. Going from class A to another type would otherwise leave the connection locked.
    UnlockTargets({TARGET_CONNECTION_TYPE, TARGET_NON_STEERING_AXLE}, CSDR_LOCK_MACHINE_TYPE);

    const bool classA = CSDRBusinessLogic::IsMachineClassA(typeValue);
    if (classA) {
        record.receiverInlineOffsetDirection =
            CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
        record.connectionInlineOffsetDirection =
            CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
        axle = CSDRMakeDefined(CSDR_DT_NON_STEERING_AXLE, kAxleNotSteering);
        connection = CSDRMakeDefined(CSDR_DT_CONNECTION_TYPE, CSDR_CONNECTION_SELF_PROPELLED);
    } else if (typeValue == kMachineTypeTwo) {
        connection = CSDRMakeDefined(CSDR_DT_CONNECTION_TYPE, kConnectionThreePoint);
    }

    if (resetOffsets) {
        UnlockTargets({24, 26}, CSDR_LOCK_SETUP_DATA_OFFSETS);
        m_logic.SetMachineOffsets(record, CSDR_OWNER_USER_INTERFACE);
    }
    // Type value 2 without a reset stores nothing here, so a connection chosen earlier survives a
    // refresh. Class A is written in both cases.
    if (resetOffsets || classA) {
        m_storage.SetValue(TARGET_CONNECTION_TYPE, connection, CSDR_OWNER_USER_INTERFACE);
        m_storage.SetValue(TARGET_NON_STEERING_AXLE, axle, CSDR_OWNER_USER_INTERFACE);
    }
    // Class A fixes both connection and axle; type value 2 fixes only the axle and leaves the
    // connection open.
    if (classA)
        m_task.LockTarget(TARGET_CONNECTION_TYPE, CSDR_LOCK_MACHINE_TYPE);
    if (classA || typeValue == kMachineTypeTwo)
        m_task.LockTarget(TARGET_NON_STEERING_AXLE, CSDR_LOCK_MACHINE_TYPE);

    const BDC_ERID machineType = Id(TARGET_MACHINE_TYPE);
    // The order from 1 to 3 matters, and each type is read inside the loop. When implement 1 loses
    // its type, ImplementChanged(1, true) also clears 2 and 3, so the next rounds see them as
    // undefined. An implement with a type is skipped while the machine type is undefined.
    for (std::uint32_t n = 1; n <= 3; ++n) {
        const ImplementTargets& targets = TargetsOf(n);
        const BDC_ERID type = Id(targets.type);
        if (!type.IsUndefined() && !machineType.IsUndefined()) {
            if (m_setupData.IsImplementTypeAllowed(machineType, type)) {
                ImplementChanged(n, false);
                continue;
            }
            // Only implement 1 can receive a replacement, namely when the machine type allows a
            // single implement type. For 2 and 3 the id stays undefined, which clears their type.
            BDC_ERID replacement;
            if (n == 1)
                m_setupData.GetOnlyImplementType(machineType, replacement);
            // The numeric value is written only after the id was accepted. If the id is refused,
            // the old pair stays together and the implement is not resolved again.
            if (Store(targets.type, replacement, CSDR_OWNER_USER_INTERFACE)) {
                std::uint32_t value = 0;
                m_setupData.GetImplementTypeValue(replacement, value);
                Store(targets.value, value, CSDR_OWNER_USER_INTERFACE);
                ImplementChanged(n, true);
            }
        } else if (type.IsUndefined()) {
            BDC_ERID only;
            if (n == 1 && !machineType.IsUndefined() && m_setupData.GetOnlyImplementType(machineType, only)) {
                std::uint32_t value = 0;
                m_setupData.GetImplementTypeValue(only, value);
                if (Store(targets.type, only, CSDR_OWNER_USER_INTERFACE))
                    Store(targets.value, value, CSDR_OWNER_USER_INTERFACE);
            }
            ImplementChanged(n, true);
        }
    }
}

// ---- Implements ----

void CSDREquipmentResolution::ImplementChanged(std::uint32_t n, bool typeChanged)
{
    // Has to run before the ids are read, because it can clear the type of this implement.
    if (typeChanged)
        ApplyImplementTypeChange(n);
    const ImplementTargets& targets = TargetsOf(n);
    const BDC_ERID type = Id(targets.type);
    const BDC_ERID model = Id(targets.model);
    const BDC_ERID implement = Id(targets.implement);
    const BDC_ERID undefined;
    if (!type.IsUndefined()) {
        UnlockTargets({targets.model, targets.implement}, CSDR_LOCK_PARENT_UNDEFINED);
        bool belongs = false;
        // As for machines, an implement whose model does not fit may stay selected if it belongs
        // to the type directly.
        if (m_setupData.IsModelOfType(targets.type, type, model)) {
            belongs = m_setupData.IsOfModel(targets.model, model, implement);
        } else {
            Store(targets.model, undefined, CSDR_OWNER_USER_INTERFACE);
            belongs = m_setupData.IsOfType(targets.type, type, implement);
        }
        if (!belongs)
            Store(targets.implement, undefined, CSDR_OWNER_USER_INTERFACE);
    } else {
        Store(targets.model, undefined, CSDR_OWNER_USER_INTERFACE);
        Store(targets.implement, undefined, CSDR_OWNER_USER_INTERFACE);
        LockTargets({targets.model, targets.implement}, CSDR_LOCK_PARENT_UNDEFINED);
    }
    // Offsets, receiver point and widths are kept for implement 1 only, so 2 and 3 are finished
    // once their ids are consistent.
    if (n != 1)
        return;
    // The settings are unlocked while they are loaded and locked again below if no implement is
    // named. Model and implement are read afresh, since the steps above may have cleared them.
    UnlockFirstImplementSettings();
    const BDC_ERID currentModel = Id(TARGET_IMPLEMENT1_MODEL);
    const BDC_ERID currentImplement = Id(TARGET_IMPLEMENT1_NAME);
    ApplyFirstImplementSettings(currentModel, currentImplement);
    if (currentImplement.IsUndefined()) {
        if (currentModel.IsUndefined() && m_modelOffsets.HasModelOffsetSettings(m_task.GetControllerModel()))
            m_logic.SetImplementOffsets(m_logic.GetDefaultImplementOffsets(), CSDR_OWNER_SETUP_DATA);
        LockFirstImplementSettings();
    }
}

// Loads the model's settings first and the implement's after them, so the implement's own values
// replace those of its model. Settings the implement lacks are created in the setup data from the
// values in force at that point, which may be those the model has just supplied.
void CSDREquipmentResolution::ApplyFirstImplementSettings(const BDC_ERID& model, const BDC_ERID& implement)
{
    const bool machineTypeTwo = Value(TARGET_MACHINE_TYPE_REF) == kMachineTypeTwo;
    const auto storeDefaults = [this] {
        m_logic.SetImplementOffsets(m_logic.GetDefaultImplementOffsets(), CSDR_OWNER_SETUP_DATA);
        m_logic.SetImplementReceiverPoint(m_logic.GetDefaultImplementReceiverPoint(), CSDR_OWNER_SETUP_DATA);
    };
    if (!model.IsUndefined()) {
        // For type value 2 the model's offsets and receiver point are passed over in favour of
        // defaults. The widths below are still taken from the model.
        if (machineTypeTwo) {
            storeDefaults();
        } else {
            ImplementOffsetSettings offsets = m_logic.GetDefaultImplementOffsets();
            if (m_setupData.ReadImplementModelOffsets(model, offsets)) {
                NormaliseImplementOffsetDirections(offsets);
                m_logic.SetImplementOffsets(offsets, CSDR_OWNER_SETUP_DATA);
            }
            ImplementReceiverPointSettings receiver = m_logic.GetDefaultImplementReceiverPoint();
            if (m_setupData.ReadImplementModelReceiverPoint(model, receiver)) {
                NormaliseReceiverPointDirections(receiver);
                m_logic.SetImplementReceiverPoint(receiver, CSDR_OWNER_SETUP_DATA);
            }
        }
        ImplementWidthSettings widths = m_logic.GetDefaultImplementWidths();
        if (m_setupData.ReadImplementModelWidths(model, widths))
            m_logic.SetImplementWidths(widths, CSDR_OWNER_SETUP_DATA);
    }
    if (implement.IsUndefined())
        return;
    if (machineTypeTwo)
        storeDefaults();

    ImplementOffsetSettings offsets = m_logic.GetDefaultImplementOffsets();
    const bool hadOffsets = m_setupData.ReadImplementOffsets(implement, offsets);
    // The record restarts from defaults and the current values, so nothing a failed read may have
    // left in it is written under the implement.
    if (!hadOffsets) {
        offsets = m_logic.GetDefaultImplementOffsets();
        m_logic.GetImplementOffsets(offsets);
        // Saving the current values gives a new implement its own record, so the next read for it
        // can succeed.
        m_setupData.WriteImplementOffsets(implement, offsets);
    } else if (!machineTypeTwo) {
        NormaliseImplementOffsetDirections(offsets);
        m_logic.SetImplementOffsets(offsets, CSDR_OWNER_SETUP_DATA);
    }
    ImplementReceiverPointSettings receiver = m_logic.GetDefaultImplementReceiverPoint();
    if (!m_setupData.ReadImplementReceiverPoint(implement, receiver)) {
        receiver = m_logic.GetDefaultImplementReceiverPoint();
        m_logic.GetImplementReceiverPoint(receiver);
        m_setupData.WriteImplementReceiverPoint(implement, receiver);
    } else if (!machineTypeTwo) {
        NormaliseReceiverPointDirections(receiver);
        m_logic.SetImplementReceiverPoint(receiver, CSDR_OWNER_SETUP_DATA);
    }
    ImplementWidthSettings widths = m_logic.GetDefaultImplementWidths();
    // Widths are read only when offsets were found. An implement without offsets is treated as
    // new, and the current widths are written for it.
    if (hadOffsets && m_setupData.ReadImplementWidths(implement, widths)) {
        m_logic.SetImplementWidths(widths, CSDR_OWNER_SETUP_DATA);
    } else {
        widths = m_logic.GetDefaultImplementWidths();
        m_logic.GetImplementWidths(widths);
        m_setupData.WriteImplementWidths(implement, widths);
    }
}

// Brings locks and derived settings in line with selections that are already in the storage. An
// undefined parent only locks its dependants here; farm, field, notes and license are not cleared.
void CSDREquipmentResolution::RefreshFromSetupData()
{
    constexpr std::uint32_t parent = CSDR_LOCK_PARENT_UNDEFINED;
    if (Id(TARGET_CLIENT).IsUndefined()) {
        LockTargets({TARGET_FARM, TARGET_FIELD}, parent);
    } else {
        // Farm depends on client and field on farm. With a client but no farm, the farm is
        // unlocked and the field locked.
        m_task.UnlockTarget(TARGET_FARM, parent);
        if (Id(TARGET_FARM).IsUndefined())
            m_task.LockTarget(TARGET_FIELD, parent);
        else
            m_task.UnlockTarget(TARGET_FIELD, parent);
    }

    const BDC_ERID task = Id(TARGET_TASK);
    if (task.IsUndefined()) {
        m_task.LockTarget(TARGET_TASK_NOTES, parent);
    } else {
        m_task.UnlockTarget(TARGET_TASK_NOTES, parent);
        std::string notes;
        if (m_setupData.GetTaskNotes(task, notes))
            m_storage.SetValue(TARGET_TASK_NOTES, notes, CSDR_OWNER_SETUP_DATA);
    }
    const BDC_ERID anOperator = Id(TARGET_OPERATOR);
    if (anOperator.IsUndefined()) {
        m_task.LockTarget(TARGET_OPERATOR_LICENSE, parent);
    } else {
        m_task.UnlockTarget(TARGET_OPERATOR_LICENSE, parent);
        std::string license;
        if (m_setupData.GetOperatorLicense(anOperator, license))
            m_storage.SetValue(TARGET_OPERATOR_LICENSE, license, CSDR_OWNER_SETUP_DATA);
    }

    // Taken before MachineTypeChanged(false), which does not alter the machine offsets. The hitch
    // is read after it, because for class A that call may have just stored the fixed connection.
    MachineOffsetSettings record = m_logic.GetDefaultMachineOffsets();
    m_logic.GetMachineOffsets(record);
    MachineTypeChanged(false);
    if (Id(TARGET_MACHINE_TYPE).IsUndefined())
        LockTargets({TARGET_MACHINE_MODEL, TARGET_MACHINE_NAME}, parent);
    const BDC_ERID model = Id(TARGET_MACHINE_MODEL);
    const BDC_ERID machine = Id(TARGET_MACHINE_NAME);
    DefinedTypeValue hitch = Defined(TARGET_CONNECTION_TYPE);
    DefinedTypeValue axle;
    if (!model.IsUndefined() && m_setupData.ReadMachineModelSettings(model, record, hitch, axle))
        StoreMachineSettings(record, hitch, axle);
    // Runs after the model, so the machine's own settings replace those of its model.
    if (!machine.IsUndefined() && m_setupData.ReadMachineSettings(machine, record, hitch, axle))
        StoreMachineSettings(record, hitch, axle);
    if (machine.IsUndefined())
        LockTargets({24, 26}, CSDR_LOCK_SETUP_DATA_OFFSETS);

    if (Id(TARGET_IMPLEMENT1_TYPE).IsUndefined())
        LockTargets({TARGET_IMPLEMENT1_MODEL, TARGET_IMPLEMENT1_NAME}, parent);
    const BDC_ERID implement = Id(TARGET_IMPLEMENT1_NAME);
    // MachineTypeChanged skips an implement that has a type while the machine type is undefined.
    // This call loads the settings of implement 1 in that case too.
    ApplyFirstImplementSettings(Id(TARGET_IMPLEMENT1_MODEL), implement);
    if (implement.IsUndefined())
        LockFirstImplementSettings();

    // Width targets are locked while the implement width was last set by field documentation, so
    // this test has to come after the loading above, which may change the owner.
    if (m_storage.GetOwner(TARGET_IMPLEMENT_WIDTH) == CSDR_OWNER_FIELD_DOCUMENTATION)
        LockTargets({49, 50, 51, 55}, CSDR_LOCK_EQUIPMENT_FROM_FDSR);
}

void CSDREquipmentResolution::UpdateImplementWidths(bool useRowsChanged, std::uint32_t owner)
{
    // Keeps the two forms of the widths, distance and rows, in agreement by recomputing one from
    // the other, then stores and saves the result.
    ImplementWidthSettings widths = m_logic.GetDefaultImplementWidths();
    m_logic.GetImplementWidths(widths);
    if (useRowsChanged)
        m_logic.ConvertCutWidthIncrement(widths.useRows);
    const auto distances = [&widths] {
        // The old width is passed along with its own representation, so a recomputed number keeps
        // the tag it had.
        widths.implementWidth = CSDRBusinessLogic::ConvertRowsToDistance(
            widths.implementWidthRows, widths.implementWidthRowWidth, widths.implementWidth,
            TagOf(widths.implementWidth, kImplementWidthRepresentation));
        widths.trackSpacing = CSDRBusinessLogic::ConvertRowsToDistance(
            widths.trackSpacingRows, widths.trackSpacingRowWidth, widths.trackSpacing,
            TagOf(widths.trackSpacing, kImplementWidthRepresentation));
    };
    const auto rows = [&widths] {
        widths.implementWidthRows = CSDRBusinessLogic::ConvertDistanceToRows(
            widths.implementWidth, widths.implementWidthRowWidth, widths.implementWidthRows,
            TagOf(widths.implementWidthRows, kRowsRepresentation));
        widths.trackSpacingRows = CSDRBusinessLogic::ConvertDistanceToRows(
            widths.trackSpacing, widths.trackSpacingRowWidth, widths.trackSpacingRows,
            TagOf(widths.trackSpacingRows, kRowsRepresentation));
    };
    // After a switch the form just left holds the operator's values; else
    // the form in use does.
    if (useRowsChanged == widths.useRows)
        rows();
    else
        distances();
    m_logic.SetImplementWidths(widths, owner);
    // Must follow SetImplementWidths, because it takes the widths from the storage and not from
    // this record.
    StoreImplementSettingsToBDC();
    m_task.SendImplementWidthToBPM();
    if (owner == CSDR_OWNER_USER_INTERFACE)
        m_task.PublishCSDRDataObject(0, 0, 1, 7, true);
}

void CSDREquipmentResolution::ReadImplementSettingsOrStorage(const BDC_ERID& implement,
                                                             ImplementOffsetSettings& offsets,
                                                             ImplementReceiverPointSettings& receiver,
                                                             bool& offsetsMissing,
                                                             bool& receiverMissing) const
{
    // The two parts are looked up independently: offsets may come from the setup data while the
    // receiver point comes from the storage. Each flag tells the caller which source was used.
    offsetsMissing = false;
    receiverMissing = false;
    if (!m_setupData.ReadImplementOffsets(implement, offsets)) {
        m_logic.GetImplementOffsets(offsets);
        offsetsMissing = true;
    }
    if (!m_setupData.ReadImplementReceiverPoint(implement, receiver)) {
        m_logic.GetImplementReceiverPoint(receiver);
        receiverMissing = true;
    }
}

// ---- Rules and write-back ----

void CSDREquipmentResolution::StoreImplementSettingsToBDC()
{
    // Saves the storage's current widths, offsets and receiver point under the first implement's
    // name. Without a named implement there is nothing to save them under, and it returns. A
    // failed write is logged and the remaining writes are still tried.
    ImplementWidthSettings widths = m_logic.GetDefaultImplementWidths();
    ImplementOffsetSettings offsets = m_logic.GetDefaultImplementOffsets();
    ImplementReceiverPointSettings receiver = m_logic.GetDefaultImplementReceiverPoint();
    const BDC_ERID implement = Id(TARGET_IMPLEMENT1_NAME);
    const bool machineTypeTwo = Value(TARGET_MACHINE_TYPE_REF) == kMachineTypeTwo;
    m_logic.GetImplementWidths(widths);
    m_logic.GetImplementOffsets(offsets);
    m_logic.GetImplementReceiverPoint(receiver);
    if (implement.IsUndefined())
        return;
    // These stay false for other machine types, so both records are written. For type value 2 they
    // suppress the write of a record that exists, while a missing one is still created.
    bool offsetsFound = false;
    bool receiverFound = false;
    if (machineTypeTwo) {
        // Such a machine keeps whatever the setup data already hold.
        bool offsetsMissing = false;
        bool receiverMissing = false;
        // Scratch records: only the missing flags are used, and the values written below are those
        // from the storage.
        ImplementOffsetSettings heldOffsets = m_logic.GetDefaultImplementOffsets();
        ImplementReceiverPointSettings heldReceiver = m_logic.GetDefaultImplementReceiverPoint();
        ReadImplementSettingsOrStorage(implement, heldOffsets, heldReceiver, offsetsMissing, receiverMissing);
        offsetsFound = !offsetsMissing;
        receiverFound = !receiverMissing;
    }
    if (!offsetsFound && !m_setupData.WriteImplementOffsets(implement, offsets))
        DebugHistoryLog(CSDRDebugLog(),
                        "BL::StoreImplementSettingsToBDC - Storing offsets under name failed");
    if (!receiverFound && !m_setupData.WriteImplementReceiverPoint(implement, receiver))
        DebugHistoryLog(CSDRDebugLog(),
                        "BL::StoreImplementSettingsToBDC - Storing offsets under name failed");
    // Widths are written for type value 2 as well; the exception above covers only offsets and
    // receiver point.
    if (!m_setupData.WriteImplementWidths(implement, widths))
        DebugHistoryLog(CSDRDebugLog(), "BL::StoreImplementSettingsToBDC - Storing widths under name failed");
}

void CSDREquipmentResolution::StoreMachineSettingsToBDC()
{
    // Does nothing without a named machine. Connection and axle are kept apart from the offsets
    // record in the storage, so they are fetched separately and saved together with it.
    const BDC_ERID machine = Id(TARGET_MACHINE_NAME);
    const DefinedTypeValue connection = Defined(TARGET_CONNECTION_TYPE);
    const DefinedTypeValue axle = Defined(TARGET_NON_STEERING_AXLE);
    MachineOffsetSettings record = m_logic.GetDefaultMachineOffsets();
    m_logic.GetMachineOffsets(record);
    if (!machine.IsUndefined() && !m_setupData.WriteMachineSettings(machine, record, connection, axle))
        DebugHistoryLog(CSDRDebugLog(),
                        "BL::StoreImplementSettingsToBDC - Storing settings under name failed");
}

void CSDREquipmentResolution::ApplyNonSteeringAxleDirection()
{
    // Class A and type value 2 are left out because MachineTypeChanged fixes and locks their axle.
    const std::uint32_t typeValue = Value(TARGET_MACHINE_TYPE_REF);
    if (CSDRBusinessLogic::IsMachineClassA(typeValue) || typeValue == kMachineTypeTwo)
        return;
    MachineOffsetSettings record = m_logic.GetDefaultMachineOffsets();
    m_logic.GetMachineOffsets(record);
    const bool axleNotSteering = CSDRMemberOf(Defined(TARGET_NON_STEERING_AXLE)) == kAxleNotSteering;
    // Unlike NormaliseMachineOffsetDirections, this sets the direction whatever it was: a changed
    // axle overrides a side chosen before. Member 5143 gives positive, any other negative.
    record.receiverInlineOffsetDirection = CSDRMakeDefined(
        CSDR_DT_INLINE_DIRECTION, axleNotSteering ? CSDR_INLINE_POSITIVE : CSDR_INLINE_NEGATIVE);
    m_logic.SetMachineOffsets(record, CSDR_OWNER_USER_INTERFACE);
}

// Loads the connection distance that belongs to the current connection type, points the inline
// directions of machine and implement to the matching side, and saves both. The connection type
// must already be in the storage.
void CSDREquipmentResolution::ApplyConnectionType()
{
    const BDC_ERID model = Id(TARGET_MACHINE_MODEL);
    const BDC_ERID machine = Id(TARGET_MACHINE_NAME);
    const DefinedTypeValue connection = Defined(TARGET_CONNECTION_TYPE);
    MachineOffsetSettings record = m_logic.GetDefaultMachineOffsets();
    m_logic.GetMachineOffsets(record);
    ImplementOffsetSettings implement = m_logic.GetDefaultImplementOffsets();

    bool found = false;
    if (!model.IsUndefined())
        found = m_setupData.ReadMachineModelConnectionDistance(
            model, record.connectionInlineOffset, record.connectionInlineOffsetDirection, connection);
    // Looked up after the model, so a distance held for the machine itself replaces the model's.
    if (!machine.IsUndefined())
        found = m_setupData.ReadMachineConnectionDistance(machine, record.connectionInlineOffset,
                                                          record.connectionInlineOffsetDirection, connection);
    if (found)
        m_logic.SetMachineOffsets(record, CSDR_OWNER_SETUP_DATA);

    // The connection type alone decides this side. It replaces the direction read with the
    // distance and is shared by the machine's connection, the implement's control point and its
    // front offset.
    const std::uint32_t direction = CSDRMemberOf(connection) == CSDR_CONNECTION_SELF_PROPELLED
                                        ? CSDR_INLINE_NEGATIVE
                                        : CSDR_INLINE_POSITIVE;
    // The owner locks on this target are lifted for the write and put back exactly as returned, so
    // the write leaves the lock state unchanged.
    const std::uint32_t connectionLocks =
        m_task.ReleaseOwnerLocks(TARGET_MACHINE_INLINE_CONNECTION_OFFSET_TYPE);
    record.connectionInlineOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, direction);
    m_logic.SetMachineOffsets(record, CSDR_OWNER_USER_INTERFACE);
    m_task.RestoreOwnerLocks(TARGET_MACHINE_INLINE_CONNECTION_OFFSET_TYPE, connectionLocks);

    // Only the two directions are to change, so the record is filled with the current offsets
    // first. Storing the bare defaults would wipe the distances.
    m_logic.GetImplementOffsets(implement);
    const std::uint32_t controlLocks =
        m_task.ReleaseOwnerLocks(TARGET_IMPLEMENT_CONTROL_POINT_INLINE_OFFSET_TYPE);
    const std::uint32_t frontLocks = m_task.ReleaseOwnerLocks(TARGET_IMPLEMENT_FRONT_OFFSET_TYPE);
    implement.controlPointInlineOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, direction);
    implement.frontOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, direction);
    m_logic.SetImplementOffsets(implement, CSDR_OWNER_USER_INTERFACE);
    m_task.RestoreOwnerLocks(TARGET_IMPLEMENT_CONTROL_POINT_INLINE_OFFSET_TYPE, controlLocks);
    m_task.RestoreOwnerLocks(TARGET_IMPLEMENT_FRONT_OFFSET_TYPE, frontLocks);

    // Both methods read from the storage, so they come last, after the new directions are in
    // place.
    StoreMachineSettingsToBDC();
    StoreImplementSettingsToBDC();
}

void CSDREquipmentResolution::ClearImplementType(std::uint32_t n)
{
    // Id and numeric value are cleared together. Class tests use the value, so a leftover value
    // would keep applying the rules of the removed type.
    const ImplementTargets& targets = TargetsOf(n);
    Store(targets.type, BDC_ERID(), CSDR_OWNER_USER_INTERFACE);
    Store(targets.value, std::uint32_t{0}, CSDR_OWNER_USER_INTERFACE);
}

// Resets what depends on the type of implement n. For implement 1 that means defaults for offsets,
// receiver point and widths, adjusted to connection and type; for each n, the type is checked
// against the machine type and the chain of implements is kept without gaps.
void CSDREquipmentResolution::ApplyImplementTypeChange(std::uint32_t n)
{
    ImplementOffsetSettings offsets = m_logic.GetDefaultImplementOffsets();
    const ImplementReceiverPointSettings receiver = m_logic.GetDefaultImplementReceiverPoint();
    ImplementWidthSettings widths = m_logic.GetDefaultImplementWidths();
    const BDC_ERID machineType = Id(TARGET_MACHINE_TYPE);
    // A snapshot taken on entry. The reference to this implement's own type points into it and so
    // stays usable after the storage has changed.
    const std::array<BDC_ERID, 3> types{Id(TARGET_IMPLEMENT1_TYPE), Id(TARGET_IMPLEMENT2_TYPE),
                                        Id(TARGET_IMPLEMENT3_TYPE)};
    const BDC_ERID& own = types[(n >= 1 && n <= 3 ? n : 1) - 1];

    bool noMachineType = false;
    if (n == 1) {
        // Target 42 is not in this list; ImplementChanged releases it with the full list once this
        // method returns.
        UnlockTargets({33, 34, 35, 37, 39, 45, 46, 47, 48}, CSDR_LOCK_SETUP_DATA_OFFSETS);
        UnlockTargets({49, 50, 51, 52, 53, 54, 55}, CSDR_LOCK_MACHINE_TYPE);
        if (CSDRMemberOf(Defined(TARGET_CONNECTION_TYPE)) == CSDR_CONNECTION_SELF_PROPELLED) {
            offsets.controlPointInlineOffsetDirection =
                CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
            offsets.frontOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
        } else if (machineType.IsUndefined()) {
            noMachineType = true;
        }
        // Written in full before the type is examined, so settings of the previous type do not
        // remain even when the new type is undefined or not allowed.
        m_logic.SetImplementOffsets(offsets, CSDR_OWNER_USER_INTERFACE);
        m_logic.SetImplementReceiverPoint(receiver, CSDR_OWNER_USER_INTERFACE);
        m_logic.SetImplementWidths(widths, CSDR_OWNER_USER_INTERFACE);
    }

    if (!machineType.IsUndefined() && !m_setupData.IsImplementTypeAllowed(machineType, own)) {
        if (!own.IsUndefined())
            ClearImplementType(n);
    } else if (n == 1) {
        // Reached when the machine type is undefined or allows this type. A row type, for example
        // 8, switches the default widths to rows; without a machine type it also belongs to class
        // A and turns both inline directions negative.
        const std::uint32_t typeValue = Value(TARGET_IMPLEMENT1_TYPE_REF);
        if (IsRowImplementType(typeValue)) {
            widths.useRows = true;
            m_logic.SetImplementWidths(widths, CSDR_OWNER_USER_INTERFACE);
        }
        if (noMachineType && IsImplementClassA(typeValue)) {
            offsets.controlPointInlineOffsetDirection =
                CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
            offsets.frontOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
            m_logic.SetImplementOffsets(offsets, CSDR_OWNER_USER_INTERFACE);
        }
    }

    // Implement 2 needs implement 1, implement 3 needs implement 2. The
    // cleared implements are resolved again without another type change,
    // which would come back here.
    if (types[0].IsUndefined()) {
        if (!types[1].IsUndefined()) {
            ClearImplementType(2);
            ImplementChanged(2, false);
        }
        if (!types[2].IsUndefined()) {
            ClearImplementType(3);
            ImplementChanged(3, false);
        }
        // Without a first implement type there is nothing the widths could describe. The next type
        // change of implement 1 unlocks them at the start of this method.
        LockTargets({49, 50, 51, 52, 53, 54, 55}, CSDR_LOCK_MACHINE_TYPE);
    } else if (types[1].IsUndefined() && !types[2].IsUndefined()) {
        ClearImplementType(3);
        ImplementChanged(3, false);
    }
}
