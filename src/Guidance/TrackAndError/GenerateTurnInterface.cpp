#include "TrackAndError/GenerateTurnInterface.hpp"

#include <cfloat>
#include <cmath>
#include <limits>

#include "SpatialLibrary/Vector.hpp"
#include "TrackAndError/TurnGeometry.hpp"

namespace {

// 2pi and pi/2 as the headings have always been converted: in single
// precision.
constexpr double kFullTurn = 6.2831854820251465;
constexpr double kQuarterTurn = 1.5707963705062866;
// A leg longer than this many maximum spacings is not divided evenly.
constexpr double kLongLegFactor = 7.0;

// Out-of-range values saturate instead of leaving the narrowing to chance.
float ToSingle(double value)
{
    if (value > FLT_MAX)
        return std::numeric_limits<float>::infinity();
    if (value < -FLT_MAX)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

double Distance(const PlanarPoint& a, const PlanarPoint& b) { return Vector(a, b).GetLength(); }

}  // namespace

int GenerateTurnInterface::Initialize(double radius, double spacing, double minSpacing, double maxSpacing)
{
    if (!(radius > 0.0 && spacing > 0.0 && maxSpacing > 2.0 * minSpacing)) {
        Reset();
        return 0;
    }
    m_turnRadius = ToSingle(radius);
    m_turnSpacing = spacing;
    m_minPointSpacing = minSpacing;
    m_maxPointSpacing = maxSpacing;
    const float r = m_turnRadius;
    const float s = ToSingle(spacing);
    const float minimum = ToSingle(minSpacing);
    const float maximum = ToSingle(maxSpacing);
    for (int type : {TURN_TEMPLATE_U_TURN, TURN_TEMPLATE_BULB, TURN_TEMPLATE_LOOP})
        BuildTurnTemplate(type, r, s, minimum, maximum);
    m_state = Initialized;
    return 1;
}

int GenerateTurnInterface::GeneratePoints(double startX, double startY, double endX, double endY, double heading,
                                          double entryLength, double exitLength)
{
    if (!(heading >= 0.0 && heading <= kFullTurn))
        return 0;
    const PlanarPoint previousStart = m_turnStart;
    const PlanarPoint previousEnd = m_turnEnd;
    m_turnStart = PlanarPoint{startX, startY, -1};
    m_turnEnd = PlanarPoint{endX, endY, -1};
    const double alpha = std::fmod(kQuarterTurn - heading + kFullTurn, kFullTurn);
    const Vector direction(std::cos(alpha), std::sin(alpha));
    const PlanarPoint p0 = m_turnStart + direction * entryLength;
    const PlanarPoint p1 = m_turnEnd + direction * exitLength;
    if (m_state == Uninitialized)
        return 0;
    if (ComposeTurn(p0, p1, static_cast<float>(alpha), m_turnRadius) != 1) {
        // The turn record still holds the previous turn: keep its ends with
        // it, or GetPoints would join that turn to the refused one's ends.
        m_turnStart = previousStart;
        m_turnEnd = previousEnd;
        return 0;
    }
    m_state = Generated;
    return 1;
}

int GenerateTurnInterface::GetPoints(double* xs, double* ys, std::uint8_t maxCount) const
{
    if (m_state != Generated)
        return 0;
    const TurnRecord& turn = GetTurnRecord();
    std::vector<PlanarPoint> points;
    points.reserve(turn.count + 3u);
    points.push_back(m_turnStart);
    if (turn.count > 0)
        points.push_back(turn.segments[0].start);
    for (std::size_t i = 0; i < turn.count; ++i)
        points.push_back(turn.segments[i].end);
    points.push_back(m_turnEnd);
    SpacePoints(points, m_minPointSpacing, m_maxPointSpacing);

    int copied = 0;
    for (const PlanarPoint& point : points) {
        if (copied >= maxCount)
            break;
        xs[copied] = point.x;
        ys[copied] = point.y;
        ++copied;
    }
    return copied;
}

void GenerateTurnInterface::Reset()
{
    m_state = Uninitialized;
    m_turnRadius = 0.0f;
    m_turnSpacing = 0.0;
    m_minPointSpacing = 0.0;
    m_maxPointSpacing = 0.0;
    m_turnStart = PlanarPoint{0.0, 0.0, -1};
}

void GenerateTurnInterface::SpacePoints(std::vector<PlanarPoint>& points, double minSpacing, double maxSpacing)
{
    std::size_t cursor = 0;
    while (cursor + 1 < points.size()) {
        const PlanarPoint p = points[cursor];
        const PlanarPoint q = points[cursor + 1];
        const Vector step(p, q);
        const double length = step.GetLength();
        if (length < minSpacing) {
            if (cursor + 2 == points.size()) {
                // The last point is where the turn must end: its predecessor
                // goes instead. Should that open a gap above the maximum
                // behind it, the gap is divided like any other.
                points.erase(points.begin() + static_cast<std::ptrdiff_t>(cursor));
                if (cursor > 0 && Distance(points[cursor - 1], points[cursor]) > maxSpacing) {
                    --cursor;
                    continue;
                }
                break;
            }
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(cursor + 1));
        } else if (length > kLongLegFactor * maxSpacing) {
            const Vector unit(step.GetX() / length, step.GetY() / length);
            const PlanarPoint inserted[] = {
                p + unit * maxSpacing,       p + unit * (2.0 * maxSpacing), p + unit * (3.0 * maxSpacing),
                q + unit * (-3.0 * maxSpacing), q + unit * (-2.0 * maxSpacing), q + unit * (-maxSpacing),
            };
            points.insert(points.begin() + static_cast<std::ptrdiff_t>(cursor + 1), std::begin(inserted),
                          std::end(inserted));
            cursor += 7;
        } else if (length > maxSpacing) {
            const double parts = std::ceil(length / maxSpacing);
            points.insert(points.begin() + static_cast<std::ptrdiff_t>(cursor + 1),
                          p + Vector(step.GetX() / parts, step.GetY() / parts));
            ++cursor;
        } else {
            ++cursor;
        }
    }
}
