#pragma once

#include <string>

#include "ISOTaskData/PersonElement.hpp"

// A customer (CTR): the name and address of one customer, directly under the root.
class CustomerElement : public PersonElement<CustomerElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_CTR_ELEMENT_TYPE;
    static constexpr char kCode[] = "CTR";
    static constexpr const char* kTable = TASKDATA_CTR_ELEMENT_TABLE;
    static constexpr char kEmptyNameMessage[] = "Designator attribute is empty";

    CustomerElement() = default;

    static ElementAttributeTable<CustomerElement> Attributes();
    const OptionalValue<std::string>& RequiredName() const { return m_designator; }

    void SetDesignator(const std::string& value) { Set(m_designator, value); }
    OptionalValue<std::string> GetDesignator() const { return m_designator; }
    void SetFax(const std::string& value) { Set(m_fax, value); }
    OptionalValue<std::string> GetFax() const { return m_fax; }

private:
    OptionalValue<std::string> m_designator;
    OptionalValue<std::string> m_fax;
};
