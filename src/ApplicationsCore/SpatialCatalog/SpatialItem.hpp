#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// One item of a field's spatial catalog. Clients register each use of an
// item with a purpose; an item in use is not deleted. Every setter marks the
// item changed.
class SpatialItem {
public:
    // Catalog item types.
    static constexpr std::uint32_t TYPE_AB_LINE = 3;
    static constexpr std::uint32_t TYPE_CIRCLE = 8;
    static constexpr std::uint32_t TYPE_AB_CURVE = 9;
    // Use purposes.
    static constexpr std::uint32_t USE_GUIDANCE_BUSINESS_LOGIC = 5;

    SpatialItem(std::uint32_t type, const BDC_ERID& id) : m_type(type), m_id(id) {}
    virtual ~SpatialItem() = default;
    SpatialItem(const SpatialItem&) = delete;
    SpatialItem& operator=(const SpatialItem&) = delete;

    std::uint32_t GetItemType() const { return m_type; }
    const BDC_ERID& GetERID() const { return m_id; }

    StatusCode Use(std::uint32_t purpose);
    // Removes one use of that purpose; SC_FAIL when there is none.
    StatusCode Unuse(std::uint32_t purpose);
    bool IsInUse() const;

    std::string GetName() const;
    void SetName(const std::string& name);
    bool IsChanged() const;

protected:
    // The kinds' values, read and written under the item's lock; a write
    // marks the item changed, a value with validity is taken only when valid.
    template <typename T>
    T Locked(const T& field) const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return field;
    }
    template <typename T>
    void Store(T& field, const T& value)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        field = value;
        MarkChanged();
    }
    template <typename T>
    bool StoreValid(T& field, const T& value)
    {
        if (!value.IsValid())
            return false;
        Store(field, value);
        return true;
    }

private:
    void MarkChanged() { m_changed = true; }

    // Guards the item's values, its uses and the changed flag.
    mutable std::mutex m_lock;
    const std::uint32_t m_type;
    const BDC_ERID m_id;
    std::map<std::uint32_t, std::uint32_t> m_uses;  // purpose -> count
    std::string m_name;
    bool m_changed = false;
};
