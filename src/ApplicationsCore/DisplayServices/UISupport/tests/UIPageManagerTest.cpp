#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FieldTestSupport.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIManagedPopupList.hpp"
#include "UISupport/UIManagedWizardPageList.hpp"
#include "UISupport/UIPageManager.hpp"

namespace {

// A page event as it reaches the user interface's queue.
struct Ev {
    std::uint8_t code;
    std::uint16_t id;
    bool operator==(const Ev&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Ev& e) { return out << int(e.code) << ":" << e.id; }

constexpr std::uint16_t kNone = 0xFFFF;
constexpr std::int64_t kAnyResult = -1;

// Registered in this order into a fresh manager, so their handles are these.
enum : std::uint16_t { kMain, kField, kPopupA, kPopupB, kWarningA, kWarningB, kWarningHigh, kStep1, kStep2, kStep3 };

class PageManagerSequences : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<UIPageManager>();
        MsgQReleaseAll();
        OSWrapperInit();
        queue = MsgQCreate(300, 64);
        ASSERT_NE(queue, 0u);
        CommandRouterClearSubscribers();
        CommandRouterSubscribe(queue);
        const UIPageRef pages[] = {
            {100, UIPageKind::FullPage, 0, "KXCormiraMain"},  {101, UIPageKind::FullPage, 0, "KXField"},
            {1006, UIPageKind::Popup, 128, "KXAPopup"},       {1006, UIPageKind::Popup, 128, "KXBPopup"},
            {3938, UIPageKind::Warning, 128, "KXAWarning"},   {3938, UIPageKind::Warning, 128, "KXBWarning"},
            {3938, UIPageKind::Warning, 200, "KXHighAlarm"},  {200, UIPageKind::WizardStep, 0, "KXStep1"},
            {201, UIPageKind::WizardStep, 0, "KXStep2"},      {202, UIPageKind::WizardStep, 0, "KXStep3"},
        };
        for (std::uint16_t i = 0; i < std::size(pages); ++i)
            ASSERT_EQ(manager->RegisterPage(pages[i]), i);
    }
    void TearDown() override
    {
        CommandRouterClearSubscribers();
        MsgQDelete(queue);
    }

    // The page events posted so far, each checked to be a 32-byte UI
    // support message with the rest of its 8 bytes 0xFF.
    std::vector<Ev> Events()
    {
        std::vector<Ev> events;
        std::uint8_t b[64];
        int n;
        while ((n = MsgQReceive(queue, b, sizeof b, 0)) > 0) {
            const IPCMessage m(b, std::size_t(n));
            EXPECT_EQ(m.Type(), UISupportMessage);
            EXPECT_EQ(m.Length(), 32u);
            EXPECT_EQ(m.Word(20), 8u);
            for (int i = 27; i < 32; ++i)
                EXPECT_EQ(b[i], 0xFF);
            events.push_back({b[24], std::uint16_t(b[25] | b[26] << 8)});
        }
        return events;
    }

    // Each step on a manager of its own, with the events and result it must give.
    template <class Steps> void RunOnAFreshManager(const Steps& steps)
    {
        TearDown();
        SetUp();
        for (const auto& s : steps) {
            SCOPED_TRACE(s.what);
            const std::uint32_t result = s.call(*manager);
            if (s.result != kAnyResult) {
                EXPECT_EQ(result, std::uint32_t(s.result));
            }
            EXPECT_EQ(Events(), s.events);
        }
    }

    std::uint32_t queue = 0;
    std::unique_ptr<UIPageManager> manager;
};

struct Step {
    const char* what;
    std::function<std::uint32_t(UIPageManager&)> call;
    std::vector<Ev> events;
    std::int64_t result = kAnyResult;
};

