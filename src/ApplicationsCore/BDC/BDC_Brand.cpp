#include "BDC/BDC_Brand.hpp"

#include "BDC/BDC_SetupRoot.hpp"

BDC_Brand::BDC_Brand(const std::string& name, const BDC_ERID& erid)
    : BDC_EntityReplicationNamedStateType(name, erid, nullptr)
{
}

BDC_Brand::~BDC_Brand()
{
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveBrand(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_Brand::GetRefID(std::int32_t& refID) const
{
    refID = m_refID;
    return BDC_SUCCESS;
}

OperationResult BDC_Brand::SetRefID(std::int32_t refID)
{
    m_refID = refID;
    return BDC_SUCCESS;
}
