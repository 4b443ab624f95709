// The rows the stack keeps for nodes heard on a bus: one per NAME, and one
// row per address, whatever order the claims come in.

#include <map>
#include <string>

#include "IsoTestFixture.hpp"

namespace {

constexpr std::uint8_t OUR_ADDRESS = 0xF5;
constexpr std::uint8_t NONE = ISO_NULL_ADDRESS;

}  // namespace

class NameTable : public IsoStackTest {
protected:
    void SetUp() override
    {
        IsoStackTest::SetUp();
        const ISO_NAME ours = MakeName(0x1);
        // The stack records claims for the buses its own nodes are on.
        ourNode = AddClaimedNode(OUR_ADDRESS, ours);
    }
    void Claim(std::uint8_t address, const ISO_NAME& name)
    {
        peer.Send(ClaimId(address), std::span<const std::uint8_t>(name.bytes, 8));
    }
    std::uint8_t RowOf(const ISO_NAME& name)
    {
        const ISO_NAME all = ISONameFromU64(~std::uint64_t{0});
        return stack->FindNodeByNAME(&name, &all, 0, ISO_MAX_INTERNAL_NODES);
    }
    std::uint8_t ourNode = ISO_NO_NODE;
    VirtualCanPeer peer{0, net};
};

// Each case is a sequence of claims heard from the bus, then where every NAME
// stands and who answers at every address. The claim that came last for an
// address holds it; a NAME keeps its row (its handle) wherever it goes.
TEST_F(NameTable, LastClaimForAnAddressHoldsItAndEveryNameKeepsItsRow)
{
    struct Step {
        std::uint8_t address;
        char name;
    };
    struct Case {
        const char* what;
        std::vector<Step> claims;
        std::map<char, std::uint8_t> addressOf;   // NONE: the NAME's row has no address
        std::map<std::uint8_t, char> holderOf;   // '-': nobody answers there
    };
    const Case cases[] = {
        {"Y takes X's address", {{0x80, 'X'}, {0x80, 'Y'}}, {{'X', NONE}, {'Y', 0x80}}, {{0x80, 'Y'}}},
        {"X defends, Y gives up",
         {{0x80, 'X'}, {0x80, 'Y'}, {0x80, 'X'}, {NONE, 'Y'}},
         {{'X', 0x80}, {'Y', NONE}},
         {{0x80, 'X'}}},
        {"X moves away, Y takes the old address",
         {{0x80, 'X'}, {0x81, 'X'}, {0x80, 'Y'}},
         {{'X', 0x81}, {'Y', 0x80}},
         {{0x80, 'Y'}, {0x81, 'X'}}},
        {"two nodes swap addresses",
         {{0x80, 'X'}, {0x81, 'Y'}, {0x81, 'X'}, {0x80, 'Y'}},
         {{'X', 0x81}, {'Y', 0x80}},
         {{0x80, 'Y'}, {0x81, 'X'}}},
        {"X returns at another address",
         {{0x80, 'X'}, {0x80, 'Y'}, {0x82, 'X'}},
         {{'X', 0x82}, {'Y', 0x80}},
         {{0x80, 'Y'}, {0x82, 'X'}}},
        {"three in a row at one address",
         {{0x80, 'X'}, {0x80, 'Y'}, {0x80, 'Z'}},
         {{'X', NONE}, {'Y', NONE}, {'Z', 0x80}},
         {{0x80, 'Z'}}},
        {"X cannot claim", {{0x80, 'X'}, {NONE, 'X'}}, {{'X', NONE}}, {{0x80, '-'}}},
        {"a claim for our address that loses leaves nobody there but us",
         {{0x80, 'Y'}, {OUR_ADDRESS, 'Y'}},
         {{'Y', NONE}},
         {{0x80, '-'}}},
    };
    std::uint32_t identity = 0x1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stack->ClearExternalNodes();
        // Fresh NAMEs per case, all of lower priority than our node's.
        std::map<char, ISO_NAME> names;
        for (char n : {'X', 'Y', 'Z'})
            names[n] = MakeName(++identity, true, 140);
        std::map<char, std::uint8_t> firstRow;
        for (const Step& s : c.claims) {
            Claim(s.address, names[s.name]);
            Settle();
            if (!firstRow.count(s.name))
                firstRow[s.name] = RowOf(names[s.name]);
        }
        for (const auto& [n, address] : c.addressOf) {
            const std::uint8_t row = RowOf(names[n]);
            SCOPED_TRACE(std::string("NAME ") + n);
            if (row == ISO_NO_NODE) {
                EXPECT_EQ(address, NONE) << "a NAME with an address has a row";
                continue;
            }
            EXPECT_EQ(stack->GetNodeAddress(row), address);
            EXPECT_EQ(row, firstRow[n]) << "the NAME moved to another row";
        }
        for (const auto& [address, n] : c.holderOf) {
            SCOPED_TRACE(::testing::Message() << "address 0x" << std::hex << int(address));
            const std::uint8_t found = stack->FindNodeByAddress(address, 0, 0);
            if (n == '-') {
                EXPECT_TRUE(found == ISO_NO_NODE || found == ourNode);
                continue;
            }
            ASSERT_NE(found, ISO_NO_NODE);
            ISO_NAME name;
            ASSERT_EQ(stack->GetNAMEByAddress(address, 0, &name, 0), found);
            EXPECT_TRUE(ISONameEqual(name, names[n]));
            EXPECT_EQ(stack->FindNodeByAddress(address, 0, std::uint8_t(found + 1)), ISO_NO_NODE)
                << "a second row answers at the same address";
        }
        EXPECT_EQ(stack->FindNodeByAddress(NONE, 0, 0), ISO_NO_NODE) << "rows without an address are skipped";
        EXPECT_EQ(stack->GetNodeAddress(ourNode), OUR_ADDRESS);
    }
}

