#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Controls/KXSwathControlIndicator.hpp"
#include "FieldTestSupport.hpp"
#include "RecordedTerminal.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTOutputShapes.hpp"
#include "VTObjects/VTOutputString.hpp"

// Each test's fresh terminal starts the id counter again at 30001,
// and the widgets take their ids in the order they are built: the planter's
// 16 labels, the string variable pool's first batch of 100 (the planter's
// texts are its first 16), the planter's shapes, then the sprayer's labels
// and shapes and the air cart's 24 cells and 8 bottom rectangles.

namespace {

using namespace uisupport_test;
using Widget = KXSwathControlIndicator::Widget;

constexpr std::uint16_t kPlanterLabels = 30001;
constexpr std::uint16_t kPlanterTexts = 30017;
constexpr std::uint16_t kPlanterShapes = 30117;
constexpr std::uint16_t kSprayerLabels = 30133;
constexpr std::uint16_t kSprayerShapes = 30149;
constexpr std::uint16_t kCells = 30165;
constexpr std::uint16_t kBottoms = 30189;

const Bytes kEndOfPool = {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct Record {
    std::uint16_t id;
    std::uint8_t type;
    Bytes bytes;
};

// The records of a transfer, split by their type's layout.
std::vector<Record> Split(const Bytes& transfer)
{
    std::vector<Record> records;
    std::size_t at = 1;
    while (at + 3 <= transfer.size()) {
        const std::uint8_t type = transfer[at + 2];
        std::size_t size = 0;
        switch (type) {
        case 3:
            size = 10 + 6 * std::size_t(transfer[at + 8]);
            break;
        case 11:
            size = 17;
            break;
        case 14:
            size = 13;
            break;
        case 16:
            size = 14 + 4 * std::size_t(transfer[at + 12]);
            break;
        default:
            ADD_FAILURE() << "record of type " << int(type);
            return records;
        }
        records.push_back(
            {std::uint16_t(transfer[at] | transfer[at + 1] << 8), type,
             Bytes(transfer.begin() + long(at), transfer.begin() + long(std::min(at + size, transfer.size())))});
        at += size;
    }
    EXPECT_EQ(at, transfer.size());
    return records;
}

std::uint16_t U16At(const Bytes& bytes, std::size_t at) { return std::uint16_t(bytes[at] | bytes[at + 1] << 8); }

struct Placed {
    std::uint16_t id;
    std::int16_t x, y;
    bool operator==(const Placed&) const = default;
};
std::vector<Placed> Children(const Record& container)
{
    std::vector<Placed> children;
    for (std::size_t i = 10; i + 6 <= container.bytes.size(); i += 6)
        children.push_back({U16At(container.bytes, i), std::int16_t(U16At(container.bytes, i + 2)),
                            std::int16_t(U16At(container.bytes, i + 4))});
    return children;
}

class SectionIndicator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.Ready());
        indicator = std::make_unique<KXSwathControlIndicator>();
        created = terminal.Sent();
    }

    // The records of the one transfer the last step sent, checked to be
    // followed by End of Object Pool, and parsed by the terminal's own
    // parser as its pool takes them.
    std::vector<Record> Transferred(std::vector<Bytes>& sent)
    {
        std::size_t announced = 0;
        const Bytes transfer = Reassemble(sent, announced);
        EXPECT_EQ(announced, transfer.size());
        const auto end = std::find(sent.begin(), sent.end(), kEndOfPool);
        EXPECT_NE(end, sent.end());
        if (end != sent.end())
            sent.erase(sent.begin(), end + 1);
        if (transfer.size() > 1) {
            EXPECT_EQ(parsed.ParseObjects(transfer.data() + 1, std::uint32_t(transfer.size() - 1)), 0u);
        }
        return Split(transfer);
    }

    RecordedTerminal terminal;
    std::unique_ptr<KXSwathControlIndicator> indicator;
    std::vector<Bytes> created;
    VTObjectPool parsed{3};
};

