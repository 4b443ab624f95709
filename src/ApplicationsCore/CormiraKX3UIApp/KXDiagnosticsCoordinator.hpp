#pragma once

#include <cstdint>

class IPCMessage;
class UIHandlerRouter;

// The diagnostics pages' values. Not built yet: it keeps the steering value
// the main coordinator sets and the coverage map's reference point, and
// takes none of the messages it is offered.
class KXDiagnosticsCoordinator {
public:
    struct ReferencePoint {
        double latitude = 0.0;
        double longitude = 0.0;
    };

    explicit KXDiagnosticsCoordinator(UIHandlerRouter* router);
    virtual ~KXDiagnosticsCoordinator();
    KXDiagnosticsCoordinator(const KXDiagnosticsCoordinator&) = delete;
    KXDiagnosticsCoordinator& operator=(const KXDiagnosticsCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void SetSteeringValue(std::uint32_t subtype, std::uint32_t value);
    std::uint32_t GetSteeringValue(std::uint32_t subtype) const;
    void RefreshHelmsureDiagnostics() {}
    // The GPS diagnostics page of a receiver (0 machine, 1 implement).
    void RefreshGPSDiagnostics(std::size_t receiver) { ++m_gpsRefreshes[receiver < 2 ? receiver : 0]; }
    std::uint32_t GetGPSRefreshes(std::size_t receiver) const { return m_gpsRefreshes[receiver < 2 ? receiver : 0]; }

    const ReferencePoint& GetCoverageReference() const { return m_coverageReference; }
    void SetCoverageReference(const ReferencePoint& point) { m_coverageReference = point; }

private:
    static constexpr std::uint32_t kSteeringValues = 16;
    UIHandlerRouter* m_router;
    std::uint32_t m_steering[kSteeringValues] = {};
    ReferencePoint m_coverageReference;
    std::uint32_t m_gpsRefreshes[2] = {};
};
