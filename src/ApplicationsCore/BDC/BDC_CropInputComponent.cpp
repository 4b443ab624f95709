#include "BDC/BDC_CropInputComponent.hpp"

OperationResult BDC_CropInputComponent::SetBrandRef(const BDC_ERID& erid)
{
    m_brandRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}
