/*
 * Applies edits to one documentation configuration and notes in its change code which values
 * really became different. Most setters take the same path: find the stored value with the
 * reader's lookups, answer false when it is absent, compare, store, and mark a minor code on a
 * difference. Target rates, depths and defined values live further away: the log operation lists a
 * meter id, the meter names a target element, and the run-time object's element takes the value.
 * Adding, removing or reconfiguring an operation therefore creates or destroys virtual meters
 * along with their target elements. AssignVirtualSections then deals the sections out again, so it
 * has to run after each such change.
 */
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"

#include <algorithm>

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitType.hpp"

namespace {

constexpr const char* kSource = "FDSRConfigDataObjectWriter";

// These three meter types also serve as element kinds. SetElementValue uses one number first to
// find the operation's meter and then to pick the meter's element, and MeterElement maps 0, 1 and
// 2 alike to the target element. A type above 2 would be refused by AddVirtualMeter.
constexpr std::uint32_t kDepthMeter = 0;
constexpr std::uint32_t kDefinedValueMeter = 1;
constexpr std::uint32_t kRateMeter = 2;
// Index into the virtual equipment's list of three sections: 0 serves an operation that is not
// dual, while 1 and this one serve the two log operations of a dual group.
constexpr std::size_t kRightSideSection = 2;  // FDSR_VIRTUAL_RIGHT_SIDE_SECTION_INDEX

constexpr std::uint32_t kRepMassRate = 32;
constexpr std::uint32_t kRepTargetMassRate = 47;
constexpr std::uint32_t kRepTargetLiquidRate = 51;
constexpr std::uint32_t kRepApplicationDepth = 52;
constexpr std::uint32_t kRepTillageDepth = 53;
constexpr std::uint32_t kRepSeedingRate = 61;
constexpr std::uint32_t kRepPlantingDepth = 62;
constexpr std::uint32_t kDtYesNo = 1001;
constexpr std::uint32_t kDtSeedingTarget = 1011;

constexpr std::int32_t kSkyConditionCode = 1006;
constexpr std::int32_t kSoilMoistureCode = 1010;

// Gives 0 for a value without a member, so callers can compare tags without a null check;
// SetMachineDefinedValue reads 0 as "nothing chosen".
std::uint32_t MemberTag(const DefinedTypeValue& value)
{
    const EnumerationMember* member = value.GetEnumerationMember();
    return member != nullptr ? member->GetDomainTag() : 0;
}

// Rates are kept under one representation per kind of quantity, whatever
// representation the caller's number came with, so that values of one mix
// (and the operation rate) compare and convert among themselves.
VariableNumber ReExpressRate(const VariableNumber& rate, std::uint32_t volumeTag, std::uint32_t massTag)
{
    // A number without value goes back untouched, which leaves it to the caller's comparison or to
    // the receiving record to deal with it.
    if (!rate.IsValid())
        return rate;
    UnitOfMeasure* display = rate.GetTargetUnitOfMeasure();
    UnitOfMeasure* source = rate.GetSourceUnitOfMeasure();
    if (display == nullptr || source == nullptr || display->GetUnitType() == nullptr)
        return rate;
    // The display unit decides between volume and mass, not the representation the number arrived
    // with. A rate shown in a volume-per-area unit gets volumeTag, one shown in mass per area gets
    // massTag, and any other unit type leaves the rate as it was.
    const std::string& unitType = display->GetUnitType()->GetDomainId();
    std::uint32_t tag = 0;
    if (unitType == "utVolumePerArea")
        tag = volumeTag;
    else if (unitType == "utMassPerArea")
        tag = massTag;
    else
        return rate;
    // The number is rebuilt from its source value in its source unit, so it is not converted on
    // the way. SetValueWithUnit is told only the source unit, hence the display unit has to be put
    // back afterwards.
    VariableNumber expressed;
    if (expressed.SetValueWithUnit(tag, source, rate.GetSourceValue()) != SC_SUCCESS)
        return rate;
    expressed.SetTargetUnitOfMeasure(display);
    return expressed;
}

// Two numbers without value are the same; a stored number without value
// differs from any given one, and a given number without value changes
// nothing that has one.
bool NumberDiffers(const VariableNumber& stored, const VariableNumber& value)
{
    if (!stored.IsValid())
        return value.IsValid();
    // Compare is reached only when both numbers hold a value. With 5 stored and nothing given the
    // result is false; with nothing stored and 5 given the test above has already answered true.
    return value.IsValid() && value.Compare(&stored) != 0;
}

}  // namespace

// --- helpers ---

template <typename T>
bool FDSRConfigDataObjectWriter::Assign(T* stored, const T& value, std::uint32_t code)
{
    // Callers pass the address of a member, or null when the object around it was not found, so
    // this one test covers a missing operation, product, mix or ingredient slot.
    if (stored == nullptr)
        return false;
    // The comparison has to come before the assignment, after which both sides would be equal and
    // no change would ever be marked.
    const bool differs = !(*stored == value);
    *stored = value;
    if (differs)
        MarkChange(code);
    // True means the value was stored, not that it differed; whether it differed shows only in the
    // change code.
    return true;
}

// Counterpart of Assign for numbers, which go through NumberDiffers because either side may be
// without a value.
bool FDSRConfigDataObjectWriter::AssignNumber(VariableNumber* stored, const VariableNumber& value, std::uint32_t code)
{
    if (stored == nullptr)
        return false;
    // Only the mark depends on this. The number is stored even when it compares equal, so its
    // units and representation follow those of the caller's number.
    const bool differs = NumberDiffers(*stored, value);
    *stored = value;
    if (differs)
        MarkChange(code);
    return true;
}

// Index of the last log operation the group uses. SetOperationConfiguration compares it with the
// requested state, and RebuildOperationMeters uses it as its loop limit.
std::int32_t FDSRConfigDataObjectWriter::CurrentConfig(std::int32_t op) const
{
    return IsDualOperation(op) ? FDSR::FDSR_OP_CONFIG_DUAL : 0;
}

// The pointer leads into the virtual equipment itself, so it must not be kept beyond that
// equipment. Null, when there is no such equipment, becomes a false result in the placement
// setters through CopyInto.
FDSREquipmentSettings* FDSRConfigDataObjectWriter::VirtualSettings() const
{
    FDSREquipmentConfiguration* equipment = VirtualEquipment();
    return equipment != nullptr ? &equipment->Settings : nullptr;
}

// In a dual group this is the mix of log operation 1, so the ingredient, carrier and tank mix
// setters leave the mix of log operation 0 alone. Null stands for no mix, and the setters turn it
// into false.
FDSRLogProductMix* FDSRConfigDataObjectWriter::CurrentMix(std::int32_t op) const
{
    return ProductOf<FDSRLogProductMix>(DualAwareOperation(op));
}

// Unlike CurrentMix, this takes the configuration index from the caller, so either log operation
// of a dual group can be addressed.
FDSRLogProductUse* FDSRConfigDataObjectWriter::ProductUse(std::int32_t op, std::int32_t config) const
{
    return ProductOf<FDSRLogProductUse>(Operation(op, config));
}

// --- the change code and the object ---

