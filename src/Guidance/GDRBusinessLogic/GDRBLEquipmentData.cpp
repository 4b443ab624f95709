#include "GDRBusinessLogic/GDRBLEquipmentData.hpp"

#include "CSDR/CSDRDataObjectReader.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

DebugHistory* Debug() { return &BusinessLogicDebugLog(); }

// A line for the history that also goes to the debug console, there with
// "GBL: " before it.
void LogBoth(const char* line)
{
    DebugHistoryLog(Debug(), line);
    DebugPrintf("GBL: %s", line);
}

// The member's value, or 0 without one.
std::uint32_t MemberOf(const DefinedTypeValue& value)
{
    const EnumerationMember* member = value.GetEnumerationMember();
    return member != nullptr ? member->GetDomainTag() : 0;
}

// Lateral offset sides 5028-5030 and inline offset directions 5025-5027 give
// the codes 0 to 2; anything else gives 1 with the caller's line.
std::uint32_t OffsetCode(std::uint32_t member, std::uint32_t first, const char* error)
{
    if (member >= first && member <= first + 2)
        return member - first;
    DebugHistoryLog(Debug(), error);
    return 1;
}
constexpr std::uint32_t kLateralFirst = 5028;
constexpr std::uint32_t kInlineFirst = 5025;
constexpr const char* kLateralError = "Error getting equipmentLaterOffsetType";
constexpr const char* kInlineError = "Error getting equipmentInlineOffsetType";

// A distance in millimetres: false, logged, when the number has no value in
// millimetres.
bool Millimetres(VariableNumber number, double& out)
{
    std::uint32_t status = number.SetTargetUnitOfMeasureById("mm");
    if (status != SC_SUCCESS) {
        DebugHistoryLog(Debug(), "SetTargetUnitOfMeasure() failed: %s\n", StatusCodeName(status));
        DebugPrintf("GBL: SetTargetUnitOfMeasure() failed: %s\n", StatusCodeName(status));
        return false;
    }
    double value = 0.0;
    status = number.GetValueInUnit(&value, "mm");
    if (status != SC_SUCCESS) {
        DebugHistoryLog(Debug(), "GetTargetValue() failed: %s\n", StatusCodeName(status));
        DebugPrintf("GBL: GetTargetValue() failed: %s\n", StatusCodeName(status));
        return false;
    }
    // The unit system goes through metres even from millimetres to
    // millimetres; a number given in millimetres is taken as it stands.
    const UnitOfMeasure* source = number.GetSourceUnitOfMeasure();
    out = source != nullptr && source->GetDomainId() == "mm" ? number.GetSourceValue() : value;
    return true;
}

// Reads one distance into field; on failure logs the line (if any) and
// keeps the field.
template <typename Get>
bool ReadDistance(Get get, double& field, const char* failure)
{
    VariableNumber number;
    double value = 0.0;
    if (get(number) && Millimetres(number, value)) {
        field = value;
        return true;
    }
    if (failure != nullptr)
        DebugHistoryLog(Debug(), failure);
    return false;
}

// Reads one offset type into field with the code table from first; an item
// without a member leaves the field as it is.
template <typename Get>
void ReadOffsetType(Get get, std::uint32_t& field, std::uint32_t first, const char* failure)
{
    DefinedTypeValue value;
    if (!get(value)) {
        DebugHistoryLog(Debug(), failure);
        return;
    }
    if (const std::uint32_t member = MemberOf(value); member != 0)
        field = OffsetCode(member, first, first == kLateralFirst ? kLateralError : kInlineError);
}

// Reads one id, logged with the label when read.
template <typename Get>
void ReadId(Get get, BDC_ERID& field, const char* label, const char* failure)
{
    BDC_ERID id;
    if (!get(id)) {
        DebugHistoryLog(Debug(), failure);
        return;
    }
    field = id;
    DebugHistoryLog(Debug(), label, id.GetWord(0), id.GetWord(1), id.GetWord(2), id.GetWord(3));
}

std::int32_t ConnectionCode(std::uint32_t member)
{
    switch (member) {
    case 5031: return GDRBLEquipmentData::CONNECTION_THREE_POINT_HITCH;
    case 5146: return GDRBLEquipmentData::CONNECTION_TWO_POINT_HITCH;
    case 5032: return GDRBLEquipmentData::CONNECTION_DRAWBAR;
    case 5147: return GDRBLEquipmentData::CONNECTION_FRONT_MOUNTED;
    case 5148: return GDRBLEquipmentData::CONNECTION_SELF_PROPELLED;
    case 0: return -1;
    default:
        DebugHistoryLog(Debug(), "Unhandled Connection Type %d received from CSDR\n", member);
        return -1;
    }
}

}  // namespace

