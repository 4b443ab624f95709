/*
 * Checks three sorts of serial implement by the bytes they exchange: drives that take a rate as
 * one of 32 steps, a seed monitor with checksummed sentences, and a bridge between the text lines
 * of a dosing unit and CAN frames. The implements are restarted before input is fed, since the
 * restart sets up the meter, if there is one, and the port. What the bridge sends passes through
 * CaptureFrame() into a global list that TakeFrames() empties. The watchdog of six seconds runs in
 * all three and shows as one more port setting.
 */
#include "CAN_Implements/CAN_Implement.hpp"
#include "CAN_Messages/CAN_MessageBase.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "RS232_Implements/RS232_DickeyJohn.hpp"
#include "RS232_Implements/RS232_Rawson.hpp"
#include "RS232_Implements/RS232_VariraRadedi.hpp"
#include "SerialFamilyFixture.hpp"

#include <array>
#include <mutex>

namespace {

using namespace serialtest;

double InUnit(const VariableNumber& number, const char* unit)
{
    double value = -1.0;
    EXPECT_EQ(number.GetValueInUnit(&value, unit), SC_SUCCESS) << unit;
    return value;
}

// Midpoint and width are part of the parameters because the drive's single state byte has no room
// for them: rates are reckoned from the midpoint, and the one section takes the whole 360 in. The
// midpoint is given in gallons per acre whatever the operation and material.
FDSRControllerParameters StepDrive(std::uint32_t type, std::uint32_t model, std::uint32_t stepSize,
                                   std::uint32_t channel, std::uint32_t operation = FDSR_OP_TASK_TYPE_APPLICATION_1,
                                   std::uint32_t material = 1, double midpoint = 100.0)
{
    FDSRControllerParameters p = Parameters(type, model, 1, operation, material);
    p.StepSize = stepSize;
    p.Channel = channel;
    p.Midpoint.SetValueWithUnitId(51, "gal1ac-1", midpoint);
    p.ImplementWidth.SetValueWithUnitId(20, "in", 360.0);
    return p;
}

class StepDriveTest : public SerialFamilyTest {};

// Index 16 stands for the midpoint and a higher rate has a lower index: index = 16 - (rate - 100)
// / 2 for a step of 2. So 104 gives 14, the maximum 100 + 16 * 2 = 132 gives 0, and the minimum
// 100 - 15 * 2 = 70 gives 31. A rate of 103 lies halfway at 14.5 and goes to 14, the higher rate.
TEST_F(StepDriveTest, RatesAreSentAsTheNearestOf32Steps)
{
    RS232_Rawson drive(StepDrive(RS232_CONTROLLER_RAWSON, 19, 1, 2));
    EXPECT_DOUBLE_EQ(drive.GetStep(), 2.0);
    EXPECT_DOUBLE_EQ(drive.GetMinimumRate(), 70.0);
    EXPECT_DOUBLE_EQ(drive.GetMaximumRate(), 132.0);
    const struct {
        double rate;
        std::uint8_t index;
        bool outOfRange;
    } cases[] = {{100, 16, false}, {104, 14, false}, {103, 14, false}, {132, 0, false}, {70, 31, false},
                 {150, 0, true},   {10, 31, true},   {100.05, 16, false}, {101.05, 15, false}};
    // The order of the cases matters: 100.05 comes after two rates out of range and expects the
    // flag to be gone, so a rate within range has to clear it. Rates beyond the ends are held at 0
    // or 31.
    for (const auto& c : cases) {
        EXPECT_EQ(drive.IndexOfRate(c.rate), c.index) << c.rate;
        EXPECT_EQ(drive.HasImplementStatus(RS232_STATUS_RATE_OUT_OF_RANGE), c.outOfRange) << c.rate;
    }
    RS232_Rawson wide(StepDrive(RS232_CONTROLLER_RAWSON, 19, 3, 2));
    // Fifteen steps of 6.66666 below 100 leave 0.0001, so the lowest rate stays just above zero.
    // Sixteen steps above give 206.66656.
    EXPECT_NEAR(wide.GetStep(), 6.66666, 1e-9);
    EXPECT_NEAR(wide.GetMinimumRate(), 0.0001, 1e-9);
    EXPECT_NEAR(wide.GetMaximumRate(), 206.66656, 1e-9);
    RS232_Rawson unknown(StepDrive(RS232_CONTROLLER_RAWSON, 19, 0, 2));
    // Step size 0 gives no step to count with, so whatever rate is asked for, the answer is the
    // midpoint.
    EXPECT_EQ(unknown.IndexOfRate(150), RS232_Rawson::MIDPOINT_INDEX);
    EXPECT_EQ(unknown.IndexOfRate(100), RS232_Rawson::MIDPOINT_INDEX);
}

TEST_F(StepDriveTest, TheDrivesStateByteConfiguresItAndOpensItToMapRates)
{
    RS232_Rawson drive(StepDrive(RS232_CONTROLLER_RAWSON, 19, 1, 2));
    drive.RestartConfiguration();
    ImplementMeter* meter = drive.FindMeterByNumber(0);
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->GetMeterUofMDomainId(), "gal1ac-1");
    ASSERT_EQ(meter->Sections.size(), 1u);
    EXPECT_DOUBLE_EQ(InUnit(drive.ImplementWidth, "in"), 360.0);
    EXPECT_DOUBLE_EQ(InUnit(meter->Sections[0]->Width, "in"), 360.0);
    EXPECT_FALSE(drive.Configured);

