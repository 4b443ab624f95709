#include "FDSRDataObjects/FDSRElement.hpp"

#include "FDSRDataObjects/FDSRPlacement.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"

FDSRElement::FDSRElement(MemoryPartition* partition, std::int32_t elementNumber)
    : m_partition(partition), m_elementNumber(elementNumber)
{
}

FDSRElement::FDSRElement(const FDSRElement& other) : m_partition(other.m_partition), m_elementNumber(0)
{
    *this = other;
}

FDSRElement::~FDSRElement() { ClearValue(); }

FDSRElement& FDSRElement::operator=(const FDSRElement& other)
{
    if (this == &other)
        return *this;
    m_retain = other.m_retain;
    m_elementNumber = other.m_elementNumber;
    m_timeValue = other.m_timeValue;
    m_auxiliary = other.m_auxiliary;
    m_enabled = other.m_enabled;
    if (other.m_value != nullptr)
        SetValue(other.m_value);
    else
        ClearValue();
    return *this;
}

const VariableNumber* FDSRElement::GetNumber() const { return dynamic_cast<const VariableNumber*>(m_value); }

const DefinedTypeValue* FDSRElement::GetDefinedValue() const { return dynamic_cast<const DefinedTypeValue*>(m_value); }

void FDSRElement::ClearValue()
{
    if (m_value == nullptr)
        return;
    FDSRPlacementDelete(m_value, m_partition);
    m_value = nullptr;
}

template <typename Kept, typename Dropped>
void FDSRElement::Store(const Kept& value)
{
    if (dynamic_cast<Dropped*>(m_value) != nullptr)
        ClearValue();
    if (m_value == nullptr)
        m_value = FDSRPlacementNew<Kept>(m_partition);
    if (auto* held = dynamic_cast<Kept*>(m_value))
        *held = value;
}

void FDSRElement::SetValue(const IRepresentationValue* value)
{
    if (value == nullptr)
        return;
    if (const auto* defined = dynamic_cast<const DefinedTypeValue*>(value))
        Store<DefinedTypeValue, VariableNumber>(*defined);
    else if (const auto* number = dynamic_cast<const VariableNumber*>(value))
        Store<VariableNumber, DefinedTypeValue>(*number);
}

FDSRControlElement::FDSRControlElement(MemoryPartition* partition, std::int32_t elementNumber)
    : FDSRElement(partition, elementNumber)
{
    ControlSource.SetValue(FDSR_DT_CONTROL_SOURCE, FDSR_MEMBER_CONTROL_NO_PRESCRIPTION);
}

FDSRTotalRecord::FDSRTotalRecord() = default;

FDSRTotalRecord::FDSRTotalRecord(std::int32_t totalsId) : TotalsId(totalsId) {}
