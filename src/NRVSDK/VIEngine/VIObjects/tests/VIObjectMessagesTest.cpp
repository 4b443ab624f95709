#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIAPIFixture.hpp"
#include "VIObjectsTestSupport.hpp"
#include "VIObjects/VIAlarmMask.hpp"
#include "VIObjects/VIContainer.hpp"
#include "VIObjects/VIFillAttribute.hpp"
#include "VIObjects/VIInputBoolean.hpp"
#include "VIObjects/VIInputButton.hpp"
#include "VIObjects/VIInputList.hpp"
#include "VIObjects/VIInputNumber.hpp"
#include "VIObjects/VILine.hpp"
#include "VIObjects/VILineAttribute.hpp"
#include "VIObjects/VINumberVariable.hpp"
#include "VIObjects/VIOutputString.hpp"
#include "VIObjects/VIPictureGraphic.hpp"
#include "VIObjects/VIPointer.hpp"
#include "VIObjects/VIRectangle.hpp"
#include "VIObjects/VISoftKey.hpp"
#include "VIObjects/VIStringVariable.hpp"
#include "VIObjects/VIWorkingSet.hpp"

// VI objects of a client whose context found a fake terminal on the bypass:
// what each change sends, and which hook each terminal message reaches.

namespace {

using namespace viapi_test;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

std::vector<std::string>* g_heard = nullptr;

void Heard(const std::string& what)
{
    if (g_heard != nullptr)
        g_heard->push_back(what);
}

std::string Str(unsigned a, unsigned b) { return std::to_string(a) + ":" + std::to_string(b); }

class PowerVI : public VI {
public:
    std::uint32_t OnPowerChange(std::uint8_t state) override
    {
        Heard("power " + std::to_string(state));
        return 0;
    }
};

// The background colour hook and the hook of unmapped attributes of a
// class, heard.
template <class Base> class Coloured : public Base {
public:
    using Base::Base;
    std::uint32_t OnChangeBackgroundColourResponse(std::uint8_t colour, std::uint8_t error) override
    {
        Heard("bg " + Str(colour, error));
        return 0;
    }
    std::uint32_t OnChangeAttributeResponse(std::uint8_t attribute, std::uint8_t error) override
    {
        Heard("attr " + Str(attribute, error));
        return 0;
    }
};

class Key : public Coloured<VISoftKey> {
public:
    using Coloured::Coloured;
    std::uint32_t OnKeyPressed(std::uint16_t id, std::uint16_t parent, std::uint8_t code) override
    {
        Heard("pressed " + Str(id, parent) + ":" + std::to_string(code));
        return 0;
    }
    std::uint32_t OnKeyReleased(std::uint16_t id, std::uint16_t parent, std::uint8_t code) override
    {
        Heard("released " + Str(id, parent) + ":" + std::to_string(code));
        return 0;
    }
    std::uint32_t OnKeyHeld(std::uint16_t id, std::uint16_t parent, std::uint8_t code) override
    {
        Heard("held " + Str(id, parent) + ":" + std::to_string(code));
        return 0;
    }
};

class Button : public Coloured<VIInputButton> {
public:
    using Coloured::Coloured;
    ~Button() override { Heard("button destroyed " + std::to_string(GetObjectId())); }
    std::uint32_t OnKeyPressed(std::uint16_t id, std::uint16_t, std::uint8_t) override
    {
        Heard("button pressed " + std::to_string(id));
        return 0;
    }
    std::uint32_t OnChangeWidthResponse(std::uint16_t width, std::uint8_t error) override
    {
        Heard("width " + Str(width, error));
        return 0;
    }
};

class Boolean : public Coloured<VIInputBoolean> {
public:
    using Coloured::Coloured;
    std::uint32_t OnValueChanged(bool flag) override
    {
        Heard(std::string("value ") + (flag ? "1" : "0"));
        return 0;
    }
    std::uint32_t OnSelect(bool selected) override
    {
        Heard(std::string("select ") + (selected ? "1" : "0"));
        return 0;
    }
    std::uint32_t OnEsc(std::uint8_t error) override
    {
        Heard("esc " + std::to_string(error));
        return 0;
    }
};

using Text = Coloured<VIOutputString>;

class Box : public VIContainer {
public:
    using VIContainer::VIContainer;
    std::uint32_t OnChangeChildLocationResponse(std::uint16_t child, std::int16_t dx, std::int16_t dy,
                                                std::uint8_t error) override
    {
        Heard("moved " + std::to_string(child) + " " + std::to_string(dx) + "," + std::to_string(dy) + " " +
              std::to_string(error));
        return 0;
    }
    std::uint32_t OnHideShowResponse(std::uint8_t shown, std::uint8_t error) override
    {
        Heard("shown " + Str(shown, error));
        return 0;
    }
    std::uint32_t OnUnhandledMessage(VTMessage* message) override
    {
        Heard("unhandled " + std::to_string(message->GetCommand()));
        return 0;
    }
};

class Words : public VIStringVariable {
public:
    using VIStringVariable::VIStringVariable;
    std::uint32_t OnStringValue(const std::uint8_t* text, std::uint8_t length) override
    {
        Heard("text " + std::string(reinterpret_cast<const char*>(text), length));
        return 0;
    }
};

class WorkingSet : public VIWorkingSet {
public:
    using VIWorkingSet::VIWorkingSet;
    std::uint32_t OnUnhandledMessage(VTMessage* message) override
    {
        Heard("ws unhandled " + std::to_string(message->GetCommand()));
        return 0;
    }
    std::uint32_t OnChangeAttributeResponse(std::uint8_t attribute, std::uint8_t) override
    {
        Heard("ws attr " + std::to_string(attribute));
        return 0;
    }
};

class VIObjectMessages : public VIAPIFixture {
protected:
    void SetUp() override
    {
        VIAPIFixture::SetUp();
        Found(vi.GetContext());
        pool.SetVI(&vi);
        g_heard = &heard;
    }
    void TearDown() override
    {
        g_heard = nullptr;
        pool.RemoveAllObjects();
        VIAPIFixture::TearDown();
    }
    std::uint32_t FromTerminal(const Bytes& bytes)
    {
        VTLargeMessage message;
        message.SetData(bytes.data(), std::uint32_t(bytes.size()), VT_MSG_KIND_VT_TO_ECU);
        return pool.HandleMessage(&message);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(heard);
        return out;
    }