TEST_F(SectionIndicator, OneSprayerSectionIsOneLabelOneTriangleAndTheContainer)
{
    ASSERT_TRUE(indicator->SelectSprayer(1));
    std::vector<Bytes> sent = terminal.Sent();
    const std::vector<Record> records = Transferred(sent);
    ASSERT_EQ(records.size(), 3u);
    // The centre's label across the whole row, the triangle pointing up.
    EXPECT_EQ(records[0].bytes, (Bytes{0xB5, 0x75, 11, 0x44, 0x01, 16, 0, 0, 0xCF, 0x10, 1, 0x13, 0x06, 1, 0, 0, 0}));
    EXPECT_EQ(records[1].bytes, (Bytes{0xC5, 0x75, 16, 0x44, 0x01, 40,   0,    0xFF, 0xFF, 0xFF, 0xFF, 0,  3,
                                       0,    162,  0,  0,    0,    0x43, 0x01, 39,   0,    0,    0,    39, 0}));
    EXPECT_EQ(records[2].bytes,
              (Bytes{0x97, 0x10, 3, 0x6A, 0x01, 68, 0, 0, 2, 0, 0xB5, 0x75, 2, 0, 3, 0, 0xC5, 0x75, 2, 0, 25, 0}));
    // The terminal read them as the objects they are.
    const auto* triangle = dynamic_cast<const VTPolygon*>(parsed.FindObject(kSprayerShapes));
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(triangle->GetWidth(), 324);
    EXPECT_EQ(triangle->GetPoints().size(), 3u);
    const auto* label = dynamic_cast<const VTOutputString*>(parsed.FindObject(kSprayerLabels));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetVariableReference(), 1555);
    ASSERT_NE(dynamic_cast<const VTContainer*>(parsed.FindObject(4247)), nullptr);
    // The off widget gives way; the row was defined shown.
    EXPECT_EQ(sent, (std::vector<Bytes>{ShowHide(2284, false)}));
}

TEST_F(SectionIndicator, SprayerRowsSpreadTheirSectionsAndLabelThemAroundTheCentre)
{
    struct Case {
        std::int32_t count;
        std::int32_t width;
        std::vector<std::uint16_t> labels;
        std::int16_t lastX;
    };
    const Case cases[] = {
        {16, 20, {4255, 4254, 4253, 4252, 4251, 1513, 1527, 1541, 1569, 1583, 1597, 4256, 4257, 4258, 4259, 4260}, 332},
        {4, 81, {1527, 1541, 1569, 1583}, 2 + 3 * (81 + 10)},
        {3, 108, {1541, 1555, 1569}, 2 + 2 * (108 + 15)},
        {2, 162, {1541, 1569}, 2 + 162 + 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        ASSERT_TRUE(indicator->SelectSprayer(c.count));
        std::vector<Bytes> sent = terminal.Sent();
        std::vector<Record> records = Transferred(sent);
        ASSERT_FALSE(records.empty());
        const Record container = records.back();
        records.pop_back();
        EXPECT_EQ(container.bytes.size(), 10u + 12u * std::size_t(c.count));
        const std::vector<Placed> children = Children(container);
        ASSERT_EQ(children.size(), 2u * std::size_t(c.count));
        EXPECT_EQ(children[children.size() - 1].x, c.lastX);
        EXPECT_EQ(children[children.size() - 2].x, c.lastX);
        EXPECT_EQ(children.front(), (Placed{kSprayerLabels, 2, 3}));
        EXPECT_EQ(children[1], (Placed{kSprayerShapes, 2, 25}));
        std::vector<std::uint16_t> labels;
        for (const Record& r : records) {
            EXPECT_EQ(U16At(r.bytes, 3), c.width) << r.id;
            if (r.type == 11)
                labels.push_back(U16At(r.bytes, 11));
        }
        EXPECT_EQ(labels, c.labels);
    }
}

TEST_F(SectionIndicator, TheSameSprayerAgainResendsOnlyTheTrianglesAndTheContainer)
{
    ASSERT_TRUE(indicator->SelectSprayer(4));
    std::vector<Bytes> first = terminal.Sent();
    const std::vector<Record> before = Transferred(first);
    indicator->SetApplyingSections(0b0101);
    terminal.Sent();

    ASSERT_TRUE(indicator->SelectSprayer(4));
    std::vector<Bytes> sent = terminal.Sent();
    const std::vector<Record> again = Transferred(sent);
    std::vector<std::uint8_t> types;
    for (const Record& r : again)
        types.push_back(r.type);
    EXPECT_EQ(types, (std::vector<std::uint8_t>{16, 16, 16, 16, 3}));
    EXPECT_EQ(again.back().bytes, before.back().bytes);
    // Shown again as the current widget; the redefined triangles are dark.
    EXPECT_EQ(sent, (std::vector<Bytes>{ShowHide(4247, false), ShowHide(4247, true)}));
    indicator->SetApplyingSections(0b0001);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Attribute(kSprayerShapes, 4, 3769)}));
}

