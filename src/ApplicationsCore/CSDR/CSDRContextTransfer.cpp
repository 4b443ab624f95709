#include "CSDR/CSDRContextTransfer.hpp"

#include "CSDR/CSDRBusinessLogic.hpp"
#include "CSDR/CSDRContextData.hpp"
#include "CSDR/CSDRDataStorage.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/CSDRValues.hpp"
#include "CSDR/CSDR_BDCInterface.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/Representation.hpp"

#include <string>

namespace {

constexpr std::uint32_t kCutWidthIncrementRepresentation = 151;

VariableNumber DefaultCutWidthIncrement()
{
    return CSDRMakeNumber(kCutWidthIncrementRepresentation, "in", 30.0);
}

bool HasType(const DefinedTypeValue& value, std::uint32_t type)
{
    const DefinedRepresentation* representation = value.GetDefinedRepresentation();
    return representation != nullptr && representation->GetDomainTag() == type;
}

// A value of another defined type, or of none, becomes its own type without
// a member.
void KeepType(DefinedTypeValue& value, std::uint32_t type)
{
    if (!HasType(value, type))
        value = CSDRMakeDefined(type);
}

// A side or direction without a type or a member takes the default's.
void KeepSide(DefinedTypeValue& value, const DefinedTypeValue& fallback)
{
    if (!value.IsValid() || value.GetEnumerationMember() == nullptr)
        value = fallback;
}

} // namespace

CSDRContextTransfer::CSDRContextTransfer(CSDRDataStorage& storage, CSDRBusinessLogic& logic,
                                         CSDR_BDCInterface& setupData, CSDRContextData& record)
    : m_storage(storage), m_logic(logic), m_setupData(setupData), m_record(record)
{
}

// ---- Defaults ----

void CSDRContextTransfer::ResetContextToDefaults()
{
    m_record.GetResources() = Resources();

    Conditions conditions;
    conditions.SetDefaults();
    m_record.GetConditions() = conditions;

    Equipment equipment;
    equipment.SetMachineOffsetSettings(m_logic.GetDefaultMachineOffsets());
    Implement& first = *equipment.GetImplement(1);
    first.SetImplementOffsetSettings(m_logic.GetDefaultImplementOffsets());
    first.SetImplementReceiverPointSettings(m_logic.GetDefaultImplementReceiverPoint());
    first.SetImplementWidthSettings(m_logic.GetDefaultImplementWidths());
    first.SetCutWidthIncrement(DefaultCutWidthIncrement());
    m_record.GetEquipment() = equipment;

    m_record.SetUsingDefaults(1);
}

// ---- Storage into the record ----

void CSDRContextTransfer::SaveCurrentSetupToContext()
{
    SaveResourcesToContext();
    SaveConditionsToContext();
    SaveEquipmentToContext();
}

void CSDRContextTransfer::SaveResourcesToContext()
{
    BDC_ERID client, farm, field, task, anOperator;
    m_storage.GetValue(TARGET_CLIENT, client);
    m_storage.GetValue(TARGET_FARM, farm);
    m_storage.GetValue(TARGET_FIELD, field);
    m_storage.GetValue(TARGET_TASK, task);
    m_storage.GetValue(TARGET_OPERATOR, anOperator);
    Resources& resources = m_record.GetResources();
    resources.SetClientERID(client);
    resources.SetFarmERID(farm);
    resources.SetFieldERID(field);
    resources.SetTaskERID(task);
    resources.SetOperatorERID(anOperator);
}

