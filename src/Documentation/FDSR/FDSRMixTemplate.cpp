/*
 * Copies a mix template out of the setup data into a plain structure while holding the setup
 * root's lock, so that callers need no lock to go through the result. Each component is resolved
 * to its crop input and then becomes the carrier, joins the ingredient list or is skipped.
 */
#include "FDSR/FDSRMixTemplate.hpp"

#include "BDC/BDC_BuiltInTypes.hpp"
#include "BDC/BDC_CropInputComponent.hpp"
#include "BDC/BDC_Product.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_ProductMixTemplateInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "FDSR/FDSRTask.hpp"

bool FDSRReadMixTemplate(const BDC_ERID& templateId, FDSRMixTemplate& mix)
{
    // Resetting first means a false return leaves an empty mix, not the previous template's.
    mix = FDSRMixTemplate{};
    BDC_SetupRoot* root = FDSRTask::GetSetupRoot();
    if (root == nullptr)
        return false;
    BDC_SetupRootLock lock(root);
    BDC_ProductMixTemplateInterface* found = nullptr;
    std::vector<BDC_ProductMixComponent*> components;
    if (root->GetProductMixTemplate(templateId, found) != BDC_SUCCESS || found == nullptr ||
        found->GetComponents(components) != BDC_SUCCESS)
        return false;
    found->GetSolutionRate(mix.carrierRate);
    for (const BDC_ProductMixComponent* component : components) {
        BDC_CropInputComponent* input = nullptr;
        if (component == nullptr || component->GetCropInputComponent(input) != BDC_SUCCESS || input == nullptr)
            continue;
        FDSRMixTemplate::Component entry;
        entry.product = input->ERID();
        entry.productName = input->Name();
        component->GetSolutionRate(entry.rate);
        if (component->IsCarrier()) {
            if (!mix.hasCarrier) {
                mix.hasCarrier = true;
                mix.carrier = entry;
            }
            // Later carriers are skipped here too, so they never take up an ingredient slot.
            continue;
        }
        const auto* product = dynamic_cast<const BDC_Product*>(input);
        // A full list does not end the loop, because the carrier may still follow the sixth
        // ingredient.
        if (product == nullptr || mix.ingredients.size() == FDSRMixTemplate::MAX_INGREDIENTS)
            continue;
        product->GetProductTypeRef(entry.type);
        if (entry.type == CarrierERID)
            continue;
        root->GetName(entry.type, entry.typeName);
        mix.ingredients.push_back(entry);
    }
    // True promises neither a carrier nor an ingredient; hasCarrier and the list's size tell.
    return true;
}
