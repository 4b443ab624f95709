#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VTKeyboard/VTNumberPad.hpp"
#include "VTKeyboardTestSupport.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTInputNumber.hpp"
#include "VTObjects/VTOutputNumber.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"

using namespace vtobjects_test;
using namespace vtkeyboard_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kNumber = 9;
constexpr std::uint16_t kFont = 23;
using Pad = VTNumberPad;

// The keys by what they show: digits, '.', '-' (sign), '<' (backspace),
// 'C' (clear), 'E' (Enter), 'X' (Cancel), 'K' (the range's acknowledge).
std::uint16_t KeyOf(char key)
{
    switch (key) {
    case '.': return Pad::kDecimalKey;
    case '-': return Pad::kSignKey;
    case '<': return Pad::kBackspaceKey;
    case 'C': return Pad::kClearKey;
    case 'E': return Pad::kEnterKey;
    case 'X': return Pad::kCancelKey;
    case 'K': return Pad::kRangeAcknowledge;
    default: return Pad::kDigitButtons[key - '0'];
    }
}

class NumberPadTest : public InternalPoolTest {
protected:
    void SetUp() override
    {
        InternalPoolTest::SetUp();
        ASSERT_TRUE(pad.LoadPool());
        services.pools[VT_POOL_NUMBER_PAD] = &pad;
        services.pools[kBusPool] = &pool;
        log = std::make_unique<EventLog>(pool, events);
    }
    void TearDown() override
    {
        if (Pad::IsOpen())
            pad.ClosePad();
        InternalPoolTest::TearDown();
    }

    // The number in the implement's pool, opened by a touch as the operator
    // opens it, then on the pad.
    VTInputNumber* Open(pw::InputNumber record)
    {
        EXPECT_EQ(Load(pool, {pw::WorkingSet(1), pw::FontAttributes(kFont),
                              record.Font(kFont).Macros(EventLog::All())}),
                  0u);
        auto* number = dynamic_cast<VTInputNumber*>(pool.GetInputNumber(kNumber));
        if (number == nullptr)
            return nullptr;
        services.touchMode = true;
        services.padRequests.clear();
        number->OnEnterRelease();
        EXPECT_EQ(services.padRequests, std::vector<VTPoolObjRef>{VTPoolObjRef(kBusPool, kNumber)});
        pad.OpenPad(*number);
        services.sent.clear();
        events.clear();
        return number;
    }
    void Press(const std::string& keys)
    {
        for (char key : keys) {
            pad.SetFocusObjectId(KeyOf(key));
            pad.OnEnterRelease();
        }
    }
    // What output string 1003 shows, without the NULs of its buffer.
    std::string Shown() const
    {
        auto* text = dynamic_cast<VTTextField*>(pad.GetOutputString(Pad::kTextString));
        if (text == nullptr)
            return "(none)";
        const std::string& value = text->GetText();
        return value.substr(0, value.find('\0'));
    }
    bool Enabled(std::uint16_t id) const
    {
        auto* button = dynamic_cast<VTButton*>(pad.GetButton(id));
        return button != nullptr && button->IsEnabledFlagSet();
    }
    bool Hidden(std::uint16_t id) const
    {
        auto* container = dynamic_cast<VTContainer*>(pad.GetContainer(id));
        return container == nullptr || container->IsHidden();
    }
    std::vector<std::vector<std::uint8_t>> ValueReports()
    {
        std::vector<std::vector<std::uint8_t>> reports;
        for (auto& message : services.sent)
            if (message[0] == 0x05)
                reports.push_back(message);
        services.sent.clear();
        return reports;
    }

    // Events 22 and 23 among those the number raised.
    std::vector<std::uint8_t> EntryEvents() const
    {
        std::vector<std::uint8_t> entries;
        for (std::uint8_t event : events)
            if (event == VT_EVENT_ON_ENTRY_OF_A_VALUE || event == VT_EVENT_ON_ENTRY_OF_A_NEW_VALUE)
                entries.push_back(event);
        return entries;
    }

    VTNumberPad pad;
    VTObjectPool pool{kBusPool};
    std::vector<std::uint8_t> events;
    std::unique_ptr<EventLog> log;
};

// 12.5 in a number of 0 to 1000 raw, scale 0.1, one decimal.
pw::InputNumber TwelveAndAHalf()
{
    return pw::InputNumber(kNumber).Limits(0, 1000).Scale(0.1f).Decimals(1).Value(125);
}

