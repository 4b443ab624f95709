/*
 * Sends display messages, page events, visible mask lists and terminal states into a command
 * router and checks the records it puts on a message queue, then checks which handlers a handler
 * router calls. Drain passes the queued records to the handler router, whose callbacks append to
 * seen, while Forwarded takes them off as raw payloads for comparison. Both empty the same queue,
 * so a test that wants one step's events alone must first take off the earlier ones. Some tests
 * skip the queue and give payloads or records straight to the handler router.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TimerService/TimerService.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kPage = 7;
constexpr std::uint16_t kOtherPage = 9;
constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kMask = 1006;

// Builds the 8-byte button message, with both 16-bit numbers low byte first: object 1143 (0x0477)
// becomes 0x77, 0x04 and mask 1006 (0x03EE) becomes 0xEE, 0x03. In these tests code 1 is a press,
// 0 a release and 2 a held button.
Bytes Activation(std::uint8_t function, std::uint8_t code, std::uint16_t object, std::uint8_t keyNumber = 1)
{
    return {function, code, std::uint8_t(object), std::uint8_t(object >> 8), std::uint8_t(kMask),
            std::uint8_t(kMask >> 8), keyNumber, 0xFF};
}

// A message as the handler router sees it: what it logs of each event.
struct Seen {
    std::string handler;
    std::uint32_t code;
    std::uint32_t value;
    // Compares all three fields, so an expected list of Seen checks the handler, the code and the
    // value together, and the vector comparison checks the order.
    bool operator==(const Seen&) const = default;
};

// The user interface task's side: a real queue subscribed at a command
// router, drained into a handler router whose handlers write what they see.
class Routing : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgQReleaseAll();
        OSWrapperInit();
        queue = MsgQCreate(300, 64);
        // A fatal failure here makes the test framework skip the test body, so no test runs with a
        // null handlers pointer.
        ASSERT_NE(queue, 0u);
        command.Subscribe(queue);
        handlers = std::make_unique<UIHandlerRouter>();
    }

    // Every UI support message waiting on the queue, through ProcessMessage.
    void Drain()
    {
        // Holds the longest record, 64 bytes, which is also the larger of the two lengths
        // Forwarded accepts.
        std::uint8_t buffer[64];
        int n;
        while ((n = MsgQReceive(queue, buffer, sizeof buffer, 0)) > 0)
            EXPECT_TRUE(handlers->ProcessMessage(IPCMessage(buffer, std::size_t(n))));
    }

    // The payloads waiting on the queue, taken off it.
    std::vector<Bytes> Forwarded()
    {
        // Byte 20 of a record holds the payload's length and the payload starts at byte 24. Up to
        // 8 bytes travel in a 32-byte record (24 + 8), longer ones in a 64-byte record, which
        // leaves room for 40.
        std::vector<Bytes> out;
        std::uint8_t buffer[64];
        int n;
        while ((n = MsgQReceive(queue, buffer, sizeof buffer, 0)) > 0) {
            const IPCMessage m(buffer, std::size_t(n));
            EXPECT_EQ(m.Type(), UISupportMessage);
            const std::uint32_t length = m.Word(20);
            EXPECT_EQ(m.Length(), length <= 8 ? 32u : 64u);
            out.emplace_back(buffer + 24, buffer + 24 + length);
        }
        return out;
    }

public:
    // The callbacks must be public: a test body belongs to a class derived from Routing, and C++
    // would refuse it &Routing::OnButton for a protected member. The tag in front tells OnButton's
    // calls from OnAnyButton's, which take the same event.
    void OnButton(UIButtonActivationEvent* e) { seen.push_back({"button", e->GetKeyActivationCode(), e->GetObjectId()}); }
    void OnAnyButton(UIButtonActivationEvent* e) { seen.push_back({"any", e->GetKeyActivationCode(), e->GetObjectId()}); }
    void OnPage(UIPageEvent* e) { seen.push_back({"page", e->GetCode(), e->GetId()}); }
    void OnTimer(UITimerEvent* e) { seen.push_back({"timer", e->GetTimerId(), e->GetTime()}); }

protected:

    std::uint32_t queue = 0;
    UICommandRouter command;
    // A pointer, so that the router is built in SetUp after OSWrapperInit; command is built with
    // the fixture, before SetUp runs.
    std::unique_ptr<UIHandlerRouter> handlers;
    std::vector<Seen> seen;
};

TEST_F(Routing, AcceptPressedAndReleasedOnAPageGivesTwoButtonEventsThenAcceptOnThatPage)
{
    // Goes on the queue ahead of the buttons, so that the handler router knows page 7 is shown by
    // the time it meets registrations bound to that page. No handler is registered for this event,
    // hence it leaves nothing in seen.
    command.SendPageEvent(UI_PAGE_SHOWN, kPage);
    handlers->AddHandler(this, &Routing::OnButton, kAccept, kPage);
    handlers->AddPageEventHandler(this, &Routing::OnPage, UI_PAGE_ACCEPT, kPage);

    command.HandleVTMessage(Activation(0x01, 1, kAccept).data(), 8);
    command.HandleVTMessage(Activation(0x01, 0, kAccept).data(), 8);
    Drain();
    // The press yields just its button event. The release yields its button event and then the
    // page event that the command router adds, whose value is the page's handle and not the
    // button's number.
    const std::vector<Seen> expected = {{"button", 1, kAccept}, {"button", 0, kAccept}, {"page", UI_PAGE_ACCEPT, kPage}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(handlers->GetShownPageHandle(), kPage);
}

// Compares whole payloads, which shows that a forwarded message arrives unchanged and that an
// added page event follows the message that caused it.
TEST_F(Routing, WhatTheCommandRouterForwards)
{
    struct Case {
        const char* what;
        bool pageShown;
        Bytes message;
        std::vector<Bytes> forwarded;
    };
    const Bytes softKeyZero = Activation(0x00, 0, 5000, 0);
    const Bytes pageCancel = {UI_PAGE_CANCEL, kPage, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const Bytes pageAlarm = {UI_PAGE_ALARM_KEY, kPage, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Bytes 1 and 2 are object 10000 (0x2710), low byte first. This message and the next differ in
    // byte 3 alone, and that byte decides: 0xD3 is forwarded, 0xCA is not.
    const Bytes container = {0xAF, 0x10, 0x27, 0xD3, 0x01, 0xFF, 0xFF, 0xFF};
    const Bytes otherAttribute = {0xAF, 0x10, 0x27, 0xCA, 0x01, 0xFF, 0xFF, 0xFF};
    const Bytes numeric = {0x05, 0x10, 0x27, 0xFF, 0x01, 0x00, 0x00, 0x00};
    const Bytes pointing = {0x02, 0x10, 0x00, 0x20, 0x00, 0xFF, 0xFF, 0xFF};
    const Bytes status = {0xFE, 0xD2, 0xEE, 0x03, 0xFF, 0xFF, 0x00, 0x00};
    const Case cases[] = {
        {"soft key 0 released, no page", false, softKeyZero, {softKeyZero}},
        {"soft key 0 released on a page", true, softKeyZero, {softKeyZero, pageAlarm}},
        {"cancel released", true, Activation(0x01, 0, 1141), {Activation(0x01, 0, 1141), pageCancel}},
        {"cancel held", true, Activation(0x01, 2, 1141), {Activation(0x01, 2, 1141)}},
        {"other button released", true, Activation(0x01, 0, 4150), {Activation(0x01, 0, 4150)}},
        {"container navigation", true, container, {container}},
        {"other attribute", true, otherAttribute, {}},
        {"numeric value", true, numeric, {numeric}},
        {"pointing event", true, pointing, {}},
        {"status", true, status, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new router for each case, so that a page shown in one case is not still shown in the
        // next. The fixture's own router shares the queue but sends nothing here.
        UICommandRouter router;
        router.Subscribe(queue);
        if (c.pageShown) {
            router.SendPageEvent(UI_PAGE_SHOWN, kPage);
            // Takes the page-shown event off the queue, which would otherwise come first in the
            // case's result.
            Forwarded();
        }
        router.HandleVTMessage(c.message.data(), std::int32_t(c.message.size()));
        EXPECT_EQ(Forwarded(), c.forwarded);
    }
}

TEST_F(Routing, RegistrationsFireOnTheirPageInRegistrationOrder)
{
    // Registered in this order: any button, 1143 on any page, 1143 on the page.
    handlers->AddHandler(this, &Routing::OnAnyButton, UI_ANY_ID, UI_ANY_ID);
    handlers->AddHandler(this, &Routing::OnButton, kAccept, UI_ANY_ID);
    handlers->AddHandler(this, &Routing::OnButton, kAccept, kPage);

    struct Case {
        const char* what;
        std::uint16_t shownPage;
        std::uint16_t object;
        std::vector<Seen> seen;
    };
    // For 1143 on page 7 all three registrations match. On page 9 the one bound to page 7 drops
    // out, and for button 4150 the catch-all alone remains.
    const Case cases[] = {
        {"on the page", kPage, kAccept, {{"any", 0, kAccept}, {"button", 0, kAccept}, {"button", 0, kAccept}}},
        {"on another page", kOtherPage, kAccept, {{"any", 0, kAccept}, {"button", 0, kAccept}}},
        {"another button", kPage, 4150, {{"any", 0, 4150}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        command.SendPageEvent(UI_PAGE_SHOWN, c.shownPage);
        command.ForwardMessage(Activation(0x01, 0, c.object).data(), 8);
        Drain();
        EXPECT_EQ(seen, c.seen);
    }
    // The left-region page counts as well.
    seen.clear();
    command.SendPageEvent(UI_PAGE_LEFT_SHOWN, kPage, 5888);
    // Page 7 is still the main page from the last case. Showing page 9 there leaves page 7 shown
    // on the left alone, so the third call can come only from the left page.
    command.SendPageEvent(UI_PAGE_SHOWN, kOtherPage);
    command.ForwardMessage(Activation(0x01, 1, kAccept).data(), 8);
    Drain();
    EXPECT_EQ(seen.size(), 3u);
}

// Removes registrations while a dispatch runs, as a field's copy assignment
// does when it registers anew.
class Remover {
public:
    UIHandlerRouter* router = nullptr;
    // The handle to remove. It is filled in after registration, since AddHandler returns it only
    // then.
    std::uint32_t victim = 0x0FFFFFFF;
    std::vector<std::string>* log = nullptr;
    void RemoveOther(UIButtonActivationEvent*)
    {
        log->push_back("remover");
        router->RemoveHandler(victim);
    }
    void RemoveSelf(UIButtonActivationEvent*)
    {
        log->push_back("self");
        router->RemoveHandler(victim);
    }
};

class Victim {
public:
    std::vector<std::string>* log = nullptr;
    void OnButton(UIButtonActivationEvent*) { log->push_back("victim"); }
};

TEST_F(Routing, ADelegateRemovedDuringTheDispatchIsNeverCalled)
{
    std::vector<std::string> log;
    Remover remover{handlers.get(), 0, &log};
    auto victim = std::make_unique<Victim>();
    victim->log = &log;
    // The order matters: the remover is registered first and so runs first, while the victim's
    // registration is still waiting its turn in the same dispatch.
    handlers->AddHandler(&remover, &Remover::RemoveOther, kAccept, UI_ANY_ID);
    remover.victim = handlers->AddHandler(victim.get(), &Victim::OnButton, kAccept, UI_ANY_ID);

    const Bytes press = Activation(0x01, 1, kAccept);
    handlers->Decode(press.data(), 8);
    // The victim's owner is gone: calling its delegate would touch freed memory.
    victim.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"remover"}));
    // The remover now names a handle that is already gone. That must change nothing, and its own
    // registration must stay, which the count of 1 confirms.
    handlers->Decode(press.data(), 8);
    EXPECT_EQ(log, (std::vector<std::string>{"remover", "remover"}));
    EXPECT_EQ(handlers->GetRegistrationCount(), 1u);

    // A handler that removes its own registration finishes its call.
    Remover self{handlers.get(), 0, &log};
    // Uses button 4150 so that the remover, registered for 1143, stays out of these two
    // dispatches. The first logs "self" and drops the registration; the second finds nothing to
    // call.
    self.victim = handlers->AddHandler(&self, &Remover::RemoveSelf, 4150, UI_ANY_ID);
    const Bytes other = Activation(0x01, 1, 4150);
    handlers->Decode(other.data(), 8);
    handlers->Decode(other.data(), 8);
    EXPECT_EQ(std::count(log.begin(), log.end(), "self"), 1);
}

TEST_F(Routing, RemovingUnknownHandlesDoesNothing)
{
    const std::uint32_t handle = handlers->AddHandler(this, &Routing::OnButton, kAccept, UI_ANY_ID);
    handlers->RemoveHandler(0x0FFFFFFF);
    // A number that no registration here was given; the count must stay at 1.
    handlers->RemoveHandler(handle + 1000);
    EXPECT_EQ(handlers->GetRegistrationCount(), 1u);
    handlers->RemoveHandler(handle);
    EXPECT_EQ(handlers->GetRegistrationCount(), 0u);
}

// Registrations under one key are told apart by their handles alone: a
// removal takes exactly the one named, and the others still fire in the
// order they came, whichever place the removed one had.
TEST_F(Routing, RemovingOneOfEqualRegistrationsLeavesTheOthersInOrder)
{
    struct Tagged {
        std::vector<int>* log;
        int tag;
        void OnButton(UIButtonActivationEvent*) { log->push_back(tag); }
    };
    const Bytes press = Activation(0x01, 1, kAccept);
    for (int removed = 0; removed < 4; ++removed) {
        SCOPED_TRACE(removed);
        std::vector<int> log;
        Tagged tagged[4] = {{&log, 0}, {&log, 1}, {&log, 2}, {&log, 3}};
        std::uint32_t handle[4];
        for (int i = 0; i < 4; ++i)
            handle[i] = handlers->AddHandler(&tagged[i], &Tagged::OnButton, kAccept, UI_ANY_ID);
        handlers->RemoveHandler(handle[removed]);
        // The second removal of the same handle must not take a neighbour with the same key and
        // page instead.
        handlers->RemoveHandler(handle[removed]);
        handlers->Decode(press.data(), 8);
        std::vector<int> expected{0, 1, 2, 3};
        // With removed = 2, for example, the tags 0, 1 and 3 remain, in that order.
        expected.erase(expected.begin() + removed);
        EXPECT_EQ(log, expected);
        // Empties the router for the next round, since the tagged objects it points to die with
        // this one. The handle removed above is passed once more and is again ignored.
        for (int i = 0; i < 4; ++i)
            handlers->RemoveHandler(handle[i]);
        EXPECT_EQ(handlers->GetRegistrationCount(), 0u);
    }
}

// Separates two results: whether ProcessMessage takes a record as its own, and whether a handler
// is called. A malformed UI support record is taken but calls nothing; a foreign type is refused
// even though its payload is a valid button press.
TEST_F(Routing, ProcessMessageTakesUISupportRecordsAndTimerExpiriesOnly)
{
    handlers->AddHandler(this, &Routing::OnAnyButton, UI_ANY_ID, UI_ANY_ID);
    handlers->AddTimerHandler(this, &Routing::OnTimer, 0x1234);

    struct Case {
        const char* what;
        std::uint32_t type, length, payloadLength;
        bool taken;
        std::size_t calls;
    };
    // The oversized case claims 41 payload bytes, while a 32-byte record has room for 8 after byte
    // 24. The timer record is 28 bytes: two 4-byte words from byte 20 on.
    const Case cases[] = {
        {"short record", UISupportMessage, 32, 8, true, 1},
        {"long record with a short payload", UISupportMessage, 64, 8, true, 1},
        {"odd record length", UISupportMessage, 48, 8, true, 0},
        {"payload beyond the record", UISupportMessage, 32, 41, true, 0},
        {"timer", MT_TIMER_EXPIRED, 28, 0, true, 1},
        {"another message", 0x02010001, 32, 8, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        std::uint8_t record[64] = {};
        const IPCMessageHeader header{c.type, c.length, 0, 0, 0};
        std::memcpy(record, &header, sizeof header);
        if (c.type == MT_TIMER_EXPIRED) {
            // The handler was registered for 0x1234, yet the expiry carries 0x00051234: the match
            // goes by the low 16 bits, and the upper half does not prevent it.
            const std::uint32_t timer = 0x00051234, when = 99;
            std::memcpy(record + 20, &timer, 4);
            std::memcpy(record + 24, &when, 4);
        } else {
            std::memcpy(record + 20, &c.payloadLength, 4);
            const Bytes press = Activation(0x01, 1, kAccept);
            std::memcpy(record + 24, press.data(), 8);
        }
        EXPECT_EQ(handlers->ProcessMessage(IPCMessage(record, c.length)), c.taken);
        EXPECT_EQ(seen.size(), c.calls);
    }
}

TEST_F(Routing, VisibleMasksGiveDataMaskEventsAndTheLeftPagesMaskAPageEvent)
{
    const auto masks = [](std::initializer_list<std::uint16_t> ids) { return std::vector<std::uint16_t>(ids); };
    const auto event = [](std::uint8_t code, std::uint16_t id) {
        return Bytes{code, std::uint8_t(id), std::uint8_t(id >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    };
    command.CompareVisibleMasks(masks({1006, 3833}));
    EXPECT_EQ(Forwarded(), (std::vector<Bytes>{event(230, 1006), event(230, 3833)}));
    // An empty list makes no events and does not count as every mask vanishing: the later
    // comparison still reports 1006 as gone, so it was remembered.
    command.CompareVisibleMasks({});
    EXPECT_TRUE(Forwarded().empty());

    command.SendPageEvent(UI_PAGE_LEFT_SHOWN, kPage, 5888);
    Forwarded();
    // Against the remembered 1006 and 3833, mask 1006 is missing and gives 231, 3833 is unchanged
    // and gives nothing, and 5888 is the mask named when the left page was shown.
    command.CompareVisibleMasks(masks({3833, 5888}));
    // The left page's own mask makes no data mask event.
    EXPECT_EQ(Forwarded(), (std::vector<Bytes>{event(231, 1006)}));
    command.CompareVisibleMasks(masks({3833}));
    // The event carries the page's handle, 7, and not the mask 5888 whose disappearance caused it.
    EXPECT_EQ(Forwarded(), (std::vector<Bytes>{event(UI_PAGE_LEFT_HIDDEN, kPage)}));
    EXPECT_FALSE(command.IsLeftPageShown());
    EXPECT_EQ(command.GetVisibleMasks(), masks({3833}));
}

TEST_F(Routing, TerminalStateGivesActiveAndStateEvents)
{
    const auto event = [](std::uint8_t code, std::uint16_t id) {
        return Bytes{code, std::uint8_t(id), std::uint8_t(id >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    };
    struct Case {
        const char* what;
        std::uint8_t master, state;
        std::vector<Bytes> forwarded;
    };
    // The cases run in order on one router, and each builds on the state the one before left. The
    // fourth repeats the third's input and so gives nothing; moved to another place, it would give
    // a different result.
    const Case cases[] = {
        {"becomes active", 0xD2, 0x00, {event(121, 10012)}},
        {"active, state 3", 0xD2, 0x03, {event(123, 0xFFFF)}},
        {"another master, bits 4 and 5", 0x26, 0x30, {event(123, 0xFFFF), event(122, 10012)}},
        {"still another master: sent once", 0x26, 0x30, {}},
        {"another master, low nibble 5", 0x26, 0x35, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        command.TerminalState(0xD2, c.master, 10012, c.state);
        EXPECT_EQ(Forwarded(), c.forwarded);
    }
}

TEST_F(Routing, APayloadOverFortyBytesIsLoggedNotForwarded)
{
    DisplayServicesHistory().Clear();
    // Four leading bytes and 37 characters make 41, one more than the 40 that fit a 64-byte record
    // after byte 24. Bytes 1 and 2 are object 10000, which the history line names.
    Bytes text = {0x08, 0x10, 0x27, 37};
    text.resize(4 + 37, 'a');
    command.HandleVTMessage(text.data(), std::int32_t(text.size()));
    EXPECT_TRUE(Forwarded().empty());
    const std::string history = testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_NE(history.find("message 0x08 for object 10000 of 41 bytes"), std::string::npos) << history;
}

TEST_F(Routing, TheProgramsRouterReachesItsSubscribersThroughTheLockedApi)
{
    // This router belongs to the whole program and not to the fixture, so its subscribers are
    // cleared here and again at the end, or this queue would stay subscribed after the test.
    CommandRouterClearSubscribers();
    CommandRouterSubscribe(queue);
    CommandRouterSubscribe(queue);
    CommandRouterPageShown(kPage);
    CommandRouterHandleVTMessage(Activation(0x01, 0, 4046).data(), 8);
    CommandRouterUnitSystemChanged("umsMetric");
    std::vector<Bytes> forwarded = Forwarded();
    // Four and not eight: subscribing the same queue twice delivers once. The four are page shown,
    // the button itself at index 1, the accept event that releasing 4046 adds on a shown page, and
    // the settings change.
    ASSERT_EQ(forwarded.size(), 4u);
    EXPECT_EQ(forwarded[0][0], UI_PAGE_SHOWN);
    EXPECT_EQ(forwarded[2][0], UI_PAGE_ACCEPT);
    EXPECT_EQ(forwarded[3][0], UI_PAGE_SETTINGS_CHANGED);
    CommandRouterDestroyLock();
    // The next caller makes the lock anew.
    CommandRouterPageHidden(kPage);
    // The one event also shows that the subscription outlives the lock.
    EXPECT_EQ(Forwarded().size(), 1u);
    CommandRouterClearSubscribers();
}

} // namespace