TEST_F(SectionIndicator, RefusedCountsLeaveTheDrawingAsItWas)
{
    ASSERT_TRUE(indicator->SelectSprayer(2));
    terminal.Sent();
    for (std::int32_t count : {0, 17, -1}) {
        EXPECT_FALSE(indicator->SelectSprayer(count)) << count;
        EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{ShowHide(4247, false), ShowHide(4247, true)})) << count;
    }
    indicator->SetApplyingSections(0xFFFF);
    EXPECT_EQ(terminal.Sent().size(), 2u);
}

TEST_F(SectionIndicator, ThePlanterLabelsEachSectionWithItsLastRow)
{
    const KXSwathControlIndicator::Edges edges = {8, 16, 24};
    ASSERT_TRUE(indicator->SelectPlanter(3, 24, edges));
    std::vector<Bytes> sent = terminal.Sent();
    const std::vector<Record> records = Transferred(sent);
    ASSERT_EQ(records.size(), 7u);
    // Bordered rectangles, defined dark, under labels showing the texts.
    EXPECT_EQ(records[1].bytes, (Bytes{0xA5, 0x75, 14, 0xFF, 0xFF, 108, 0, 40, 0, 0, 0xFF, 0xFF, 0}));
    EXPECT_EQ(U16At(records[0].bytes, 11), kPlanterTexts);
    EXPECT_EQ(U16At(records[4].bytes, 11), kPlanterTexts + 2);
    EXPECT_EQ(sent, (std::vector<Bytes>{StringValue(kPlanterTexts, "~8"), StringValue(kPlanterTexts + 1, "~16"),
                                        StringValue(kPlanterTexts + 2, "~24"), ShowHide(2284, false)}));
    EXPECT_EQ(indicator->GetPlanter().GetTotal(), 24);

    // Armed labels invert, applying rectangles fill and keep their border.
    indicator->SetArmedSections(0b010);
    indicator->SetApplyingSections(0b100);
    indicator->SetApplyingSections(0b100);
    EXPECT_EQ(terminal.Sent(),
              (std::vector<Bytes>{Attribute(kPlanterLabels + 1, 5, 0), Attribute(kPlanterLabels + 1, 4, 5865),
                                  Attribute(kPlanterShapes + 2, 5, 3769), Attribute(kPlanterShapes + 2, 4, 0)}));

    // The same rows again: no rectangle is redefined, the lit one goes dark
    // and the armed label, re-pointed at nothing new, stays as it was.
    ASSERT_TRUE(indicator->SelectPlanter(3, 24, edges));
    sent = terminal.Sent();
    // Put out while the rows are gone through, before the transfer.
    EXPECT_EQ(std::vector<Bytes>(sent.begin(), sent.begin() + 2),
              (std::vector<Bytes>{Attribute(kPlanterShapes + 2, 5, 0xFFFF), Attribute(kPlanterShapes + 2, 4, 0)}));
    std::vector<std::uint8_t> types;
    for (const Record& r : Transferred(sent))
        types.push_back(r.type);
    EXPECT_EQ(types, (std::vector<std::uint8_t>{3}));
}

