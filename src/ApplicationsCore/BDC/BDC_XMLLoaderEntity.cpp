/*
 * Guards the construction of a named entity: the identity is read first, then its ERID is looked
 * up in the root, and either failure abandons the load before anything is built.
 */
#include "BDC/BDC_XMLLoaderEntity.hpp"

#include "BDC/BDC_SetupRoot.hpp"

bool BDC_ReadNewIdentity(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                         const char* pattern, BDC_ERID& erid, std::string& name)
{
    if (ReadIdentity(element, erid, name) == BDC_ERIDText::Malformed) {
        BDC_XMLLoader::Reject(context, stop, pattern, "Invalid ERID \n");
        return false;
    }
    // An absent ERID arrives undefined and skips the lookup, so it never counts as a duplicate.
    if (!erid.IsUndefined() && context.root->FindEntity(erid) != nullptr) {
        BDC_XMLLoader::Reject(context, stop, pattern, "Duplicate ERID \n");
        return false;
    }
    return true;
}