TEST_F(NumberPadTest, TypingFollowsTheDecimalsAndTheTextRules)
{
    struct Case {
        const char* name;
        pw::InputNumber number;
        std::int32_t decimalFormat;
        std::string opened;
        std::string keys;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"the first digit replaces the value", TwelveAndAHalf(), 1, " 12.5", "7", " 7"},
        {"then digits append", TwelveAndAHalf(), 1, " 12.5", "73", " 73"},
        {"comma format", TwelveAndAHalf(), 0, " 12,5", "1.5", " 1,5"},
        {"two decimals take no third", pw::InputNumber(kNumber).Limits(0, 100000).Scale(0.01f).Decimals(2), 1,
         " 0.00", "1.253", " 1.25"},
        {"backspace frees a decimal again", pw::InputNumber(kNumber).Limits(0, 100000).Scale(0.01f).Decimals(2), 1,
         " 0.00", "1.253<7", " 1.27"},
        {"no decimals: the decimal key appends nothing", pw::InputNumber(kNumber).Limits(0, 100).Value(42), 1, " 42",
         "5.3", " 53"},
        {"backspace on a lone digit leaves zero", TwelveAndAHalf(), 1, " 12.5", "5<", " 0"},
        {"backspace on a negative digit leaves a positive zero",
         pw::InputNumber(kNumber).Limits(0, 1000).Offset(-500).Value(500), 1, " 0", "5-<", " 0"},
        {"a lone zero gives way", TwelveAndAHalf(), 1, " 12.5", "007", " 7"},
        {"a zero keeps its decimal symbol", TwelveAndAHalf(), 1, " 12.5", "0.5", " 0.5"},
        {"clear", TwelveAndAHalf(), 1, " 12.5", "12C", " 0"},
        {"the sign toggles where negatives exist", pw::InputNumber(kNumber).Limits(0, 1000).Offset(-500), 1, " -500",
         "7-", "-7"},
        {"sixteen characters at most", pw::InputNumber(kNumber).Limits(0, 0xFFFFFFFF), 1, " 0",
         "12345678901234567890", " 123456789012345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.decimalFormat = c.decimalFormat;
        VTInputNumber* number = Open(c.number);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(Shown(), c.opened);
        Press(c.keys);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(pad.GetTypedText(), c.shown);
        Press("X");
        EXPECT_FALSE(Pad::IsOpen());
    }
}

