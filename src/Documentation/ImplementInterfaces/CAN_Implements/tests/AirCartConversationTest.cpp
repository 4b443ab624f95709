// The air cart master and both generations of cart against simulated
// controllers: the variant chooses the model, each model's requests and
// what it builds, the metered rate's hold, the no-prescription rates and the
// section states.
#include "BDC/BDC_ERID.hpp"
#include "CAN_Implements/CAN_AirCart_Master.hpp"
#include "CAN_Implements/CAN_AirCart_MultiSection.hpp"
#include "CAN_Implements/CAN_AirCart_SingleSection.hpp"
#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FamilyConversation.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

using testsupport::RateControllerPeer;
using Family = RateControllerPeer::Family;
using Payload = FamilyConversation::Payload;

// Gives each test a manager and, on request, a master with a simulated controller on the pipe.
// Tests either let the controller answer the master through Configure() or inject single frames
// with Receive().
class AirCart : public FamilyConversation {
protected:
    void SetUp() override
    {
        FamilyConversation::SetUp();
        m_manager = std::make_unique<ConversationManager>(m_implements);
    }
    void TearDown() override
    {
        // The timer callback holds a reference to the master, so it is dropped before anything is
        // torn down. The manager goes last because the master was built with a plain pointer to
        // it.
        m_onTimer = nullptr;
        FamilyConversation::TearDown();
        m_manager.reset();
    }
    CAN_AirCart_Master& MakeMaster()
    {
        auto& master = Make<CAN_AirCart_Master>(m_manager.get());
        // The manager's follow-up of a model's own time-out.
        m_onTimer = [&master](std::uint32_t id) { master.RemoveModel(id); };
        master.RestartConfiguration();
        return master;
    }
    // Master and cart: the master polls, the cart's model configures.
    CAN_AirCart& Configure(const RateControllerPeer::Options& options)
    {
        CAN_AirCart_Master& master = MakeMaster();
        // The controller joins after the master has restarted. One poll period then suffices for
        // the master's question, the choice of the model and the model's whole configuration.
        m_peer = &m_pipe->AddController(options);
        Run(CAN_AirCart_Master::POLL_PERIOD_MS);
        const std::size_t model = options.family == Family::AirCartMulti ? CAN_AirCart_Master::MULTI_SECTION
                                                                         : CAN_AirCart_Master::SINGLE_SECTION;
        // The model is returned whether or not it finished configuring, so callers assert
        // Configured before they rely on its meters.
        return master.GetModel(model);
    }
    // Builds a metered rate frame with the rate in three bytes, lowest first: 5000 is 0x001388 and
    // goes out as 0x88, 0x13, 0x00.
    static Payload MeterRate(std::uint8_t meter, std::uint32_t rate)
    {
        return {0x4F, 4, meter, static_cast<std::uint8_t>(rate), static_cast<std::uint8_t>(rate >> 8),
                static_cast<std::uint8_t>(rate >> 16), 0, 0};
    }

    std::unique_ptr<ConversationManager> m_manager;
    RateControllerPeer* m_peer = nullptr;
};

} // namespace