void FDSRConfigDataObjectWriter::MarkChange(std::uint32_t code)
{
    if (m_config == nullptr)
        return;
    // The copy starts from the code already present, so whatever SetMinorCode does not touch
    // survives when the copy is written back.
    FDSRConfigChangeCode changed = m_config->GetChangeCode();
    changed.SetMinorCode(code);
    m_config->GetChangeCode() = changed;
}

// Replaces the whole code, including marks left by earlier setters. Use MergeChangeCode where
// those marks have to stay.
void FDSRConfigDataObjectWriter::SetChangeCode(const FDSRConfigChangeCode& code)
{
    if (m_config != nullptr)
        m_config->GetChangeCode() = code;
}

void FDSRConfigDataObjectWriter::MergeChangeCode(const FDSRConfigChangeCode& code)
{
    if (m_config != nullptr)
        m_config->GetChangeCode().Merge(code);
}

// A configuration that reports no number is left as it is. The sum is unsigned, so 4294967295 is
// followed by 0.
void FDSRConfigDataObjectWriter::IncrementConfigurationNumber()
{
    std::uint32_t number = 0;
    if (m_config != nullptr && m_config->GetConfigurationNumber(number))
        m_config->SetConfigurationNumber(number + 1);
}

void FDSRConfigDataObjectWriter::SetImplementDataRevision(std::int32_t revision)
{
    if (m_config != nullptr)
        m_config->SetImplementDataRevision(revision);
}

bool FDSRConfigDataObjectWriter::SetRunTimeDataObject(FDSRRunTimeDataObject* runTime)
{
    // Null is refused, so this method can attach or replace a run-time object but not detach one.
    if (m_config == nullptr || runTime == nullptr)
        return false;
    m_config->SetRunTimeDataObject(runTime);
    return true;
}

// --- setup values ---

namespace {

// Setup records keep their values behind a getter and a setter pair.
template <typename Record>
BDC_ERID StoredId(const Record& record)
{
    BDC_ERID id;
    // The result is not looked at: a record that fills in nothing is compared as a
    // default-constructed id.
    record.GetERID(id);
    return id;
}

}  // namespace

bool FDSRConfigDataObjectWriter::SetClient(const BDC_ERID& id)
{
    if (m_config == nullptr)
        return false;
    // The stored id is read before SetERID replaces it; the farm and field setters depend on the
    // same order.
    if (StoredId(m_config->GetClientAssociation()) != id)
        MarkChange(FDSR_MINOR_CHANGE_SETUP_CLIENT);
    return m_config->GetClientAssociation().SetERID(id);
}

bool FDSRConfigDataObjectWriter::SetFarm(const BDC_ERID& id)
{
    if (m_config == nullptr)
        return false;
    if (StoredId(m_config->GetFarmAssociation()) != id)
        MarkChange(FDSR_MINOR_CHANGE_SETUP_FARM);
    return m_config->GetFarmAssociation().SetERID(id);
}

bool FDSRConfigDataObjectWriter::SetField(const BDC_ERID& id)
{
    if (m_config == nullptr)
        return false;
    if (StoredId(m_config->GetFieldAssociation()) != id)
        MarkChange(FDSR_MINOR_CHANGE_SETUP_FIELD);
    return m_config->GetFieldAssociation().SetERID(id);
}

bool FDSRConfigDataObjectWriter::SetTask(const BDC_ERID& id)
{
    BDC_ERID stored;
    // This query answers false without a configuration, which is why m_config can be used below
    // without a test of its own. The operator, machine name and implement name setters rely on
    // their queries in the same way.
    if (!GetTaskERID(stored))
        return false;
    if (stored != id)
        MarkChange(FDSR_MINOR_CHANGE_SETUP_TASK);
    return m_config->GetLogTask().SetTaskERID(id);
}

bool FDSRConfigDataObjectWriter::SetOperator(const BDC_ERID& id)
{
    BDC_ERID stored;
    if (!GetOperatorERID(stored))
        return false;
    if (stored != id)
        MarkChange(FDSR_MINOR_CHANGE_SETUP_OPERATOR_ID);
    return m_config->GetLogTask().SetOperatorERID(id);
}

bool FDSRConfigDataObjectWriter::SetMachineName(const BDC_ERID& id)
{
    BDC_ERID stored;
    if (!GetMachineERID(stored))
        return false;
    if (stored != id)
        MarkChange(FDSR_MINOR_CHANGE_SETUP_MACHINE_NAME);
    return m_config->GetLogTask().SetMachineERID(id);
}

bool FDSRConfigDataObjectWriter::SetMachineTypeRefId(std::uint32_t reference)
{
    std::uint32_t stored = 0;
    // The log task is asked directly here, so m_config has to be tested first in the condition.
    // The change is reported under the machine name's code, as is a change of the machine's
    // defined type.
    if (m_config == nullptr || !m_config->GetLogTask().GetMachineTypeReferenceId(stored))
        return false;
    if (stored != reference)
        MarkChange(FDSR_MINOR_CHANGE_SETUP_MACHINE_NAME);
    return m_config->GetLogTask().SetMachineTypeReferenceId(reference);
}

bool FDSRConfigDataObjectWriter::SetMachineDefinedValue(const DefinedTypeValue& value)
{
    DefinedTypeValue stored;
    if (m_config == nullptr || !m_config->GetLogTask().GetMachineType(stored))
        return false;
    // A change counts only between two known members: tag 4 replaced by tag 7 is marked, while 0
    // replaced by 7, or 7 by 0, is stored without a mark.
    if (MemberTag(stored) != 0 && MemberTag(value) != 0 && MemberTag(stored) != MemberTag(value))
        MarkChange(FDSR_MINOR_CHANGE_SETUP_MACHINE_NAME);
    return m_config->GetLogTask().SetMachineType(value);
}

bool FDSRConfigDataObjectWriter::SetImplementName(std::uint32_t index, const BDC_ERID& id)
{
    BDC_ERID stored;
    // Nothing is marked or stored when the query fails for this index.
    if (!GetImplementERID(index, stored))
        return false;
    if (stored != id)
        MarkChange(FDSR_MINOR_CHANGE_SETUP_IMPLEMENT_NAME);
    return m_config->GetLogTask().SetImplementERID(index, id);
}

// --- the virtual equipment's placement ---

namespace {

// Placement values are stored through this helper without a comparison and without touching the
// change code, so a caller that needs a change reported has to mark it separately.
template <typename T>
bool CopyInto(T* stored, const T& value)
{
    if (stored == nullptr)
        return false;
    *stored = value;
    return true;
}

}  // namespace

bool FDSRConfigDataObjectWriter::SetImplementLength(const VariableNumber& length)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->ImplementLength : nullptr, length);
}

// Kept as the second inline distance. The first inline distance belongs to
// SetInlineConnectionPointOffset, so the two must not be swapped.
bool FDSRConfigDataObjectWriter::SetInlineFrontOffset(const VariableNumber& offset)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->SecondInlineDistance : nullptr, offset);
}

bool FDSRConfigDataObjectWriter::SetInlineFrontOffsetType(const DefinedTypeValue& type)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->SecondInlineDistanceType : nullptr, type);
}

// Kept as the lateral distance of the settings, apart from the lateral offset inside
// ImplementOffsets that SetTotalLateralOffset writes.
bool FDSRConfigDataObjectWriter::SetLateralReceiverOffset(const VariableNumber& offset)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->LateralDistance : nullptr, offset);
}