bool GDRBLEquipmentData::ReadFromCurrentSetupData(const CSDRDataObjectReader* reader)
{
    m_reader = reader;
    m_attached = reader != nullptr;
    if (reader == nullptr)
        return false;

    DebugHistoryLog(Debug(), "CSDR is attached for Mission Automation: Reading");
    BDC_ERID field;
    if (reader->GetFieldERID(field)) {
        m_fieldId = field;
        DebugHistoryLog(Debug(), "Field ID: 0x%x%x%x%x", field.GetWord(0), field.GetWord(1), field.GetWord(2),
                        field.GetWord(3));
    } else {
        LogBoth("Unable to get field Tag ID from CSDR\n");
    }

    std::uint8_t changed = 0;
    m_equipmentChanged = reader->HasEquipmentChanged(changed) && changed != 0;
    if (m_equipmentChanged)
        ReadEquipmentSelections();
    ReadImplementPlacement();
    m_reader = nullptr;
    return m_attached;
}

void GDRBLEquipmentData::ReadEquipmentSelections()
{
    const CSDRDataObjectReader& r = *m_reader;
    ReadId([&](BDC_ERID& id) { return r.GetImplementTypeERID(id, 1); }, m_implementTypeId, "Implement ID: 0x%x%x%x%x",
           "Unable to get implement Tag ID from CSDR");
    if (std::string name; r.GetImplementTypeString(name, 1))
        m_implementName = name;
    else
        LogBoth("Unable to get implement name from CSDR\n");
    ReadId([&](BDC_ERID& id) { return r.GetImplementNameERID(id, 1); }, m_implementNameId, "Implement ID: 0x%x%x%x%x",
           "Unable to get implement name Tag ID from CSDR");
    ReadId([&](BDC_ERID& id) { return r.GetImplementModelERID(id, 1); }, m_implementModelId,
           "Implement Model ID: 0x%x%x%x%x", "Unable to get implement Model Tag ID from CSDR");
    ReadId([&](BDC_ERID& id) { return r.GetMachineTypeERID(id); }, m_machineTypeId,
           "Selected Machine Type ID: 0x%x%x%x%x", "Unable to get Selected Machine Type Tag ID from CSDR");
    ReadId([&](BDC_ERID& id) { return r.GetMachineNameERID(id); }, m_machineNameId,
           "Selected Machine Name ID: 0x%x%x%x%x", "Unable to get Selected Machine Name Tag ID from CSDR");
    ReadId([&](BDC_ERID& id) { return r.GetMachineModelERID(id); }, m_machineModelId,
           "Selected Machine Model ID: 0x%x%x%x%x", "Unable to get Selected Machine Model Tag ID from CSDR");
    if (DefinedTypeValue connection; r.GetConnectionType(connection))
        m_connectionType = ConnectionCode(MemberOf(connection));
    else
        DebugHistoryLog(Debug(), "Unable to get Machine connection type from CSDR\n");
    GetMachineOffsetsAndType();
    GetImplementOffsetsAndType();
}

void GDRBLEquipmentData::ReadImplementPlacement()
{
    const CSDRDataObjectReader& r = *m_reader;
    VariableNumber spacing;
    if (!r.GetTrackSpacing(spacing, 1)) {
        LogBoth("Unable to get track spacing from CSDR\n");
    } else {
        DebugHistoryLog(Debug(), "Track spacing retrieved");
        double width = 0.0;
        if (Millimetres(spacing, width)) {
            if (width > 0.0) {
                m_workingWidth = width;
            } else {
                DebugHistoryLog(Debug(), "CSDR error: working width of 0.0, value ignored\n");
                DebugPrintf("GBL: ***** CSDR error: working width of 0.0, value ignored *****\n");
            }
        }
    }
    DebugHistoryLog(Debug(), "working width: %d.%07u\n", DoubleIntegerPart(m_workingWidth),
                    DoubleFractionE7(m_workingWidth));

    if (ReadDistance([&](VariableNumber& n) { return r.GetTotalLateralOffset(n, 1); }, m_lateralOffset, nullptr)) {
        DebugHistoryLog(Debug(), "lateral offset: %d.%07u\n", DoubleIntegerPart(m_lateralOffset),
                        DoubleFractionE7(m_lateralOffset));
    } else {
        LogBoth("Unable to get Lateral Offset from CSDR\n");
        m_lateralOffset = 0.0;
    }
    if (DefinedTypeValue type; !r.GetTotalLateralOffsetType(type, 1)) {
        LogBoth("Unable to get Lateral Offset Type from CSDR\n");
        m_lateralOffsetType = 1;
    } else if (const std::uint32_t member = MemberOf(type); member != 0) {
        m_lateralOffsetType = OffsetCode(member, kLateralFirst, "Error getting LateralOffsetType");
    }
    if (ReadDistance([&](VariableNumber& n) { return r.GetTotalInlineOffset(n, 1); }, m_inlineOffset, nullptr)) {
        DebugHistoryLog(Debug(), "Inline offset: %d.%07u\n", DoubleIntegerPart(m_inlineOffset),
                        DoubleFractionE7(m_inlineOffset));
    } else {
        LogBoth("Unable to get Inline Offset from CSDR\n");
        m_inlineOffset = 0.0;
    }
}

