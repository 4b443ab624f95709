// The screen handlers as event tables: tool events in, screen operations,
// engine commands and update-task requests out, over the scripted engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OBDTool/CAMsgHandler.hpp"
#include "OBDTool/CDataUpdateTask.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "ToolFixture.hpp"

namespace {

using obdtest::RunStepped;
using obdtest::Tool;

// The update task as the handlers see it, without a worker: each request
// is a line.
class RecordingUpdater : public CDataUpdateTask {
public:
    std::vector<std::string> lines;
    bool paused = true;
    std::uint32_t Start() override { return 0; }
    void Pause() override
    {
        paused = true;
        lines.push_back("Pause");
    }
    void SetAddresses(const CNode* node, const std::uint8_t* numbers, std::uint32_t count, std::uint32_t start) override
    {
        std::string line = "SetAddresses";
        line += node != nullptr ? std::string(" ") + node->GetNodeInfo().tla : " -";
        for (std::uint32_t i = 0; i < count; ++i)
            line += " " + std::to_string(numbers[i]);
        line += " from " + std::to_string(start);
        lines.push_back(line);
        paused = false;
    }
    void Stop() override {}
    bool IsPaused() const override { return paused; }
    std::string LastRequest() const
    {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->rfind("SetAddresses", 0) == 0)
                return *it;
        return "";
    }
};

struct Handlers : Tool {
    RecordingUpdater updater;
    Handlers()
    {
        app->SetDataUpdater(&updater);
        // NOD on bus 1 has two codes; ECU on bus 0 none.
        EXPECT_EQ(Initialize(OBD_MASK_ADDRESSES), 0u);
        Drain();
    }
    ~Handlers() { app.reset(); }

    CDAMsgHandler& Addresses() { return Ui().AddressesHandler(); }
    // Each event as the tool's loop hands it on, while the clock moves.
    std::uint32_t Feed(const OBDEvent_T& e)
    {
        std::uint32_t r = 0;
        RunStepped([&] {
            switch (e.source) {
            case OBD_SOURCE_USER_INTERFACE: r = Ui().ProcessUserInterfaceEvents(e); break;
            case OBD_SOURCE_ENGINE: r = Ui().ProcessEngineEvents(e); break;
            default: r = Ui().ProcessUpdateEvents(e); break;
            }
        });
        return r;
    }
    std::uint32_t Button(std::uint32_t id) { return Feed(Event(OBD_SOURCE_USER_INTERFACE, id)); }
    template <typename R> static OBDEvent_T WithRecord(std::uint32_t code, R* record)
    {
        OBDEvent_T e = Event(OBD_SOURCE_USER_INTERFACE, code);
        e.SetPayload(static_cast<void*>(record));
        return e;
    }
    std::uint32_t ChooseNod() { return Feed(Event(OBD_SOURCE_USER_INTERFACE, OBD_NODE_SELECTION, 2)); }
    bool Shown(const std::string& line) { return screens.Count(line) > 0; }
    std::size_t Calls(const std::string& call)
    {
        const auto calls = port.Calls();
        return std::size_t(std::count(calls.begin(), calls.end(), call));
    }
    CDiagAddress* Address(std::uint32_t number) { return app->Addresses().At(number); }
    static OBDEvent_T Report(std::uint8_t address, std::uint32_t kind, std::uint32_t type, std::uint16_t status,
                             const char* text = "")
    {
        OBDTE_ReportRecord r;
        r.address = address;
        r.kind = kind;
        r.fieldCount = 1;
        r.fields[0] = {type, status};
        std::strncpy(r.text, text, sizeof r.text - 1);
        OBDEvent_T e = Event(OBD_SOURCE_ENGINE, OBD_ENGINE_REPORT);
        e.SetPayload(r);
        return e;
    }
};