bool FDSRConfigDataObjectWriter::SetLateralReceiverOffsetType(const DefinedTypeValue& type)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->LateralDistanceType : nullptr, type);
}

// Kept as the first inline distance, beside the second one written by SetInlineFrontOffset; each
// has its own type value that is set separately.
bool FDSRConfigDataObjectWriter::SetInlineConnectionPointOffset(const VariableNumber& offset)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->FirstInlineDistance : nullptr, offset);
}

bool FDSRConfigDataObjectWriter::SetInlineConnectionPointOffsetType(const DefinedTypeValue& type)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->FirstInlineDistanceType : nullptr, type);
}

// The total offsets go into the ImplementOffsets group and are not derived from the first and
// second inline distances; changing one of those does not update this value.
bool FDSRConfigDataObjectWriter::SetTotalInlineOffset(const VariableNumber& offset)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->ImplementOffsets.InlineOffset : nullptr, offset);
}

bool FDSRConfigDataObjectWriter::SetTotalInlineOffsetType(const DefinedTypeValue& type)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->ImplementOffsets.InlineOffsetType : nullptr, type);
}

bool FDSRConfigDataObjectWriter::SetTotalLateralOffset(const VariableNumber& offset)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->ImplementOffsets.LateralOffset : nullptr, offset);
}

bool FDSRConfigDataObjectWriter::SetTotalLateralOffsetType(const DefinedTypeValue& type)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->ImplementOffsets.LateralOffsetType : nullptr, type);
}

bool FDSRConfigDataObjectWriter::SetConnectionType(const DefinedTypeValue& type)
{
    FDSREquipmentSettings* settings = VirtualSettings();
    return CopyInto(settings != nullptr ? &settings->ConnectionType : nullptr, type);
}

// --- operation values ---

bool FDSRConfigDataObjectWriter::SetSeedType(std::int32_t op, std::int32_t type)
{
    // The type is written on log operation 0 only, whereas brand, variety and lot number take a
    // configuration index.
    FDSRLogProductUse* use = ProductUse(op, 0);
    return Assign(use != nullptr ? &use->Type : nullptr, type, FDSR_MINOR_CHANGE_CODE_SEED_TYPE);
}

bool FDSRConfigDataObjectWriter::SetTillagePractice(std::int32_t op, const BDC_ERID& id)
{
    FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return Assign(attributes != nullptr ? &attributes->TillagePractice : nullptr, id,
                  FDSR_MINOR_CHANGE_CODE_TILLAGE_PRACTICE);
}

bool FDSRConfigDataObjectWriter::SetSeedBrand(std::int32_t op, std::int32_t config, const BDC_ERID& id)
{
    FDSRLogProductUse* use = ProductUse(op, config);
    return Assign(use != nullptr ? &use->BrandId : nullptr, id, FDSR_MINOR_CHANGE_CODE_SEED_BRAND);
}

bool FDSRConfigDataObjectWriter::SetSeedVariety(std::int32_t op, std::int32_t config, const BDC_ERID& id)
{
    FDSRLogProductUse* use = ProductUse(op, config);
    return Assign(use != nullptr ? &use->VarietyId : nullptr, id, FDSR_MINOR_CHANGE_CODE_SEED_VARIETY);
}

bool FDSRConfigDataObjectWriter::SetSeedLotNumber(std::int32_t op, std::int32_t config, const std::string& lot)
{
    FDSRLogProductUse* use = ProductUse(op, config);
    return Assign(use != nullptr ? &use->LotNumber : nullptr, lot, FDSR_MINOR_CHANGE_CODE_SEED_LOT_NUMBER);
}

bool FDSRConfigDataObjectWriter::SetProductType(std::int32_t op, std::uint32_t ingredient, const BDC_ERID& id)
{
    FDSRLogProductMix* mix = CurrentMix(op);
    // A missing mix and a slot the mix does not offer both end as a null pointer, and so as a
    // false result from Assign.
    FDSRLogProductMixIngredient* slot = mix != nullptr ? mix->GetIngredient(ingredient) : nullptr;
    return Assign(slot != nullptr ? &slot->ProductTypeId : nullptr, id, FDSR_MINOR_CHANGE_CODE_PRODUCT_TYPE);
}

bool FDSRConfigDataObjectWriter::SetProductName(std::int32_t op, std::uint32_t ingredient, const BDC_ERID& id)
{
    FDSRLogProductMix* mix = CurrentMix(op);
    FDSRLogProductMixIngredient* slot = mix != nullptr ? mix->GetIngredient(ingredient) : nullptr;
    return Assign(slot != nullptr ? &slot->ProductId : nullptr, id, FDSR_MINOR_CHANGE_CODE_PRODUCT_NAME);
}

bool FDSRConfigDataObjectWriter::SetTankMixName(std::int32_t op, const BDC_ERID& id)
{
    FDSRLogProductMix* mix = CurrentMix(op);
    return Assign(mix != nullptr ? &mix->TankMixId : nullptr, id, FDSR_MINOR_CHANGE_CODE_TANK_MIX_NAME);
}

bool FDSRConfigDataObjectWriter::SetCarrierType(std::int32_t op, const BDC_ERID& id)
{
    FDSRLogProductMix* mix = CurrentMix(op);
    return Assign(mix != nullptr ? &mix->Carrier.CarrierTypeId : nullptr, id,
                  FDSR_MINOR_CHANGE_CODE_TANK_MIX_CARRIER_TYPE);
}

bool FDSRConfigDataObjectWriter::SetIngredientRate(std::int32_t op, std::uint32_t ingredient,
                                                   const VariableNumber& rate)
{
    FDSRLogProductMix* mix = CurrentMix(op);
    FDSRLogProductMixIngredient* slot = mix != nullptr ? mix->GetIngredient(ingredient) : nullptr;
    // The rate is re-expressed before it is compared, so the stored and the given number are under
    // the same representation when the quantity is a volume or mass per area.
    return AssignNumber(slot != nullptr ? &slot->Rate : nullptr, ReExpressRate(rate, FDSR_REP_MIX_RATE, kRepMassRate),
                        FDSR_MINOR_CHANGE_CODE_TANK_MIX_INGREDIENT_RATE);
}

bool FDSRConfigDataObjectWriter::SetBaseSolutionRate(std::int32_t op, const VariableNumber& rate)
{
    FDSRLogProductMix* mix = CurrentMix(op);
    if (mix == nullptr)
        return false;
    const VariableNumber expressed = ReExpressRate(rate, FDSR_REP_MIX_RATE, kRepMassRate);
    VariableNumber stored;
    // A mix that has no base rate yet counts as different, and the short circuit keeps the
    // unfilled number out of the comparison. This must be worked out before the mix takes the new
    // rate.
    const bool differs = !mix->GetBaseSolutionRate(stored) || NumberDiffers(stored, expressed);
    // The mix refuses a number without value; then nothing changed.
    if (!mix->SetBaseSolutionRate(expressed))
        return false;
    // The carrier's own rate follows the base solution rate, so each accepted base rate overwrites
    // it. This comes after the mix has accepted the number, which keeps the two in step when it is
    // refused.
    mix->Carrier.Rate = expressed;
    if (differs)
        MarkChange(FDSR_MINOR_CHANGE_CODE_TANK_MIX_BASE_SOLUTION_RATE);
    return true;
}

