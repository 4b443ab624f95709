#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CANController/VirtualCanBus.hpp"
#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOName.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTResponseMaker.hpp"
#include "TestSupport/ScriptedWorkingSet.hpp"
#include "VTCanFixture.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTPumpTap.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::uint8_t kVtAddress = 38;
constexpr std::uint8_t kWorkingSetAddress = 0x80;

Bytes BytesOf(const VTMessage& m) { return Bytes(m.GetBuffer(), m.GetBuffer() + m.GetMessageLength()); }

std::unique_ptr<VTMessage> Make(std::uint32_t source, const Bytes& bytes, std::int32_t kind)
{
    auto message = std::make_unique<VTLargeMessage>();
    message->SetData(bytes.data(), std::uint32_t(bytes.size()), kind);
    message->SetSource(source);
    return message;
}

// The terminal's nodes, both pumps tapped, a scripted working set at 0x80 on
// the implement bus. The test runs the two stages itself.
class MessageHandlingTest : public VTCanFixture {
protected:
    void SetUp() override
    {
        VTCanFixture::SetUp();
        Settings(kVTCanSettings);
        VT& vt = TheVT();
        ASSERT_TRUE(vt.GetHandConnection().Initialize("VTHandConTest", 64, 8));
        ASSERT_TRUE(vt.GetConnection().Initialize("VTConTest", 64, 8));
        first = std::make_unique<VTPumpTap>(vt.GetHandConnection());
        second = std::make_unique<VTPumpTap>(vt.GetConnection());
        Init();
        ASSERT_EQ(VTCanGetAddress(true), kVtAddress);

        StartWorkingSet(kWorkingSetAddress);
        ws->SetTerminal(kVtAddress);
        handle = ISOFindNodeByAddress(kWorkingSetAddress, 1, 0);
        ASSERT_NE(handle, ISO_NO_NODE);
    }
    void TearDown() override
    {
        ws.reset();
        first.reset();
        second.reset();
        VTCanFixture::TearDown();
        // The terminal owns what it was given; what it deleted itself is gone.
        VT& vt = TheVT();
        for (std::size_t i = 0; i < added.size(); ++i)
            if (vt.GetObjectPool(added[i]) == owned[i]) {
                vt.RemovePool(added[i]);
                delete owned[i];
            }
        vt.GetHandConnection().Close();
        vt.GetConnection().Close();
        NetworkSettingsSetClaimedAddress(3, ISO_NO_NODE);
    }

    VTObjectPool& AddPool(std::uint16_t id)
    {
        auto* pool = new VTObjectPool(id);
        VT& vt = TheVT();
        vt.ResourceLock().Take();
        vt.AddPool(pool);
        vt.ResourceLock().Give();
        added.push_back(id);
        owned.push_back(pool);
        return *pool;
    }

    // The working set sends; the first stage takes what arrived.
    std::uint32_t FromWorkingSet(const Bytes& bytes)
    {
        EXPECT_EQ(ws->Send(bytes), 0u);
        Passes();
        std::unique_ptr<VTMessage> message = first->Next();
        EXPECT_NE(message, nullptr);
        if (message == nullptr)
            return 0;
        EXPECT_EQ(message->GetCommand(), bytes[0]);
        return TheVT().HandleIncomingMessage(*message);
    }
    std::uint32_t FirstStage()
    {
        std::unique_ptr<VTMessage> message = first->Next();
        EXPECT_NE(message, nullptr);
        return message != nullptr ? TheVT().HandleIncomingMessage(*message) : 0;
    }
    std::uint32_t SecondStage(std::uint8_t expected)
    {
        std::unique_ptr<VTMessage> message = second->Next();
        EXPECT_NE(message, nullptr);
        if (message == nullptr)
            return 0;
        EXPECT_EQ(message->GetCommand(), expected);
        const std::uint32_t result = TheVT().HandleMessage(*message);
        Passes();
        return result;
    }

    // Every answer the working set got, in order; a Get Memory answered by
    // the receive path closes the list so that nothing still on its way is
    // missed.
    std::vector<Bytes> Answers()
    {
        EXPECT_EQ(ws->Send({0xC0, 0xFF, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF}), 0u);
        Passes();
        EXPECT_TRUE(testsupport::WaitFor([&] {
            const auto all = ws->Responses();
            return !all.empty() && all.back()[0] == 0xC0;
        }));
        std::vector<Bytes> all = ws->TakeResponses();
        if (!all.empty())
            all.pop_back();
        return all;
    }

