#pragma once

#include <cstdint>

// A number as the terminal keeps it: an unsigned 32-bit raw value shown as
// (raw + offset) x scale with a number of decimals; the scale is always
// 10 to the power of minus the decimals.
class UINumericValue {
public:
    static constexpr std::uint8_t kMaxDecimals = 7;

    UINumericValue();
    UINumericValue(std::uint8_t decimals, double value, std::int32_t offset);
    UINumericValue(const UINumericValue&) = default;
    UINumericValue& operator=(const UINumericValue&) = default;
    virtual ~UINumericValue() = default;

    // Stores and returns the raw value of value.
    std::uint32_t SetValue(double value);
    // value / scale + 0.5 - offset, the fraction dropped. Values beyond the
    // raw range stop at its ends (a NaN gives 0) instead of wrapping.
    std::uint32_t ToRawValue(double value) const;
    double FromRawValue(std::uint32_t raw) const;
    double GetValue() const { return FromRawValue(m_raw); }

    std::uint8_t GetDecimals() const { return m_decimals; }
    // Leaves the scale alone.
    void SetDecimals(std::uint8_t decimals);
    std::int32_t GetOffset() const { return m_offset; }
    void SetOffset(std::int32_t offset) { m_offset = offset; }
    std::uint32_t GetRawValue() const { return m_raw; }
    void SetRawValue(std::uint32_t raw) { m_raw = raw; }
    float GetScale() const { return m_scale; }
    double GetScaleAsDouble() const { return m_scaleDouble; }

    bool operator==(const UINumericValue& other) const;
    bool operator!=(const UINumericValue& other) const { return !(*this == other); }

private:
    void SetScale();

    std::uint8_t m_decimals = 0;
    std::int32_t m_offset = 0;
    std::uint32_t m_raw = 0;
    float m_scale = 1.0f;
    double m_scaleDouble = 1.0;
};
