#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "TrackAndError/GenerateTurnInterface.hpp"
#include "TrackAndError/TurnGeometry.hpp"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMinSpacing = 609.6;
constexpr double kMaxSpacing = 1524.0;

// Places a point by its offsets from the start: lateral to the right of the
// heading (clockwise from north), along ahead of it. Worked out from the
// compass heading directly, not through the code's direction angle.
PlanarPoint Beside(const PlanarPoint& start, double heading, double lateral, double along)
{
    return PlanarPoint{start.x + lateral * std::cos(heading) + along * std::sin(heading),
                       start.y - lateral * std::sin(heading) + along * std::cos(heading), -1};
}

double Distance(const PlanarPoint& a, const PlanarPoint& b) { return std::hypot(b.x - a.x, b.y - a.y); }
double Distance(const TurnTemplatePoint& a, double u, double v) { return std::hypot(a.u - u, a.v - v); }

std::vector<PlanarPoint> Output(const GenerateTurnInterface& turn, std::uint8_t maxCount = 255)
{
    std::array<double, 255> xs{};
    std::array<double, 255> ys{};
    const int count = turn.GetPoints(xs.data(), ys.data(), maxCount);
    std::vector<PlanarPoint> points;
    for (int i = 0; i < count; ++i)
        points.push_back(PlanarPoint{xs[static_cast<std::size_t>(i)], ys[static_cast<std::size_t>(i)], -1});
    return points;
}

// The arcs each template is made of, as centres in the local frame.
std::vector<std::pair<double, double>> ArcCentres(int type, double r, double s)
{
    switch (type) {
    case TURN_TEMPLATE_U_TURN:
        return {{-r, 0.0}, {r - s, 0.0}};
    case TURN_TEMPLATE_BULB: {
        const double phi = std::acos((r + 0.5 * s) / (2.0 * r));
        return {{r, 0.0}, {-s / 2.0, 2.0 * r * std::sin(phi)}, {-r - s, 0.0}};
    }
    default:
        return {{-r, 0.0}, {-r - s, -std::sqrt(4.0 * r * r - s * s)}};
    }
}

TEST(TurnTemplateTest, CountsAndArcEndsFollowRadiusAndSpacing)
{
    struct Case {
        float r, s;
        std::uint8_t uTurn, bulb, loop;
    };
    const Case cases[] = {
        {5000.0f, 6000.0f, 14, 22, 19},   // n 6; m 3, k 15; e 4, g 14
        {5000.0f, 12000.0f, 14, 0, 0},    // spacing above 2R: no bulb, no loop
        {300.0f, 500.0f, 4, 4, 3},        // one chord per quarter circle; limits above 2R
        {300000.0f, 6000.0f, 74, 73, 74}, // capped at 36 chords a quarter; rescaled to 74
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "R " << c.r << " S " << c.s);
        for (int type : {1, 2, 3})
            ASSERT_EQ(BuildTurnTemplate(type, c.r, c.s, 609.6f, 1524.0f), 1);
        EXPECT_EQ(GetTurnTemplate(TURN_TEMPLATE_U_TURN).count, c.uTurn);
        EXPECT_EQ(GetTurnTemplate(TURN_TEMPLATE_BULB).count, c.bulb);
        EXPECT_EQ(GetTurnTemplate(TURN_TEMPLATE_LOOP).count, c.loop);
    }

    // R 5000, S 6000: cos phi = 0.8 and cos psi = 0.6 put the arc joints on
    // whole numbers, which shows how the points split between the arcs.
    for (int type : {1, 2, 3})
        BuildTurnTemplate(type, 5000.0f, 6000.0f, 609.6f, 1524.0f);
    const TurnTemplate& bulb = GetTurnTemplate(TURN_TEMPLATE_BULB);
    EXPECT_NEAR(bulb.points[3].u, 1000.0, 1e-9);   // end of the swing-out arc (m = 3)
    EXPECT_NEAR(bulb.points[3].v, 3000.0, 1e-9);
    EXPECT_NEAR(bulb.points[18].u, -7000.0, 1e-9); // end of the large arc (k = 15)
    EXPECT_NEAR(bulb.points[18].v, 3000.0, 1e-9);
    const TurnTemplate& loop = GetTurnTemplate(TURN_TEMPLATE_LOOP);
    EXPECT_NEAR(loop.points[14].u, -8000.0, 1e-9); // end of the large arc (g = 14)
    EXPECT_NEAR(loop.points[14].v, -4000.0, 1e-9);
    EXPECT_NEAR(loop.points[18].u, -6000.0, 1e-9);
    EXPECT_NEAR(loop.points[18].v, -8000.0, 1e-9);
    const TurnTemplate& uTurn = GetTurnTemplate(TURN_TEMPLATE_U_TURN);
    EXPECT_NEAR(uTurn.points[6].u, -5000.0, 1e-9); // n = 6: the first quarter circle ends at (-R, R)
    EXPECT_NEAR(uTurn.points[6].v, 5000.0, 1e-9);
    EXPECT_NEAR(uTurn.points[7].u, -1000.0, 1e-9);
    EXPECT_NEAR(uTurn.points[7].v, 5000.0, 1e-9);
}

