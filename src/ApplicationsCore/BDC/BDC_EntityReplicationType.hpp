#pragma once

#include "BDC/BDC_EntityVersion.hpp"

class BDC_InclusionList;

// An entity with an identity and the entity it was created under (not owned).
class BDC_EntityReplicationType : public BDC_EntityVersion {
public:
    BDC_EntityReplicationType(const BDC_ERID& erid, BDC_EntityReplicationType* parent);
    ~BDC_EntityReplicationType() override = default;

    void WriteXMLAttributes(QBXMLWRTRElement* element) override;
    virtual bool IsSameEntity(const BDC_EntityReplicationType* other) const;
    virtual OperationResult GetERID(BDC_ERID& erid) const;
    virtual BDC_EntityReplicationType* GetParent() const;
    // For an owner that takes in an entity built without one (the loader's).
    void SetParent(BDC_EntityReplicationType* parent) { m_parent = parent; }
    // Adds every entity this one refers to, directly or not.
    virtual void CollectReferences(BDC_InclusionList* list);
    virtual BDC_EntityReplicationType* GetTopParent();
    // 4 (after logging the family's text) when a defined reference names no
    // entity after a load.
    virtual OperationResult ResolveReferences();
    virtual void RemoveMachine(BDC_EntityReplicationType* machine);
    virtual void RemoveImplement(BDC_EntityReplicationType* implement);

    const BDC_ERID& ERID() const { return m_erid; }

private:
    const BDC_ERID m_erid;
    BDC_EntityReplicationType* m_parent;
};
