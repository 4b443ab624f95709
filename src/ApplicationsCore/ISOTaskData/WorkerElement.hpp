#pragma once

#include <string>

#include "ISOTaskData/PersonElement.hpp"

// A worker (WKR): a person who works with the machine, directly under the root;
// tasks name their worker.
class WorkerElement : public PersonElement<WorkerElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_WKR_ELEMENT_TYPE;
    static constexpr char kCode[] = "WKR";
    static constexpr const char* kTable = TASKDATA_WKR_ELEMENT_TABLE;
    static constexpr char kEmptyNameMessage[] = "LastName attribute is empty";

    WorkerElement() = default;

    static ElementAttributeTable<WorkerElement> Attributes();
    const OptionalValue<std::string>& RequiredName() const { return m_lastName; }

    void SetLastName(const std::string& value) { Set(m_lastName, value); }
    OptionalValue<std::string> GetLastName() const { return m_lastName; }
    void SetLicenseNumber(const std::string& value) { Set(m_licenseNumber, value); }
    OptionalValue<std::string> GetLicenseNumber() const { return m_licenseNumber; }

private:
    OptionalValue<std::string> m_lastName;
    OptionalValue<std::string> m_licenseNumber;
};