    // 0x4E and 0xCE differ in bit 7 alone, which tells the channel: clear for 1, set for 2. The
    // low five bits are the step index, here 14, which stands for 104.
    Feed(drive, Bytes{0x4E}); // channel 1: not this drive's
    EXPECT_FALSE(drive.Configured);
    drive.SendPrescriptionRate(meter, 104.0);
    EXPECT_TRUE(TakeData().empty()) << "not able before the drive said so";

    Feed(drive, Bytes{0xCE});
    EXPECT_TRUE(drive.Configured);
    EXPECT_EQ(meter->MapControl, IMPLEMENT_MAP_CONTROL_ABLE);
    EXPECT_DOUBLE_EQ(InUnit(meter->TargetElement->Value, "gal1ac-1"), 104.0);
    EXPECT_TRUE(meter->Sections[0]->IsOn());
    // A command has the same form as the state byte: 104 on channel 2 goes out as 0xCE, the very
    // byte the drive reported.
    drive.SendPrescriptionRate(meter, 104.0);
    EXPECT_EQ(TakeData(), std::vector<Bytes>{Bytes{0xCE}});

    // Off, and not taking rates.
    Feed(drive, Bytes{0xA0 | 16});
    // 0xB0 keeps bit 7 for channel 2 and carries index 16, the midpoint of 100. Bits 6 and 5 are
    // the other way round than in 0xCE, and with them the section goes off and map control ends.
    // The target is still updated.
    EXPECT_FALSE(meter->Sections[0]->IsOn());
    EXPECT_EQ(meter->MapControl, IMPLEMENT_MAP_CONTROL_NOT_ABLE);
    EXPECT_DOUBLE_EQ(InUnit(meter->TargetElement->Value, "gal1ac-1"), 100.0);
    drive.SendPrescriptionRate(meter, 104.0);
    EXPECT_TRUE(TakeData().empty());
}

TEST_F(StepDriveTest, AConfiguredDriveThatFallsSilentIsRestarted)
{
    RS232_Rawson drive(StepDrive(RS232_CONTROLLER_RAWSON, 19, 1, 2));
    drive.RestartConfiguration();
    TakePortSettings();
    // A drive sends its state every second: it stays configured.
    for (int second = 0; second < 10; ++second) {
        // Ten seconds pass in this loop, more than the limit, but with no gap longer than 1000 ms
        // between two bytes.
        Feed(drive, Bytes{0xCE});
        Advance(drive, 1000);
    }
    EXPECT_TRUE(drive.Configured);
    EXPECT_EQ(TakePortSettings(), 0);
    drive.ClearChangeCode();
    // The loop ended 1000 ms after the last byte, so 5000 ms more reach the limit of 6000.
    Advance(drive, 5000);
    EXPECT_EQ(TakePortSettings(), 1) << "6 s after its last byte";
    EXPECT_FALSE(drive.Configured);
    FDSRConfigChangeCode code;
    drive.GetChangeCode(code);
    EXPECT_TRUE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
    EXPECT_TRUE(drive.HasImplementStatus(IMPLEMENT_STATUS_COMMUNICATION_LOST));
    ASSERT_NE(drive.FindMeterByNumber(0), nullptr);
    EXPECT_NE(drive.FindMeterByNumber(0)->MapControl, IMPLEMENT_MAP_CONTROL_ABLE) << "the last rate is not kept";
    Feed(drive, Bytes{0xCE});
    EXPECT_TRUE(drive.Configured);
}