// The last byte of the machine information decides: 0 and 255 give the single section model, 2 the
// multi section one, and 1 gives none.
TEST_F(AirCart, TheVariantOfTheMachineInformationChoosesTheModel)
{
    struct Case {
        std::uint8_t variant;
        int model; // -1: none
        const char* logged;
    };
    const Case cases[] = {
        {0, CAN_AirCart_Master::SINGLE_SECTION, "CAN_AirCart_Master - Add Implement Type:7 Model:3 SW:0"},
        {255, CAN_AirCart_Master::SINGLE_SECTION, "CAN_AirCart_Master - Add Implement Type:7 Model:3 SW:255"},
        {2, CAN_AirCart_Master::MULTI_SECTION, "CAN_AirCart_Master - Add Implement Type:7 Model:3 SW:2"},
        {1, -1, "ERROR - CAN_AirCart_Master - HandleMachineInfo() - variant 1 is no air cart, ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Again();
        CAN_AirCart_Master& master = MakeMaster();
        Receive(0xC4, {0x4B, 1, 7, 3, 0x5A, 1, 0x07, c.variant});
        // The step advances for variant 1 too: the master takes the message as answered even when
        // it adds no model.
        EXPECT_EQ(master.ConfigStep, 1);
        EXPECT_EQ(master.RequestedStep, 1);
        // With -1 as the expected model neither index matches, so both models must be absent from
        // the manager.
        for (std::size_t m = 0; m < 2; ++m)
            EXPECT_EQ(m_manager->IsImplementPresent(&master.GetModel(m)), static_cast<int>(m) == c.model) << m;
        EXPECT_TRUE(Logged(c.logged)) << History();
        // A second machine information changes nothing once the master runs.
        const std::size_t listed = m_manager->GetImplementList().size();
        // Variant 2 would add the multi section model if it were still evaluated. The unchanged
        // list size shows that the first answer stands, even when that answer chose no model.
        Receive(0xC4, {0x4B, 1, 7, 3, 0x5A, 1, 0x07, 2});
        EXPECT_EQ(m_manager->GetImplementList().size(), listed);
    }
}

// Checks the order of the whole configuration: a request carries the type of its reply with the
// top bit set (0x82 asks for type 2), and the types asked per meter go through all meters before
// the next type starts.
TEST_F(AirCart, ASingleSectionCartIsAskedOneMessageTypeAtATime)
{
    CAN_AirCart& cart = Configure({.family = Family::AirCartSingle, .meters = 3, .widthCm = 1200});
    // The masks 0x03 and 0x04 of messages 0 and 1 (the last) give three meters.
    const std::vector<Payload> expected = {
        {0x4B, 0x81, 0, 0, 0, 0, 0, 0},                                                             // master
        {0x4B, 0x82, 0, 0, 0, 0, 0, 0},                                                             // meters
        {0x4B, 0x83, 0, 0, 0, 0, 0, 0},                                                             // width
        {0x4B, 0x84, 1, 0, 0, 0, 0, 0}, {0x4B, 0x84, 2, 0, 0, 0, 0, 0}, {0x4B, 0x84, 3, 0, 0, 0, 0, 0}, // config
        {0x4B, 0x85, 1, 0, 0, 0, 0, 0}, {0x4B, 0x85, 2, 0, 0, 0, 0, 0}, {0x4B, 0x85, 3, 0, 0, 0, 0, 0}, // material
    };
    EXPECT_EQ(TakeSent(), expected);
    ASSERT_TRUE(cart.Configured);
    // The width of 1200 cm appears as 12000 mm, and each meter has one section across all of it at
    // offset 0. Meter 1 differs from the others in kind and representation.
    EXPECT_EQ(DescribeMeters(cart), "| 1 kind 1 rep 56 g1ha-1 sections 12000@0 | 2 kind 2 rep 46 g1ha-1 sections 12000@0 "
                                    "| 3 kind 2 rep 46 g1ha-1 sections 12000@0 ");
    EXPECT_TRUE(cart.SwathCapable);
    EXPECT_EQ(cart.ImplementControlFrequency, 5u);
    EXPECT_TRUE(Logged("CAN_AirCart_SingleSection::HANDLE_CAN61Type2() received all messages, creating 3 meters"));
    EXPECT_EQ(cart.GetMeterList().at(0)->LastValue, 0x1234);
    // Running, its rates keep it (and the master) alive; without a
    // configuration it sends no rates of its own.
    Run(20000);
    // Twenty seconds is well past the 6 s after which a cart with uncounted replies is removed, so
    // a cart that ignored its rates would be gone by now.
    EXPECT_TRUE(cart.Configured);
    // The earlier TakeSent() emptied the record, so a repeated request or a rate would show up
    // here.
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(AirCart, AMultiSectionCartLaysItsSectionsSideBySide)
{
    // The cart is made without a master, so the test itself delivers the machine information that
    // the master would otherwise have received first.
    auto& cart = Make<CAN_AirCart_MultiSection>();
    cart.RestartConfiguration();
    cart.CatchUp();
    Receive(0xC4, {0x4B, 1, 7, 3, 0x5A, 1, 0x03, 2});
    ASSERT_EQ(cart.ConfigStep, 2);
    // Unlike the single section cart, this one asks for its configuration with a single request,
    // and the replies below are given by hand.
    EXPECT_EQ(TakeSent(), (std::vector<Payload>{{0x4B, 0x86, 0xFE, 0xFE, 0, 0, 0, 0}}));
    // After four leading bytes each section takes eight, starting with its width, low byte first:
    // 0x03E8 = 1000, 0x07D0 = 2000 and 1000 again.
    ReceiveStructure(0xC4, 0x4B, {1, 1, 1, 3, 0xE8, 0x03, 0, 0, 0, 0, 0, 0, 0xD0, 0x07, 0, 0, 0, 0, 0, 0, 0xE8, 0x03,
                                     0, 0, 0, 0, 0, 0});
    Receive(0xC4, {0x4B, 4, 1, 0x11, 0, 0, 0, 0});
    const ImplementMeter& meter = *cart.GetMeterList().at(0);
    ASSERT_EQ(meter.Sections.size(), 3u);
    EXPECT_EQ(cart.ImplementWidth.GetSourceValue(), 4000.0);
    // Offsets are section centres measured from the middle of the 4000 mm: the first is -2000 +
    // 500 = -1500, the second 0, the third 2000 - 500 = 1500. The type follows the sign: 5028 for
    // negative, 5029 for zero, 5030 for positive.
    const double offsets[] = {-1500.0, 0.0, 1500.0};
    const std::uint32_t types[] = {5028, 5029, 5030};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(meter.Sections[i]->Offsets.LateralOffset.GetSourceValue(), offsets[i]);
        const EnumerationMember* type = meter.Sections[i]->Offsets.LateralOffsetType.GetEnumerationMember();
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetDomainTag(), types[i]);
    }
    EXPECT_EQ(meter.Kind, 1);
    EXPECT_EQ(meter.Representation, 56);
}

