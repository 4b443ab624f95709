#include "FDSRDataObjects/FDSRFrequencyValidator.hpp"

void FDSRFrequencyValidator::Reset()
{
    m_sourceRate = 1;
    m_updateCount = 0;
}

bool FDSRFrequencyValidator::IsDue(std::int32_t frequency) const
{
    if (frequency <= 0)
        return false;
    const std::int32_t step = m_sourceRate / frequency;
    // A reader that wants more than the source delivers takes every update.
    if (step == 0)
        return true;
    return static_cast<std::uint32_t>(m_updateCount) % static_cast<std::uint32_t>(step) == 0;
}