// What passes depends on type and model together. Model 19 takes seeding, and liquid on channel 2
// but not on 1; model 20 takes granular material and refuses liquid. Step size 4 is refused, and
// the New Leader rows pass with 3 but not with 2. A refused drive has no meter and tells the
// reason by its flag.
TEST_F(StepDriveTest, EachDriveTakesOnlyTheParametersItServes)
{
    const struct {
        const char* what;
        FDSRControllerParameters parameters;
        bool passes;
        std::uint32_t flag;
        const char* unit;
    } cases[] = {
        {"Accu-Rate seeding", StepDrive(RS232_CONTROLLER_RAWSON, 19, 1, 1, FDSR_OP_TASK_TYPE_SEEDING_1), true, 0,
         "seeds1ac-1"},
        {"Accu-Rate liquid on 2", StepDrive(RS232_CONTROLLER_RAWSON, 19, 2, 2), true, 0, "gal1ac-1"},
        {"Accu-Rate liquid on 1", StepDrive(RS232_CONTROLLER_RAWSON, 19, 2, 1), false,
         RS232_STATUS_PARAMETERS_NOT_MATCHING, nullptr},
        {"Accu-Plant granular", StepDrive(RS232_CONTROLLER_RAWSON, 20, 1, 2, FDSR_OP_TASK_TYPE_APPLICATION_1, 2), true,
         0, "lb1ac-1"},
        {"Accu-Plant liquid", StepDrive(RS232_CONTROLLER_RAWSON, 20, 1, 2), false, RS232_STATUS_PARAMETERS_NOT_MATCHING,
         nullptr},
        {"unknown model", StepDrive(RS232_CONTROLLER_RAWSON, 21, 1, 2), false, RS232_STATUS_PARAMETERS_NOT_MATCHING,
         nullptr},
        {"step size 4", StepDrive(RS232_CONTROLLER_RAWSON, 19, 4, 2), false, RS232_STATUS_PARAMETERS_NOT_MATCHING,
         nullptr},
        {"harvest", StepDrive(RS232_CONTROLLER_RAWSON, 19, 1, 2, 12), false, RS232_STATUS_OPERATION_NOT_SUPPORTED,
         nullptr},
        {"New Leader granular", StepDrive(RS232_CONTROLLER_NEW_LEADER, 25, 3, 1, FDSR_OP_TASK_TYPE_APPLICATION_1, 2),
         true, 0, "lb1ac-1"},
        {"New Leader bulk", StepDrive(RS232_CONTROLLER_NEW_LEADER, 26, 3, 1, FDSR_OP_TASK_TYPE_APPLICATION_1, 3), true,
         0, "ton1ac-1"},
        {"New Leader step 2", StepDrive(RS232_CONTROLLER_NEW_LEADER, 25, 2, 1, FDSR_OP_TASK_TYPE_APPLICATION_1, 2),
         false, RS232_STATUS_PARAMETERS_NOT_MATCHING, nullptr},
        {"New Leader seeding", StepDrive(RS232_CONTROLLER_NEW_LEADER, 25, 3, 1, FDSR_OP_TASK_TYPE_SEEDING_1, 2), false,
         RS232_STATUS_OPERATION_NOT_SUPPORTED, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // RS232_NewLeader is held through a pointer to RS232_Rawson, from which it derives, so
        // both sorts go through the same checks. The controller type has to choose the class here,
        // because constructing an RS232_Rawson would not give the other one's rules.
        std::unique_ptr<RS232_Rawson> drive;
        if (c.parameters.ControllerType == RS232_CONTROLLER_NEW_LEADER)
            drive = std::make_unique<RS232_NewLeader>(c.parameters);
        else
            drive = std::make_unique<RS232_Rawson>(c.parameters);
        drive->RestartConfiguration();
        ImplementMeter* meter = drive->FindMeterByNumber(0);
        // Has to be an ASSERT, because the branch for passing cases goes on to dereference the
        // meter.
        ASSERT_EQ(meter != nullptr, c.passes);
        if (c.passes) {
            EXPECT_EQ(meter->GetMeterUofMDomainId(), c.unit);
            EXPECT_TRUE(meter->TargetElement->TimeValue.IsValid());
        } else {
            EXPECT_TRUE(drive->HasImplementStatus(c.flag));
        }
    }
    // The same parameters pass in English units. With the metric system the drive builds no meter
    // and raises a flag of its own.
    RS232_Rawson metric(StepDrive(RS232_CONTROLLER_RAWSON, 19, 1, 2));
    metric.UnitSystemName = "umsMetric";
    metric.RestartConfiguration();
    EXPECT_EQ(metric.FindMeterByNumber(0), nullptr);
    EXPECT_TRUE(metric.HasImplementStatus(RS232_STATUS_ENGLISH_REQUIRED));
}

// The seed monitor's sentence with its checksum byte and carriage return.
std::string Monitor(const std::string& body)
{
    // The sum wraps at 256, and the check byte brings it to 0x55. For "$DJD" the sum is 0x24 +
    // 0x44 + 0x4A + 0x44 = 0xF6, and 0x55 - 0xF6 wraps to 0x5F; added together they give 0x155,
    // whose low byte is 0x55.
    std::uint8_t sum = 0;
    for (char c : body)
        sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
    return body + static_cast<char>(static_cast<std::uint8_t>(0x55 - sum)) + "\r";
}

class SeedMonitorTest : public SerialFamilyTest {
protected:
    // Leaves the output and the port setting of the restart in place, because the setup sentence
    // is itself under test. A test that counts port settings later has to discard the first one.
    // The monitor listens on port 2.
    std::unique_ptr<RS232_DickeyJohn> Start(std::uint32_t model = 24)
    {
        auto monitor = std::make_unique<RS232_DickeyJohn>(
            Parameters(RS232_CONTROLLER_DICKEY_JOHN_2, model, 2, FDSR_OP_TASK_TYPE_SEEDING_1, 0));
        monitor->RestartConfiguration();
        return monitor;
    }
};

TEST_F(SeedMonitorTest, TheSetupSentenceCarriesTheBaudRateAndItsChecksum)
{
    auto monitor = Start();
    const std::string body = "$DJS,1,9600,";
    // The sum takes in everything from the dollar to the last comma and comes to 0x89, so the
    // check byte is 0xCC. Unlike the monitor's own sentences, this one ends with a line feed after
    // the carriage return.
    std::uint8_t sum = 0;
    for (char c : body)
        sum = static_cast<std::uint8_t>(sum + c);
    EXPECT_EQ(TakeText(), body + static_cast<char>(0x55 - sum) + "\r\n");
    EXPECT_EQ(TakePortSettings(), 1);
    // Without a data sentence of some width the monitor is asked again.
    Feed(*monitor, Monitor("$DJD,1,31.5,1,0"));
    Advance(*monitor, RS232_Implement::WATCHDOG_MS);
    EXPECT_EQ(TakeText(), body + static_cast<char>(0x55 - sum) + "\r\n");
}

// Model 24 reports the rate in hundreds, so 31.5 becomes 3150 seeds per acre, while models 21 and
// 23 report it as it is. The section has no switch in the sentence: it counts as on when the rate
// is above zero.
TEST_F(SeedMonitorTest, DataSentencesGiveTheRateWidthAndSectionState)
{
    const struct {
        std::uint32_t model;
        const char* rate;
        double seeds;
        bool on;
    } cases[] = {{24, "31.5", 3150, true}, {24, "0", 0, false}, {21, "31.5", 31.5, true}, {23, "1200", 1200, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " " + c.rate);
        auto monitor = Start(c.model);
        // The check byte follows the last field with no comma between them, so it has to be taken
        // off before the 480 is read as the width.
        Feed(*monitor, Monitor(std::string("$DJD,1,") + c.rate + ",3,480"));
        ASSERT_TRUE(monitor->Configured);
        const ImplementMeter* meter = monitor->FindMeterByNumber(0);
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->Kind, RS232_METER_KIND_SEEDING);
        ASSERT_EQ(meter->Sections.size(), 1u);
        EXPECT_DOUBLE_EQ(InUnit(monitor->ImplementWidth, "in"), 480.0);
        EXPECT_DOUBLE_EQ(InUnit(meter->MeasuredElement->Value, "seeds1ac-1"), c.seeds);
        EXPECT_EQ(meter->Sections[0]->IsOn(), c.on);
    }
}

