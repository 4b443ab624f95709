/*
 * Declares the input field in which the operator picks one of several items. ChangeValue moves the
 * choice and ChangeListItem swaps the object at a position, while the remaining Change methods
 * alter the look or the variable. Results come back through the response hooks, and a choice by
 * the operator comes through OnValueChanged.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIObjects/VIInputObject.hpp"
#include "VIObjects/VIObjectRef.hpp"

class VIInputList : public VIInputObject {
public:
    // Only the ids of the items are written.
    VIInputList(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                std::uint16_t variableReference, std::uint8_t value, std::uint8_t enabled, const VIChildList& items,
                const std::vector<VIMacroRef>& macros = {});
    // Writes no record and takes no items; use the other constructor to define the list in the
    // pool.
    VIInputList(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 10; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeHeight(std::uint16_t height);
    // The index is 32 bits wide because it travels as a numeric value, though the constructor and
    // OnValueChanged use a single byte.
    virtual std::uint32_t ChangeValue(std::uint32_t index);
    // The objectId is the new item's id, and the index is its position in the list.
    virtual std::uint32_t ChangeListItem(std::uint8_t index, std::uint16_t objectId);
    virtual std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height);
    virtual std::uint32_t ChangeVariableReference(std::uint16_t variableId);
    virtual std::uint32_t ChangeWidth(std::uint16_t width);
    virtual std::uint32_t OnChangeHeightResponse(std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeValueResponse(std::uint32_t index, std::uint8_t errorCode);
    // The operator chose another item.
    virtual std::uint32_t OnValueChanged(std::uint8_t index);
    virtual std::uint32_t OnChangeSizeResponse(std::uint16_t width, std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeVariableReferenceResponse(std::uint16_t variableId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeWidthResponse(std::uint16_t width, std::uint8_t errorCode);
};
