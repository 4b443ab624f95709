#pragma once

#include <cstdint>

class UIHandlerRouter;

// The guidance warnings, not built yet.
class KXGuidanceWarningCoordinator {
public:
    explicit KXGuidanceWarningCoordinator(UIHandlerRouter* router);
    virtual ~KXGuidanceWarningCoordinator();
    KXGuidanceWarningCoordinator(const KXGuidanceWarningCoordinator&) = delete;
    KXGuidanceWarningCoordinator& operator=(const KXGuidanceWarningCoordinator&) = delete;

    // The steering unit's operator-detection time-out and unknown-direction
    // warnings, by the state byte the business logic sent.
    void ShowOperatorDetectionTimeout(std::uint8_t state) { m_operatorTimeout = state; }
    void ShowUnknownDirectionWarning(std::uint8_t state) { m_unknownDirection = state; }
    std::uint8_t GetOperatorDetectionTimeout() const { return m_operatorTimeout; }
    std::uint8_t GetUnknownDirectionWarning() const { return m_unknownDirection; }
    void CloseSteeringWarnings() {}

private:
    UIHandlerRouter* m_router;
    std::uint8_t m_operatorTimeout = 0;
    std::uint8_t m_unknownDirection = 0;
};