TEST(TurnTemplateTest, AnUnknownTypeChangesNothing)
{
    BuildTurnTemplate(TURN_TEMPLATE_U_TURN, 5000.0f, 6000.0f, 609.6f, 1524.0f);
    const TurnTemplate before = GetTurnTemplate(TURN_TEMPLATE_U_TURN);
    for (int type : {0, 4, -1})
        EXPECT_EQ(BuildTurnTemplate(type, 300.0f, 500.0f, 609.6f, 1524.0f), 0);
    const TurnTemplate& after = GetTurnTemplate(TURN_TEMPLATE_U_TURN);
    ASSERT_EQ(after.count, before.count);
    for (std::size_t i = 0; i < after.count; ++i) {
        EXPECT_EQ(after.points[i].u, before.points[i].u);
        EXPECT_EQ(after.points[i].v, before.points[i].v);
    }
    EXPECT_EQ(GetTurnTemplate(4).count, 0);
}

// Spacing limits above 2R, and arcs rescaled to no chord next to a very long
// one: counts stay within the tables and every point is a finite point on
// its arc.
TEST(TurnTemplateTest, ExtremeRatiosGiveDefinedTemplates)
{
    struct Case {
        float r, s, minSpacing, maxSpacing;
    };
    const Case cases[] = {
        {300.0f, 500.0f, 609.6f, 1524.0f},       // both limits above 2R
        {300.0f, 500.0f, 0.0f, 1524.0f},         // no minimum
        {300000.0f, 599900.0f, 609.6f, 1524.0f}, // the bulb's swing arcs rescale to 0
        {300000.0f, 599800.0f, 609.6f, 1524.0f}, // the loop's reverse arc rescales to 0
        {300000.0f, 6000.0f, 0.0f, 100.0f},      // every arc far above the capacity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "R " << c.r << " S " << c.s << " min " << c.minSpacing);
        for (int type : {1, 2, 3}) {
            ASSERT_EQ(BuildTurnTemplate(type, c.r, c.s, c.minSpacing, c.maxSpacing), 1);
            const TurnTemplate& shape = GetTurnTemplate(type);
            ASSERT_GE(shape.count, 3) << "type " << type;
            ASSERT_LE(shape.count, kTurnTemplateCapacity);
            const auto centres = ArcCentres(type, c.r, c.s);
            for (std::size_t i = 0; i < shape.count; ++i) {
                ASSERT_TRUE(std::isfinite(shape.points[i].u) && std::isfinite(shape.points[i].v));
                double best = std::numeric_limits<double>::max();
                for (const auto& [cu, cv] : centres)
                    best = std::min(best, std::fabs(Distance(shape.points[i], cu, cv) - c.r));
                EXPECT_LT(best, 1e-6 * c.r) << "type " << type << " point " << i;
            }
        }
    }
    BuildTurnTemplate(TURN_TEMPLATE_BULB, 300000.0f, 599900.0f, 609.6f, 1524.0f);
    EXPECT_EQ(GetTurnTemplate(TURN_TEMPLATE_BULB).count, 75);
    BuildTurnTemplate(TURN_TEMPLATE_LOOP, 300000.0f, 599800.0f, 609.6f, 1524.0f);
    EXPECT_EQ(GetTurnTemplate(TURN_TEMPLATE_LOOP).count, 75);
}