void CSDRContextTransfer::SaveConditionsToContext()
{
    Conditions defaults;
    defaults.SetDefaults();
    VariableNumber windSpeed = defaults.GetWindSpeed();
    DefinedTypeValue windDirection = defaults.GetWindDirection();
    VariableNumber temperature = defaults.GetTemperature();
    DefinedTypeValue skyCondition = defaults.GetSkyCondition();
    VariableNumber humidity = defaults.GetHumidity();
    std::string cropGrowth;
    VariableNumber soilTemperature = defaults.GetSoilTemperature();
    DefinedTypeValue soilMoisture = defaults.GetSoilMoisture();
    m_storage.GetValue(TARGET_WIND_SPEED, windSpeed);
    m_storage.GetValue(TARGET_WIND_DIRECTION, windDirection);
    m_storage.GetValue(TARGET_TEMPERATURE, temperature);
    m_storage.GetValue(TARGET_SKY_CONDITION, skyCondition);
    m_storage.GetValue(TARGET_HUMIDITY, humidity);
    m_storage.GetValue(TARGET_CROP_GROWTH_STAGE, cropGrowth);
    m_storage.GetValue(TARGET_SOIL_TEMPERATURE, soilTemperature);
    m_storage.GetValue(TARGET_SOIL_MOISTURE, soilMoisture);

    Conditions& conditions = m_record.GetConditions();
    conditions.SetWindSpeed(windSpeed);
    conditions.SetWindDirection(windDirection);
    conditions.SetTemperature(temperature);
    conditions.SetSkyCondition(skyCondition);
    conditions.SetHumidity(humidity);
    conditions.SetCropGrowth(cropGrowth);
    conditions.SetSoilTemperature(soilTemperature);
    conditions.SetSoilMoisture(soilMoisture);
}

void CSDRContextTransfer::SaveEquipmentToContext()
{
    Equipment& equipment = m_record.GetEquipment();
    BDC_ERID machineType, model, machine;
    DefinedTypeValue connection = CSDRMakeDefined(CSDR_DT_CONNECTION_TYPE);
    DefinedTypeValue axle = CSDRMakeDefined(CSDR_DT_NON_STEERING_AXLE);
    MachineOffsetSettings machineOffsets = m_logic.GetDefaultMachineOffsets();
    ImplementOffsetSettings offsets = m_logic.GetDefaultImplementOffsets();
    ImplementReceiverPointSettings receiver = m_logic.GetDefaultImplementReceiverPoint();
    ImplementWidthSettings widths = m_logic.GetDefaultImplementWidths();
    VariableNumber increment = DefaultCutWidthIncrement();
    m_storage.GetValue(TARGET_MACHINE_TYPE, machineType);
    m_storage.GetValue(TARGET_MACHINE_MODEL, model);
    m_storage.GetValue(TARGET_MACHINE_NAME, machine);
    m_storage.GetValue(TARGET_CONNECTION_TYPE, connection);
    m_storage.GetValue(TARGET_NON_STEERING_AXLE, axle);
    m_logic.GetMachineOffsets(machineOffsets);
    m_logic.GetImplementOffsets(offsets);
    m_logic.GetImplementReceiverPoint(receiver);
    m_logic.GetImplementWidths(widths);
    m_storage.GetValue(TARGET_CUT_WIDTH_INCREMENT, increment);

    // The type values stay as the file or the validation gave them.
    equipment.SetMachineTypeERID(machineType);
    equipment.SetMachineModelERID(model);
    equipment.SetMachineNameERID(machine);
    equipment.SetConnectionType(connection);
    equipment.SetNonSteeringAxleLocation(axle);
    equipment.SetMachineOffsetSettings(machineOffsets);
    Implement& first = *equipment.GetImplement(1);
    first.SetImplementOffsetSettings(offsets);
    first.SetImplementReceiverPointSettings(receiver);
    first.SetImplementWidthSettings(widths);
    first.SetCutWidthIncrement(increment);
    for (std::uint32_t n = 1; n <= CSDR_IMPLEMENT_COUNT; ++n) {
        const CSDRImplementTargets& targets = CSDR_IMPLEMENT_TARGETS[n - 1];
        BDC_ERID type, implementModel, implement;
        m_storage.GetValue(targets.type, type);
        m_storage.GetValue(targets.model, implementModel);
        m_storage.GetValue(targets.implement, implement);
        Implement& entry = *equipment.GetImplement(n);
        entry.SetImplementTypeERID(type);
        entry.SetImplementModelERID(implementModel);
        entry.SetImplementNameERID(implement);
    }
}

// ---- Record into the storage ----

void CSDRContextTransfer::RestoreCurrentSetupFromContext(std::uint32_t owner)
{
    RestoreResourcesFromContext(owner);
    RestoreConditionsFromContext(owner);
    RestoreEquipmentFromContext(owner);
}

