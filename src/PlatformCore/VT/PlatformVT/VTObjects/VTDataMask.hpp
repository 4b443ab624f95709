#pragma once

#include <cstdint>

#include "VTObjects/VTObject.hpp"
#include "VTObjects/VTShortCutSet.hpp"

// A mask filling the 480 × 480 mask area, with its soft key mask beside it
// and the shortcut letters of its objects.
class VTDataMask : public VTParent {
public:
    static constexpr std::uint16_t kSize = 480;
    static constexpr std::uint8_t kAttributeBackground = 1;
    static constexpr std::uint8_t kAttributeSoftKeyMask = 2;
    static constexpr std::uint8_t kAttributeShortcut = 205;
    // The pane byte of a proprietary Change Size that takes the mask out of
    // the pane sets.
    static constexpr std::uint8_t kPaneRemove = 101;

    VTDataMask() = default;

    std::uint8_t GetType() const override { return VT_TYPE_DATA_MASK; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override;
    std::uint32_t WriteVTPCommands(std::uint8_t* buffer) override;
    std::uint32_t GetVTPCommandsSize() const override;
    bool FindObjectPosition(std::uint16_t objectId, std::int32_t& x, std::int32_t& y) override;
    bool UsesObject(std::uint16_t objectId) const override;
    std::uint32_t CheckReferences() override;
    std::uint64_t GetAllowedChildTypes() const override;
    void Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                bool selectableContext) override;

    virtual std::uint32_t CheckChangeSoftKeyMask() { return VT_RESULT_SECOND_STAGE; }
    virtual std::uint32_t ChangeSoftKeyMask(std::uint16_t softKeyMaskId);
    virtual std::uint32_t AssignShortcut(std::uint16_t objectId, std::uint8_t letter);

    // The automatic set, rebuilt from the assigned letters, the shortcut key
    // regions and the soft keys.
    const VTShortCutSet& BuildShortcutSet();
    const VTShortCutSet& GetAssignedShortcuts() const { return m_assigned; }
    std::uint16_t GetSoftKeyMaskId() const { return m_softKeyMaskId; }
    std::uint8_t GetPriority() const { return m_priority; }
    bool IsResized() const { return m_resized != 0; }
    std::uint32_t GetPaneValue() const { return m_pane; }

protected:
    // Background, soft key mask and, for an alarm mask (signal not null),
    // priority and acoustic signal.
    std::uint32_t ParseHead(const std::uint8_t*& cursor, std::uint32_t& remaining, std::uint8_t* signal);
    std::uint32_t ParseLists(const std::uint8_t*& cursor, std::uint32_t& remaining);
    // The record body, with priority and signal for an alarm mask.
    std::uint32_t EmitRecord(std::uint8_t* buffer, const std::uint8_t* signal);
    // The record's check of the soft key mask id.
    std::uint32_t CheckSoftKeyMask();
    bool IsProprietary() const;

    std::uint16_t m_softKeyMaskId = kNoId;
    std::uint8_t m_priority = 3;

private:
    std::uint32_t CheckProprietarySize() const;
    std::uint32_t ChangeProprietarySize(std::uint16_t width, std::uint16_t height, std::uint8_t pane);
    std::uint32_t SoftKeyMaskCommand(const VTMessage& message, bool firstStage);
    VTParent* GetSoftKeyMask() const;

    VTShortCutSet m_automatic;
    VTShortCutSet m_assigned;
    std::uint8_t m_resized = 0;
    std::uint32_t m_pane = 0;
};

// A data mask that the alarm mask manager raises above the others by its
// priority, with an acoustic signal.
class VTAlarmMask : public VTDataMask {
public:
    static constexpr std::uint8_t kAttributePriority = 3;
    static constexpr std::uint8_t kAttributeSignal = 4;

    VTAlarmMask() { m_priority = 2; }

    std::uint8_t GetType() const override { return VT_TYPE_ALARM_MASK; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override;
    std::uint32_t CheckReferences() override;
    std::uint64_t GetAllowedChildTypes() const override;

    virtual std::uint32_t CheckChangePriority(std::uint8_t priority);
    virtual std::uint32_t ChangePriority(std::uint8_t priority);

    std::uint8_t GetAcousticSignal() const { return m_signal; }

private:
    std::uint8_t m_signal = 3;
};
