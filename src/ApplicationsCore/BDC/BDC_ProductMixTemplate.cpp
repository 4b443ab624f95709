#include "BDC/BDC_ProductMixTemplate.hpp"

#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_SetupRoot.hpp"

BDC_ProductMixTemplate::BDC_ProductMixTemplate(const std::string& name, const BDC_ERID& erid)
    : BDC_ProductMixTemplateInterface(name, erid, nullptr)
{
}

BDC_ProductMixTemplate::~BDC_ProductMixTemplate()
{
    BDC_DestroyAll(m_components);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveProductMixTemplate(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_ProductMixTemplate::AddComponent(BDC_ProductMixComponent* component)
{
    if (component == nullptr)
        return BDC_INVALID_ARGS;
    m_components.push_back(component);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(component);
    return BDC_SUCCESS;
}

void BDC_ProductMixTemplate::RemoveComponent(BDC_ProductMixComponent* component)
{
    BDC_EraseFromList(m_components, component);
}
