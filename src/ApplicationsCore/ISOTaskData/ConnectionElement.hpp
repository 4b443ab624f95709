#pragma once

#include <cstdint>

#include "ISOTaskData/TableElement.hpp"

// A connection (CNN) of a task: a device element of one device was
// connected to a device element of another.
class ConnectionElement : public TableElement<ConnectionElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_CNN_ELEMENT_TYPE;
    static constexpr char kCode[] = "CNN";
    static constexpr const char* kTable = TASKDATA_CNN_ELEMENT_TABLE;

    ConnectionElement() = default;

    static ElementAttributeTable<ConnectionElement> Attributes();
    // Every reference that is missing or of the wrong kind is reported.
    void Validate(bool& ok) override;

    void SetDeviceIdRef_0(std::int32_t type, std::int32_t idValue) { m_device0 = {type, idValue}; }
    ElementRef GetDeviceIdRef_0() const { return m_device0; }
    void SetDeviceElementIdRef_0(std::int32_t type, std::int32_t idValue) { m_element0 = {type, idValue}; }
    ElementRef GetDeviceElementIdRef_0() const { return m_element0; }
    void SetDeviceIdRef_1(std::int32_t type, std::int32_t idValue) { m_device1 = {type, idValue}; }
    ElementRef GetDeviceIdRef_1() const { return m_device1; }
    void SetDeviceElementIdRef_1(std::int32_t type, std::int32_t idValue) { m_element1 = {type, idValue}; }
    ElementRef GetDeviceElementIdRef_1() const { return m_element1; }

private:
    ElementRef m_device0;
    ElementRef m_element0;
    ElementRef m_device1;
    ElementRef m_element1;
};
