#pragma once

#include <cstdint>

#include "OSWrapper/MemoryPartition.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// One documented value of an implement meter or section, keyed by the
// element number the implement model gave it. The value is a number or a
// defined value placed in the element partition; none until one is set.
class FDSRElement {
public:
    FDSRElement(MemoryPartition* partition, std::int32_t elementNumber);
    FDSRElement(const FDSRElement& other);
    FDSRElement& operator=(const FDSRElement& other);
    virtual ~FDSRElement();

    // A value of the other kind replaces the one held; the old block goes
    // back to the partition. Null and other kinds change nothing.
    void SetValue(const IRepresentationValue* value);
    void ClearValue();
    const IRepresentationValue* GetValue() const { return m_value; }
    const VariableNumber* GetNumber() const;
    const DefinedTypeValue* GetDefinedValue() const;

    std::int32_t GetElementNumber() const { return m_elementNumber; }
    bool GetRetain() const { return m_retain; }
    void SetRetain(bool retain) { m_retain = retain; }
    const VariableNumber& GetTimeValue() const { return m_timeValue; }
    void SetTimeValue(const VariableNumber& value) { m_timeValue = value; }
    const VariableNumber& GetAuxiliaryNumber() const { return m_auxiliary; }
    void SetAuxiliaryNumber(const VariableNumber& value) { m_auxiliary = value; }
    bool GetEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    MemoryPartition* GetPartition() const { return m_partition; }

private:
    template <typename Kept, typename Dropped>
    void Store(const Kept& value);

    MemoryPartition* m_partition;
    bool m_retain = true;
    std::int32_t m_elementNumber;
    IRepresentationValue* m_value = nullptr;
    VariableNumber m_timeValue;
    VariableNumber m_auxiliary;
    bool m_enabled = true;
};

class FDSRTargetElement : public FDSRElement {
public:
    using FDSRElement::FDSRElement;
};

class FDSRMeasuredElement : public FDSRElement {
public:
    using FDSRElement::FDSRElement;
    FDSRMeasuredElement(const FDSRMeasuredElement& other) = default;
    FDSRMeasuredElement& operator=(const FDSRMeasuredElement& other) = default;

    VariableNumber Percentage;
};

class FDSRMeteredElement : public FDSRElement {
public:
    using FDSRElement::FDSRElement;
};

class FDSRControlElement : public FDSRElement {
public:
    // Control source 1014/5076: no prescription.
    FDSRControlElement(MemoryPartition* partition, std::int32_t elementNumber);
    FDSRControlElement(const FDSRControlElement& other) = default;
    FDSRControlElement& operator=(const FDSRControlElement& other) = default;

    DefinedTypeValue ControlSource;
};

class FDSRPresentationElement : public FDSRElement {
public:
    using FDSRElement::FDSRElement;
};

// The on (1003/5003) or off (1003/5004) state of one section.
class FDSRRecordingStateElement : public FDSRElement {
public:
    using FDSRElement::FDSRElement;
};

// One totals value of an implement, keyed by its totals id.
struct FDSRTotalRecord {
    FDSRTotalRecord();
    explicit FDSRTotalRecord(std::int32_t totalsId);

    std::int32_t TotalsId = 0;
    std::int32_t MeterId = 0;
    std::int32_t Flag = 0;
    VariableNumber Value;  // representation 67, no value until written
    std::int32_t Kind = 18;
    std::int32_t FirstAttribute = 5;
    std::uint8_t SecondAttribute = 0;
};
