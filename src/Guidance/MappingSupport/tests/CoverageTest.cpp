#include <gtest/gtest.h>

#include "BDC/BDC_UUID.hpp"
#include "MappingEngineProxy/MovingIconLayer.hpp"
#include "MappingSupport/MSMachineIcon.hpp"
#include "MappingSupport/MappingSupportMessages.hpp"
#include "MappingSupport/WorkingCoverage.hpp"
#include "MappingSupportTestRig.hpp"

using namespace mstest;

namespace {

// The text the engine is given for the field whose id ends in the byte.
std::string FieldText(std::uint8_t last)
{
    std::uint8_t bytes[16] = {};
    bytes[15] = last;
    return BDC_UUID(BDC_ERID(bytes)).ToString(false);
}

constexpr double kLat = 52.1;
constexpr double kLon = 5.2;
// About 0.11 m of latitude.
constexpr double kStep = 0.000001;

TEST(WorkingCoverage, ThinsStraightRunsAndKeepsTurnsAndSectionChanges)
{
    const std::vector<float> on{1.0f, 1.0f};
    const std::vector<float> leftOff{0.0f, 1.0f};
    struct Step {
        float x, y;
        const std::vector<float>* sections;
        WorkingCoverage::Decision expected;
    };
    const Step steps[] = {
        {0.0f, 0.0f, &on, WorkingCoverage::Add},        // the anchor
        {0.0f, 0.0f, &on, WorkingCoverage::Skip},       // the same point again
        {0.0f, 1.0f, &on, WorkingCoverage::Add},        // the direction
        {0.05f, 5.0f, &on, WorkingCoverage::Extend},    // in line, 5 m on
        {0.0f, 9.9f, &on, WorkingCoverage::Extend},
        {0.0f, 10.5f, &on, WorkingCoverage::Add},       // too far from the anchor: a new anchor
        {0.0f, 11.5f, &on, WorkingCoverage::Add},       // the new direction
        {0.2f, 12.5f, &on, WorkingCoverage::Add},       // 0.2 m off the line
        {0.2f, 13.5f, &on, WorkingCoverage::Add},
        {0.2f, 14.5f, &leftOff, WorkingCoverage::Add},  // a section went off
    };
    WorkingCoverage coverage;
    for (const Step& s : steps)
        EXPECT_EQ(coverage.Decide(s.x, s.y, *s.sections), s.expected) << s.x << ", " << s.y;

    coverage.SetReversing(true);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(coverage.Decide(0.2f, 14.5f, on), WorkingCoverage::Add) << "reverse adds every point";
    coverage.SetReversing(false);
    EXPECT_EQ(coverage.Decide(0.2f, 14.5f, on), WorkingCoverage::Add) << "thinning starts again";
    EXPECT_EQ(coverage.Decide(0.2f, 14.5f, on), WorkingCoverage::Skip);
}

struct Coverage : ::testing::Test {
    Coverage()
    {
        rig.engine->Answer(ME_CMD_GET_FILL_PERCENTAGE, 0);
        points.Configure(2, 3000.0, 1, 7);
        rig.Send(points.Publish(kLat, kLon, 0.0f));
        rig.Requests();
        rig.journal.sent.clear();
        points.SetSections(true);
    }
    // n points in reverse, each one recorded.
    void Record(int n)
    {
        rig.task->GetCoverage().SetReversing(true);
        for (int i = 0; i < n; ++i)
            rig.Send(points.Publish(kLat + ++step * kStep, kLon, 0.0f));
    }
    std::size_t PointsSent() { return Only(rig.Requests(), ME_CMD_ADD_POINT).size(); }
    // A point on a field (its id's last byte) with the equipment reference
    // given, after what was sent so far is put aside.
    void MoveTo(std::uint8_t field, std::int32_t revision)
    {
        rig.Requests();
        rig.journal.sent.clear();
        points.Configure(2, 3000.0, field, revision);
        rig.Send(points.Publish(kLat, kLon, 0.0f));
    }
    // One store of the field left and then one load of the field taken up,
    // and the layer's status to section control and the user interface.
    void ExpectStoredAndLoaded(std::uint8_t from, std::uint8_t to);
    std::vector<std::uint32_t> UiMessages()
    {
        std::vector<std::uint32_t> out;
        for (const auto& s : rig.journal.sent)
            if (s.to == "UIKX3Task")
                out.push_back(s.type);
        rig.journal.sent.clear();
        return out;
    }

