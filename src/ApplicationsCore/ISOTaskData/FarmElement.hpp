#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/TableElement.hpp"

// A farm (FRM): directly under the root, optionally owned by a customer.
class FarmElement : public TableElement<FarmElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_FRM_ELEMENT_TYPE;
    static constexpr char kCode[] = "FRM";
    static constexpr const char* kTable = TASKDATA_FRM_ELEMENT_TABLE;
    static constexpr char kEmptyNameMessage[] = "Designator attribute is empty";

    FarmElement() = default;

    static ElementAttributeTable<FarmElement> Attributes();
    const OptionalValue<std::string>& RequiredName() const { return m_designator; }

    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetStreet(const std::string& value) { Set(m_street, value); }
    OptionalValue<std::string> GetStreet() const { return m_street; }
    void SetPOBox(const std::string& value) { Set(m_poBox, value); }
    OptionalValue<std::string> GetPOBox() const { return m_poBox; }
    void SetPostalCode(const std::string& value) { Set(m_postalCode, value); }
    OptionalValue<std::string> GetPostalCode() const { return m_postalCode; }
    void SetCity(const std::string& value) { Set(m_city, value); }
    OptionalValue<std::string> GetCity() const { return m_city; }
    void SetState(const std::string& value) { Set(m_state, value); }
    OptionalValue<std::string> GetState() const { return m_state; }
    void SetCountry(const std::string& value) { Set(m_country, value); }
    OptionalValue<std::string> GetCountry() const { return m_country; }
    void SetCustomerIdRef(std::int32_t type, std::int32_t idValue) { m_customerIdRef = {type, idValue}; }
    ElementRef GetCustomerIdRef() const { return m_customerIdRef; }

private:
    OptionalValue<std::string> m_designator;
    OptionalValue<std::string> m_street;
    OptionalValue<std::string> m_poBox;
    OptionalValue<std::string> m_postalCode;
    OptionalValue<std::string> m_city;
    OptionalValue<std::string> m_state;
    OptionalValue<std::string> m_country;
    ElementRef m_customerIdRef;
};