TEST_F(SectionIndicator, APlanterLabelNeverOutgrowsItsSevenCharacters)
{
    const KXSwathControlIndicator::Edges edges = {65535, 0, 9999};
    ASSERT_TRUE(indicator->SelectPlanter(3, 65535, edges));
    std::vector<Bytes> sent = terminal.Sent();
    Transferred(sent);
    EXPECT_EQ(sent[0], StringValue(kPlanterTexts, "~65535"));
    EXPECT_EQ(sent[1], StringValue(kPlanterTexts + 1, "~0"));
    std::string text;
    ASSERT_TRUE(indicator->GetPlanter().GetLabelText(0).GetValue(text));
    EXPECT_LE(text.size(), KXPlanterControl::kMaxLabelLength);

    // Without a last edge the rows are drawn but keep their texts.
    EXPECT_FALSE(indicator->SelectPlanter(3, 0, edges));
    sent = terminal.Sent();
    Transferred(sent);
    EXPECT_EQ(indicator->GetPlanter().GetTotal(), 0);
    for (const Bytes& command : sent)
        EXPECT_NE(command[0], 0xB3);
}

TEST_F(SectionIndicator, AnAirCartDrawsATankGridAndABottomRow)
{
    ASSERT_TRUE(indicator->SelectAirCart(24, 3));
    std::vector<Bytes> sent = terminal.Sent();
    const std::vector<Record> records = Transferred(sent);
    ASSERT_EQ(records.size(), 33u);
    const Record& container = records.back();
    EXPECT_EQ(container.bytes.size(), 10u + 6u * 32u);
    EXPECT_EQ(U16At(container.bytes, 3), 333);
    EXPECT_EQ(U16At(container.bytes, 5), 60);
    // Built hidden, then shown as the current widget.
    EXPECT_EQ(container.bytes[7], 1);
    EXPECT_EQ(sent, (std::vector<Bytes>{ShowHide(2284, false), ShowHide(4250, true)}));
    const std::vector<Placed> children = Children(container);
    EXPECT_EQ(children[9], (Placed{std::uint16_t(kCells + 9), 3 + 1 * 41, 3 + 14}));
    EXPECT_EQ(children[24], (Placed{kBottoms, 3, 45}));
    // Cells bordered in the armed fill's place, bottoms without a border.
    EXPECT_EQ(records[0].bytes, (Bytes{0xD5, 0x75, 14, 0xFF, 0xFF, 39, 0, 12, 0, 0, 0xFF, 0xFF, 0}));
    EXPECT_EQ(records[24].bytes, (Bytes{0xED, 0x75, 14, 0xFF, 0xFF, 39, 0, 12, 0, 15, 0xFF, 0xFF, 0}));
    EXPECT_EQ(indicator->GetAirCart().GetSectionsPerTank(), 8);

    // Bit 9 is the second tank's second section; the bottom row lights the
    // section of any tank.
    indicator->SetArmedSections(1u << 9);
    indicator->SetApplyingSections(1u << 17);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Attribute(kCells + 9, 5, 2375), Attribute(kCells + 9, 4, 0),
                                                   Attribute(kBottoms + 1, 5, 3769), Attribute(kBottoms + 1, 4, 0)}));
}