    std::vector<std::string> heard;
    PowerVI vi;
    VIObjectPool pool;
};

TEST_F(VIObjectMessages, EachChangeSendsItsOneCommand)
{
    auto* box = new VIContainer(&pool, 10);
    auto* rectangle = new VIRectangle(&pool, 11);
    auto* text = new VIOutputString(&pool, 12);
    auto* line = new VILineAttribute(&pool, 13);
    auto* fill = new VIFillAttribute(&pool, 14);
    auto* flag = new VIInputBoolean(&pool, 15);
    auto* number = new VIInputNumber(&pool, 16);
    auto* list = new VIInputList(&pool, 17);
    auto* key = new VISoftKey(&pool, 18);
    auto* pointer = new VIPointer(&pool, 19);
    auto* variable = new VINumberVariable(&pool, 20);
    auto* button = new VIInputButton(&pool, 21);
    auto* alarm = new VIAlarmMask(&pool, 22);
    auto* workingSet = new VIWorkingSet(&pool, 23);
    auto* segment = new VILine(&pool, 24);
    auto* picture = new VIPictureGraphic(&pool, 25);
    auto* words = new VIStringVariable(&pool, 26);

    struct Case {
        const char* name;
        std::function<std::uint32_t()> change;
        Bytes sent;
    };
    const Case cases[] = {
        // Offsets go plus 127: -1 is 126, +5 is 132.
        {"child location", [&] { return box->ChangeChildLocation(0x14, -1, 5); }, {0xA5, 10, 0, 0x14, 0, 126, 132, 0xFF}},
        {"child position", [&] { return box->ChangeChildPosition(0x14, 300, -1); },
         {0xB4, 10, 0, 0x14, 0, 0x2C, 0x01, 0xFF, 0xFF}},
        {"size", [&] { return box->ChangeSize(200, 100); }, {0xA6, 10, 0, 200, 0, 100, 0, 0xFF}},
        {"group flag", [&] { return box->SetGroupFlag(true); }, {0xAF, 10, 0, 209, 1, 0xFF, 0xFF, 0xFF}},
        {"hide", [&] { return box->HideShow(false); }, {0xA0, 10, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"rectangle fill", [&] { return rectangle->ChangeFillAttributes(0x1234); }, {0xAF, 11, 0, 5, 0x34, 0x12, 0, 0}},
        {"rectangle suppression", [&] { return rectangle->ChangeLineSuppression(9); }, {0xAF, 11, 0, 4, 9, 0, 0, 0}},
        {"string value", [&] { return text->ChangeStringValue("hi", 2); }, {0xB3, 12, 0, 2, 0, 'h', 'i'}},
        {"string background", [&] { return text->ChangeBackgroundColour(5); }, {0xAF, 12, 0, 3, 5, 0, 0, 0}},
        {"string justification", [&] { return text->ChangeJustification(2); }, {0xAF, 12, 0, 7, 2, 0, 0, 0}},
        {"line attributes", [&] { return line->ChangeLineAttributes(1, 2, 0x55AA); }, {0xAB, 13, 0, 1, 2, 0xAA, 0x55, 0xFF}},
        {"line art", [&] { return line->ChangeArt(0x00FF); }, {0xAF, 13, 0, 3, 0xFF, 0, 0, 0}},
        {"fill attributes", [&] { return fill->ChangeFillAttributes(2, 3, 0x0102); }, {0xAC, 14, 0, 2, 3, 2, 1, 0xFF}},
        {"fill type", [&] { return fill->ChangeType(1); }, {0xAF, 14, 0, 1, 1, 0, 0, 0}},
        {"boolean value", [&] { return flag->ChangeValue(true); }, {0xA8, 15, 0, 0xFF, 1, 0, 0, 0}},
        {"boolean background", [&] { return flag->ChangeBackgroundColour(4); }, {0xA7, 15, 0, 4, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"boolean foreground", [&] { return flag->ChangeForegroundColour(0x0203); }, {0xAF, 15, 0, 3, 3, 2, 0, 0}},
        {"number scale", [&] { return number->ChangeScale(0x3F000000); }, {0xAF, 16, 0, 10, 0, 0, 0, 0x3F}},
        {"number offset", [&] { return number->ChangeOffset(-2); }, {0xAF, 16, 0, 9, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"number format", [&] { return number->ChangeFormat(true); }, {0xAF, 16, 0, 12, 1, 0, 0, 0}},
        {"number disable", [&] { return number->EnableDisable(false); }, {0xA1, 16, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"number activate", [&] { return number->ActivateInputObject(); }, {0xA2, 16, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"number focus", [&] { return number->FocusInputObject(); }, {0xA2, 16, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}},
        {"number escape", [&] { return number->Escape(); }, {0x92, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"list item", [&] { return list->ChangeListItem(2, 0x0304); }, {0xB1, 17, 0, 2, 4, 3, 0xFF, 0xFF}},
        {"list value", [&] { return list->ChangeValue(3); }, {0xA8, 17, 0, 0xFF, 3, 0, 0, 0}},
        {"key code", [&] { return key->ChangeKeyCode(9); }, {0xAF, 18, 0, 2, 9, 0, 0, 0}},
        {"key activate", [&] { return key->ActivateInputObject(); }, {0xA2, 18, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"pointer", [&] { return pointer->ChangeValue(0x0A0B); }, {0xA8, 19, 0, 0xFF, 0x0B, 0x0A, 0, 0}},
        {"number variable", [&] { return variable->ChangeValue(0x01020304); }, {0xA8, 20, 0, 0xFF, 4, 3, 2, 1}},
        {"latchable", [&] { return button->ChangeLatchable(true); }, {0xAF, 21, 0, 6, 1, 0, 0, 0}},
        {"border", [&] { return button->ChangeBorderColour(7); }, {0xAF, 21, 0, 4, 7, 0, 0, 0}},
        {"alarm soft keys", [&] { return alarm->ChangeSoftKeyMask(3000); }, {0xAE, 2, 22, 0, 0xB8, 0x0B, 0xFF, 0xFF}},
        {"alarm priority", [&] { return alarm->ChangePriority(1); }, {0xB0, 22, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"alarm signal", [&] { return alarm->ChangeAcousticSignal(3); }, {0xAF, 22, 0, 4, 3, 0, 0, 0}},
        {"active mask", [&] { return workingSet->ChangeActiveMask(1000); }, {0xAD, 23, 0, 0xE8, 0x03, 0xFF, 0xFF, 0xFF}},
        {"show mask", [&] { return workingSet->ShowMask(1001); }, {0xAF, 23, 0, 207, 0xE9, 0x03, 0, 0}},
        {"restore mask", [&] { return workingSet->RestoreMask(); }, {0xAF, 23, 0, 207, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"layout input", [&] { return workingSet->SetLayoutInput(true); }, {0xAF, 23, 0, 208, 1, 0, 0, 0}},
        {"end point", [&] { return segment->ChangeEndPoint(30, 40, 1); }, {0xA9, 24, 0, 30, 0, 40, 0, 1}},
        {"line direction", [&] { return segment->ChangeLineDirection(true); }, {0xAF, 24, 0, 4, 1, 0, 0, 0}},
        {"map id", [&] { return picture->ChangeMapId(7); }, {0xAF, 25, 0, 201, 7, 0, 0, 0}},
        {"transparency", [&] { return picture->ChangeTransparencyColour(9); }, {0xAF, 25, 0, 3, 9, 0, 0, 0}},
        {"variable text", [&] { return words->ChangeStringValue("", 0); }, {0xB3, 26, 0, 0, 0}},
        {"label", [&] { return box->ChangeLabelVariable(0x1111); }, {0xAF, 10, 0, 203, 0x11, 0x11, 0xFF, 0xFF}},
        {"any attribute", [&] { return box->ChangeAttribute(210, 0x04030201); }, {0xAF, 10, 0, 210, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.change(), 0u) << c.name;
        const auto sent = Sent(1);
        ASSERT_EQ(sent.size(), 1u) << c.name;
        EXPECT_EQ(sent[0], c.sent) << c.name;
    }
}

TEST_F(VIObjectMessages, WithoutAPoolOrVINothingIsSent)
{
    VIContainer alone(nullptr, 40);
    EXPECT_EQ(alone.ChangeAttribute(1, 2), 1u);
    EXPECT_EQ(alone.ChangeLabelVariable(3), 1u);
    EXPECT_EQ(alone.HideShow(true), 1u);
    VIObjectPool unconnected;
    auto* box = new VIContainer(&unconnected, 41);
    EXPECT_EQ(box->ChangeAttribute(1, 2), 1u);
    EXPECT_EQ(box->ChangeChildLocation(1, 0, 0), 1u);
    EXPECT_TRUE(viobjects_test::SentSoFar(vi.GetContext()).empty());
}

TEST_F(VIObjectMessages, DynamicIdsCountDownAndATakenIdReplacesItsObject)
{
    EXPECT_EQ((new VIContainer(&pool, 0xFFFF))->GetObjectId(), 0xFFFE);
    EXPECT_EQ((new VIRectangle(&pool, 0xFFFF))->GetObjectId(), 0xFFFD);

    testsupport::OutputCapture log;
    new Button(&pool, 7);
    auto* second = new Button(&pool, 7);
    EXPECT_EQ(Take(), (std::vector<std::string>{"button destroyed 7"}));
    EXPECT_NE(log.Text().find("WARNING: Replacing existing object id 7"), std::string::npos);
    EXPECT_EQ(pool.FindObject(7, 6), second);
    FromTerminal({0x01, 1, 7, 0, 0x20, 0, 3, 0xFF});
    EXPECT_EQ(Take(), (std::vector<std::string>{"button pressed 7"}));
    EXPECT_EQ(Sent(1)[0], (Bytes{0x01, 1, 7, 0, 0x20, 0, 3, 0xFF}));
}

TEST_F(VIObjectMessages, ActivationsCallTheirHookAndAreAlwaysAnswered)
{
    new Key(&pool, 0x10);
    struct Case {
        std::uint8_t code;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {0, {"released 16:32:5"}},
        {1, {"pressed 16:32:5"}},
        {2, {"held 16:32:5"}},
        // Aborted: no hook, still answered.
        {3, {}},
    };
    for (const Case& c : cases) {
        FromTerminal({0x00, c.code, 0x10, 0, 0x20, 0, 5, 0xFF});
        EXPECT_EQ(Take(), c.heard) << int(c.code);
        EXPECT_EQ(Sent(1)[0], (Bytes{0x00, c.code, 0x10, 0, 0x20, 0, 5, 0xFF})) << int(c.code);
    }

    // The alarm mask's own key (key code 0) is answered by the mask.
    new VIAlarmMask(&pool, 0x30);
    FromTerminal({0x00, 1, 0x44, 0, 0x30, 0, 0, 0xFF});
    EXPECT_EQ(Sent(1)[0], (Bytes{0x00, 1, 0x44, 0, 0x30, 0, 0, 0xFF}));
}

TEST_F(VIObjectMessages, ChangeAttributeResponsesReachTheHookOfTheirAttribute)
{
    auto* key = new Key(&pool, 0x10);
    auto* button = new Button(&pool, 0x11);
    auto* flag = new Boolean(&pool, 0x12);
    auto* text = new Text(&pool, 0x13);
    key->ChangeBackgroundColour(4);
    button->ChangeAttribute(3, 5);
    flag->ChangeBackgroundColour(6);
    text->ChangeBackgroundColour(7);
    Sent(4);

    struct Case {
        Bytes message;
        std::string heard;
    };
    const Case cases[] = {
        {{0xAF, 0x10, 0, 1, 0, 0xFF, 0xFF, 0xFF}, "bg 4:0"},
        {{0xAF, 0x10, 0, 3, 4, 0xFF, 0xFF, 0xFF}, "attr 3:4"},
        {{0xA7, 0x10, 0, 4, 0, 0xFF, 0xFF, 0xFF}, "bg 4:0"},
        {{0xAF, 0x11, 0, 3, 1, 0xFF, 0xFF, 0xFF}, "bg 5:1"},
        {{0xAF, 0x11, 0, 1, 0, 0xFF, 0xFF, 0xFF}, "width 5:0"},
        {{0xAF, 0x11, 0, 99, 2, 0xFF, 0xFF, 0xFF}, "attr 99:2"},
        {{0xAF, 0x12, 0, 1, 0, 0xFF, 0xFF, 0xFF}, "bg 6:0"},
        {{0xAF, 0x12, 0, 5, 0, 0xFF, 0xFF, 0xFF}, "attr 5:0"},
        {{0xAF, 0x13, 0, 3, 0, 0xFF, 0xFF, 0xFF}, "bg 7:0"},
        {{0xAF, 0x13, 0, 8, 8, 0xFF, 0xFF, 0xFF}, "attr 8:8"},
    };
    for (const Case& c : cases) {
        FromTerminal(c.message);
        EXPECT_EQ(Take(), std::vector<std::string>{c.heard}) << c.heard;
    }
}

TEST_F(VIObjectMessages, OperatorInputReachesTheInputHooks)
{
    new Boolean(&pool, 0x12);
    auto* words = new Words(&pool, 0x14);
    FromTerminal({0x05, 0x12, 0, 0xFF, 1, 0, 0, 0});
    FromTerminal({0x05, 0x12, 0, 0xFF, 0, 0, 0, 0});
    FromTerminal({0x03, 0x12, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF});
    FromTerminal({0x04, 0x12, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(Take(), (std::vector<std::string>{"value 1", "value 0", "select 1", "esc 0"}));

    // A length byte past the message's end gives the text that is there.
    FromTerminal({0x08, 0x14, 0, 10, 'a', 'b', 'c'});
    FromTerminal({0x08, 0x14, 0, 2, 'a', 'b', 'c', 0xFF});
    EXPECT_EQ(Take(), (std::vector<std::string>{"text abc", "text ab"}));
    VTLargeMessage direct;
    const Bytes bytes = {0x08, 0x14, 0, 5};
    direct.SetData(bytes.data(), 4, VT_MSG_KIND_VT_TO_ECU);
    EXPECT_EQ(words->HandleMessage(&direct), 0u);
    EXPECT_EQ(Take(), (std::vector<std::string>{"text "}));
}

TEST_F(VIObjectMessages, MessagesShorterThanTheirFieldsCallNoHook)
{
    testsupport::OutputCapture log;
    auto* box = new Box(&pool, 0x20);
    auto* flag = new Boolean(&pool, 0x12);
    const Bytes tooShort[] = {
        {0xA5, 0x20, 0, 0x21, 0},      // no error byte
        {0xA0, 0x20, 0, 1},            // no error byte
        {0xAF, 0x20, 0, 3},            // no error byte
    };
    for (const Bytes& bytes : tooShort) {
        VTLargeMessage message;
        message.SetData(bytes.data(), std::uint32_t(bytes.size()), VT_MSG_KIND_VT_TO_ECU);
        EXPECT_EQ(box->HandleMessage(&message), 0u);
    }
    const Bytes value = {0x05, 0x12, 0, 0xFF, 1, 0};
    VTLargeMessage message;
    message.SetData(value.data(), std::uint32_t(value.size()), VT_MSG_KIND_VT_TO_ECU);
    EXPECT_EQ(flag->HandleMessage(&message), 0u);
    EXPECT_TRUE(Take().empty());
    EXPECT_NE(log.Text().find("needed"), std::string::npos);

    // The same messages whole reach the hooks, with the offsets sent.
    box->ChangeChildLocation(0x21, -3, 4);
    Sent(1);
    FromTerminal({0xA5, 0x20, 0, 0x21, 0, 0, 0xFF, 0xFF});
    FromTerminal({0xA0, 0x20, 0, 1, 0, 0xFF, 0xFF, 0xFF});
    FromTerminal({0xAD, 0x20, 0, 0, 0, 0, 0xFF, 0xFF});
    EXPECT_EQ(Take(), (std::vector<std::string>{"moved 33 -3,4 0", "shown 1:0", "unhandled 173"}));
}

TEST_F(VIObjectMessages, PowerNoticeOnTheWorkingSetReachesTheVI)
{
    new WorkingSet(&pool, 0);
    FromTerminal({0xAF, 0, 0, 202, 2, 0xFF, 0xFF, 0xFF});
    FromTerminal({0xAF, 0, 0, 5, 0, 0xFF, 0xFF, 0xFF});
    FromTerminal({0xAD, 0, 0, 0xE8, 0x03, 0, 0xFF, 0xFF});
    EXPECT_EQ(Take(), (std::vector<std::string>{"power 2", "ws unhandled 175", "ws unhandled 173"}));
}

TEST_F(VIObjectMessages, SharedPictureBufferIsMadeOnceAndGoesWithItsObject)
{
    auto* picture = new VIPictureGraphic(&pool, 0x50);
    EXPECT_EQ(picture->CreateSharedBuffer("VIPictureTest0", 0, 10), nullptr);
    // 4096 x 2049 bytes is above what the terminal reads; the product does
    // not fit 32 bits only in 64-bit arithmetic.
    EXPECT_EQ(picture->CreateSharedBuffer("VIPictureTest1", 4096, 2049), nullptr);
    EXPECT_EQ(picture->CreateSharedBuffer("VIPictureTest2", 0x10000, 0x10000), nullptr);
    auto* pixels = static_cast<std::uint8_t*>(picture->CreateSharedBuffer("VIPictureTest3", 12, 10));
    ASSERT_NE(pixels, nullptr);
    std::memset(pixels, 9, 120);
    const std::uint32_t region = picture->GetSharedRegionId();
    EXPECT_EQ(SharedData_RegionSize(region), 120u);
    EXPECT_EQ(picture->CreateSharedBuffer("VIPictureTest4", 12, 10), nullptr);
    EXPECT_EQ(picture->GetSharedRegionId(), region);

    EXPECT_EQ(picture->RefreshFromSharedBuffer(), 0u);
    EXPECT_EQ(Sent(1)[0], (Bytes{0xAF, 0x50, 0, 200, std::uint8_t(region), std::uint8_t(region >> 8),
                                 std::uint8_t(region >> 16), std::uint8_t(region >> 24)}));
    pool.RemoveObject(0x50);
    EXPECT_EQ(SharedData_RegionAttachCount(region), -1);
}

} // namespace
