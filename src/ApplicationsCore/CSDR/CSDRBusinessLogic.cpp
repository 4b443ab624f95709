#include "CSDR/CSDRBusinessLogic.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRLog.hpp"
#include "CSDR/CSDRValues.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "IPC/IClientAssociation.hpp"
#include "NRVUtilities/NumericHelpers.hpp"
#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "TimerService/TimerService.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

constexpr const char* kSource = "ApplicationsCore\\CSDR\\CSDRBusinessLogic";
constexpr double kZeroToleranceMetres = 1e-7;

// The harvesting machine types: self-propelled, so their connection
// defaults to the other direction from the non-steering axle.
constexpr std::uint32_t kClassAMachineTypes[] = {3, 4, 5, 6, 10};

DebugHistory* Log() { return CSDRDebugLog(); }

// The character of a side's or direction's display name that the geometry
// log shows; a blank when the name is too short to have one.
char NameCharacter(const DefinedTypeValue& value, std::size_t index)
{
    const EnumerationMember* member = value.GetEnumerationMember();
    if (member == nullptr)
        return ' ';
    const std::string name = member->GetName();
    return index < name.size() ? name[index] : ' ';
}

// A number's value in its own unit for a log line; 0 when it has none.
double SourceValue(const VariableNumber& number) { return number.IsValid() ? number.GetSourceValue() : 0.0; }

// Sets out to value in unit, in out's own representation or, when it has
// none, in the fallback one.
void SetDistance(VariableNumber& out, std::uint32_t fallbackTag, UnitOfMeasure* unit, double value)
{
    if (out.GetRepresentation() == nullptr || out.SetValueInUnit(unit, value) != SC_SUCCESS)
        out.SetValueWithUnit(fallbackTag, unit, value);
}

// A part of a total: the number in its own unit, negated on the given member.
BaseNumber TotalPart(const VariableNumber& number, const DefinedTypeValue& sideOrDirection,
                     std::uint32_t negatedMember, const BaseNumber& start)
{
    if (!number.IsValid())
        return start;
    BaseNumber part;
    const double value = number.GetSourceValue();
    part.SetValue(CSDRMemberOf(sideOrDirection) == negatedMember ? -value : value, number.GetSourceUnitOfMeasure());
    return part;
}

struct TotalForm {
    std::uint32_t fallbackTag;  // for a distance without a representation of its own
    std::uint32_t type;
    std::uint32_t zero;
    std::uint32_t aboveZero;
    std::uint32_t belowZero;
};

// A signed total as a distance that is never negative and the member of its
// sign; within 1e-7 m of zero it is 0 on the zero member.
void SplitTotal(const BaseNumber& total, const TotalForm& form, VariableNumber& distance,
                DefinedTypeValue& sideOrDirection)
{
    UnitOfMeasure* unit = total.GetSourceUnitOfMeasure();
    const double value = total.GetSourceValue();
    SetDistance(distance, form.fallbackTag, unit, value);
    if (CSDRBusinessLogic::IsZeroInUnit(distance, "m", kZeroToleranceMetres)) {
        sideOrDirection = CSDRMakeDefined(form.type, form.zero);
        SetDistance(distance, form.fallbackTag, unit, 0.0);
    } else if (value > 0.0) {
        sideOrDirection = CSDRMakeDefined(form.type, form.aboveZero);
    } else {
        sideOrDirection = CSDRMakeDefined(form.type, form.belowZero);
        SetDistance(distance, form.fallbackTag, unit, -value);
    }
}

BaseNumber ZeroIn(const char* unitId)
{
    BaseNumber zero;
    zero.SetValueWithUnitId(0.0, unitId);
    return zero;
}

// A distance in centimetres, never positive on the negative member; 0 for a
// number that is not valid or cannot be converted.
double SignedCentimetres(const VariableNumber& distance, const DefinedTypeValue& sideOrDirection,
                         std::uint32_t negativeMember)
{
    double value = 0.0;
    if (!distance.IsValid() || distance.GetValueInUnit(&value, "cm") != SC_SUCCESS)
        return 0.0;
    if (CSDRMemberOf(sideOrDirection) == negativeMember && value > 0.0)
        value = -value;
    return value;
}

} // namespace

bool CSDRBusinessLogic::IsKnownUnit(const UnitOfMeasure* unit)
{
    if (unit == nullptr)
        return false;
    UnitSystemManager* units = UnitSystemManager::GetManager();
    if (units == nullptr)
        return false;
    const std::vector<UnitOfMeasure*> all = units->GetUnitsOfMeasure();
    return std::find(all.begin(), all.end(), unit) != all.end();
}

CSDRBusinessLogic::CSDRBusinessLogic(CSDRDataStorage& storage) : m_storage(storage) {}

// ---- Items and defaults ----