// The hold runs from the first zero, not from the last rate: that zero comes at 200 ms, so the 800
// ms are reached at 1000 ms. Until then the meter keeps showing 5000.
TEST_F(AirCart, AZeroMeteredRateIsHeldForTheOffDelay)
{
    // A period of one hour keeps the simulated controller's own rates out of the test, so the
    // frames sent below alone decide the value.
    CAN_AirCart& cart = Configure({.family = Family::AirCartMulti, .meters = 2, .periodMs = 3600000});
    ASSERT_TRUE(cart.Configured);
    cart.OffDelay = 800;
    const ImplementElement& metered = *cart.GetMeterList().at(0)->MeteredElement;
    Receive(0xC4, MeterRate(1, 5000));
    ASSERT_EQ(metered.Value.GetSourceValue(), 5000.0);
    // Zeros every 200 ms: the one that comes 1000 ms after the rate, when
    // the hold had reached 800 ms, is the first taken.
    for (std::uint32_t after = 200; after <= 1200; after += 200) {
        SCOPED_TRACE(after);
        Run(200);
        Receive(0xC4, MeterRate(1, 0));
        EXPECT_EQ(metered.Value.GetSourceValue(), after < 1000 ? 5000.0 : 0.0);
    }
    // A rate again is taken at once.
    Receive(0xC4, MeterRate(1, 4000));
    EXPECT_EQ(metered.Value.GetSourceValue(), 4000.0);
}

// Sections reporting 2 or 3 count as not recording, those reporting 0 or 1 as recording. The
// meter's state is derived from all its sections together.
TEST_F(AirCart, TheSectionStatusGivesTheMeterItsState)
{
    CAN_AirCart& cart = Configure({.family = Family::AirCartMulti, .meters = 2, .sections = 4, .periodMs = 3600000});
    ASSERT_TRUE(cart.Configured);
    struct Case {
        std::uint8_t packed; // four 2-bit states, section 1 in the low bits
        std::uint32_t state;
        std::vector<bool> enabled;
    };
    // The low two bits are section 1: 0x5D is 01 01 11 01, so section 2 reads 3 and the rest 1. In
    // 0x54 section 1 reads 0 and is still expected as recording.
    const Case cases[] = {
        {0xAA, 5069, {false, false, false, false}}, // every section 2
        {0x5D, 5068, {true, false, true, true}},    // section 2 reports 3
        {0x54, 5067, {true, true, true, true}},     // off and on
    };
    // The rows run on one cart without a restart, so each one also shows that a new status
    // replaces the previous state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ReceiveStructure(0xC4, 0x4F, {6, 1, 1, 4, c.packed});
        const ImplementMeter& meter = *cart.GetMeterList().at(0);
        EXPECT_EQ(meter.GetStateTag(), c.state);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(cart.IsSectionRecording(&meter, meter.Sections[i].get()), c.enabled[i]) << i;
    }
}