void GDRBLEquipmentData::GetMachineOffsetsAndType()
{
    if (m_reader == nullptr) {
        DebugHistoryLog(Debug(), "CSDR Data object pointer is NULL in GetMachineOffsetsAndType!!");
        return;
    }
    const CSDRDataObjectReader& r = *m_reader;
    ReadDistance([&](VariableNumber& n) { return r.GetLateralReceiverOffset(n); }, m_machineLateralReceiverOffset,
                 "Unable to get Machine lateral GPS Offset from CSDR\n");
    ReadDistance([&](VariableNumber& n) { return r.GetInlineReceiverOffset(n); }, m_machineInlineReceiverOffset,
                 "Unable to get Machine Inline GPS Offset from CSDR\n");
    ReadDistance([&](VariableNumber& n) { return r.GetInlineConnectionPointOffset(n); },
                 m_machineInlineConnectionPointOffset, "Unable to get Machine Inline Connection Pt. Offset from CSDR\n");
    ReadOffsetType([&](DefinedTypeValue& t) { return r.GetLateralReceiverOffsetType(t); },
                   m_machineLateralReceiverOffsetType, kLateralFirst,
                   "Unable to get Lateral Machine Reciever Offset type from CSDR\n");
    ReadOffsetType([&](DefinedTypeValue& t) { return r.GetInlineReceiverOffsetType(t); },
                   m_machineInlineReceiverOffsetType, kInlineFirst,
                   "Unable to get Inline Machine Reciever Offset type from CSDR\n");
}

void GDRBLEquipmentData::GetImplementOffsetsAndType()
{
    if (m_reader == nullptr) {
        DebugHistoryLog(Debug(), "CSDR Data object pointer is NULL in GetImplementOffsetsAndType!!");
        return;
    }
    const CSDRDataObjectReader& r = *m_reader;
    ReadDistance([&](VariableNumber& n) { return r.GetImplementLateralControlPointOffset(n, 1); },
                 m_implementLateralControlPointOffset, "Unable to get Implement Lateral Control Pt. Offset from CSDR\n");
    ReadDistance([&](VariableNumber& n) { return r.GetImplementInlineFrontOffset(n, 1); },
                 m_implementInlineFrontOffset, "Unable to get Implement Inline front Offset from CSDR\n");
    ReadDistance([&](VariableNumber& n) { return r.GetImplementInlineControlPointOffset(n, 1); },
                 m_implementInlineControlPointOffset, "Unable to get Implement Inline Control Pt. Offset from CSDR\n");
    ReadDistance([&](VariableNumber& n) { return r.GetImplementLength(n, 1); }, m_implementLength,
                 "Unable to get Implement Length from CSDR\n");
    ReadDistance([&](VariableNumber& n) { return r.GetImplementLateralReceiverOffset(n, 1); },
                 m_implementLateralReceiverOffset, "Unable to get Implement Lateral Receiver Offset from CSDR\n");
    ReadDistance([&](VariableNumber& n) { return r.GetImplementInlineReceiverOffset(n, 1); },
                 m_implementInlineReceiverOffset, nullptr);
    ReadOffsetType([&](DefinedTypeValue& t) { return r.GetImplementLateralControlPointOffsetType(t, 1); },
                   m_implementLateralControlPointOffsetType, kLateralFirst,
                   "Unable to get Lateral Implement Offset type from CSDR\n");
    ReadOffsetType([&](DefinedTypeValue& t) { return r.GetImplementInlineControlPointOffsetType(t, 1); },
                   m_implementInlineControlPointOffsetType, kInlineFirst,
                   "Unable to get Inline Implement Offset type from CSDR\n");
    ReadOffsetType([&](DefinedTypeValue& t) { return r.GetImplementInlineFrontOffsetType(t, 1); },
                   m_implementInlineFrontOffsetType, kInlineFirst,
                   "Unable to get Inline Implement Offset type from CSDR\n");
    ReadOffsetType([&](DefinedTypeValue& t) { return r.GetImplementLateralReceiverOffsetType(t, 1); },
                   m_implementLateralReceiverOffsetType, kLateralFirst,
                   "Unable to get Lateral Implement Receiver Offset type from CSDR\n");
    ReadOffsetType([&](DefinedTypeValue& t) { return r.GetImplementInlineReceiverOffsetType(t, 1); },
                   m_implementInlineReceiverOffsetType, kInlineFirst,
                   "Unable to get Inline Implement Receiver Offset type from CSDR\n");
    ReadDistance([&](VariableNumber& n) { return r.GetImplementWidth(n, 1); }, m_implementWidth, nullptr);
    ReadDistance([&](VariableNumber& n) { return r.GetPhysicalWidth(n, 1); }, m_implementPhysicalWidth, nullptr);
}

bool GDRBLEquipmentData::IsConnectionTypePivoting() const
{
    switch (m_connectionType) {
    case CONNECTION_TWO_POINT_HITCH:
    case CONNECTION_DRAWBAR:
    case CONNECTION_FRONT_MOUNTED: return true;
    case CONNECTION_THREE_POINT_HITCH:
    case CONNECTION_SELF_PROPELLED: return false;
    default:
        DebugHistoryLog(DebugHistorySevereLog(),
                        "IsConnectionTypePivoting failed to find a valid Connection Type - assume not pivoting");
        return false;
    }
}