TEST(OBDToolHandlers, TheNodeSelectionLoadsAChosenNodeOnceAndIgnoresThePrompt)
{
    Handlers t;
    t.screens.Clear();
    // The prompt row.
    EXPECT_EQ(t.Feed(Tool::Event(OBD_SOURCE_USER_INTERFACE, OBD_NODE_SELECTION, 0)), 0u);
    EXPECT_TRUE(t.screens.Lines().empty());
    EXPECT_EQ(t.Addresses().GetChosenNode(), 0u);

    // NOD (the second node by name): its bus, the session, the table.
    EXPECT_EQ(t.ChooseNod(), 0u);
    EXPECT_EQ(t.Calls("SelectNode 38"), 1u);
    EXPECT_EQ(t.Addresses().GetChosenNode(), 2u);
    const auto lines = t.screens.Lines();
    const auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    EXPECT_LT(at("SetBusy 1"), at("LockNodeSelection"));
    EXPECT_LT(at("LockNodeSelection"), at("ShowAddressList 1"));
    EXPECT_LT(at("ShowAddressList 1"), at("ShowNodePrompt 0"));
    EXPECT_LT(at("ShowNodePrompt 0"), at("EnableNodeSelection 1"));
    EXPECT_EQ(lines.back(), "SetBusy 0");
    // Only the used addresses: every third (the scripted table), and
    // address 0; polling starts at the first row not read yet.
    EXPECT_TRUE(t.Shown("FillAddressList 85"));
    EXPECT_EQ(t.updater.LastRequest(), "SetAddresses NOD 0 3 6 9 12 15 18 21 24 from 0");
    EXPECT_EQ(t.Addresses().FirstInView(), 0u);
    EXPECT_EQ(t.Addresses().LastInView(), 24u);

    // The same node again loads nothing.
    t.screens.Clear();
    EXPECT_EQ(t.ChooseNod(), 0u);
    EXPECT_EQ(t.Calls("SelectNode 38"), 1u);
    EXPECT_FALSE(t.Shown("LockNodeSelection"));
}

