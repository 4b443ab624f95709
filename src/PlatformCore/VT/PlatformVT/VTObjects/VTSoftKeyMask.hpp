#pragma once

#include <cstdint>

#include "VTObjects/VTObject.hpp"

// The column of up to ten keys beside a data or alarm mask: keys 1 to 5 on
// the right, 6 to 10 on the left. With the shortcut flag the left column
// shows the terminal's shortcut key regions instead, where they hold
// something.
class VTSoftKeyMask : public VTParent {
public:
    static constexpr std::uint16_t kWidth = 160;
    static constexpr std::uint16_t kHeight = 400;
    static constexpr std::uint32_t kMaxKeys = 10;
    static constexpr std::uint8_t kAttributeBackground = 1;
    static constexpr std::uint8_t kAttributeShortcut = 212;

    VTSoftKeyMask();

    std::uint8_t GetType() const override { return VT_TYPE_SOFT_KEY_MASK; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t CheckSize(std::uint16_t width, std::uint16_t height) override;
    std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t GetSerializedSize() const override;
    std::uint32_t WriteVTPCommands(std::uint8_t* buffer) override;
    std::uint32_t GetVTPCommandsSize() const override;
    std::uint32_t CheckReferences() override;
    std::uint64_t GetAllowedChildTypes() const override;
    bool FindObjectPosition(std::uint16_t objectId, std::int32_t& x, std::int32_t& y) override;
    bool HasShortcutFlag() const override { return m_shortcut != 0; }
    void Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                bool selectableContext) override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    virtual bool GetShortcutFlag() const { return m_shortcut != 0; }
    // On Show and On Hide fire only on a change of the shown flag, unless
    // forced.
    virtual void OnShow(bool force);
    virtual void OnHide(bool force);

    bool IsShown() const { return m_shown != 0; }
    // Where the key at that index sits on the mask; false from the
    // eleventh key on, which has no place.
    static bool KeyPlace(std::uint32_t index, std::int16_t& x, std::int16_t& y);

private:
    void RenderKey(VTDisplayable* key, const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                   bool selectableContext);

    std::uint8_t m_shortcut = 0;
    std::uint8_t m_shown = 0;
};
