#pragma once

#include <cstdint>

#include "VTObjects/VTFields.hpp"

// A square check box that toggles on activation and reports its new value.
// The font attributes id names its foreground colour.
class VTInputBoolean : public VTNumberField {
public:
    std::uint8_t GetType() const override { return VT_TYPE_INPUT_BOOLEAN; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 12 + VTObjectWithMacros::GetSerializedSize(); }
    bool IsSelectable() const override;
    std::uint32_t OnEnterRelease() override;
    bool UsesObject(std::uint16_t objectId) const override;
    std::uint32_t CheckReferences() override;
    std::uint32_t CheckSize(std::uint16_t width, std::uint16_t height) override;
    std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height) override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;
};