TEST(TurnOffsetTest, SignsAndDegenerateLines)
{
    const PlanarPoint a{100.0, 200.0, -1};
    const PlanarPoint north{100.0, 1200.0, -1};
    struct Case {
        PlanarPoint p, b;
        double lateral, along;
    };
    const Case cases[] = {
        {{50.0, 500.0, -1}, north, -50.0, 300.0},   // left and ahead
        {{130.0, 100.0, -1}, north, 30.0, -100.0},  // right and behind
        {{130.0, 100.0, -1}, a, 0.0, 0.0},          // A = B
        {{130.0, 100.0, -1}, {100.0, 200.0009, -1}, 0.0, 0.0}, // shorter than 0.001
        {{103.0, 204.0, -1}, {100.002, 200.0, -1}, -4.0, 3.0}, // 0.002 long: a direction
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(LateralOffset(c.p, a, c.b), c.lateral, 1e-4);
        EXPECT_NEAR(AlongOffset(c.p, a, c.b), c.along, 1e-4);
    }
}

TEST(TurnClassificationTest, CaseFollowsSideReachAndOrder)
{
    struct Case {
        double lateral, along;
        int turnCase;
    };
    // R 5000: wide from |x| >= 2R / 1.001 (9990.01); the bulb reaches
    // sqrt(4R^2 - x^2) ahead and behind (8000 for |x| 6000).
    const Case cases[] = {
        {-12000.0, -3000.0, 4}, {-12000.0, 0.0, 5},   {12000.0, -1.0, 6},   {12000.0, 5000.0, 7},
        {-10000.0, -100.0, 4},  {9991.0, 0.0, 7},     {-9989.0, 0.0, 9},    {-6000.0, -3000.0, 8},
        {-6000.0, 7999.0, 9},   {6000.0, -3000.0, 10}, {6000.0, 3000.0, 11}, {-6000.0, -8001.0, 12},
        {-6000.0, 9000.0, 13},  {6000.0, -9000.0, 14}, {6000.0, 8001.0, 15}, {0.0, 0.0, 11},
        {-6000.0, 0.0, 9},      {6000.0, 0.0, 11},    {-9000.0, 0.0, 9},
    };
    const PlanarPoint start{-250000.0, 730000.0, -1};
    for (const Case& c : cases) {
        // Heading east (direction angle exactly 0) puts level ends at t = 0
        // exactly: they take the odd case.
        double x = 0.0;
        double t = 0.0;
        const PlanarPoint exact{start.x + c.along, start.y - c.lateral, -1};
        EXPECT_EQ(ClassifyTurn(start, exact, 0.0f, 5000.0f, x, t), c.turnCase)
            << "x " << c.lateral << " t " << c.along;
        EXPECT_EQ(t, c.along);
        EXPECT_EQ(x, c.lateral);
        if (c.along == 0.0)
            continue;
        for (double heading : {0.0, 1.0, kPi, 5.5}) {
            const float alpha = static_cast<float>(std::fmod(kPi / 2.0 - heading + 2.0 * kPi, 2.0 * kPi));
            EXPECT_EQ(ClassifyTurn(start, Beside(start, heading, c.lateral, c.along), alpha, 5000.0f, x, t),
                      c.turnCase)
                << "heading " << heading << " x " << c.lateral << " t " << c.along;
            EXPECT_NEAR(x, c.lateral, 0.05);
            EXPECT_NEAR(t, c.along, 0.05);
        }
    }
}

TEST(TurnCompositionTest, LevelEndOneSpacingAsideStartsWithAZeroLengthLeg)
{
    for (int type : {1, 2, 3})
        BuildTurnTemplate(type, 5000.0f, 12000.0f, 609.6f, 1524.0f);
    const PlanarPoint start{1000.0, 2000.0, -1};
    const PlanarPoint end{1000.0, 14000.0, -1}; // heading east: 12000 to the left, level
    ASSERT_EQ(ComposeTurn(start, end, 0.0f, 5000.0f), 1);
    const TurnRecord& turn = GetTurnRecord();
    ASSERT_EQ(turn.count, 14);
    EXPECT_EQ(turn.segments[0].start, start);
    EXPECT_EQ(turn.segments[0].end, start);
    EXPECT_NEAR(Distance(turn.segments[13].end, end), 0.0, 1e-6 * 12000.0);
}

