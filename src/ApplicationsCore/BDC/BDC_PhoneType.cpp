#include "BDC/BDC_PhoneType.hpp"

#include "BDC/BDC_SetupRoot.hpp"

BDC_PhoneType::BDC_PhoneType(const std::string& name, const BDC_ERID& erid)
    : BDC_EntityReplicationNamedStateType(name, erid, nullptr)
{
}

BDC_PhoneType::~BDC_PhoneType()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemovePhoneType(this);
        root->UnregisterEntity(this);
    }
}
