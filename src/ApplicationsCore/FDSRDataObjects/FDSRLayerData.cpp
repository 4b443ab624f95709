#include "FDSRDataObjects/FDSRLayerData.hpp"

#include <algorithm>
#include <iterator>

#include "OSWrapper/Assert.hpp"

void FDSRLayerData::SetSectionId(std::uint32_t index, std::uint32_t sectionId)
{
    if (index >= FDSR_LAYER_DATA_MAX_SECTION_COUNT) {
        AssertionFailed("index < FDSR_LAYER_DATA_MAX_SECTION_COUNT", "FDSRLayerData", __LINE__);
        return;
    }
    m_sectionIds[index] = sectionId;
}

void FDSRLayerData::ClearSectionIds() { std::fill(std::begin(m_sectionIds), std::end(m_sectionIds), 0u); }