void CSDRBusinessLogic::CreateDataItems()
{
    const BDC_ERID undefined;
    const std::string empty;
    for (std::uint32_t target : {TARGET_CLIENT, TARGET_FARM, TARGET_FIELD, TARGET_TASK})
        m_storage.CreateDataItem(target, undefined, 0, 0);
    m_storage.CreateDataItem(TARGET_TASK_NOTES, empty, 0, 0);
    m_storage.CreateDataItem(TARGET_OPERATOR, undefined, 0, 0);
    m_storage.CreateDataItem(TARGET_OPERATOR_LICENSE, empty, 0, 0);

    m_storage.CreateDataItem(TARGET_WIND_SPEED, CSDRMakeNumber(65, "km1hr-1", 0.0), 0, 0);
    m_storage.CreateDataItem(TARGET_WIND_DIRECTION, CSDRMakeDefined(CSDR_DT_WIND_DIRECTION), 0, 0);
    m_storage.CreateDataItem(TARGET_TEMPERATURE, CSDRMakeNumber(64, "F", 0.0), 0, 0);
    m_storage.CreateDataItem(TARGET_SKY_CONDITION, CSDRMakeDefined(CSDR_DT_SKY_CONDITION), 0, 0);
    m_storage.CreateDataItem(TARGET_HUMIDITY, CSDRMakeNumber(63, "prcnt", 0.0), 0, 0);
    m_storage.CreateDataItem(TARGET_SOIL_TEMPERATURE, CSDRMakeNumber(66, "F", 0.0), 0, 0);
    m_storage.CreateDataItem(TARGET_SOIL_MOISTURE, CSDRMakeDefined(CSDR_DT_SOIL_MOISTURE), 0, 0);
    m_storage.CreateDataItem(TARGET_CROP_GROWTH_STAGE, empty, 0, 0);

    m_storage.CreateDataItem(TARGET_MACHINE_TYPE, undefined, 0, 0);
    m_storage.CreateDataItem(TARGET_MACHINE_TYPE_REF, std::uint32_t{0}, 0, 0);
    m_storage.CreateDataItem(TARGET_MACHINE_MODEL, undefined, 0, 0);
    m_storage.CreateDataItem(TARGET_MACHINE_NAME, undefined, 0, 0);
    m_storage.CreateDataItem(TARGET_CONNECTION_TYPE, CSDRMakeDefined(CSDR_DT_CONNECTION_TYPE), 0, 0);
    m_storage.CreateDataItem(TARGET_NON_STEERING_AXLE, CSDRMakeDefined(CSDR_DT_NON_STEERING_AXLE), 0, 0);

    const MachineOffsetSettings machine = GetDefaultMachineOffsets();
    m_storage.CreateDataItem(TARGET_MACHINE_LATERAL_RECEIVER_OFFSET, machine.receiverLateralOffset, 0, 0);
    m_storage.CreateDataItem(TARGET_MACHINE_LATERAL_RECEIVER_OFFSET_TYPE, machine.receiverLateralOffsetSide, 0, 0);
    m_storage.CreateDataItem(TARGET_MACHINE_INLINE_RECEIVER_OFFSET, machine.receiverInlineOffset, 0, 0);
    m_storage.CreateDataItem(TARGET_MACHINE_INLINE_RECEIVER_OFFSET_TYPE, machine.receiverInlineOffsetDirection, 0, 0);
    m_storage.CreateDataItem(TARGET_MACHINE_INLINE_CONNECTION_OFFSET, machine.connectionInlineOffset, 0, 0);
    m_storage.CreateDataItem(TARGET_MACHINE_INLINE_CONNECTION_OFFSET_TYPE, machine.connectionInlineOffsetDirection, 0,
                             0);

    m_storage.CreateDataItem(TARGET_IMPLEMENT1_TYPE, undefined, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT1_TYPE_REF, std::uint32_t{0}, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT1_MODEL, undefined, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT1_NAME, undefined, 0, 0);

    const ImplementOffsetSettings offsets = GetDefaultImplementOffsets();
    m_storage.CreateDataItem(TARGET_IMPLEMENT_CONTROL_POINT_LATERAL_OFFSET, offsets.controlPointLateralOffset, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_CONTROL_POINT_LATERAL_OFFSET_TYPE, offsets.controlPointLateralOffsetSide,
                             0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_CONTROL_POINT_INLINE_OFFSET, offsets.controlPointInlineOffset, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_CONTROL_POINT_INLINE_OFFSET_TYPE,
                             offsets.controlPointInlineOffsetDirection, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_FRONT_OFFSET, offsets.frontOffset, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_FRONT_OFFSET_TYPE, offsets.frontOffsetDirection, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_LENGTH, offsets.implementLength, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_REAR_CONNECTION_LATERAL_OFFSET, offsets.rearConnectionLateralOffset, 0,
                             0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_REAR_CONNECTION_LATERAL_OFFSET_TYPE,
                             offsets.rearConnectionLateralOffsetSide, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_REAR_CONNECTION_INLINE_OFFSET, offsets.rearConnectionInlineOffset, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_REAR_CONNECTION_INLINE_OFFSET_TYPE,
                             offsets.rearConnectionInlineOffsetDirection, 0, 0);

    const ImplementReceiverPointSettings receiver = GetDefaultImplementReceiverPoint();
    m_storage.CreateDataItem(TARGET_IMPLEMENT_RECEIVER_LATERAL_OFFSET, receiver.lateralOffset, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_RECEIVER_LATERAL_OFFSET_TYPE, receiver.lateralOffsetSide, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_RECEIVER_INLINE_OFFSET, receiver.inlineOffset, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_RECEIVER_INLINE_OFFSET_TYPE, receiver.inlineOffsetDirection, 0, 0);

    m_storage.CreateDataItem(TARGET_CUT_WIDTH_INCREMENT, CSDRMakeNumber(151, "in", 30.0), 0, 0);

    const ImplementWidthSettings widths = GetDefaultImplementWidths();
    m_storage.CreateDataItem(TARGET_IMPLEMENT_WIDTH, widths.implementWidth, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_WIDTH_ROWS, widths.implementWidthRows, 0, 0);
    m_storage.CreateDataItem(TARGET_IMPLEMENT_WIDTH_ROW_WIDTH, widths.implementWidthRowWidth, 0, 0);
    m_storage.CreateDataItem(TARGET_TRACK_SPACING, widths.trackSpacing, 0, 0);
    m_storage.CreateDataItem(TARGET_TRACK_SPACING_ROWS, widths.trackSpacingRows, 0, 0);
    m_storage.CreateDataItem(TARGET_TRACK_SPACING_ROW_WIDTH, widths.trackSpacingRowWidth, 0, 0);
    m_storage.CreateDataItem(TARGET_USE_ROWS, widths.useRows, 0, 0);
    m_storage.CreateDataItem(TARGET_PHYSICAL_IMPLEMENT_WIDTH, widths.physicalImplementWidth, 0, 0);

    for (std::uint32_t first : {TARGET_IMPLEMENT2_TYPE, TARGET_IMPLEMENT3_TYPE}) {
        m_storage.CreateDataItem(first, undefined, 0, 0);
        m_storage.CreateDataItem(first + 1, std::uint32_t{0}, 0, 0);
        m_storage.CreateDataItem(first + 2, undefined, 0, 0);
        m_storage.CreateDataItem(first + 3, undefined, 0, 0);
    }
}

