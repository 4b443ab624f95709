#pragma once

#include <cstdint>

#include "UISupport/UIDisposition.hpp"

// One action list for true and one for false, applied once per change.
class UIBooleanDisposition {
public:
    UIBooleanDisposition() = default;
    UIBooleanDisposition(const UIBooleanDisposition&) = default;
    UIBooleanDisposition& operator=(const UIBooleanDisposition&) = default;
    virtual ~UIBooleanDisposition() = default;

    void SetValue(bool value);
    // The last applied value; false before the first SetValue.
    bool GetValue(bool& value) const
    {
        value = m_lastValue;
        return m_applied;
    }

    void AddEnableObject(bool flag, std::uint16_t objectId) { List(flag).AddEnableObject(objectId); }
    void AddDisableObject(bool flag, std::uint16_t objectId) { List(flag).AddDisableObject(objectId); }
    void AddShowObject(bool flag, std::uint16_t objectId) { List(flag).AddShowObject(objectId); }
    void AddHideObject(bool flag, std::uint16_t objectId) { List(flag).AddHideObject(objectId); }
    void AddNumericValue(bool flag, std::uint16_t objectId, std::uint16_t number)
    {
        List(flag).AddNumericValue(objectId, number);
    }
    void AddSoftKeyMask(bool flag, std::uint16_t dataMaskId, std::uint16_t softKeyMaskId)
    {
        List(flag).AddSoftKeyMask(dataMaskId, softKeyMaskId);
    }
    void AddVariableReference(bool flag, std::uint16_t outputStringId, std::uint16_t stringVariableId)
    {
        List(flag).AddVariableReference(outputStringId, stringVariableId);
    }
    void AddListItem(bool flag, std::uint16_t listId, std::uint16_t itemObjectId, std::uint8_t index)
    {
        List(flag).AddListItem(listId, itemObjectId, index);
    }

private:
    UIDisposition& List(bool flag) { return flag ? m_true : m_false; }

    UIDisposition m_true;
    UIDisposition m_false;
    bool m_lastValue = false;
    bool m_applied = false;
};
