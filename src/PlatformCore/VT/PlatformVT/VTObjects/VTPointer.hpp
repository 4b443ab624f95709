#pragma once

#include <atomic>
#include <cstdint>

#include "VTObjects/VTObject.hpp"

// Stands in a parent's child list for the object its value names, in its
// own pool or, set by attribute 25 in proprietary pools, in another pool:
// it draws, measures and takes input as that object.
class VTPointer : public VTDisplayable {
public:
    static constexpr std::uint8_t kAttributeValuePool = 25;

    std::uint8_t GetType() const override { return VT_TYPE_OBJECT_POINTER; }
    void SetPool(VTObjectPool* pool) override;
    std::uint32_t CheckAttribute(std::uint8_t attributeId, const VTMessage& message) override;
    std::uint32_t PreProcessMessage(const VTMessage& message) override;
    std::uint32_t ProcessMessage(const VTMessage& message) override;
    std::uint32_t Emit(std::uint8_t* buffer) override;
    std::uint32_t Parse(const std::uint8_t*& cursor, std::uint32_t& remaining) override;
    std::uint32_t GetSerializedSize() const override { return 5; }
    bool IsSelectable() const override;
    std::uint32_t OnEnterPress() override;
    std::uint32_t OnEnterRelease() override;
    std::uint32_t OnInputHook() override;
    std::uint32_t OnEsc() override;
    void OnEvent(std::uint8_t eventId) override;
    bool FindObjectPosition(std::uint16_t objectId, std::int32_t& x, std::int32_t& y) override;
    bool UsesObject(std::uint16_t objectId) const override;
    std::uint32_t CheckReferences() override;
    std::uint64_t GetAllowedChildTypes() const override { return ~std::uint64_t{0}; }
    std::uint32_t CheckGraph(VTGraphPath& path, std::uint64_t allowed) override;
    std::uint16_t GetWidth() const override;
    std::uint16_t GetHeight() const override;
    void SetSelected(bool selected) override;
    void Render(const VTRect& clip, VTScreenItemList& list, std::int32_t x, std::int32_t y,
                bool selectableContext) override;

    virtual std::uint32_t CheckChangeValue(std::uint16_t /*value*/) { return VT_RESULT_DEFER; }
    virtual std::uint32_t ChangeValue(std::uint16_t value);

    // Points at the new id when that makes no cycle a standard pool's graph
    // check would find; false, unchanged, when refused.
    bool SetValue(std::uint16_t value);
    std::uint16_t GetValue() const { return m_value; }
    // The pool the value is looked up in.
    std::uint16_t GetValuePoolId() const { return m_valuePoolId.load(std::memory_order_relaxed); }
    void SetValuePoolId(std::uint16_t poolId) { m_valuePoolId.store(poolId, std::memory_order_relaxed); }
    // The object pointed at, any type; null for 0xFFFF or a missing one.
    VTObject* GetTarget() const;

private:
    VTDisplayable* GetDrawableTarget() const;
    bool IsProprietary() const;

    std::uint16_t m_value = kNoId;
    // The auxiliary screen points its items into other pools from its own
    // task, which holds none of the terminal's locks, while the render follows
    // them under the message lock. The value itself still changes through the
    // command path; a reader sees the old pool or the new one.
    std::atomic<std::uint16_t> m_valuePoolId{kNoId};
    std::uint8_t m_pointerSelected = 0;
};