MachineOffsetSettings CSDRBusinessLogic::GetDefaultMachineOffsets() const
{
    std::uint32_t machineType = 0;
    ReadTarget(TARGET_MACHINE_TYPE_REF, machineType);
    MachineOffsetSettings record;
    record.receiverLateralOffset = CSDRMakeNumber(142, "in", 0.0);
    record.receiverLateralOffsetSide = CSDRMakeDefined(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_POSITIVE);
    record.receiverInlineOffset = CSDRMakeNumber(166, "in", 0.0);
    record.receiverInlineOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_NEGATIVE);
    record.connectionInlineOffset = CSDRMakeNumber(167, "in", 0.0);
    record.connectionInlineOffsetDirection = CSDRMakeDefined(
        CSDR_DT_INLINE_DIRECTION, IsMachineClassA(machineType) ? CSDR_INLINE_NEGATIVE : CSDR_INLINE_POSITIVE);
    return record;
}

ImplementOffsetSettings CSDRBusinessLogic::GetDefaultImplementOffsets() const
{
    ImplementOffsetSettings record;
    record.controlPointLateralOffset = CSDRMakeNumber(168, "in", 0.0);
    record.controlPointLateralOffsetSide = CSDRMakeDefined(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_POSITIVE);
    record.controlPointInlineOffset = CSDRMakeNumber(169, "ft", 0.0);
    record.controlPointInlineOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_POSITIVE);
    record.frontOffset = CSDRMakeNumber(165, "ft", 0.0);
    record.frontOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_POSITIVE);
    record.implementLength = CSDRMakeNumber(164, "ft", 0.0);
    record.rearConnectionLateralOffset = CSDRMakeNumber(210, "ft", 0.0);
    record.rearConnectionLateralOffsetSide = CSDRMakeDefined(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_POSITIVE);
    record.rearConnectionInlineOffset = CSDRMakeNumber(209, "ft", 0.0);
    record.rearConnectionInlineOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_POSITIVE);
    return record;
}

ImplementReceiverPointSettings CSDRBusinessLogic::GetDefaultImplementReceiverPoint() const
{
    ImplementReceiverPointSettings record;
    record.lateralOffset = CSDRMakeNumber(173, "in", 0.0);
    record.lateralOffsetSide = CSDRMakeDefined(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_POSITIVE);
    record.inlineOffset = CSDRMakeNumber(172, "ft", 0.0);
    record.inlineOffsetDirection = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_POSITIVE);
    return record;
}

ImplementWidthSettings CSDRBusinessLogic::GetDefaultImplementWidths() const
{
    const bool metric = m_unitSystem == "umsMetric";
    const char* distanceUnit = metric ? "m" : "ft";
    const double distance = metric ? 9.144 : 30.0;
    const char* rowWidthUnit = metric ? "cm" : "in";
    const double rowWidth = metric ? 75.0 : 30.0;
    ImplementWidthSettings record;
    record.implementWidth = CSDRMakeNumber(20, distanceUnit, distance);
    record.implementWidthRows = CSDRMakeNumber(97, "row", 12.0);
    record.implementWidthRowWidth = CSDRMakeNumber(88, rowWidthUnit, rowWidth);
    record.trackSpacing = CSDRMakeNumber(21, distanceUnit, distance);
    record.trackSpacingRows = CSDRMakeNumber(96, "row", 12.0);
    record.trackSpacingRowWidth = CSDRMakeNumber(144, rowWidthUnit, rowWidth);
    record.useRows = false;
    record.physicalImplementWidth = CSDRMakeNumber(163, distanceUnit, distance);
    return record;
}

// ---- Records and the storage ----

void CSDRBusinessLogic::GetMachineOffsets(MachineOffsetSettings& record) const
{
    ReadTarget(TARGET_MACHINE_LATERAL_RECEIVER_OFFSET, record.receiverLateralOffset);
    ReadTarget(TARGET_MACHINE_LATERAL_RECEIVER_OFFSET_TYPE, record.receiverLateralOffsetSide);
    ReadTarget(TARGET_MACHINE_INLINE_RECEIVER_OFFSET, record.receiverInlineOffset);
    ReadTarget(TARGET_MACHINE_INLINE_RECEIVER_OFFSET_TYPE, record.receiverInlineOffsetDirection);
    ReadTarget(TARGET_MACHINE_INLINE_CONNECTION_OFFSET, record.connectionInlineOffset);
    ReadTarget(TARGET_MACHINE_INLINE_CONNECTION_OFFSET_TYPE, record.connectionInlineOffsetDirection);
}

void CSDRBusinessLogic::GetImplementOffsets(ImplementOffsetSettings& record) const
{
    ReadTarget(TARGET_IMPLEMENT_CONTROL_POINT_LATERAL_OFFSET, record.controlPointLateralOffset);
    ReadTarget(TARGET_IMPLEMENT_CONTROL_POINT_LATERAL_OFFSET_TYPE, record.controlPointLateralOffsetSide);
    ReadTarget(TARGET_IMPLEMENT_CONTROL_POINT_INLINE_OFFSET, record.controlPointInlineOffset);
    ReadTarget(TARGET_IMPLEMENT_CONTROL_POINT_INLINE_OFFSET_TYPE, record.controlPointInlineOffsetDirection);
    ReadTarget(TARGET_IMPLEMENT_FRONT_OFFSET, record.frontOffset);
    ReadTarget(TARGET_IMPLEMENT_FRONT_OFFSET_TYPE, record.frontOffsetDirection);
    ReadTarget(TARGET_IMPLEMENT_LENGTH, record.implementLength);
    ReadTarget(TARGET_IMPLEMENT_REAR_CONNECTION_LATERAL_OFFSET, record.rearConnectionLateralOffset);
    ReadTarget(TARGET_IMPLEMENT_REAR_CONNECTION_LATERAL_OFFSET_TYPE, record.rearConnectionLateralOffsetSide);
    ReadTarget(TARGET_IMPLEMENT_REAR_CONNECTION_INLINE_OFFSET, record.rearConnectionInlineOffset);
    ReadTarget(TARGET_IMPLEMENT_REAR_CONNECTION_INLINE_OFFSET_TYPE, record.rearConnectionInlineOffsetDirection);
}

