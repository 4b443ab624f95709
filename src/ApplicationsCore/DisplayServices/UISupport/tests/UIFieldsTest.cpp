#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "FieldTestSupport.hpp"
#include "RecordedTerminal.hpp"
#include "TestSupport/HistoryText.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UICheckGroup.hpp"
#include "UISupport/UIDisposition.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UISupport/UINavButton.hpp"
#include "UISupport/UIStringField.hpp"
#include "UISupport/UIStringInputField.hpp"
#include "UISupport/UIStringVariable.hpp"
#include "UISupport/UITextFieldTranslator.hpp"

namespace {

using namespace uisupport_test;

class Fields : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(terminal.Ready()); }
    RecordedTerminal terminal;
    UIHandlerRouter router;
};

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST_F(Fields, ATextIsSentOnceAndALongOneIsCutToThirtyFive)
{
    UIStringVariable field(1002);
    field.SetValue("");  // a new field is empty already
    field.SetValue("Sprayer");
    field.SetValue("Sprayer");
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{StringValue(1002, "Sprayer")}));

    const std::string long36 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::size_t before = Count(testsupport::HistoryText(DisplayServicesHistory()), "String is too long");
    EXPECT_TRUE(field.SetValue(long36));
    std::string stored;
    field.GetValue(stored);
    EXPECT_EQ(stored, long36.substr(0, 35));
    // The stored text is the cut one, so the long text differs from it again.
    EXPECT_TRUE(field.SetValue(long36));
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{StringValue(1002, long36.substr(0, 35)),
                                                   StringValue(1002, long36.substr(0, 35))}));
    const std::string history = testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_EQ(Count(history, "UITextualField::SetValue : String is too long."), before + 2);
}

TEST_F(Fields, AnOutputStringWithAVariableRefusesTextsAndClearsToTheEmptyVariable)
{
    UIStringField field(1031);
    field.SetValue("own");
    field.SetVariableReference(1002);
    std::string text = "untouched";
    EXPECT_FALSE(field.SetValue("refused"));
    EXPECT_FALSE(field.GetValue(text));
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(field.ClearValue());
    field.SetVariableReference(UIStringField::kEmptyVariable);  // the same again: nothing
    field.SetVariableReference(0xFFFF);
    field.ClearValue();  // its own text again, now emptied
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{StringValue(1031, "own"), Attribute(1031, 6, 1002),
                                                   Attribute(1031, 6, 1247), Attribute(1031, 6, 0xFFFF),
                                                   StringValue(1031, "")}));

    // The first reference is sent whatever it is.
    UIStringField fresh(1032);
    fresh.SetVariableReference(0xFFFF);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Attribute(1032, 6, 0xFFFF)}));
}

TEST_F(Fields, AnInputStringKeepsTheOperatorsTextTrimmedAndSendsNothing)
{
    UIStringInputField field(router, 30050);
    struct Case {
        const char* typed;
        const char* kept;
    };
    const Case cases[] = {{" abc ", "abc"}, {"   ", ""}, {"a b", "a b"}, {"\tx ", "\tx"}};
    for (const Case& c : cases) {
        Deliver(router, StringChange(30050, c.typed));
        std::string kept;
        field.GetValue(kept);
        EXPECT_EQ(kept, c.kept) << '"' << c.typed << '"';
    }
    Deliver(router, StringChange(30051, "other"));
    std::string kept;
    field.GetValue(kept);
    EXPECT_EQ(kept, "\tx");
    EXPECT_TRUE(terminal.Sent().empty());
}

TEST_F(Fields, TheRefusedCharactersFollowTheLanguage)
{
    const std::string base = "\r\n\"*:<>?\\|";
    struct Case {
        const char* language;
        std::string set;
    };
    const Case cases[] = {
        {"EN", base},  {"", base},  {"xx", base},
        {"tr", base + "\xA0\xA7\xAD\xB6"}, {"en", base + "\xA0\xA7\xAD\xB6"},
        {"cs", base + "\xA0\xA7\xAD"},     {"ru", base + "\xA0\xAD\xFD"},
        {"bg", base + "\xA0\xAD\xFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIStringInputField::RefusedCharacters(c.language), c.set) << c.language;

    UISetGlobalLanguage("ru");
    UIStringInputField::SendInvalidCharacters();
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{StringValue(4112, base + "\xA0\xAD\xFD")}));
}

class RecordingGroup : public UICheckGroup {
public:
    using UICheckGroup::UICheckGroup;
    void OnSelectionChanged(int index) override { reported.push_back(index); }
    std::vector<int> reported;
};

TEST_F(Fields, ACheckGroupKeepsOneMemberChecked)
{
    RecordingGroup group(router, 10, 12, 0xFFFF, 14);
    EXPECT_EQ(group.SetMemberChecked(14, true), 1);  // not a member: the list stopped at 0xFFFF
    group.SelectValue(5);                            // no member has it
    group.SelectValue(0);
    EXPECT_EQ(group.GetSelectedObjectId(), 10);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Numeric(10, 1)}));

    // Touching the checked member: the terminal unchecked it, the group
    // checks it again.
    Deliver(router, NumberChange(10, 0));
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Numeric(10, 1)}));
    // Touching the other: the old one is unchecked.
    Deliver(router, NumberChange(12, 1));
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Numeric(10, 0)}));
    EXPECT_EQ(group.reported, (std::vector<int>{0, 1}));
    EXPECT_EQ(group.GetSelectedValue(), 1);
    EXPECT_EQ(group.GetSelectedObjectId(), 12);

    Deliver(router, NumberChange(14, 1));
    EXPECT_EQ(group.reported.size(), 2u);

    group.ClearSelection();
    EXPECT_EQ(group.GetSelectedValue(), -1);
    EXPECT_EQ(group.GetSelectedObjectId(), 0xFFFF);
    // 10 was last sent unchecked; 12 never was.
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Numeric(12, 0)}));
}

