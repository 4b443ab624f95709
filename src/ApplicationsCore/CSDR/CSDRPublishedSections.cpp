/*
 * Moves selections from the storage into a data object through one writer, a section at a time.
 * Reads of single targets go through a local helper that pairs each target with a fallback. The
 * resource and condition sections are plain copies from target to setter. The equipment section
 * first gathers offsets, receiver point and widths from the business logic, works out the totals,
 * adjusts its local copies and only then writes them.
 */
#include "CSDR/CSDRPublishedSections.hpp"

#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDREquipmentResolution.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDRValues.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"

#include <string>

namespace {

// The fallback is taken by value and doubles as the output of GetValue, whose result is not
// checked: if the call leaves it alone, the fallback comes back. T is deduced from the fallback,
// so its type must be the one the target holds, hence std::uint32_t{0} and not a plain 0.
template <typename T> T Read(const CSDRDataStorage& storage, std::uint32_t target, T value)
{
    storage.GetValue(target, value);
    return value;
}

} // namespace

CSDRPublishedSections::CSDRPublishedSections(const CSDRDataStorage& storage, const CSDRBusinessLogic& logic,
                                             const CSDR_BDCInterface& setupData)
    : m_storage(storage), m_logic(logic), m_setupData(setupData)
{
}

// A section whose flag is not 1 is left untouched in the object. Only the low byte of
// equipmentChanged counts, so 0x101 selects the equipment section and 0x100 does not, while the
// other two flags are compared whole.
void CSDRPublishedSections::FillPublishedSections(CSDRDataObject* object, int resourcesChanged,
                                                  int conditionsChanged, int equipmentChanged) const
{
    CSDRDataObjectWriter writer(object);
    if (resourcesChanged == 1)
        FillResourcesSection(writer);
    if (conditionsChanged == 1)
        FillConditionsSection(writer);
    if ((equipmentChanged & 0xFF) == 1)
        FillEquipmentSection(writer);
}

void CSDRPublishedSections::FillResourcesSection(CSDRDataObjectWriter& writer) const
{
    const BDC_ERID undefined;
    writer.SetClientERID(Read(m_storage, TARGET_CLIENT, undefined));
    writer.SetFarmERID(Read(m_storage, TARGET_FARM, undefined));
    writer.SetFieldERID(Read(m_storage, TARGET_FIELD, undefined));
    writer.SetTaskERID(Read(m_storage, TARGET_TASK, undefined));
    writer.SetTaskNotes(Read(m_storage, TARGET_TASK_NOTES, std::string()));
    writer.SetOperatorERID(Read(m_storage, TARGET_OPERATOR, undefined));
    writer.SetLicense(Read(m_storage, TARGET_OPERATOR_LICENSE, std::string()));
}

void CSDRPublishedSections::FillConditionsSection(CSDRDataObjectWriter& writer) const
{
    writer.SetCropGrowth(Read(m_storage, TARGET_CROP_GROWTH_STAGE, std::string()));
    // The numeric fallbacks carry a representation and a unit along with the zero, so an unread
    // humidity goes out as 0.0 in "prcnt" and not as a number without a unit.
    writer.SetHumidity(Read(m_storage, TARGET_HUMIDITY, CSDRMakeNumber(63, "prcnt", 0.0)));
    writer.SetSkyCondition(Read(m_storage, TARGET_SKY_CONDITION, CSDRMakeDefined(CSDR_DT_SKY_CONDITION)));
    writer.SetSoilMoisture(Read(m_storage, TARGET_SOIL_MOISTURE, CSDRMakeDefined(CSDR_DT_SOIL_MOISTURE)));
    writer.SetSoilTemperature(Read(m_storage, TARGET_SOIL_TEMPERATURE, CSDRMakeNumber(66, "F", 0.0)));
    writer.SetTemperature(Read(m_storage, TARGET_TEMPERATURE, CSDRMakeNumber(64, "F", 0.0)));
    writer.SetWindDirection(Read(m_storage, TARGET_WIND_DIRECTION, CSDRMakeDefined(CSDR_DT_WIND_DIRECTION)));
    writer.SetWindSpeed(Read(m_storage, TARGET_WIND_SPEED, CSDRMakeNumber(65, "km1hr-1", 0.0)));
}