void CSDRBusinessLogic::GetImplementReceiverPoint(ImplementReceiverPointSettings& record) const
{
    ReadTarget(TARGET_IMPLEMENT_RECEIVER_LATERAL_OFFSET, record.lateralOffset);
    ReadTarget(TARGET_IMPLEMENT_RECEIVER_LATERAL_OFFSET_TYPE, record.lateralOffsetSide);
    ReadTarget(TARGET_IMPLEMENT_RECEIVER_INLINE_OFFSET, record.inlineOffset);
    ReadTarget(TARGET_IMPLEMENT_RECEIVER_INLINE_OFFSET_TYPE, record.inlineOffsetDirection);
}

void CSDRBusinessLogic::GetImplementWidths(ImplementWidthSettings& record) const
{
    ReadTarget(TARGET_IMPLEMENT_WIDTH, record.implementWidth);
    ReadTarget(TARGET_IMPLEMENT_WIDTH_ROWS, record.implementWidthRows);
    ReadTarget(TARGET_IMPLEMENT_WIDTH_ROW_WIDTH, record.implementWidthRowWidth);
    ReadTarget(TARGET_TRACK_SPACING, record.trackSpacing);
    ReadTarget(TARGET_TRACK_SPACING_ROWS, record.trackSpacingRows);
    ReadTarget(TARGET_TRACK_SPACING_ROW_WIDTH, record.trackSpacingRowWidth);
    ReadTarget(TARGET_USE_ROWS, record.useRows);
    ReadTarget(TARGET_PHYSICAL_IMPLEMENT_WIDTH, record.physicalImplementWidth);
}

bool CSDRBusinessLogic::SetMachineOffsets(const MachineOffsetSettings& record, std::uint32_t owner)
{
    int changed = 0;
    changed |= SetValueIfChanged(TARGET_MACHINE_LATERAL_RECEIVER_OFFSET, record.receiverLateralOffset, owner);
    changed |= SetValueIfChanged(TARGET_MACHINE_LATERAL_RECEIVER_OFFSET_TYPE, record.receiverLateralOffsetSide, owner);
    changed |= SetValueIfChanged(TARGET_MACHINE_INLINE_RECEIVER_OFFSET, record.receiverInlineOffset, owner);
    changed |=
        SetValueIfChanged(TARGET_MACHINE_INLINE_RECEIVER_OFFSET_TYPE, record.receiverInlineOffsetDirection, owner);
    changed |= SetValueIfChanged(TARGET_MACHINE_INLINE_CONNECTION_OFFSET, record.connectionInlineOffset, owner);
    changed |= SetValueIfChanged(TARGET_MACHINE_INLINE_CONNECTION_OFFSET_TYPE, record.connectionInlineOffsetDirection,
                                 owner);
    return changed != 0;
}

bool CSDRBusinessLogic::SetImplementOffsets(const ImplementOffsetSettings& record, std::uint32_t owner)
{
    int changed = 0;
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_CONTROL_POINT_LATERAL_OFFSET, record.controlPointLateralOffset, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_CONTROL_POINT_LATERAL_OFFSET_TYPE,
                                 record.controlPointLateralOffsetSide, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_CONTROL_POINT_INLINE_OFFSET, record.controlPointInlineOffset, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_CONTROL_POINT_INLINE_OFFSET_TYPE,
                                 record.controlPointInlineOffsetDirection, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_FRONT_OFFSET, record.frontOffset, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_FRONT_OFFSET_TYPE, record.frontOffsetDirection, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_LENGTH, record.implementLength, owner);
    changed |=
        SetValueIfChanged(TARGET_IMPLEMENT_REAR_CONNECTION_LATERAL_OFFSET, record.rearConnectionLateralOffset, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_REAR_CONNECTION_LATERAL_OFFSET_TYPE,
                                 record.rearConnectionLateralOffsetSide, owner);
    changed |=
        SetValueIfChanged(TARGET_IMPLEMENT_REAR_CONNECTION_INLINE_OFFSET, record.rearConnectionInlineOffset, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_REAR_CONNECTION_INLINE_OFFSET_TYPE,
                                 record.rearConnectionInlineOffsetDirection, owner);
    return changed != 0;
}

bool CSDRBusinessLogic::SetImplementReceiverPoint(const ImplementReceiverPointSettings& record, std::uint32_t owner)
{
    int changed = 0;
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_RECEIVER_LATERAL_OFFSET, record.lateralOffset, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_RECEIVER_LATERAL_OFFSET_TYPE, record.lateralOffsetSide, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_RECEIVER_INLINE_OFFSET, record.inlineOffset, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_RECEIVER_INLINE_OFFSET_TYPE, record.inlineOffsetDirection, owner);
    return changed != 0;
}