TEST(TurnCompositionTest, ABulbOrLoopTurnWithoutItsTemplateIsRefused)
{
    GenerateTurnInterface turn;
    ASSERT_EQ(turn.Initialize(5000.0, 12000.0, kMinSpacing, kMaxSpacing), 1);
    const PlanarPoint start{0.0, 0.0, -1};
    ASSERT_EQ(turn.GeneratePoints(0.0, 0.0, -12000.0, -500.0, 0.0, 0.0, 0.0), 1);
    const std::vector<PlanarPoint> before = Output(turn);
    const TurnRecord recordBefore = GetTurnRecord();

    // 6000 aside is below 2R: the bulb (ahead and behind within reach) and the
    // loop (beyond it), none of them built for a spacing of 12000.
    for (double along : {-3000.0, 3000.0, -9000.0, 9000.0}) {
        for (double lateral : {-6000.0, 6000.0}) {
            const PlanarPoint end = Beside(start, 0.0, lateral, along);
            EXPECT_EQ(ComposeTurn(start, end, static_cast<float>(kPi / 2.0), 5000.0f), 0);
            EXPECT_EQ(turn.GeneratePoints(0.0, 0.0, end.x, end.y, 0.0, 0.0, 0.0), 0);
        }
    }
    EXPECT_EQ(turn.GetState(), GenerateTurnInterface::Generated);
    ASSERT_EQ(GetTurnRecord().count, recordBefore.count);
    for (std::size_t i = 0; i < recordBefore.count; ++i)
        EXPECT_EQ(GetTurnRecord().segments[i].end, recordBefore.segments[i].end);
    const std::vector<PlanarPoint> after = Output(turn);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin()));
}

