#pragma once

#include <cstdint>
#include <map>

#include "UISupport/UIDisposition.hpp"

// One action list per integer value; SetValue applies the value's list once
// per change. A value without a list falls back to the default value's list
// when there is one, else it sends nothing and forgets what was applied, so
// the next value with a list applies even if it was in force before.
class UIIntegerDisposition {
public:
    UIIntegerDisposition() = default;
    explicit UIIntegerDisposition(std::int32_t defaultValue) : m_defaultValue(defaultValue), m_hasDefault(true) {}
    UIIntegerDisposition(const UIIntegerDisposition&) = default;
    UIIntegerDisposition& operator=(const UIIntegerDisposition&) = default;
    virtual ~UIIntegerDisposition() = default;

    // True when the value, or the default it fell back to, has a list.
    bool SetValue(std::int32_t value);
    // The last applied value; true while a list is in force.
    bool GetValue(std::int32_t& value) const;
    bool HasValue(std::int32_t value) const { return m_lists.count(value) != 0; }
    // Files a copy unless the value has a list already.
    void AddDisposition(std::int32_t value, const UIDisposition& disposition) { m_lists.emplace(value, disposition); }
    UIDisposition& GetDisposition(std::int32_t value) { return m_lists[value]; }

    void AddEnableObject(std::int32_t value, std::uint16_t objectId) { GetDisposition(value).AddEnableObject(objectId); }
    void AddDisableObject(std::int32_t value, std::uint16_t objectId)
    {
        GetDisposition(value).AddDisableObject(objectId);
    }
    void AddEnableObject(std::int32_t value, const UIAppField& field) { AddEnableObject(value, field.GetObjectId()); }
    void AddDisableObject(std::int32_t value, const UIAppField& field)
    {
        AddDisableObject(value, field.GetObjectId());
    }
    void AddShowObject(std::int32_t value, std::uint16_t objectId) { GetDisposition(value).AddShowObject(objectId); }
    void AddHideObject(std::int32_t value, std::uint16_t objectId) { GetDisposition(value).AddHideObject(objectId); }
    void AddNumericValue(std::int32_t value, std::uint16_t objectId, std::uint16_t number)
    {
        GetDisposition(value).AddNumericValue(objectId, number);
    }
    void AddSoftKeyMask(std::int32_t value, std::uint16_t dataMaskId, std::uint16_t softKeyMaskId)
    {
        GetDisposition(value).AddSoftKeyMask(dataMaskId, softKeyMaskId);
    }
    void AddVariableReference(std::int32_t value, std::uint16_t outputStringId, std::uint16_t stringVariableId)
    {
        GetDisposition(value).AddVariableReference(outputStringId, stringVariableId);
    }
    void AddListItem(std::int32_t value, std::uint16_t listId, std::uint16_t itemObjectId, std::uint8_t index)
    {
        GetDisposition(value).AddListItem(listId, itemObjectId, index);
    }

private:
    std::map<std::int32_t, UIDisposition> m_lists;
    std::int32_t m_defaultValue = 0;
    bool m_hasDefault = false;
    std::int32_t m_lastValue = 0;
    bool m_applied = false;
};