bool CSDRBusinessLogic::SetImplementWidths(const ImplementWidthSettings& record, std::uint32_t owner)
{
    // The documentation task reports the implement's own width; the track
    // spacing and the physical width stay the operator's to change.
    const std::uint32_t spacingOwner = owner == CSDR_OWNER_FIELD_DOCUMENTATION ? CSDR_OWNER_USER_INTERFACE : owner;
    int changed = 0;
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_WIDTH, record.implementWidth, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_WIDTH_ROWS, record.implementWidthRows, owner);
    changed |= SetValueIfChanged(TARGET_IMPLEMENT_WIDTH_ROW_WIDTH, record.implementWidthRowWidth, owner);
    changed |= SetValueIfChanged(TARGET_TRACK_SPACING, record.trackSpacing, spacingOwner);
    changed |= SetValueIfChanged(TARGET_TRACK_SPACING_ROWS, record.trackSpacingRows, spacingOwner);
    changed |= SetValueIfChanged(TARGET_TRACK_SPACING_ROW_WIDTH, record.trackSpacingRowWidth, spacingOwner);
    changed |= SetValueIfChanged(TARGET_USE_ROWS, record.useRows, owner);
    changed |= SetValueIfChanged(TARGET_PHYSICAL_IMPLEMENT_WIDTH, record.physicalImplementWidth, spacingOwner);
    return changed != 0;
}

int CSDRBusinessLogic::Refused(const char* format, std::uint32_t target) const
{
    DebugHistoryLog(Log(), format, target, m_storage.IsLocked(target) ? "true" : "false", m_storage.GetOwner(target));
    return 0;
}

int CSDRBusinessLogic::SetValueIfChanged(std::uint32_t target, const BDC_ERID& value, std::uint32_t owner)
{
    BDC_ERID stored;
    ReadTarget(target, stored);
    if (stored == value)
        return 0;
    if (m_storage.SetValue(target, value, owner))
        return 1;
    return Refused("BL::SetValueIfChanged() - UI couldn't change BDC_TagId_T, target: %d, locked status: %s, owner: %d",
                   target);
}

int CSDRBusinessLogic::SetValueIfChanged(std::uint32_t target, const DefinedTypeValue& value, std::uint32_t owner)
{
    DefinedTypeValue stored;
    ReadTarget(target, stored);
    if (stored == value)
        return 0;
    if (m_storage.SetValue(target, value, owner))
        return 1;
    return Refused(
        "BL::SetValueIfChanged() - UI couldn't change DefinedTypeValue, target: %d, locked status: %s, owner: %d",
        target);
}

int CSDRBusinessLogic::SetValueIfChanged(std::uint32_t target, const VariableNumber& value, std::uint32_t owner)
{
    if (!value.IsValid())
        return 0;
    VariableNumber stored;
    ReadTarget(target, stored);
    if (stored.IsValid() && stored.Compare(&value) == 0)
        return 0;
    if (StoreVariableNumber(target, value, owner))
        return 1;
    return Refused(
        "BL::SetValueIfChanged() - UI couldn't change VariableNumber, target: %d, locked status: %s, owner: %d",
        target);
}

int CSDRBusinessLogic::SetValueIfChanged(std::uint32_t target, bool value, std::uint32_t owner)
{
    bool stored = false;
    if (m_storage.GetValue(target, stored) && stored == value)
        return 0;
    if (m_storage.SetValue(target, value, owner))
        return 1;
    return Refused("BL::SetValueIfChanged() - UI couldn't change bool, target: %d, locked status: %s, owner: %d",
                   target);
}

bool CSDRBusinessLogic::StoreVariableNumber(std::uint32_t target, VariableNumber number, std::uint32_t owner)
{
    if (!VerifyVariableNumberBeforeStoring(target, number))
        return false;
    return m_storage.SetValue(target, number, owner);
}

bool CSDRBusinessLogic::VerifyVariableNumberBeforeStoring(std::uint32_t target, VariableNumber& number) const
{
    VariableNumber current;
    if (!m_storage.GetValue(target, current)) {
        DebugHistoryLog(Log(), "BL::VerifyVariableNumberBeforeStoring - Target %d was not valid in Data Storage", target);
        return false;
    }
    if (!number.IsValid()) {
        DebugHistoryLog(Log(), "BL::VerifyVariableNumberBeforeStoring - New Variable number was not valid");
        return false;
    }
    double minimum = 0.0;
    double maximum = 0.0;
    if (!number.GetPresentationRange(number.GetSourceUnitOfMeasure(), minimum, maximum))
        return false;
    const double value = number.GetSourceValue();
    double clamped = value;
    if (minimum > value)
        clamped = minimum;
    else if (maximum < value)
        clamped = maximum;
    if (clamped != value) {
        const VariableNumber shape(number);
        number.SetValueLike(clamped, shape);
    }
    return true;
}

// ---- Decoding the user interface's record events ----

void CSDRBusinessLogic::DecodeEntry(const CSDRUIValueEntry& entry, VariableNumber& number,
                                    DefinedTypeValue* sideOrDirection, const char* decoder) const
{
    if (!IsKnownUnit(entry.Unit)) {
        DebugHistoryLog(Log(), "BL::%s - Unit of measure not known, the default is kept", decoder);
    } else {
        VariableNumber decoded(number);
        if (decoded.SetValueInUnit(entry.Unit, entry.Value) == SC_SUCCESS)
            number = decoded;
    }
    const DefinedRepresentation* type =
        sideOrDirection != nullptr ? sideOrDirection->GetDefinedRepresentation() : nullptr;
    if (type != nullptr && type->FindMember(entry.Member) != nullptr)
        sideOrDirection->SetValue(type->GetDomainTag(), entry.Member);
}

MachineOffsetSettings CSDRBusinessLogic::DecodeMachineOffsets(const CSDRUIEventMessage& message) const
{
    const char* name = "DecodeMachineOffsets()";
    const CSDRUIValueEntry* e = message.Payload.Entries;
    MachineOffsetSettings record = GetDefaultMachineOffsets();
    DecodeEntry(e[0], record.receiverLateralOffset, &record.receiverLateralOffsetSide, name);
    DecodeEntry(e[1], record.receiverInlineOffset, &record.receiverInlineOffsetDirection, name);
    DecodeEntry(e[2], record.connectionInlineOffset, &record.connectionInlineOffsetDirection, name);
    return record;
}

