#pragma once

#include <cstdint>
#include <memory>

#include "ISOTaskData/DesignatedElement.hpp"

// A process data variable (PDV) of a treatment zone: the value of one DDI to
// apply there, with the product, device element and presentation it refers
// to. It may hold one nested variable; a file cannot give it one (the reader
// has no place for a PDV inside a PDV), only rows made by setters can.
class ProcessDataVariableElement : public TableElement<ProcessDataVariableElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_PDV_ELEMENT_TYPE;
    static constexpr char kCode[] = "PDV";
    static constexpr const char* kTable = TASKDATA_PDV_ELEMENT_TABLE;

    ProcessDataVariableElement() = default;

    static ElementAttributeTable<ProcessDataVariableElement> Attributes();
    // Nothing to check: a variable has no id of its own in a file.
    void Validate(bool&) override {}

    void SetProcessDataDDI(std::uint64_t ddi) { m_ddi = {ddi, true}; }
    OptionalValue<std::uint64_t> GetProcessDataDDI() const { return m_ddi; }
    void SetValue(std::int32_t value) { m_value = {value, true}; }
    OptionalValue<std::int32_t> GetValue() const { return {static_cast<std::int32_t>(m_value.value), m_value.isSet}; }
    void SetProductIdRef(std::int32_t type, std::int32_t idValue) { m_productIdRef = {type, idValue}; }
    ElementRef GetProductIdRef() const { return m_productIdRef; }
    void SetDeviceElementIdRef(std::int32_t type, std::int32_t idValue) { m_deviceElementIdRef = {type, idValue}; }
    ElementRef GetDeviceElementIdRef() const { return m_deviceElementIdRef; }
    void SetValuePresentationIdRef(std::int32_t type, std::int32_t idValue)
    {
        m_valuePresentationIdRef = {type, idValue};
    }
    ElementRef GetValuePresentationIdRef() const { return m_valuePresentationIdRef; }

    // The variable keeps what it holds.
    void SetNestedVariable(std::unique_ptr<ProcessDataVariableElement> nested) { m_nested.Set(std::move(nested)); }
    ProcessDataVariableElement* GetNestedVariable() const { return m_nested.Get(); }
    void LoadNestedVariable() { m_nested.Load(GetElementId()); }

    void LoadOwnedChildren() { LoadNestedVariable(); }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const { m_nested.Write(element); }

private:
    OptionalValue<std::uint64_t> m_ddi;
    OptionalValue<std::int64_t> m_value;  // a file gives the signed 32-bit range
    ElementRef m_productIdRef;
    ElementRef m_deviceElementIdRef;
    ElementRef m_valuePresentationIdRef;
    SingleOwnedChild<ProcessDataVariableElement> m_nested;
};
