#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "TestSupport/ImplementPeers/SerialPeers.hpp"
#include "RS232_Implements/RS232_Families.hpp"
#include "RS232_Implements/RS232_PolledControllers.hpp"
#include "SerialFamilyFixture.hpp"

#include <memory>

namespace {

using namespace serialtest;
using testsupport::SerialPeer;

double InUnit(const VariableNumber& number, const char* unit)
{
    double value = -1.0;
    EXPECT_EQ(number.GetValueInUnit(&value, unit), SC_SUCCESS) << unit;
    return value;
}

// A polled controller joined to its simulated device: what the display sends
// reaches the device, the device's answers come back as the manager hands
// serial data over, and both clocks move together.
class PolledTest : public SerialFamilyTest {
protected:
    void Join(std::uint32_t type, bool badBytes = false, std::uint32_t silentAfterMs = 0,
              std::uint32_t operation = FDSR_OP_TASK_TYPE_APPLICATION_1, std::uint32_t material = 2)
    {
        m_family.reset(static_cast<RS232_PolledController*>(
            CreateRS232Implement(Parameters(type, 0, 1, operation, material))));
        ASSERT_NE(m_family, nullptr);
        m_family->UnitSystemName = "umsMetric";
        SerialPeer::Options options;
        options.type = type;
        options.badBytes = badBytes;
        options.silentAfterMs = silentAfterMs;
        m_peer = SerialPeer::Make(options, [this](const SerialPeer::Bytes& bytes) { m_toDisplay.push_back(bytes); });
        m_family->RestartConfiguration();
        Pump();
        m_portSettings = 0;
    }
    // Hands bytes over until both sides are quiet.
    void Pump()
    {
        for (int round = 0; round < 100; ++round) {
            const auto sent = TakeData();
            for (const Bytes& piece : sent)
                m_peer->Receive(piece);
            const auto answers = std::move(m_toDisplay);
            m_toDisplay.clear();
            for (const Bytes& answer : answers)
                Feed(*m_family, answer);
            if (sent.empty() && answers.empty())
                return;
        }
        ADD_FAILURE() << "the conversation does not end";
    }
    // Moves both clocks on, 10 ms at a time, pumping between.
    void Run(std::uint32_t ms)
    {
        for (std::uint32_t done = 0; done < ms; done += 10) {
            Advance(*m_family, 10);
            m_peer->Tick(10);
            Pump();
        }
    }
    // What the device heard since the last call.
    std::vector<std::string> Heard()
    {
        const auto& all = m_peer->Heard();
        std::vector<std::string> out(all.begin() + static_cast<std::ptrdiff_t>(m_heard), all.end());
        m_heard = all.size();
        return out;
    }