ImplementOffsetSettings CSDRBusinessLogic::DecodeImplementOffsets(const CSDRUIEventMessage& message) const
{
    const char* name = "DecodeImplementOffsets()";
    const CSDRUIValueEntry* e = message.Payload.Entries;
    ImplementOffsetSettings record = GetDefaultImplementOffsets();
    DecodeEntry(e[0], record.controlPointLateralOffset, &record.controlPointLateralOffsetSide, name);
    DecodeEntry(e[1], record.controlPointInlineOffset, &record.controlPointInlineOffsetDirection, name);
    DecodeEntry(e[2], record.frontOffset, &record.frontOffsetDirection, name);
    DecodeEntry(e[3], record.implementLength, nullptr, name);
    DecodeEntry(e[4], record.rearConnectionLateralOffset, &record.rearConnectionLateralOffsetSide, name);
    DecodeEntry(e[5], record.rearConnectionInlineOffset, &record.rearConnectionInlineOffsetDirection, name);
    return record;
}

ImplementReceiverPointSettings CSDRBusinessLogic::DecodeImplementReceiverPoint(const CSDRUIEventMessage& message) const
{
    const char* name = "DecodeImplementReceiverPoint()";
    const CSDRUIValueEntry* e = message.Payload.Entries;
    ImplementReceiverPointSettings record = GetDefaultImplementReceiverPoint();
    DecodeEntry(e[0], record.lateralOffset, &record.lateralOffsetSide, name);
    DecodeEntry(e[1], record.inlineOffset, &record.inlineOffsetDirection, name);
    return record;
}

ImplementWidthSettings CSDRBusinessLogic::DecodeImplementWidths(const CSDRUIEventMessage& message) const
{
    const char* name = "DecodeImplementWidths()";
    const CSDRUIWidthsPayload& p = message.Payload.Widths;
    ImplementWidthSettings record = GetDefaultImplementWidths();
    DecodeEntry(p.Widths[0], record.implementWidth, nullptr, name);
    DecodeEntry(p.Widths[1], record.implementWidthRows, nullptr, name);
    DecodeEntry(p.Widths[2], record.implementWidthRowWidth, nullptr, name);
    DecodeEntry(p.Widths[3], record.trackSpacing, nullptr, name);
    DecodeEntry(p.Widths[4], record.trackSpacingRows, nullptr, name);
    DecodeEntry(p.Widths[5], record.trackSpacingRowWidth, nullptr, name);
    record.useRows = p.UseRows != 0;
    DecodeEntry(p.PhysicalWidth, record.physicalImplementWidth, nullptr, name);
    return record;
}

// ---- Numbers ----

void CSDRBusinessLogic::RoundVariableNumberToMaxPrecision(VariableNumber& number)
{
    if (!number.IsValid()) {
        DebugHistoryLog(Log(), "BL::RoundVariableNumberToMaxPrecision - Invalid Variable number passed in");
        return;
    }
    const VariableRepresentation* representation = number.GetVariableRepresentation();
    const int decimals = representation != nullptr ? std::max<int>(0, representation->GetDecimals()) : 0;
    // Powers of ten by multiplication: exact, whatever the rounding mode
    // (the program computes toward zero, where pow(10, 2) is below 100).
    double factor = 1.0;
    for (int i = 0; i < decimals; ++i)
        factor *= 10.0;
    const double product = number.GetSourceValue() * factor;
    const double shifted = product > 0.0 ? product + 0.5 : product - 0.5;
    // The rounded value is held in 32 bits; one that does not fit keeps its
    // precision rather than wrapping to a different number.
    if (!(shifted > double(std::numeric_limits<std::int32_t>::min()) - 1.0 &&
          shifted < double(std::numeric_limits<std::int32_t>::max()) + 1.0)) {
        DebugHistoryLog(Log(), "BL::RoundVariableNumberToMaxPrecision - Value %d.%07u too large to round, kept",
                        DoubleIntegerPart(number.GetSourceValue()), DoubleFractionE7(number.GetSourceValue()));
        return;
    }
    const std::int32_t rounded = static_cast<std::int32_t>(shifted);
    const VariableNumber shape(number);
    number.SetValueLike(double(rounded) / factor, shape);
}

bool CSDRBusinessLogic::IsZeroInUnit(const VariableNumber& number, const std::string& unitId, double tolerance)
{
    double value = 0.0;
    if (number.GetValueInUnit(&value, unitId) != SC_SUCCESS) {
        NRV_ASSERT(false, kSource);
        return false;
    }
    return std::fabs(value) <= tolerance;
}

// ---- Width conversions ----

VariableNumber CSDRBusinessLogic::ConvertRowsToDistance(const VariableNumber& rows, const VariableNumber& rowWidth,
                                                        VariableNumber destination, std::uint32_t representation)
{
    if (!rows.IsValid() || !rowWidth.IsValid()) {
        DebugHistoryLog(Log(), "CSDR::UI - ConvertRowsToDistance() - Invalid VN passed");
        return destination;
    }
    double rowWidthFeet = 0.0;
    rowWidth.GetValueInUnit(&rowWidthFeet, "ft");
    if (destination.SetValueWithUnitId(representation, "ft", rowWidthFeet * rows.GetValue()) != SC_SUCCESS ||
        !destination.IsValid())
        DebugHistoryLog(Log(), "CSDR::UI - ConvertRowsToDistance() - Error with VN passed as destination");
    return destination;
}

VariableNumber CSDRBusinessLogic::ConvertDistanceToRows(const VariableNumber& distance, const VariableNumber& rowWidth,
                                                        VariableNumber destination, std::uint32_t representation)
{
    if (!distance.IsValid() || !rowWidth.IsValid()) {
        DebugHistoryLog(Log(), "CSDR::UI - ConvertDistanceToRows() - Invalid VN");
        return destination;
    }
    const UnitOfMeasure* unit = distance.GetSourceUnitOfMeasure();
    double width = 0.0;
    if (unit == nullptr || rowWidth.GetValueInUnit(&width, unit->GetDomainId()) != SC_SUCCESS || width == 0.0) {
        DebugHistoryLog(Log(), "CSDR::UI - ConvertDistanceToRows() - Row width was 0 - cannot divide by 0.");
        return destination;
    }
    const double rows = RoundDouble(distance.GetSourceValue() / width);
    if (destination.SetValueWithUnitId(representation, "row", rows) != SC_SUCCESS || !destination.IsValid())
        DebugHistoryLog(Log(), "CSDR::UI - ConvertDistanceToRows() - Error with VN passed as destination");
    return destination;
}

