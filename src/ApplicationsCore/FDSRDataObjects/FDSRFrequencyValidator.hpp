#pragma once

#include <cstdint>

// Tells a reader that wants `frequency` updates per second whether the
// source update that the carrying object describes is one of its own: the
// source delivers `sourceRate` updates per second and this is update number
// `updateCount`.
class FDSRFrequencyValidator {
public:
    FDSRFrequencyValidator() = default;
    FDSRFrequencyValidator(const FDSRFrequencyValidator& other) = default;
    FDSRFrequencyValidator& operator=(const FDSRFrequencyValidator& other) = default;
    virtual ~FDSRFrequencyValidator() = default;

    void SetSourceRate(std::int32_t rate) { m_sourceRate = rate; }
    void SetUpdateCount(std::int32_t count) { m_updateCount = count; }
    std::int32_t GetSourceRate() const { return m_sourceRate; }
    std::int32_t GetUpdateCount() const { return m_updateCount; }
    void Reset();

    bool IsDue(std::int32_t frequency) const;

private:
    std::int32_t m_sourceRate = 1;
    std::int32_t m_updateCount = 0;
};
