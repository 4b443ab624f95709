#pragma once

#include <cstddef>
#include <cstdint>

#include "VTObjects/VTFields.hpp"

class VTRecordReader;
class VTRecordWriter;

// A raw 32-bit value shown as a scaled decimal number.
class VTOutputNumber : public VTNumberField {
public:
    // The formatter's buffer: no text it writes is longer, whatever the
    // decimals and the value.
    static constexpr std::size_t kTextSize = 200;
    static constexpr std::uint8_t kOptionTransparent = 0x01;
    static constexpr std::uint8_t kOptionLeadingZeros = 0x02;
    static constexpr std::uint8_t kOptionZeroAsBlank = 0x04;

    std::uint8_t GetType() const override { return VT_TYPE_OUTPUT_NUMBER; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 28 + VTObjectWithMacros::GetSerializedSize(); }
    bool UsesObject(std::uint16_t objectId) const override;
    std::uint32_t CheckReferences() override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;
    // An output number's record has neither an enabled nor an options 2 byte.
    std::uint32_t WriteOptions(std::uint8_t* /*out*/) override { return 0; }

    virtual std::uint32_t GetRawLow() const { return 0; }
    virtual std::uint32_t GetRawHigh() const { return 0xFFFFFFFF; }
    virtual std::int32_t GetBorderWidth() const { return 0; }
    virtual void DrawEditFrame(VTGALWin32& /*surface*/, std::int32_t /*x*/, std::int32_t /*y*/) {}
    virtual std::uint8_t GetValidOptions() const { return 0x07; }

    double ToDisplay(std::uint32_t raw) const;
    // 1 and the rounded raw value for a display value at or above the
    // offset; 0 and raw 0 below it (or for no number at all).
    int FromDisplay(double display, std::uint32_t& raw) const;
    // The text of a display value for a font size, in at most kTextSize
    // bytes with its NUL; answers its length.
    std::size_t FormatDisplayValue(double display, std::int32_t fontSize, char* text) const;

    std::int32_t GetOffset() const { return m_offset; }
    float GetScale() const { return m_scale; }
    double GetScaleAsDouble() const { return m_scaleAsDouble; }
    std::uint8_t GetDecimals() const { return m_decimals; }
    std::uint8_t GetFormat() const { return m_format; }
    std::int32_t GetMaximumTextLength() const { return m_maxTextLength; }

protected:
    // The input number's fields in the shared record layout.
    virtual void ParseLimits(VTRecordReader& /*reader*/) {}
    virtual void ParseOptions2(VTRecordReader& /*reader*/) {}
    virtual void WriteLimits(VTRecordWriter& /*writer*/) {}
    void SetScale(float scale);
    // The width of the widest value the object can show.
    void UpdateMaximumTextLength();

    std::int32_t m_offset = 0;
    float m_scale = 1.0f;
    double m_scaleAsDouble = 1.0;
    std::uint8_t m_decimals = 0;
    std::uint8_t m_format = 0;
    std::int32_t m_maxTextLength = 100;
};
