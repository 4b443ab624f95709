#include "TrackAndError/TurnGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The deviation allowed between an arc and its chords, kept in single
// precision as the template counts were always computed with it.
constexpr float kSagittaTolerance = 101.6f;
constexpr double kQuarterTurn = 1.570796326795;
constexpr double kHalfTurn = 3.14159265359;
constexpr double kEighthTurn = 0.7853981633975;
constexpr long long kRescaleTarget = 74;
constexpr double kLateralMargin = 0.001;
constexpr double kDegenerateLine = 0.001;
// Far above any count a template can hold, so that the cap never changes a
// result that matters; it only keeps infinities and huge quotients (a point
// spacing of 0, an absurd radius) out of the integer conversion.
constexpr double kCountCap = 1.0e6;

std::array<TurnTemplate, 3> g_templates{};
TurnRecord g_turnRecord{};

long long CountFrom(double quotient)
{
    if (!(quotient >= 0.0))
        return 0;
    if (quotient > kCountCap)
        return static_cast<long long>(kCountCap);
    return static_cast<long long>(quotient);
}

// The angle of a chord of the given length on a circle of the radius. A chord
// spans at most a half circle, so a length above 2R counts as 2R; a length of
// 0 or below gives 0 (no limit from it).
double ChordAngle(float spacing, float radius)
{
    const double ratio = std::clamp(static_cast<double>(spacing) / (2.0 * static_cast<double>(radius)), 0.0, 1.0);
    return 2.0 * std::asin(std::isnan(ratio) ? 0.0 : ratio);
}

// Chords whose sagitta is about the tolerance, but none longer than the
// maximum spacing and, where the sagitta allows, none shorter than the
// minimum. At least one chord: an arc of no chord would divide by 0 when
// its points are laid out.
long long ArcSegmentCount(double theta, float radius, float minSpacing, float maxSpacing)
{
    const float sagittaRatio = kSagittaTolerance / radius;
    const long long bySagitta = CountFrom(theta / (2.0 * std::acos(1.0 - sagittaRatio)) + 0.5);
    const long long byMaximum = CountFrom(theta / ChordAngle(maxSpacing, radius) + 1.0);
    const long long byMinimum = CountFrom(theta / ChordAngle(minSpacing, radius));
    const long long count = bySagitta < byMaximum ? byMaximum : std::min(bySagitta, byMinimum);
    return std::max(count, 1LL);
}

bool SagittaBelowTolerance(float radius, double theta)
{
    return radius * (1.0 - std::cos(theta)) < kSagittaTolerance;
}

class TemplateWriter {
public:
    explicit TemplateWriter(TurnTemplate& target) : m_target(target) { m_target.count = 0; }
    void Add(double u, double v)
    {
        if (m_target.count < kTurnTemplateCapacity)
            m_target.points[m_target.count++] = TurnTemplatePoint{u, v};
    }

private:
    TurnTemplate& m_target;
};

void BuildUTurn(TurnTemplate& target, float r, float s, float minSpacing, float maxSpacing)
{
    long long n = SagittaBelowTolerance(r, kEighthTurn) ? 1 : ArcSegmentCount(kQuarterTurn, r, minSpacing, maxSpacing);
    if (2 * (n + 1) > static_cast<long long>(kTurnTemplateCapacity))
        n = 36;
    TemplateWriter out(target);
    for (long long i = 0; i <= n; ++i) {
        const double a = static_cast<double>(i) * kQuarterTurn / static_cast<double>(n);
        out.Add(r * std::cos(a) - r, r * std::sin(a));
    }
    for (long long i = 0; i <= n; ++i) {
        const double b = kQuarterTurn - static_cast<double>(i) * kQuarterTurn / static_cast<double>(n);
        out.Add(r * (1.0 - std::cos(b)) - s, r * std::sin(b));
    }
}