TEST_F(SeedMonitorTest, OnlyWholeSentencesWithTheirChecksumCount)
{
    auto monitor = Start();
    // The starting point is 20 hundreds, or 2000 seeds per acre, and 480 in. The refused sentences
    // that have fields carry another rate and 960 in, so accepting one of them would show.
    Feed(*monitor, Monitor("$DJD,1,20,3,480"));
    ASSERT_TRUE(monitor->Configured);
    const ImplementMeter* meter = monitor->FindMeterByNumber(0);
    TakePortSettings();
    std::string wrong = Monitor("$DJD,1,40,3,960");
    // The last character is the carriage return, so size() - 2 is the check byte. One flipped bit
    // is enough to spoil it.
    wrong[wrong.size() - 2] ^= 1;
    const struct {
        const char* what;
        std::string bytes;
        std::uint32_t port;
    } ignored[] = {
        {"wrong checksum", wrong, 2},
        {"the other port", Monitor("$DJD,1,40,3,960"), 1},
        {"a field of ten characters", Monitor("$DJD,1,4000000000,3,960"), 2},
        {"no comma", Monitor("$DJD"), 2},
    };
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.what);
        Feed(*monitor, c.port, AsBytes(c.bytes));
        EXPECT_DOUBLE_EQ(InUnit(meter->MeasuredElement->Value, "seeds1ac-1"), 2000.0);
        EXPECT_DOUBLE_EQ(InUnit(monitor->ImplementWidth, "in"), 480.0);
    }
    // None of them fed the watchdog.
    Advance(*monitor, RS232_Implement::WATCHDOG_MS);
    EXPECT_EQ(TakePortSettings(), 1);
    EXPECT_FALSE(monitor->Configured);

    // A second "$" starts the sentence again; a larger width replaces the
    // first.
    Feed(*monitor, "$DJD,1,9" + Monitor("$DJD,1,20,3,480"));
    ASSERT_TRUE(monitor->Configured);
    monitor->ClearChangeCode();
    // Widths only grow: 400 leaves the 480 standing, while 960 replaces it, in the section as
    // well, and sets the section width code. The code was cleared above, so it can only come from
    // this change.
    Feed(*monitor, Monitor("$DJD,1,20,3,400"));
    EXPECT_DOUBLE_EQ(InUnit(monitor->ImplementWidth, "in"), 480.0);
    Feed(*monitor, Monitor("$DJD,1,20,3,960"));
    EXPECT_DOUBLE_EQ(InUnit(monitor->ImplementWidth, "in"), 960.0);
    // The meter is looked up afresh, because a restart lies between here and the point where the
    // pointer was first fetched.
    EXPECT_DOUBLE_EQ(InUnit(monitor->FindMeterByNumber(0)->Sections[0]->Width, "in"), 960.0);
    FDSRConfigChangeCode code;
    monitor->GetChangeCode(code);
    EXPECT_TRUE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_SECTION_WIDTH));
}