void CSDRBusinessLogic::ConvertCutWidthIncrement(bool toRows)
{
    constexpr std::uint32_t kDistanceForm = 151;
    constexpr std::uint32_t kRowsForm = 152;
    VariableNumber increment;
    VariableNumber rowWidth;
    ReadTarget(TARGET_CUT_WIDTH_INCREMENT, increment);
    ReadTarget(TARGET_IMPLEMENT_WIDTH_ROW_WIDTH, rowWidth);
    const Representation* representation = increment.GetRepresentation();
    const std::uint32_t form = representation != nullptr ? representation->GetDomainTag() : 0;
    if (!increment.IsValid() || !rowWidth.IsValid())
        return;

    VariableNumber converted;
    if (toRows && form != kRowsForm) {
        const UnitOfMeasure* unit = increment.GetSourceUnitOfMeasure();
        double width = 0.0;
        if (unit == nullptr || rowWidth.GetValueInUnit(&width, unit->GetDomainId()) != SC_SUCCESS || width == 0.0) {
            DebugHistoryLog(Log(), "ConvertCutWidthIncrement() - ERROR: Row width was 0 - cannot divide by 0.");
            return;
        }
        converted.SetValueWithUnitId(kRowsForm, "row", increment.GetSourceValue() / width);
    } else if (!toRows && form != kDistanceForm) {
        converted.SetValueWithUnit(kDistanceForm, rowWidth.GetSourceUnitOfMeasure(),
                                   rowWidth.GetSourceValue() * increment.GetSourceValue());
    } else {
        return;
    }
    RoundVariableNumberToMaxPrecision(converted);
    m_storage.SetValue(TARGET_CUT_WIDTH_INCREMENT, converted, CSDR_OWNER_USER_INTERFACE);
}

// ---- Geometry ----

double CSDRBusinessLogic::GetSignedLateralOffsetCm(const VariableNumber& distance, const DefinedTypeValue& side)
{
    return SignedCentimetres(distance, side, CSDR_LATERAL_NEGATIVE);
}

double CSDRBusinessLogic::GetSignedInlineOffsetCm(const VariableNumber& distance, const DefinedTypeValue& direction)
{
    return SignedCentimetres(distance, direction, CSDR_INLINE_NEGATIVE);
}

std::uint32_t CSDRBusinessLogic::GetHitchCode(const DefinedTypeValue& connectionType)
{
    switch (CSDRMemberOf(connectionType)) {
    case CSDR_CONNECTION_TWO_POINT_HITCH:
        return 1;
    case CSDR_CONNECTION_DRAWBAR:
        return 2;
    case CSDR_CONNECTION_FRONT_MOUNTED:
        return 3;
    case CSDR_CONNECTION_SELF_PROPELLED:
        return 4;
    default:
        return 0;
    }
}

bool CSDRBusinessLogic::IsMachineClassA(std::uint32_t machineType)
{
    return std::find(std::begin(kClassAMachineTypes), std::end(kClassAMachineTypes), machineType) !=
           std::end(kClassAMachineTypes);
}

void CSDRBusinessLogic::CalculateTotalMachineToImplementLateralOffset(const MachineOffsetSettings& machine,
                                                                      const ImplementOffsetSettings& implement,
                                                                      VariableNumber& distance,
                                                                      DefinedTypeValue& side) const
{
    const double receiver = SourceValue(machine.receiverLateralOffset);
    const double controlPoint = SourceValue(implement.controlPointLateralOffset);
    DebugHistoryLog(Log(), "BL::CalculateTotalMachineToImplementLateralOffset() - Lateral: %d.%07u %c Receiver: %d.%07u %c ",
                    DoubleIntegerPart(receiver), DoubleFractionE7(receiver),
                    NameCharacter(machine.receiverLateralOffsetSide, 8), DoubleIntegerPart(controlPoint),
                    DoubleFractionE7(controlPoint), NameCharacter(implement.controlPointLateralOffsetSide, 8));

    const BaseNumber implementPart = TotalPart(implement.controlPointLateralOffset,
                                               implement.controlPointLateralOffsetSide, CSDR_LATERAL_POSITIVE, ZeroIn("in"));
    BaseNumber total = TotalPart(machine.receiverLateralOffset, machine.receiverLateralOffsetSide,
                                 CSDR_LATERAL_NEGATIVE, ZeroIn("in"));
    total.Add(implementPart);
    // A total to the positive side of the receiver lies on the side the
    // machine's offsets call negative.
    SplitTotal(total, {142, CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_ZERO, CSDR_LATERAL_NEGATIVE, CSDR_LATERAL_POSITIVE},
               distance, side);
    const double result = SourceValue(distance);
    DebugHistoryLog(Log(), "BL::CalculateTotalMachineToImplementLateralOffset() - Result was %d.%07u %c",
                    DoubleIntegerPart(result), DoubleFractionE7(result), NameCharacter(side, 8));
}

