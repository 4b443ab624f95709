#pragma once

#include <cstdint>
#include <vector>

#include "UISupport/UIAppField.hpp"

enum class UIObjectActionKind : std::int32_t {
    Enable = 0,
    Disable = 1,
    Show = 2,
    Hide = 3,
    NumericValue = 4,
    SoftKeyMask = 5,
    VariableReference = 6,
    ListItem = 7,
};

// One terminal command a disposition sends: what to do to which object,
// with a value (0xFFFF when the kind takes none) and, for list items, the
// position in the list.
struct UIObjectAction {
    UIObjectActionKind kind = UIObjectActionKind::Enable;
    std::uint16_t objectId = 0xFFFF;
    std::uint16_t value = 0xFFFF;
    std::int32_t listIndex = 0;
};

// An ordered list of object actions, applied in the order they were added
// (a hide added before a show of one object leaves it shown).
class UIDisposition {
public:
    UIDisposition() = default;
    UIDisposition(const UIDisposition&) = default;
    UIDisposition& operator=(const UIDisposition&) = default;
    virtual ~UIDisposition() = default;

    void AddEnableObject(std::uint16_t objectId) { Add({UIObjectActionKind::Enable, objectId}); }
    void AddDisableObject(std::uint16_t objectId) { Add({UIObjectActionKind::Disable, objectId}); }
    void AddEnableObject(const UIAppField& field) { AddEnableObject(field.GetObjectId()); }
    void AddDisableObject(const UIAppField& field) { AddDisableObject(field.GetObjectId()); }
    void AddShowObject(std::uint16_t objectId) { Add({UIObjectActionKind::Show, objectId}); }
    void AddHideObject(std::uint16_t objectId) { Add({UIObjectActionKind::Hide, objectId}); }
    void AddNumericValue(std::uint16_t objectId, std::uint16_t value)
    {
        Add({UIObjectActionKind::NumericValue, objectId, value});
    }
    void AddSoftKeyMask(std::uint16_t dataMaskId, std::uint16_t softKeyMaskId)
    {
        Add({UIObjectActionKind::SoftKeyMask, dataMaskId, softKeyMaskId});
    }
    void AddVariableReference(std::uint16_t outputStringId, std::uint16_t stringVariableId)
    {
        Add({UIObjectActionKind::VariableReference, outputStringId, stringVariableId});
    }
    void AddListItem(std::uint16_t listId, std::uint16_t itemObjectId, std::uint8_t index)
    {
        Add({UIObjectActionKind::ListItem, listId, itemObjectId, index});
    }

    // Sends every action's command, unconditionally.
    void Apply() const;

    const std::vector<UIObjectAction>& GetActions() const { return m_actions; }

private:
    void Add(const UIObjectAction& action) { m_actions.push_back(action); }

    std::vector<UIObjectAction> m_actions;
};