TEST(OBDToolHandlers, AddressRowsAndUpdates)
{
    struct Case {
        const char* name;
        std::function<OBDEvent_T(Handlers&)> event;
        bool paused;
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
        std::uint32_t result;
    } cases[] = {
        {"an update in view redraws its row",
         [](Handlers&) { return Tool::Event(OBD_SOURCE_DATA_UPDATER, OBD_UPDATE_SELECTED, 1, 3); }, false,
         {"UpdateAddressRow 1 3 "}, {}, 0},
        {"an update past the last row in view redraws nothing",
         [](Handlers&) { return Tool::Event(OBD_SOURCE_DATA_UPDATER, OBD_UPDATE_SELECTED, 8, 27); }, false, {},
         {"UpdateAddressRow 8 27 "}, 0},
        {"an update while paused redraws nothing",
         [](Handlers&) { return Tool::Event(OBD_SOURCE_DATA_UPDATER, OBD_UPDATE_SELECTED, 1, 3); }, true, {},
         {"UpdateAddressRow 1 3 "}, 0},
        {"a failed selection is the handler's failure",
         [](Handlers&) { return Tool::Event(OBD_SOURCE_DATA_UPDATER, OBD_UPDATE_FAILED, OBD_ERR_ENGINE | 9, 3); },
         false, {}, {}, OBD_ERR_ENGINE | 9},
        {"an Unknown address does nothing",
         [](Handlers& t) { return Handlers::WithRecord(OBD_UI_ADDRESS_CHOSEN, t.Address(3)); }, false, {},
         {"SetBusy 1", "ClearValue"}, 0},
        {"an Unused address does nothing",
         [](Handlers& t) {
             t.Address(4)->SetKind(DIAG_ADDRESS_UNUSED);
             return Handlers::WithRecord(OBD_UI_ADDRESS_CHOSEN, t.Address(4));
         },
         false, {}, {"SetBusy 1", "ClearValue"}, 0},
        {"a Data address opens its details",
         [](Handlers& t) {
             t.Address(6)->SetKind(DIAG_ADDRESS_DATA);
             return Handlers::WithRecord(OBD_UI_ADDRESS_CHOSEN, t.Address(6));
         },
         false, {"EnableNodeSelection 0", "ClearValue", "ShowAddressHeader 6", "ShowKindPage 4 4101"},
         {"ShowCodesTitle 0"}, 0},
        {"a Recall Codes address opens its codes in mode 0",
         [](Handlers& t) {
             t.Address(9)->SetKind(DIAG_ADDRESS_RECALL_CODES);
             return Handlers::WithRecord(OBD_UI_ADDRESS_CHOSEN, t.Address(9));
         },
         false, {"ShowCodeList 0", "ShowCodesTitle 0", "ShowCodesArea 4101", "FillCodeList 2", "ShowCodeList 1"},
         {"ClearValue"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handlers t;
        ASSERT_EQ(t.ChooseNod(), 0u);
        const OBDEvent_T e = c.event(t);
        t.updater.paused = c.paused;
        t.screens.Clear();
        EXPECT_EQ(t.Feed(e), c.result);
        for (const std::string& l : c.shown)
            EXPECT_TRUE(t.Shown(l)) << l;
        for (const std::string& l : c.notShown)
            EXPECT_FALSE(t.Shown(l)) << l;
    }
}

TEST(OBDToolHandlers, TheRecallCodesListIsModeZeroAndBackRestartsThePolling)
{
    Handlers t;
    ASSERT_EQ(t.ChooseNod(), 0u);
    t.Address(9)->SetKind(DIAG_ADDRESS_RECALL_CODES);
    ASSERT_EQ(t.Feed(Handlers::WithRecord(OBD_UI_ADDRESS_CHOSEN, t.Address(9))), 0u);
    ASSERT_EQ(t.Addresses().OpenSubHandler(), &t.Addresses().CodesList());
    EXPECT_EQ(t.Addresses().CodesList().GetMode(), std::uint32_t(CRCPopUpMessageHandler::ADDRESS));
    EXPECT_EQ(t.app->Codes().Size(), 2u);
    t.updater.lines.clear();
    t.screens.Clear();
    ASSERT_EQ(t.Button(OBD_BUTTON_BACK), 0u);
    EXPECT_EQ(t.Addresses().OpenSubHandler(), nullptr);
    EXPECT_TRUE(t.Shown("ShowAddressList 1"));
    EXPECT_TRUE(t.Shown("EnableNodeSelection 1"));
    EXPECT_EQ(t.updater.LastRequest(), "SetAddresses NOD 0 3 6 9 12 15 18 21 24 from 0");
}

// Enter on an Input address: key 0 opens the engine's input; once it is
// open the value goes out and the details close 1000 ms after the engine
// is back in the address view.
TEST(OBDToolHandlers, TheInputDialogueSendsTheStoredValueAndClosesASecondAfterTheEngineIsBack)
{
    Handlers t;
    ASSERT_EQ(t.ChooseNod(), 0u);
    CDiagAddress* input = t.Address(12);
    input->SetKind(DIAG_ADDRESS_INPUT);
    ASSERT_EQ(t.Feed(Handlers::WithRecord(OBD_UI_ADDRESS_CHOSEN, input)), 0u);
    CDefAddrInfoMsgHandler& details = t.Addresses().Details();
    ASSERT_EQ(t.Addresses().OpenSubHandler(), &details);
    EXPECT_EQ(details.GetDialogueState(), 0u);
    t.port.keyStates[0] = OBDTE_STATE_EDITABLE;
    ASSERT_EQ(t.Button(OBD_BUTTON_ENTER), 0u);
    EXPECT_EQ(t.Calls("SendKey 0"), 1u);
    EXPECT_EQ(details.GetDialogueState(), 3u);

    t.screens.Clear();
    ASSERT_EQ(t.Feed(Tool::State(OBDTE_STATE_EDITABLE)), 0u);
    EXPECT_EQ(details.GetDialogueState(), 1u);
    EXPECT_EQ(t.screens.Lines(), (std::vector<std::string>{"ShowInputKeys", "ClearNumberInputChanged"}));
    // The engine's number with its format: the input opens for entry once.
    OBDEvent_T number = Handlers::Report(12, DIAG_ADDRESS_INPUT, OBDTE_FIELD_NUMBER, 4, "-9.9");
    OBDTE_ReportRecord r = number.PayloadAs<OBDTE_ReportRecord>();
    r.fieldCount = 3;
    r.fields[1] = {OBDTE_FIELD_DECIMALS, 1};
    r.fields[2] = {OBDTE_FIELD_DIGITS, 3};
    number.SetPayload(r);
    ASSERT_EQ(t.Feed(number), 0u);
    ASSERT_EQ(t.Feed(number), 0u);
    EXPECT_EQ(t.screens.Count("SelectNumberInput"), 1u);
    EXPECT_TRUE(t.Shown("ShowNumberInput 1"));
    EXPECT_TRUE(t.Shown("ShowEnterKey 1"));
    EXPECT_TRUE(t.Shown("ShowValueText 0"));
    EXPECT_EQ(input->GetDecimals(), 1u);
    EXPECT_EQ(input->GetDigits(), 3u);

    t.screens.numberInput = -42;
    ASSERT_EQ(t.Button(OBD_BUTTON_ENTER), 0u);
    EXPECT_EQ(t.Calls("WriteValue -42"), 1u);
    EXPECT_EQ(details.GetDialogueState(), 4u);
    std::uint32_t moved = 0;
    RunStepped([&] {
        const std::uint32_t before = TimerServiceGetTimestamp();
        EXPECT_EQ(t.Ui().ProcessEngineEvents(Tool::State(OBDTE_STATE_ADDRESS_VIEW)), 0u);
        moved = TimerServiceGetTimestamp() - before;
    });
    EXPECT_GE(moved, CDefAddrInfoMsgHandler::kCloseDelayMs);
    EXPECT_EQ(details.GetDialogueState(), 0u);
    EXPECT_EQ(t.Addresses().OpenSubHandler(), nullptr);
    EXPECT_TRUE(t.Shown("ShowAddressList 1"));
}

TEST(OBDToolHandlers, ASystemBeepReportSetsTheGoToKeyOnlyForAnAddressItCanName)
{
    struct Case {
        const char* text;
        std::uint16_t status;
        bool goTo;
        bool beep;
    } cases[] = {
        {"12", 0x100, true, true},  {" 252 ", 0x100, true, true}, {"0", 0x100, false, true},
        {"253", 0x100, false, true}, {"12x", 0x100, false, true}, {"", 0x100, false, true},
        {"99999999999", 0x100, false, true}, {"12", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Handlers t;
        ASSERT_EQ(t.ChooseNod(), 0u);
        t.Address(15)->SetKind(DIAG_ADDRESS_SYSTEM_BEEP);
        ASSERT_EQ(t.Feed(Handlers::WithRecord(OBD_UI_ADDRESS_CHOSEN, t.Address(15))), 0u);
        t.screens.Clear();
        ASSERT_EQ(t.Feed(Handlers::Report(15, DIAG_ADDRESS_SYSTEM_BEEP, OBDTE_FIELD_INDICATOR, c.status, c.text)), 0u);
        EXPECT_EQ(t.Shown("ShowGoToKey 1"), c.goTo);
        EXPECT_EQ(t.Shown("Beep"), c.beep);
        EXPECT_EQ(t.Addresses().Details().JumpPending(), c.goTo);
        if (!c.goTo)
            continue;
        // The go-to key shows and selects the address named.
        const std::uint32_t target = t.Addresses().Details().JumpTarget();
        t.screens.Clear();
        ASSERT_EQ(t.Button(OBD_BUTTON_GO_TO), 0u);
        EXPECT_TRUE(t.Shown("ShowGoToKey 0"));
        EXPECT_TRUE(t.Shown("ShowAddressHeader " + std::to_string(target)));
        ASSERT_NE(t.Addresses().Details().GetAddress(), nullptr);
        EXPECT_EQ(t.Addresses().Details().GetAddress()->GetNumber(), target);
        EXPECT_FALSE(t.Addresses().Details().JumpPending());
    }
}

TEST(OBDToolHandlers, TheTroubleCodeScreenOpensOnlyNodesWithCodesAndAllCodes)
{
    Handlers t;
    t.app->SetCurrentMask(OBD_MASK_CODES);
    ASSERT_EQ(t.Ui().SwitchTo(1), 0u);
    CTCMsgHandler& codes = t.Ui().TroubleCodesHandler();
    ASSERT_EQ(t.Node("NOD")->GetHasCodes(), 1);
    ASSERT_EQ(t.Node("ECU")->GetHasCodes(), 0);
    t.screens.Clear();
    ASSERT_EQ(t.Feed(Handlers::WithRecord(OBD_UI_NODE_CHOSEN, t.Node("ECU"))), 0u);
    EXPECT_EQ(codes.OpenSubHandler(), nullptr);
    EXPECT_TRUE(t.screens.Lines().empty());

    ASSERT_EQ(t.Feed(Handlers::WithRecord(OBD_UI_NODE_CHOSEN, t.Node("NOD"))), 0u);
    EXPECT_EQ(codes.OpenSubHandler(), &codes.CodesList());
    EXPECT_TRUE(t.Shown("ShowCodesTitle 1 NOD"));
    EXPECT_TRUE(t.Shown("ShowCodesArea 4039"));
    EXPECT_TRUE(t.Shown("FillCodeList 2"));
    ASSERT_EQ(t.Button(OBD_BUTTON_BACK), 0u);
    EXPECT_EQ(codes.OpenSubHandler(), nullptr);

    t.screens.Clear();
    ASSERT_EQ(t.Button(OBD_BUTTON_ALL_CODES), 0u);
    EXPECT_EQ(codes.CodesList().GetMode(), std::uint32_t(CRCPopUpMessageHandler::ALL_NODES));
    EXPECT_TRUE(t.Shown("ShowCodesTitle 2"));
    EXPECT_TRUE(t.Shown("FillCodeList 2"));
}

TEST(OBDToolHandlers, ANodeWhoseCodesAreGoneLosesItsMarkWhenTheListCloses)
{
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "cleared from the list" : "gone before the read");
        Handlers t;
        t.app->SetCurrentMask(OBD_MASK_CODES);
        ASSERT_EQ(t.Ui().SwitchTo(1), 0u);
        ASSERT_EQ(t.Node("NOD")->GetHasCodes(), 1);
        if (!clear)
            t.port.controllers[0].codes = 0;
        ASSERT_EQ(t.Feed(Handlers::WithRecord(OBD_UI_NODE_CHOSEN, t.Node("NOD"))), 0u);
        if (clear) {
            EXPECT_EQ(t.app->Codes().Size(), 2u);
            ASSERT_EQ(t.Button(OBD_BUTTON_CLEAR_CODES), 0u);
            EXPECT_EQ(t.Calls("ClearDTCs"), 1u);
            EXPECT_TRUE(t.Shown("FillCodeList 0"));
        }
        EXPECT_EQ(t.app->Codes().Size(), 0u);
        EXPECT_EQ(t.Node("NOD")->GetHasCodes(), 0);
        t.screens.Clear();
        ASSERT_EQ(t.Button(OBD_BUTTON_BACK), 0u);
        const auto lines = t.screens.Lines();
        const auto refresh = std::find(lines.begin(), lines.end(), "RefreshNodeList");
        ASSERT_NE(refresh, lines.end());
        EXPECT_NE(std::find(refresh, lines.end(), "ShowNodeList 1"), lines.end());
    }
}

// A marked node whose codes cannot be read leaves no codes area behind with
// nothing to answer its keys: the node list comes back, the mark stays, and
// the node can be chosen again.
TEST(OBDToolHandlers, ANodeWhoseCodesCannotBeReadGivesTheNodeListBack)
{
    struct Case {
        const char* what;
        bool listsCodes;
        int firstSelect;
    };
    for (const Case& c : {Case{"its address list holds no address 1", false, OBDTE_OK},
                          Case{"its session does not open", true, OBDTE_WRONG_STATE}}) {
        SCOPED_TRACE(c.what);
        Handlers t;
        t.app->SetCurrentMask(OBD_MASK_CODES);
        ASSERT_EQ(t.Ui().SwitchTo(1), 0u);
        CTCMsgHandler& codes = t.Ui().TroubleCodesHandler();
        ASSERT_EQ(t.Node("NOD")->GetHasCodes(), 1);
        t.port.controllers[0].listsCodes = c.listsCodes;
        t.port.selectAnswers[0x26] = {c.firstSelect, OBDTE_OK};
        t.screens.Clear();
        EXPECT_NE(t.Feed(Handlers::WithRecord(OBD_UI_NODE_CHOSEN, t.Node("NOD"))), 0u);
        EXPECT_EQ(codes.OpenSubHandler(), nullptr);
        const auto lines = t.screens.Lines();
        const auto area = std::find(lines.begin(), lines.end(), "ShowCodesArea 4039");
        ASSERT_NE(area, lines.end());
        EXPECT_NE(std::find(area, lines.end(), "ShowNodeList 1"), lines.end());
        EXPECT_NE(std::find(area, lines.end(), "EnableAllCodesButton 1"), lines.end());
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "ShowCodeList 1"), lines.end());
        EXPECT_EQ(t.Node("NOD")->GetHasCodes(), 1);
        EXPECT_FALSE(t.app->Diagnostics().NodeSelected());

        // The codes area's keys reach nothing now; the node opens once it can.
        ASSERT_EQ(t.Button(OBD_BUTTON_CLEAR_CODES), 0u);
        EXPECT_EQ(t.Calls("ClearDTCs"), 0u);
        t.port.controllers[0].listsCodes = true;
        ASSERT_EQ(t.Feed(Handlers::WithRecord(OBD_UI_NODE_CHOSEN, t.Node("NOD"))), 0u);
        EXPECT_EQ(codes.OpenSubHandler(), &codes.CodesList());
        EXPECT_TRUE(t.Shown("FillCodeList 2"));
    }
}