// The frames the bridge puts on the bus.
std::mutex g_framesLock;
// Global because the sender is a free function that has no fixture to store into. SetUp() empties
// the list, or frames left by one test would turn up in the next.
std::vector<CAN_MessageBase> g_frames;
// Stores a copy of the frame and answers true, so that the bridge sees a bus that takes whatever
// it sends.
bool CaptureFrame(const CAN_MessageBase& frame)
{
    std::lock_guard lock(g_framesLock);
    g_frames.push_back(frame);
    return true;
}

class DosingBridgeTest : public SerialFamilyTest {
protected:
    // The sender is in place before the bridge exists. The port setting made by the restart is
    // discarded, so that a test counts only later ones.
    void SetUp() override
    {
        SerialFamilyTest::SetUp();
        g_frames.clear();
        CAN_ImplementSetSender(&CaptureFrame);
        m_bridge = std::make_unique<RS232_VariraRadedi>(
            Parameters(RS232_CONTROLLER_VARIRA_RADEDI, 38, 1, FDSR_OP_TASK_TYPE_SEEDING_1, 0));
        m_bridge->RestartConfiguration();
        TakePortSettings();
    }
    // The bridge goes first, so that it can no longer send when its sender is taken away.
    void TearDown() override
    {
        m_bridge.reset();
        CAN_ImplementSetSender(nullptr);
        SerialFamilyTest::TearDown();
    }
    // Checks the addressing common to the bridge's frames, where 255 is the broadcast address, and
    // hands on the payloads alone. The list is emptied, so the next call sees only newer frames.
    std::vector<std::array<std::uint8_t, 8>> TakeFrames()
    {
        std::vector<std::array<std::uint8_t, 8>> out;
        for (const CAN_MessageBase& f : g_frames) {
            EXPECT_EQ(f.GetPGN(), 0xFFFAu);
            EXPECT_EQ(f.GetPriority(), 6);
            EXPECT_EQ(f.GetDestinationAddress(), 255);
            EXPECT_EQ(f.GetLength(), 8);
            out.push_back(f.GetPayload());
        }
        g_frames.clear();
        return out;
    }
    // Splits the PGN as the bus does: the casts keep eight bits each, so 0xFFFA gives the format
    // 0xFF and the specific part 0xFA.
    static CAN_MessageBase Frame(std::uint32_t pgn, std::uint8_t source, std::array<std::uint8_t, 8> data)
    {
        CAN_MessageBase frame;
        frame.PGN = pgn;
        frame.PDUFormat = static_cast<std::uint8_t>(pgn >> 8);
        frame.PDUSpecific = static_cast<std::uint8_t>(pgn);
        frame.SourceAddress = source;
        frame.Length = 8;
        frame.Payload = data;
        return frame;
    }