    std::unique_ptr<RS232_PolledController> m_family;
    std::unique_ptr<SerialPeer> m_peer;
    std::vector<Bytes> m_toDisplay;
    std::size_t m_heard = 0;
};

struct Chain {
    std::uint32_t type;
    const char* name;
    std::vector<std::string> startup;
    std::vector<std::string> poll;
    std::vector<std::string> pollWithRate;
    std::uint32_t settleMs;
};

TEST_F(PolledTest, EachLoggingPeriodPollsTheControllerOnceInItsOrder)
{
    const Chain chains[] = {
        {RS232_CONTROLLER_BOGBALLE, "Bogballe", {"{RA\\x13}"},
         {"{RA\\x13}", "{RS\\x01}", "{RB\\x10}"},
         {"{RA\\x13}", "{SD250 }", "{RS\\x01}", "{RB\\x10}"}, 1000},
        {RS232_CONTROLLER_AMATRON, "Amatron", {"20 02 03 05 00 00 D6", "01 03 00 FC"},
         {"20 02 03 05 00 00 D6", "40 02 03 05 00 00 B6"},
         {"20 02 03 05 00 00 D6", "00 01 07 05 00 00 33 B3 7A 43 50", "40 02 03 05 00 00 B6"}, 1000},
        // LH: 250.7 × 1000 truncated is 250699.
        {RS232_CONTROLLER_LH_TECH, "LH", {"5C 00 00 5C"},
         {"1F 01 00 20", "21 01 00 22", "1E 01 00 1F"},
         {"1F 01 00 20", "D2 00 04 4B D3 03 00 F7", "21 01 00 22", "1E 01 00 1F"}, 7000},
    };
    for (const Chain& c : chains) {
        SCOPED_TRACE(c.name);
        m_heard = 0;
        Join(c.type);
        EXPECT_EQ(Heard(), c.startup);
        EXPECT_EQ(m_family->ConfigStep, 1);
        Run(c.settleMs - 10);
        EXPECT_EQ(Heard(), std::vector<std::string>{}) << "quiet while settling";
        Run(10);
        EXPECT_EQ(Heard(), c.poll) << "the first poll once settled";
        ASSERT_TRUE(m_family->Configured);
        EXPECT_EQ(m_family->ConfigStep, 3);
        const ImplementMeter* meter = m_family->FindMeterByNumber(0);
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->GetMeterUofMDomainId(), "kg1ha-1");
        EXPECT_DOUBLE_EQ(InUnit(m_family->ImplementWidth, "cm"), 2400.0);
        ASSERT_EQ(meter->Sections.size(), 1u);
        EXPECT_DOUBLE_EQ(InUnit(meter->Sections[0]->Width, "cm"), 2400.0);
        EXPECT_DOUBLE_EQ(InUnit(meter->MeasuredElement->Value, "kg1ha-1"), 150.0);

        // At 1 Hz: nothing more until the next second.
        Run(990);
        EXPECT_EQ(Heard(), std::vector<std::string>{});
        m_family->SendPrescriptionRate(const_cast<ImplementMeter*>(meter), 250.7);
        EXPECT_EQ(Heard(), std::vector<std::string>{}) << "the rate waits for the poll";
        Run(10);
        EXPECT_EQ(Heard(), c.pollWithRate);
        EXPECT_TRUE(meter->Sections[0]->IsOn()) << "working, once configured";
        Run(1000);
        EXPECT_EQ(Heard(), c.poll) << "a rate is sent once";
        EXPECT_FALSE(m_family->IsRatePending());
    }
}

TEST_F(PolledTest, MalformedRepliesChangeNothing)
{
    for (std::uint32_t type : {RS232_CONTROLLER_BOGBALLE, RS232_CONTROLLER_AMATRON, RS232_CONTROLLER_LH_TECH}) {
        SCOPED_TRACE(type);
        Join(type, true);
        Run(8000);
        ASSERT_TRUE(m_family->Configured);
        const ImplementMeter* meter = m_family->FindMeterByNumber(0);
        EXPECT_DOUBLE_EQ(InUnit(meter->MeasuredElement->Value, "kg1ha-1"), 150.0) << "never the 999 of the bad ones";
        EXPECT_DOUBLE_EQ(InUnit(m_family->ImplementWidth, "cm"), 2400.0);
        EXPECT_EQ(TakePortSettings(), 0);
        // Replies on the other port are not its own.
        const double before = InUnit(meter->MeasuredElement->Value, "kg1ha-1");
        RS232_BogballeMessage_T other;
        other.Append('{');
        for (char ch : std::string("WA777"))
            other.Append(static_cast<std::uint8_t>(ch));
        other.Append(RS232_BogballeMessage_T::Checksum(other.GetData() + 1, 5));
        other.Append('}');
        Feed(*m_family, 2, Bytes(other.GetData(), other.GetData() + other.GetLength()));
        EXPECT_DOUBLE_EQ(InUnit(meter->MeasuredElement->Value, "kg1ha-1"), before);
    }
}

