/*
 * Exercises VTInputString from its pool record to its pixels: parsing, reference checks, attribute
 * changes, editing through the keyboard, removal during an edit and drawing. The tests load object
 * 8 together with a font, a string variable and input attributes, then drive it by commands or by
 * OnEnterRelease. The first release opens the keyboard and the second one confirms, reports the
 * text and deselects the object. Messages, keyboard requests and invalidations pile up in the
 * shared services object, so tests clear it before the step they want to check.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Fonts/Font.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTGALTestSupport.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTInputString.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

// Bus and proprietary pools differ in three ways here: whether a font is required, whether a
// hidden string can be opened by command, and whether a frame is drawn.
constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kProprietaryPool = VT_POOL_USER_SETTINGS;
constexpr std::uint16_t kFont = 23;
constexpr std::uint16_t kVariable = 22;
constexpr std::uint16_t kAttributes = 26;
constexpr std::uint8_t kInk = 9;

using Messages = std::vector<std::vector<std::uint8_t>>;

class InputStringTest : public ObjectsTest {
protected:
    void TearDown() override
    {
        // Takes out the static fake font factory that the drawing tests install, so it does not
        // outlast them.
        VTGALWin32::SetFontFactory(nullptr);
        ObjectsTest::TearDown();
    }
    // Loads the record along with the objects it may refer to. The id is fixed, so every record
    // passed in has to be number 8. It may be called again on the same pool, as the removal test
    // does.
    VTInputString* Parse(VTObjectPool& pool, const pw::InputString& record)
    {
        EXPECT_EQ(Load(pool, {pw::WorkingSet(1), pw::FontAttributes(kFont).Colour(kInk),
                              pw::StringVariable(kVariable, "var"), pw::InputAttributes(kAttributes).Characters("abc"),
                              record}),
                  0u);
        return static_cast<VTInputString*>(pool.FindObject(8));
    }
    std::vector<std::uint8_t> events;
};

TEST_F(InputStringTest, TheRecordKeepsItsTextAndWritesBack)
{
    VTObjectPool pool(kBusPool);
    VTInputString* text = Parse(pool, pw::InputString(8).Font(kFont).Text("ab  "));
    // The two trailing spaces have to survive parsing.
    EXPECT_EQ(text->GetText(), "ab  ") << "an input string keeps its text as sent";
    EXPECT_TRUE(text->GetEnabledFlag());

    const pw::Bytes record = pw::InputString(8)
                                 .Size(100, 20)
                                 .Background(2)
                                 .Font(kFont)
                                 .InputAttributes(kAttributes)
                                 .Options(3)
                                 .Variable(kVariable)
                                 .Justification(1)
                                 .Text("hello")
                                 .Enabled(0)
                                 .Macros({{19, 3}});
    VTObjectPool other(kBusPool);
    // The record is loaded alone, without its font, variable or input attributes. Load does not
    // resolve references, and UsesObject below answers from the stored ids.
    ASSERT_EQ(Load(other, {record}), 0u);
    VTObject* loaded = other.FindObject(8);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetType(), VT_TYPE_INPUT_STRING);
    EXPECT_FALSE(static_cast<VTInputString*>(loaded)->GetEnabledFlag());
    ASSERT_EQ(loaded->GetSerializedSize(), record.size());
    // The first three bytes are not written by Emit and are copied from the source; the 0xEE
    // filling exposes any gap in the rest.
    pw::Bytes written(record.begin(), record.begin() + 3);
    written.resize(record.size(), 0xEE);
    EXPECT_EQ(loaded->Emit(written.data() + 3), record.size() - 3);
    EXPECT_EQ(written, record);
    EXPECT_TRUE(loaded->UsesObject(kAttributes));
    EXPECT_TRUE(loaded->UsesObject(kVariable));
    EXPECT_FALSE(loaded->UsesObject(0xFFFF));
}

TEST_F(InputStringTest, ARecordCutInsideItsTextIsRefused)
{
    pw::Bytes record = pw::InputString(8).Text("hello");
    // The cut reaches into the characters, so the length announced in the record is greater than
    // what is left to read.
    record.resize(record.size() - 5);
    VTObjectPool pool(kBusPool);
    EXPECT_NE(Load(pool, {record}), 0u);
}

// A reference fails in the same way whether its object is missing or of the wrong type: input
// attributes 98 and the font id 23 both give code 32. A string with no font at all is an error in
// a bus pool but accepted in a proprietary one.
TEST_F(InputStringTest, LoadedStringsAreChecked)
{
    struct Case {
        std::uint16_t pool;
        pw::InputString record;
        std::uint8_t code;
        std::uint32_t result;
    };
    const Case cases[] = {
        {kBusPool, pw::InputString(8), 24, VT_RESULT_BAD_REFERENCE},
        {kProprietaryPool, pw::InputString(8), 0, 0},
        {kBusPool, pw::InputString(8).Font(kFont).InputAttributes(kAttributes).Variable(kVariable), 0, 0},
        {kBusPool, pw::InputString(8).Font(99), 25, VT_RESULT_BAD_REFERENCE},
        {kBusPool, pw::InputString(8).Font(kFont).InputAttributes(kFont), 32, VT_RESULT_BAD_REFERENCE},
        {kBusPool, pw::InputString(8).Font(kFont).InputAttributes(98), 32, VT_RESULT_BAD_REFERENCE},
        {kBusPool, pw::InputString(8).Font(kFont).Variable(kAttributes), 33, VT_RESULT_BAD_REFERENCE},
        {kBusPool, pw::InputString(8).Font(kFont).Options(4), 6, VT_RESULT_INVALID_VALUE},
        {kBusPool, pw::InputString(8).Font(kFont).Justification(3), 30, VT_RESULT_INVALID_VALUE},
        {kBusPool, pw::InputString(8).Font(kFont).Enabled(2), 27, VT_RESULT_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        // The cast makes the trace print a number; a std::uint8_t would be streamed as a
        // character.
        SCOPED_TRACE(int(c.code));
        VTObjectPool pool(c.pool);
        EXPECT_EQ(Parse(pool, c.record)->CheckReferences(), c.result);
        if (c.code != 0) {
            ASSERT_EQ(pool.GetErrorCount(), 1u);
            // The error code sits in the low byte of the entry.
            EXPECT_EQ(pool.GetError(0) & 0xFF, c.code);
        } else {
            EXPECT_EQ(pool.GetErrorCount(), 0u);
        }
    }
}

// For input strings attribute 5 is the input attributes, 6 the options, 7 the variable and 8 the
// justification. A reference to an object of the wrong type is refused here as an invalid value,
// while the check after loading calls it a bad reference.
TEST_F(InputStringTest, AttributesFollowTheInputStringTable)
{
    struct Case {
        const char* name;
        std::uint8_t aid;
        std::uint16_t value;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"input attributes", 5, kAttributes, 0},
        {"input attributes none", 5, 0xFFFF, 0},
        {"input attributes of another type", 5, kFont, VT_RESULT_INVALID_VALUE},
        {"options", 6, 2, 0},
        {"options above 3", 6, 4, VT_RESULT_INVALID_VALUE},
        {"a string variable", 7, kVariable, 0},
        {"no variable", 7, 0xFFFF, 0},
        {"a variable of another type", 7, kFont, VT_RESULT_INVALID_VALUE},
        {"justification", 8, 2, 0},
        {"justification above 2", 8, 3, VT_RESULT_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VTObjectPool pool(kBusPool);
        VTInputString* text = Parse(pool, pw::InputString(8).Font(kFont).Text("ab"));
        // The value follows the attribute id with its low byte first, so 0xFFFF becomes 0xFF,
        // 0xFF, 0, 0.
        const Stages stages = SendBothStages(pool, {0xAF, 8, 0, c.aid, static_cast<std::uint8_t>(c.value),
                                                    static_cast<std::uint8_t>(c.value >> 8), 0, 0});
        // The second result counts only if the first stage passed the command on; otherwise the
        // first one is the final answer.
        EXPECT_EQ(stages.first == VT_RESULT_SECOND_STAGE ? stages.second : stages.first, c.result);
        if (c.result != 0)
            continue;
        switch (c.aid) {
        case 5:
            EXPECT_EQ(text->GetInputAttributesId(), c.value);
            break;
        case 6:
            EXPECT_EQ(text->GetOptions(), c.value);
            break;
        case 7:
            EXPECT_EQ(text->GetVariableReference(), c.value);
            break;
        default:
            EXPECT_EQ(text->GetJustification(), c.value);
        }
    }
}

// Unlike an input number, a confirmed string logs only its deselection here, with no event for the
// entry. The text message holds the id, a length byte and the characters, and its size follows the
// text.
TEST_F(InputStringTest, TheKeyboardEditsAndTheResultIsReported)
{
    VTObjectPool pool(kBusPool);
    EventLog log(pool, events);
    VTInputString* text = Parse(pool, pw::InputString(8).Font(kFont).Text("abc").Macros(EventLog::All()));
    EXPECT_EQ(text->OnEnterRelease(), 0u);
    EXPECT_EQ(services.keyboardRequests, std::vector<VTPoolObjRef>{VTPoolObjRef(kBusPool, 8)});
    EXPECT_TRUE(text->IsEditing());
    EXPECT_EQ(services.sent, (Messages{{0x03, 8, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}}));
    EXPECT_EQ(events, std::vector<std::uint8_t>{VT_EVENT_ON_INPUT_FIELD_SELECTION});

    // The keyboard confirms by calling the object again.
    services.sent.clear();
    events.clear();
    EXPECT_EQ(text->OnEnterRelease(), 0u);
    EXPECT_FALSE(text->IsEditing());
    // The request from opening is still the only one: confirming does not ask for the keyboard
    // again.
    EXPECT_EQ(services.keyboardRequests.size(), 1u);
    EXPECT_EQ(services.sent, (Messages{{0x08, 8, 0, 3, 'a', 'b', 'c'}, {0x03, 8, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}));
    EXPECT_EQ(events, std::vector<std::uint8_t>{VT_EVENT_ON_INPUT_FIELD_DESELECTION});

    // Bound to a variable, the variable's id and text are reported.
    services.sent.clear();
    // Attribute 7 binds the variable, whose text "var" then replaces the string's own "abc" in the
    // report.
    SendBothStages(pool, {0xAF, 8, 0, 7, kVariable, 0, 0, 0});
    text->OnEnterRelease();
    text->OnEnterRelease();
    // Opening sends one message and confirming sends two, which puts the text report at index 1.
    ASSERT_EQ(services.sent.size(), 3u);
    EXPECT_EQ(services.sent[1], (std::vector<std::uint8_t>{0x08, kVariable, 0, 3, 'v', 'a', 'r'}));

    // Disabled, nothing opens.
    services.sent.clear();
    services.keyboardRequests.clear();
    // Command 0xA1 with 0 disables the string. OnEnterRelease then neither selects it nor asks for
    // the keyboard.
    SendBothStages(pool, {0xA1, 8, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    text->OnEnterRelease();
    EXPECT_TRUE(services.sent.empty());
    EXPECT_TRUE(services.keyboardRequests.empty());
    EXPECT_FALSE(text->IsSelectable());
}

TEST_F(InputStringTest, AProprietaryStringOpensTheKeyboardEvenWhenNotShown)
{
    VTObjectPool pool(kProprietaryPool);
    services.shown = false;
    Parse(pool, pw::InputString(8).Text("abc"));
    ASSERT_NE(pool.GetWorkingSet(), nullptr);
    // Command 0xA2 opens the string for input. Its pool is not shown, yet the proprietary pool
    // accepts the command.
    EXPECT_EQ(SendBothStages(pool, {0xA2, 8, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}).second, 0u);
    EXPECT_EQ(services.keyboardRequests, std::vector<VTPoolObjRef>{VTPoolObjRef(kProprietaryPool, 8)});

    VTObjectPool bus(kBusPool);
    Parse(bus, pw::InputString(8).Font(kFont).Text("abc"));
    // The same command on a bus pool fails in the second stage, and the number of keyboard
    // requests stays at one.
    EXPECT_EQ(SendBothStages(bus, {0xA2, 8, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}).second, VT_RESULT_NOT_SHOWN);
    EXPECT_EQ(services.keyboardRequests.size(), 1u);
}

// A string removed during its edit has to hide the keyboard and ask for a full redraw, since
// nothing would be left to receive the confirmed text.
TEST_F(InputStringTest, DestroyingTheEditedStringClosesTheKeyboard)
{
    VTObjectPool pool(kBusPool);
    VTInputString* text = Parse(pool, pw::InputString(8).Font(kFont).Text("abc"));
    text->OnEnterRelease();
    services.keyboardOpen = true;
    // Parsing and opening may have left entries, so the full redraw searched for below must come
    // from the removal.
    services.invalidations.clear();
    pool.RemoveObject(8);
    EXPECT_EQ(services.keyboardHides, 1);
    EXPECT_NE(std::find(services.invalidations.begin(), services.invalidations.end(), VT_CHANGE_FULL_REDRAW),
              services.invalidations.end());

    Parse(pool, pw::InputString(8).Font(kFont).Text("abc"));
    pool.RemoveObject(8);
    EXPECT_EQ(services.keyboardHides, 1) << "a string not being edited leaves the keyboard alone";
}

// The frame takes 4 pixels on each side of the 60 by 20 object, which leaves columns 4 to 55 and
// rows 4 to 15 for the text box.
TEST_F(InputStringTest, AProprietaryStringDrawsInsideItsFrame)
{
    VTGALWin32::SetFontFactory(MakeFakeFontFactory());
    VTObjectPool pool(kProprietaryPool);
    VTInputString* text = Parse(pool, pw::InputString(8).Size(60, 20).Background(4).Font(kFont).Text("AB"));
    VTGALWin32 surface;
    ASSERT_TRUE(surface.Create(60, 20));
    surface.FillRect(0, 0, 0, 60, 20);
    text->Draw(surface, 0, 0);
    int ink = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            ink += surface.GetPixel(x, y) == kInk ? 1 : 0;
    EXPECT_GT(ink, 0);
    // The last pixel of the box, still in the background colour 4. The pixels at (57, 17) and (2,
    // 2) lie in the frame and must differ from it.
    EXPECT_EQ(surface.GetPixel(55, 15), 4) << "the text box ends 4 pixels inside";
    EXPECT_NE(surface.GetPixel(57, 17), 4);
    EXPECT_NE(surface.GetPixel(2, 2), 4);

    // Disabled: dithered over the text.
    SendBothStages(pool, {0xA1, 8, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    // The surface is wiped first, so the grey found afterwards comes from drawing the disabled
    // string.
    surface.FillRect(0, 0, 0, 60, 20);
    text->Draw(surface, 0, 0);
    int grey = 0;
    for (int x = 0; x < 60; ++x)
        grey += surface.GetPixel(x, 10) == 8 ? 1 : 0;
    EXPECT_GT(grey, 0);
}

TEST_F(InputStringTest, GoldenProprietaryStringEnabledAndDisabled)
{
    // Enabled it has the bevel frame; disabled the dither covers it instead.
    VTGALWin32::SetFontFactory(MakeFakeFontFactory());
    VTGALWin32 surface = vtgaltest::Surface(128, 24, 7);
    // Both strings share one surface: the first covers columns 2 to 61, the second starts at 66
    // and ends at 125, with four columns of the fill colour 7 between them.
    std::int32_t x = 2;
    for (std::uint8_t enabled : {1, 0}) {
        VTObjectPool pool(kProprietaryPool);
        VTInputString* text =
            Parse(pool, pw::InputString(8).Size(60, 20).Background(4).Font(kFont).Text("AB").Enabled(enabled));
        text->Draw(surface, x, 2);
        x += 64;
    }
    vtgaltest::ExpectMatchesGolden(surface, "input-string-proprietary-enabled-disabled.png");
}

} // namespace