bool FDSRConfigDataObjectWriter::SetTankMixLock(std::int32_t op, bool locked)
{
    FDSRLogProductMix* mix = CurrentMix(op);
    return Assign(mix != nullptr ? &mix->LockFlag : nullptr, locked, FDSR_MINOR_CHANGE_CODE_TANK_MIX_LOCK_FLAG);
}

bool FDSRConfigDataObjectWriter::SetLoadNumber(std::int32_t op, std::int32_t number)
{
    FDSRHarvestLoad* load = HarvestLoadOf(op);
    // A load that cannot report its present number is not written either, because there would be
    // nothing to compare with.
    std::int32_t stored = 0;
    if (load == nullptr || !load->GetLoadNumber(stored))
        return false;
    if (stored != number)
        MarkChange(FDSR_MINOR_CHANGE_CODE_LOAD_NUMBER);
    return load->SetLoadNumber(number);
}

bool FDSRConfigDataObjectWriter::SetLoadCart(std::int32_t op, const BDC_ERID& id)
{
    FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return Assign(attributes != nullptr ? &attributes->LoadCart : nullptr, id, FDSR_MINOR_CHANGE_CODE_LOAD_CART);
}

bool FDSRConfigDataObjectWriter::SetLoadType(std::int32_t op, const DefinedTypeValue& type)
{
    FDSRHarvestLoad* load = HarvestLoadOf(op);
    if (load == nullptr)
        return false;
    DefinedTypeValue stored;
    // A load without a type counts as changed. Otherwise the member tags decide: 3 over 3 is
    // stored again but marks nothing, 3 over 5 is marked.
    const bool differs = !load->GetLoadType(stored) || MemberTag(stored) != MemberTag(type);
    // A type without member is refused by the load; then nothing changed.
    if (!load->SetLoadType(type))
        return false;
    if (differs)
        MarkChange(FDSR_MINOR_CHANGE_CODE_LOAD_TYPE);
    return true;
}

bool FDSRConfigDataObjectWriter::SetLoadDestination(std::int32_t op, const BDC_ERID& id)
{
    FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return Assign(attributes != nullptr ? &attributes->LoadDestination : nullptr, id,
                  FDSR_MINOR_CHANGE_CODE_LOAD_DESTINATION);
}

bool FDSRConfigDataObjectWriter::SetResidueManagement(std::int32_t op, const BDC_ERID& id)
{
    FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return Assign(attributes != nullptr ? &attributes->ResidualManagement : nullptr, id,
                  FDSR_MINOR_CHANGE_CODE_RESIDUAL_MANAGEMENT);
}

bool FDSRConfigDataObjectWriter::SetTurnOut(std::int32_t op, float turnOut)
{
    FDSRHarvestLoad* load = HarvestLoadOf(op);
    if (load == nullptr)
        return false;
    // This is an exact comparison of floats: sending the same figure twice marks it once, but a
    // NaN differs from everything, itself included.
    if (load->GetStoredTurnOut() != turnOut)
        MarkChange(FDSR_MINOR_CHANGE_CODE_TURN_OUT);
    return load->SetTurnOut(turnOut);
}

bool FDSRConfigDataObjectWriter::SetHarvestControllerType(std::int32_t op, std::int32_t type)
{
    FDSRHarvestLoad* load = HarvestLoadOf(op);
    std::int32_t stored = 0;
    if (load == nullptr || !load->GetControllerType(stored))
        return false;
    if (stored != type)
        MarkChange(FDSR_MINOR_CHANGE_CODE_HARVEST_CONTROLLER_TYPE);
    return load->SetControllerType(type);
}

bool FDSRConfigDataObjectWriter::SetModuleId(std::int32_t op, const std::string& id)
{
    FDSRHarvestLoad* load = HarvestLoadOf(op);
    if (load == nullptr)
        return false;
    std::string stored;
    load->GetModuleId(stored);
    if (stored != id)
        MarkChange(FDSR_MINOR_CHANGE_MODULE_ID);
    return load->SetModuleId(id);
}

bool FDSRConfigDataObjectWriter::SetTillageType(std::int32_t op, const BDC_ERID& id)
{
    FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return Assign(attributes != nullptr ? &attributes->TillageType : nullptr, id, FDSR_MINOR_CHANGE_TILLAGE_TYPE);
}

bool FDSRConfigDataObjectWriter::SetOtherName(std::int32_t op, const BDC_ERID& id)
{
    FDSRLogOperationAttributes* attributes = AttributesOf(op);
    return Assign(attributes != nullptr ? &attributes->OtherName : nullptr, id, FDSR_MINOR_CHANGE_OTHER_NAME);
}

bool FDSRConfigDataObjectWriter::SetRxId(std::int32_t op, const BDC_ERID& id)
{
    // The prescription setters and SetControllerParameters work on log operation 0, for a dual
    // group too. A second log operation receives its copy of these values when
    // SetOperationConfiguration creates it.
    FDSRLogOperation* operation = Operation(op, 0);
    if (operation == nullptr)
        return false;
    BDC_ERID stored;
    operation->Prescription.GetRxID(stored);
    if (stored != id)
        MarkChange(FDSR_MINOR_CHANGE_CODE_RX_ID);
    return operation->Prescription.SetRxID(id);
}

bool FDSRConfigDataObjectWriter::SetRxMultiplier(std::int32_t op, double multiplier)
{
    FDSRLogOperation* operation = Operation(op, 0);
    double stored = 0.0;
    if (operation == nullptr || !operation->Prescription.GetRxMultiplier(stored))
        return false;
    if (stored != multiplier)
        MarkChange(FDSR_MINOR_CHANGE_CODE_RX_MULTIPLIER);
    return operation->Prescription.SetRxMultiplier(multiplier);
}

bool FDSRConfigDataObjectWriter::SetRxOverrideFlag(std::int32_t op, bool flag)
{
    FDSRLogOperation* operation = Operation(op, 0);
    return Assign(operation != nullptr ? &operation->Prescription.OverrideFlag : nullptr, flag,
                  FDSR_MINOR_CHANGE_CODE_RX_OVERRIDE_FLAG);
}

bool FDSRConfigDataObjectWriter::SetRxOverrideRate(std::int32_t op, const VariableNumber& rate)
{
    FDSRLogOperation* operation = Operation(op, 0);
    VariableNumber stored;
    // Fetching the stored rate first also filters out a missing operation, so the set call further
    // down can use the pointer freely.
    if (operation == nullptr || !operation->Prescription.GetRxOverrideRate(stored))
        return false;
    const bool differs = NumberDiffers(stored, rate);
    // The prescription refuses a number without value; then nothing changed.
    if (!operation->Prescription.SetRxOverrideRate(rate))
        return false;
    if (differs)
        MarkChange(FDSR_MINOR_CHANGE_CODE_RX_OVERRIDE_RATE);
    return true;
}

bool FDSRConfigDataObjectWriter::SetRxLookAheadTime(std::int32_t op, float seconds)
{
    FDSRLogOperation* operation = Operation(op, 0);
    return Assign(operation != nullptr ? &operation->Prescription.LookAheadTime : nullptr, seconds,
                  FDSR_MINOR_CHANGE_CODE_RX_LOOKAHEAD_TIME);
}

