/*
 * Drives the RS232 consoles of the Raven kind and the Greenseeker crop sensor with raw serial
 * sentences, and checks the meters, sections, rates, status flags and messages that come of them.
 * A test makes an implement, calls RestartConfiguration(), feeds it bytes, moves its clock with
 * Advance() and reads the result. TakeText(), TakePortSettings() and Rates() empty what they read,
 * so a call whose result is ignored is there to discard earlier output. The crop sensor tests add
 * a message queue registered as a consumer of the sensor's rate. Time matters throughout, because
 * six seconds without an accepted sentence restart an implement.
 */
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "OSWrapper/SharedDataRegion.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "IPC/IPCSimpleDataConsumerParamsList.hpp"
#include "MapBasedControl/MBCExternalRate.hpp"
#include "RS232_Implements/RS232_Families.hpp"
#include "RS232_Implements/RS232_Raven.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/HistoryText.hpp"
#include "SerialFamilyFixture.hpp"

#include <memory>

namespace {

using namespace serialtest;

// The model number decides both the header a console accepts and its liquid unit: 18 goes with
// $R122 and fluid ounces, 14 with $R035 and gallons.
constexpr std::uint32_t kSidekick = 18;
// Material codes as the parameters carry them. A Raven console builds a meter for 1 and 2 and
// refuses 3.
constexpr std::uint32_t kLiquid = 1;
constexpr std::uint32_t kGranular = 2;

// Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. If the
// conversion fails and leaves the value alone, the caller gets -1.0, which none of the tests
// expects, so its own comparison fails as well.
double InUnit(const VariableNumber& number, const char* unit)
{
    double value = -1.0;
    EXPECT_EQ(number.GetValueInUnit(&value, unit), SC_SUCCESS) << unit;
    return value;
}

// Gives 0 when the value has no enumeration member, so that a missing one shows up as a failed
// comparison and not as a null dereference.
std::uint32_t Member(const DefinedTypeValue& value)
{
    const EnumerationMember* member = value.GetEnumerationMember();
    return member != nullptr ? member->GetDomainTag() : 0;
}

class RavenTest : public SerialFamilyTest {
protected:
    // Hands out a console that has just been restarted. The output of the restart is thrown away
    // and the count of port settings goes back to 0, so that a test sees only what its own input
    // causes. A test that needs another UnitSystemName cannot use this, because the restart
    // already builds the meter.
    std::unique_ptr<RS232_Raven> Console(std::uint32_t model = kSidekick, std::uint32_t material = kLiquid,
                                         std::uint32_t port = 1)
    {
        auto console = std::make_unique<RS232_Raven>(
            Parameters(RS232_CONTROLLER_RAVEN, model, port, FDSR_OP_TASK_TYPE_APPLICATION_1, material));
        console->RestartConfiguration();
        TakeData();
        m_portSettings = 0;
        return console;
    }
};

// The character after C1 carries the section switches as bits: '3' is 0x33, with bits 0 and 1 set
// and bit 2 clear, hence on, on, off. The next character carries the products in the same way: '8'
// is 0x38, with bit 3 set for product 1 and bit 4 for product 2. The remaining fields are the
// section widths.
TEST_F(RavenTest, AFirstC1SentenceLaysOutTheSectionsAroundTheImplementCentre)
{
    struct Case {
        const char* what;
        const char* sentence;
    };
    const Case cases[] = {
        {"as the console sends it", "$R122,C1,3,8,240,240,240\r"},
        {"two commas in a row are one", "$R122,,C1,3,,8,240,,240,240,\r"},
        {"in two pieces", "$R122,C1,3,8,2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto console = Console();
        Feed(*console, c.sentence);
        // The third case breaks off inside the number 240, so it passes only if the console keeps
        // unfinished input from one call to the next.
        if (std::string(c.sentence).back() != '\r')
            Feed(*console, "40,240,240\r");
        ASSERT_TRUE(console->Configured);
        EXPECT_FALSE(console->HasImplementStatus(RS232_STATUS_PARAMETERS_NOT_MATCHING));
        EXPECT_DOUBLE_EQ(InUnit(console->ImplementWidth, "in"), 720.0);
        const ImplementMeter* meter = console->FindMeterByNumber(0);
        ASSERT_NE(meter, nullptr);
        ASSERT_EQ(meter->Sections.size(), 3u);
        // Three widths of 240 make 720, so the left edge lies at -360 and the centres at -360 +
        // 120 = -240, then 0 and 240.
        const double lateral[] = {-240.0, 0.0, 240.0};
        // The type of the offset goes with its sign: 5028 for a negative one, 5029 for zero, 5030
        // for a positive one.
        const std::uint32_t side[] = {5028, 5029, 5030};
        const bool on[] = {true, true, false};
        for (std::size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const ImplementSection& s = *meter->Sections[i];
            EXPECT_DOUBLE_EQ(InUnit(s.Width, "in"), 240.0);
            EXPECT_DOUBLE_EQ(InUnit(s.Offsets.LateralOffset, "in"), lateral[i]);
            EXPECT_EQ(Member(s.Offsets.LateralOffsetType), side[i]);
            EXPECT_DOUBLE_EQ(InUnit(s.Offsets.InlineOffset, "in"), 0.0);
            EXPECT_EQ(s.IsOn(), on[i]);
        }
        EXPECT_TRUE(console->IsProductOn(0));
        EXPECT_TRUE(console->IsProductOn(1));
        FDSRConfigChangeCode code;
        console->GetChangeCode(code);
        EXPECT_TRUE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
    }
}

// The unit depends on model, material and unit system together. Model 18 measures liquid in fluid
// ounces or decilitres, models 14 and 16 in gallons or litres, and granular material goes by
// weight, in pounds or kilograms. The representation follows the material alone: 51 for liquid, 47
// for granular.
TEST_F(RavenTest, TheMeterFollowsTheMaterialModelAndUnitSystem)
{
    struct Case {
        std::uint32_t model;
        std::uint32_t material;
        const char* unitSystem;
        const char* unit;
        std::int32_t targetTag;
        const char* lengthUnit;
    };
    const Case cases[] = {
        {kSidekick, kLiquid, "umsEnglish", "floz1ac-1", 51, "in"},
        {kSidekick, kLiquid, "umsMetric", "dl1ha-1", 51, "cm"},
        {14, kLiquid, "umsEnglish", "gal1ac-1", 51, "in"},
        {16, kLiquid, "umsMetric", "l1ha-1", 51, "cm"},
        {17, kGranular, "umsEnglish", "lb1ac-1", 47, "in"},
        {kSidekick, kGranular, "umsMetric", "kg1ha-1", 47, "cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " " + c.unit);
        // Built directly and not through Console(), because UnitSystemName has to be set before
        // RestartConfiguration() chooses the units and builds the meter.
        RS232_Raven console(Parameters(RS232_CONTROLLER_RAVEN, c.model, 2, FDSR_OP_TASK_TYPE_APPLICATION_1, c.material));
        console.UnitSystemName = c.unitSystem;
        console.RestartConfiguration();
        const ImplementMeter* meter = console.FindMeterByNumber(0);
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->Kind, RS232_METER_KIND_PRODUCT_APPLICATION);
        EXPECT_EQ(meter->BusType, 2);
        EXPECT_EQ(meter->Representation, c.targetTag);
        EXPECT_EQ(meter->GetMeterUofMDomainId(), c.unit);
        // The three elements exist with the value 0 straight after the restart, before a sentence
        // has arrived, so code that reads the meter finds them without waiting for data.
        for (const auto* element : {meter->ControlElement.get(), meter->TargetElement.get(), meter->MeasuredElement.get()}) {
            ASSERT_NE(element, nullptr);
            EXPECT_DOUBLE_EQ(element->Maximum, 320.0);
            EXPECT_DOUBLE_EQ(element->Resolution, 0.01);
            EXPECT_DOUBLE_EQ(InUnit(element->Value, c.unit), 0.0);
        }
        EXPECT_TRUE(meter->MeasuredElement->TimeValue.IsValid());
        EXPECT_STREQ(console.LengthUnit(), c.lengthUnit);
    }
}

// Each case spoils one parameter and keeps the others usable, so the flag can only come from that
// one: the operation, the unit system or the material.
TEST_F(RavenTest, AConsoleThatDoesNotSuitBuildsNoMeterAndSaysWhy)
{
    struct Case {
        std::uint32_t operation;
        std::uint32_t material;
        const char* unitSystem;
        std::uint32_t flag;
    };
    const Case cases[] = {
        {FDSR_OP_TASK_TYPE_SEEDING_1, kLiquid, "umsEnglish", RS232_STATUS_OPERATION_NOT_SUPPORTED},
        {FDSR_OP_TASK_TYPE_APPLICATION_1, kLiquid, "umsMixed", RS232_STATUS_UNIT_SYSTEM_UNKNOWN},
        {FDSR_OP_TASK_TYPE_APPLICATION_1, 3, "umsEnglish", RS232_STATUS_PARAMETERS_NOT_MATCHING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        RS232_Raven console(Parameters(RS232_CONTROLLER_RAVEN, kSidekick, 1, c.operation, c.material));
        console.UnitSystemName = c.unitSystem;
        console.RestartConfiguration();
        EXPECT_EQ(console.FindMeterByNumber(0), nullptr);
        EXPECT_TRUE(console.HasImplementStatus(c.flag));
        EXPECT_EQ(console.ConfigStep, 0);
        // A well-formed C1 with the right header must not configure a console that was refused at
        // its restart, since there is no meter to hang the sections on.
        Feed(console, "$R122,C1,3,8,240,240,240\r");
        EXPECT_FALSE(console.Configured);
    }
}

// The first C3 gives the current rate, 12.5, and the console is then commanded to 1. What it
// reports next tells what one commanded unit is worth: 0.1 means ten units to one, so the scale
// becomes 10 and the old rate is restored as 12.5 * 10 = 125. With scale 1 the 12.5 goes out as
// the whole number 12. A read-back of 0.5 or 0 fits no power of ten, so the scale stays at 1 and
// nothing is restored.
TEST_F(RavenTest, TheRateScaleIsLearntByCommandingOneAndReadingItBack)
{
    struct Case {
        const char* readBack;
        bool calibrated;
        std::uint8_t scale;
        const char* restored;
    };
    const Case cases[] = {
        {"0.1", true, 10, "$R,RC,125\r\n"},
        {"1", true, 1, "$R,RC,12\r\n"},
        {"0.01", true, 100, "$R,RC,1250\r\n"},
        {"0.5", false, 1, ""},
        {"0", false, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readBack);
        auto console = Console();
        Feed(*console, "$R122,C1,3,8,240,240,240\r");
        Feed(*console, "$R122,C3,1,12.5,7\r");
        EXPECT_EQ(TakeText(), "$R,RC,1\r\n");
        Feed(*console, std::string("$R122,C3,1,") + c.readBack + ",7\r");
        EXPECT_EQ(TakeText(), c.restored);
        EXPECT_EQ(console->IsRateScaleCalibrated(), c.calibrated);
        EXPECT_EQ(console->GetRateScale(), c.scale);
        // An uncalibrated console keeps being asked for its data.
        Feed(*console, "$R122,AR,12.4\r");
        EXPECT_EQ(TakeText(), c.calibrated ? "" : "$R,CR\r\n");
    }
}

TEST_F(RavenTest, APrescriptionReachesTheConsoleOnlyWhileProductOneIsOn)
{
    auto console = Console();
    // Three sentences in one feed: the products and sections, the rate before calibration, and the
    // read-back of 0.1 that sets the scale to 10. The prescription of 20 further down therefore
    // goes out as 200.
    Feed(*console, "$R122,C1,3,8,240,240,240\r$R122,C3,1,12.5,7\r$R122,C3,1,0.1,7\r");
    TakeText();
    ImplementMeter* meter = console->FindMeterByNumber(0);
    ASSERT_NE(meter, nullptr);
    EXPECT_DOUBLE_EQ(InUnit(meter->TargetElement->Value, "floz1ac-1"), 0.1);
    console->SendPrescriptionRate(meter, 20.0);
    EXPECT_EQ(TakeText(), "$R,RC,200\r\n");

    // Only product 2 on (bit 4 of '0'): its rate is the target.
    Feed(*console, "$R122,C1,3,0\r$R122,C3,1,12.5,7\r");
    EXPECT_FALSE(console->IsProductOn(0));
    EXPECT_TRUE(console->IsProductOn(1));
    // Of the two rates in the C3 sentence, 12.5 belongs to product 1 and 7 to product 2. With
    // product 1 off, the meter shows the 7, and the prescription below is dropped without a
    // command.
    EXPECT_DOUBLE_EQ(InUnit(meter->TargetElement->Value, "floz1ac-1"), 7.0);
    console->SendPrescriptionRate(meter, 20.0);
    EXPECT_EQ(TakeText(), "");

    // No product on: the actual rate stands for the target too.
    Feed(*console, "$R122,C1,3,@\r$R122,AR,9.5\r");
    // The character '@' is 0x40, with bits 3 and 4 both clear, so neither product is on and the
    // 9.5 of the AR sentence fills both elements.
    EXPECT_DOUBLE_EQ(InUnit(meter->TargetElement->Value, "floz1ac-1"), 9.5);
    EXPECT_DOUBLE_EQ(InUnit(meter->MeasuredElement->Value, "floz1ac-1"), 9.5);
}

// The mode field picks a layout for the four widths 100, 60, 100 and 80. Mode 1 makes five
// sections by splitting the 60 into halves of 30 on both sides of the second 100. Mode 2 takes the
// widths as they come. Mode 4 leaves out the 60 and puts the 80 between the two 100s. Mode 3 gives
// no sections, and that raises no flag.
TEST_F(RavenTest, TheMakersControllerLaysOutItsSectionsByMode)
{
    struct Case {
        const char* mode;
        std::vector<double> widths;
        std::vector<bool> on;
    };
    // The state bits are those of the character '9', 0x39.
    const Case cases[] = {
        {"1", {100, 30, 100, 30, 80}, {true, false, false, true, true}},
        {"2", {100, 60, 100, 80}, {true, false, false, true}},
        {"4", {100, 80, 100}, {true, true, false}},
        {"3", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RS232_QuenbyZUZ controller(
            Parameters(RS232_CONTROLLER_QUENBY_ZUZ, 37, 1, FDSR_OP_TASK_TYPE_APPLICATION_1, kLiquid));
        controller.RestartConfiguration();
        // No trial command is needed here: unlike a Raven console, this one counts as calibrated
        // straight after its restart.
        EXPECT_TRUE(controller.IsRateScaleCalibrated());
        Feed(controller, std::string("$R207,C1,9, ,") + c.mode + ",100,60,100,80\r");
        EXPECT_FALSE(controller.HasImplementStatus(RS232_STATUS_PARAMETERS_NOT_MATCHING));
        const ImplementMeter* meter = controller.FindMeterByNumber(0);
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(meter->GetMeterUofMDomainId(), "floz1ac-1");
        // Has to be an ASSERT, because the loop below indexes the sections by the expected count.
        ASSERT_EQ(meter->Sections.size(), c.widths.size());
        double total = 0;
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            EXPECT_DOUBLE_EQ(InUnit(meter->Sections[i]->Width, "in"), c.widths[i]) << i;
            // 0x39 is 0011 1001, so of the lowest five bits 0, 3 and 4 are on. Modes 1 and 2 show
            // them in section order. In mode 4 the 80 in the middle is on, which fits bit 3, the
            // place of the fourth width.
            EXPECT_EQ(meter->Sections[i]->IsOn(), c.on[i]) << i;
            total += c.widths[i];
        }
        EXPECT_DOUBLE_EQ(InUnit(controller.ImplementWidth, "in"), total);
        // Its one product is bit 5 or 6 of field 3; a C3 of it needs no
        // calibration.
        Feed(controller, "$R207,C1,9,`,1,100,60,100,80\r$R207,C3,0,0,0,0,0,0,4.5\r");
        // The backquote is 0x60 and sets bits 5 and 6 together, while the space in the first
        // sentence is 0x20 and sets bit 5 alone. The meter fetched before this second C1 is used
        // again below, so a C1 has to change the meter in place and not replace it.
        EXPECT_TRUE(controller.IsProductOn(0));
        EXPECT_DOUBLE_EQ(InUnit(meter->TargetElement->Value, "floz1ac-1"), 4.5);
        EXPECT_EQ(TakeText(), "");
    }
}

TEST_F(RavenTest, AnUnknownConsoleModelAcceptsNoHeaderAndKeepsRunning)
{
    // Declared before the console, so that it is already there while the constructor meets the
    // unknown model.
    testsupport::AssertionRecorder assertions;
    auto console = Console(99);
    EXPECT_NE(testsupport::HistoryText(ImplementInterfacesLog()).find("ERROR - RS232_Raven() - unknown console model 99"),
              std::string::npos);
    Feed(*console, "$R122,C1,3,8,240,240,240\r");
    EXPECT_TRUE(console->HasImplementStatus(RS232_STATUS_PARAMETERS_NOT_MATCHING));
    EXPECT_TRUE(console->Configured) << "the sentence is handled all the same";
    EXPECT_TRUE(console->FindMeterByNumber(0)->Sections.empty()) << "a console of no known layout has no sections";
    EXPECT_TRUE(assertions.Expressions().empty());

    // A known model with a header of another console.
    auto other = Console(14);
    Feed(*other, "$R122,AR,1\r");
    EXPECT_TRUE(other->HasImplementStatus(RS232_STATUS_PARAMETERS_NOT_MATCHING));
    Feed(*other, "$R035,AR,1\r");
    // The flag does not stick: the next sentence with the right header clears it.
    EXPECT_FALSE(other->HasImplementStatus(RS232_STATUS_PARAMETERS_NOT_MATCHING));
}

TEST_F(RavenTest, BadInputChangesNothing)
{
    // Seven fields of a usable C1 and ten more make seventeen.
    const std::string tooManyFields = "$R122,C1,3,8,240,240,240,1,2,3,4,5,6,7,8,9,10\r";
    const std::string longField = "$R122,C1,3,8,2400000000,240,240\r";
    // Thirteen characters of header, 300 digits and the carriage return make 314 bytes, well over
    // the 256 allowed.
    const std::string overLong = "$R122,C1,3,8," + std::string(300, '1') + "\r";
    const struct {
        const char* what;
        std::string bytes;
        std::uint32_t port;
    } cases[] = {
        {"seventeen fields", tooManyFields, 1},
        {"a field of ten characters", longField, 1},
        {"more than 256 bytes", overLong, 1},
        {"the other port", "$R122,C1,3,8,240,240,240\r", 2},
        {"no dollar", "R122,C1,3,8,240,240,240\r", 1},
        {"no carriage return", "$R122,C1,3,8,240,240,240\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto console = Console();
        // The port is passed explicitly because the console listens on port 1: the same good
        // sentence on port 2 must be ignored.
        Feed(*console, c.port, AsBytes(c.bytes));
        EXPECT_FALSE(console->Configured);
        EXPECT_TRUE(console->FindMeterByNumber(0)->Sections.empty());
        EXPECT_EQ(TakeText(), "");
        // The watchdog was not fed: it runs out 6 s after the restart.
        Advance(*console, RS232_Implement::WATCHDOG_MS);
        EXPECT_EQ(TakePortSettings(), 1);
    }
}

TEST_F(RavenTest, ASilentConsoleIsRestartedSixSecondsAfterItsLastSentence)
{
    auto console = Console();
    Feed(*console, "$R122,C1,3,8,240,240,240\r$R122,C3,1,12.5,7\r$R122,C3,1,0.1,7\r");
    ASSERT_TRUE(console->Configured);
    ASSERT_TRUE(console->IsRateScaleCalibrated());
    // The C1 above has already set the equipment status bit. It is cleared here, so that the check
    // further down proves that the restart sets it again.
    console->ClearChangeCode();
    // The steps of 5990 and 10 ms bracket the limit of 6000 ms: the first must not restart the
    // console, the second must.
    Advance(*console, 5990);
    EXPECT_EQ(TakePortSettings(), 0);
    Feed(*console, "$R122,AR,1\r");
    Advance(*console, 5990);
    EXPECT_EQ(TakePortSettings(), 0) << "each sentence restarts the wait";
    Advance(*console, 10);
    EXPECT_EQ(TakePortSettings(), 1);
    EXPECT_FALSE(console->Configured);
    // The learnt scale is lost with the configuration, so the trial command has to be made again
    // before the console counts as calibrated.
    EXPECT_FALSE(console->IsRateScaleCalibrated());
    EXPECT_TRUE(console->HasImplementStatus(IMPLEMENT_STATUS_COMMUNICATION_LOST));
    FDSRConfigChangeCode code;
    console->GetChangeCode(code);
    EXPECT_TRUE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_EQUIPMENT_STATUS));
    // Looked up only after the restart, because the meter is built anew and a pointer from before
    // must not be used.
    const ImplementMeter* meter = console->FindMeterByNumber(0);
    ASSERT_NE(meter, nullptr) << "the meter is built again at once";
    EXPECT_TRUE(meter->Sections.empty());
    // It comes back with its next C1.
    Feed(*console, "$R122,C1,3,8,240,240,240\r");
    EXPECT_TRUE(console->Configured);
    EXPECT_FALSE(console->HasImplementStatus(IMPLEMENT_STATUS_COMMUNICATION_LOST));
}

// CreateRS232Implement() answers null for a type it does not make, so its caller has to check. The
// crop sensor's type is one of these: it has a factory of its own, CreateRS232CropSensor(). The
// unique_ptr owns what the factories return.
TEST_F(RavenTest, TheFamiliesAreMadeByControllerType)
{
    const struct {
        std::uint32_t type;
        bool made;
    } cases[] = {{RS232_CONTROLLER_RAVEN, true}, {RS232_CONTROLLER_QUENBY_ZUZ, true}, {RS232_CONTROLLER_GREENSEEKER, false},
                 {17, false}, {29, false}};
    for (const auto& c : cases) {
        std::unique_ptr<RS232_Implement> made(
            CreateRS232Implement(Parameters(c.type, 0, 1, FDSR_OP_TASK_TYPE_APPLICATION_1, kLiquid)));
        EXPECT_EQ(made != nullptr, c.made) << c.type;
        if (made != nullptr) {
            EXPECT_EQ(made->ImplementType, static_cast<std::int32_t>(c.type));
        }
    }
    std::unique_ptr<RS232_Implement> sensor(
        CreateRS232CropSensor(Parameters(RS232_CONTROLLER_GREENSEEKER, 28, 2, FDSR_OP_TASK_TYPE_NO_OPERATION, 0)));
    EXPECT_NE(dynamic_cast<RS232_Greenseeker*>(sensor.get()), nullptr);
}

// The crop sensor, with map-based control's queue as a consumer of its rate.
class GreenseekerTest : public SerialFamilyTest {
protected:
    // The queue is made and registered first and the list handed over last, so an implement finds
    // its consumer as soon as it can publish at all. A rate message of 80 bytes fits the 128 that
    // Rates() reads into.
    void SetUp() override
    {
        SerialFamilyTest::SetUp();
        m_mbc = MsgQCreate(16, 128);
        ASSERT_NE(m_mbc, MSGQ_NULL_ID);
        ASSERT_EQ(m_producers.AddConsumer(m_mbc, MT_GREENSEEKER_RX_RATE, 0), 0u);
        ImplementModelSetProducers(&m_producers);
    }
    // Undoes SetUp() from the end: the list, a member of this fixture, is withdrawn before its
    // queue is deleted, so that nothing publishes to a queue that is gone.
    void TearDown() override
    {
        ImplementModelSetProducers(nullptr);
        MsgQDelete(m_mbc);
        SerialFamilyTest::TearDown();
    }
    // Receives with a timeout of 0 and stops at the first call that yields no bytes. An empty
    // result therefore means that nothing was waiting, and a second call sees only newer messages.
    std::vector<Bytes> Rates()
    {
        std::vector<Bytes> out;
        std::uint8_t buffer[128];
        int length;
        while ((length = MsgQReceive(m_mbc, buffer, sizeof(buffer), 0)) > 0)
            out.emplace_back(buffer, buffer + length);
        return out;
    }

    IPCSimpleDataConsumerParamsList m_producers;
    std::uint32_t m_mbc = MSGQ_NULL_ID;
};

TEST_F(GreenseekerTest, ACommandedRateGoesToMapBasedControlInItsPortableForm)
{
    RS232_Greenseeker sensor(Parameters(RS232_CONTROLLER_GREENSEEKER, 28, 2, FDSR_OP_TASK_TYPE_NO_OPERATION, 0));
    sensor.RestartConfiguration();
    // The restart itself publishes one message, a readable rate of 0, which takes the place of an
    // older rate. It is taken out here so that it is not counted with the one of the command.
    auto restart = Rates();
    ASSERT_EQ(restart.size(), 1u) << "a restart drops the external rate";
    VariableNumber rate;
    ASSERT_TRUE(MBCReadExternalRate(restart[0].data(), restart[0].size(), rate));
    EXPECT_DOUBLE_EQ(InUnit(rate, "gal1ac-1"), 0.0);

    // The command counts in tenths: 125 stands for 12.5 gallons per acre.
    Feed(sensor, "$R,RC,125\r");
    const auto sent = Rates();
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& m = sent[0];
    ASSERT_EQ(m.size(), 80u);
    std::uint32_t word = 0;
    // Copied with memcpy because the message is a plain byte array and its fields need not be
    // aligned for their types: the double starts at byte 28. The second word repeats the length of
    // the whole message, 80.
    std::memcpy(&word, m.data(), 4);
    EXPECT_EQ(word, 0x02020036u);
    std::memcpy(&word, m.data() + 4, 4);
    EXPECT_EQ(word, 80u);
    EXPECT_EQ(Bytes(m.begin() + 20, m.begin() + 24), Bytes(4, 0));
    // The id form: valid flag, the source value, the representation's tag,
    // then the source and display units as length-prefixed texts.
    std::memcpy(&word, m.data() + 24, 4);
    EXPECT_EQ(word, 1u);
    double value = 0;
    std::memcpy(&value, m.data() + 28, 8);
    EXPECT_DOUBLE_EQ(value, 12.5);
    std::memcpy(&word, m.data() + 36, 4);
    EXPECT_EQ(word, 50u);
    std::memcpy(&word, m.data() + 40, 4);
    ASSERT_EQ(word, 8u);
    EXPECT_EQ(std::string(m.begin() + 44, m.begin() + 52), "gal1ac-1");
    // Reading the same bytes with MBCReadExternalRate() shows that sender and reader agree on the
    // layout checked above.
    ASSERT_TRUE(MBCReadExternalRate(m.data(), m.size(), rate));
    EXPECT_DOUBLE_EQ(InUnit(rate, "gal1ac-1"), 12.5);
    EXPECT_EQ(rate.GetRepresentation()->GetDomainTag(), 50u);
}

TEST_F(GreenseekerTest, OnlyRateCommandsFeedTheWatchdog)
{
    RS232_Greenseeker sensor(Parameters(RS232_CONTROLLER_GREENSEEKER, 28, 2, FDSR_OP_TASK_TYPE_NO_OPERATION, 0));
    sensor.RestartConfiguration();
    Rates();
    TakePortSettings();
    Advance(sensor, 3000);
    // Three sentences that must not count: the type AR, another header, and an RC whose field has
    // eleven characters. With 3000 ms before them and 3000 after, the restart comes on time only
    // if none of them restarted the wait.
    Feed(sensor, "$R,AR,125\r$R122,C1,3,8,240\r$R,RC,12345678901\r");
    EXPECT_TRUE(Rates().empty()) << "another type or a field too long publishes nothing";
    Advance(sensor, 3000);
    EXPECT_EQ(TakePortSettings(), 1) << "restarted 6 s after the last rate command";
    const auto restart = Rates();
    ASSERT_EQ(restart.size(), 1u);
    VariableNumber rate;
    ASSERT_TRUE(MBCReadExternalRate(restart[0].data(), restart[0].size(), rate));
    EXPECT_DOUBLE_EQ(InUnit(rate, "gal1ac-1"), 0.0);
    EXPECT_FALSE(sensor.Configured);
    EXPECT_EQ(sensor.FindMeterByNumber(0), nullptr);

    Advance(sensor, 3000);
    Feed(sensor, "$R,RC,40\r");
    // By now 8990 ms have passed since the restart, well over the limit, so the missing restart
    // shows that the RC sentence did renew the wait.
    Advance(sensor, 5990);
    EXPECT_EQ(TakePortSettings(), 0);
    // Without a documentation configuration there is no applied rate to
    // report.
    EXPECT_EQ(TakeText(), "");
}

TEST_F(GreenseekerTest, EachSecondTheFirstSprayersMeasuredRateGoesBackToTheSensor)
{
    // Declared first because the data objects below are built on its partition. Locals are
    // destroyed in reverse order, so the region outlives them.
    SharedDataRegion region;
    region.SetName("GreenseekerTestRegion");
    MemoryPartition* part =
        region.AddPartition(FDSR_DATA_OBJECT_COPY_COUNT, FDSR_DATA_OBJECT_PARTITION_SIZE, "GreenseekerTestPart");
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    FDSRConfigDataObject configuration(part);
    FDSRRunTimeDataObject runTime(part);
    configuration.SetRunTimeDataObject(&runTime);
    // The documentation's virtual equipment first, then a spreader and two
    // sprayers: the first sprayer's first meter counts.
    const struct {
        std::uint32_t isVirtual;
        std::uint32_t id;
        std::int32_t type;
        double gallonsPerAcre;
    } equipment[] = {{1, 1, 0, 1.5}, {0, 20, 4, 2.5}, {0, 30, 3, 12.25}, {0, 40, 3, 5.5}};
    std::uint32_t element = 100;
    for (const auto& e : equipment) {
        FDSREquipmentConfiguration* record = configuration.AddEquipment(e.isVirtual, e.id, 0, e.type, 0);
        ASSERT_NE(record, nullptr);
        FDSRMeter* meter = record->Settings.AddMeter(e.id, e.isVirtual, e.id + 1, 2, 0, ++element, 0, 0, 0, 3, 49,
                                                     "gal1ac-1", 0);
        ASSERT_NE(meter, nullptr);
        VariableNumber rate;
        rate.SetValueWithUnitId(49, "gal1ac-1", e.gallonsPerAcre);
        // The measured element takes the number given to its meter, 101 to 104 in turn, and this
        // number is what ties a rate to a meter.
        runTime.CreateMeasuredElement(element)->SetValue(&rate);
    }
    RS232_Greenseeker sensor(Parameters(RS232_CONTROLLER_GREENSEEKER, 28, 2, FDSR_OP_TASK_TYPE_NO_OPERATION, 0));
    sensor.RestartConfiguration();
    TakeText();
    Advance(sensor, RS232_Greenseeker::ACTUAL_RATE_PERIOD_MS);
    EXPECT_EQ(TakeText(), "") << "no documentation configuration known yet";
    sensor.SetConfigDataObject(&configuration);
    Advance(sensor, RS232_Greenseeker::ACTUAL_RATE_PERIOD_MS);
    // Record 30 is the first of type 3, and its 12.25 goes out with one decimal as 12.2. A 1.5
    // would mean that the virtual equipment was taken, 2.5 the spreader and 5.5 the second
    // sprayer.
    EXPECT_EQ(TakeText(), "$R,AR,12.2\r\n");
    // The period runs on from the last report: nothing 10 ms before its end, the next report
    // exactly at it.
    Advance(sensor, RS232_Greenseeker::ACTUAL_RATE_PERIOD_MS - 10);
    EXPECT_EQ(TakeText(), "");
    Advance(sensor, 10);
    EXPECT_EQ(TakeText(), "$R,AR,12.2\r\n");
    sensor.SetConfigDataObject(nullptr);
}

TEST_F(GreenseekerTest, WithoutTheTaskNothingIsPublished)
{
    // SetUp() has handed over the list, so it is withdrawn again here. Having no list is not
    // treated as an error: the rate is dropped without a message and without a log entry from
    // SendExternalRate().
    ImplementModelSetProducers(nullptr);
    RS232_Greenseeker sensor(Parameters(RS232_CONTROLLER_GREENSEEKER, 28, 1, FDSR_OP_TASK_TYPE_NO_OPERATION, 0));
    sensor.RestartConfiguration();
    Feed(sensor, "$R,RC,125\r");
    EXPECT_TRUE(Rates().empty());
    EXPECT_EQ(testsupport::HistoryText(ImplementInterfacesLog()).find("ERROR - SendExternalRate()"), std::string::npos);
}

} // namespace
