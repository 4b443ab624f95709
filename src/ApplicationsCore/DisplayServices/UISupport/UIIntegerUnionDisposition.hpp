#pragma once

#include <cstdint>

#include "UISupport/UIIntegerDisposition.hpp"

// An integer disposition keyed by a pair of 16-bit values, filed under
// (first << 16) | second.
class UIIntegerUnionDisposition {
public:
    UIIntegerUnionDisposition() = default;
    UIIntegerUnionDisposition(std::uint16_t first, std::uint16_t second) : m_values(Key(first, second)) {}
    UIIntegerUnionDisposition(const UIIntegerUnionDisposition&) = default;
    UIIntegerUnionDisposition& operator=(const UIIntegerUnionDisposition&) = default;
    virtual ~UIIntegerUnionDisposition() = default;

    static std::int32_t Key(std::uint16_t first, std::uint16_t second)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(first) << 16 | second);
    }

    bool SetValue(std::uint16_t first, std::uint16_t second) { return m_values.SetValue(Key(first, second)); }
    bool GetValue(std::uint16_t& first, std::uint16_t& second) const
    {
        std::int32_t value = 0;
        const bool inForce = m_values.GetValue(value);
        first = static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16);
        second = static_cast<std::uint16_t>(value);
        return inForce;
    }
    bool HasValue(std::uint16_t first, std::uint16_t second) const { return m_values.HasValue(Key(first, second)); }
    void AddDisposition(std::uint16_t first, std::uint16_t second, const UIDisposition& disposition)
    {
        m_values.AddDisposition(Key(first, second), disposition);
    }
    UIDisposition& GetDisposition(std::uint16_t first, std::uint16_t second)
    {
        return m_values.GetDisposition(Key(first, second));
    }
    void AddEnableObject(std::uint16_t first, std::uint16_t second, std::uint16_t objectId)
    {
        GetDisposition(first, second).AddEnableObject(objectId);
    }
    void AddDisableObject(std::uint16_t first, std::uint16_t second, std::uint16_t objectId)
    {
        GetDisposition(first, second).AddDisableObject(objectId);
    }
    void AddShowObject(std::uint16_t first, std::uint16_t second, std::uint16_t objectId)
    {
        GetDisposition(first, second).AddShowObject(objectId);
    }
    void AddHideObject(std::uint16_t first, std::uint16_t second, std::uint16_t objectId)
    {
        GetDisposition(first, second).AddHideObject(objectId);
    }
    void AddNumericValue(std::uint16_t first, std::uint16_t second, std::uint16_t objectId, std::uint16_t number)
    {
        GetDisposition(first, second).AddNumericValue(objectId, number);
    }
    void AddSoftKeyMask(std::uint16_t first, std::uint16_t second, std::uint16_t dataMaskId,
                        std::uint16_t softKeyMaskId)
    {
        GetDisposition(first, second).AddSoftKeyMask(dataMaskId, softKeyMaskId);
    }
    void AddVariableReference(std::uint16_t first, std::uint16_t second, std::uint16_t outputStringId,
                              std::uint16_t stringVariableId)
    {
        GetDisposition(first, second).AddVariableReference(outputStringId, stringVariableId);
    }
    void AddListItem(std::uint16_t first, std::uint16_t second, std::uint16_t listId, std::uint16_t itemObjectId,
                     std::uint8_t index)
    {
        GetDisposition(first, second).AddListItem(listId, itemObjectId, index);
    }

private:
    UIIntegerDisposition m_values;
};
