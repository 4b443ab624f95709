#pragma once

#include <cstdint>
#include <map>

// The object index of a pool: object id to object, in ascending id order. The
// index deletes an object only when that object's own entry is removed;
// clearing or destroying the index leaves the objects to their owner.
//
// Object must have a virtual destructor (objects are deleted through the base
// the index is instantiated for) and GetObjectId() giving the 16-bit id.
template <typename Object> class VTHashOf {
public:
    using Map = std::map<std::uint16_t, Object*>;
    using Iterator = typename Map::const_iterator;

    VTHashOf() = default;
    virtual ~VTHashOf() { Clear(); }
    VTHashOf(const VTHashOf&) = delete;
    VTHashOf& operator=(const VTHashOf&) = delete;

    // A known id keeps its first object (the pool removes the old one before
    // it adds a replacement). Answers the number of entries.
    std::size_t Add(Object* object)
    {
        if (object != nullptr)
            m_map.emplace(object->GetObjectId(), object);
        return m_map.size();
    }

    Object* Find(std::uint16_t id) const
    {
        auto it = m_map.find(id);
        return it == m_map.end() ? nullptr : it->second;
    }

    // Iteration: GetFirst sets the iterator on the lowest id, GetNext moves
    // it on; both answer the object there, or null at the end.
    Object* GetFirst(Iterator& it) const
    {
        it = m_map.begin();
        return it == m_map.end() ? nullptr : it->second;
    }
    Object* GetNext(Iterator& it) const
    {
        if (it == m_map.end() || ++it == m_map.end())
            return nullptr;
        return it->second;
    }

    // True exactly when an object was deleted.
    bool RemoveById(std::uint16_t id)
    {
        auto it = m_map.find(id);
        if (it == m_map.end())
            return false;
        Object* object = it->second;
        // Erased first: the object's destructor may look itself up.
        m_map.erase(it);
        if (object == nullptr)
            return false;
        delete object;
        return true;
    }

    virtual bool RemoveObject(Object* object) { return object != nullptr && RemoveById(object->GetObjectId()); }

    void Clear() { m_map.clear(); }
    std::size_t Size() const { return m_map.size(); }

private:
    Map m_map;
};
