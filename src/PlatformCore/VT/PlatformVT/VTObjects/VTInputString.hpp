#pragma once

#include <cstdint>

#include "VTObjects/VTOutputString.hpp"

// A text the operator edits on the on-screen keyboard; the result is reported
// to the working set when the keyboard confirms it.
class VTInputString : public VTOutputString {
public:
    ~VTInputString() override;

    std::uint8_t GetType() const override { return VT_TYPE_INPUT_STRING; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override
    {
        return 18 + static_cast<std::uint32_t>(m_text.size()) + VTObjectWithMacros::GetSerializedSize();
    }
    bool IsSelectable() const override;
    std::uint32_t OnEnterRelease() override;
    bool UsesObject(std::uint16_t objectId) const override;
    std::uint32_t CheckReferences() override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    std::uint16_t GetInputAttributesId() const { return m_inputAttributes; }

private:
    // VT Change String Value with the shown text.
    void ReportText();

    std::uint16_t m_inputAttributes = kNoId;
};
