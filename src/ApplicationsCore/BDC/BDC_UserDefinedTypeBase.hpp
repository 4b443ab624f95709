/*
 * Common base of user-defined types and their values: a named entity with state that adds a list
 * of child pointers and an optional reference id.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "BDC/BDC_EntityReplicationNamedStateType.hpp"
#include "BDC/BDC_NameIDPair.hpp"

// A list the operator can extend, or one of its values.
class BDC_UserDefinedTypeBase : public BDC_EntityReplicationNamedStateType {
public:
    BDC_UserDefinedTypeBase(const std::string& name, const BDC_ERID& erid, BDC_EntityReplicationType* owner);
    ~BDC_UserDefinedTypeBase() override = default;

    OperationResult AddChild(BDC_EntityReplicationType* child);
    OperationResult RemoveChild(BDC_EntityReplicationType* child);
    OperationResult GetRefID(std::int32_t& refID) const;
    OperationResult SetRefID(std::int32_t refID);
    OperationResult GetChildList(std::vector<BDC_NameIDPair>& list) const;
    const std::vector<BDC_EntityReplicationType*>& Children() const { return m_children; }

protected:
    // Not deleted by this class; the destructor of BDC_UserDefinedType does that.
    std::vector<BDC_EntityReplicationType*> m_children;

private:
    // -1 means no id, and the XML writers then leave the attribute out.
    std::int32_t m_refID = -1;
};
