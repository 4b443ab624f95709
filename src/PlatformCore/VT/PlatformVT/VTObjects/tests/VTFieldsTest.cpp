/*
 * Tests how number fields, text fields and their variables answer commands, raise events and draw.
 * Number and text fields are created in code and added to the pool, while the working set and the
 * variables are loaded from records. A command passes two stages, the first mostly deciding and
 * the second acting, and the tests compare both answers before looking at the field. Opening and
 * closing a field for input also sends a message through the shared services, so tests clear those
 * lists before the step they measure.
 */
#include <gtest/gtest.h>

#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kProprietaryPool = VT_POOL_USER_SETTINGS;

// One class plays the input boolean, the input number and the output number. The type passed in
// decides how it behaves: an output number, for instance, stays enabled.
class TestNumberField : public Recording<VTNumberField> {
public:
    explicit TestNumberField(std::uint8_t type) : Recording(type) {}
};

class FieldsTest : public ObjectsTest {
protected:
    using Answer = Stages;
    // The bytes go out as given, without padding, so a test can send a message that is too short
    // for what it declares.
    static Answer Send(VTObjectPool& pool, const std::vector<std::uint8_t>& bytes) { return SendBothStages(pool, bytes); }
    static std::vector<std::uint8_t> Command(std::uint8_t code, std::uint16_t id, std::uint8_t value)
    {
        return {code, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), value, 0xFF, 0xFF, 0xFF, 0xFF};
    }
    // A header of five bytes comes first: the code, the id and a 16-bit length, both low byte
    // first. The text follows without padding, so "ab" makes a message of seven bytes.
    static std::vector<std::uint8_t> StringValue(std::uint16_t id, const std::string& text)
    {
        std::vector<std::uint8_t> bytes = {0xB3, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
                                           static_cast<std::uint8_t>(text.size()),
                                           static_cast<std::uint8_t>(text.size() >> 8)};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    }
    // A working set and three fields: an input boolean 7, an input number 9
    // and an output number 12.
    TestNumberField* AddField(VTObjectPool& pool, std::uint16_t id, std::uint8_t type)
    {
        auto* field = Add(pool, id, new TestNumberField(type));
        // The drawing test relies on this size: pixels from x 20 or y 10 on lie outside the field.
        field->SetSizeForTest(20, 10);
        return field;
    }
    void Build(VTObjectPool& pool)
    {
        // ASSERT_EQ needs a function returning void and leaves only this one on failure. The
        // working set must be there because selecting a field is refused without it.
        ASSERT_EQ(Load(pool, {pw::WorkingSet(1)}), 0u);
        AddField(pool, 7, VT_TYPE_INPUT_BOOLEAN);
        AddField(pool, 9, VT_TYPE_INPUT_NUMBER);
        AddField(pool, 12, VT_TYPE_OUTPUT_NUMBER);
    }
    // The cast is unchecked, so the id must be one that AddField has filled.
    TestNumberField* Field(VTObjectPool& pool, std::uint16_t id) { return static_cast<TestNumberField*>(pool.FindObject(id)); }
};

