#include "BDC/BDC_UserDefinedType.hpp"

#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_UserDefinedType::BDC_UserDefinedType(const std::string& name, const BDC_ERID& erid,
                                         BDC_EntityReplicationType* owner)
    : BDC_UserDefinedTypeBase(name, erid, owner)
{
}

BDC_UserDefinedType::~BDC_UserDefinedType()
{
    // Instances and sub-types take themselves out of this list; a child of
    // any other class (anything can be added as an instance) is dropped by
    // the loop itself.
    BDC_DestroyAll(m_children);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveUserDefinedType(this);
        root->UnregisterEntity(this);
    }
    if (auto* owner = dynamic_cast<BDC_UserDefinedType*>(GetParent()))
        owner->RemoveChild(this);
}