// Handing an address to another NAME tells the display's own nodes, as a node
// that appears or moves does.
TEST_F(NameTable, AddressChangingHandsIsReportedAsANewDevice)
{
    const ISO_NAME x = MakeName(0x2001, true, 140);
    const ISO_NAME y = MakeName(0x2002, true, 140);
    Claim(0x80, x);
    Settle();
    Rec().Reset();
    Claim(0x80, y);
    Settle();
    {
        std::lock_guard lock(Rec().m);
        ASSERT_EQ(Rec().claims.size(), 1u);
        EXPECT_EQ(Rec().claims[0], ISO_AC_NEW_DEVICE);
    }
    Rec().Reset();
    Claim(0x80, y);
    Settle();
    std::lock_guard lock(Rec().m);
    EXPECT_TRUE(Rec().claims.empty()) << "a repeated claim changes nothing";
}

// All 239 rows for the buses' nodes in use: a new NAME takes the first row
// that has no address and that no client has marked; with none, the claim is
// reported once and not recorded.
TEST_F(NameTable, FullTableReusesAnUnmarkedRowWithoutAddress)
{
    constexpr std::uint32_t EXTERNAL_ROWS = ISO_NODE_TABLE_SIZE - ISO_MAX_INTERNAL_NODES;
    std::vector<ISO_NAME> names;
    for (std::uint32_t i = 0; i < EXTERNAL_ROWS; ++i) {
        names.push_back(MakeName(0x3000 + i, true, 140));
        Claim(std::uint8_t(1 + i), names.back());
        if (i % 32 == 31)
            Settle();
    }
    Settle();
    ASSERT_EQ(stack->GetNumNodes(), ISO_NODE_TABLE_SIZE);
    ASSERT_EQ(stack->FindNodeByAddress(EXTERNAL_ROWS, 0, 0), RowOf(names.back()));

    testsupport::OutputCapture out;
    const ISO_NAME late = MakeName(0x4000, true, 140);
    const std::uint8_t lateAddress = 0xF0;
    Claim(lateAddress, late);
    Settle();
    Claim(lateAddress, late);
    Settle();
    EXPECT_EQ(RowOf(late), ISO_NO_NODE);
    EXPECT_EQ(out.Count("not recorded"), 1u) << out.Text();

    // Two nodes say they cannot claim; a client still holds the first one.
    const std::uint8_t held = RowOf(names[0]);
    const std::uint8_t free = RowOf(names[1]);
    ASSERT_EQ(stack->SetNodeFlags(held, 2, 1), 0u);
    Claim(NONE, names[0]);
    Claim(NONE, names[1]);
    Settle();
    ASSERT_EQ(stack->GetNodeAddress(held), NONE);
    ASSERT_EQ(stack->GetNodeAddress(free), NONE);

    Claim(lateAddress, late);
    Settle();
    EXPECT_EQ(RowOf(late), free) << "the unmarked row without an address is taken";
    EXPECT_EQ(stack->FindNodeByAddress(lateAddress, 0, 0), free);
    EXPECT_EQ(stack->GetNodeFlags(free), 0u);
    EXPECT_EQ(RowOf(names[1]), ISO_NO_NODE);
    ISO_NAME name;
    ASSERT_EQ(stack->GetNodeNAME(held, &name), 0u);
    EXPECT_TRUE(ISONameEqual(name, names[0])) << "the marked row was given away";

    // The next stranger finds no row: reported once, with its own NAME.
    out.Clear();
    const ISO_NAME later = MakeName(0x4001, true, 140);
    Claim(0xF1, later);
    Claim(0xF1, later);
    Settle();
    EXPECT_EQ(RowOf(later), ISO_NO_NODE);
    EXPECT_EQ(out.Count("not recorded"), 1u) << out.Text();
    EXPECT_NE(out.Text().find("from 0xf1"), std::string::npos) << out.Text();
}
