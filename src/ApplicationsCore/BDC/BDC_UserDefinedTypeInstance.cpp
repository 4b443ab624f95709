#include "BDC/BDC_UserDefinedTypeInstance.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UserDefinedType.hpp"

BDC_UserDefinedTypeInstance::BDC_UserDefinedTypeInstance(const std::string& name, const BDC_ERID& erid,
                                                         BDC_EntityReplicationType* owner)
    : BDC_UserDefinedTypeBase(name, erid, owner)
{
}

BDC_UserDefinedTypeInstance::~BDC_UserDefinedTypeInstance()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (auto* owner = dynamic_cast<BDC_UserDefinedType*>(GetParent()))
        owner->RemoveChild(this);
}
