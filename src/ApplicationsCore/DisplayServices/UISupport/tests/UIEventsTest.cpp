#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::int32_t Len(const Bytes& b) { return static_cast<std::int32_t>(b.size()); }

// ISO 11783-6 Button Activation: key released, button 1143 on mask 1006,
// key code 7.
const Bytes kButtonReleased = {0x01, 0x00, 0x77, 0x04, 0xEE, 0x03, 0x07, 0xFF};

TEST(UIButtonActivationEvent, ReadsTheTerminalsEightBytesAndDefaultsOtherwise)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::uint32_t code, activation;
        std::uint16_t object, parent;
        std::uint8_t key;
    };
    Bytes seven(kButtonReleased.begin(), kButtonReleased.end() - 1);
    Bytes nine = kButtonReleased;
    nine.push_back(0xFF);
    const Case cases[] = {
        {"button released", kButtonReleased, 1, 0, 1143, 1006, 7},
        {"soft key pressed", {0x00, 0x01, 0x7E, 0x08, 0xEE, 0x03, 0x00, 0xFF}, 0, 1, 2174, 1006, 0},
        // A handler acting on a release would act on these; senders never make them.
        {"seven bytes", seven, 1, 0, 0, 0, 0},
        {"nine bytes", nine, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UIButtonActivationEvent e(c.bytes.data(), Len(c.bytes));
        EXPECT_EQ(e.GetCode(), c.code);
        EXPECT_EQ(e.GetKeyActivationCode(), c.activation);
        EXPECT_EQ(e.GetObjectId(), c.object);
        EXPECT_EQ(e.GetParentId(), c.parent);
        EXPECT_EQ(e.GetKeyNumber(), c.key);
    }
    UIButtonActivationEvent none(nullptr, 8);
    EXPECT_EQ(none.GetCode(), 1u);
}

TEST(UIStringEvents, TextIsAllThatWasAnnouncedOrNothing)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::string text;
        std::uint16_t object;
    };
    const Case changes[] = {
        {"whole", {0x08, 0x10, 0x27, 0x03, 'a', 'b', 'c', 0xFF}, "abc", 10000},
        {"padding after the text", {0x08, 0x10, 0x27, 0x02, 'a', 'b', 0xFF, 0xFF}, "ab", 10000},
        {"over-announced", {0x08, 0x10, 0x27, 0x09, 'a', 'b', 'c', 0xFF}, "", 10000},
        {"empty", {0x08, 0x10, 0x27, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, "", 10000},
        {"too short", {0x08, 0x10, 0x27}, "", 0},
    };
    for (const Case& c : changes) {
        SCOPED_TRACE(c.what);
        UIStringChangeEvent e(c.bytes.data(), Len(c.bytes));
        EXPECT_EQ(std::string(e.GetString()), c.text);
        EXPECT_EQ(e.GetLength(), c.text.size());
        EXPECT_EQ(e.GetObjectId(), c.object);
    }
    const Case values[] = {
        {"whole", {0x66, 0x10, 0x27, 0x03, 0x00, 'x', 'y', 'z'}, "xyz", 10000},
        {"length 0", {0x66, 0x10, 0x27, 0x00, 0x00}, "", 10000},
        {"over-announced", {0x66, 0x10, 0x27, 0x00, 0x01, 'x'}, "", 10000},
        {"four bytes", {0x66, 0x10, 0x27, 0x00}, "", 0},
    };
    for (const Case& c : values) {
        SCOPED_TRACE(c.what);
        UIStringValueEvent e(c.bytes.data(), Len(c.bytes));
        EXPECT_EQ(std::string(e.GetString()), c.text);
        EXPECT_EQ(e.GetObjectId(), c.object);
    }
}

