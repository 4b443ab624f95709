#include "BDC/BDC_FlagType.hpp"

#include "BDC/BDC_SetupRoot.hpp"

BDC_FlagType::BDC_FlagType(const std::string& name, const BDC_ERID& erid) : BDC_FlagTypeInterface(name, erid, nullptr)
{
}

BDC_FlagType::~BDC_FlagType()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveFlagType(this);
        root->UnregisterEntity(this);
    }
}
