#include "BDC/BDC_ProductMixComponent.hpp"

#include "BDC/BDC_ProductMixTemplate.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_ProductMixComponent::BDC_ProductMixComponent(const BDC_ERID& erid, BDC_ProductMixTemplate* mixTemplate)
    : BDC_EntityReplicationType(erid, mixTemplate)
{
}

BDC_ProductMixComponent::~BDC_ProductMixComponent()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (auto* mixTemplate = dynamic_cast<BDC_ProductMixTemplate*>(GetParent()))
        mixTemplate->RemoveComponent(this);
}