    std::unique_ptr<RS232_VariraRadedi> m_bridge;
};

TEST_F(DosingBridgeTest, EveryLineOfTheDosingUnitGoesOntoTheBus)
{
    Feed(*m_bridge, "\n1,12,345\r\n");
    // After three fixed bytes comes the third field of the line, low byte first: 345 is 0x0159,
    // sent as 59 01. Then follow the first field, 1, the second, 12 or 0x0C, and a zero.
    EXPECT_EQ(TakeFrames(), (std::vector<std::array<std::uint8_t, 8>>{{0x02, 0x5C, 0x50, 0x59, 0x01, 0x01, 0x0C, 0x00}}));
    // Lines that follow one another are all handled.
    Feed(*m_bridge, "0,5,34\r\n1,99,999\r\n1,0,0\r\n");
    EXPECT_EQ(TakeFrames(), (std::vector<std::array<std::uint8_t, 8>>{{0x02, 0x5C, 0x50, 34, 0, 0, 5, 0},
                                                                      {0x02, 0x5C, 0x50, 0xE7, 0x03, 1, 99, 0},
                                                                      {0x02, 0x5C, 0x50, 0, 0, 1, 0, 0}}));
    // The bridge only passes data on, so the lines neither configure it nor give it a meter.
    EXPECT_FALSE(m_bridge->Configured);
    EXPECT_EQ(m_bridge->FindMeterByNumber(0), nullptr);
}