TEST(UIEvents, EncodersWriteTheTerminalsLayoutIntoEightBytesOnly)
{
    Bytes b(8, 0);
    UINumberChangeEvent::Encode(1204, 0x01020304, b.data(), 8);
    EXPECT_EQ(b, (Bytes{0x05, 0xB4, 0x04, 0xFF, 0x04, 0x03, 0x02, 0x01}));
    UINumberChangeEvent back(b.data(), 8);
    EXPECT_EQ(back.GetObjectId(), 1204);
    EXPECT_EQ(back.GetValue(), 0x01020304u);
    EXPECT_EQ(back.GetValueAsByte(), 0x04);

    UIEnableDisableResponseEvent::Encode(1143, 0, 0x02, b.data(), 8);
    EXPECT_EQ(b, (Bytes{0xA1, 0x77, 0x04, 0x00, 0x02, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(UIEnableDisableResponseEvent(b.data(), 8).IsDisabled());

    UINumberChangeResponseEvent::Encode(1204, 0x10, 300, b.data(), 8);
    EXPECT_EQ(b, (Bytes{0xA8, 0xB4, 0x04, 0x10, 0x2C, 0x01, 0x00, 0x00}));

    Bytes nine(9, 0xAA);
    UINumberChangeEvent::Encode(1, 2, nine.data(), 9);
    EXPECT_EQ(nine, Bytes(9, 0xAA));

    Bytes seven(7, 0xAA);
    UIPageEvent(UI_PAGE_ACCEPT, 3).Encode(seven.data(), 7);
    EXPECT_EQ(seven, Bytes(7, 0xAA));
    Bytes ten(10, 0);
    UIPageEvent(UI_PAGE_ACCEPT, 0x0203).Encode(ten.data(), 10);
    EXPECT_EQ(ten, (Bytes{116, 0x03, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(UIEvents, DefaultsOfTheOtherClasses)
{
    const Bytes shortBytes = {0xAF, 0x01};
    UIContainerEvent container(shortBytes.data(), Len(shortBytes));
    EXPECT_EQ(container.GetCode(), 1u);
    EXPECT_EQ(container.GetAttributeId(), 225u);
    EXPECT_EQ(container.GetValue(), 5u);
    const Bytes navigation = {0xAF, 0x34, 0x12, 0xD3, 0x02, 0xFF, 0xFF, 0xFF};
    UIContainerEvent moved(navigation.data(), Len(navigation));
    EXPECT_EQ(moved.GetObjectId(), 0x1234);
    EXPECT_EQ(moved.GetAttributeId(), 0xD3u);
    EXPECT_EQ(moved.GetValue(), 2u);

    UIPageEvent page(shortBytes.data(), Len(shortBytes));
    EXPECT_EQ(page.GetCode(), 125u);
    EXPECT_EQ(page.GetId(), 0xFFFF);
    UIDataMaskEvent mask(shortBytes.data(), Len(shortBytes));
    EXPECT_EQ(mask.GetCode(), 240u);

    const Bytes timer = {0x34, 0x12, 0x05, 0x00, 0x10, 0x00, 0x00, 0x00};
    UITimerEvent expired(timer.data(), Len(timer));
    EXPECT_EQ(expired.GetTimerId(), 0x1234);
    EXPECT_EQ(expired.GetTime(), 16u);

    const Bytes esc = {0x04, 0x10, 0x27, 0x03, 0xFF, 0xFF, 0xFF, 0xFF};
    UIESCEvent escaped(esc.data(), Len(esc));
    EXPECT_EQ(escaped.GetObjectId(), 10000);
    EXPECT_EQ(escaped.GetErrorCode(), 3);
}

TEST(UIHandlerKey, OrdersByTypeObjectAndPageOnly)
{
    const UIHandlerKey a(1, 1143, 3, 10);
    const UIHandlerKey b(1, 1143, 3, 20);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(UIHandlerKey(1, 1143, 3) < UIHandlerKey(1, 1143, 4));
    EXPECT_TRUE(UIHandlerKey(1, 1143, 0xFFFF) < UIHandlerKey(1, 1144, 0));
    EXPECT_TRUE(UIHandlerKey(1, 0xFFFF, 0) < UIHandlerKey(4, 0, 0));
    const UIHandlerKey none;
    EXPECT_EQ(none.GetEventType(), 255);
    EXPECT_EQ(none.GetRegistrationHandle(), 0x0FFFFFFFu);
}

} // namespace