void BuildBulb(TurnTemplate& target, float r, float s, float minSpacing, float maxSpacing)
{
    target.count = 0;
    const double c = (r + 0.5 * s) / (2.0 * r);
    if (!(c >= -1.0 && c <= 1.0))
        return;
    const double phi = std::acos(c);
    const double largeArc = 2.0 * phi + kHalfTurn;
    long long m = SagittaBelowTolerance(r, phi / 2.0) ? 1 : ArcSegmentCount(phi, r, minSpacing, maxSpacing);
    long long k = SagittaBelowTolerance(r, (phi + kQuarterTurn) / 2.0)
                      ? 2
                      : ArcSegmentCount(largeArc, r, minSpacing, maxSpacing);
    if (k + 2 * m + 1 > static_cast<long long>(kTurnTemplateCapacity)) {
        const long long total = k + 2 * m;
        // A swing arc rescaled to no chord keeps one; the large arc then gives
        // up what the two swing chords need to stay within the table.
        m = std::max(kRescaleTarget * m / total, 1LL);
        k = std::max(kRescaleTarget * k / total, 1LL);
        k = std::min(k, static_cast<long long>(kTurnTemplateCapacity) - 1 - 2 * m);
    }

    const float rPlusS = r + s;
    const double h = 2.0 * r * std::sin(phi);
    const double halfS = s / 2.0;
    TemplateWriter out(target);
    for (long long i = 0; i <= m; ++i) {
        const double a = static_cast<double>(i) * phi / static_cast<double>(m);
        out.Add(r - r * std::cos(a), r * std::sin(a));
    }
    for (long long j = 1; j <= k; ++j) {
        const double d = static_cast<double>(j) * largeArc / static_cast<double>(k);
        if (d < phi) {
            out.Add(r * std::cos(phi - d) - halfS, h - r * std::sin(phi - d));
        } else if (d < phi + kQuarterTurn) {
            const double e = d - phi;
            out.Add(r * std::cos(e) - halfS, r * (2.0 * std::sin(phi) + std::sin(e)));
        } else if (d < phi + kHalfTurn) {
            const double e = d - (phi + kQuarterTurn);
            out.Add(-halfS - r * std::sin(e), r * (2.0 * std::sin(phi) + std::cos(e)));
        } else {
            const double e = d - (phi + kHalfTurn);
            out.Add(-halfS - r * std::cos(e), h - r * std::sin(e));
        }
    }
    for (long long i = 1; i <= m; ++i) {
        const double a = phi - static_cast<double>(i) * phi / static_cast<double>(m);
        out.Add(r * std::cos(a) - rPlusS, r * std::sin(a));
    }
}

void BuildLoop(TurnTemplate& target, float r, float s, float minSpacing, float maxSpacing)
{
    target.count = 0;
    const double c = s / (2.0 * r);
    if (!(c >= -1.0 && c <= 1.0))
        return;
    const double psi = std::acos(c);
    const double largeArc = psi + kHalfTurn;
    long long e = SagittaBelowTolerance(r, psi / 2.0) ? 1 : ArcSegmentCount(psi, r, minSpacing, maxSpacing);
    long long g = SagittaBelowTolerance(r, largeArc / 2.0) ? 2 : ArcSegmentCount(largeArc, r, minSpacing, maxSpacing);
    if (e + g + 1 > static_cast<long long>(kTurnTemplateCapacity)) {
        const long long total = e + g;
        g = std::max(kRescaleTarget * g / total, 1LL);
        e = std::max(kRescaleTarget * e / total, 1LL);
        g = std::min(g, static_cast<long long>(kTurnTemplateCapacity) - 1 - e);
    }

    const float rPlusS = r + s;
    TemplateWriter out(target);
    for (long long i = 0; i <= g; ++i) {
        const double d = static_cast<double>(i) * largeArc / static_cast<double>(g);
        if (d < kQuarterTurn)
            out.Add(r * std::cos(d) - r, r * std::sin(d));
        else if (d < kHalfTurn)
            out.Add(-r - r * std::sin(d - kQuarterTurn), r * std::cos(d - kQuarterTurn));
        else
            out.Add(-r - r * std::cos(d - kHalfTurn), -r * std::sin(d - kHalfTurn));
    }
    for (long long i = 1; i <= e; ++i) {
        const double a = psi - static_cast<double>(i) * psi / static_cast<double>(e);
        out.Add(r * std::cos(a) - rPlusS, r * (std::sin(a) - 2.0 * std::sin(psi)));
    }
}

// |B - A| as the offsets test it: rounded to single precision, and 0 for a
// line too short to give a direction.
float ReferenceLength(const PlanarPoint& a, const PlanarPoint& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const float length = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    if (length == 0.0f || length < kDegenerateLine)
        return 0.0f;
    return length;
}

int TemplateOfCase(int turnCase)
{
    if (turnCase < 8)
        return TURN_TEMPLATE_U_TURN;
    return turnCase < 12 ? TURN_TEMPLATE_BULB : TURN_TEMPLATE_LOOP;
}

bool IsRightTurn(int turnCase) { return (turnCase & 2) != 0; }

}  // namespace

