#pragma once

#include <cstdint>
#include <string>

#include "ISOTaskData/TableElement.hpp"

// A data log trigger (DLT) of a task: when a logging device is to log one
// process data value. The DDI is kept as the text read; method, intervals,
// thresholds and PGN fields are taken as they come.
class DataLogTriggerElement : public TableElement<DataLogTriggerElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_DLT_ELEMENT_TYPE;
    static constexpr char kCode[] = "DLT";
    static constexpr const char* kTable = TASKDATA_DLT_ELEMENT_TABLE;

    DataLogTriggerElement() = default;

    static ElementAttributeTable<DataLogTriggerElement> Attributes();
    void Validate(bool& ok) override;

    void SetDataLogDDI(const std::string& value) { Set(m_ddi, value); }
    OptionalValue<std::string> GetDataLogDDI() const { return m_ddi; }
    void SetDataLogMethod(std::uint8_t method) { m_method = {method, true}; }
    OptionalValue<std::uint8_t> GetDataLogMethod() const { return m_method; }
    void SetDistanceInterval(std::uint32_t value) { m_distanceInterval = {value, true}; }
    OptionalValue<std::uint32_t> GetDistanceInterval() const { return m_distanceInterval; }
    void SetTimeInterval(std::uint16_t value) { m_timeInterval = {value, true}; }
    OptionalValue<std::uint16_t> GetTimeInterval() const { return m_timeInterval; }
    void SetThresholdMinimum(std::int32_t value) { m_thresholdMinimum = {value, true}; }
    OptionalValue<std::int32_t> GetThresholdMinimum() const { return m_thresholdMinimum; }
    void SetThresholdMaximum(std::int32_t value) { m_thresholdMaximum = {value, true}; }
    OptionalValue<std::int32_t> GetThresholdMaximum() const { return m_thresholdMaximum; }
    void SetThresholdChange(std::int32_t value) { m_thresholdChange = {value, true}; }
    OptionalValue<std::int32_t> GetThresholdChange() const { return m_thresholdChange; }
    void SetDeviceElementIdRef(std::int32_t type, std::int32_t idValue) { m_deviceElementIdRef = {type, idValue}; }
    ElementRef GetDeviceElementIdRef() const { return m_deviceElementIdRef; }
    void SetValuePresentationIdRef(std::int32_t type, std::int32_t idValue)
    {
        m_valuePresentationIdRef = {type, idValue};
    }
    ElementRef GetValuePresentationIdRef() const { return m_valuePresentationIdRef; }
    void SetLogPGN(std::uint32_t pgn) { m_pgn = {pgn, true}; }
    OptionalValue<std::uint32_t> GetLogPGN() const { return m_pgn; }
    void SetPGNStartBit(std::uint8_t bit) { m_startBit = {bit, true}; }
    OptionalValue<std::uint8_t> GetPGNStartBit() const { return m_startBit; }
    void SetPGNStopBit(std::uint8_t bit) { m_stopBit = {bit, true}; }
    OptionalValue<std::uint8_t> GetPGNStopBit() const { return m_stopBit; }

private:
    OptionalValue<std::string> m_ddi;
    OptionalValue<std::uint8_t> m_method;
    OptionalValue<std::uint32_t> m_distanceInterval;
    OptionalValue<std::uint16_t> m_timeInterval;
    OptionalValue<std::int32_t> m_thresholdMinimum;
    OptionalValue<std::int32_t> m_thresholdMaximum;
    OptionalValue<std::int32_t> m_thresholdChange;
    ElementRef m_deviceElementIdRef;
    ElementRef m_valuePresentationIdRef;
    OptionalValue<std::uint32_t> m_pgn;
    OptionalValue<std::uint8_t> m_startBit;
    OptionalValue<std::uint8_t> m_stopBit;
};