std::function<std::uint32_t(UIPageManager&)> Show(std::uint16_t h)
{
    return [h](UIPageManager& m) { m.ShowPage(h); return 0u; };
}
std::function<std::uint32_t(UIPageManager&)> Close(std::uint16_t h)
{
    return [h](UIPageManager& m) { m.ClosePage(h); return 0u; };
}
std::function<std::uint32_t(UIPageManager&)> Default(std::uint16_t h)
{
    return [h](UIPageManager& m) { m.SetDefaultPage(h); return 0u; };
}
std::function<std::uint32_t(UIPageManager&)> Steps(std::vector<std::uint16_t> steps)
{
    return [steps](UIPageManager& m) {
        for (std::uint16_t s : steps)
            m.AddWizardPage(s);
        return 0u;
    };
}
const auto Start = [](UIPageManager& m) { return m.StartWizard(); };
const auto Next = [](UIPageManager& m) { return m.NextWizardPage(); };
const auto Previous = [](UIPageManager& m) { return m.PreviousWizardPage(); };
const auto End = [](UIPageManager& m) { return m.EndWizard(); };
const auto CloseAll = [](UIPageManager& m) { m.CloseAllPopupsAndWarnings(); return 0u; };
const auto Clear = [](UIPageManager& m) { m.ClearWizardPages(); return 0u; };

struct Case {
    const char* what;
    std::vector<Step> steps;
};

constexpr std::uint8_t n = UI_PAGE_SHOWN;
constexpr std::uint8_t o = UI_PAGE_HIDDEN;
constexpr std::uint8_t ended = UI_PAGE_WIZARD_ENDED;

