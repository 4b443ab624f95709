#pragma once

#include <cstdint>
#include <set>

#include "BDC/BDC_ERID.hpp"

class BDC_EntityReference;
class BDC_EntityReplicationType;
class BDC_NamedStateType;

// The entities a partial setup write keeps. Items with a 32-bit id (crops)
// are held as the ERID {id, qualifier, 0, 0}.
class BDC_InclusionList {
public:
    BDC_InclusionList() = default;
    virtual ~BDC_InclusionList() = default;

    void Add(const BDC_ERID& erid);
    void AddEntity(const BDC_EntityReplicationType* entity);
    void AddNumber(std::uint32_t number, std::uint32_t qualifier);
    void AddNumberedEntity(const BDC_NamedStateType* item);
    // The referenced ERID, then what the referenced entity depends on.
    void AddReference(const BDC_EntityReference& reference);

    bool Contains(const BDC_ERID& erid) const;
    bool ContainsEntity(const BDC_EntityReplicationType* entity) const;
    bool ContainsNumber(std::uint32_t number, std::uint32_t qualifier) const;
    bool ContainsNumberedEntity(const BDC_NamedStateType* item) const;
    void Clear() { m_erids.clear(); }
    std::size_t Size() const { return m_erids.size(); }

private:
    std::set<BDC_ERID> m_erids;
};