TEST_F(NumberPadTest, OpeningEnablesTheDecimalAndSignKeysByTheNumber)
{
    struct Case {
        const char* name;
        pw::InputNumber number;
        bool decimalKey;
        bool signKey;
    };
    const std::vector<Case> cases = {
        {"decimals, limits shown at 0 or more", TwelveAndAHalf(), true, false},
        {"no decimals", pw::InputNumber(kNumber).Limits(0, 100), false, false},
        {"a negative minimum", pw::InputNumber(kNumber).Limits(0, 1000).Offset(-500).Decimals(1), true, true},
        {"a negative scale shows the maximum below zero", pw::InputNumber(kNumber).Limits(0, 10).Scale(-1.0f), false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.heldButtonReleases = 0;
        services.invalidations.clear();
        Open(c.number);
        EXPECT_TRUE(Pad::IsOpen());
        EXPECT_EQ(pad.GetTarget(), VTPoolObjRef(kBusPool, kNumber));
        EXPECT_EQ(Enabled(Pad::kDecimalKey), c.decimalKey);
        EXPECT_EQ(Enabled(Pad::kSignKey), c.signKey);
        EXPECT_EQ(services.heldButtonReleases, 1);
        EXPECT_NE(std::find(services.invalidations.begin(), services.invalidations.end(), VT_CHANGE_FULL_REDRAW),
                  services.invalidations.end());
        Press("X");
    }
}

TEST_F(NumberPadTest, EnterStoresAValueInRangeAndReportsIt)
{
    VTInputNumber* number = Open(TwelveAndAHalf().Value(300));
    ASSERT_NE(number, nullptr);
    Press("12.5E");
    EXPECT_EQ(number->GetValue(), 125u);
    EXPECT_FALSE(Pad::IsOpen());
    EXPECT_FALSE(number->IsEditing());
    EXPECT_EQ(pool.GetNumberEditObjectId(), 0xFFFF);
    EXPECT_EQ(ValueReports(), (std::vector<std::vector<std::uint8_t>>{{0x05, 9, 0, 0xFF, 0x7D, 0, 0, 0}}));
    EXPECT_EQ(EntryEvents(), (std::vector<std::uint8_t>{VT_EVENT_ON_ENTRY_OF_A_VALUE, VT_EVENT_ON_ENTRY_OF_A_NEW_VALUE}));
    EXPECT_EQ(services.forcedFocus.back(), VTPoolObjRef(kBusPool, kNumber));
}

TEST_F(NumberPadTest, EnterFirstResubmitsTheShownValue)
{
    VTInputNumber* number = Open(TwelveAndAHalf());
    ASSERT_NE(number, nullptr);
    Press("E");
    EXPECT_EQ(number->GetValue(), 125u);
    EXPECT_FALSE(Pad::IsOpen());
    EXPECT_EQ(ValueReports(), (std::vector<std::vector<std::uint8_t>>{{0x05, 9, 0, 0xFF, 0x7D, 0, 0, 0}}));
    EXPECT_EQ(EntryEvents(), std::vector<std::uint8_t>{VT_EVENT_ON_ENTRY_OF_A_VALUE});
}

TEST_F(NumberPadTest, OutOfRangeShowsTheLimitsInTheNumbersFormatAndStoresNothing)
{
    struct Case {
        const char* name;
        pw::InputNumber number;
        std::string keys;
    };
    const std::vector<Case> cases = {
        {"above the maximum", TwelveAndAHalf(), "200E"},
        // -60.0 lies below the offset: no raw value exists for it.
        {"below zero raw", pw::InputNumber(kNumber).Limits(0, 1000).Offset(-500).Scale(0.1f).Decimals(1).Value(600),
         "6-0E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTInputNumber* number = Open(c.number);
        ASSERT_NE(number, nullptr);
        const std::uint32_t before = number->GetValue();
        Press(c.keys);
        EXPECT_TRUE(Pad::IsOpen());
        EXPECT_TRUE(Hidden(Pad::kKeypad));
        EXPECT_FALSE(Hidden(Pad::kRangeMessage));
        for (std::uint16_t id : {Pad::kRangeMinimum, Pad::kRangeMaximum}) {
            auto* limit = dynamic_cast<VTOutputNumber*>(pad.GetOutputNumber(id));
            ASSERT_NE(limit, nullptr);
            EXPECT_FLOAT_EQ(limit->GetScale(), number->GetScale());
            EXPECT_EQ(limit->GetOffset(), number->GetOffset());
            EXPECT_EQ(limit->GetDecimals(), 1);
            EXPECT_EQ(limit->GetValue(), id == Pad::kRangeMinimum ? number->GetMinimum() : number->GetMaximum());
        }
        EXPECT_EQ(number->GetValue(), before);
        EXPECT_TRUE(ValueReports().empty());
        EXPECT_TRUE(EntryEvents().empty());

        // Acknowledged, the next digit starts a new text.
        Press("K");
        EXPECT_FALSE(Hidden(Pad::kKeypad));
        EXPECT_TRUE(Hidden(Pad::kRangeMessage));
        Press("7");
        EXPECT_EQ(Shown(), " 7");
        Press("X");
    }
}

TEST_F(NumberPadTest, CancelRestoresTheValueAndEndsTheEdit)
{
    VTInputNumber* number = Open(TwelveAndAHalf());
    ASSERT_NE(number, nullptr);
    Press("99X");
    EXPECT_FALSE(Pad::IsOpen());
    EXPECT_EQ(number->GetValue(), 125u);
    EXPECT_FALSE(number->IsEditing());
    EXPECT_EQ(pool.GetNumberEditObjectId(), 0xFFFF);
    EXPECT_EQ(pad.GetTarget(), VTPoolObjRef());
    EXPECT_TRUE(ValueReports().empty());
}

TEST_F(NumberPadTest, RealTimeNumbersHearEachKeyInTheDecimalFormat)
{
    services.decimalFormat = 0;
    ASSERT_EQ(Load(pool, {pw::WorkingSet(1), pw::FontAttributes(kFont),
                          TwelveAndAHalf().Font(kFont).Options2(VTInputNumber::kOptions2Enabled |
                                                                VTInputNumber::kOptions2RealTime)}),
              0u);
    auto* number = dynamic_cast<VTInputNumber*>(pool.GetInputNumber(kNumber));
    ASSERT_NE(number, nullptr);
    pad.OpenPad(*number);
    services.sent.clear();
    Press("1.5");
    const std::vector<std::vector<std::uint8_t>> expected = {
        {0x05, 9, 0, 0xFF, 10, 0, 0, 0}, {0x05, 9, 0, 0xFF, 10, 0, 0, 0}, {0x05, 9, 0, 0xFF, 15, 0, 0, 0}};
    EXPECT_EQ(ValueReports(), expected);
    EXPECT_EQ(Shown(), " 1,5");
    Press("X");
}

TEST_F(NumberPadTest, ConnectedKeyboardCharactersPressTheKeys)
{
    VTInputNumber* number = Open(TwelveAndAHalf());
    ASSERT_NE(number, nullptr);
    for (char c : std::string("9.7\b5"))
        EXPECT_TRUE(pad.OnCharacterKey(static_cast<std::uint8_t>(c))) << c;
    EXPECT_FALSE(pad.OnCharacterKey('x'));
    EXPECT_EQ(Shown(), " 9.5");
    EXPECT_EQ(services.forcedFocus.back(), VTPoolObjRef(VT_POOL_NUMBER_PAD, Pad::kDigitButtons[5]));
    EXPECT_TRUE(pad.OnCharacterKey('\r'));
    EXPECT_EQ(number->GetValue(), 95u);
    EXPECT_FALSE(Pad::IsOpen());
}

TEST_F(NumberPadTest, ManyDecimalsStayWithinTheText)
{
    VTInputNumber* number = Open(pw::InputNumber(kNumber).Limits(0, 0xFFFFFFFF).Value(0xFFFFFFFF).Decimals(255));
    ASSERT_NE(number, nullptr);
    EXPECT_LE(Shown().size(), Pad::kMaxText);
    EXPECT_EQ(Shown().substr(0, 11), " 4294967295");
    Press("X");
}

} // namespace