    std::size_t Deferred(VTObjectPool& pool)
    {
        VT& vt = TheVT();
        vt.ResourceLock().Take();
        const std::size_t n = pool.GetDeferredMessages().size();
        vt.ResourceLock().Give();
        return n;
    }
    bool Busy(VTObjectPool& pool)
    {
        VT& vt = TheVT();
        vt.ResourceLock().Take();
        const bool busy = pool.IsDeferring();
        vt.ResourceLock().Give();
        return busy;
    }

    std::unique_ptr<VTPumpTap> first;
    std::unique_ptr<VTPumpTap> second;
    std::uint8_t handle = ISO_NO_NODE;
    std::vector<std::uint16_t> added;
    std::vector<VTObjectPool*> owned;
};

// Hide/Show, Enable/Disable and Change Numeric Value of objects the pool
// does not have; each answer names its object.
const Bytes kHide = {0xA0, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kDisable = {0xA1, 0x02, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kNumber = {0xA8, 0x03, 0x00, 0xFF, 0x2A, 0x00, 0x00, 0x00};
const Bytes kTransfer = {0x11, 0x00, 0x64, 0x00, 0x00, 0x00, 0xFF, 0xFF};
const Bytes kDelete = {0xB2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kMaintenance = {0xFF, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

TEST_F(MessageHandlingTest, ABusyPoolsCommandsAreAnsweredInOrderAfterTheResume)
{
    VTObjectPool& pool = AddPool(handle);
    FromWorkingSet(kTransfer);
    EXPECT_TRUE(Busy(pool));
    pool.CountMaintenancePeriod();
    for (const Bytes& command : {kHide, kDisable, kNumber})
        EXPECT_EQ(FromWorkingSet(command), 0u);
    EXPECT_EQ(Deferred(pool), 3u);
    // Maintenance is never held back.
    FromWorkingSet(kMaintenance);
    EXPECT_EQ(pool.GetMaintenanceCounter(), 0u);
    EXPECT_EQ(Deferred(pool), 3u);
    EXPECT_TRUE(Answers().empty()) << "nothing answered while the transfer runs";

    SecondStage(0x11);  // the transfer is done: the second stage resumes the pool
    std::unique_ptr<VTMessage> resume = first->Next();
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(BytesOf(*resume), (Bytes{0xE1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(resume->GetKind(), VT_MSG_KIND_PROPRIETARY);
    EXPECT_EQ(resume->GetSource(), handle);
    TheVT().HandleIncomingMessage(*resume);
    EXPECT_FALSE(Busy(pool));
    EXPECT_EQ(Deferred(pool), 0u);
    const std::vector<Bytes> answers = Answers();
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0][0], 0xA0);
    EXPECT_EQ(answers[1][0], 0xA1);
    EXPECT_EQ(answers[2][0], 0xA8);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(answers[i][1], i + 1) << "object id of answer " << i;
    EXPECT_TRUE(second->NothingBefore()) << "object commands stay in the first stage";
}

TEST_F(MessageHandlingTest, AReplayedDeleteMakesThePoolBusyAgain)
{
    VTObjectPool& pool = AddPool(handle);
    FromWorkingSet(kTransfer);
    FromWorkingSet(kDelete);
    FromWorkingSet(kHide);
    ASSERT_EQ(Deferred(pool), 2u);

    SecondStage(0x11);
    FirstStage();  // the resume: Delete Object Pool is forwarded, Hide/Show waits
    EXPECT_TRUE(Busy(pool));
    EXPECT_EQ(Deferred(pool), 1u);
    EXPECT_TRUE(Answers().empty());

    // The pool goes, and what it held back goes with it.
    SecondStage(0xB2);
    EXPECT_EQ(TheVT().GetObjectPool(handle), nullptr);
    FirstStage();
    const std::vector<Bytes> answers = Answers();
    ASSERT_EQ(answers.size(), 1u);
    // Delete Object Pool response: no error, the rest reserved.
    EXPECT_EQ(answers[0], (Bytes{0xB2, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(MessageHandlingTest, InternalSourcesGoStraightToTheSecondStageAndResumesOnlyReleaseBusyPools)
{
    VT& vt = TheVT();
    VTObjectPool& internal = AddPool(3);
    vt.ResourceLock().Take();
    internal.SetDeferring(true);
    vt.ResourceLock().Give();
    for (std::uint8_t code : {0xA0, 0xA1, 0xE1, 0xA8}) {
        auto message = Make(3, {code, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, VT_MSG_KIND_ECU_TO_VT);
        EXPECT_EQ(vt.HandleIncomingMessage(*message), 0u);
    }
    for (std::uint8_t code : {0xA0, 0xA1, 0xA8}) {
        std::unique_ptr<VTMessage> next = second->Next();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->GetCommand(), code) << "in arrival order, the resume dropped";
    }
    EXPECT_EQ(Deferred(internal), 0u);
    EXPECT_TRUE(second->NothingBefore());

    // A pool that is not busy: the resume does nothing at all.
    VTObjectPool& pool = AddPool(handle);
    auto resume = Make(handle, {0xE1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, VT_MSG_KIND_PROPRIETARY);
    EXPECT_EQ(vt.HandleIncomingMessage(*resume), 0u);
    EXPECT_FALSE(Busy(pool));
    EXPECT_TRUE(second->NothingBefore());
    EXPECT_TRUE(Answers().empty());

    // A test automation command is never answered and releases nothing.
    auto automation = Make(handle, {0x2A, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, VT_MSG_KIND_PROPRIETARY);
    EXPECT_EQ(vt.HandleMessage(*automation), 0u);
    EXPECT_TRUE(first->NothingBefore());
    EXPECT_TRUE(Answers().empty());
}

// The display's own clients and internal pools are the sources below 15 and
// from 255 up; 15 to 254 are nodes on the buses (254 is the handle of no
// node, so it never has a pool). Only a node's pool is held busy while its
// message runs in the second stage.
TEST_F(MessageHandlingTest, TheDisplaysOwnSourcesEndBelow15AndBeginAgainAt255)
{
    VT& vt = TheVT();
    const auto setBusy = [&vt](VTObjectPool& pool, bool busy) {
        vt.ResourceLock().Take();
        pool.SetDeferring(busy);
        vt.ResourceLock().Give();
    };
    const Bytes transfer = {0x11, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    const Bytes resume = {0xE1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    constexpr std::uint32_t kForward = 0x00400000;
    const struct {
        std::uint16_t source;
        bool own;
    } cases[] = {{14, true}, {15, false}, {253, false}, {255, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        VTObjectPool& pool = AddPool(c.source);

        // An object pool transfer while the pool is busy: a node's waits, the
        // display's own goes straight on.
        setBusy(pool, true);
        EXPECT_EQ(vt.HandleIncomingMessage(*Make(c.source, transfer, VT_MSG_KIND_ECU_TO_VT)), 0u);
        if (c.own) {
            std::unique_ptr<VTMessage> posted = second->Next();
            ASSERT_NE(posted, nullptr);
            EXPECT_EQ(BytesOf(*posted), transfer);
            EXPECT_EQ(posted->GetSource(), c.source);
            EXPECT_EQ(Deferred(pool), 0u);
        } else {
            EXPECT_EQ(Deferred(pool), 1u);
            EXPECT_TRUE(second->NothingBefore());
        }

        // The second stage's resume: a node's pool is released and its
        // transfer replayed, which makes it busy again; for the display's
        // own sources the resume is dropped.
        EXPECT_EQ(vt.HandleIncomingMessage(*Make(c.source, resume, VT_MSG_KIND_PROPRIETARY)), c.own ? 0u : kForward);
        if (c.own) {
            EXPECT_TRUE(second->NothingBefore()) << "the resume goes nowhere";
        } else {
            std::unique_ptr<VTMessage> replayed = second->Next();
            ASSERT_NE(replayed, nullptr);
            EXPECT_EQ(BytesOf(*replayed), transfer);
            EXPECT_EQ(Deferred(pool), 0u);
        }
        EXPECT_TRUE(Busy(pool));

        // A transfer to an idle pool: a node's pool becomes busy, one of the
        // display's own never does.
        setBusy(pool, false);
        EXPECT_EQ(vt.HandleIncomingMessage(*Make(c.source, transfer, VT_MSG_KIND_ECU_TO_VT)), c.own ? 0u : kForward);
        std::unique_ptr<VTMessage> forwarded = second->Next();
        ASSERT_NE(forwarded, nullptr);
        EXPECT_EQ(BytesOf(*forwarded), transfer);
        EXPECT_EQ(Busy(pool), !c.own);
        EXPECT_TRUE(second->NothingBefore());
    }

    // Source 254 is a bus node's range but names no node: no pool is found,
    // the transfer is forwarded as a node's (not passed on as the display's
    // own would be) and a resume finds nothing to release.
    EXPECT_EQ(vt.GetObjectPool(254), nullptr);
    EXPECT_EQ(vt.HandleIncomingMessage(*Make(254, transfer, VT_MSG_KIND_ECU_TO_VT)), kForward);
    std::unique_ptr<VTMessage> forwarded = second->Next();
    ASSERT_NE(forwarded, nullptr);
    EXPECT_EQ(BytesOf(*forwarded), transfer);
    EXPECT_EQ(vt.HandleIncomingMessage(*Make(254, resume, VT_MSG_KIND_PROPRIETARY)), 0u);
    EXPECT_TRUE(second->NothingBefore());
}

TEST_F(MessageHandlingTest, BusNodesCannotDriveTheDisplaysOwnCommands)
{
    VT& vt = TheVT();
    vt.SetAlarmSuppression(-1);
    const std::int16_t suppression = vt.GetAlarmSuppression();
    const struct {
        const char* what;
        Bytes bytes;
    } commands[] = {
        {"parameter write", {0xE0, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}},
        {"power state", {0x29, 0x02, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"alarm suppression", {0x67, 0x3C, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"Get Supported Widechar", {0xC1, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"Get Window Mask Data", {0xC6, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (bool withPool : {false, true}) {
        SCOPED_TRACE(withPool ? "with a pool" : "without a pool");
        if (withPool)
            AddPool(handle);
        for (const auto& c : commands) {
            SCOPED_TRACE(c.what);
            FromWorkingSet(c.bytes);
        }
        EXPECT_TRUE(Answers().empty());
        EXPECT_TRUE(second->NothingBefore()) << "nothing reached the second stage";
        EXPECT_EQ(vt.GetAlarmSuppression(), suppression);
    }
}

// What the sound manager said when the receive path played the command
// travels in byte 7 and ends in the response's error bits (ISO 11783-6:
// bit 0 audio device busy, bit 4 any other error).
TEST_F(MessageHandlingTest, AudioResultsReachTheResponse)
{
    AddPool(handle);
    const struct {
        std::uint8_t code;
        std::uint8_t byte7;
        std::uint8_t errors;
    } cases[] = {{0xA4, 0, 0x00}, {0xA4, 1, 0x10}, {0xA4, 2, 0x01}, {0xA3, 2, 0x01}, {0xA3, 1, 0x10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.code) << " " << int(c.byte7));
        auto message = Make(handle, {c.code, 50, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, c.byte7}, VT_MSG_KIND_ECU_TO_VT);
        TheVT().HandleIncomingMessage(*message);
        const std::vector<Bytes> answers = Answers();
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0], (Bytes{c.code, c.errors, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    }
}

TEST_F(MessageHandlingTest, AlarmSuppressionEndsAtTheNextSecond)
{
    VT& vt = TheVT();
    auto suppress = [&](std::uint8_t seconds) {
        auto message = Make(VTMessage::kNoSource, {0x67, seconds, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                             VT_MSG_KIND_PROPRIETARY);
        return vt.HandleMessage(*message);
    };
    vt.SetAlarmSuppression(5);
    EXPECT_EQ(suppress(0), 0u);
    EXPECT_EQ(vt.GetAlarmSuppression(), 1);
    vt.SetAlarmSuppression(-1);
    EXPECT_EQ(suppress(0), 0u);
    EXPECT_EQ(vt.GetAlarmSuppression(), 0);
    EXPECT_EQ(vt.SetAlarmSuppression(60), 0u);  // the menu key held
    EXPECT_EQ(vt.GetAlarmSuppression(), 60);
    vt.SetAlarmSuppression(-1);
}

// A string variable of the sender's pool, parsed from its record body
// (16-bit length, value) as a pool transfer gives it; two NULs pad it.
VTStringVariable* TestStringVariable(std::uint16_t id, const std::string& value)
{
    auto* variable = new VTStringVariable;
    variable->SetObjectId(id);
    const std::string padded = value + std::string(2, '\0');
    std::vector<std::uint8_t> body = {std::uint8_t(padded.size()), std::uint8_t(padded.size() >> 8)};
    body.insert(body.end(), padded.begin(), padded.end());
    const std::uint8_t* cursor = body.data();
    std::uint32_t remaining = std::uint32_t(body.size());
    variable->Parse(cursor, remaining);
    return variable;
}

TEST_F(MessageHandlingTest, MessageCentreAlarmsGoOnToTheMessageCentreClient)
{
    VT& vt = TheVT();
    // The message centre client and an alarm's sender: two of the display's
    // own nodes on the implement bus.
    ISO_NAME centreName, senderName;
    ISOBuildNAME(1, 2, 0, 0, 60, 0, 0, 0x2AB, 901, &centreName);
    ISOBuildNAME(1, 2, 0, 0, 61, 0, 0, 0x2AB, 902, &senderName);
    const std::uint8_t centre = ISOAddInternalNode(0x30, &centreName, 1, nullptr, 0);
    const std::uint8_t sender = ISOAddInternalNode(0x31, &senderName, 1, nullptr, 0);
    ASSERT_LT(centre, 15);
    ASSERT_LT(sender, 15);
    Passes();
    clock.Advance(ISO_CLAIM_WAIT_MS + 2);
    Passes();
    NetworkSettingsSetClaimedAddress(3, centre);
    ASSERT_EQ(CANBypass_RegisterCallback(&VTBypassInbox::OnMessage, centre, 4096), 0u);
    AddPool(centre);
    VTObjectPool& source = AddPool(sender);
    source.InsertObject(TestStringVariable(10, "Tank"));
    source.InsertObject(TestStringVariable(11, "low"));
    VTBypassInbox::Instance().Clear();
    // With texts: byte 4 the sender's address, bytes 7-8 the text block.
    auto withTexts = Make(sender, {0x61, 0x0B, 0x34, 0x12, 0x0A, 0x00, 0x0B, 0x00, 0xFF, 0xFF}, VT_MSG_KIND_PROPRIETARY);
    EXPECT_EQ(vt.HandleMessage(*withTexts), 0u);
    const Bytes got = VTBypassInbox::Instance().Take(0x62);
    const Bytes expected = {0x62, 0x0B, 0x34, 0x12, 0x31, 0xFF, 0xFF, 10, 0, 'T', 'a', 'n', 'k', 0, 'l', 'o', 'w', 0, 0};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.size(), 9u + 10u);

    // Without: eight bytes, the flags cut to their low three bits.
    auto plain = Make(sender, {0x61, 0xF5, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}, VT_MSG_KIND_PROPRIETARY);
    EXPECT_EQ(vt.HandleMessage(*plain), 0u);
    EXPECT_EQ(VTBypassInbox::Instance().Take(0x62), (Bytes{0x62, 0x05, 0x34, 0x12, 0x31, 0xFF, 0xFF, 0xFF}));

    // A text naming no string variable sends nothing.
    auto missing = Make(sender, {0x61, 0x08, 0x34, 0x12, 0x0C, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, VT_MSG_KIND_PROPRIETARY);
    EXPECT_EQ(vt.HandleMessage(*missing), 0x40u);

    // Cut short: refused with "invalid value" rather than read as zeros.
    const Bytes shortCommands[] = {{0x61}, {0x61, 0x00}, {0x61, 0x05, 0x34, 0x12, 0xFF, 0xFF, 0xFF},
                                   {0x61, 0x08, 0x34, 0x12, 0x0A, 0x00, 0x0B, 0x00, 0xFF}};
    for (const Bytes& bytes : shortCommands) {
        SCOPED_TRACE(bytes.size());
        auto cut = Make(sender, bytes, VT_MSG_KIND_PROPRIETARY);
        EXPECT_EQ(vt.HandleMessage(*cut), 0x40u);
    }
    // A whole command after them: its answer is the first that reaches the
    // message centre (waiting for none to come would wait out the guard).
    auto after = Make(sender, {0x61, 0x03, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF}, VT_MSG_KIND_PROPRIETARY);
    EXPECT_EQ(vt.HandleMessage(*after), 0u);
    EXPECT_EQ(VTBypassInbox::Instance().Take(0x62), (Bytes{0x62, 0x03, 0x34, 0x12, 0x31, 0xFF, 0xFF, 0xFF}))
        << "nothing of the refused commands reaches the message centre";

    // Alarm text updates: mode 8 with ten characters is shown, eleven are not.
    const std::uint32_t shown = vt.GetProprietaryRegions().GetAlarmTextCount();
    auto update = [&](std::uint8_t mode, const std::string& text) {
        Bytes bytes = {0x62, mode, 0x34, 0x12, 0x31, 0xFF, 0xFF, 0x00, 0x00};
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
        auto message = Make(sender, bytes, VT_MSG_KIND_PROPRIETARY);
        return vt.HandleMessage(*message);
    };
    EXPECT_EQ(update(8, "0123456789"), 0u);
    EXPECT_EQ(vt.GetProprietaryRegions().GetAlarmText(), "0123456789");
    EXPECT_EQ(vt.GetProprietaryRegions().GetAlarmMode(), 0);
    EXPECT_EQ(update(8, "0123456789A"), 0x40u);
    EXPECT_EQ(update(3, "text"), 0x40u) << "a text only in modes 8 to 10";
    EXPECT_EQ(vt.GetProprietaryRegions().GetAlarmTextCount(), shown + 1);
    // Bytes that end without their zero are read up to the end only.
    auto cut = Make(sender, {0x62, 0x09, 0x34, 0x12, 0x31, 0xFF, 0xFF, 0x00, 0x00, 'a', 'b'}, VT_MSG_KIND_PROPRIETARY);
    EXPECT_EQ(vt.HandleMessage(*cut), 0u);
    EXPECT_EQ(vt.GetProprietaryRegions().GetAlarmText(), "ab");

    // The first stage holds a bus source's alarm to the same rules.
    vt.ResourceLock().Take();
    auto busAlarm = Make(handle, {0x62, 0x08, 0x34, 0x12, 0x31, 0xFF, 0xFF, 0x00, 0x00, 'x', 'x', 'x', 'x', 'x',
                                  'x', 'x', 'x', 'x', 'x', 'x', 0},
                         VT_MSG_KIND_PROPRIETARY);
    EXPECT_EQ(vt.DispatchIncomingMessage(*busAlarm), 0x40u);
    vt.ResourceLock().Give();
    CANBypass_Close(centre);
}

}  // namespace

// Keys come faster than the screen is redrawn: the second arrow key before a
// redraw is dropped when DumpFastUIMMessages is on.
TEST(MessageHandlingKeys, ASecondArrowKeyBeforeARedrawFollowsDumpFastUIMMessages)
{
    testsupport::TempDir root("vtkeys");
    testsupport::OutputCapture quiet;
    FSSetDataRoot(root.Str());
    for (bool dump : {true, false}) {
        SCOPED_TRACE(dump);
        testsupport::WriteFileBytes(FSHostPath(FSGetPath(1, 0, "PlatformVT", "VTData.sdm")),
                                    std::string("[VTMetrics]\nDumpFastUIMMessages = ") + (dump ? "1" : "0") + "\n");
        VTMetricsReset();
        VTMetricsLoad();
        ASSERT_EQ(VTMetricsGetDumpFastUIMMessages(), dump);
        VT vt;
        for (int press = 0; press < 2; ++press) {
            VTSmallMessage key;
            key.SetKeyPressMessage(1, 0);
            key.SetSource(VTMessage::kNoSource);
            vt.HandleMessage(key);
        }
        EXPECT_EQ(vt.GetScreenManager().GetKeyEvents(), dump ? 1u : 2u);
        // Other keys are never dropped.
        VTSmallMessage enter;
        enter.SetKeyPressMessage(4, 0);
        enter.SetSource(VTMessage::kNoSource);
        vt.HandleMessage(enter);
        EXPECT_EQ(vt.GetScreenManager().GetKeyEvents(), dump ? 2u : 3u);
    }
    VTMetricsReset();
}
