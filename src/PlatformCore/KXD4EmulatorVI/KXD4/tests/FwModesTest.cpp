#include "ControllerFixture.hpp"

#include "KXD4/FwModes.hpp"
#include "KXD4/IO_NRV.hpp"

#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t kClient = 0x90;
constexpr std::uint8_t kOther = 0x91;

using Bytes = std::vector<std::uint8_t>;

// A controller registered on the display, which is in RUN on run page 1.
class ModesTest : public ControllerFixture {
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        ModesResetAll();
        Register(kClient, "Sprayer");
        Register(kOther, "Seeder");
        Fw().mode = Fw().modeRequest = Fw().modePrevious = 3;
        Sent();
    }
    // One pass as the main loop runs it: the mode takeover, then the handler.
    static void Pass(char key = 0)
    {
        FwState& fw = Fw();
        fw.modePrevious = fw.mode;
        fw.mode = fw.modeRequest;
        fw.keyIndex = key == 0 ? fw.postedKey : KeyIndexOf(key);
        fw.postedKey = 0;
        if (fw.mode == 3)
            RunModeStep();
        else if (fw.mode == 4)
            ClientPageModeStep();
        ++NRV().frameCounter;
    }
    static void Own(char ownerKey = 'B')
    {
        Send(1, kClient, {0x06, 0, static_cast<std::uint8_t>(ownerKey), 1});
        const auto answers = SentWith(0x05);
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_EQ(answers[0].data, (Bytes{0x05, 0}));
        ASSERT_EQ(Nodes().pageOwner, kClient);
    }
    // What the display sent to the client: (first data bytes), by frame.
    static std::vector<Bytes> ToClient()
    {
        std::vector<Bytes> out;
        for (const Frame& frame : Sent()) {
            EXPECT_EQ(frame.priority, 5);
            if (frame.destination == kClient && frame.pduFormat == 0xEF)
                out.push_back(frame.data);
        }
        return out;
    }
};

TEST_F(ModesTest, WithAnOwnerInRunKeysAreForwardedOrIgnoredByKind)
{
    Own('B');
    Areas().routing[0][2] = kClient;
    struct Case {
        char key;
        std::vector<Bytes> sent;
    };
    const Case cases[] = {
        {'5', {{0x03, '5'}}},
        {'.', {{0x03, '.'}}},
        {'X', {{0x03, 'X'}}},
        // The owner's registered key goes to it without a release request.
        {'B', {{0x03, 'B'}}},
        {'G', {}},
        // A row routed to nobody.
        {'A', {}},
    };
    for (const Case& c : cases) {
        Pass(c.key);
        EXPECT_EQ(ToClient(), c.sent) << c.key;
        EXPECT_EQ(Nodes().pageOwner, kClient);
        EXPECT_EQ(Fw().modeRequest, 3);
    }
}

TEST_F(ModesTest, ASilentOwnerLosesTheScreenAfterThirtyTwoFramesAndTheKeyThenActs)
{
    Own();
    Pass('S');
    EXPECT_EQ(ToClient(), (std::vector<Bytes>{{0x05, 2}}));
    for (unsigned frame = 1; frame < kReleaseFrames; ++frame) {
        Pass('5');
        ASSERT_TRUE(ToClient().empty()) << frame;
        ASSERT_EQ(Nodes().pageOwner, kClient);
    }
    Pass();
    EXPECT_EQ(ToClient(), (std::vector<Bytes>{{0x05, 3}}));
    EXPECT_EQ(Nodes().pageOwner, kNoAddress);
    EXPECT_EQ(Fw().mode, 3);
    Pass();
    EXPECT_EQ(Fw().mode, 2);
}

TEST_F(ModesTest, TheOwnersAnswerDecidesAtOnce)
{
    // Refused: the owner keeps the screen, the key is dropped and keys are
    // forwarded again.
    Own();
    Pass('I');
    EXPECT_EQ(ToClient(), (std::vector<Bytes>{{0x05, 2}}));
    Send(1, kClient, {0x06, 2});
    Pass();
    Pass('7');
    EXPECT_EQ(ToClient(), (std::vector<Bytes>{{0x03, '7'}}));
    EXPECT_EQ(Nodes().pageOwner, kClient);
    EXPECT_EQ(Fw().modeRequest, 3);

    // Released: the display takes the screen and acts on the key.
    Pass('R');
    Send(1, kClient, {0x06, 1});
    Pass();
    EXPECT_EQ(ToClient(), (std::vector<Bytes>{{0x05, 2}, {0x05, 3}}));
    EXPECT_EQ(Nodes().pageOwner, kNoAddress);
    EXPECT_EQ(Nodes().runPage, 1);

    // An unsolicited release also ends the ownership.
    Own();
    Send(1, kClient, {0x06, 1});
    Pass();
    EXPECT_EQ(ToClient(), (std::vector<Bytes>{{0x05, 3}}));
    EXPECT_EQ(Nodes().pageOwner, kNoAddress);
}

TEST_F(ModesTest, WithoutAnOwnerPageAlternatesTheRunPagesAndSoftKeysFollowTheirRouting)
{
    for (std::uint8_t expected : {0x22, 0x21, 0x22}) {
        Pass('P');
        const auto status = SentWith(0x04);
        ASSERT_EQ(status.size(), 1u);
        EXPECT_EQ(status[0].pduFormat, 0xFF);
        EXPECT_EQ(status[0].destination, 0xFF);
        EXPECT_EQ(status[0].data, (Bytes{0x04, 0, expected}));
        EXPECT_EQ(NRVShownOffset(), HalPageOffset(expected - 0x20u));
    }
    EXPECT_EQ(NRV().soundPattern, 4);
    // On run page 2 now: row 3 of that page belongs to the client.
    Areas().routing[1][3] = kClient;
    Areas().routing[0][3] = kOther;
    Pass('C');
    EXPECT_EQ(ToClient(), (std::vector<Bytes>{{0x03, 'C'}}));
    Pass('D');
    EXPECT_TRUE(ToClient().empty());
    Pass('S');
    EXPECT_EQ(Fw().modeRequest, 2);
}