// Replaces the whole parameter record but reports the change field by field: new values for
// ComPort and Channel alone give exactly two marks. Callers must therefore pass a complete record,
// since fields they leave at their defaults overwrite the stored ones.
bool FDSRConfigDataObjectWriter::SetControllerParameters(std::int32_t op, const FDSRControllerParameters& parameters)
{
    FDSRLogOperation* operation = Operation(op, 0);
    if (operation == nullptr)
        return false;
    FDSRControllerParameters given = parameters;
    // The caller's operation type is overridden with the operation id, so the stored record agrees
    // with the operation it sits in.
    given.OperationType = static_cast<std::uint32_t>(op);
    FDSRControllerParameters& stored = operation->ControllerParameters;
    struct Word {
        std::uint32_t FDSRControllerParameters::*field;
        std::uint32_t code;
    };
    // Each entry ties a field to its own change code. A new 32-bit field of the record needs an
    // entry here, or it would be stored without being reported. The two numbers are compared
    // separately below because they may be without a value.
    static constexpr Word kWords[] = {
        {&FDSRControllerParameters::ControllerType, FDSR_MINOR_CHANGE_CODE_CONTROLLER_TYPE},
        {&FDSRControllerParameters::ControllerModelType, FDSR_MINOR_CHANGE_CODE_CONTROLLER_MODEL_TYPE},
        {&FDSRControllerParameters::ComPort, FDSR_MINOR_CHANGE_CODE_CONTROLLER_COM_PORT},
        {&FDSRControllerParameters::OperationType, FDSR_MINOR_CHANGE_CODE_CONTROLLER_OP_TYPE},
        {&FDSRControllerParameters::StepSize, FDSR_MINOR_CHANGE_CODE_CONTROLLER_STEP_SIZE},
        {&FDSRControllerParameters::Channel, FDSR_MINOR_CHANGE_CODE_CONTROLLER_CHANNEL},
        {&FDSRControllerParameters::MaterialType, FDSR_MINOR_CHANGE_CODE_CONTROLLER_MATERIAL_TYPE},
    };
    for (const Word& word : kWords) {
        if (stored.*word.field != given.*word.field)
            MarkChange(word.code);
    }
    if (NumberDiffers(stored.ImplementWidth, given.ImplementWidth))
        MarkChange(FDSR_MINOR_CHANGE_CODE_CONTROLLER_IMPLEMENT_WIDTH);
    if (NumberDiffers(stored.Midpoint, given.Midpoint))
        MarkChange(FDSR_MINOR_CHANGE_CODE_CONTROLLER_MIDPOINT);
    // Stored is a reference into the operation, so this has to follow all the comparisons.
    stored = given;
    return true;
}

bool FDSRConfigDataObjectWriter::ResetControllerParameters(std::int32_t op)
{
    // Defaults take the normal path, so only fields that differ from them are marked, and the
    // operation type still ends up as the operation id.
    return SetControllerParameters(op, FDSRControllerParameters());
}

bool FDSRConfigDataObjectWriter::SetOperationRate(std::int32_t op, std::int32_t config, const VariableNumber& rate)
{
    const FDSRLogOperation* operation = Operation(op, config);
    if (operation == nullptr)
        return false;
    const bool application =
        FDSRGetOperationCategory(static_cast<std::uint32_t>(op)) == FDSR_OP_CATEGORY_PRODUCT_APPLICATION;
    // Only product application rates are moved to the liquid or mass target representation; a
    // seeding rate, for one, passes through as given.
    const VariableNumber expressed = application ? ReExpressRate(rate, kRepTargetLiquidRate, kRepTargetMassRate) : rate;
    FDSRMeter* meter = nullptr;
    const FDSRLogValue::Meter entry = operation->Meters.FindMeterByType(kRateMeter);
    // The stored target is looked up only to learn its display unit, and any missing step leaves a
    // null pointer. Kind 2 is the target element. SetElementValue repeats the search and is the
    // one that reports a missing meter.
    const FDSRElement* element =
        entry.MeterId != 0 && GetMeter(entry.MeterId, meter) ? MeterElement(*meter, 2) : nullptr;
    const VariableNumber* stored = element != nullptr ? element->GetNumber() : nullptr;
    // Only a different display unit is marked here. Going from 10 to 12 in the same unit updates
    // the run-time element and leaves the change code alone. The test must precede
    // SetElementValue, which replaces the unit it looks at.
    if (stored != nullptr && stored->GetTargetUnitOfMeasure() != expressed.GetTargetUnitOfMeasure())
        MarkChange(FDSR_MINOR_CHANGE_CODE_OPERATION_RATE_UNITS);
    return SetElementValue(op, config, kRateMeter, expressed);
}

// The depth goes straight to the run-time element: it is not re-expressed and marks no change.
bool FDSRConfigDataObjectWriter::SetTargetDepth(std::int32_t op, std::int32_t config, const VariableNumber& depth)
{
    return SetElementValue(op, config, kDepthMeter, depth);
}

bool FDSRConfigDataObjectWriter::SetTargetDefinedValue(std::int32_t op, const DefinedTypeValue& value)
{
    // Index 0 is enough for a dual group as well, because both of its log operations list the same
    // defined value meter.
    return SetElementValue(op, 0, kDefinedValueMeter, value);
}

bool FDSRConfigDataObjectWriter::SetHarvestControllerTypeAndReset(std::int32_t op, std::int32_t type)
{
    std::int32_t stored = 0;
    if (!GetHarvestControllerType(op, stored))
        return false;
    // Only a switch between types 2 and 11, in either direction, clears the dependent values.
    // Going from 2 to 2, or from 2 to any type but 11, just stores the type.
    if ((stored == 2 && type == 11) || (stored == 11 && type == 2)) {
        // Each reset runs through its ordinary setter, so values that already were at their
        // cleared state are not marked. The results are ignored: an operation lacking one of these
        // records still gets its new type.
        SetSeedType(op, 0);
        SetSeedBrand(op, 0, BDC_ERID());
        SetSeedVariety(op, 0, BDC_ERID());
        SetLoadCart(op, BDC_ERID());
        SetLoadDestination(op, BDC_ERID());
        SetResidueManagement(op, BDC_ERID());
        SetTurnOut(op, -1.0f);
        SetModuleId(op, std::string());
    }
    return SetHarvestControllerType(op, type);
}

// --- run-time values ---

bool FDSRConfigDataObjectWriter::SetElementValue(std::int32_t op, std::int32_t config, std::uint32_t kind,
                                                 const IRepresentationValue& value)
{
    // The accessor is a named local so that the run-time object stays held until the method
    // returns, through the lookup and the write. A temporary would let go at the end of this
    // statement.
    const IPCDataObjectAccessor runTimeHold(RunTime());
    if (RunTime() == nullptr)
        return false;
    if (kind > 6) {
        AssertionFailed("false", kSource, __LINE__);
        return false;
    }
    const FDSRLogOperation* operation = Operation(op, config);
    if (operation == nullptr)
        return false;
    // The same number is the meter type here and the element kind below. For a rate, 2 finds the
    // rate meter and then its target element; for a depth, 0 finds the depth meter and again the
    // target element.
    const FDSRLogValue::Meter entry = operation->Meters.FindMeterByType(kind);
    FDSRMeter* meter = nullptr;
    // An operation without this meter type gives id 0. That is an assertion because
    // EnsureOperationMeters is expected to have supplied the meter before a value is set.
    if (entry.MeterId == 0 || !GetMeter(entry.MeterId, meter)) {
        AssertionFailed("false", kSource, __LINE__);
        return false;
    }
    FDSRElement* element = MeterElement(*meter, kind);
    if (element == nullptr)
        return false;
    element->SetValue(&value);
    return true;
}

