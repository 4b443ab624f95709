#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"

constexpr std::uint32_t FDSR_LAYER_DATA_MAX_SECTION_COUNT = 16;

// One documented layer as map logging gets it: the operation (low byte of
// the layer word) and the layer kind (second byte), its sections and its
// prescription.
class FDSRLayerData {
public:
    // The whole word: a kind set before is cleared.
    void SetOperationId(std::uint32_t operationId) { m_layerWord = operationId; }
    std::uint32_t GetOperationId() const { return m_layerWord & 0xFFu; }
    void SetLayerKind(std::uint32_t kind) { m_layerWord = (m_layerWord & ~0xFF00u) | ((kind & 0xFFu) << 8); }
    std::uint32_t GetLayerKind() const { return (m_layerWord >> 8) & 0xFFu; }
    // Refuses an index of 16 or more.
    void SetSectionId(std::uint32_t index, std::uint32_t sectionId);
    std::uint32_t GetSectionId(std::uint32_t index) const
    {
        return index < FDSR_LAYER_DATA_MAX_SECTION_COUNT ? m_sectionIds[index] : 0;
    }
    void ClearSectionIds();

    std::uint32_t SectionCount = 0;
    BDC_ERID PrescriptionId;

private:
    std::uint32_t m_layerWord = 0;
    std::uint32_t m_sectionIds[FDSR_LAYER_DATA_MAX_SECTION_COUNT] = {};
};
