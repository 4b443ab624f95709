#pragma once

#include "IPC/IPCDataObjectAccessor.hpp"
#include "MapBasedControl/MBCRateDataObject.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

#include <cstdint>

// Reads one rate copy, locked for the reader's whole life. A consumer takes
// it from the 0x0202001F update message, checks HasRates and asks GetRate per
// meter and section; SC_FAIL means no rate there.
class MBCRateDataObjectReader : public IPCDataObjectAccessor {
public:
    MBCRateDataObjectReader() = default;
    // A null object is reported; the reader then answers as an empty one.
    explicit MBCRateDataObjectReader(MBCRateDataObject* dataObject);
    explicit MBCRateDataObjectReader(const std::uint8_t* updateMessage);
    ~MBCRateDataObjectReader() override = default;

    // SC_FAIL, the output untouched, without object or rate.
    std::uint32_t GetRate(std::uint32_t meter, std::uint32_t section, VariableNumber& rate) const;
    // Null without object.
    const MapLoggingRxPointDataObject* GetRxPoint() const;
    bool HasRates() const;

    MBCRateDataObject* GetRateObject() const { return m_rates; }

protected:
    MBCRateDataObject* m_rates = nullptr;
};

// Changes one rate copy under its lock: the Rx point first, then the rates
// found, then whether any was.
class MBCRateDataObjectWriter : public MBCRateDataObjectReader {
public:
    MBCRateDataObjectWriter() = default;
    explicit MBCRateDataObjectWriter(MBCRateDataObject* dataObject) : MBCRateDataObjectReader(dataObject) {}
    explicit MBCRateDataObjectWriter(const std::uint8_t* updateMessage)
        : MBCRateDataObjectReader(updateMessage)
    {
    }
    ~MBCRateDataObjectWriter() override = default;

    // Adds the meter's table on its first rate. SC_FAIL, keeping what is
    // stored, for a pair already set, a ninth meter or a 34th section.
    std::uint32_t SetRate(std::uint32_t meter, std::uint32_t section, const VariableNumber& rate);
    void ClearRates();
    // The navigation records and the validator of the point the rates belong to.
    bool SetRxPoint(const MapLoggingRxPointDataObject& rxPoint);
    void SetHasRates(std::uint32_t hasRates);
};