bool FDSRConfigDataObjectWriter::SetMeasurementValue(const IRepresentationValue& value, std::int32_t measurementCode)
{
    const IPCDataObjectAccessor runTimeHold(RunTime());
    // The run-time object is reached through the configuration, so this test also covers a missing
    // m_config, which is used below.
    if (RunTime() == nullptr)
        return false;
    // The sky condition and soil moisture codes belong to measurement set 1, every other code to
    // set 0: 1006 gives key 1, 1007 gives key 0.
    const std::int32_t key = measurementCode == kSkyConditionCode || measurementCode == kSoilMoistureCode ? 1 : 0;
    const FDSRLogTaskMeasurements* set = m_config->GetLogTask().GetLogTaskMeasurements(key);
    if (set == nullptr)
        return false;
    FDSRMeter* meter = nullptr;
    if (!GetMeter(set->GetMeasurementMeterId(measurementCode), meter))
        return false;
    FDSRElement* element = MeterElement(*meter, 2);
    if (element == nullptr)
        return false;
    element->SetValue(&value);
    return true;
}

// --- operations ---

bool FDSRConfigDataObjectWriter::SetOperationConfiguration(std::int32_t op, std::int32_t configuration)
{
    FDSRLogOperationGroup* group = Group(op);
    if (group == nullptr || (configuration != 0 && configuration != FDSR::FDSR_OP_CONFIG_DUAL))
        return false;
    // Asking for the state the group is already in succeeds without rebuilding meters or marking a
    // change.
    if (configuration == CurrentConfig(op))
        return true;
    // Checked before anything is altered, since a second log operation without these two could not
    // be given meters or sections of its own.
    if (RunTime() == nullptr || VirtualEquipment() == nullptr) {
        AssertionFailed("false", kSource, __LINE__);
        return false;
    }
    if (configuration == FDSR::FDSR_OP_CONFIG_DUAL) {
        FDSRLogOperation* second = group->AddLogOperation(FDSR::FDSR_OP_CONFIG_DUAL);
        const FDSRLogOperation* first = group->GetLogOperation(0);
        if (second == nullptr || first == nullptr) {
            // Takes back the log operation that may just have been added, so a failure does not
            // leave the group dual.
            group->RemoveLogOperation(FDSR::FDSR_OP_CONFIG_DUAL);
            return false;
        }
        *second = *first;
        // The second operation starts as a copy of the first, with its product, prescription and
        // controller values, but must not keep the copied meter entries. Both would then write the
        // same rate and depth targets, and removing one operation would destroy the meters of the
        // other.
        second->Meters.Clear();
        EnsureOperationMeters(op, FDSR::FDSR_OP_CONFIG_DUAL);
    } else {
        if (group->GetLogOperation(FDSR::FDSR_OP_CONFIG_DUAL) == nullptr) {
            AssertionFailed("NULL != logOperationGroup->GetLogOperation(FDSR::FDSR_OP_CONFIG_DUAL)", kSource, __LINE__);
            return false;
        }
        // The meters go first because their ids are found through the log operation that is
        // removed next.
        RemoveOperationMeters(op, FDSR::FDSR_OP_CONFIG_DUAL);
        group->RemoveLogOperation(FDSR::FDSR_OP_CONFIG_DUAL);
    }
    // The meters left behind need other sections now. Without physical sections, the first
    // operation's rate meter moves from virtual section 0 to 1 when the group becomes dual, and
    // back to 0 when it stops being so.
    AssignVirtualSections(op);
    MarkChange(FDSR_MINOR_CHANGE_CODE_OPERATION_CONFIG);
    return true;
}

bool FDSRConfigDataObjectWriter::AddOperation(std::int32_t op, std::uint32_t position)
{
    if (m_config == nullptr)
        return false;
    if (m_config->GetLogTask().AddLogOperationGroup(op, position) == nullptr) {
        AssertionFailed("NULL != logOperationGroup", kSource, __LINE__);
        return false;
    }
    // The result is not passed on: the operation counts as added even when no meters could be
    // made, for example while there is no run-time object.
    EnsureOperationMeters(op, 0);
    MarkChange(FDSR_MINOR_CHANGE_CODE_NEW_OPERATION_STATUS);
    return true;
}

bool FDSRConfigDataObjectWriter::RemoveOperation(std::int32_t op)
{
    if (op == FDSR_OP_TASK_TYPE_NO_OPERATION || RunTime() == nullptr || Group(op) == nullptr)
        return false;
    // Meters go before the group that lists them. The pass for log operation 0 also destroys the
    // shared defined value meter; the second pass leaves its entry for that meter alone, and the
    // entry disappears with the group. For a group that is not dual the second call simply answers
    // false.
    RemoveOperationMeters(op, 0);
    RemoveOperationMeters(op, FDSR::FDSR_OP_CONFIG_DUAL);
    m_config->GetLogTask().RemoveLogOperationGroup(op);
    MarkChange(FDSR_MINOR_CHANGE_CODE_NEW_OPERATION_STATUS);
    return true;
}

// --- meters and equipment ---

FDSRMeter* FDSRConfigDataObjectWriter::AddVirtualMeter(std::uint32_t equipmentId, std::uint32_t meterType,
                                                       std::int32_t category)
{
    const IPCDataObjectAccessor runTimeHold(RunTime());
    FDSRRunTimeDataObject* runTime = RunTime();
    if (runTime == nullptr)
        return nullptr;
    FDSREquipmentConfiguration* equipment = m_config->FindEquipment(equipmentId);
    if (equipment == nullptr || meterType > kRateMeter) {
        AssertionFailed("NULL != equipment", kSource, __LINE__);
        return nullptr;
    }
    // The element is created before the meter because the meter records the element's number when
    // it is added. Element and meter each draw their own unique id.
    const std::uint32_t elementNumber = FDSRGetNextUniqueID();
    FDSRTargetElement* target = runTime->CreateTargetElement(elementNumber);
    if (target == nullptr)
        return nullptr;
    const std::uint32_t meterId = FDSRGetNextUniqueID();
    FDSRMeter* meter = equipment->Settings.AddMeter(equipmentId, 1, meterId, meterType, elementNumber, 0, 0, 0, 0, 3, 0,
                                                    std::string(), 0);
    if (meter == nullptr) {
        // Without a meter nothing would refer to the new element, so it is removed again.
        runTime->RemoveTargetElement(elementNumber);
        return nullptr;
    }
    // Only meters of the first virtual equipment receive a starting value; those of other
    // equipment are returned with an empty target element.
    if (equipmentId != FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1)
        return meter;

    const bool seeding = category == FDSR_OP_CATEGORY_SEEDING;
    const bool application = category == FDSR_OP_CATEGORY_PRODUCT_APPLICATION;
    const bool tillage = category == FDSR_OP_CATEGORY_TILLAGE;
    // The starting value of 0 gives the element a representation and a unit fitting the category.
    // For rates this has a visible effect: SetOperationRate compares display units, so a first
    // application rate shown in something other than gallons per acre is marked as a unit change.
    if (meterType == kDepthMeter && (seeding || application || tillage)) {
        VariableNumber depth;
        depth.SetValueWithUnitId(seeding       ? kRepPlantingDepth
                                 : application ? kRepApplicationDepth
                                               : kRepTillageDepth,
                                 "in", 0.0);
        target->SetValue(&depth);
    } else if (meterType == kDefinedValueMeter && (seeding || application)) {
        DefinedTypeValue value;
        value.SetRepresentation(seeding ? kDtSeedingTarget : kDtYesNo);
        target->SetValue(&value);
    } else if (meterType == kRateMeter && (seeding || application)) {
        VariableNumber rate;
        if (seeding)
            rate.SetValueWithUnitId(kRepSeedingRate, "seeds1ac-1", 0.0);
        else
            rate.SetValueWithUnitId(kRepTargetLiquidRate, "gal1ac-1", 0.0);
        target->SetValue(&rate);
    } else {
        // Reached for pairs that have no starting value, such as a rate meter for tillage.
        // EnsureOperationMeters does not ask for such a pair; if another caller does, the meter is
        // still returned, without a value.
        AssertionFailed("false", kSource, __LINE__);
    }
    return meter;
}

