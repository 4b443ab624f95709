#pragma once

class IClientAssociation;

// Tells track and error when the AB curve in use must be generated again
// because the implement's track spacing moved away from the spacing the
// curve was generated with. A regeneration adopts the implement spacing, so
// one change is reported once.
class ABCurveRegenerationDecider {
public:
    // Spacings closer than this (mm) count as the same.
    static constexpr double SPACING_TOLERANCE = 0.1;

    // client: where MT_AB_CURVE_REGENERATE goes ("GdTrackErrorQ"); may be null.
    explicit ABCurveRegenerationDecider(IClientAssociation* client) : m_regenerateClient(client) {}
    virtual ~ABCurveRegenerationDecider() = default;

    // Each returns whether a regeneration was asked for.
    bool SetImplementSpacing(double value);
    // 0 adopts the implement spacing.
    bool SetCurveSpacing(double value);
    bool ResetCurveSpacing();
    bool SetEasyStartActive(bool active);
    bool CheckRegeneration();

    double GetImplementSpacing() const { return m_implementSpacing; }
    double GetCurveSpacing() const { return m_curveSpacing; }

private:
    double m_implementSpacing = 0.0;  // 0 = not yet known
    double m_curveSpacing = 0.0;      // 0 = not yet known
    bool m_easyStartActive = false;
    IClientAssociation* m_regenerateClient;
};
