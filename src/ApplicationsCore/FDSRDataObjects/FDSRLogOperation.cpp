#include "FDSRDataObjects/FDSRLogOperation.hpp"

#include "FDSRDataObjects/FDSRPlacement.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"

namespace {

// Copies one kind of record when both operations hold one of that kind.
template <typename T, typename Base>
void CopyKind(Base* to, const Base* from)
{
    auto* target = dynamic_cast<T*>(to);
    const auto* source = dynamic_cast<const T*>(from);
    if (target != nullptr && source != nullptr)
        *target = *source;
}

}  // namespace

FDSRLogOperation::FDSRLogOperation(MemoryPartition* partition, std::int32_t category)
    : m_partition(partition), m_category(category)
{
    CreateProductAndLoad();
}

FDSRLogOperation::~FDSRLogOperation() { ReleaseProductAndLoad(); }

void FDSRLogOperation::CreateProductAndLoad()
{
    switch (m_category) {
    case FDSR_OP_CATEGORY_HARVEST:
        m_product = FDSRPlacementNew<FDSRLogProductUse>(m_partition);
        m_load = FDSRPlacementNew<FDSRHarvestLoad>(m_partition);
        break;
    case FDSR_OP_CATEGORY_SEEDING:
        m_product = FDSRPlacementNew<FDSRLogProductUse>(m_partition);
        break;
    case FDSR_OP_CATEGORY_PRODUCT_APPLICATION:
        m_product = FDSRPlacementNew<FDSRLogProductMix>(m_partition, m_partition);
        m_load = FDSRPlacementNew<FDSRApplicationLoad>(m_partition);
        break;
    default:
        break;
    }
}

void FDSRLogOperation::ReleaseProductAndLoad()
{
    if (m_product != nullptr)
        FDSRPlacementDelete(m_product, m_partition);
    if (m_load != nullptr)
        FDSRPlacementDelete(m_load, m_partition);
    m_product = nullptr;
    m_load = nullptr;
}

FDSRLogOperation& FDSRLogOperation::operator=(const FDSRLogOperation& other)
{
    if (this == &other)
        return *this;
    if (m_category != other.m_category) {
        ReleaseProductAndLoad();
        m_category = other.m_category;
        CreateProductAndLoad();
    }
    Meters = other.Meters;
    Prescription = other.Prescription;
    ControllerParameters = other.ControllerParameters;
    Attributes = other.Attributes;
    switch (m_category) {
    case FDSR_OP_CATEGORY_HARVEST:
        CopyKind<FDSRLogProductUse>(m_product, other.m_product);
        CopyKind<FDSRHarvestLoad>(m_load, other.m_load);
        break;
    case FDSR_OP_CATEGORY_SEEDING:
        CopyKind<FDSRLogProductUse>(m_product, other.m_product);
        break;
    case FDSR_OP_CATEGORY_PRODUCT_APPLICATION:
        CopyKind<FDSRLogProductMix>(m_product, other.m_product);
        CopyKind<FDSRApplicationLoad>(m_load, other.m_load);
        break;
    default:
        break;
    }
    return *this;
}