// Follows a refused structure to its end: the meter exists but gets no sections, the configuration
// times out, and the master returns to polling.
TEST_F(AirCart, AMeterAnnouncingNineSectionsIsLeftWithoutAndTheCartStartsOver)
{
    CAN_AirCart_Master& master = MakeMaster();
    m_pipe->AddController(RateControllerPeer::Options{.family = Family::AirCartMulti, .meters = 2, .sections = 9});
    Run(CAN_AirCart_Master::POLL_PERIOD_MS);
    CAN_AirCart& cart = master.GetModel(CAN_AirCart_Master::MULTI_SECTION);
    EXPECT_FALSE(cart.Configured);
    ASSERT_EQ(cart.GetMeterList().size(), 2u);
    // The structure is refused as a whole; the first eight sections are not kept.
    EXPECT_TRUE(cart.GetMeterList().at(0)->Sections.empty());
    EXPECT_TRUE(Logged("CAN_AirCart_MultiSection::HandleCAN61Type11Structure01 - controller sent invalid number of "
                       "sections 9 for meter 1"))
        << History();
    // Its replies stay uncounted: 6 s after its request the cart leaves the
    // manager and the master asks again.
    Run(5900);
    // Still present at 5900 ms and gone at 6000 ms, which pins the time-out to within 100 ms.
    EXPECT_TRUE(m_manager->IsImplementPresent(&cart));
    Run(100);
    EXPECT_FALSE(m_manager->IsImplementPresent(&cart));
    // Back at step 0 the master polls again; the removal reaches it through the timer callback set
    // in MakeMaster().
    EXPECT_EQ(master.ConfigStep, 0);
    // Clears what the failed attempt sent, so that front() below is the first frame of the new
    // one. The cart's own requests may follow it.
    TakeSent();
    Run(CAN_AirCart_Master::POLL_PERIOD_MS);
    EXPECT_EQ(TakeSent().front(), (Payload{0x4B, 0x81, 0, 0, 0, 0, 0, 0}));
    // It is the same object as before: the master puts its model back into the manager instead of
    // making another.
    EXPECT_TRUE(m_manager->IsImplementPresent(&cart));
}

