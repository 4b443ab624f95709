#pragma once

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_EntityReplicationType.hpp"
#include "BDC/BDC_Types.hpp"

// How one entity names another: the ERID, and the entity it was resolved to.
// The entity is handed out only while the setup root still registers it
// under the ERID it was resolved with, so a reference to an entity that has
// since been deleted answers as unresolved instead of with a freed pointer.
class BDC_EntityReference {
public:
    BDC_EntityReference() = default;

    OperationResult GetERID(BDC_ERID& erid) const;
    const BDC_ERID& ERID() const { return m_erid; }
    // The resolved entity stays until the next resolution.
    OperationResult SetERID(const BDC_ERID& erid);
    // The pointer is copied out in every case; 4 when there is none.
    OperationResult GetEntity(BDC_EntityReplicationType*& entity) const;
    BDC_EntityReplicationType* Entity() const;
    // 5 for null.
    OperationResult SetEntity(BDC_EntityReplicationType* entity);
    // 0 for the undefined ERID (nothing changes); 4 when no entity has the
    // ERID (the resolved entity stays); else 0.
    OperationResult Resolve();
    // Resolve, then the entity as a T: the resolution's error, or 4 when the
    // entity is of another class.
    template <class T>
    OperationResult ResolveAs(T*& entity)
    {
        const OperationResult result = Resolve();
        if (result != BDC_SUCCESS)
            return result;
        T* found = dynamic_cast<T*>(Entity());
        if (found == nullptr)
            return BDC_NO_DATA_FOUND;
        entity = found;
        return BDC_SUCCESS;
    }
    // The entity's ERID, not the entity: it is linked by the next resolution.
    // 5 for null.
    OperationResult SetERIDOf(const BDC_EntityReplicationType* entity);

private:
    BDC_ERID m_erid;
    BDC_EntityReplicationType* m_entity = nullptr;
    // The ERID the entity was registered under when it was resolved.
    BDC_ERID m_resolvedERID;
};