// Over radii, spacings, end points and headings: templates, cases, chains and
// the evened-out output keep their promises.
TEST(TurnGenerationPropertyTest, SweepOverRadiiSpacingsEndPointsAndHeadings)
{
    std::mt19937 random(20261217);
    // Radii well above the minimum point spacing: where that spacing nears 2R
    // an arc may collapse into a single chord, and "starts along +v" no
    // longer describes a chord. The extreme ratios have a test of their own.
    std::uniform_real_distribution<double> radii(1000.0, 15000.0);
    std::uniform_real_distribution<double> spacingFactor(0.4, 3.0);
    std::uniform_real_distribution<double> headings(0.0, 2.0 * kPi);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    int composed = 0;
    int refused = 0;
    for (int run = 0; run < 1500; ++run) {
        const double r = static_cast<double>(static_cast<float>(radii(random)));
        const double s = std::round(spacingFactor(random) * r);
        const double maxSpacing = run % 3 == 0 ? 3000.0 : kMaxSpacing;
        const PlanarPoint start{unit(random) * 1.0e6, unit(random) * 1.0e6, -1};
        // Every few runs the end lies exactly one spacing aside, and every
        // few exactly level: heading east then, whose direction angle is
        // exactly 0, so that the end lies at t = 0 exactly.
        const double lateral = run % 4 == 0 ? (run % 8 == 0 ? -s : s) : unit(random) * 3.0 * s;
        const bool level = run % 5 == 0;
        const double along = level ? 0.0 : unit(random) * 4.0 * r;
        const double heading = level ? 1.5707963705062866 : (run % 51 == 0 ? 0.0 : headings(random));
        const PlanarPoint end =
            level ? PlanarPoint{start.x, start.y - lateral, -1} : Beside(start, heading, lateral, along);
        SCOPED_TRACE(testing::Message() << "run " << run << " R " << r << " S " << s << " heading " << heading
                                        << " lateral " << lateral << " along " << along);

        GenerateTurnInterface turn;
        ASSERT_EQ(turn.Initialize(r, s, kMinSpacing, maxSpacing), 1);
        for (int type : {1, 2, 3}) {
            const TurnTemplate& shape = GetTurnTemplate(type);
            if (type != TURN_TEMPLATE_U_TURN && s > 2.0 * r) {
                ASSERT_EQ(shape.count, 0);
                continue;
            }
            ASSERT_GE(shape.count, 3);
            const std::size_t last = shape.count - 1u;
            EXPECT_EQ(shape.points[0].u, 0.0);
            EXPECT_EQ(shape.points[0].v, 0.0);
            EXPECT_GT(shape.points[1].v, 0.0);
            const double endV = type == TURN_TEMPLATE_LOOP ? -std::sqrt(4.0 * r * r - s * s) : 0.0;
            EXPECT_LT(Distance(shape.points[last], -s, endV), 1e-6 * s) << "type " << type;
            EXPECT_GT(shape.points[last - 1].v, shape.points[last].v);
            const auto centres = ArcCentres(type, r, s);
            for (std::size_t i = 0; i < shape.count; ++i) {
                double best = std::numeric_limits<double>::max();
                for (const auto& [cu, cv] : centres)
                    best = std::min(best, std::fabs(Distance(shape.points[i], cu, cv) - r));
                EXPECT_LT(best, 1e-6 * r) << "type " << type << " point " << i;
            }
        }

        // The case from the offsets worked out here; skip ends that lie on a
        // border of two cases within rounding.
        const double side = std::fabs(lateral);
        const bool wide = side * 1.001 >= 2.0 * r;
        const double reach = wide ? 0.0 : std::sqrt(4.0 * r * r - lateral * lateral);
        if (std::fabs(side * 1.001 - 2.0 * r) < 0.1 || (!wide && std::fabs(std::fabs(along) - reach) < 0.1) ||
            (!level && std::fabs(along) < 0.1))
            continue;
        int expected = wide ? 4 : (std::fabs(along) <= reach ? 8 : 12);
        if (lateral > 0.0)
            expected += 2;
        if (along >= 0.0)
            ++expected;
        double x = 0.0;
        double t = 0.0;
        // The direction angle as the interface converts headings, with pi/2
        // and 2pi in single precision.
        const float alpha =
            static_cast<float>(std::fmod(1.5707963705062866 - heading + 6.2831854820251465, 6.2831854820251465));
        ASSERT_EQ(ClassifyTurn(start, end, alpha, static_cast<float>(r), x, t), expected);

        const bool templateEmpty = expected >= 8 && s > 2.0 * r;
        const int generated = turn.GeneratePoints(start.x, start.y, end.x, end.y, heading, 0.0, 0.0);
        if (templateEmpty) {
            EXPECT_EQ(generated, 0);
            ++refused;
            continue;
        }
        ASSERT_EQ(generated, 1);
        ++composed;

        const TurnRecord& record = GetTurnRecord();
        ASSERT_GE(record.count, 1);
        for (std::size_t i = 0; i + 1 < record.count; ++i)
            ASSERT_EQ(record.segments[i].end, record.segments[i + 1].start);
        // Level or ahead with the bulb or U-turn, the turn ends one spacing
        // aside, on the end point when that lies there; all others end on it.
        const PlanarPoint turnEnd = expected % 2 == 1 && expected < 12
                                        ? Beside(start, heading, lateral < 0.0 ? -s : s, std::fabs(along))
                                        : end;
        const double tolerance = 1e-6 * std::max({s, side, std::fabs(along)});
        EXPECT_LT(Distance(record.segments[record.count - 1u].end, turnEnd), tolerance) << "case " << expected;
        if (expected % 2 == 1) {
            EXPECT_EQ(record.segments[0].start, start);
        }

        const std::vector<PlanarPoint> points = Output(turn);
        ASSERT_GE(points.size(), 1u);
        EXPECT_EQ(points.back(), end);
        // A whole turn inside the minimum spacing comes down to its end.
        if (points.size() == 1)
            continue;
        EXPECT_EQ(points.front(), start);
        EXPECT_EQ(points.back(), end);
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            const double gap = Distance(points[i], points[i + 1]);
            EXPECT_GT(gap, 0.0) << "duplicate at " << i;
            if (i + 2 < points.size()) {
                EXPECT_GE(gap, kMinSpacing * (1.0 - 1e-12)) << "gap " << i;
            }
            if (gap <= maxSpacing * (1.0 + 1e-12))
                continue;
            // Only the middle of a long leg: points at the maximum on either
            // side, in line (the last of them may have been divided again
            // when the leg's end gave way to the end point).
            ASSERT_GE(i, 3u) << "gap " << gap;
            ASSERT_LT(i + 3, points.size()) << "gap " << gap;
            for (std::size_t j : {i - 3, i - 2, i - 1, i + 1, i + 2})
                EXPECT_NEAR(Distance(points[j], points[j + 1]), maxSpacing, 1e-6) << "gap " << i;
            EXPECT_NEAR(Distance(points[i - 3], points[i + 3]), gap + 5.0 * maxSpacing, 1e-6);
        }
    }
    // The sweep must really cover both outcomes.
    EXPECT_GT(composed, 500);
    EXPECT_GT(refused, 20);
}

