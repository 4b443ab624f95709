#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RecordedTerminal.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIIntegerUnionDisposition.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The command each action kind sends, as the terminal receives it.
Bytes Enable(std::uint16_t id) { return {0xA1, std::uint8_t(id), std::uint8_t(id >> 8), 0x01, 0xFF, 0xFF, 0xFF, 0xFF}; }
Bytes Disable(std::uint16_t id) { return {0xA1, std::uint8_t(id), std::uint8_t(id >> 8), 0x00, 0xFF, 0xFF, 0xFF, 0xFF}; }
Bytes ShowObj(std::uint16_t id) { return {0xA0, std::uint8_t(id), std::uint8_t(id >> 8), 0x01, 0xFF, 0xFF, 0xFF, 0xFF}; }
Bytes Hide(std::uint16_t id) { return {0xA0, std::uint8_t(id), std::uint8_t(id >> 8), 0x00, 0xFF, 0xFF, 0xFF, 0xFF}; }

class Dispositions : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(terminal.Ready()); }
    uisupport_test::RecordedTerminal terminal;
};

TEST_F(Dispositions, EachActionKindSendsItsCommandInTheOrderAdded)
{
    UIDisposition d;
    d.AddEnableObject(1143);
    d.AddDisableObject(1141);
    d.AddHideObject(1036);
    d.AddShowObject(1036);
    d.AddNumericValue(3942, 1394);
    d.AddSoftKeyMask(1006, 10015);
    d.AddVariableReference(1031, 1002);
    d.AddListItem(1212, 30001, 2);
    d.Apply();
    const std::vector<Bytes> expected = {
        Enable(1143),
        Disable(1141),
        Hide(1036),
        ShowObj(1036),  // shown last: it stays shown
        {0xA8, 0x66, 0x0F, 0xFF, 0x72, 0x05, 0x00, 0x00},
        {0xAE, 0x01, 0xEE, 0x03, 0x1F, 0x27, 0xFF, 0xFF},
        {0xAF, 0x07, 0x04, 0x06, 0xEA, 0x03, 0x00, 0x00},
        {0xB1, 0xBC, 0x04, 0x02, 0x31, 0x75, 0xFF, 0xFF},
    };
    EXPECT_EQ(terminal.Sent(), expected);
}

TEST_F(Dispositions, ValuesApplyTheirListOncePerChange)
{
    UIBooleanDisposition flag;
    flag.AddEnableObject(true, 1);
    flag.AddDisableObject(false, 1);

    // Lists for 0 and 1, default 0; lists for 1 and 2, no default.
    UIIntegerDisposition withDefault(0);
    withDefault.AddShowObject(0, 10);
    withDefault.AddShowObject(1, 11);
    UIIntegerDisposition noDefault;
    noDefault.AddShowObject(1, 21);
    noDefault.AddShowObject(2, 22);

    UIIntegerUnionDisposition pair;
    pair.AddHideObject(1, 2, 65);
    EXPECT_TRUE(pair.HasValue(1, 2));

    struct Case {
        const char* what;
        std::function<bool()> set;
        bool result;
        std::vector<Bytes> sent;
    };
    const Case cases[] = {
        {"boolean true", [&] { flag.SetValue(true); return true; }, true, {Enable(1)}},
        {"boolean true again", [&] { flag.SetValue(true); return true; }, true, {}},
        {"boolean false", [&] { flag.SetValue(false); return true; }, true, {Disable(1)}},
        {"7 falls back to the default's list", [&] { return withDefault.SetValue(7); }, true, {ShowObj(10)}},
        {"8 then sends nothing", [&] { return withDefault.SetValue(8); }, true, {}},
        {"1 applies its list", [&] { return withDefault.SetValue(1); }, true, {ShowObj(11)}},
        {"0 applies its list", [&] { return withDefault.SetValue(0); }, true, {ShowObj(10)}},
        {"1 without default", [&] { return noDefault.SetValue(1); }, true, {ShowObj(21)}},
        {"5 has no list: nothing, and forgets", [&] { return noDefault.SetValue(5); }, false, {}},
        {"1 applies again", [&] { return noDefault.SetValue(1); }, true, {ShowObj(21)}},
        {"1 once more sends nothing", [&] { return noDefault.SetValue(1); }, true, {}},
        {"the pair (1, 2)", [&] { return pair.SetValue(1, 2); }, true, {Hide(65)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.set(), c.result);
        EXPECT_EQ(terminal.Sent(), c.sent);
    }

    std::int32_t value = 0;
    EXPECT_TRUE(withDefault.GetValue(value));
    EXPECT_EQ(value, 0);
    std::uint16_t first = 0, second = 0;
    EXPECT_TRUE(pair.GetValue(first, second));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    // The pair is filed under (1 << 16) | 2.
    UIIntegerDisposition plain;
    plain.AddDisposition(65538, pair.GetDisposition(1, 2));
    EXPECT_TRUE(plain.HasValue(65538));
    EXPECT_EQ(UIIntegerUnionDisposition::Key(1, 2), 65538);
}

TEST_F(Dispositions, AFiledListIsNotReplaced)
{
    UIIntegerDisposition d;
    UIDisposition first;
    first.AddShowObject(1);
    UIDisposition second;
    second.AddHideObject(1);
    d.AddDisposition(3, first);
    d.AddDisposition(3, second);
    bool applied = false;
    std::int32_t value = 0;
    EXPECT_FALSE(d.GetValue(value));
    applied = d.SetValue(3);
    EXPECT_TRUE(applied);
    EXPECT_EQ(terminal.Sent(), std::vector<Bytes>{ShowObj(1)});
}

} // namespace
