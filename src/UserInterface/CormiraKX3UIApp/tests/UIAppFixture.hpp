#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Board/Board.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordedTerminal.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/RepresentationEnvironment.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/TimerService.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIPageManager.hpp"

namespace uiapp_test {

inline const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);
// The shipped unit and representation files, for the fields that show numbers.
// The shipped content folder, kept in one source so that the sources that
// include this header do not depend on where the checkout lies.
const char* ShippedContentDir();
inline const auto* const g_catalogues =
    ::testing::AddGlobalTestEnvironment(new testsupport::RepresentationEnvironment(ShippedContentDir()));

using Bytes = std::vector<std::uint8_t>;

// A queue under a name of the program's, made when the test finds none (a
// fresh terminal releases every queue).
inline std::uint32_t NamedQueue(const char* name, std::uint32_t width = 700)
{
    std::uint32_t queue = MsgQFindByName(name);
    if (queue == 0) {
        queue = MsgQCreate(600, width);
        MsgQSetName(queue, name);
    }
    return queue;
}

inline std::vector<Bytes> Drain(std::uint32_t queue)
{
    std::vector<Bytes> messages;
    std::uint8_t buffer[1024];
    int n = 0;
    while ((n = MsgQReceive(queue, buffer, sizeof buffer, 0)) >= 0)
        messages.emplace_back(buffer, buffer + n);
    return messages;
}

