/*
 * Declares the container, whose three stored flags decide whether it is drawn, whether it acts as
 * a group and whether the next render must move the focus. Render also records whether the closed
 * group is selectable, and IsSelectable repeats that answer between renders.
 */
#pragma once

#include <cstdint>

#include "VTCommon/VTPoolObjRef.hpp"
#include "VTObjects/VTObject.hpp"

// A group of objects that can be hidden and shown; in the terminal's own
// pools also a group the operator opens and closes.
class VTContainer : public VTParent {
public:
    static constexpr std::uint8_t kAttributeGroup = 209;
    // A command rather than a stored value: 4 closes the group, and 0 to 3 are handed to the pool.
    static constexpr std::uint8_t kAttributeGroupCommand = 211;
    // The group command that closes the group.
    static constexpr std::uint8_t kGroupClose = 4;

    VTContainer() = default;

    std::uint8_t GetType() const override { return VT_TYPE_CONTAINER; }
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t SetAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override;
    std::uint32_t WriteVTPCommands(std::uint8_t* buffer) override;
    std::uint32_t GetVTPCommandsSize() const override;
    bool IsSelectable() const override { return m_renderSelectable; }
    std::uint32_t OnEnterRelease() override;
    bool FindObjectPosition(std::uint16_t objectId, std::int32_t& x, std::int32_t& y) override;
    std::uint32_t CheckReferences() override;
    std::uint64_t GetAllowedChildTypes() const override;
    void Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                bool selectableContext) override;

    // The first stage of a hide or show command, reached once the flag byte is known to be 0 or 1.
    // SetShown is the second.
    virtual std::uint32_t CheckHideShow() { return VT_RESULT_SECOND_STAGE; }
    virtual std::uint32_t SetGroupFlag(std::uint8_t flag);
    virtual std::uint32_t SetShown(bool shown);

    bool IsHidden() const { return m_hidden != 0; }
    bool IsGroup() const { return m_group != 0; }
    bool HasFocusRequest() const { return m_focusRequest != 0; }

private:
    VTPoolObjRef Self() const { return VTPoolObjRef(GetPoolId(), GetObjectId()); }
    bool HoldsCursor();
    void RedrawOnceShown();

    std::uint8_t m_group = 0;
    // Set by the close command and used up by Render; OnEnterRelease cancels it.
    std::uint8_t m_focusRequest = 0;
    // Kept as received, so that CheckReferences can report values above 1. Until then any nonzero
    // value counts as hidden.
    std::uint8_t m_hidden = 0;
    // Whether the last render made the closed group selectable as one item.
    bool m_renderSelectable = false;
};