TEST_F(Fields, ACheckFieldSendsOnlyChangesAndEveryEnable)
{
    UICheckField check(router, 2192);
    check.SetChecked(false);  // the first always goes
    check.SetChecked(false);
    Deliver(router, NumberChange(2192, 1));
    EXPECT_TRUE(check.IsChecked());
    check.SetChecked(true);   // what the operator chose: nothing to send
    check.SetEnabled(false);
    check.SetEnabled(false);
    UICheckField copy(router, 2193);
    copy = check;             // the copy follows the operator on its own
    Deliver(router, NumberChange(2192, 0));
    EXPECT_FALSE(copy.IsChecked());
    EXPECT_FALSE(check.IsChecked());

    UIDisposition disposition;
    disposition.AddDisableObject(check);
    disposition.Apply();
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Numeric(2192, 0), EnableDisable(2192, false),
                                                   EnableDisable(2192, false), EnableDisable(2192, false)}));
}

TEST_F(Fields, ANavigationButtonShowsItsPageOnRelease)
{
    const ProgramPage pageA({100, UIPageKind::FullPage, 0, "KXNavTargetA"});
    const ProgramPage pageB({101, UIPageKind::FullPage, 0, "KXNavTargetB"});
    const std::uint16_t byName = pageA.handle;
    const std::uint16_t byHandle = pageB.handle;
    ASSERT_NE(byName, 0xFFFF);
    PageEvents events;
    UINavButton named(router, 4150, "KXNavTargetA", -1);
    UINavButton handled(router, 6117, byHandle, -1);
    UINavButton unknown(router, 1143, "KXNoSuchPage", -1);

    for (std::uint8_t code : {1, 2, 3}) {
        Deliver(router, ButtonActivation(4150, code));
        Deliver(router, ButtonActivation(6117, code));
    }
    EXPECT_TRUE(events.Take().empty());
    Deliver(router, ButtonActivation(1143, 0));
    EXPECT_TRUE(events.Take().empty());

    Deliver(router, ButtonActivation(4150, 0));
    auto shown = events.Take();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), std::make_pair(UI_PAGE_SHOWN, byName));
    Deliver(router, ButtonActivation(6117, 0));
    shown = events.Take();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), std::make_pair(UI_PAGE_SHOWN, byHandle));
}

// A button given a mask reacts to a release on that mask whichever page is
// shown, and to none on another mask.
TEST_F(Fields, ANavigationButtonOfOneMaskReactsOnlyOnIt)
{
    const ProgramPage targetPage({102, UIPageKind::FullPage, 0, "KXNavTargetC"});
    const ProgramPage onPopupMask({1006, UIPageKind::FullPage, 0, "KXNavOnPopupMask"});
    const std::uint16_t target = targetPage.handle;
    const std::uint16_t shownPage = onPopupMask.handle;
    ASSERT_NE(target, 0xFFFF);
    ASSERT_NE(shownPage, 0xFFFF);
    ASSERT_NE(shownPage, 1006);
    // The page on the mask is the one the routers know as shown.
    Deliver(router, {UI_PAGE_SHOWN, Lo(shownPage), Hi(shownPage), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    PageEvents events;
    UINavButton onMask(router, 4150, target, 1006);

    struct Case {
        std::uint16_t mask;
        bool shows;
    };
    const Case cases[] = {{3938, false}, {0xFFFF, false}, {1006, true}};
    for (const Case& c : cases) {
        Deliver(router, ButtonActivation(4150, 0, c.mask));
        const auto shown = events.Take();
        const bool showed = !shown.empty() && shown.back() == std::make_pair(UI_PAGE_SHOWN, target);
        EXPECT_EQ(showed, c.shows) << "released on mask " << c.mask;
    }
}

class CountingTranslator : public UITextFieldTranslator {
public:
    using UITextFieldTranslator::UITextFieldTranslator;
    void RequestTranslations() override { ++requests; }
    int requests = 0;
};

TEST_F(Fields, ATranslatorAsksAgainAfterEachChangeOfSettings)
{
    const Bytes settingsChanged = {UI_PAGE_SETTINGS_CHANGED, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const Bytes shown = {UI_PAGE_SHOWN, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    int after = 0;
    {
        CountingTranslator translator(router);
        Deliver(router, shown);
        Deliver(router, settingsChanged);
        Deliver(router, settingsChanged);
        after = translator.requests;
    }
    EXPECT_EQ(after, 2);
    EXPECT_EQ(router.GetRegistrationCount(), 0u);
    Deliver(router, settingsChanged);  // reaches no destroyed translator
}

} // namespace