    Rig rig;
    PointPublisher points;
    int step = 0;
};

TEST_F(Coverage, TheHundredthPointChecksTheFillAndAFullLayerStopsRecording)
{
    rig.engine->Answer(ME_CMD_GET_FILL_PERCENTAGE, 95);
    Record(99);
    EXPECT_TRUE(UiMessages().empty()) << "no check before the hundredth point";
    Record(1);
    EXPECT_EQ(UiMessages(), std::vector<std::uint32_t>{MT_COVERAGE_LAYER_NEARLY_FULL});
    Record(100);
    EXPECT_TRUE(UiMessages().empty()) << "warned once";

    rig.engine->Answer(ME_CMD_GET_FILL_PERCENTAGE, 99);
    Record(100);
    EXPECT_EQ(UiMessages(), std::vector<std::uint32_t>{MT_COVERAGE_LAYER_FULL});
    EXPECT_EQ(rig.task->GetCoverage().GetFillState(), CoverageLayerManager::FillFull);
    rig.Requests();
    Record(5);
    const auto closing = rig.Requests();
    EXPECT_EQ(Only(closing, ME_CMD_ADD_POINT).size(), 2u) << "only the point that ends the pass";
    EXPECT_EQ(Only(closing, ME_CMD_END_LINE).size(), 1u);

    // Clearing empties the layer: recording goes on at once.
    rig.engine->Answer(ME_CMD_GET_FILL_PERCENTAGE, 0);
    rig.Send(Message(MT_MAPPING_CLEAR_DATA, 24, 20, std::uint32_t{0}));
    EXPECT_EQ(rig.task->GetCoverage().GetFillState(), CoverageLayerManager::FillNormal);
    rig.Requests();
    Record(3);
    EXPECT_EQ(PointsSent(), 3u * 2u) << "one request per section value";
}

TEST_F(Coverage, AFieldChangeStoresTheOldFieldAndLoadsTheNew)
{
    Record(3);
    MoveTo(2, 8);
    ExpectStoredAndLoaded(1, 2);
}

// The operator's field quick change leaves the equipment as it was.
TEST_F(Coverage, AnotherFieldWithTheSameEquipmentStoresTheOldFieldAndLoadsTheNew)
{
    Record(3);
    MoveTo(2, 7);
    ExpectStoredAndLoaded(1, 2);
    // And back: the point sprayed on the second field is stored with it, not
    // with the first.
    MoveTo(1, 7);
    ExpectStoredAndLoaded(2, 1);
}

void Coverage::ExpectStoredAndLoaded(std::uint8_t from, std::uint8_t to)
{
    const auto sent = rig.Requests();
    std::vector<std::uint32_t> order;
    for (const auto& r : sent)
        if (r.command == ME_CMD_STORE_LAYER || r.command == ME_CMD_LOAD_LAYER)
            order.push_back(r.command);
    ASSERT_EQ(order, (std::vector<std::uint32_t>{ME_CMD_STORE_LAYER, ME_CMD_LOAD_LAYER}));
    char field[65];
    Only(sent, ME_CMD_STORE_LAYER)[0].Text(80, 64, field);
    EXPECT_EQ(field, FieldText(from));
    Only(sent, ME_CMD_LOAD_LAYER)[0].Text(80, 64, field);
    EXPECT_EQ(field, FieldText(to));
    Only(sent, ME_CMD_LOAD_LAYER)[0].Text(16, 64, field);
    EXPECT_EQ(field, FieldText(0));
    // Body byte 0 tells section control the layer is in.
    const std::vector<Journal::Sent> status{{"FdBSCQ", MT_OSM_LAYER_STATUS, 1}, {"UIKX3Task", MT_OSM_LAYER_STATUS, 1}};
    EXPECT_EQ(rig.journal.sent, status);
}

TEST_F(Coverage, ClearRequestsDeleteOnlyWhatTheyName)
{
    struct Case {
        const char* name;
        Bytes message;
        std::string field;  // empty: nothing deleted
    };
    Bytes unterminated = Message(MT_MAPPING_CLEAR_SPECIFIC_DATA, 64, 24, std::uint8_t{'.'});
    std::memset(unterminated.data() + 24, '.', 40);
    Bytes specific = Message(MT_MAPPING_CLEAR_SPECIFIC_DATA, 64, 24, std::uint8_t{0});
    const char* text = "{0A1B2C3D-0000-0000-0000-00000000002A}";
    std::memcpy(specific.data() + 24, text, std::strlen(text));
    const Case cases[] = {
        {"selector 0: the current field", Message(MT_MAPPING_CLEAR_DATA, 24, 20, std::uint32_t{0}),
         FieldText(1)},
        {"selector 1: everything", Message(MT_MAPPING_CLEAR_DATA, 24, 20, std::uint32_t{1}), "*"},
        {"selector 2: nothing", Message(MT_MAPPING_CLEAR_DATA, 24, 20, std::uint32_t{2}), ""},
        {"a field's id", specific, "0a1b2c3d-0000-0000-0000-00000000002a"},
        {"40 bytes of no id, no terminator", unterminated, ""},
        {"a path instead of an id", [] {
             Bytes m = Message(MT_MAPPING_CLEAR_SPECIFIC_DATA, 64, 24, std::uint8_t{0});
             std::memcpy(m.data() + 24, "../../sys", 9);
             return m;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.Send(c.message);
        const auto deleted = Only(rig.Requests(), ME_CMD_DELETE_ALL_STORED_LAYERS);
        if (c.field.empty()) {
            EXPECT_TRUE(deleted.empty());
            continue;
        }
        ASSERT_EQ(deleted.size(), 1u);
        char field[65];
        deleted[0].Text(80, 64, field);
        EXPECT_STRCASEEQ(field, c.field.c_str());
    }
}

TEST(CoverageSections, SeventeenSectionsGiveNoPoints)
{
    Rig rig;
    PointPublisher points;
    points.Configure(17, 500.0, 1, 3);
    points.SetSections(true);
    rig.task->GetCoverage().SetReversing(true);
    for (int i = 0; i < 3; ++i)
        rig.Send(points.Publish(kLat + i * kStep, kLon, 0.0f));
    const auto sent = rig.Requests();
    EXPECT_TRUE(Only(sent, ME_CMD_ADD_POINT).empty());
    const auto sections = Only(sent, ME_CMD_CHANGE_SECTIONS);
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(rig.task->GetCoverage().GetSectionCount(), 17u);
}

TEST(CoverageSections, EdgesRunFromTheImplementsLeftEdge)
{
    Rig rig;
    PointPublisher points;
    points.Configure(3, 2500.0, 1, 3);
    rig.Send(points.Publish(kLat, kLon, 0.0f));
    const MEPSectionOffset* edges = rig.task->GetCoverage().GetSectionEdges();
    const float expected[3][2] = {{0.0f, 2.5f}, {2.5f, 5.0f}, {5.0f, 7.5f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(edges[i].left, expected[i][0]);
        EXPECT_FLOAT_EQ(edges[i].right, expected[i][1]);
    }
}

// ---- Machine icon ----


TEST(MachineIcon, IconTypesFollowTheMachineKind)
{
    struct Case {
        std::int32_t kind;
        bool nonSteeringAxle;
        std::uint32_t type;
        bool rowUnit;
    };
    const Case cases[] = {{1, true, 1, false}, {1, false, 0, false}, {2, true, 0, false}, {3, false, 2, false},
                          {4, false, 2, false}, {5, false, 2, false}, {6, false, 2, false}, {7, false, 0, false},
                          {10, false, 3, true}, {0, false, 0, false}};
    for (const Case& c : cases) {
        bool rowUnit = !c.rowUnit;
        EXPECT_EQ(MSMachineIcon::VehicleIconType(c.kind, c.nonSteeringAxle, rowUnit), c.type) << c.kind;
        EXPECT_EQ(rowUnit, c.rowUnit) << c.kind;
    }
}

TEST(MachineIcon, OffsetsPlaceTheVehicleFromTheHitch)
{
    struct Case {
        double foreAft, length, hitch;
        bool negative, selfPropelled;
        double along;
    };
    const Case cases[] = {
        {1.0, 2.0, 0.5, false, false, 2.5},   // behind: v + L - hitch
        {1.0, 2.0, 0.5, true, false, -3.5},   // negative direction: -v - L - hitch
        {0.0, 2.0, 0.5, false, true, -2.5},   // self-propelled at 0: in front
        {1.0, 2.0, 0.5, false, true, 2.5},    // self-propelled, offset set: behind
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MSMachineIcon::AlongOffset(c.foreAft, c.length, c.hitch, c.negative, c.selfPropelled), c.along);
    EXPECT_DOUBLE_EQ(MSMachineIcon::AcrossOffset(1.0, false, 0.25, true), 0.75);
    EXPECT_DOUBLE_EQ(MSMachineIcon::AcrossOffset(1.0, true, 0.25, true), -1.25);
}

TEST(MachineIcon, TheImplementWidthSizesTheIconsButNotTheArrow)
{
    Rig rig;
    rig.Send(Message(MT_IMPLEMENT_WIDTH, 32, 24, 15000.0));
    const auto sizes = Only(rig.Requests(), ME_CMD_SET_MOVING_ICON_SIZE);
    ASSERT_EQ(sizes.size(), 3u);
    // Implement, triangle (width / 15), arrow.
    const float expected[3][2] = {{15.0f, 0.5f}, {1.0f, 1.0f}, {1.0f, 10.0f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(sizes[i].F32(40), expected[i][0]) << i;
        EXPECT_FLOAT_EQ(sizes[i].F32(44), expected[i][1]) << i;
    }
    EXPECT_DOUBLE_EQ(rig.task->GetMachineIcon().GetImplementWidth(), 15.0);
}

TEST(MachineIcon, APointMovesTheVehicleAndGuidanceIcons)
{
    Rig rig;
    PointPublisher points;
    points.Configure(1, 3000.0, 1, 3);
    rig.Send(points.Publish(kLat, kLon, 90.0f));
    const auto moves = Only(rig.Requests(), ME_CMD_MOVE_MOVING_ICON);
    EXPECT_EQ(moves.size(), 4u) << "triangle, arrow, vehicle, implement";
    MovingIconLayer* vehicle = rig.task->GetMachineIcon().GetVehicleLayer();
    ASSERT_NE(vehicle, nullptr);
    // Heading east: the icon's heading is 0 radians.
    EXPECT_NEAR(vehicle->GetIconHeading(rig.task->GetMachineIcon().GetVehicleIcon()), 0.0, 1e-6);
}

}  // namespace