// Adds only the meter types still missing, so it can be called repeatedly and after physical
// meters were dropped. An existing entry of a type, physical or virtual, is kept. The result is
// that of the section assignment, hence false when there is no virtual equipment.
bool FDSRConfigDataObjectWriter::EnsureOperationMeters(std::int32_t op, std::int32_t config)
{
    FDSRLogOperation* operation = Operation(op, config);
    if (operation == nullptr)
        return false;
    const std::int32_t category = FDSRGetOperationCategory(static_cast<std::uint32_t>(op));
    auto ensure = [this, operation, category](std::uint32_t meterType) {
        if (operation->Meters.FindMeterByType(meterType).MeterId != 0)
            return;
        // When the meter cannot be made no entry is added, so the operation does not list an id
        // that leads nowhere and a later call tries again.
        if (const FDSRMeter* meter =
                AddVirtualMeter(FDSREquipmentConfiguration::VIRTUAL_EQUIPMENT_1, meterType, category))
            operation->Meters.AddMeter(meterType, meter->MeterId, true);
    };
    switch (category) {
    case FDSR_OP_CATEGORY_HARVEST:
    // Harvest and other operations get no virtual meters, yet they still go on to the section
    // assignment below.
    case FDSR_OP_CATEGORY_OTHER:
        break;
    case FDSR_OP_CATEGORY_SEEDING:
    case FDSR_OP_CATEGORY_PRODUCT_APPLICATION:
        ensure(kRateMeter);
        ensure(kDepthMeter);
        if (config == 0) {
            ensure(kDefinedValueMeter);
        } else if (operation->Meters.FindMeterByType(kDefinedValueMeter).MeterId == 0) {
            // Both operations of a dual configuration share one meter of the
            // defined target value.
            const FDSRLogOperation* first = Operation(op, 0);
            // Log operation 0 must have its meters first. RebuildOperationMeters ensures this by
            // counting upwards from 0, and SetOperationConfiguration by adding the second
            // operation to an existing first one.
            const FDSRLogValue::Meter shared =
                first != nullptr ? first->Meters.FindMeterByType(kDefinedValueMeter) : FDSRLogValue::Meter{};
            if (shared.MeterId == 0)
                AssertionFailed("false", kSource, __LINE__);
            else
                operation->Meters.AddMeter(kDefinedValueMeter, shared.MeterId, shared.Virtual);
        }
        break;
    case FDSR_OP_CATEGORY_TILLAGE:
        ensure(kDepthMeter);
        break;
    default:
        AssertionFailed("false", kSource, __LINE__);
        return false;
    }
    return AssignVirtualSections(op);
}

bool FDSRConfigDataObjectWriter::RemoveMeterEntry(FDSRLogOperation& operation, std::uint32_t meterType)
{
    // The entry is a copy, so its id is still good for RemoveMeter after the meter itself is gone.
    const FDSRLogValue::Meter entry = operation.Meters.FindMeterByType(meterType);
    if (entry.MeterId == 0) {
        AssertionFailed("false", kSource, __LINE__);
        return false;
    }
    // Only a virtual meter is destroyed with its entry; a physical one stays with its equipment
    // and merely stops serving this operation.
    if (entry.Virtual)
        DestroyVirtualMeter(entry.MeterId);
    operation.Meters.RemoveMeter(entry.MeterId);
    return true;
}

// Mirrors the meter types EnsureOperationMeters adds per category, so a type added there has to be
// removed here too or its meter would outlive the operation. RemoveMeterEntry asserts when one of
// them is already missing.
bool FDSRConfigDataObjectWriter::RemoveOperationMeters(std::int32_t op, std::int32_t config)
{
    FDSRLogOperation* operation = Operation(op, config);
    if (operation == nullptr)
        return false;
    switch (FDSRGetOperationCategory(static_cast<std::uint32_t>(op))) {
    case FDSR_OP_CATEGORY_SEEDING:
    case FDSR_OP_CATEGORY_PRODUCT_APPLICATION:
        RemoveMeterEntry(*operation, kRateMeter);
        RemoveMeterEntry(*operation, kDepthMeter);
        // The second operation of a dual configuration only borrowed it.
        if (config == 0)
            RemoveMeterEntry(*operation, kDefinedValueMeter);
        break;
    case FDSR_OP_CATEGORY_TILLAGE:
        RemoveMeterEntry(*operation, kDepthMeter);
        break;
    default:
        break;
    }
    return true;
}

bool FDSRConfigDataObjectWriter::DestroyVirtualMeter(std::uint32_t meterId)
{
    const IPCDataObjectAccessor runTimeHold(RunTime());
    FDSRMeter* meter = nullptr;
    if (!GetMeter(meterId, meter)) {
        AssertionFailed("false", kSource, __LINE__);
        return false;
    }
    FDSREquipmentConfiguration* equipment = m_config->FindEquipment(meter->EquipmentId);
    // Besides being virtual, the meter must be the very object the equipment finds under this id.
    // A physical meter or one held elsewhere is left alone.
    if (meter->Virtual == 0 || equipment == nullptr || equipment->Settings.FindMeter(meterId) != meter)
        return false;
    // Sections that name this meter have to forget it first, or they and their run-time copies
    // would go on listing an id that no longer exists.
    for (FDSRSection* section : equipment->GetSectionList()) {
        if (std::find(meter->SectionIds.begin(), meter->SectionIds.end(), section->SectionId) !=
            meter->SectionIds.end())
            UncoverSection(*meter, *section);
    }
    // The element number is read from the meter, so the element is removed while the meter still
    // exists; RemoveMeter comes last for that reason.
    if (FDSRRunTimeDataObject* runTime = RunTime())
        runTime->RemoveTargetElement(meter->TargetElement);
    return equipment->Settings.RemoveMeter(meterId);
}