void CSDRPublishedSections::FillEquipmentSection(CSDRDataObjectWriter& writer) const
{
    const BDC_ERID undefined;
    const std::uint32_t machineTypeValue = Read(m_storage, TARGET_MACHINE_TYPE_REF, std::uint32_t{0});
    // The settings start from the defaults because the results of the four getters below are not
    // checked.
    MachineOffsetSettings machine = m_logic.GetDefaultMachineOffsets();
    ImplementOffsetSettings offsets = m_logic.GetDefaultImplementOffsets();
    ImplementReceiverPointSettings receiver = m_logic.GetDefaultImplementReceiverPoint();
    ImplementWidthSettings widths = m_logic.GetDefaultImplementWidths();
    m_logic.GetMachineOffsets(machine);
    m_logic.GetImplementOffsets(offsets);
    m_logic.GetImplementReceiverPoint(receiver);
    m_logic.GetImplementWidths(widths);

    // Zero totals with the zero side and zero direction stand in case a calculation writes
    // nothing. The totals are worked out here, before SetZeroOffsetDirections changes the local
    // offsets, so they rest on the sides as stored.
    VariableNumber lateral = CSDRMakeNumber(24, "in", 0.0);
    DefinedTypeValue side = CSDRMakeDefined(CSDR_DT_LATERAL_SIDE, CSDR_LATERAL_ZERO);
    VariableNumber inlineTotal = CSDRMakeNumber(23, "in", 0.0);
    DefinedTypeValue direction = CSDRMakeDefined(CSDR_DT_INLINE_DIRECTION, CSDR_INLINE_ZERO);
    m_logic.CalculateTotalMachineToImplementLateralOffset(machine, offsets, lateral, side);
    m_logic.CalculateTotalMachineToImplementInlineOffset(machine, offsets, inlineTotal, direction);

    writer.SetMachineTypeERID(Read(m_storage, TARGET_MACHINE_TYPE, undefined));
    writer.SetMachineTypeRefID(machineTypeValue);
    writer.SetIsHarvestingMachine(CSDRBusinessLogic::IsMachineClassA(machineTypeValue) ? 1 : 0);
    writer.SetMachineModelERID(Read(m_storage, TARGET_MACHINE_MODEL, undefined));
    writer.SetMachineNameERID(Read(m_storage, TARGET_MACHINE_NAME, undefined));
    writer.SetConnectionType(
        Read(m_storage, TARGET_CONNECTION_TYPE, CSDRMakeDefined(CSDR_DT_CONNECTION_TYPE)));
    writer.SetNonSteeringAxleLocation(
        Read(m_storage, TARGET_NON_STEERING_AXLE, CSDRMakeDefined(CSDR_DT_NON_STEERING_AXLE)));

    // Works on the local copies and must come before the three setters that follow, or the object
    // would get the unadjusted directions.
    CSDREquipmentResolution::SetZeroOffsetDirections(machine, offsets, receiver);
    writer.SetMachineOffsetSettings(machine);
    // The trailing 1 is the implement number: offsets, receiver point, widths and totals are
    // written for the first implement only, unlike the types and names in the loop below.
    writer.SetImplementOffsetSettings(offsets, 1);
    writer.SetImplementReceiverPointSettings(receiver, 1);
    // Rounding applies only to a width given directly. With useRows set, both numbers go out as
    // they were read, and in either case the stored widths keep their full precision.
    if (!widths.useRows) {
        CSDRBusinessLogic::RoundVariableNumberToMaxPrecision(widths.implementWidth);
        CSDRBusinessLogic::RoundVariableNumberToMaxPrecision(widths.trackSpacing);
    }
    writer.SetImplementWidthSettings(widths, 1);
    writer.SetTotalLateralOffset(lateral, 1);
    writer.SetTotalLateralOffsetType(side, 1);
    writer.SetTotalInlineOffset(inlineTotal, 1);
    writer.SetTotalInlineOffsetType(direction, 1);

    // Implement numbers start at 1 and the table at 0: n = 1 reads entry 0 and n = 3 reads entry
    // 2, so the table needs at least three entries.
    for (std::uint32_t n = 1; n <= 3; ++n) {
        const CSDRImplementTargets& targets = CSDR_IMPLEMENT_TARGETS[n - 1];
        const BDC_ERID type = Read(m_storage, targets.type, undefined);
        writer.SetImplementTypeERID(type, n);
        writer.SetImplementTypeRefID(Read(m_storage, targets.value, std::uint32_t{0}), n);
        writer.SetImplementModelERID(Read(m_storage, targets.model, undefined), n);
        writer.SetImplementNameERID(Read(m_storage, targets.implement, undefined), n);
        // Declared inside the loop so that a lookup that writes nothing gives an empty string and
        // not the name of the previous implement's type.
        std::string name;
        m_setupData.GetName(type, name);
        writer.SetImplementTypeString(name, n);
    }
}