TEST_F(PageManagerSequences, WhatEachChangeTellsThePages)
{
    const Case cases[] = {
        {"nothing visible at the start: a redraw sends nothing",
         {{"redraw", Show(999), {}}}},
        {"the first redraw with a visible page hides 0xFFFF, then shows it",
         {{"show KXField", Show(kField), {{o, kNone}, {n, kField}}}, {"show it again", Show(kField), {}}}},
        {"the default page alone becomes visible at the next redraw",
         {{"default", Default(kMain), {}}, {"redraw", Show(999), {{o, kNone}, {n, kMain}}}}},
        {"a priority-128 warning over an open popup, then closed",
         {{"page", Show(kField), {{o, kNone}, {n, kField}}},
          {"popup", Show(kPopupA), {{o, kField}, {n, kPopupA}}},
          {"warning", Show(kWarningA), {{o, kPopupA}, {n, kWarningA}}},
          {"close warning", Close(kWarningA), {{o, kWarningA}, {n, kPopupA}}}}},
        {"equal priorities: the later on top; a higher above both; the first again changes nothing",
         {{"A", Show(kWarningA), {{o, kNone}, {n, kWarningA}}},
          {"B", Show(kWarningB), {{o, kWarningA}, {n, kWarningB}}},
          {"high", Show(kWarningHigh), {{o, kWarningB}, {n, kWarningHigh}}},
          {"A again", Show(kWarningA), {}},
          {"close high", Close(kWarningHigh), {{o, kWarningHigh}, {n, kWarningB}}}}},
        {"a popup shown again keeps its place",
         {{"A", Show(kPopupA), {{o, kNone}, {n, kPopupA}}},
          {"B", Show(kPopupB), {{o, kPopupA}, {n, kPopupB}}},
          {"A again", Show(kPopupA), {}},
          {"close B", Close(kPopupB), {{o, kPopupB}, {n, kPopupA}}}}},
        {"closing any full page restores the default page",
         {{"default", Default(kMain), {}},
          {"field", Show(kField), {{o, kNone}, {n, kField}}},
          {"close the main page", Close(kMain), {{o, kField}, {n, kMain}}}}},
        {"Next on the last step ends the wizard and keeps the list; Start restarts it",
         {{"default", Default(kMain), {}},
          {"steps", Steps({kStep1, kStep2}), {}},
          {"start", Start, {{o, kNone}, {n, kStep1}}, 1},
          {"next", Next, {{o, kStep1}, {n, kStep2}}, 1},
          {"next past the end", Next, {{ended, kNone}, {o, kStep2}, {n, kMain}}, 0},
          {"start again", Start, {{o, kMain}, {n, kStep1}}, 1}}},
        {"Previous on the first step ends the wizard and returns 1",
         {{"default", Default(kMain), {}},
          {"steps", Steps({kStep1, kStep2}), {}},
          {"start", Start, {{o, kNone}, {n, kStep1}}, 1},
          {"previous", Previous, {{ended, kNone}, {o, kStep1}, {n, kMain}}, 1}}},
        {"Next with no current step makes the first current without ending",
         {{"default", Default(kMain), {}},
          {"redraw", Show(999), {{o, kNone}, {n, kMain}}},
          {"steps", Steps({kStep1, kStep2}), {}},
          {"next", Next, {{o, kMain}, {n, kStep1}}, 1}}},
        {"End with an empty list returns 0 and still ends",
         {{"end", End, {{ended, kNone}}, 0}, {"next", Next, {}, 0}, {"previous", Previous, {}, 0}, {"start", Start, {}, 0}}},
        {"End with steps redraws, then ends",
         {{"steps", Steps({kStep1}), {}},
          {"start", Start, {{o, kNone}, {n, kStep1}}, 1},
          {"end", End, {{o, kStep1}, {n, kNone}, {ended, kNone}}, 1}}},
        {"clearing the steps leaves the step visible until the next redraw",
         {{"steps", Steps({kStep1}), {}},
          {"start", Start, {{o, kNone}, {n, kStep1}}, 1},
          {"clear", Clear, {}},
          {"redraw", Show(999), {{o, kStep1}, {n, kNone}}}}},
        {"close-all with two popups under a warning: nothing until the warning closes",
         {{"page", Show(kField), {{o, kNone}, {n, kField}}},
          {"A", Show(kPopupA), {{o, kField}, {n, kPopupA}}},
          {"B", Show(kPopupB), {{o, kPopupA}, {n, kPopupB}}},
          {"warning", Show(kWarningA), {{o, kPopupB}, {n, kWarningA}}},
          {"close all", CloseAll, {{o, kWarningA}, {n, kField}}}}},
        {"close-all with two popups: the lower one is shown on the way",
         {{"page", Show(kField), {{o, kNone}, {n, kField}}},
          {"A", Show(kPopupA), {{o, kField}, {n, kPopupA}}},
          {"B", Show(kPopupB), {{o, kPopupA}, {n, kPopupB}}},
          {"close all", CloseAll, {{o, kPopupB}, {n, kPopupA}, {o, kPopupA}, {n, kField}}}}},
        {"a step shown on its own is a full page and stays when removed from the wizard",
         {{"show step", Show(kStep3), {{o, kNone}, {n, kStep3}}},
          {"close step", Close(kStep3), {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOnAFreshManager(c.steps);
    }
}

std::function<std::uint32_t(UIPageManager&)> Refuse(std::uint16_t mask)
{
    return [mask](UIPageManager& m) { m.RefuseShownPage(mask); return 0u; };
}

// A page whose mask the terminal refuses was never shown: the manager goes
// back to the page before it, which is told so and shows itself again.
TEST_F(PageManagerSequences, APageTheTerminalRefusesIsNotRecordedAsShown)
{
    const Case cases[] = {
        {"a full page: the page before comes back; the same refusal again changes nothing",
         {{"main", Show(kMain), {{o, kNone}, {n, kMain}}},
          {"field", Show(kField), {{o, kMain}, {n, kField}}},
          {"field refused", Refuse(101), {{o, kField}, {n, kMain}}},
          {"again", Refuse(101), {}},
          {"the main page has nothing before it", Refuse(100), {}},
          {"field again", Show(kField), {{o, kMain}, {n, kField}}}}},
        {"a wizard refused on its first step never began; it starts again later",
         {{"field", Show(kField), {{o, kNone}, {n, kField}}},
          {"steps", Steps({kStep1, kStep2}), {}},
          {"start", Start, {{o, kField}, {n, kStep1}}, 1},
          {"step 1 refused", Refuse(200), {{o, kStep1}, {n, kField}, {ended, kNone}}},
          {"steps again", Steps({kStep1, kStep2}), {}},
          {"start again", Start, {{o, kField}, {n, kStep1}}, 1}}},
        {"a refused next step goes back to the step before, and a refused previous step forward again",
         {{"steps", Steps({kStep1, kStep2, kStep3}), {}},
          {"start", Start, {{o, kNone}, {n, kStep1}}, 1},
          {"next", Next, {{o, kStep1}, {n, kStep2}}, 1},
          {"step 2 refused", Refuse(201), {{o, kStep2}, {n, kStep1}}},
          {"next", Next, {{o, kStep1}, {n, kStep2}}, 1},
          {"next", Next, {{o, kStep2}, {n, kStep3}}, 1},
          {"previous", Previous, {{o, kStep3}, {n, kStep2}}, 1},
          {"step 2 refused", Refuse(201), {{o, kStep2}, {n, kStep3}}}}},
        {"a popup and a warning over it: each refused goes, the page below stays",
         {{"field", Show(kField), {{o, kNone}, {n, kField}}},
          {"popup", Show(kPopupA), {{o, kField}, {n, kPopupA}}},
          {"warning", Show(kWarningA), {{o, kPopupA}, {n, kWarningA}}},
          {"the field's mask is not the one shown", Refuse(101), {}},
          {"warning refused", Refuse(3938), {{o, kWarningA}, {n, kPopupA}}},
          {"popup refused", Refuse(1006), {{o, kPopupA}, {n, kField}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOnAFreshManager(c.steps);
    }
}

TEST_F(PageManagerSequences, RegistrationAndLookUp)
{
    EXPECT_EQ(manager->RegisterPage(UIPageRef()), kNone);
    // The name keeps finding the first page registered under it.
    const std::uint16_t second = manager->RegisterPage({102, UIPageKind::FullPage, 0, "KXField"});
    EXPECT_EQ(second, kStep3 + 1);
    EXPECT_EQ(manager->FindPage("KXField"), kField);
    EXPECT_EQ(manager->FindPage("KXNothing"), kNone);
    // Handles and fresh handles share one counter.
    EXPECT_EQ(manager->NewHandle(), second + 1);
    EXPECT_EQ(manager->RegisterPage({103, UIPageKind::FullPage, 0, "KXOther"}), second + 2);
    // Only steps join the wizard.
    manager->AddWizardPage(kField);
    EXPECT_EQ(manager->StartWizard(), 0u);
}

TEST_F(PageManagerSequences, APageThatGoesAwayLeavesItsNameAndEveryList)
{
    const std::uint16_t second = manager->RegisterPage({102, UIPageKind::FullPage, 0, "KXField"});
    manager->ShowPage(kField);
    manager->ShowPage(kPopupA);
    manager->AddWizardPage(kStep1);
    (void)Events();

    manager->UnregisterPage(kField);
    manager->UnregisterPage(kPopupA);
    manager->UnregisterPage(kStep1);
    manager->UnregisterPage(kStep1);
    // A page that is gone takes no events.
    EXPECT_EQ(Events(), std::vector<Ev>{});
    // The name finds the page still registered under it; the handle is unknown.
    EXPECT_EQ(manager->FindPage("KXField"), second);
    EXPECT_EQ(manager->FindPage("KXAPopup"), kNone);
    EXPECT_NE(manager->GetVisiblePage(), kPopupA);
    EXPECT_NE(manager->GetVisiblePage(), kField);
    EXPECT_EQ(manager->StartWizard(), 0u);
    manager->ShowPage(kPopupA);
    EXPECT_NE(manager->GetVisiblePage(), kPopupA);
}

TEST_F(PageManagerSequences, TheFunctionsFindPagesByName)
{
    // The program's manager: handles are whatever it gives.
    using uisupport_test::ProgramPage;
    const ProgramPage pages[] = {ProgramPage({100, UIPageKind::FullPage, 0, "KXNamedPage"}),
                                 ProgramPage({1006, UIPageKind::Popup, 128, "KXNamedPopup"}),
                                 ProgramPage({200, UIPageKind::WizardStep, 0, "KXNamedStep"})};
    const std::uint16_t page = pages[0].handle, popup = pages[1].handle, step = pages[2].handle;
    ASSERT_NE(page, kNone);
    EXPECT_EQ(MaskManagerFindPage("KXNamedPopup"), popup);
    MaskManagerShowPage("KXNamedPage");
    MaskManagerShowPopup("KXNamedPopup");
    MaskManagerShowPopup("KXNoSuchPopup");
    MaskManagerClosePopup("KXNoSuchPopup");
    EXPECT_EQ(MaskManagerGoToWizardPage("KXNamedStep"), 0u);
    MaskManagerAddWizardPage("KXNamedStep");
    EXPECT_EQ(MaskManagerGoToWizardPage("KXNamedStep"), 1u);
    MaskManagerClosePopup("KXNamedPopup");
    std::vector<Ev> events = Events();
    ASSERT_GE(events.size(), 6u);
    events.erase(events.begin(), events.end() - 6);
    // The unknown names did nothing; the step is under the popup until it closes.
    EXPECT_EQ(events, (std::vector<Ev>{{o, events[0].id}, {n, page}, {o, page}, {n, popup}, {o, popup}, {n, step}}));
    EXPECT_EQ(MaskManagerEndWizard(), 1u);
}

// The counter goes round after as many pages as a long life of restarts
// makes; "no page" is never among the handles.
TEST(PageHandles, TheCounterGoingRoundSkipsNoPage)
{
    UIPageManager manager;
    for (std::uint32_t i = 0; i < kNone; ++i)
        ASSERT_EQ(manager.NewHandle(), i);
    EXPECT_EQ(manager.NewHandle(), 0u);
}

TEST(ManagedLists, PopupListAndWizardListMoves)
{
    UIManagedPopupList warnings;
    // More than 32 of equal priority keep their order of arrival.
    for (std::uint16_t h = 0; h < 40; ++h)
        warnings.Add({3938, UIPageKind::Warning, std::uint8_t(h == 5 ? 200 : 100), "W", h});
    warnings.SortByPriority();
    EXPECT_EQ(warnings.GetTopHandle(), 5);
    warnings.Remove(5);
    EXPECT_EQ(warnings.GetTopHandle(), 39);
    warnings.Add({3938, UIPageKind::Warning, 100, "W", 0});
    warnings.SortByPriority();
    EXPECT_EQ(warnings.GetTopHandle(), 39);

    UIManagedWizardPageList wizard;
    auto step = [](std::uint16_t h) { return UIPageRef(200, UIPageKind::WizardStep, 0, "S", h); };
    for (std::uint16_t h : {1, 2, 3, 2})
        wizard.Add(step(h));
    EXPECT_EQ(wizard.GetCount(), 3);
    wizard.InsertAt(1, step(3));  // inside: inserted even when already there
    EXPECT_EQ(wizard.GetCount(), 4);
    EXPECT_TRUE(wizard.GoTo(3));
    EXPECT_EQ(wizard.GetIndex(), 1);
    wizard.InsertAt(9, step(4));  // outside: as Add
    EXPECT_EQ(wizard.GetCount(), 5);
    wizard.Next();
    wizard.Next();
    wizard.Next();
    EXPECT_EQ(wizard.GetCurrentHandle(), 4);
    wizard.Remove(4);  // the index follows the shorter list
    EXPECT_EQ(wizard.GetIndex(), 3);
    wizard.RemoveAfter(1);
    EXPECT_EQ(wizard.GetCount(), 2);
    EXPECT_EQ(wizard.GetIndex(), 1);
    wizard.RemoveAfter(-1);  // all, the index left alone
    EXPECT_EQ(wizard.GetCount(), 0);
    EXPECT_EQ(wizard.GetIndex(), 1);
    EXPECT_EQ(wizard.GetCurrentHandle(), kNone);
    EXPECT_FALSE(wizard.GoTo(1));
}

} // namespace
