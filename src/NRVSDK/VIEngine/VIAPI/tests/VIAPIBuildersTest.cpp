/*
 * Calls the VIAPI command builders one at a time and compares the message each call produces, byte
 * by byte, with a literal expectation. The fixture prepares a context that can reach the terminal;
 * Built() passes it to a builder, demands return code 0 and fetches the single message that came
 * out. Two tables cover the fixed 8-byte commands, one of them just for Change Attribute, and the
 * remaining tests cover longer messages, the bounds of a caller's buffer, and the refusals after a
 * stop or without a connection. Those refusal tests call the builders directly, because there the
 * return code 1 is what counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIAPIChangeAttribute.hpp"
#include "VIAPIFixture.hpp"

namespace {

using namespace viapi_test;

// GoogleTest takes ownership of the environment and deletes it itself, so it must not be deleted
// here or be a static object. The variable exists so that its initializer runs before the tests
// start; the environment is then set up before the first test and torn down after the last.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

using Builder = std::function<std::uint32_t(VIAPIContext*)>;

// Four different bytes, so that a cut or swapped value shows in the result. Cast to 8 bits it
// leaves 0x78, cast to 16 bits 0x5678, sent as 78 56, and uncast it goes out as 78 56 34 12.
constexpr std::uint32_t kWide = 0x12345678;
// Exactly seven characters and no terminating zero. With the command byte in front they fill the
// 8-byte message, which is why the three version commands that carry a label show no 0xFF padding.
const std::uint8_t kLabel[7] = {'v', 'e', 'r', 's', 'i', 'o', 'n'};

// GoogleTest builds a new fixture object for each test, so a context changed by one test does not
// reach the next. Tests expecting success go through Built(); tests expecting a refusal use the
// context directly.
class VIAPIBuilders : public VIAPIFixture {
protected:
    // Runs before each test body, so a test starts with a context whose commands are accepted. A
    // test that needs an unprepared context has to declare its own, as the last test does.
    void SetUp() override
    {
        // An override replaces the base method, so the base setup has to be called by hand, and it
        // comes first so that the shared test surroundings stand before the context is prepared.
        VIAPIFixture::SetUp();
        // Gives the context its way to the terminal. Without this step it would be like the
        // default-constructed context of the last test, for which the builders return 1, and the
        // table tests would fail on their first row.
        Found(context);
    }
    // Sends one command and returns what the terminal got.
    Bytes Built(const Builder& build)
    {
        // A builder returns 0 when it accepted the command. The check is an EXPECT because the
        // ASSERT macros return without a value and so do not compile in a function that returns
        // Bytes; after a failure the code goes on to the fetch below.
        EXPECT_EQ(build(&context), 0u);
        // Fetches what this one call produced. Callers run Built() many times on the same context,
        // so the messages of an earlier call must already be out of the way here, or the count
        // tested below would be off.
        std::vector<Bytes> sent = Sent(1);
        // No message, or more than one, becomes an empty result. The expectations in this file are
        // never empty, so the caller's comparison then fails under the name of its row, where
        // indexing an empty list would be undefined behaviour.
        return sent.size() == 1 ? sent[0] : Bytes{};
    }
    // Handed to the builders by pointer and shared by all calls within one test, so a command must
    // leave it fit for the next one.
    VIAPIContext context;
};

// The 8-byte commands, field by field as ISO 11783-6 lays them out (and the
// display's own commands as its terminal reads them).
TEST_F(VIAPIBuilders, EightByteCommandsAsTheStandardLaysThemOut)
{
    // One row for one builder call. The arguments are fixed inside the row, so builders with quite
    // different parameter lists can share a table.
    struct Case {
        // Printed when a comparison fails. The loop has one EXPECT for the whole table, so the
        // name is what tells which command went wrong.
        const char* name;
        // Holds either a lambda that binds the arguments or, for a command without arguments, the
        // VIAPI function itself, since that can already be called with just the context.
        Builder build;
        // The whole message including the command byte, eight bytes in each row. Bytes a command
        // does not use are expected as 0xFF, but the unused high bytes of a numeric value are
        // zero: the 8-bit value 0x9A goes out as 9A 00 00 00.
        Bytes bytes;
    };
    // Multi-byte fields go low byte first, so id 0x0102 is 02 01. Child offsets are sent plus 127:
    // -1 gives 126, 5 gives 132, and the edges -127 and 128 give 0 and 255. A size packs two
    // halves: 0x00F00140 yields 40 01 (320), then F0 00 (240). The audio call turns 800, which is
    // 0x0320, into 20 03. Argument order is not always byte order: attribute 205 puts the
    // character ahead of the 16-bit value, and SendProprietary65 puts the id ahead of the number
    // passed first.
    const Case cases[] = {
        {"GetMemory", [](VIAPIContext* c) { return VIAPI_GetMemory(0x01020304, c); },
         {0xC0, 0xFF, 0x04, 0x03, 0x02, 0x01, 0xFF, 0xFF}},
        {"GetNumberOfSoftKeys", VIAPI_GetNumberOfSoftKeys, {0xC2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"GetTextFontData", VIAPI_GetTextFontData, {0xC3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"GetHardware", VIAPI_GetHardware, {0xC7, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"GetVersions", VIAPI_GetVersions, {0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"StoreVersion", [](VIAPIContext* c) { return VIAPI_StoreVersion(kLabel, c); },
         {0xD0, 'v', 'e', 'r', 's', 'i', 'o', 'n'}},
        {"LoadVersion", [](VIAPIContext* c) { return VIAPI_LoadVersion(kLabel, c); },
         {0xD1, 'v', 'e', 'r', 's', 'i', 'o', 'n'}},
        {"DeleteVersion", [](VIAPIContext* c) { return VIAPI_DeleteVersion(kLabel, c); },
         {0xD2, 'v', 'e', 'r', 's', 'i', 'o', 'n'}},
        {"DeleteObjectPool", VIAPI_DeleteObjectPool, {0xB2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"WorkingSetMaintenance", VIAPI_WorkingSetMaintenance, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"HideObject", [](VIAPIContext* c) { return VIAPI_HideObject(0x0102, c); },
         {0xA0, 0x02, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ShowObject", [](VIAPIContext* c) { return VIAPI_ShowObject(0x0102, c); },
         {0xA0, 0x02, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"EnableObject", [](VIAPIContext* c) { return VIAPI_EnableObject(0x0102, c); },
         {0xA1, 0x02, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"DisableObject", [](VIAPIContext* c) { return VIAPI_DisableObject(0x0102, c); },
         {0xA1, 0x02, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"SelectInputObject", [](VIAPIContext* c) { return VIAPI_SelectInputObject(0x0102, c); },
         {0xA2, 0x02, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"FocusInputObject", [](VIAPIContext* c) { return VIAPI_FocusInputObject(0x0102, c); },
         {0xA2, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0}},
        {"ESC", VIAPI_ESC, {0x92, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ControlAudioSignal", [](VIAPIContext* c) { return VIAPI_ControlAudioSignal(3, 800, 100, 0x0203, c); },
         {0xA3, 0x03, 0x20, 0x03, 0x64, 0x00, 0x03, 0x02}},
        {"SetAudioVolume", [](VIAPIContext* c) { return VIAPI_SetAudioVolume(75, c); },
         {0xA4, 75, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ChangeChildLocation", [](VIAPIContext* c) { return VIAPI_ChangeChildLocation(0x0102, 0x0304, -1, 5, c); },
         {0xA5, 0x02, 0x01, 0x04, 0x03, 126, 132, 0xFF}},
        {"ChangeChildLocationEdges", [](VIAPIContext* c) { return VIAPI_ChangeChildLocation(1, 2, -127, 128, c); },
         {0xA5, 0x01, 0x00, 0x02, 0x00, 0, 255, 0xFF}},
        {"ChangeSize", [](VIAPIContext* c) { return VIAPI_ChangeSize(0x0102, 0x00F00140, c); },
         {0xA6, 0x02, 0x01, 0x40, 0x01, 0xF0, 0x00, 0xFF}},
        {"ChangeSizeExtended", [](VIAPIContext* c) { return VIAPI_ChangeSizeExtended(0x0102, 0x00F00140, 7, c); },
         {0xA6, 0x02, 0x01, 0x40, 0x01, 0xF0, 0x00, 0x07}},
        {"ChangeBackgroundColour", [](VIAPIContext* c) { return VIAPI_ChangeBackgroundColour(0x0102, 12, c); },
         {0xA7, 0x02, 0x01, 12, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ChangeNumericValue8", [](VIAPIContext* c) { return VIAPI_ChangeNumericValue8(5, 0x9A, c); },
         {0xA8, 0x05, 0x00, 0xFF, 0x9A, 0x00, 0x00, 0x00}},
        {"ChangeNumericValueShort", [](VIAPIContext* c) { return VIAPI_ChangeNumericValueShort(5, 0x1234, c); },
         {0xA8, 0x05, 0x00, 0xFF, 0x34, 0x12, 0x00, 0x00}},
        {"ChangeNumericValue", [](VIAPIContext* c) { return VIAPI_ChangeNumericValue(5, kWide, c); },
         {0xA8, 0x05, 0x00, 0xFF, 0x78, 0x56, 0x34, 0x12}},
        {"ChangeEndPoint", [](VIAPIContext* c) { return VIAPI_ChangeEndPoint(0x0102, 0x00200010, 1, c); },
         {0xA9, 0x02, 0x01, 0x10, 0x00, 0x20, 0x00, 0x01}},
        {"ChangeFontAttributes", [](VIAPIContext* c) { return VIAPI_ChangeFontAttributes(0x0102, 1, 6, 0, 2, c); },
         {0xAA, 0x02, 0x01, 1, 6, 0, 2, 0xFF}},
        {"ChangeLineAttributes", [](VIAPIContext* c) { return VIAPI_ChangeLineAttributes(0x0102, 4, 2, 0xF0F0, c); },
         {0xAB, 0x02, 0x01, 4, 2, 0xF0, 0xF0, 0xFF}},
        {"ChangeFillAttributes", [](VIAPIContext* c) { return VIAPI_ChangeFillAttributes(0x0102, 2, 9, 0x0304, c); },
         {0xAC, 0x02, 0x01, 2, 9, 0x04, 0x03, 0xFF}},
        {"ChangeActiveMask", [](VIAPIContext* c) { return VIAPI_ChangeActiveMask(0x0102, 0x0304, c); },
         {0xAD, 0x02, 0x01, 0x04, 0x03, 0xFF, 0xFF, 0xFF}},
        {"ChangeSoftKeyMask", [](VIAPIContext* c) { return VIAPI_ChangeSoftKeyMask(1, 0x0102, 0x0304, c); },
         {0xAE, 0x01, 0x02, 0x01, 0x04, 0x03, 0xFF, 0xFF}},
        {"ChangePriority", [](VIAPIContext* c) { return VIAPI_ChangePriority(0x0102, 1, c); },
         {0xB0, 0x02, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"ChangeListItem", [](VIAPIContext* c) { return VIAPI_ChangeListItem(0x0102, 3, 0x0304, c); },
         {0xB1, 0x02, 0x01, 0x03, 0x04, 0x03, 0xFF, 0xFF}},
        {"ChangeAttribute", [](VIAPIContext* c) { return VIAPI_ChangeAttribute(0x0102, 7, 9, c); },
         {0xAF, 0x02, 0x01, 7, 9, 0x00, 0x00, 0x00}},
        {"ChangeAttribute203", [](VIAPIContext* c) { return VIAPI_ChangeAttribute203(0x0102, 0x0304, c); },
         {0xAF, 0x02, 0x01, 203, 0x04, 0x03, 0xFF, 0xFF}},
        {"ChangeAttribute205", [](VIAPIContext* c) { return VIAPI_ChangeAttribute205(0x0102, 0x0304, 'C', c); },
         {0xAF, 0x02, 0x01, 205, 'C', 0x04, 0x03, 0xFF}},
        {"ChangeAttribute209", [](VIAPIContext* c) { return VIAPI_ChangeAttribute209(0x0102, true, c); },
         {0xAF, 0x02, 0x01, 209, 1, 0xFF, 0xFF, 0xFF}},
        {"ChangeAttribute211", [](VIAPIContext* c) { return VIAPI_ChangeAttribute211(0x0102, c); },
         {0xAF, 0x02, 0x01, 211, 4, 0xFF, 0xFF, 0xFF}},
        {"ChangeAttribute212", [](VIAPIContext* c) { return VIAPI_ChangeAttribute212(0x0102, false, c); },
         {0xAF, 0x02, 0x01, 212, 0, 0xFF, 0xFF, 0xFF}},
        {"SendProprietary65", [](VIAPIContext* c) { return VIAPI_SendProprietary65(253, 0x0102, c); },
         {0x65, 0x02, 0x01, 253, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"SendProprietary66", [](VIAPIContext* c) { return VIAPI_SendProprietary66(0x0102, c); },
         {0x66, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"EnqueueDequeueMCAlarmShort", [](VIAPIContext* c) { return VIAPI_EnqueueDequeueMCAlarmShort(0x0102, c); },
         {0x61, 0x00, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"SoftKeyActivationResponse",
         [](VIAPIContext* c) { return VIAPI_SoftKeyActivationResponse(1, 0x0102, 0x0304, 2, c); },
         {0x00, 0x01, 0x02, 0x01, 0x04, 0x03, 0x02, 0xFF}},
        {"ButtonActivationResponse",
         [](VIAPIContext* c) { return VIAPI_ButtonActivationResponse(0, 0x0102, 0x0304, 9, c); },
         {0x01, 0x00, 0x02, 0x01, 0x04, 0x03, 0x09, 0xFF}},
        {"PointingEventResponse", [](VIAPIContext* c) { return VIAPI_PointingEventResponse(0x01E00320, c); },
         {0x02, 0x20, 0x03, 0xE0, 0x01, 0xFF, 0xFF, 0xFF}},
        {"SelectInputObjectResponse", [](VIAPIContext* c) { return VIAPI_SelectInputObjectResponse(0x0102, 1, c); },
         {0x03, 0x02, 0x01, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"VTESCResponse", [](VIAPIContext* c) { return VIAPI_VTESCResponse(0x0102, c); },
         {0x04, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"VTChangeNumericValueResponse8",
         [](VIAPIContext* c) { return VIAPI_VTChangeNumericValueResponse8(0x0102, 0x9A, c); },
         {0x05, 0x02, 0x01, 0xFF, 0x9A, 0x00, 0x00, 0x00}},
        {"VTChangeNumericValueResponse",
         [](VIAPIContext* c) { return VIAPI_VTChangeNumericValueResponse(0x0102, kWide, c); },
         {0x05, 0x02, 0x01, 0xFF, 0x78, 0x56, 0x34, 0x12}},
        {"VTChangeActiveMaskResponse", [](VIAPIContext* c) { return VIAPI_VTChangeActiveMaskResponse(0x0102, c); },
         {0x06, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"VTChangeSoftKeyMaskResponse",
         [](VIAPIContext* c) { return VIAPI_VTChangeSoftKeyMaskResponse(0x0102, 0x0304, c); },
         {0x07, 0x02, 0x01, 0x04, 0x03, 0xFF, 0xFF, 0xFF}},
        {"AuxiliaryAssignmentType2Response",
         [](VIAPIContext* c) { return VIAPI_AuxiliaryAssignmentType2Response(0x80, 3, 0x0102, c); },
         {0x24, 0x80, 0x03, 0x02, 0x01, 0xFF, 0xFF, 0xFF}},
    };
    // All rows run on the same context and engine, one after the other. A failed comparison does
    // not end the loop, so one run reports each command that differs.
    for (const Case& c : cases)
        EXPECT_EQ(Built(c.build), c.bytes) << c.name;
}

// Change Attribute by object type: the attribute ids of ISO 11783-6's
// object tables, the value zero-extended to the 32-bit field.
TEST_F(VIAPIBuilders, ChangeAttributeFamilyCarriesTheStandardsAttributeIds)
{
    // Unlike the table above, a row holds only what differs between these commands. The command
    // byte and the object id 0x0102 are the same throughout and are added in the loop.
    struct Case {
        const char* name;
        Builder build;
        // Ids count within one object type, so the same number means different things: 1 is the
        // width of a button but the background colour of an input boolean, whose width is 2. They
        // need not be consecutive here either; the input number rows go from 13 to 15.
        std::uint8_t attribute;
        // The four bytes that follow the attribute id, low byte first. Unused high bytes are 0x00
        // here, whereas ChangeAttribute203 in the table above ends in 0xFF.
        Bytes value;
    };
    // The cast on kWide shows the width of the attribute: 8 bits expect 78 00 00 00, 16 bits 78 56
    // 00 00, and the uncast 32-bit ones 78 56 34 12. A scale is sent as the bits of the float: 1.5
    // is 0x3FC00000, hence 00 00 C0 3F. Angles are halved on the way out, so 300, too large for
    // one byte, is sent as 150. The object type itself is not in the message, which is why the
    // data mask and alarm mask background rows expect the same bytes.
    const Case cases[] = {
        {"DataMaskBackgroundColour", [](VIAPIContext* c) { return VIAPI_ChangeDataMaskBackgroundColour(0x0102, std::uint8_t(kWide), c); }, 1, {0x78, 0x00, 0x00, 0x00}},
        {"DataMaskSoftKeyMask", [](VIAPIContext* c) { return VIAPI_ChangeDataMaskSoftKeyMask(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"AlarmMaskBackgroundColour", [](VIAPIContext* c) { return VIAPI_ChangeAlarmMaskBackgroundColour(0x0102, std::uint8_t(kWide), c); }, 1, {0x78, 0x00, 0x00, 0x00}},
        {"AlarmMaskSoftKeyMask", [](VIAPIContext* c) { return VIAPI_ChangeAlarmMaskSoftKeyMask(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"AlarmMaskPriority", [](VIAPIContext* c) { return VIAPI_ChangeAlarmMaskPriority(0x0102, std::uint8_t(kWide), c); }, 3, {0x78, 0x00, 0x00, 0x00}},
        {"AlarmMaskAcousticSignal", [](VIAPIContext* c) { return VIAPI_ChangeAlarmMaskAcousticSignal(0x0102, std::uint8_t(kWide), c); }, 4, {0x78, 0x00, 0x00, 0x00}},
        {"SoftKeyMaskBackgroundColour", [](VIAPIContext* c) { return VIAPI_ChangeSoftKeyMaskBackgroundColour(0x0102, std::uint8_t(kWide), c); }, 1, {0x78, 0x00, 0x00, 0x00}},
        {"KeyBackgroundColour", [](VIAPIContext* c) { return VIAPI_ChangeKeyBackgroundColour(0x0102, std::uint8_t(kWide), c); }, 1, {0x78, 0x00, 0x00, 0x00}},
        {"KeyKeyCode", [](VIAPIContext* c) { return VIAPI_ChangeKeyKeyCode(0x0102, std::uint8_t(kWide), c); }, 2, {0x78, 0x00, 0x00, 0x00}},
        {"ButtonWidth", [](VIAPIContext* c) { return VIAPI_ChangeButtonWidth(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"ButtonHeight", [](VIAPIContext* c) { return VIAPI_ChangeButtonHeight(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"ButtonBackgroundColour", [](VIAPIContext* c) { return VIAPI_ChangeButtonBackgroundColour(0x0102, std::uint8_t(kWide), c); }, 3, {0x78, 0x00, 0x00, 0x00}},
        {"ButtonBorderColour", [](VIAPIContext* c) { return VIAPI_ChangeButtonBorderColour(0x0102, std::uint8_t(kWide), c); }, 4, {0x78, 0x00, 0x00, 0x00}},
        {"ButtonKeyCode", [](VIAPIContext* c) { return VIAPI_ChangeButtonKeyCode(0x0102, std::uint8_t(kWide), c); }, 5, {0x78, 0x00, 0x00, 0x00}},
        {"ButtonOptions", [](VIAPIContext* c) { return VIAPI_ChangeButtonOptions(0x0102, std::uint8_t(kWide), c); }, 6, {0x78, 0x00, 0x00, 0x00}},
        {"InputBooleanBackgroundColour", [](VIAPIContext* c) { return VIAPI_ChangeInputBooleanBackgroundColour(0x0102, std::uint8_t(kWide), c); }, 1, {0x78, 0x00, 0x00, 0x00}},
        {"InputBooleanWidth", [](VIAPIContext* c) { return VIAPI_ChangeInputBooleanWidth(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"InputBooleanForegroundColour", [](VIAPIContext* c) { return VIAPI_ChangeInputBooleanForegroundColour(0x0102, std::uint16_t(kWide), c); }, 3, {0x78, 0x56, 0x00, 0x00}},
        {"InputBooleanVariableReference", [](VIAPIContext* c) { return VIAPI_ChangeInputBooleanVariableReference(0x0102, std::uint16_t(kWide), c); }, 4, {0x78, 0x56, 0x00, 0x00}},
        {"InputStringWidth", [](VIAPIContext* c) { return VIAPI_ChangeInputStringWidth(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"InputStringHeight", [](VIAPIContext* c) { return VIAPI_ChangeInputStringHeight(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"InputStringBackgroundColour", [](VIAPIContext* c) { return VIAPI_ChangeInputStringBackgroundColour(0x0102, std::uint8_t(kWide), c); }, 3, {0x78, 0x00, 0x00, 0x00}},
        {"InputStringFontAttributes", [](VIAPIContext* c) { return VIAPI_ChangeInputStringFontAttributes(0x0102, std::uint16_t(kWide), c); }, 4, {0x78, 0x56, 0x00, 0x00}},
        {"InputStringInputAttributes", [](VIAPIContext* c) { return VIAPI_ChangeInputStringInputAttributes(0x0102, std::uint16_t(kWide), c); }, 5, {0x78, 0x56, 0x00, 0x00}},
        {"InputStringOptions", [](VIAPIContext* c) { return VIAPI_ChangeInputStringOptions(0x0102, std::uint8_t(kWide), c); }, 6, {0x78, 0x00, 0x00, 0x00}},
        {"InputStringVariableReference", [](VIAPIContext* c) { return VIAPI_ChangeInputStringVariableReference(0x0102, std::uint16_t(kWide), c); }, 7, {0x78, 0x56, 0x00, 0x00}},
        {"InputStringJustification", [](VIAPIContext* c) { return VIAPI_ChangeInputStringJustification(0x0102, std::uint8_t(kWide), c); }, 8, {0x78, 0x00, 0x00, 0x00}},
        {"InputNumberWidth", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberWidth(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"InputNumberHeight", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberHeight(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"InputNumberBackgroundColour", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberBackgroundColour(0x0102, std::uint8_t(kWide), c); }, 3, {0x78, 0x00, 0x00, 0x00}},
        {"InputNumberFontAttributes", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberFontAttributes(0x0102, std::uint16_t(kWide), c); }, 4, {0x78, 0x56, 0x00, 0x00}},
        {"InputNumberOptions", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberOptions(0x0102, std::uint8_t(kWide), c); }, 5, {0x78, 0x00, 0x00, 0x00}},
        {"InputNumberVariableReference", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberVariableReference(0x0102, std::uint16_t(kWide), c); }, 6, {0x78, 0x56, 0x00, 0x00}},
        {"InputNumberMinimumValue", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberMinimumValue(0x0102, kWide, c); }, 7, {0x78, 0x56, 0x34, 0x12}},
        {"InputNumberMaximumValue", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberMaximumValue(0x0102, kWide, c); }, 8, {0x78, 0x56, 0x34, 0x12}},
        {"InputNumberOffset", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberOffset(0x0102, kWide, c); }, 9, {0x78, 0x56, 0x34, 0x12}},
        {"InputNumberScale", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberScale(0x0102, 1.5f, c); }, 10, {0x00, 0x00, 0xC0, 0x3F}},
        {"InputNumberNumberOfDecimals", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberNumberOfDecimals(0x0102, std::uint8_t(kWide), c); }, 11, {0x78, 0x00, 0x00, 0x00}},
        {"InputNumberFormat", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberFormat(0x0102, std::uint8_t(kWide), c); }, 12, {0x78, 0x00, 0x00, 0x00}},
        {"InputNumberJustification", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberJustification(0x0102, std::uint8_t(kWide), c); }, 13, {0x78, 0x00, 0x00, 0x00}},
        {"InputNumberOptions2", [](VIAPIContext* c) { return VIAPI_ChangeInputNumberOptions2(0x0102, std::uint8_t(kWide), c); }, 15, {0x78, 0x00, 0x00, 0x00}},
        {"InputListWidth", [](VIAPIContext* c) { return VIAPI_ChangeInputListWidth(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"InputListHeight", [](VIAPIContext* c) { return VIAPI_ChangeInputListHeight(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"InputListVariableReference", [](VIAPIContext* c) { return VIAPI_ChangeInputListVariableReference(0x0102, std::uint16_t(kWide), c); }, 3, {0x78, 0x56, 0x00, 0x00}},
        {"OutputStringWidth", [](VIAPIContext* c) { return VIAPI_ChangeOutputStringWidth(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"OutputStringHeight", [](VIAPIContext* c) { return VIAPI_ChangeOutputStringHeight(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"OutputStringBackgroundColour", [](VIAPIContext* c) { return VIAPI_ChangeOutputStringBackgroundColour(0x0102, std::uint8_t(kWide), c); }, 3, {0x78, 0x00, 0x00, 0x00}},
        {"OutputStringFontAttributes", [](VIAPIContext* c) { return VIAPI_ChangeOutputStringFontAttributes(0x0102, std::uint16_t(kWide), c); }, 4, {0x78, 0x56, 0x00, 0x00}},
        {"OutputStringOptions", [](VIAPIContext* c) { return VIAPI_ChangeOutputStringOptions(0x0102, std::uint8_t(kWide), c); }, 5, {0x78, 0x00, 0x00, 0x00}},
        {"OutputStringVariableReference", [](VIAPIContext* c) { return VIAPI_ChangeOutputStringVariableReference(0x0102, std::uint16_t(kWide), c); }, 6, {0x78, 0x56, 0x00, 0x00}},
        {"OutputStringJustification", [](VIAPIContext* c) { return VIAPI_ChangeOutputStringJustification(0x0102, std::uint8_t(kWide), c); }, 7, {0x78, 0x00, 0x00, 0x00}},
        {"OutputNumberWidth", [](VIAPIContext* c) { return VIAPI_ChangeOutputNumberWidth(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"OutputNumberHeight", [](VIAPIContext* c) { return VIAPI_ChangeOutputNumberHeight(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"OutputNumberBackgroundColour", [](VIAPIContext* c) { return VIAPI_ChangeOutputNumberBackgroundColour(0x0102, std::uint8_t(kWide), c); }, 3, {0x78, 0x00, 0x00, 0x00}},
        {"OutputNumberFontAttributes", [](VIAPIContext* c) { return VIAPI_ChangeOutputNumberFontAttributes(0x0102, std::uint16_t(kWide), c); }, 4, {0x78, 0x56, 0x00, 0x00}},
        {"OutputNumberOptions", [](VIAPIContext* c) { return VIAPI_ChangeOutputNumberOptions(0x0102, std::uint8_t(kWide), c); }, 5, {0x78, 0x00, 0x00, 0x00}},
        {"OutputNumberVariableReference", [](VIAPIContext* c) { return VIAPI_ChangeOutputNumberVariableReference(0x0102, std::uint16_t(kWide), c); }, 6, {0x78, 0x56, 0x00, 0x00}},
        {"OutputNumberOffset", [](VIAPIContext* c) { return VIAPI_ChangeOutputNumberOffset(0x0102, kWide, c); }, 7, {0x78, 0x56, 0x34, 0x12}},
        {"OutputNumberScale", [](VIAPIContext* c) { return VIAPI_ChangeOutputNumberScale(0x0102, 1.5f, c); }, 8, {0x00, 0x00, 0xC0, 0x3F}},
        {"OutputNumberNumberOfDecimals", [](VIAPIContext* c) { return VIAPI_ChangeOutputNumberNumberOfDecimals(0x0102, std::uint8_t(kWide), c); }, 9, {0x78, 0x00, 0x00, 0x00}},
        {"OutputNumberFormat", [](VIAPIContext* c) { return VIAPI_ChangeOutputNumberFormat(0x0102, std::uint8_t(kWide), c); }, 10, {0x78, 0x00, 0x00, 0x00}},
        {"OutputNumberJustification", [](VIAPIContext* c) { return VIAPI_ChangeOutputNumberJustification(0x0102, std::uint8_t(kWide), c); }, 11, {0x78, 0x00, 0x00, 0x00}},
        {"OutputLineLineAttributes", [](VIAPIContext* c) { return VIAPI_ChangeOutputLineLineAttributes(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"OutputLineWidth", [](VIAPIContext* c) { return VIAPI_ChangeOutputLineWidth(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"OutputLineHeight", [](VIAPIContext* c) { return VIAPI_ChangeOutputLineHeight(0x0102, std::uint16_t(kWide), c); }, 3, {0x78, 0x56, 0x00, 0x00}},
        {"OutputLineLineDirection", [](VIAPIContext* c) { return VIAPI_ChangeOutputLineLineDirection(0x0102, std::uint8_t(kWide), c); }, 4, {0x78, 0x00, 0x00, 0x00}},
        {"OutputRectangleLineAttributes", [](VIAPIContext* c) { return VIAPI_ChangeOutputRectangleLineAttributes(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"OutputRectangleWidth", [](VIAPIContext* c) { return VIAPI_ChangeOutputRectangleWidth(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"OutputRectangleHeight", [](VIAPIContext* c) { return VIAPI_ChangeOutputRectangleHeight(0x0102, std::uint16_t(kWide), c); }, 3, {0x78, 0x56, 0x00, 0x00}},
        {"OutputRectangleLineSuppression", [](VIAPIContext* c) { return VIAPI_ChangeOutputRectangleLineSuppression(0x0102, std::uint8_t(kWide), c); }, 4, {0x78, 0x00, 0x00, 0x00}},
        {"OutputRectangleFillAttributes", [](VIAPIContext* c) { return VIAPI_ChangeOutputRectangleFillAttributes(0x0102, std::uint16_t(kWide), c); }, 5, {0x78, 0x56, 0x00, 0x00}},
        {"OutputEllipseLineAttributes", [](VIAPIContext* c) { return VIAPI_ChangeOutputEllipseLineAttributes(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"OutputEllipseWidth", [](VIAPIContext* c) { return VIAPI_ChangeOutputEllipseWidth(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"OutputEllipseHeight", [](VIAPIContext* c) { return VIAPI_ChangeOutputEllipseHeight(0x0102, std::uint16_t(kWide), c); }, 3, {0x78, 0x56, 0x00, 0x00}},
        {"OutputEllipseEllipseType", [](VIAPIContext* c) { return VIAPI_ChangeOutputEllipseEllipseType(0x0102, std::uint8_t(kWide), c); }, 4, {0x78, 0x00, 0x00, 0x00}},
        {"OutputEllipseStartAngle", [](VIAPIContext* c) { return VIAPI_ChangeOutputEllipseStartAngle(0x0102, std::uint16_t(300), c); }, 5, {150, 0x00, 0x00, 0x00}},
        {"OutputEllipseEndAngle", [](VIAPIContext* c) { return VIAPI_ChangeOutputEllipseEndAngle(0x0102, std::uint16_t(300), c); }, 6, {150, 0x00, 0x00, 0x00}},
        {"OutputEllipseFillAttributes", [](VIAPIContext* c) { return VIAPI_ChangeOutputEllipseFillAttributes(0x0102, std::uint16_t(kWide), c); }, 7, {0x78, 0x56, 0x00, 0x00}},
        {"OutputPolygonWidth", [](VIAPIContext* c) { return VIAPI_ChangeOutputPolygonWidth(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"OutputPolygonHeight", [](VIAPIContext* c) { return VIAPI_ChangeOutputPolygonHeight(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"OutputPolygonLineAttributes", [](VIAPIContext* c) { return VIAPI_ChangeOutputPolygonLineAttributes(0x0102, std::uint16_t(kWide), c); }, 3, {0x78, 0x56, 0x00, 0x00}},
        {"OutputPolygonFillAttributes", [](VIAPIContext* c) { return VIAPI_ChangeOutputPolygonFillAttributes(0x0102, std::uint16_t(kWide), c); }, 4, {0x78, 0x56, 0x00, 0x00}},
        {"OutputPolygonPolygonType", [](VIAPIContext* c) { return VIAPI_ChangeOutputPolygonPolygonType(0x0102, std::uint8_t(kWide), c); }, 5, {0x78, 0x00, 0x00, 0x00}},
        {"OutputMeterWidth", [](VIAPIContext* c) { return VIAPI_ChangeOutputMeterWidth(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"OutputMeterNeedleColour", [](VIAPIContext* c) { return VIAPI_ChangeOutputMeterNeedleColour(0x0102, std::uint8_t(kWide), c); }, 2, {0x78, 0x00, 0x00, 0x00}},
        {"OutputMeterBorderColour", [](VIAPIContext* c) { return VIAPI_ChangeOutputMeterBorderColour(0x0102, std::uint8_t(kWide), c); }, 3, {0x78, 0x00, 0x00, 0x00}},
        {"OutputMeterArcAndTickColour", [](VIAPIContext* c) { return VIAPI_ChangeOutputMeterArcAndTickColour(0x0102, std::uint8_t(kWide), c); }, 4, {0x78, 0x00, 0x00, 0x00}},
        {"OutputMeterOptions", [](VIAPIContext* c) { return VIAPI_ChangeOutputMeterOptions(0x0102, std::uint8_t(kWide), c); }, 5, {0x78, 0x00, 0x00, 0x00}},
        {"OutputMeterNumberOfTicks", [](VIAPIContext* c) { return VIAPI_ChangeOutputMeterNumberOfTicks(0x0102, std::uint8_t(kWide), c); }, 6, {0x78, 0x00, 0x00, 0x00}},
        {"OutputMeterStartAngle", [](VIAPIContext* c) { return VIAPI_ChangeOutputMeterStartAngle(0x0102, std::uint16_t(300), c); }, 7, {150, 0x00, 0x00, 0x00}},
        {"OutputMeterEndAngle", [](VIAPIContext* c) { return VIAPI_ChangeOutputMeterEndAngle(0x0102, std::uint16_t(300), c); }, 8, {150, 0x00, 0x00, 0x00}},
        {"OutputMeterMinimumValue", [](VIAPIContext* c) { return VIAPI_ChangeOutputMeterMinimumValue(0x0102, std::uint16_t(kWide), c); }, 9, {0x78, 0x56, 0x00, 0x00}},
        {"OutputMeterMaximumValue", [](VIAPIContext* c) { return VIAPI_ChangeOutputMeterMaximumValue(0x0102, std::uint16_t(kWide), c); }, 10, {0x78, 0x56, 0x00, 0x00}},
        {"OutputMeterVariableReference", [](VIAPIContext* c) { return VIAPI_ChangeOutputMeterVariableReference(0x0102, std::uint16_t(kWide), c); }, 11, {0x78, 0x56, 0x00, 0x00}},
        {"OutputLinearBarGraphWidth", [](VIAPIContext* c) { return VIAPI_ChangeOutputLinearBarGraphWidth(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"OutputLinearBarGraphHeight", [](VIAPIContext* c) { return VIAPI_ChangeOutputLinearBarGraphHeight(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"OutputLinearBarGraphColour", [](VIAPIContext* c) { return VIAPI_ChangeOutputLinearBarGraphColour(0x0102, std::uint8_t(kWide), c); }, 3, {0x78, 0x00, 0x00, 0x00}},
        {"OutputLinearBarGraphTargetLineColour", [](VIAPIContext* c) { return VIAPI_ChangeOutputLinearBarGraphTargetLineColour(0x0102, std::uint8_t(kWide), c); }, 4, {0x78, 0x00, 0x00, 0x00}},
        {"OutputLinearBarGraphOptions", [](VIAPIContext* c) { return VIAPI_ChangeOutputLinearBarGraphOptions(0x0102, std::uint8_t(kWide), c); }, 5, {0x78, 0x00, 0x00, 0x00}},
        {"OutputLinearBarGraphNumberOfTicks", [](VIAPIContext* c) { return VIAPI_ChangeOutputLinearBarGraphNumberOfTicks(0x0102, std::uint8_t(kWide), c); }, 6, {0x78, 0x00, 0x00, 0x00}},
        {"OutputLinearBarGraphMinimumValue", [](VIAPIContext* c) { return VIAPI_ChangeOutputLinearBarGraphMinimumValue(0x0102, std::uint16_t(kWide), c); }, 7, {0x78, 0x56, 0x00, 0x00}},
        {"OutputLinearBarGraphMaximumValue", [](VIAPIContext* c) { return VIAPI_ChangeOutputLinearBarGraphMaximumValue(0x0102, std::uint16_t(kWide), c); }, 8, {0x78, 0x56, 0x00, 0x00}},
        {"OutputLinearBarGraphVariableReference", [](VIAPIContext* c) { return VIAPI_ChangeOutputLinearBarGraphVariableReference(0x0102, std::uint16_t(kWide), c); }, 9, {0x78, 0x56, 0x00, 0x00}},
        {"OutputLinearBarGraphTargetValueVariableReference", [](VIAPIContext* c) { return VIAPI_ChangeOutputLinearBarGraphTargetValueVariableReference(0x0102, std::uint16_t(kWide), c); }, 10, {0x78, 0x56, 0x00, 0x00}},
        {"OutputLinearBarGraphTargetValue", [](VIAPIContext* c) { return VIAPI_ChangeOutputLinearBarGraphTargetValue(0x0102, std::uint16_t(kWide), c); }, 11, {0x78, 0x56, 0x00, 0x00}},
        {"OutputArchedBarGraphWidth", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphWidth(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"OutputArchedBarGraphHeight", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphHeight(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"OutputArchedBarGraphColour", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphColour(0x0102, std::uint8_t(kWide), c); }, 3, {0x78, 0x00, 0x00, 0x00}},
        {"OutputArchedBarGraphTargetLineColour", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphTargetLineColour(0x0102, std::uint8_t(kWide), c); }, 4, {0x78, 0x00, 0x00, 0x00}},
        {"OutputArchedBarGraphOptions", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphOptions(0x0102, std::uint8_t(kWide), c); }, 5, {0x78, 0x00, 0x00, 0x00}},
        {"OutputArchedBarGraphStartAngle", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphStartAngle(0x0102, std::uint16_t(300), c); }, 6, {150, 0x00, 0x00, 0x00}},
        {"OutputArchedBarGraphEndAngle", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphEndAngle(0x0102, std::uint16_t(300), c); }, 7, {150, 0x00, 0x00, 0x00}},
        {"OutputArchedBarGraphBarGraphWidth", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphBarGraphWidth(0x0102, std::uint16_t(kWide), c); }, 8, {0x78, 0x56, 0x00, 0x00}},
        {"OutputArchedBarGraphMinimumValue", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphMinimumValue(0x0102, std::uint16_t(kWide), c); }, 9, {0x78, 0x56, 0x00, 0x00}},
        {"OutputArchedBarGraphMaximumValue", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphMaximumValue(0x0102, std::uint16_t(kWide), c); }, 10, {0x78, 0x56, 0x00, 0x00}},
        {"OutputArchedBarGraphVariableReference", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphVariableReference(0x0102, std::uint16_t(kWide), c); }, 11, {0x78, 0x56, 0x00, 0x00}},
        {"OutputArchedBarGraphTargetValueVariableReference", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphTargetValueVariableReference(0x0102, std::uint16_t(kWide), c); }, 12, {0x78, 0x56, 0x00, 0x00}},
        {"OutputArchedBarGraphTargetValue", [](VIAPIContext* c) { return VIAPI_ChangeOutputArchedBarGraphTargetValue(0x0102, std::uint16_t(kWide), c); }, 13, {0x78, 0x56, 0x00, 0x00}},
        {"PictureGraphicWidth", [](VIAPIContext* c) { return VIAPI_ChangePictureGraphicWidth(0x0102, std::uint16_t(kWide), c); }, 1, {0x78, 0x56, 0x00, 0x00}},
        {"PictureGraphicOptions", [](VIAPIContext* c) { return VIAPI_ChangePictureGraphicOptions(0x0102, std::uint8_t(kWide), c); }, 2, {0x78, 0x00, 0x00, 0x00}},
        {"PictureGraphicTransparencyColour", [](VIAPIContext* c) { return VIAPI_ChangePictureGraphicTransparencyColour(0x0102, std::uint8_t(kWide), c); }, 3, {0x78, 0x00, 0x00, 0x00}},
        {"FontAttributesFontColour", [](VIAPIContext* c) { return VIAPI_ChangeFontAttributesFontColour(0x0102, std::uint8_t(kWide), c); }, 1, {0x78, 0x00, 0x00, 0x00}},
        {"FontAttributesFontSize", [](VIAPIContext* c) { return VIAPI_ChangeFontAttributesFontSize(0x0102, std::uint8_t(kWide), c); }, 2, {0x78, 0x00, 0x00, 0x00}},
        {"FontAttributesFontType", [](VIAPIContext* c) { return VIAPI_ChangeFontAttributesFontType(0x0102, std::uint8_t(kWide), c); }, 3, {0x78, 0x00, 0x00, 0x00}},
        {"FontAttributesFontStyle", [](VIAPIContext* c) { return VIAPI_ChangeFontAttributesFontStyle(0x0102, std::uint8_t(kWide), c); }, 4, {0x78, 0x00, 0x00, 0x00}},
        {"LineAttributesLineColour", [](VIAPIContext* c) { return VIAPI_ChangeLineAttributesLineColour(0x0102, std::uint8_t(kWide), c); }, 1, {0x78, 0x00, 0x00, 0x00}},
        {"LineAttributesLineWidth", [](VIAPIContext* c) { return VIAPI_ChangeLineAttributesLineWidth(0x0102, std::uint16_t(kWide), c); }, 2, {0x78, 0x56, 0x00, 0x00}},
        {"LineAttributesLineArt", [](VIAPIContext* c) { return VIAPI_ChangeLineAttributesLineArt(0x0102, std::uint16_t(kWide), c); }, 3, {0x78, 0x56, 0x00, 0x00}},
        {"FillAttributesFillType", [](VIAPIContext* c) { return VIAPI_ChangeFillAttributesFillType(0x0102, std::uint8_t(kWide), c); }, 1, {0x78, 0x00, 0x00, 0x00}},
        {"FillAttributesFillColour", [](VIAPIContext* c) { return VIAPI_ChangeFillAttributesFillColour(0x0102, std::uint8_t(kWide), c); }, 2, {0x78, 0x00, 0x00, 0x00}},
        {"FillAttributesFillPattern", [](VIAPIContext* c) { return VIAPI_ChangeFillAttributesFillPattern(0x0102, std::uint16_t(kWide), c); }, 3, {0x78, 0x56, 0x00, 0x00}},
    };
    // As in the first table, the rows share one context and a mismatch does not stop the rows
    // after it.
    for (const Case& c : cases) {
        // The common head: the Change Attribute command, then the id 0x0102 that the rows pass,
        // low byte first, then the attribute id. A row using another object id would not match
        // this head.
        Bytes expected = {0xAF, 0x02, 0x01, c.attribute};
        // Four head bytes and four value bytes make the full 8-byte message. For ButtonHeight the
        // result is AF 02 01 02 78 56 00 00.
        expected.insert(expected.end(), c.value.begin(), c.value.end());
        // Compares the complete message, so a wrong attribute id, a wrong value width and a wrong
        // length all show up here.
        EXPECT_EQ(Built(c.build), expected) << c.name;
    }
}

// Messages whose length is not fixed at eight bytes. They end with their last field and carry no
// 0xFF padding, even the empty string change, which is just five bytes long.
TEST_F(VIAPIBuilders, LongCommands)
{
    // Two ids and two coordinates of 16 bits after the command byte, nine bytes in total. The
    // coordinates go out as they are, 0x0506 as 06 05, without the 127 that ChangeChildLocation
    // adds to its one-byte offsets.
    EXPECT_EQ(Built([](VIAPIContext* c) { return VIAPI_ChangeChildPosition(0x0102, 0x0304, 0x0506, 0x0708, c); }),
              (Bytes{0xB4, 0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07}));
    // The leading argument 1 appears as 0x09 in the second byte, not as 1, while the short form in
    // the first table has 0x00 there. Four 16-bit values follow, low byte first, which makes ten
    // bytes.
    EXPECT_EQ(Built([](VIAPIContext* c) { return VIAPI_EnqueueDequeueMCAlarm(1, 0x0102, 0x0304, 0x0506, 0x0708, c); }),
              (Bytes{0x61, 0x09, 0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07}));

    // The string command is put together in memory of the caller. Sixteen bytes are ample, as the
    // longest message here takes 3 + 5 = 8. The lambdas capture the buffer by reference, which
    // works because Built() runs them before it returns.
    std::uint8_t buffer[16];
    // An empty text is still a valid command: the head goes out with length 0 and nothing behind
    // it. The first numeric argument is the capacity of the buffer, not the length of the text.
    EXPECT_EQ(Built([&](VIAPIContext* c) { return VIAPI_ChangeStringValue(buffer, sizeof buffer, 0x0102, "", 0, c); }),
              (Bytes{0xB3, 0x02, 0x01, 0x00, 0x00}));
    // The length 3 takes two bytes, 03 00, and the characters follow without a terminating zero.
    // The buffer is used a second time, which is fine because the first message was already
    // fetched and compared.
    EXPECT_EQ(Built([&](VIAPIContext* c) { return VIAPI_ChangeStringValue(buffer, sizeof buffer, 0x0102, "abc", 3, c); }),
              (Bytes{0xB3, 0x02, 0x01, 0x03, 0x00, 'a', 'b', 'c'}));
}

// The caller's buffer holds length + 5 bytes or nothing is written or sent;
// the length field has 16 bits.
TEST_F(VIAPIBuilders, ChangeStringValueNeverWritesPastTheCallersBuffer)
{
    // Eleven characters and five head bytes need 16 bytes, so the capacities 15 and 16 used below
    // lie on either side of the limit.
    const std::string text(11, 'x');
    // One byte more than the message needs, so index 16 serves as a guard. The fill value 0xEE
    // differs from the text and from the head bytes, so a stray write is visible.
    std::vector<std::uint8_t> buffer(17, 0xEE);
    // The stated capacity is one byte short, while the vector really has 17. A builder that
    // ignored the capacity would therefore write into memory the test owns and be caught by the
    // next check, not corrupt something else.
    EXPECT_EQ(VIAPI_ChangeStringValue(buffer.data(), 15, 0x0102, text.data(), 11, &context), 1u);
    // The whole buffer is compared, not just its end: the size has to be checked before the first
    // byte is written, so a refused call leaves no half-built message behind.
    EXPECT_EQ(buffer, std::vector<std::uint8_t>(17, 0xEE));
    // A capacity of exactly length + 5 is enough; a check that demanded one byte more would fail
    // here.
    EXPECT_EQ(VIAPI_ChangeStringValue(buffer.data(), 16, 0x0102, text.data(), 11, &context), 0u);
    // The accepted message fills indexes 0 to 15 and must stop there, with no terminating zero
    // written after the text.
    EXPECT_EQ(buffer[16], 0xEE);
    // 5 + 11 = 16 bytes were sent, not the 17 of the vector. The use of at() turns a missing
    // message into an exception, and so into a failed test, where plain indexing would read past
    // the end.
    EXPECT_EQ(Sent(1).at(0).size(), 16u);

    // 0x10000 is the first length that no longer fits the 16-bit field; its low 16 bits are zero,
    // so a cut length would announce an empty text in front of 65536 characters.
    const std::string huge(0x10000, 'y');
    // Large enough for the text and the head, so the refusal below can come only from the length
    // and not from the capacity.
    std::vector<std::uint8_t> big(huge.size() + 5);
    // Refused outright: the text is neither shortened to 65535 characters nor sent with a wrapped
    // length.
    EXPECT_EQ(VIAPI_ChangeStringValue(big.data(), std::uint32_t(big.size()), 1, huge.data(), 0x10000, &context), 1u);
    // Even an empty text needs the five head bytes, so a capacity of 0 is refused and nothing may
    // be written through the null pointer.
    EXPECT_EQ(VIAPI_ChangeStringValue(nullptr, 0, 1, "", 0, &context), 1u);
    // The one accepted message was taken out by Sent() above, so anything found here would come
    // from the two refused calls.
    EXPECT_TRUE(testsupport::BypassInbox::Instance().Peek().empty());
}

// The context is the prepared one from SetUp(), so the refusals below are due to the stop and not
// to a missing path to the terminal.
TEST_F(VIAPIBuilders, NothingGoesOutOnceTheEngineStopped)
{
    // Takes no context, so the stop is not tied to the one used here; the builders have to notice
    // it although nobody touched their context.
    VIAPI_StopAll();
    // An 8-byte command, the shortest route through the builders, must report the failure to its
    // caller and not drop the command silently.
    EXPECT_EQ(VIAPI_HideObject(1, &context), 1u);
    // A nine-byte message is checked as well, so that the stop holds for longer messages too and
    // not just for the fixed-size ones.
    EXPECT_EQ(VIAPI_ChangeChildPosition(1, 2, 3, 4, &context), 1u);
    // Ending the pool is more than a message, as it concerns the progress of the connection; the
    // state check below belongs to this call.
    EXPECT_EQ(VIAPI_EndOfObjectPool(&context), 1u);
    // The refused End of Object Pool must leave the state where it was. Had it moved on, the
    // context would stand for a pool end that was never sent and that no answer can follow.
    EXPECT_EQ(context.state.load(), VIAPIState::StartupRequestsSent);
}

// The counterpart of the test before: nothing was stopped here, and the refusal has to come from
// the context alone.
TEST_F(VIAPIBuilders, NotSentWithoutAPathToTheTerminal)
{
    // Default-constructed and not passed to Found(), unlike the fixture's own context, which
    // SetUp() has already prepared and which would therefore accept these commands.
    VIAPIContext lost;
    // The caller learns from the 1 that the command did not go out; it is the same code as after a
    // stop, so the return value does not tell the two causes apart.
    EXPECT_EQ(VIAPI_HideObject(1, &lost), 1u);
    // Repeated with a nine-byte message, for the same reason as in the stop test: both message
    // sizes have to refuse a context without a connection.
    EXPECT_EQ(VIAPI_ChangeChildPosition(1, 2, 3, 4, &lost), 1u);
}

} // namespace
