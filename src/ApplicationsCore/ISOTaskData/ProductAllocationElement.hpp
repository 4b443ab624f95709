#pragma once

#include <cstdint>

#include "ISOTaskData/AllocationStampElement.hpp"

// A product allocated to a task (PAN), with the amount and how it was
// transferred.
class ProductAllocationElement : public AllocationElement<ProductAllocationElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_PAN_ELEMENT_TYPE;
    static constexpr char kCode[] = "PAN";
    static constexpr const char* kTable = TASKDATA_PAN_ELEMENT_TABLE;
    static constexpr std::int32_t kTransferModeNotSet = 3;

    ProductAllocationElement() = default;

    static ElementAttributeTable<ProductAllocationElement> Attributes();
    void Validate(bool& ok) override;

    void SetProductIdRef(std::int32_t type, std::int32_t idValue) { m_productIdRef = {type, idValue}; }
    ElementRef GetProductIdRef() const { return m_productIdRef; }
    void SetAmountDDI(std::uint64_t ddi) { m_amountDDI = {ddi, true}; }
    OptionalValue<std::uint64_t> GetAmountDDI() const { return m_amountDDI; }
    void SetAmountValue(std::uint32_t value) { m_amountValue = {value, true}; }
    OptionalValue<std::uint32_t> GetAmountValue() const { return m_amountValue; }
    void SetTransferMode(std::int32_t mode) { m_transferMode = mode; }
    std::int32_t GetTransferMode() const { return m_transferMode; }
    void SetDeviceElementIdRef(std::int32_t type, std::int32_t idValue) { m_deviceElementIdRef = {type, idValue}; }
    ElementRef GetDeviceElementIdRef() const { return m_deviceElementIdRef; }
    void SetValuePresentationIdRef(std::int32_t type, std::int32_t idValue)
    {
        m_valuePresentationIdRef = {type, idValue};
    }
    ElementRef GetValuePresentationIdRef() const { return m_valuePresentationIdRef; }

private:
    ElementRef m_productIdRef;
    OptionalValue<std::uint64_t> m_amountDDI;
    OptionalValue<std::uint32_t> m_amountValue;
    std::int32_t m_transferMode = kTransferModeNotSet;
    ElementRef m_deviceElementIdRef;
    ElementRef m_valuePresentationIdRef;
};