TEST_F(ModesTest, PageRequestsAreGrantedOnlyInRunOnTheShownRunPageToOneOwner)
{
    struct Case {
        const char* what;
        std::uint8_t mode;
        std::uint8_t sender;
        Bytes request;
        std::uint8_t answer;
        std::uint8_t owner;
    };
    const Case cases[] = {
        {"in setup", 2, kClient, {0x06, 0, 'B', 1}, 1, kNoAddress},
        {"for run page 2", 3, kClient, {0x06, 0, 'B', 2}, 1, kNoAddress},
        {"granted", 3, kClient, {0x06, 0, 'B', 1}, 0, kClient},
        {"again with the same key", 3, kClient, {0x06, 0, 'B', 1}, 0, kClient},
        {"again with another key", 3, kClient, {0x06, 0, 'C', 1}, 1, kClient},
        {"by another client", 3, kOther, {0x06, 0, 'B', 1}, 1, kClient},
    };
    for (const Case& c : cases) {
        Fw().mode = c.mode;
        Send(1, c.sender, c.request);
        const auto answers = SentWith(0x05);
        ASSERT_EQ(answers.size(), 1u) << c.what;
        EXPECT_EQ(answers[0].destination, c.sender) << c.what;
        EXPECT_EQ(answers[0].data, (Bytes{0x05, c.answer})) << c.what;
        EXPECT_EQ(Nodes().pageOwner, c.owner) << c.what;
    }
    Send(1, kClient, {0x06, 5});
    EXPECT_TRUE(HasAlarm(22));
    EXPECT_TRUE(SentWith(0x05).empty());
}

TEST_F(ModesTest, ABusKeyBecomesTheKeyOfTheNextPass)
{
    Send(1, kClient, {0x03, '9'});
    EXPECT_EQ(Fw().postedKey, 23);
    Send(1, kClient, {0x03, 'Z'});
    EXPECT_EQ(Fw().postedKey, 0);
    Send(1, kClient, {0x03, 'I'});
    Pass();
    Pass();
    EXPECT_EQ(Fw().mode, 1);
}

TEST_F(ModesTest, AClientPageForwardsKeysAndEndsWithItsEndNotice)
{
    Own();
    Fw().modeRequest = 4;
    Pass();
    EXPECT_EQ(ToClient(), (std::vector<Bytes>{{0x04, 8, 0}}));
    EXPECT_EQ(NRVShownOffset(), HalPageOffset(8));
    Pass('A');
    Pass('9');
    EXPECT_EQ(ToClient(), (std::vector<Bytes>{{0x03, 'A'}, {0x03, '9'}}));

    // An end notice from somebody else returns to RUN but keeps the owner.
    Send(1, kOther, {0x07, 0});
    Pass();
    EXPECT_EQ(Fw().modeRequest, 3);
    EXPECT_EQ(Nodes().pageOwner, kClient);
    Fw().modeRequest = 4;
    Pass();
    Pass();
    ToClient();
    Send(1, kClient, {0x07, 1});
    Pass();
    EXPECT_EQ(Fw().modeRequest, 4);
    Send(1, kClient, {0x07, 0});
    Pass();
    EXPECT_EQ(Fw().modeRequest, 3);
    EXPECT_EQ(Nodes().pageOwner, kNoAddress);
}

TEST_F(ModesTest, OnAClientPageAModeKeyAsksForReleaseAndThenSwitchesMode)
{
    Own();
    Fw().modeRequest = 4;
    Pass();
    ToClient();
    Pass('S');
    EXPECT_EQ(ToClient(), (std::vector<Bytes>{{0x05, 2}}));
    for (unsigned frame = 1; frame < kReleaseFrames; ++frame)
        Pass();
    EXPECT_EQ(Fw().modeRequest, 4);
    Pass();
    EXPECT_EQ(ToClient(), (std::vector<Bytes>{{0x05, 3}}));
    EXPECT_EQ(Fw().modeRequest, 2);
    EXPECT_EQ(Nodes().pageOwner, kNoAddress);
}

TEST_F(ModesTest, AnOwnerThatLeavesTakesItsHandshakeAlong)
{
    Own();
    Pass('S');
    ToClient();
    SoftkeyReleaseAll(kClient);
    EXPECT_EQ(Nodes().pageOwner, kNoAddress);
    Pass('P');
    EXPECT_EQ(Nodes().runPage, 2);
}

TEST_F(ModesTest, SetupPageReadyAndModeRequestsFollowTheirConditions)
{
    Fw().mode = 2;
    Fw().setupState = 3;
    Nodes().pageOwner = kClient;
    Send(1, kOther, {0x33, 1});
    EXPECT_TRUE(HasAlarm(1));
    EXPECT_EQ(Fw().setupState, 3);
    Send(1, kClient, {0x33, 1});
    EXPECT_EQ(Fw().setupState, 5);
    EXPECT_EQ(Modes().setupContinuation, 3);

    Send(1, kClient, {0x04, 12});
    EXPECT_EQ(Fw().modeRequest, 3);
    Fw().mode = 4;
    Send(1, kClient, {0x04, 13});
    EXPECT_EQ(Fw().modeRequest, 1);
    Send(1, kOther, {0x04, 12});
    EXPECT_EQ(Fw().modeRequest, 2);
    EXPECT_EQ(Modes().listRequester, kOther);
}

} // namespace