int BuildTurnTemplate(int type, float radius, float spacing, float minSpacing, float maxSpacing)
{
    switch (type) {
    case TURN_TEMPLATE_U_TURN:
        BuildUTurn(g_templates[0], radius, spacing, minSpacing, maxSpacing);
        return 1;
    case TURN_TEMPLATE_BULB:
        BuildBulb(g_templates[1], radius, spacing, minSpacing, maxSpacing);
        return 1;
    case TURN_TEMPLATE_LOOP:
        BuildLoop(g_templates[2], radius, spacing, minSpacing, maxSpacing);
        return 1;
    default:
        return 0;
    }
}

double LateralOffset(const PlanarPoint& p, const PlanarPoint& a, const PlanarPoint& b)
{
    const float length = ReferenceLength(a, b);
    if (length == 0.0f)
        return 0.0;
    return ((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x)) / length;
}

double AlongOffset(const PlanarPoint& p, const PlanarPoint& a, const PlanarPoint& b)
{
    const float length = ReferenceLength(a, b);
    if (length == 0.0f)
        return 0.0;
    return ((p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y)) / length;
}

int ClassifyTurn(const PlanarPoint& start, const PlanarPoint& end, float alpha, float radius, double& lateral,
                 double& along)
{
    const double direction = alpha;
    const PlanarPoint ahead{start.x + radius * std::cos(direction), start.y + radius * std::sin(direction), -1};
    lateral = LateralOffset(end, start, ahead);
    along = AlongOffset(end, start, ahead);

    const double side = std::fabs(lateral);
    int turnCase = 0;
    if (side + kLateralMargin * side >= 2.0 * radius) {
        turnCase = lateral < 0.0 ? 4 : 6;
    } else {
        const float reach = static_cast<float>(std::sqrt(4.0 * radius * radius - lateral * lateral));
        if (std::fabs(along) <= reach)
            turnCase = lateral < 0.0 ? 8 : 10;
        else
            turnCase = lateral < 0.0 ? 12 : 14;
    }
    if (along >= 0.0)
        ++turnCase;
    return turnCase;
}

int ComposeTurn(const PlanarPoint& start, const PlanarPoint& end, float alpha, float radius)
{
    double x = 0.0;
    double t = 0.0;
    const int turnCase = ClassifyTurn(start, end, alpha, radius, x, t);
    const TurnTemplate& shape = g_templates[TemplateOfCase(turnCase) - 1];
    const std::size_t n = shape.count;
    // An empty template (a bulb or loop for a spacing above 2R) has no sound
    // turn to offer.
    if (n == 0)
        return 0;

    const float theta = static_cast<float>(static_cast<double>(alpha) - kQuarterTurn);
    const float c = static_cast<float>(std::cos(static_cast<double>(theta)));
    const float s = static_cast<float>(std::sin(static_cast<double>(theta)));
    const auto map = [&](double u, double v) {
        return PlanarPoint{c * u - s * v + start.x, s * u + c * v + start.y, -1};
    };

    const double mirror = IsRightTurn(turnCase) ? -1.0 : 1.0;
    const double side = std::fabs(x);
    const double ahead = std::fabs(t);
    std::array<PlanarPoint, kTurnTemplateCapacity + 1> chain{};
    std::size_t length = 0;
    if ((turnCase & 1) == 0) {
        for (std::size_t k = 0; k < n; ++k)
            chain[length++] = map(mirror * shape.points[k].u, shape.points[k].v);
        chain[length++] = map(x, t);
    } else if (turnCase < 12) {
        chain[length++] = start;
        for (std::size_t k = 0; k < n; ++k)
            chain[length++] = map(mirror * shape.points[k].u, shape.points[k].v + ahead);
    } else {
        // The loop driven backwards (mirrored for the left turn) ends on the
        // end point and begins with the straight entry from the start.
        chain[length++] = start;
        for (std::size_t k = n; k-- > 0;)
            chain[length++] = map(-mirror * (shape.points[k].u + side), shape.points[k].v + ahead);
    }

    g_turnRecord.count = 0;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        g_turnRecord.segments[i] = TurnSegment{chain[i], chain[i + 1]};
        g_turnRecord.segments[i].start.tag = -1;
        g_turnRecord.segments[i].end.tag = -1;
    }
    g_turnRecord.count = static_cast<std::uint8_t>(length - 1);
    return 1;
}

const TurnTemplate& GetTurnTemplate(int type)
{
    static const TurnTemplate empty{};
    if (type < TURN_TEMPLATE_U_TURN || type > TURN_TEMPLATE_LOOP)
        return empty;
    return g_templates[static_cast<std::size_t>(type - 1)];
}

const TurnRecord& GetTurnRecord() { return g_turnRecord; }