// A single section cart gets a mode for the meter, a multi section cart a list of section states.
// Both records are compared, so a command sent in the other generation's form fails the test as
// well.
TEST_F(AirCart, SectionCommandsReachEachGenerationInItsOwnForm)
{
    struct Case {
        const char* name;
        Family family;
        std::vector<std::uint8_t> states;
        std::vector<std::pair<std::uint8_t, std::uint8_t>> modes;
        std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> commands;
    };
    const Case cases[] = {
        {"single section, on", Family::AirCartSingle, {1}, {{1, 1}}, {}},
        {"single section, off", Family::AirCartSingle, {0}, {{1, 0}}, {}},
        {"multi section", Family::AirCartMulti, {1, 0, 1, 1}, {}, {{1, {1, 0, 1, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Again();
        CAN_AirCart& cart = Configure({.family = c.family, .meters = 2, .sections = 4, .periodMs = 3600000});
        ASSERT_TRUE(cart.Configured);
        const auto record = SectionCommandRecord(cart.GetImplementId(), cart.GetMeterList().at(0)->MeterId, c.states);
        cart.HandleSectionCommand(record.data());
        // The command travels through the pipe, so the peer has recorded nothing to compare until
        // this has run.
        Pump();
        EXPECT_EQ(m_peer->MeterModes(), c.modes);
        EXPECT_EQ(m_peer->SectionCommands(), c.commands);
    }
}

// The rate depends on two conditions, both tested: the cart must hold the configuration object,
// and the meter must not be listed there under a prescription.
TEST_F(AirCart, AMeterWithoutPrescriptionReceivesTheNoPrescriptionRateEveryTwoSeconds)
{
    SharedDataRegion region;
    region.SetName("FdAirCartTestRegion");
    // The partition is added before the region is created, and the configuration object is built
    // on it only after Create() has succeeded.
    MemoryPartition* part = region.AddPartition(FDSR_DATA_OBJECT_COPY_COUNT, FDSR_DATA_OBJECT_PARTITION_SIZE,
                                                "FdFDSRConfigPart");
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    FDSRConfigDataObject config(part);
    CAN_AirCart& cart = Configure({.family = Family::AirCartSingle, .meters = 2});
    ASSERT_TRUE(cart.Configured);
    // Meter 2 is under a prescription.
    constexpr std::int32_t kApplication = FDSR_OP_TASK_TYPE_APPLICATION_1;
    ASSERT_NE(config.GetLogTask().AddLogOperationGroup(kApplication, 0), nullptr);
    {
        // The writer lives in this block alone, so it is gone before the cart is given the object.
        FDSRConfigDataObjectWriter writer(&config);
        config.GetLogTask().GetLogOperationGroup(kApplication)->GetLogOperation(0)->Meters.AddMeter(
            2, cart.GetMeterList().at(1)->MeterId, false);
        std::uint8_t bytes[16] = {};
        bytes[15] = 5;
        ASSERT_TRUE(writer.SetRxId(kApplication, BDC_ERID(bytes)));
    }
    TakeSent();
    // Four seconds would hold two rates at one every 2 s, so the silence is due to the missing
    // configuration and not to the timing.
    Run(4000);
    EXPECT_TRUE(TakeSent().empty()) << "no configuration handed over yet";
    cart.SetConfigDataObject(&config);
    Run(6000);
    // All three rate bytes are 0xFF, and the third byte names meter 1. Six seconds at one frame
    // every 2 s give the three copies expected.
    const Payload noPrescription = {0x4F, 0x07, 1, 0xFF, 0xFF, 0xFF, 2, 0xD2};
    EXPECT_EQ(TakeSent(), std::vector<Payload>(3, noPrescription));
    EXPECT_TRUE(m_peer->Prescriptions(2).empty());
}

// A bad reply must neither count as received nor move the step, since the cart would otherwise go
// on with a meter that was never described.
TEST_F(AirCart, RepliesForAMeterTheCartDoesNotHaveAreLoggedAndLeaveItWaiting)
{
    struct Case {
        const char* name;
        Payload reply;
        const char* logged;
    };
    const Case cases[] = {
        {"configuration of meter 0", {0x4B, 4, 0, 0x11, 0, 0, 0, 0}, "CAN_AirCart::HANDLER_CAN61Type4 received message for invalid meter"},
        {"configuration of meter 4", {0x4B, 4, 4, 0x11, 0, 0, 0, 0}, "CAN_AirCart::HANDLER_CAN61Type4 received message for invalid meter"},
        {"configuration without codes", {0x4B, 4, 1, 0x10, 0, 0, 0, 0}, "CAN_AirCart::HANDLER_CAN61Type4 received an invalid message"},
        {"material of meter 0", {0x4B, 5, 0, 0x34, 0x12, 0, 0, 0}, "CAN_AirCart::HANDLER_CAN61Type5 received message for invalid meter"},
        {"material of meter 9", {0x4B, 5, 9, 0x34, 0x12, 0, 0, 0}, "CAN_AirCart::HANDLER_CAN61Type5 received message for invalid meter"},
        {"map control of meter 0", {0x4B, 6, 0, 1, 0, 0, 0, 0}, "CAN_AirCart::HANDLER_CAN61Type6 received message for invalid meter"},
        {"map control of a meter not yet configured", {0x4B, 6, 2, 1, 0, 0, 0, 0},
         "CAN_AirCart::HANDLER_CAN61Type6 received message for invalid meter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Again();
        auto& cart = Make<CAN_AirCart_SingleSection>();
        cart.RestartConfiguration();
        cart.CatchUp();
        Receive(0xC4, {0x4B, 1, 7, 3, 0x5A, 1, 0x03, 255});
        // Mask 0x03 sets two bits and gives two meters, which makes 4 and 9 out of range along
        // with 0. Meter 2 exists, but at step 4 it has no configuration yet.
        Receive(0xC4, {0x4B, 2, 0, 0x03, 0, 0, 0, 0});
        Receive(0xC4, {0x4B, 3, 0xB0, 0x04, 0, 0, 0, 1});
        ASSERT_EQ(cart.ConfigStep, 4);
        ASSERT_EQ(cart.GetMeterList().size(), 2u);
        TakeSent();
        Receive(0xC4, c.reply);
        EXPECT_TRUE(Logged(c.logged)) << History();
        EXPECT_EQ(cart.ReceivedReplies, 0);
        EXPECT_EQ(cart.ConfigStep, 4);
        EXPECT_EQ(cart.GetMeterList().size(), 2u);
    }
}