void CSDRContextTransfer::RestoreResourcesFromContext(std::uint32_t owner)
{
    const Resources& resources = m_record.GetResources();
    m_storage.SetValue(TARGET_CLIENT, resources.GetClientERID(), owner);
    m_storage.SetValue(TARGET_FARM, resources.GetFarmERID(), owner);
    m_storage.SetValue(TARGET_FIELD, resources.GetFieldERID(), owner);
    m_storage.SetValue(TARGET_TASK, resources.GetTaskERID(), owner);
    m_storage.SetValue(TARGET_OPERATOR, resources.GetOperatorERID(), owner);
}

void CSDRContextTransfer::RestoreConditionsFromContext(std::uint32_t owner)
{
    const Conditions& conditions = m_record.GetConditions();
    m_logic.StoreVariableNumber(TARGET_WIND_SPEED, conditions.GetWindSpeed(), owner);
    m_storage.SetValue(TARGET_WIND_DIRECTION, conditions.GetWindDirection(), owner);
    m_logic.StoreVariableNumber(TARGET_TEMPERATURE, conditions.GetTemperature(), owner);
    m_storage.SetValue(TARGET_SKY_CONDITION, conditions.GetSkyCondition(), owner);
    m_logic.StoreVariableNumber(TARGET_HUMIDITY, conditions.GetHumidity(), owner);
    m_storage.SetValue(TARGET_CROP_GROWTH_STAGE, std::string(conditions.GetCropGrowth()), owner);
    m_logic.StoreVariableNumber(TARGET_SOIL_TEMPERATURE, conditions.GetSoilTemperature(), owner);
    m_storage.SetValue(TARGET_SOIL_MOISTURE, conditions.GetSoilMoisture(), owner);
}

void CSDRContextTransfer::RestoreEquipmentFromContext(std::uint32_t owner)
{
    const Equipment& equipment = m_record.GetEquipment();
    for (std::uint32_t n = 1; n <= CSDR_IMPLEMENT_COUNT; ++n) {
        const CSDRImplementTargets& targets = CSDR_IMPLEMENT_TARGETS[n - 1];
        const Implement& implement = *equipment.GetImplement(n);
        m_storage.SetValue(targets.type, implement.GetImplementTypeERID(), owner);
        m_storage.SetValue(targets.value, implement.GetImplementTypeRefID(), owner);
        m_storage.SetValue(targets.model, implement.GetImplementModelERID(), owner);
        m_storage.SetValue(targets.implement, implement.GetImplementNameERID(), owner);
    }
    m_storage.SetValue(TARGET_MACHINE_TYPE, equipment.GetMachineTypeERID(), owner);
    m_storage.SetValue(TARGET_MACHINE_TYPE_REF, equipment.GetMachineTypeRefID(), owner);
    m_storage.SetValue(TARGET_MACHINE_MODEL, equipment.GetMachineModelERID(), owner);
    m_storage.SetValue(TARGET_MACHINE_NAME, equipment.GetMachineNameERID(), owner);
    m_storage.SetValue(TARGET_CONNECTION_TYPE, equipment.GetConnectionType(), owner);
    m_storage.SetValue(TARGET_NON_STEERING_AXLE, equipment.GetNonSteeringAxleLocation(), owner);

    const Implement& first = *equipment.GetImplement(1);
    m_logic.SetMachineOffsets(equipment.GetMachineOffsetSettings(), owner);
    m_logic.SetImplementOffsets(first.GetImplementOffsetSettings(), owner);
    m_logic.SetImplementReceiverPoint(first.GetImplementReceiverPointSettings(), owner);
    m_logic.SetImplementWidths(first.GetImplementWidthSettings(), owner);
    const VariableNumber increment = first.GetCutWidthIncrement();
    if (increment.IsValid())
        m_storage.SetValue(TARGET_CUT_WIDTH_INCREMENT, increment, owner);
}

// ---- Checking the record against the setup data ----

