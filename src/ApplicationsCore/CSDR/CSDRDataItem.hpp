#pragma once

#include <cstdint>

#include "CSDR/CSDRData.hpp"

// One stored current selection of kind T.
template <typename T>
class CSDRDataItem : public CSDRData {
public:
    CSDRDataItem(const T& value, std::uint32_t owner, std::uint32_t lockMask)
        : CSDRData(owner, lockMask), m_value(value)
    {
    }
    ~CSDRDataItem() override = default;

    const T& GetValue() const { return m_value; }
    void SetValue(const T& value) { m_value = value; }

private:
    T m_value;
};