bool FDSRConfigDataObjectWriter::ReplaceRateMeter(std::int32_t op, std::int32_t config, std::uint32_t meterId)
{
    FDSRLogOperation* operation = Operation(op, config);
    FDSRMeter* meter = nullptr;
    if (operation == nullptr || !GetMeter(meterId, meter)) {
        AssertionFailed("false", kSource, __LINE__);
        return false;
    }
    const FDSRLogValue::Meter current = operation->Meters.FindMeterByType(kRateMeter);
    // When the operation already uses this meter only the sections are assigned again. Type 2
    // allows one entry per operation in practice, so the old one is taken out before the new one
    // is added.
    if (current.MeterId != meterId) {
        // The entry goes whatever kind of meter it named, or the old meter
        // would stay the operation's rate meter in front of the new one.
        if (current.MeterId != 0) {
            if (current.Virtual)
                DestroyVirtualMeter(current.MeterId);
            operation->Meters.RemoveMeter(current.MeterId);
        }
        operation->Meters.AddMeter(kRateMeter, meterId, meter->Virtual != 0);
    }
    return AssignVirtualSections(op);
}

void FDSRConfigDataObjectWriter::MirrorSection(const FDSRSection& section)
{
    const IPCDataObjectAccessor runTimeHold(RunTime());
    // Readers look sections up in the run-time object, which keeps its own
    // copies; the meters a virtual section serves must read the same there.
    FDSRSection* copy = nullptr;
    // Only the list of meter ids is carried over; the copy's other values stay as they are, and a
    // section without a run-time copy is skipped.
    if (FDSRRunTimeDataObject* runTime = RunTime(); runTime != nullptr && runTime->GetSection(section.SectionId, copy))
        copy->MeterIds = section.MeterIds;
}

// The meter gets the section in every case, the section gets the meter only on request.
// AssignVirtualSections asks for that with rate meters alone, so a virtual section does not come
// to list the depth or defined value meter through this method.
void FDSRConfigDataObjectWriter::CoverSection(FDSRMeter& meter, FDSRSection& section, bool listMeter)
{
    meter.AddSectionId(section.SectionId);
    if (listMeter) {
        section.AddMeterId(meter.MeterId);
        MirrorSection(section);
    }
}

// Works on the section's side only. The meter's own section list is left to the callers, which
// either have just cleared it or are about to remove the meter. Erasing takes out every occurrence
// of the id and does nothing when it is absent.
void FDSRConfigDataObjectWriter::UncoverSection(FDSRMeter& meter, FDSRSection& section)
{
    section.MeterIds.erase(std::remove(section.MeterIds.begin(), section.MeterIds.end(), meter.MeterId),
                           section.MeterIds.end());
    MirrorSection(section);
}

// Gives each virtual meter of both log operations the sections it stands for. If a log operation
// has physical sections, its virtual meters take over those; if not, they share out the three
// virtual sections. It starts from cleared lists, so it can be repeated after any change of meters
// or configuration.
bool FDSRConfigDataObjectWriter::AssignVirtualSections(std::int32_t op)
{
    const FDSRLogOperationGroup* group = Group(op);
    FDSREquipmentConfiguration* equipment = VirtualEquipment();
    if (group == nullptr || equipment == nullptr)
        return false;
    const bool dual = IsDualOperation(op);
    const FDSREquipmentSettings::SectionList& virtualSections = equipment->GetSectionList();
    // Log operation 0 must come first: its pass clears the shared defined value meter, and the
    // second pass only adds to it.
    for (std::int32_t config : {0, FDSR::FDSR_OP_CONFIG_DUAL}) {
        const FDSRLogOperation* operation = group->GetLogOperation(config);
        if (operation == nullptr)
            continue;
        SectionList physical;
        GetOperationPhysicalSections(op, physical, config);
        FDSRLogValue::MeterList entries;
        operation->Meters.GetVirtualMeters(entries);
        for (const FDSRLogValue::Meter& entry : entries) {
            FDSRMeter* meter = nullptr;
            if (!GetMeter(entry.MeterId, meter))
                continue;
            if (meter->Virtual == 0) {
                AssertionFailed("virtualMeter->IsVirtual()", kSource, __LINE__);
                return false;
            }
            // Marks the second visit to the defined value meter both operations list. With
            // sections 11 and 12 under the first operation and 13 and 14 under the second,
            // clearing again would leave 13 and 14; adding gives all four.
            const bool shared = entry.MeterType == kDefinedValueMeter && config == FDSR::FDSR_OP_CONFIG_DUAL;
            if (!physical.empty()) {
                if (!shared)
                    meter->SectionIds.clear();
                // Physical sections are listed by the meter but are not told about it, so their
                // own meter lists keep naming what they named before.
                for (FDSRSection* section : physical)
                    meter->AddSectionId(section->SectionId);
                continue;
            }
            meter->SectionIds.clear();
            // The indexes 0 to 2 are used below, so the list must have exactly three sections. An
            // operation that has physical sections does not get this far.
            if (virtualSections.size() != 3) {
                AssertionFailed("virtualSectionList.size() == 3", kSource, __LINE__);
                return false;
            }
            const bool rate = entry.MeterType == kRateMeter;
            if (dual) {
                // Drops a listing left from the time before the group was dual. The branch below
                // does the reverse for the two halves.
                UncoverSection(*meter, *virtualSections[0]);
                // The shared meter stands for both halves, and both passes arrive at the same two
                // sections. A rate or depth meter gets one half: section 1 for log operation 0,
                // section 2 for the second.
                if (entry.MeterType == kDefinedValueMeter) {
                    CoverSection(*meter, *virtualSections[1], false);
                    CoverSection(*meter, *virtualSections[kRightSideSection], false);
                } else {
                    const std::size_t half = config == FDSR::FDSR_OP_CONFIG_DUAL ? kRightSideSection : 1;
                    CoverSection(*meter, *virtualSections[half], rate);
                }
            } else {
                UncoverSection(*meter, *virtualSections[1]);
                UncoverSection(*meter, *virtualSections[kRightSideSection]);
                CoverSection(*meter, *virtualSections[0], rate);
            }
        }
    }
    return true;
}

bool FDSRConfigDataObjectWriter::RebuildOperationMeters(std::int32_t op)
{
    FDSRLogOperationGroup* group = Group(op);
    if (group == nullptr)
        return false;
    const std::int32_t last = CurrentConfig(op);
    // Runs once for a single operation and twice for a dual group, log operation 0 first, because
    // the second borrows the first's defined value meter.
    for (std::int32_t config = 0; config <= last; ++config) {
        if (FDSRLogOperation* operation = group->GetLogOperation(config)) {
            // Physical entries go, virtual ones stay with their values. EnsureOperationMeters then
            // fills each type that has become vacant with a new virtual meter.
            operation->Meters.RemoveNonVirtualMeters();
            EnsureOperationMeters(op, config);
        }
    }
    return true;
}

bool FDSRConfigDataObjectWriter::RebuildEquipment()
{
    if (m_config == nullptr)
        return false;
    // Counts down because destroying an entry shortens the list, while lower positions keep their
    // meaning. The test comes before the decrement, so three entries give 2, 1, 0 and an empty
    // list gives no pass. Virtual equipment is kept.
    for (std::size_t position = m_config->GetEquipmentList().size(); position-- > 0;) {
        if (m_config->GetEquipmentList()[position]->Virtual == 0)
            m_config->DestroyEquipmentAt(position);
    }
    const std::vector<std::int32_t> order = m_config->GetLogTask().GetOperationGroupOrder();
    // Has to follow the destruction above: the operations may still list meters of equipment that
    // is gone, and each rebuild replaces those entries with virtual meters where its category
    // needs them.
    for (std::int32_t op : order)
        RebuildOperationMeters(op);
    return true;
}