void CSDRContextTransfer::ValidateContextAgainstSetupData()
{
    ValidateFields();
    Resources& resources = m_record.GetResources();
    if (!m_setupData.IsDefined(TARGET_TASK, resources.GetTaskERID()))
        resources.SetTaskERID(BDC_ERID());
    if (!m_setupData.IsDefined(TARGET_OPERATOR, resources.GetOperatorERID()))
        resources.SetOperatorERID(BDC_ERID());

    Conditions& conditions = m_record.GetConditions();
    DefinedTypeValue windDirection = conditions.GetWindDirection();
    DefinedTypeValue skyCondition = conditions.GetSkyCondition();
    DefinedTypeValue soilMoisture = conditions.GetSoilMoisture();
    KeepType(windDirection, CSDR_DT_WIND_DIRECTION);
    KeepType(skyCondition, CSDR_DT_SKY_CONDITION);
    KeepType(soilMoisture, CSDR_DT_SOIL_MOISTURE);
    conditions.SetWindDirection(windDirection);
    conditions.SetSkyCondition(skyCondition);
    conditions.SetSoilMoisture(soilMoisture);

    ValidateMachine();
    ValidateImplements();
}

void CSDRContextTransfer::ValidateFields()
{
    Resources& resources = m_record.GetResources();
    const BDC_ERID client = resources.GetClientERID();
    const BDC_ERID farm = resources.GetFarmERID();
    const BDC_ERID field = resources.GetFieldERID();
    if (!m_setupData.IsDefined(TARGET_CLIENT, client)) {
        resources.SetClientERID(BDC_ERID());
        resources.SetFarmERID(BDC_ERID());
        resources.SetFieldERID(BDC_ERID());
    } else if (!m_setupData.IsDefined(TARGET_FARM, farm) || !m_setupData.BelongsTo(TARGET_FARM, farm, client)) {
        resources.SetFarmERID(BDC_ERID());
        resources.SetFieldERID(BDC_ERID());
    } else if (!m_setupData.IsDefined(TARGET_FIELD, field) || !m_setupData.BelongsTo(TARGET_FIELD, field, farm)) {
        resources.SetFieldERID(BDC_ERID());
    }
}

void CSDRContextTransfer::ValidateMachine()
{
    Equipment& equipment = m_record.GetEquipment();
    const BDC_ERID type = equipment.GetMachineTypeERID();
    const BDC_ERID model = equipment.GetMachineModelERID();
    const BDC_ERID machine = equipment.GetMachineNameERID();
    if (!m_setupData.IsDefined(TARGET_MACHINE_TYPE, type)) {
        equipment.SetMachineTypeERID(BDC_ERID());
        equipment.SetMachineTypeRefID(0);
        equipment.SetMachineModelERID(BDC_ERID());
        equipment.SetMachineNameERID(BDC_ERID());
    } else {
        std::uint32_t value = 0;
        m_setupData.GetMachineTypeValue(type, value);
        equipment.SetMachineTypeRefID(value);
        bool keepMachine = false;
        if (m_setupData.IsDefined(TARGET_MACHINE_MODEL, model) &&
            m_setupData.IsModelOfType(TARGET_MACHINE_TYPE, type, model)) {
            keepMachine = m_setupData.IsDefined(TARGET_MACHINE_NAME, machine) &&
                          m_setupData.IsOfModel(TARGET_MACHINE_MODEL, model, machine);
        } else {
            equipment.SetMachineModelERID(BDC_ERID());
            keepMachine = m_setupData.IsDefined(TARGET_MACHINE_NAME, machine) &&
                          m_setupData.IsOfType(TARGET_MACHINE_TYPE, type, machine);
        }
        if (!keepMachine)
            equipment.SetMachineNameERID(BDC_ERID());
    }

    DefinedTypeValue connection = equipment.GetConnectionType();
    DefinedTypeValue axle = equipment.GetNonSteeringAxleLocation();
    KeepType(connection, CSDR_DT_CONNECTION_TYPE);
    KeepType(axle, CSDR_DT_NON_STEERING_AXLE);
    equipment.SetConnectionType(connection);
    equipment.SetNonSteeringAxleLocation(axle);

    const MachineOffsetSettings machineDefaults = m_logic.GetDefaultMachineOffsets();
    MachineOffsetSettings machineOffsets = equipment.GetMachineOffsetSettings();
    KeepSide(machineOffsets.receiverLateralOffsetSide, machineDefaults.receiverLateralOffsetSide);
    KeepSide(machineOffsets.receiverInlineOffsetDirection, machineDefaults.receiverInlineOffsetDirection);
    KeepSide(machineOffsets.connectionInlineOffsetDirection, machineDefaults.connectionInlineOffsetDirection);
    equipment.SetMachineOffsetSettings(machineOffsets);

    Implement& first = *equipment.GetImplement(1);
    const ImplementOffsetSettings offsetDefaults = m_logic.GetDefaultImplementOffsets();
    ImplementOffsetSettings offsets = first.GetImplementOffsetSettings();
    KeepSide(offsets.controlPointLateralOffsetSide, offsetDefaults.controlPointLateralOffsetSide);
    KeepSide(offsets.controlPointInlineOffsetDirection, offsetDefaults.controlPointInlineOffsetDirection);
    KeepSide(offsets.frontOffsetDirection, offsetDefaults.frontOffsetDirection);
    first.SetImplementOffsetSettings(offsets);
    const ImplementReceiverPointSettings receiverDefaults = m_logic.GetDefaultImplementReceiverPoint();
    ImplementReceiverPointSettings receiver = first.GetImplementReceiverPointSettings();
    KeepSide(receiver.lateralOffsetSide, receiverDefaults.lateralOffsetSide);
    KeepSide(receiver.inlineOffsetDirection, receiverDefaults.inlineOffsetDirection);
    first.SetImplementReceiverPointSettings(receiver);
}