TEST_F(SectionIndicator, AnAirCartOnOneTankOrTooManySectionsIsNotDrawn)
{
    ASSERT_TRUE(indicator->SelectAirCart(16, 2));
    std::vector<Bytes> sent = terminal.Sent();
    const std::vector<Record> records = Transferred(sent);
    ASSERT_EQ(records.size(), 25u);
    EXPECT_EQ(U16At(records[16].bytes, 7), 26);
    EXPECT_EQ(Children(records.back())[16].y, 3 + 28);

    // A refused grid stays hidden, even as the current widget shown again.
    EXPECT_FALSE(indicator->SelectAirCart(24, 1));
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{ShowHide(4250, false)}));
    EXPECT_FALSE(indicator->SelectAirCart(27, 3));
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{}));

    // Three tanks again: only the third tank's cells are new, the bottoms
    // change height.
    EXPECT_TRUE(indicator->SelectAirCart(24, 3));
    sent = terminal.Sent();
    EXPECT_EQ(Transferred(sent).size(), 8u + 8u + 1u);
    EXPECT_EQ(sent, (std::vector<Bytes>{ShowHide(4250, true)}));
    // Tank counts the cart cannot have change nothing.
    EXPECT_TRUE(indicator->SelectAirCart(24, 4));
    EXPECT_TRUE(indicator->SelectAirCart(24, 0));
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{ShowHide(4250, false), ShowHide(4250, true), ShowHide(4250, false),
                                                   ShowHide(4250, true)}));
}

TEST_F(SectionIndicator, TheSpreaderRedrawsOnlyTheZoneThatChanged)
{
    struct Case {
        std::int32_t count;
        std::uint32_t armed;
        std::vector<Bytes> drawn;
    };
    const Bytes zone1On = Attribute(7025, 5, 2375), zone1Font = Attribute(1649, 4, 1963);
    const Bytes zone2On = Attribute(6831, 5, 2375), zone2Font = Attribute(1643, 4, 1963);
    const Bytes zone4On = Attribute(7026, 5, 2375), zone4Font = Attribute(1655, 4, 1963);
    const Case cases[] = {
        {2, 0b110, {zone4On, zone4Font}},
        {2, 0b001, {zone1On, zone1Font}},
        {1, 0b100, {zone1On, zone1Font, zone2On, zone2Font, zone4On, zone4Font}},
        {3, 0b111, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        indicator->SelectOff();
        EXPECT_EQ(indicator->SelectSpreader(c.count), c.count <= 2);
        terminal.Sent();
        indicator->SetArmedSections(c.armed);
        EXPECT_EQ(terminal.Sent(), c.drawn);
        indicator->SetArmedSections(0);
        terminal.Sent();
    }

    // Two sections show both halves; applying shows the bar once.
    indicator->SelectOff();
    terminal.Sent();
    indicator->SelectSpreader(2);
    indicator->SetApplyingSections(3);
    indicator->SetApplyingSections(1);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{ShowHide(1640, false), ShowHide(1646, true), ShowHide(1652, true),
                                                   ShowHide(2284, false), ShowHide(4249, true), ShowHide(1658, true)}));
}

TEST_F(SectionIndicator, TheOffWidgetShowsItsCaptionFromTheStart)
{
    // The containers hidden, the caption shown and pointed at its text, the
    // string variable pool's first batch.
    EXPECT_NE(std::find(created.begin(), created.end(), ShowHide(2284, true)), created.end());
    EXPECT_NE(std::find(created.begin(), created.end(), Attribute(2415, 6, 2417)), created.end());
    EXPECT_NE(std::find(created.begin(), created.end(), ShowHide(4247, false)), created.end());
    EXPECT_NE(std::find(created.begin(), created.end(), ShowHide(4248, false)), created.end());
    EXPECT_TRUE(indicator->SelectOff());
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{ShowHide(2284, false), ShowHide(2284, true)}));
    indicator->SelectSprayer(2);
    terminal.Sent();
    EXPECT_TRUE(indicator->SelectWidget(9, 0, 0, nullptr));
    EXPECT_EQ(indicator->GetCurrentWidget(), Widget::Off);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{ShowHide(4247, false), ShowHide(2284, true)}));
}

}  // namespace
