#pragma once

#include <cstdint>

#include "VTObjects/VTObject.hpp"

// What a pressable object is doing on the terminal: only one is pressed at a
// time, whichever pool it belongs to.
enum VTButtonActivation : std::uint32_t {
    VT_BUTTON_RELEASED = 0,
    VT_BUTTON_PRESSED = 1,
    VT_BUTTON_HELD = 2,
};

// The pressable objects, Buttons and Keys: key code, enabled state, latching,
// and the press and release handling. The button event manager turns the
// terminal-wide pressed-button state kept here into activation messages.
class VTButton : public VTParent {
public:
    static constexpr std::uint8_t kNoColour = 255;

    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t WriteVTPCommands(std::uint8_t* buffer) override;
    std::uint32_t GetVTPCommandsSize() const override;
    bool IsSelectable() const override;
    std::uint32_t OnEnterPress() override;
    std::uint32_t OnEnterRelease() override;
    std::uint64_t GetAllowedChildTypes() const override;
    bool IsEnabled(std::uint32_t region) override;
    void Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                bool selectableContext) override;
    void Draw(VTGALWin32& surface, std::int32_t x, std::int32_t y) override;

    bool IsPressed() const;
    virtual bool IsLatchable() const { return false; }
    // The colour the border is drawn in; 255 draws none.
    virtual std::uint8_t GetBorderColour() const = 0;

    std::uint8_t GetKeyCode() const { return m_keyCode; }
    bool IsEnabledFlagSet() const { return m_enabled != 0; }
    bool IsLatched() const { return m_latched != 0; }

    // The terminal-wide pressed-button record. Setting it redraws the button
    // pressed before, when it still exists; either id 0xFFFF clears the
    // activation state.
    static void SetPressedButton(std::uint16_t objectId, std::uint16_t poolId);
    static bool IsButtonPressed();
    // The button event manager's promotion of a press to a hold; false when
    // nothing is pressed.
    static bool MarkButtonHeld();
    static std::uint32_t GetActivationState();

protected:
    VTButton() = default;

    void SetKeyCode(std::uint8_t keyCode) { m_keyCode = keyCode; }
    void SetLatching(bool latchable, bool latched)
    {
        m_latchable = latchable ? 1 : 0;
        m_latched = latched ? 1 : 0;
    }
    bool LatchableFlag() const { return m_latchable != 0; }

private:
    std::uint32_t CheckSelectInput(const VTMessage& message);
    std::uint32_t SelectInput();
    std::uint32_t CheckEnable(const VTMessage& message) const;
    std::uint32_t SetEnable(bool enabled);
    bool IsProprietary() const;

    std::uint8_t m_keyCode = 1;
    std::uint8_t m_enabled = 1;
    std::uint8_t m_latchable = 0;
    std::uint8_t m_latched = 0;
};

// An ISO Button: a sized face with a border, optionally latching.
class VTInputButton : public VTButton {
public:
    static constexpr std::uint8_t kAttributeWidth = 1;
    static constexpr std::uint8_t kAttributeHeight = 2;
    static constexpr std::uint8_t kAttributeBackground = 3;
    static constexpr std::uint8_t kAttributeBorder = 4;
    static constexpr std::uint8_t kAttributeKeyCode = 5;
    static constexpr std::uint8_t kAttributeOptions = 6;

    std::uint8_t GetType() const override { return VT_TYPE_BUTTON; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t GetSerializedSize() const override;
    std::uint32_t CheckReferences() override;
    std::uint32_t OnEnterPress() override;
    std::uint32_t OnEnterRelease() override;
    bool IsLatchable() const override { return LatchableFlag(); }
    std::uint8_t GetBorderColour() const override { return m_borderColour; }

    // Options as stored: 0 not latchable, 1 latchable and released, 3
    // latchable and latched.
    std::uint8_t GetOptions() const;

protected:
    // A button the terminal makes in place of one of its own pool's.
    void TakeLookOf(const VTInputButton& other)
    {
        SetSize(other.GetWidth(), other.GetHeight());
        StoreBackgroundColour(other.GetBackgroundColour());
        m_borderColour = other.m_borderColour;
    }

private:
    std::uint32_t SetOptions(std::uint8_t options, bool& changed);

    std::uint8_t m_borderColour = 0;
    // As received; a value of 4 or more is reported by the check.
    std::uint8_t m_options = 0;
};

// An ISO Key: 80 × 80 on a soft key mask, or in a key pane of the layout.
class VTSoftKey : public VTButton {
public:
    static constexpr std::uint16_t kSize = 80;
    static constexpr std::uint8_t kAttributeBackground = 1;
    static constexpr std::uint8_t kAttributeKeyCode = 2;
    static constexpr std::uint8_t kAttributeShortcut = 212;

    VTSoftKey();

    std::uint8_t GetType() const override { return VT_TYPE_KEY; }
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
    std::uint32_t CheckGraph(VTGraphPath& path, std::uint64_t allowed) override;
    std::uint8_t GetBorderColour() const override { return GetBackgroundColour(); }

    // Puts the key into, or takes it out of, its pool's key panes.
    virtual void SetShortcutFlag(std::uint8_t flag);
    bool GetShortcutFlag() const { return m_shortcut != 0; }

private:
    std::uint8_t m_shortcut = 0;
};

// What a Key and a soft key mask share for their shortcut flag: the
// attribute check, and the VT+ record that sets it again (nothing written
// while the flag is clear).
std::uint32_t VTCheckShortcutAttribute(const VTObject& object, std::uint8_t value);
std::uint32_t VTWriteShortcutRecord(std::uint8_t* buffer, std::uint16_t objectId, bool set);