void CSDRContextTransfer::ValidateImplements()
{
    Equipment& equipment = m_record.GetEquipment();
    struct Saved {
        BDC_ERID type, model, implement;
    } saved[CSDR_IMPLEMENT_COUNT];
    for (std::uint32_t n = 1; n <= CSDR_IMPLEMENT_COUNT; ++n) {
        const Implement& implement = *equipment.GetImplement(n);
        saved[n - 1] = {implement.GetImplementTypeERID(), implement.GetImplementModelERID(),
                        implement.GetImplementNameERID()};
    }
    for (std::uint32_t n = 1; n <= CSDR_IMPLEMENT_COUNT; ++n) {
        const CSDRImplementTargets& targets = CSDR_IMPLEMENT_TARGETS[n - 1];
        const Saved& s = saved[n - 1];
        Implement& implement = *equipment.GetImplement(n);
        const auto clear = [&implement] {
            implement.SetImplementTypeERID(BDC_ERID());
            implement.SetImplementTypeRefID(0);
            implement.SetImplementModelERID(BDC_ERID());
            implement.SetImplementNameERID(BDC_ERID());
        };
        // A second implement only behind a first, a third behind a second;
        // what follows still checks the saved ids.
        if (n > 1 && equipment.GetImplement(n - 1)->GetImplementTypeERID().IsUndefined())
            implement.SetImplementTypeERID(BDC_ERID());
        if (!m_setupData.IsDefined(targets.type, s.type)) {
            clear();
            continue;
        }
        const BDC_ERID machineType = equipment.GetMachineTypeERID();
        if (m_setupData.IsDefined(TARGET_MACHINE_TYPE, machineType) &&
            !m_setupData.IsImplementTypeAllowed(machineType, s.type)) {
            clear();
            continue;
        }
        std::uint32_t value = 0;
        m_setupData.GetImplementTypeValue(s.type, value);
        implement.SetImplementTypeRefID(value);
        bool keepImplement = false;
        if (m_setupData.IsDefined(targets.model, s.model) && m_setupData.IsModelOfType(targets.type, s.type, s.model)) {
            keepImplement = m_setupData.IsDefined(targets.implement, s.implement) &&
                            m_setupData.IsOfModel(targets.model, s.model, s.implement);
        } else {
            implement.SetImplementModelERID(BDC_ERID());
            keepImplement = m_setupData.IsDefined(targets.implement, s.implement) &&
                            m_setupData.IsOfType(targets.type, s.type, s.implement);
        }
        if (!keepImplement)
            implement.SetImplementNameERID(BDC_ERID());
    }
}