TEST(SpacePointsTest, LongLegsGapsAndCloseNeighbours)
{
    // Along a diagonal so that both coordinates take part.
    const double dx = 0.6;
    const double dy = 0.8;
    const auto along = [&](const std::vector<double>& distances) {
        std::vector<PlanarPoint> points;
        for (double d : distances)
            points.push_back(PlanarPoint{1000.0 + d * dx, -2000.0 + d * dy, -1});
        return points;
    };
    const auto equalParts = [](double length, int parts) {
        std::vector<double> at;
        for (int i = 0; i <= parts; ++i)
            at.push_back(length * i / parts);
        return at;
    };
    struct Case {
        const char* name;
        std::vector<double> in;
        std::vector<double> out;
    };
    const Case cases[] = {
        {"12000 leg: three points at the maximum from each end",
         {0.0, 12000.0},
         {0.0, 1524.0, 3048.0, 4572.0, 12000.0 - 4572.0, 12000.0 - 3048.0, 12000.0 - 1524.0, 12000.0}},
        {"10000 leg: seven equal parts", {0.0, 10000.0}, equalParts(10000.0, 7)},
        {"4000 gap: three equal parts", {0.0, 4000.0}, equalParts(4000.0, 3)},
        {"a close point goes, the gap behind it is divided", {0.0, 100.0, 2000.0}, {0.0, 1000.0, 2000.0}},
        {"the last point stays, its close predecessor goes", {0.0, 1000.0, 1100.0}, {0.0, 1100.0}},
        {"a gap opened before the last point is divided", {0.0, 1500.0, 1800.0}, {0.0, 900.0, 1800.0}},
        {"duplicates at both ends", {0.0, 0.0, 1000.0, 1000.0}, {0.0, 1000.0}},
        {"a single point", {5.0}, {5.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<PlanarPoint> points = along(c.in);
        GenerateTurnInterface::SpacePoints(points, kMinSpacing, kMaxSpacing);
        const std::vector<PlanarPoint> expected = along(c.out);
        ASSERT_EQ(points.size(), expected.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, expected[i].x, 1e-9) << i;
            EXPECT_NEAR(points[i].y, expected[i].y, 1e-9) << i;
            EXPECT_EQ(points[i].tag, -1);
        }
    }
}

TEST(GenerateTurnInterfaceTest, InitializeAcceptsOnlyPositiveSizesAndAWideEnoughSpacingRange)
{
    struct Case {
        double r, s, minSpacing, maxSpacing;
        int result;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {5000.0, 6000.0, 609.6, 1219.2, 0},
        {5000.0, 6000.0, 609.6, std::nextafter(1219.2, 2000.0), 1},
        {0.0, 6000.0, 609.6, 1524.0, 0},
        {-5000.0, 6000.0, 609.6, 1524.0, 0},
        {5000.0, 0.0, 609.6, 1524.0, 0},
        {nan, 6000.0, 609.6, 1524.0, 0},
        {5000.0, 6000.0, nan, 1524.0, 0},
        {5000.0, 6000.0, 609.6, 1524.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << " " << c.s << " " << c.minSpacing << " " << c.maxSpacing);
        GenerateTurnInterface turn;
        ASSERT_EQ(turn.Initialize(5000.0, 6000.0, kMinSpacing, kMaxSpacing), 1);
        ASSERT_EQ(turn.GeneratePoints(0.0, 0.0, -6000.0, 0.0, 0.0, 0.0, 0.0), 1);
        EXPECT_EQ(turn.Initialize(c.r, c.s, c.minSpacing, c.maxSpacing), c.result);
        EXPECT_EQ(turn.GetState(), c.result == 1 ? GenerateTurnInterface::Initialized
                                                 : GenerateTurnInterface::Uninitialized);
        // A refused initialisation leaves nothing to generate with.
        EXPECT_EQ(turn.GeneratePoints(0.0, 0.0, -6000.0, 0.0, 0.0, 0.0, 0.0), c.result);
    }
}

TEST(GenerateTurnInterfaceTest, HeadingMustLieInTheFullTurn)
{
    struct Case {
        double heading;
        int result;
    };
    const Case cases[] = {
        {0.0, 1}, {6.2831854820251465, 1}, {3.0, 1}, {6.2832, 0}, {-1e-9, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        GenerateTurnInterface turn;
        ASSERT_EQ(turn.Initialize(5000.0, 12000.0, kMinSpacing, kMaxSpacing), 1);
        EXPECT_EQ(turn.GeneratePoints(0.0, 0.0, -12000.0, 0.0, c.heading, 0.0, 0.0), c.result);
        EXPECT_EQ(turn.GetState(),
                  c.result == 1 ? GenerateTurnInterface::Generated : GenerateTurnInterface::Initialized);
    }
}

TEST(GenerateTurnInterfaceTest, PointsOnlyAfterGeneratingSinceTheLastInitialize)
{
    GenerateTurnInterface turn;
    std::array<double, 4> xs{7.0, 7.0, 7.0, 7.0};
    std::array<double, 4> ys = xs;
    EXPECT_EQ(turn.GetPoints(xs.data(), ys.data(), 4), 0);
    EXPECT_EQ(turn.GeneratePoints(0.0, 0.0, -12000.0, 0.0, 0.0, 0.0, 0.0), 0); // not initialised

    ASSERT_EQ(turn.Initialize(5000.0, 12000.0, kMinSpacing, kMaxSpacing), 1);
    ASSERT_EQ(turn.GeneratePoints(0.0, 0.0, -12000.0, 0.0, 0.0, 0.0, 0.0), 1);
    EXPECT_EQ(turn.GetPoints(xs.data(), ys.data(), 4), 4);

    xs.fill(7.0);
    ASSERT_EQ(turn.Initialize(5000.0, 12000.0, kMinSpacing, kMaxSpacing), 1);
    EXPECT_EQ(turn.GetPoints(xs.data(), ys.data(), 4), 0);
    EXPECT_EQ(xs[0], 7.0);

    ASSERT_EQ(turn.GeneratePoints(0.0, 0.0, -12000.0, 0.0, 0.0, 0.0, 0.0), 1);
    turn.Reset();
    EXPECT_EQ(turn.GetState(), GenerateTurnInterface::Uninitialized);
    EXPECT_EQ(turn.GetPoints(xs.data(), ys.data(), 4), 0);
    EXPECT_EQ(turn.GeneratePoints(0.0, 0.0, -12000.0, 0.0, 0.0, 0.0, 0.0), 0);
}

TEST(GenerateTurnInterfaceTest, OutputRunsExactlyFromStartToEndAndCapsAtMaxCount)
{
    GenerateTurnInterface turn;
    ASSERT_EQ(turn.Initialize(5000.0, 12000.0, kMinSpacing, kMaxSpacing), 1);
    const double heading = 0.3;
    const PlanarPoint start{123456.7, -98765.4, -1};
    const PlanarPoint end = Beside(start, heading, -12000.0, 0.0);
    ASSERT_EQ(turn.GeneratePoints(start.x, start.y, end.x, end.y, heading, 0.0, 0.0), 1);
    const std::vector<PlanarPoint> all = Output(turn);
    ASSERT_GT(all.size(), 10u);
    EXPECT_EQ(all.front(), start);
    EXPECT_EQ(all.back(), end);
    for (std::size_t i = 0; i + 1 < all.size(); ++i)
        EXPECT_GE(Distance(all[i], all[i + 1]), kMinSpacing) << i;

    for (std::uint8_t maxCount : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{5}}) {
        const std::vector<PlanarPoint> first = Output(turn, maxCount);
        ASSERT_EQ(first.size(), maxCount);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin()));
    }

    // Straight legs along the start heading before and after the turn: the
    // turn proper begins 3000 ahead of the start.
    ASSERT_EQ(turn.GeneratePoints(start.x, start.y, end.x, end.y, heading, 3000.0, 3000.0), 1);
    const std::vector<PlanarPoint> legs = Output(turn);
    EXPECT_EQ(legs.front(), start);
    EXPECT_EQ(legs.back(), end);
    const PlanarPoint entered = Beside(start, heading, 0.0, 3000.0);
    const PlanarPoint left = Beside(start, heading, -12000.0, 3000.0);
    const auto near = [](const std::vector<PlanarPoint>& points, const PlanarPoint& p) {
        return std::any_of(points.begin(), points.end(), [&](const PlanarPoint& q) { return Distance(p, q) < 1e-3; });
    };
    EXPECT_TRUE(near(legs, entered));
    EXPECT_TRUE(near(legs, left));
}

}  // namespace
