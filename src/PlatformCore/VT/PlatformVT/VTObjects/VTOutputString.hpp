/*
 * Declares a pool object that shows a text which is either its own or comes from a referenced
 * string variable. Parse and Emit read and write its record, the check methods and
 * PreProcessMessage have changing counterparts in SetAttribute, ChangeStringValue and
 * ProcessMessage, and Draw puts the text on a surface.
 */
#pragma once

#include <cstdint>
#include <string>

#include "VTObjects/VTFields.hpp"

// A text, its own or a referenced string variable's.
class VTOutputString : public VTTextField {
public:
    static constexpr std::uint8_t kAttributeVariablePool = 25;
    // The options are single bits, so one byte can hold both: 0x03 is transparent and wrapped.
    static constexpr std::uint8_t kOptionTransparent = 0x01;
    static constexpr std::uint8_t kOptionWrap = 0x02;

    std::uint8_t GetType() const override { return VT_TYPE_OUTPUT_STRING; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override
    {
        // Only the object's own text is counted, not what GetShownText returns, so a longer text
        // in a referenced variable does not change the record's size.
        return 16 + static_cast<std::uint32_t>(m_text.size()) + VTObjectWithMacros::GetSerializedSize();
    }
    bool UsesObject(std::uint16_t objectId) const override;
    std::uint32_t CheckReferences() override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    virtual std::uint32_t CheckChangeStringValue(const std::uint8_t* text, std::uint32_t length, bool toVariable);
    virtual std::uint32_t ChangeStringValue(const std::uint8_t* text, std::uint32_t length, bool toVariable);
    // The variable's text when one is referenced, else the own text.
    virtual const std::string& GetShownText() const;
    virtual std::uint16_t GetShownTextLength() const;

protected:
    // The shown text in the font's colours and styles, inside the given box.
    void DrawShownText(VTGALWin32& surface, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       bool keepBackspace);
};