void CSDRBusinessLogic::CalculateTotalMachineToImplementInlineOffset(const MachineOffsetSettings& machine,
                                                                     const ImplementOffsetSettings& implement,
                                                                     VariableNumber& distance,
                                                                     DefinedTypeValue& direction) const
{
    const double controlPoint = SourceValue(implement.controlPointInlineOffset);
    const double connection = SourceValue(machine.connectionInlineOffset);
    const double receiver = SourceValue(machine.receiverInlineOffset);
    DebugHistoryLog(Log(), "BL::CalculateTotalMachineToImplementInlineOffset() - ");
    DebugHistoryLog(Log(), "      ControlToConnection: %d.%07u %c ", DoubleIntegerPart(controlPoint),
                    DoubleFractionE7(controlPoint), NameCharacter(implement.controlPointInlineOffsetDirection, 7));
    DebugHistoryLog(Log(), "      Connection To Axle: %d.%07u %c", DoubleIntegerPart(connection),
                    DoubleFractionE7(connection), NameCharacter(machine.connectionInlineOffsetDirection, 7));
    DebugHistoryLog(Log(), "      Axle to Receiver: %d.%07u %c", DoubleIntegerPart(receiver),
                    DoubleFractionE7(receiver), NameCharacter(machine.receiverInlineOffsetDirection, 7));

    const BaseNumber implementPart = TotalPart(implement.controlPointInlineOffset,
                                               implement.controlPointInlineOffsetDirection, CSDR_INLINE_NEGATIVE,
                                               ZeroIn("ft"));
    const BaseNumber connectionPart = TotalPart(machine.connectionInlineOffset, machine.connectionInlineOffsetDirection,
                                                CSDR_INLINE_NEGATIVE, ZeroIn("in"));
    BaseNumber total = TotalPart(machine.receiverInlineOffset, machine.receiverInlineOffsetDirection,
                                 CSDR_INLINE_POSITIVE, ZeroIn("in"));
    total.Add(connectionPart);
    total.Add(implementPart);
    SplitTotal(total, {166, CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO, CSDR_INLINE_POSITIVE, CSDR_INLINE_NEGATIVE},
               distance, direction);
    const double result = SourceValue(distance);
    DebugHistoryLog(Log(), "BL::CalculateTotalMachineToImplementInlineOffset() - Result was %d.%07u %c",
                    DoubleIntegerPart(result), DoubleFractionE7(result), NameCharacter(direction, 8));
}

MachineImplementConfigurationMessage CSDRBusinessLogic::BuildMachineImplementConfiguration(
    const CSDRDataObjectReader& reader, std::uint32_t timeStamp, std::uint32_t senderQueueId)
{
    auto message = IPCMakeMessage<MachineImplementConfigurationMessage>(MT_MACHINE_CONFIGURATION);
    message.Header.TimeStamp = timeStamp;
    message.Header.SenderQueueId = senderQueueId;

    MachineOffsetSettings machine;
    DefinedTypeValue connectionType;
    reader.GetMachineOffsetSettings(machine);
    reader.GetConnectionType(connectionType);
    message.Receiver.Lateral = GetSignedLateralOffsetCm(machine.receiverLateralOffset, machine.receiverLateralOffsetSide);
    message.Receiver.Inline =
        GetSignedInlineOffsetCm(machine.receiverInlineOffset, machine.receiverInlineOffsetDirection);
    message.Connection.Lateral = 0.0;
    message.Connection.Inline =
        GetSignedInlineOffsetCm(machine.connectionInlineOffset, machine.connectionInlineOffsetDirection);
    message.Connection.Height = 0.0;
    message.ConnectionType = GetHitchCode(connectionType);
    const bool selfPropelled = CSDRMemberOf(connectionType) == CSDR_CONNECTION_SELF_PROPELLED;

    for (std::uint32_t n = 1; n <= GPS_CONFIG_IMPLEMENTS; ++n) {
        GPSImplementConfiguration& entry = message.Implements[n - 1];
        ImplementOffsetSettings offsets;
        reader.GetImplementOffsetSettings(offsets, n);
        const double cpl =
            GetSignedLateralOffsetCm(offsets.controlPointLateralOffset, offsets.controlPointLateralOffsetSide);
        const double cpi =
            GetSignedInlineOffsetCm(offsets.controlPointInlineOffset, offsets.controlPointInlineOffsetDirection);
        // Subtracted from +0.0 so that an absent implement gives +0.0, not -0.0.
        entry.FrontConnection.Lateral = 0.0 - cpl;
        entry.FrontConnection.Inline = 0.0 - cpi;
        entry.FrontEdge.Inline = GetSignedInlineOffsetCm(offsets.frontOffset, offsets.frontOffsetDirection);
        if (offsets.frontOffset.IsValid())
            entry.FrontEdge.Inline += entry.FrontConnection.Inline;
        double length = 0.0;
        if (offsets.implementLength.IsValid() && offsets.implementLength.GetValueInUnit(&length, "cm") == SC_SUCCESS) {
            if (selfPropelled)
                length = 0.0 - length;
        } else {
            length = 0.0;
        }
        entry.RearEdge.Inline = length + entry.FrontEdge.Inline;
        entry.RearConnection.Inline =
            GetSignedInlineOffsetCm(offsets.rearConnectionInlineOffset, offsets.rearConnectionInlineOffsetDirection);
        if (offsets.rearConnectionInlineOffset.IsValid())
            entry.RearConnection.Inline += entry.FrontConnection.Inline;

        ImplementReceiverPointSettings receiver;
        reader.GetImplementReceiverPointSettings(receiver, n);
        entry.Receiver.Lateral = GetSignedLateralOffsetCm(receiver.lateralOffset, receiver.lateralOffsetSide);
        if (receiver.lateralOffset.IsValid())
            entry.Receiver.Lateral += entry.FrontConnection.Lateral;
        entry.Receiver.Inline = GetSignedInlineOffsetCm(receiver.inlineOffset, receiver.inlineOffsetDirection);
        if (receiver.inlineOffset.IsValid())
            entry.Receiver.Inline += entry.FrontConnection.Inline;
    }
    return message;
}

std::uint32_t CSDRBusinessLogic::SendMachineImplementConfiguration(const CSDRDataObjectReader& reader,
                                                                   std::uint32_t ownQueueId,
                                                                   IClientAssociation& gpsDecode)
{
    const MachineImplementConfigurationMessage message =
        BuildMachineImplementConfiguration(reader, TimerServiceGetTimestamp(), ownQueueId);
    return gpsDecode.SendMessage(&message, -1, 0);
}
