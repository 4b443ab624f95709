#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ISOTaskData/BaseDataElement.hpp"
#include "ISOTaskData/ElementAttributeTable.hpp"
#include "ISOTaskData/UnknownElement.hpp"

inline constexpr std::int32_t TASKDATA_FRM_ELEMENT_TYPE = 22;
inline constexpr std::int32_t TASKDATA_CTR_ELEMENT_TYPE = 12;

// A farm (FRM): directly under the root, optionally owned by a customer.
class FarmElement : public BaseDataElement {
public:
    FarmElement() = default;
    ~FarmElement() override = default;

    static ElementAttributeTable<FarmElement> Attributes();

    bool ReadXMLAttributes(const XMLPatternNode* node);
    void LoadUnknownElements();
    void LoadChildren();
    bool CheckReferences();

    std::int32_t WriteXML(QBXMLWRTRElement* parent) override;
    void BuildInsertStatement(TaskDataStatement* dst) override;
    void ReadFromTableRow(const TaskDataQueryResult* result, std::int32_t row) override;
    void Validate(bool& ok) override;

    // Setters keep a text up to its first NUL and mark it set.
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

    const std::vector<std::unique_ptr<UnknownElement>>& GetUnknownElements() const { return m_unknownElements; }

private:
    static void Set(OptionalValue<std::string>& field, const std::string& value) { field = {TextUpToNul(value), true}; }

    std::vector<std::unique_ptr<UnknownElement>> m_unknownElements;
    OptionalValue<std::string> m_designator;
    OptionalValue<std::string> m_street;
    OptionalValue<std::string> m_poBox;
    OptionalValue<std::string> m_postalCode;
    OptionalValue<std::string> m_city;
    OptionalValue<std::string> m_state;
    OptionalValue<std::string> m_country;
    ElementRef m_customerIdRef;
};