inline Bytes Message(std::uint32_t type, std::uint32_t length, const Bytes& body = {})
{
    Bytes bytes(length, 0);
    std::memcpy(bytes.data(), &type, 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    if (!body.empty())
        std::memcpy(bytes.data() + 20, body.data(), std::min<std::size_t>(body.size(), length - 20));
    return bytes;
}

// The current setup data task's update, whose first one of a start brings
// the agreement or the run page.
inline Bytes CurrentSetupUpdate()
{
    auto update = IPCMakeMessage<IPCDataObjectUpdateMessage>(0x02010009);
    Bytes bytes(sizeof update);
    std::memcpy(bytes.data(), &update, sizeof update);
    return bytes;
}

// What "GlobalSettings.sdm" holds under "LicenseAccepted"; 0 when nothing.
inline std::uint32_t LicenseAccepted()
{
    ScopedSettingsFile file(SDOpenSharedData(1, 0, "KX3Applications", "GlobalSettings.sdm", 0, 0));
    std::uint32_t value = 0;
    if (file)
        SDGetValue(file.Get(), "QXAApps", "LicenseAccepted", SD_TYPE_UNSIGNED, &value, sizeof value);
    return value;
}

// A guidance UI update as the business logic sends it: the event at byte 20,
// a 32-bit value at 24 and a 16-bit or 8-bit value at 32.
inline Bytes GuidanceUpdate(std::uint32_t event, std::uint32_t word, std::uint16_t value = 0)
{
    Bytes bytes = Message(0x02030008, 40);
    std::memcpy(bytes.data() + 20, &event, 4);
    std::memcpy(bytes.data() + 24, &word, 4);
    std::memcpy(bytes.data() + 32, &value, 2);
    return bytes;
}

// The main coordinator on the program's page manager and a router of the
// test's, the terminal a recorder, the timer service on the recorder's
// stepped clock, the settings under the recorder's data root. Messages on
// "UIKX3Task" (timer expiries, page events) are handed out as the task does.
class UIApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(terminal.Ready());
        ASSERT_EQ(TimerServiceInit(), 0u);
        own = NamedQueue("UIKX3Task");
        documentation = NamedQueue("FdISODocBLQ");
        portControl = NamedQueue("AppsPortControlUI");
        Drain(own);
        Drain(documentation);
        Drain(portControl);
        router.SetQueue(own);
        MaskManagerCloseAllPopupsAndWarnings();
        MaskManagerEndWizard();
        MaskManagerShowLeftRegionPageById(0xFFFF);
        MaskManagerSetLeftRegionVisible(false);
        KXMainCoordinator::GetDebugHistory().ResetAndStart();
        KXGeneralCoordinator::SetStatisticsSource([this] {
            ++statisticsReads;
            return statistics;
        });
    }
    void TearDown() override
    {
        KXMainCoordinator::Delete();
        Pump();
        KXGeneralCoordinator::SetStatisticsSource(nullptr);
        TimerServiceExit();
    }

    // Creates (or starts again) the main coordinator.
    KXMainCoordinator& Create()
    {
        KXMainCoordinator::Create(&router);
        KXMainCoordinator& main = *KXMainCoordinator::Instance();
        created = terminal.Sent();
        Pump();
        return main;
    }
    KXMainCoordinator& Main() { return *KXMainCoordinator::Instance(); }

    // Everything on the task's queue through the router, then the main
    // coordinator, as the task hands it on.
    void Pump()
    {
        Keep(terminal.Sent());
        for (;;) {
            const std::vector<Bytes> messages = Drain(own);
            if (messages.empty())
                return;
            for (const Bytes& bytes : messages) {
                const IPCMessage message(bytes.data(), bytes.size());
                if (!router.ProcessMessage(message) && KXMainCoordinator::Instance() != nullptr)
                    KXMainCoordinator::Instance()->ProcessMessage(message);
            }
            Keep(terminal.Sent());
        }
    }
    // A straight guidance line through the point, as the business logic
    // reports it: the tracking mode, then the track's details.
    void SetGuidanceLine(double latitude, double longitude)
    {
        Bytes mode = Message(0x02030008, 40, {1, 0, 0, 0, 2, 0, 0, 0});
        Bytes track = Message(0x0203000B, 96, {150, 0, 0, 0});
        std::memcpy(track.data() + 32, &latitude, 8);
        std::memcpy(track.data() + 40, &longitude, 8);
        for (const Bytes* bytes : {&mode, &track})
            Main().ProcessMessage(IPCMessage(bytes->data(), bytes->size()));
    }
    // A report handed to the main coordinator's dispatch, as the task does.
    void Offer(const Bytes& bytes)
    {
        Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
        Pump();
    }
    // Which steering units the business logic reported; a disconnect first
    // forgets any reported before.
    void SetSteeringUnits(bool qju, bool compQJ, std::uint32_t qjuSoftware = 0)
    {
        Offer(GuidanceUpdate(64, 0));
        if (compQJ)
            Offer(GuidanceUpdate(76, 16));
        if (qju)
            Offer(GuidanceUpdate(76, qjuSoftware));
    }
    void Keep(const std::vector<Bytes>& commands) { sent.insert(sent.end(), commands.begin(), commands.end()); }
    void Advance(std::uint32_t ms)
    {
        terminal.Clock().Advance(ms);
        Pump();
    }
    // A terminal message or page event as the command router forwards it.
    void Route(const Bytes& payload)
    {
        router.Decode(payload.data(), static_cast<std::int32_t>(payload.size()));
        Pump();
    }
    void Release(std::uint16_t button)
    {
        Route({0x01, 0x00, std::uint8_t(button), std::uint8_t(button >> 8), 0xFF, 0xFF, 0x01, 0xFF});
    }
    // A page event of the named page, as the command router sends it for the
    // page's shared keys (accept, cancel, next, previous).
    void PageEvent(std::uint8_t code, const std::string& page)
    {
        const std::uint16_t handle = Page(page);
        Route({code, std::uint8_t(handle), std::uint8_t(handle >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }

    std::uint16_t Visible() { return TheUIPageManager().GetVisiblePage(); }
    std::uint16_t Page(const std::string& name) { return MaskManagerFindPage(name); }
    std::string Log() { return testsupport::HistoryText(KXMainCoordinator::GetDebugHistory()); }
    std::size_t Count(const std::string& line)
    {
        const std::string text = Log();
        std::size_t n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
            ++n;
        return n;
    }
    void SetFreePercent(std::uint8_t percent, std::uint8_t valid = 1)
    {
        statistics = FSMediaStats{valid, 300u << 20, 1000u << 20, percent};
    }

    uisupport_test::RecordedTerminal terminal;
    UIHandlerRouter router;
    std::uint32_t own = 0;
    std::uint32_t documentation = 0;
    std::uint32_t portControl = 0;
    FSMediaStats statistics{1, 500u << 20, 1000u << 20, 50};
    int statisticsReads = 0;
    // What the terminal was sent while the main coordinator was made, and
    // everything it was sent while pumping.
    std::vector<Bytes> created;
    std::vector<Bytes> sent;
};

// The display's own board, whose factory part number is the basic model's
// until a test makes it the advanced one (before creating the coordinator).
class OnTheBoard : public UIApp {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(BoardInit(board.Path()));
        ASSERT_EQ(MfgInfoInit(), 0u);
        UIApp::SetUp();
    }
    void TearDown() override
    {
        UIApp::TearDown();
        MfgInfoExit();
        BoardRelease();
    }
    void MakeAdvanced()
    {
        ASSERT_TRUE(MfgInfoChangePersonality(1));
        MfgInfoExit();
        ASSERT_EQ(MfgInfoInit(), 0u);
        ASSERT_TRUE(MfgInfoIsAdvancedPersonality());
    }
    testsupport::TempDir board{"uiappboard"};
};

// What the operator chose on the track selection page: the mode list's
// row, and the track list holding one track, selected at the list's index
// (0 the leading entry, 1 the add entry, tracks from 2).
inline void ChooseTrack(KXGuidanceTrackSelection& page, std::int32_t row, const BDC_NameIDPair& track,
                        std::int32_t index)
{
    page.GetModeList().SetSelectedIndex(row);
    page.GetTrackList().SetItems({track});
    page.GetTrackList().SetSelectedIndex(index);
}

// Whether a command addresses the object (its id in bytes 1 and 2).
inline bool Addresses(const Bytes& command, std::uint16_t id)
{
    return command.size() >= 3 && command[1] == std::uint8_t(id) && command[2] == std::uint8_t(id >> 8);
}
inline bool AnyAddresses(const std::vector<Bytes>& commands, std::uint8_t function, std::uint16_t id)
{
    for (const Bytes& c : commands)
        if (!c.empty() && c[0] == function && Addresses(c, id))
            return true;
    return false;
}

}  // namespace uiapp_test