TEST_F(PolledTest, AControllerThatFallsSilentIsRestarted)
{
    for (std::uint32_t type : {RS232_CONTROLLER_BOGBALLE, RS232_CONTROLLER_AMATRON, RS232_CONTROLLER_LH_TECH}) {
        SCOPED_TRACE(type);
        Join(type, false, 9000);
        Run(8990);
        ASSERT_TRUE(m_family->Configured);
        TakePortSettings();
        m_family->ClearChangeCode();
        Run(6000);
        EXPECT_EQ(TakePortSettings(), 1);
        EXPECT_FALSE(m_family->Configured);
        EXPECT_EQ(m_family->ConfigStep, 0);
        FDSRConfigChangeCode code;
        m_family->GetChangeCode(code);
        EXPECT_TRUE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
        // And every 6 s while it stays silent.
        Run(6000);
        EXPECT_EQ(TakePortSettings(), 1);
    }
}

TEST_F(PolledTest, AnAmatronWidthOfNothingIsTenCentimetresWithTheSectionOff)
{
    Join(RS232_CONTROLLER_AMATRON);
    ASSERT_FALSE(m_family->Configured);
    // The display's parser is what is under test: the reply is built by hand.
    const Bytes reply = {0x02, 0x40, 0x01, 0x07, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(-(0x40 + 0x01 + 0x07)),
                         0x04};
    Feed(*m_family, reply);
    ASSERT_TRUE(m_family->Configured);
    EXPECT_DOUBLE_EQ(InUnit(m_family->ImplementWidth, "cm"), 10.0);
    EXPECT_FALSE(m_family->FindMeterByNumber(0)->Sections[0]->IsOn());
}

TEST_F(PolledTest, TheLHAcknowledgementIsOnlyTakenWhenAwaited)
{
    Join(RS232_CONTROLLER_LH_TECH);
    Run(7000);
    ASSERT_TRUE(m_family->Configured);
    auto* lh = static_cast<RS232_LHTech*>(m_family.get());
    EXPECT_FALSE(lh->IsAcknowledgementAwaited());
    m_family->SendPrescriptionRate(m_family->FindMeterByNumber(0), 12.0);
    // The device's acknowledgement came back at once: nothing is awaited.
    Run(1000);
    EXPECT_FALSE(lh->IsAcknowledgementAwaited());
    EXPECT_FALSE(m_family->IsRatePending());
}

TEST_F(PolledTest, OnlyTheMetricUnitSystemAndSeedingOrProductApplicationSuit)
{
    const struct {
        std::uint32_t operation;
        std::uint32_t material;
        const char* units;
        std::uint32_t flag;
    } cases[] = {
        {FDSR_OP_TASK_TYPE_APPLICATION_1, 1, "umsEnglish", RS232_STATUS_METRIC_REQUIRED},
        {12, 1, "umsMetric", RS232_STATUS_OPERATION_NOT_SUPPORTED},
        {FDSR_OP_TASK_TYPE_APPLICATION_1, 3, "umsMetric", RS232_STATUS_PARAMETERS_NOT_MATCHING},
    };
    for (const auto& c : cases) {
        std::unique_ptr<RS232_Implement> family(
            CreateRS232Implement(Parameters(RS232_CONTROLLER_BOGBALLE, 29, 1, c.operation, c.material)));
        family->UnitSystemName = c.units;
        family->RestartConfiguration();
        EXPECT_EQ(family->FindMeterByNumber(0), nullptr);
        EXPECT_TRUE(family->HasImplementStatus(c.flag)) << c.flag;
        EXPECT_EQ(TakeText(), "") << "no request to a controller that does not suit";
    }
    std::unique_ptr<RS232_Implement> seeding(
        CreateRS232Implement(Parameters(RS232_CONTROLLER_AMATRON, 27, 1, FDSR_OP_TASK_TYPE_SEEDING_1, 0)));
    seeding->UnitSystemName = "umsMetric";
    seeding->RestartConfiguration();
    ASSERT_NE(seeding->FindMeterByNumber(0), nullptr);
    EXPECT_EQ(seeding->FindMeterByNumber(0)->Kind, RS232_METER_KIND_SEEDING);
    // The actual-rate request with the seeding meter's selector 4, which is
    // stuffed as the code's 0x02 is.
    EXPECT_EQ(TakeData(), std::vector<Bytes>{Bytes({0x02, 0x20, 0x10, 0x02, 0x03, 0x10, 0x04, 0, 0, 0xD7, 0x04})});
}

} // namespace