TEST(OBDToolHandlers, AnEngineeringModeChangeLoadsTheChosenNodeAgainWithAllAddresses)
{
    Handlers t;
    ASSERT_EQ(t.ChooseNod(), 0u);
    t.screens.Clear();
    ASSERT_EQ(t.Feed(Tool::Event(OBD_SOURCE_USER_INTERFACE, OBD_UI_ENGINEERING_MODE, 1)), 0u);
    EXPECT_TRUE(t.Shown("ShowModeIndicator 1"));
    EXPECT_EQ(t.Calls("SelectNode 38"), 2u);
    EXPECT_EQ(t.Calls("EnterEngineeringMode"), 1u);
    EXPECT_TRUE(t.Shown("FillAddressList 253 all"));
    EXPECT_TRUE(t.app->Diagnostics().GetEngineeringFlag());
    // The same mode again changes nothing.
    ASSERT_EQ(t.Feed(Tool::Event(OBD_SOURCE_USER_INTERFACE, OBD_UI_ENGINEERING_MODE, 1)), 0u);
    EXPECT_EQ(t.Calls("SelectNode 38"), 2u);
}

// An address claim that lands while the trouble-code screen reads the code
// summaries restarts the tool on the addresses screen once that read is
// done; the trouble-code key then opens the screen again with its node list.
TEST(OBDToolHandlers, AClaimDuringTheCodeSummaryReadRestartsTheToolAndTheScreenOpensAgain)
{
    Handlers t;
    t.port.duringSummary = [&] {
        t.port.duringSummary = nullptr;
        t.app->Command(4, 1, 0x81);
    };
    // The events in the tool loop's order, each while the clock moves.
    auto pump = [&] {
        OBDEvent_T e;
        while (t.app->Events().Receive(e, false)) {
            std::uint32_t r = 0;
            RunStepped([&] {
                switch (e.source) {
                case OBD_SOURCE_MESSAGE_CENTER: r = t.Ui().ProcessMessageCenterEvents(e); break;
                case OBD_SOURCE_USER_INTERFACE: r = t.Ui().ProcessUserInterfaceEvents(e); break;
                case OBD_SOURCE_ENGINE: r = t.Ui().ProcessEngineEvents(e); break;
                default: r = t.Ui().ProcessUpdateEvents(e); break;
                }
            });
            ASSERT_EQ(r, 0u) << "source " << e.source << " code " << e.code;
        }
    };
    const OBDEvent_T codesKey = Tool::Event(OBD_SOURCE_MESSAGE_CENTER, OBD_MC_CODES_KEY, 0);
    ASSERT_TRUE(t.app->Events().Post(codesKey));
    pump();
    EXPECT_EQ(t.screens.Count("ShowRestartMessage 1"), 1u);
    EXPECT_EQ(t.app->GetCurrentMask(), OBD_MASK_ADDRESSES);
    ASSERT_NE(t.Ui().CurrentHandler(), nullptr);
    EXPECT_EQ(t.Ui().CurrentHandler()->GetId(), 0u);
    EXPECT_FALSE(t.Ui().IsSuspended());

    t.screens.Clear();
    ASSERT_TRUE(t.app->Events().Post(codesKey));
    pump();
    EXPECT_EQ(t.app->GetCurrentMask(), OBD_MASK_CODES);
    ASSERT_NE(t.Ui().CurrentHandler(), nullptr);
    EXPECT_EQ(t.Ui().CurrentHandler()->GetId(), 1u);
    const auto lines = t.screens.Lines();
    const auto mask = std::find(lines.begin(), lines.end(), "ShowCurrentMask");
    ASSERT_NE(mask, lines.end());
    EXPECT_NE(std::find(mask, lines.end(), "FillNodeList 2"), lines.end());
    EXPECT_NE(std::find(mask, lines.end(), "ShowNodeList 1"), lines.end());
    EXPECT_NE(std::find(mask, lines.end(), "EnableAllCodesButton 1"), lines.end());
}

}  // namespace
