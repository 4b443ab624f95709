#pragma once

#include <cstdint>

#include "ISOTaskData/TimedElement.hpp"
#include "ISOTaskData/PositionElement.hpp"

// An allocation stamp (ASP): when an allocation of a task applied, of type
// 1 (planned) or 4 (effective), with at most one position.
class AllocationStampElement : public TimedElement<AllocationStampElement> {
public:
    static constexpr std::int32_t kType = TASKDATA_ASP_ELEMENT_TYPE;
    static constexpr char kCode[] = "ASP";
    static constexpr const char* kTable = TASKDATA_ASP_ELEMENT_TABLE;
    static constexpr std::int32_t kTypeNotSet = 5;
    static constexpr char kTypeName[] = "AllocationStampType";

    AllocationStampElement() = default;

    void Validate(bool& ok) override;

    // The stamp keeps what it holds.
    // A start and a stop position may stand under one stamp: this one
    // replaces all it holds; the getter gives the first.
    void SetPosition(std::unique_ptr<PositionElement> position) { m_position.Replace(std::move(position)); }
    PositionElement* GetPosition() const { return m_position.First(); }
    std::vector<PositionElement*> GetPositions() const { return m_position.Get(); }
    void LoadPosition() { m_position.Load(GetElementId()); }

    void LoadOwnedChildren() { LoadPosition(); }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const { m_position.Write(element); }

private:
    OwnedChildren<PositionElement> m_position;
};

// What the allocations of a task share: at most one stamp of their own.
template <typename Derived>
class AllocationElement : public TableElement<Derived> {
public:
    // The allocation keeps what it holds.
    void SetAllocationStamp(std::unique_ptr<AllocationStampElement> stamp) { m_stamp.Set(std::move(stamp)); }
    AllocationStampElement* GetAllocationStamp() const { return m_stamp.Get(); }
    void LoadAllocationStamp() { m_stamp.Load(this->GetElementId()); }

    void LoadOwnedChildren() { LoadAllocationStamp(); }
    void WriteOwnedChildren(QBXMLWRTRElement& element) const { m_stamp.Write(element); }

protected:
    AllocationElement() = default;

private:
    SingleOwnedChild<AllocationStampElement> m_stamp;
};