TEST_F(DosingBridgeTest, NoiseSendsNothingButStillShowsTheUnitIsThere)
{
    Feed(*m_bridge, "\n");
    // These lines fail by a first field of 2, a number of four digits, a letter within a number, a
    // control character and a lack of fields. A single one taken as good would put a frame on the
    // bus.
    for (const char* line : {"2,5,10\r\n", "1,5,1234\r\n", "1,x5,34\r\n", "1,5,3\x01\r\n", "garbage\r\n"})
        Feed(*m_bridge, line);
    Feed(*m_bridge, 2, AsBytes("\n1,12,345\r\n"));
    Feed(*m_bridge, std::string(300, '1') + "\n");
    EXPECT_TRUE(TakeFrames().empty());
    Advance(*m_bridge, 5990);
    EXPECT_EQ(TakePortSettings(), 0) << "any line restarts the wait";
    // An over-long line gives up until the next line feed.
    Feed(*m_bridge, std::string(300, '1') + "1,12,345\r\n" + "1,12,345\r\n");
    // The first 1,12,345 is the tail of the over-long line and is lost with it. The second follows
    // the line feed and is a line of its own, hence one frame.
    EXPECT_EQ(TakeFrames().size(), 1u);
    Advance(*m_bridge, RS232_Implement::WATCHDOG_MS);
    EXPECT_EQ(TakePortSettings(), 1) << "silent for 6 s";
}

TEST_F(DosingBridgeTest, TheHarvestersStatusBecomesAStatusLine)
{
    // Throughput 12000, flags: active, material, moisture type; moisture 1500.
    CAN_MessageBase status = Frame(0xFFFA, 0xB0, {0x02, 0x5C, 0x51, 0xE0, 0x2E, 0x0D, 0xDC, 0x05});
    // The throughput is 0x2EE0 = 12000, low byte first, and the line holds it at 9999; the
    // moisture 0x05DC = 1500 is held at 999. The flags 0x0D have bits 0, 2 and 3 set and fill the
    // first, fourth and sixth fields, while bit 1 is clear and gives the 0 in the third. The
    // second field is the cut length, 255 until a frame has brought one.
    m_bridge->HandleCANMessage(&status);
    EXPECT_EQ(TakeText(), "1,255,0,1,9999,1,999\r\n");
    CAN_MessageBase cut = Frame(0xFF17, 0xD5, {0, 12, 0, 0, 0, 0, 0, 0});
    m_bridge->HandleCANMessage(&cut);
    // The cut length is byte 1 of the frame. It is kept and sends no line by itself; the 12
    // appears with the next status.
    EXPECT_EQ(m_bridge->GetCutLength(), 12);
    CAN_MessageBase small = Frame(0xFFFA, 0xB0, {0x02, 0x5C, 0x51, 100, 0, 0x02, 50, 0});
    m_bridge->HandleCANMessage(&small);
    // Small values go through unchanged, here 100 and 50. Of the flags only bit 1 is set, which
    // gives the 1 in the third field.
    EXPECT_EQ(TakeText(), "0,12,1,0,100,0,50\r\n");
    // Each frame misses by one thing: the source of the status, its third byte, its PGN, and the
    // source of the cut length. The 0x50 in the second is the mark of the bridge's own dosing
    // frames, which must not come back to the unit as a status.
    const CAN_MessageBase ignored[] = {
        Frame(0xFFFA, 0xB1, {0x02, 0x5C, 0x51, 1, 0, 0, 1, 0}),
        Frame(0xFFFA, 0xB0, {0x02, 0x5C, 0x50, 1, 0, 0, 1, 0}),
        Frame(0xFFFB, 0xB0, {0x02, 0x5C, 0x51, 1, 0, 0, 1, 0}),
        Frame(0xFF17, 0xD4, {0, 99, 0, 0, 0, 0, 0, 0}),
    };
    // Loops by value because HandleCANMessage() is given a pointer to a frame it may change, and
    // the array is const.
    for (CAN_MessageBase frame : ignored)
        m_bridge->HandleCANMessage(&frame);
    EXPECT_EQ(TakeText(), "");
    EXPECT_EQ(m_bridge->GetCutLength(), 12);
    m_bridge->SendPrescriptionRate(nullptr, 20.0);
    EXPECT_EQ(TakeText(), "") << "no rate reaches the dosing unit";
    EXPECT_TRUE(TakeFrames().empty());
}

} // namespace
