#pragma once

#include <cstdint>

#include "ISOTaskData/TableElement.hpp"

// A data log value (DLV) of a time: one process data value of one device
// element, with the PGN bits it was logged from.
class DataLogValueElement : public TableElement<DataLogValueElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_DLV_ELEMENT_TYPE;
    static constexpr char kCode[] = "DLV";
    static constexpr const char* kTable = TASKDATA_DLV_ELEMENT_TABLE;

    DataLogValueElement() = default;

    static ElementAttributeTable<DataLogValueElement> Attributes();
    void Validate(bool& ok) override;

    void SetProcessDataDDI(std::uint64_t ddi) { m_ddi = {ddi, true}; }
    OptionalValue<std::uint64_t> GetProcessDataDDI() const { return m_ddi; }
    void SetValue(std::int32_t value) { m_value = {value, true}; }
    OptionalValue<std::int32_t> GetValue() const { return {static_cast<std::int32_t>(m_value.value), m_value.isSet}; }
    void SetDeviceElementIdRef(std::int32_t type, std::int32_t idValue) { m_deviceElementIdRef = {type, idValue}; }
    ElementRef GetDeviceElementIdRef() const { return m_deviceElementIdRef; }
    void SetDataLogPGN(std::uint32_t pgn) { m_pgn = {pgn, true}; }
    OptionalValue<std::uint32_t> GetDataLogPGN() const { return m_pgn; }
    void SetPGNStartBit(std::uint8_t bit) { m_startBit = {bit, true}; }
    OptionalValue<std::uint8_t> GetPGNStartBit() const { return m_startBit; }
    void SetPGNStopBit(std::uint8_t bit) { m_stopBit = {bit, true}; }
    OptionalValue<std::uint8_t> GetPGNStopBit() const { return m_stopBit; }

private:
    OptionalValue<std::uint64_t> m_ddi;
    OptionalValue<std::int64_t> m_value;  // a file gives -2147483647 to 2147483647
    ElementRef m_deviceElementIdRef;
    OptionalValue<std::uint32_t> m_pgn;
    OptionalValue<std::uint8_t> m_startBit;
    OptionalValue<std::uint8_t> m_stopBit;
};
