#pragma once

#include <cstdint>

class VILister;
class VIListerDisplayEntry;

// The base of one data item of a list the client draws; the list sorts its
// items by sort key and fills a row from an item.
class VIListerItem {
public:
    VIListerItem() = default;
    VIListerItem(std::int32_t sortKey, void* data) : m_sortKey(sortKey), m_data(data) {}
    virtual ~VIListerItem() = default;

    virtual std::uint32_t SetFlag(VILister* list, bool flag);
    virtual std::uint32_t SetObjectId(VILister* list, VIListerDisplayEntry* row, std::uint16_t objectId);
    // Writes the item into the row's objects.
    virtual std::uint32_t FillRow(VIListerDisplayEntry& row) = 0;
    virtual void SetData(void* data) { m_data = data; }
    // True only for this very item.
    virtual bool IsSame(const VIListerItem* other) const { return other == this; }
    // A lower sort key comes first.
    virtual bool IsBefore(const VIListerItem& other) const { return m_sortKey < other.m_sortKey; }
    virtual std::uint32_t OnItemChanged();

    void SetOwner(VILister* owner, std::int32_t sortKey)
    {
        m_owner = owner;
        m_sortKey = sortKey;
    }
    VILister* GetOwner() const { return m_owner; }
    std::int32_t GetSortKey() const { return m_sortKey; }
    void* GetData() const { return m_data; }
    bool GetFlag() const { return m_flag; }
    std::uint16_t GetObjectId() const { return m_objectId; }

private:
    bool m_flag = false;
    VILister* m_owner = nullptr;
    std::int32_t m_sortKey = -1;
    void* m_data = nullptr;
    std::uint16_t m_objectId = 0xFFFF;
};
