#include "FDSRDataObjects/FDSRSeedingContext.hpp"

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "OSWrapper/Assert.hpp"

using namespace FDSRContextFields;

namespace {
constexpr const char* kSource = "FDSRSeedingContext";
}

static_assert(FDSRSeedingContext::PAYLOAD_MAX_SIZE <= FDSRSeedingContext::RESERVED_SIZE);

FDSRSeedingContext::FDSRSeedingContext()
{
    for (Slot& slot : m_slots) {
        slot.depth.SetValueWithUnitId(FDSR_REP_PLANTING_DEPTH, "in", 0.0);
        slot.seedingRate.SetValueWithUnitId(FDSR_REP_SEEDING_RATE, "seeds1ac-1", 0.0);
    }
}

const FDSRSeedingContext::Slot* FDSRSeedingContext::At(std::uint32_t slot) const
{
    NRV_ASSERT(slot < SLOT_COUNT, kSource);
    return slot < SLOT_COUNT ? &m_slots[slot] : nullptr;
}

FDSRSeedingContext::Slot* FDSRSeedingContext::At(std::uint32_t slot)
{
    return const_cast<Slot*>(static_cast<const FDSRSeedingContext*>(this)->At(slot));
}

bool FDSRSeedingContext::GetSeedType(std::uint32_t& type) const
{
    type = m_seedType;
    return true;
}

bool FDSRSeedingContext::SetSeedType(std::uint32_t type)
{
    m_seedType = type;
    return true;
}

bool FDSRSeedingContext::GetOperationConfiguration(std::uint32_t& configuration) const
{
    configuration = m_operationConfiguration;
    return true;
}

bool FDSRSeedingContext::SetOperationConfiguration(std::uint32_t configuration)
{
    m_operationConfiguration = configuration;
    return true;
}

bool FDSRSeedingContext::GetRateBasisValue(DefinedTypeValue* value) const
{
    if (value == nullptr)
        return false;
    *value = m_rateBasisValue;
    return true;
}

bool FDSRSeedingContext::SetRateBasisValue(const DefinedTypeValue& value)
{
    m_rateBasisValue = value;
    return true;
}

bool FDSRSeedingContext::GetTillagePractice(BDC_ERID& id) const
{
    id = m_tillagePractice;
    return true;
}

bool FDSRSeedingContext::SetTillagePractice(const BDC_ERID& id)
{
    m_tillagePractice = id;
    return true;
}

bool FDSRSeedingContext::GetSeedBrand(std::uint32_t slot, BDC_ERID& id) const
{
    const Slot* s = At(slot);
    if (s != nullptr)
        id = s->seedBrand;
    return s != nullptr;
}

bool FDSRSeedingContext::SetSeedBrand(std::uint32_t slot, const BDC_ERID& id)
{
    Slot* s = At(slot);
    if (s != nullptr)
        s->seedBrand = id;
    return s != nullptr;
}

bool FDSRSeedingContext::GetSeedVariety(std::uint32_t slot, BDC_ERID& id) const
{
    const Slot* s = At(slot);
    if (s != nullptr)
        id = s->seedVariety;
    return s != nullptr;
}

bool FDSRSeedingContext::SetSeedVariety(std::uint32_t slot, const BDC_ERID& id)
{
    Slot* s = At(slot);
    if (s != nullptr)
        s->seedVariety = id;
    return s != nullptr;
}

bool FDSRSeedingContext::GetLotNumber(std::uint32_t slot, std::string& lotNumber) const
{
    const Slot* s = At(slot);
    if (s != nullptr)
        lotNumber = s->lotNumber;
    return s != nullptr;
}

bool FDSRSeedingContext::SetLotNumber(std::uint32_t slot, const std::string& lotNumber)
{
    Slot* s = At(slot);
    if (s != nullptr)
        s->lotNumber = lotNumber;
    return s != nullptr;
}

bool FDSRSeedingContext::GetDepth(std::uint32_t slot, VariableNumber* depth) const
{
    const Slot* s = At(slot);
    return s != nullptr && CopyNumber(s->depth, depth, false);
}

bool FDSRSeedingContext::SetDepth(std::uint32_t slot, const VariableNumber& depth)
{
    Slot* s = At(slot);
    return s != nullptr && StoreValidNumber(s->depth, depth);
}

bool FDSRSeedingContext::GetSeedingRate(std::uint32_t slot, VariableNumber* rate) const
{
    const Slot* s = At(slot);
    return s != nullptr && CopyNumber(s->seedingRate, rate, false);
}

bool FDSRSeedingContext::SetSeedingRate(std::uint32_t slot, const VariableNumber& rate)
{
    Slot* s = At(slot);
    return s != nullptr && StoreValidNumber(s->seedingRate, rate);
}

bool FDSRSeedingContext::GetControllerSettings(FDSRContextControllerSettings& settings) const
{
    settings = m_controllerSettings;
    return true;
}

bool FDSRSeedingContext::SetControllerSettings(const FDSRContextControllerSettings& settings)
{
    m_controllerSettings = settings;
    return true;
}

bool FDSRSeedingContext::GetPrescription(FDSRContextPrescription& prescription) const
{
    prescription = m_prescription;
    return true;
}

bool FDSRSeedingContext::SetPrescription(const FDSRContextPrescription& prescription)
{
    m_prescription = prescription;
    return true;
}

void FDSRSeedingContext::Serialize(Writer& out) const
{
    out.Word(m_seedType);
    out.Word(m_operationConfiguration);
    out.DefinedValue(m_rateBasisValue);
    out.Id(m_tillagePractice);
    for (const Slot& slot : m_slots) {
        out.Id(slot.seedBrand);
        out.Id(slot.seedVariety);
        out.Text(slot.lotNumber);
        out.Number(slot.depth);
        out.Number(slot.seedingRate);
    }
    m_controllerSettings.Serialize(out);
    m_prescription.Serialize(out);
}

void FDSRSeedingContext::Deserialize(Reader& in)
{
    in.Word(m_seedType);
    in.Word(m_operationConfiguration);
    in.DefinedValue(m_rateBasisValue);
    // A value stored without representation is one of the product forms with
    // no member chosen.
    if (in.Ok() && !m_rateBasisValue.IsValid())
        m_rateBasisValue.SetRepresentation(FDSR_DT_PRODUCT_FORM);
    in.Id(m_tillagePractice);
    for (Slot& slot : m_slots) {
        in.Id(slot.seedBrand);
        in.Id(slot.seedVariety);
        in.Text(slot.lotNumber);
        in.ValidNumber(slot.depth);
        in.ValidNumber(slot.seedingRate);
    }
    m_controllerSettings.Deserialize(in);
    m_prescription.Deserialize(in);
}