TEST_F(FieldsTest, SelectAndEnableAnswerAsTheProtocolSays)
{
    // The setup runs on a freshly built pool just before the command, and the expected value is
    // the answer of the first stage.
    struct Case {
        const char* name;
        std::function<void(VTObjectPool&)> before;
        std::vector<std::uint8_t> command;
        std::uint32_t first;
    };
    // Reasons for a refusal are combined: a disabled field with the keyboard open reports both
    // flags. Enabling an enabled field answers 0, as there is nothing left for a second stage. The
    // open drop-down names object 99, which is not in the pool, so the record alone is enough to
    // block.
    const std::vector<Case> cases = {
        {"select a disabled field", [](VTObjectPool& pool) { Send(pool, Command(0xA1, 9, 0)); },
         Command(0xA2, 9, 0xFF), VT_RESULT_DISABLED},
        {"open an input boolean for input", [](VTObjectPool&) {}, Command(0xA2, 7, 0), VT_RESULT_OTHER_ERROR},
        {"an unknown select option", [](VTObjectPool&) {}, Command(0xA2, 7, 5), VT_RESULT_OTHER_ERROR},
        {"enable value 2", [](VTObjectPool&) {}, Command(0xA1, 7, 2), VT_RESULT_INVALID_VALUE},
        {"enable an enabled field", [](VTObjectPool&) {}, Command(0xA1, 7, 1), 0},
        {"disable the number being edited", [](VTObjectPool& pool) { pool.SetNumberEditObjectId(7); },
         Command(0xA1, 7, 0), VT_RESULT_INPUT_ACTIVE},
        {"select while a drop-down is open",
         [](VTObjectPool&) { VTOpenDropDownRecord() = VTPoolObjRef(kBusPool, 99); }, Command(0xA2, 12, 0xFF),
         VT_RESULT_INPUT_ACTIVE},
        {"select a disabled field while the keyboard is open",
         [this](VTObjectPool& pool) {
             Send(pool, Command(0xA1, 9, 0));
             services.keyboardOpen = true;
         },
         Command(0xA2, 9, 0xFF), VT_RESULT_INPUT_ACTIVE | VT_RESULT_DISABLED},
        {"select without a working set", [](VTObjectPool& pool) { pool.RemoveObject(1); }, Command(0xA2, 12, 0xFF),
         VT_RESULT_OTHER_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTObjectPool pool(kBusPool);
        Build(pool);
        // The record and the keyboard flag outlive the pool, so a case that sets them would
        // otherwise block the selections after it.
        VTOpenDropDownRecord() = VTPoolObjRef();
        services.keyboardOpen = false;
        c.before(pool);
        EXPECT_EQ(Send(pool, c.command).first, c.first);
        // This picks out the case of the edited field. The other cases with this answer send the
        // select command 0xA2.
        if (c.first == VT_RESULT_INPUT_ACTIVE && c.command[0] == 0xA1) {
            EXPECT_TRUE(Field(pool, 7)->GetEnabledFlag()) << "the field being edited stays enabled";
        }
    }
}

TEST_F(FieldsTest, EnablingAndSelectingChangeTheField)
{
    VTObjectPool pool(kBusPool);
    Build(pool);
    auto* number = Field(pool, 9);
    const Answer disable = Send(pool, Command(0xA1, 9, 0));
    EXPECT_EQ(disable.first, VT_RESULT_SECOND_STAGE);
    EXPECT_EQ(disable.second, 0u);
    EXPECT_FALSE(number->GetEnabledFlag());
    EXPECT_FALSE(number->IsEnabled(0));
    EXPECT_TRUE(Field(pool, 12)->IsEnabled(0)) << "output fields are always enabled";
    // The field has to be enabled again here, or the selections below would be refused as
    // disabled.
    Send(pool, Command(0xA1, 9, 1));
    EXPECT_EQ(number->events, (std::vector<std::uint8_t>{VT_EVENT_ON_DISABLE, VT_EVENT_ON_ENABLE}));

    // Not on screen: refused in the second stage.
    services.shown = false;
    EXPECT_EQ(Send(pool, Command(0xA2, 9, 0xFF)).second, VT_RESULT_NOT_SHOWN);
    services.shown = true;
    // Option 0xFF moves the focus only. The field isn't opened and no message is sent, which the
    // count of one after the next command confirms.
    const Answer focus = Send(pool, Command(0xA2, 9, 0xFF));
    EXPECT_EQ(focus.second, 0u);
    EXPECT_EQ(services.forcedFocus, std::vector<VTPoolObjRef>{VTPoolObjRef(kBusPool, 9)});
    EXPECT_FALSE(number->IsEditing());

    // Opened for input: the working set hears of it.
    number->events.clear();
    EXPECT_EQ(Send(pool, Command(0xA2, 9, 0)).second, 0u);
    EXPECT_TRUE(number->IsEditing());
    ASSERT_EQ(services.sent.size(), 1u);
    // Byte 3 is 1 when the field opens and 0 when it closes; bytes 1 and 2 are the id.
    EXPECT_EQ(services.sent[0], (std::vector<std::uint8_t>{0x03, 9, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(services.sentTo[0], kBusPool);
    EXPECT_EQ(number->events, std::vector<std::uint8_t>{VT_EVENT_ON_INPUT_FIELD_SELECTION});
}

TEST_F(FieldsTest, EscClosesOnlyAnOpenField)
{
    VTObjectPool pool(kBusPool);
    Build(pool);
    auto* number = Field(pool, 9);
    EXPECT_EQ(number->OnEsc(), VT_RESULT_INPUT_ACTIVE);
    EXPECT_TRUE(services.sent.empty()) << "nothing open, nothing sent";

    // Releasing enter opens the field. The message and event of the opening are cleared next, so
    // only those of the closing are compared.
    number->OnEnterRelease();
    services.sent.clear();
    number->events.clear();
    VTSmallMessage esc = Message({0x92, 9, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(number->PreProcessMessage(esc), VT_RESULT_RESPOND);
    EXPECT_EQ(number->ProcessMessage(esc), 0u);
    EXPECT_FALSE(number->IsEditing());
    EXPECT_EQ(services.sent, (std::vector<std::vector<std::uint8_t>>{{0x03, 9, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}));
    // The esc event comes before the one for the deselection.
    EXPECT_EQ(number->events, (std::vector<std::uint8_t>{VT_EVENT_ON_ESC, VT_EVENT_ON_INPUT_FIELD_DESELECTION}));
}

TEST_F(FieldsTest, NumbersChangeUnlessTheOperatorEditsThem)
{
    VTObjectPool pool(kBusPool);
    Build(pool);
    ASSERT_EQ(Load(pool, {pw::NumberVariable(5, 100)}), 0u);
    auto* number = Field(pool, 9);
    auto* output = Field(pool, 12);
    // The new value is a 32-bit number from byte 4 on, low byte first.
    const std::vector<std::uint8_t> toSeven = {0xA8, 12, 0, 0xFF, 7, 0, 0, 0};
    EXPECT_EQ(Send(pool, toSeven).second, 0u);
    EXPECT_EQ(output->GetValue(), 7u);
    EXPECT_EQ(output->events, std::vector<std::uint8_t>{VT_EVENT_ON_CHANGE_VALUE});
    // From here on the field shows the variable's 100 and no longer the 7 it was just given.
    output->SetVariableReference(5);
    EXPECT_EQ(output->GetValue(), 100u) << "the variable's value is shown";

    // An input number open for editing refuses, and so does its variable.
    number->SetVariableReference(5);
    // The field is opened first and then made the pool's focus object, so both conditions of an
    // edit in progress hold for the refusals below.
    number->OnEnterRelease();
    pool.SetFocusObjectId(9);
    EXPECT_EQ(Send(pool, {0xA8, 9, 0, 0xFF, 1, 0, 0, 0}).first, VT_RESULT_INPUT_ACTIVE);
    EXPECT_EQ(Send(pool, {0xA8, 5, 0, 0xFF, 1, 0, 0, 0}).first, VT_RESULT_OTHER_ERROR);
    auto* variable = static_cast<VTNumberVariable*>(pool.FindObject(5));
    // Calling the second stage directly shows that it checks again by itself and leaves the value
    // at 100, even if the first stage was skipped.
    EXPECT_EQ(variable->ProcessMessage(Message({0xA8, 5, 0, 0xFF, 1, 0, 0, 0})), VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(variable->GetValue(), 100u);
    // Closing the field lifts the refusal for its variable.
    number->OnEsc();
    EXPECT_EQ(Send(pool, {0xA8, 5, 0, 0xFF, 1, 0, 0, 0}).second, 0u);
    EXPECT_EQ(variable->GetValue(), 1u);
}

TEST_F(FieldsTest, StringVariablesKeepTheirDeclaredLengthOutsideProprietaryPools)
{
    struct Case {
        std::uint16_t pool;
        std::string text;
        std::uint32_t first;
        std::uint32_t second;
        std::string value;
    };
    // The declared length is 5. A shorter text is filled up with NULs in both kinds of pool. Seven
    // characters are refused on the bus, in both stages, and the old text stays; a proprietary
    // pool grows the string to 7. The expected strings are built with a length, as a plain literal
    // would end at its first NUL.
    const Case cases[] = {
        {kBusPool, "ab", VT_RESULT_SECOND_STAGE, 0, std::string("ab\0\0\0", 5)},
        {kBusPool, "abcdefg", VT_RESULT_SECOND_STAGE | VT_RESULT_INVALID_VALUE, VT_RESULT_INVALID_VALUE, "12345"},
        {kProprietaryPool, "ab", VT_RESULT_SECOND_STAGE, 0, std::string("ab\0\0\0", 5)},
        {kProprietaryPool, "abcdefg", VT_RESULT_SECOND_STAGE, 0, "abcdefg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pool << " " << c.text);
        VTObjectPool pool(c.pool);
        ASSERT_EQ(Load(pool, {pw::StringVariable(22, "12345")}), 0u);
        auto* variable = static_cast<VTStringVariable*>(pool.FindObject(22));
        const Answer answer = Send(pool, StringValue(22, c.text));
        EXPECT_EQ(answer.first, c.first);
        EXPECT_EQ(answer.second, c.second);
        EXPECT_EQ(variable->GetValue(), c.value);
        // Five bytes are added to the text, so 5 characters give 10 and the grown 7 give 12.
        EXPECT_EQ(variable->GetSerializedSize(), c.value.size() + 5);
    }

    VTObjectPool pool(kBusPool);
    ASSERT_EQ(Load(pool, {pw::StringVariable(22, "abc       ")}), 0u);
    auto* variable = static_cast<VTStringVariable*>(pool.FindObject(22));
    EXPECT_EQ(variable->GetValue(), std::string("abc\0\0\0\0\0\0\0", 10)) << "trailing spaces load as NULs";

    // A Change String Value declaring 200 bytes in a 13-byte message.
    std::vector<std::uint8_t> cut = StringValue(22, "xxxxxxxx");
    // Only the low length byte changes: the message claims 200 characters but carries 8 after its
    // 5-byte header. Both stages must refuse it, or the copy would read past the end.
    cut[3] = 200;
    ASSERT_EQ(cut.size(), 13u);
    EXPECT_EQ(Send(pool, cut).first, VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(variable->ProcessMessage(Message(cut)), VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(variable->GetValue(), std::string("abc\0\0\0\0\0\0\0", 10));
}

TEST_F(FieldsTest, GetStringValueAnswersOnlyInProprietaryPools)
{
    VTObjectPool bus(kBusPool);
    ASSERT_EQ(Load(bus, {pw::StringVariable(22, "hey")}), 0u);
    EXPECT_EQ(Send(bus, Command(0x66, 22, 0xFF)).first, VT_RESULT_OTHER_ERROR);

    VTObjectPool pool(kProprietaryPool);
    ASSERT_EQ(Load(pool, {pw::StringVariable(22, "hey")}), 0u);
    const Answer answer = Send(pool, Command(0x66, 22, 0xFF));
    EXPECT_EQ(answer.first, VT_RESULT_DEFER);
    EXPECT_EQ(answer.second, VT_RESULT_RESPOND);
    // The answer repeats the code and the id, then gives the length 3 in two bytes and the text.
    // One entry in total also proves that the refused request on the bus sent nothing.
    EXPECT_EQ(services.sent, (std::vector<std::vector<std::uint8_t>>{{0x66, 22, 0, 3, 0, 'h', 'e', 'y'}}));
}

TEST_F(FieldsTest, TextBuffersFollowThePoolKind)
{
    for (std::uint16_t poolId : {kBusPool, kProprietaryPool}) {
        SCOPED_TRACE(poolId);
        VTObjectPool pool(poolId);
        // The field is made without a record and so has a declared length of 0. In the bus pool
        // any text is then too long, and both ways of setting it leave it empty.
        auto* field = Add(pool, 11, new Recording<VTTextField>(VT_TYPE_OUTPUT_STRING));
        field->SetTextBuffer(reinterpret_cast<const std::uint8_t*>("12345"), 5);
        const bool proprietary = poolId == kProprietaryPool;
        EXPECT_EQ(field->GetLength(), proprietary ? 5 : 0) << "a standard field keeps its declared length";
        EXPECT_EQ(Send(pool, StringValue(11, "abcdefg")).first,
                  proprietary ? VT_RESULT_SECOND_STAGE : VT_RESULT_INVALID_VALUE);
        EXPECT_EQ(field->GetText(), proprietary ? "abcdefg" : "");
        field->SetTextBuffer(nullptr, 0);
        // Comparing through c_str() stops at the first NUL, so a text made of NULs alone would
        // count as empty too.
        EXPECT_EQ(field->GetText().c_str(), std::string());
    }
}

TEST_F(FieldsTest, DisabledFieldsAreGreyedAndProprietaryOnesFramed)
{
    for (std::uint16_t poolId : {kBusPool, kProprietaryPool}) {
        VTObjectPool pool(poolId);
        Build(pool);
        auto* field = Field(pool, 9);
        VTGALWin32 surface;
        ASSERT_TRUE(surface.Create(40, 20));
        field->Draw(surface, 0, 0);
        // The pixel at 30, 15 is outside the field and gives the untouched colour. In a bus pool
        // the corner must look the same, while in a proprietary pool it has the outline's colour
        // 0.
        EXPECT_EQ(surface.GetPixel(0, 0), poolId == kProprietaryPool ? 0 : surface.GetPixel(30, 15))
            << "the black outline only in proprietary pools";
        Send(pool, Command(0xA1, 9, 0));
        // A new surface is used so that the picture of the enabled field can't show through.
        VTGALWin32 grey;
        ASSERT_TRUE(grey.Create(40, 20));
        field->Draw(grey, 0, 0);
        EXPECT_EQ(grey.GetPixel(1, 0), 8);
        EXPECT_EQ(grey.GetPixel(30, 15), grey.GetPixel(31, 16)) << "nothing outside the field";
    }
}

} // namespace
