#include "KXD4/FwMain.hpp"
#include "KXD4/FwGuidanceView.hpp"
#include "KXD4/FwLinePage.hpp"
#include "KXD4/FwTransfer.hpp"

#include <array>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwAreas.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwCommands.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwPathStore.hpp"
#include "KXD4/FwRaster.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwShare.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/FwTexts.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

FwState g_fw;

constexpr std::size_t EE_ALERT_SETTING = 496;
constexpr std::size_t EE_GUIDANCE_OPTION = 504;
constexpr std::size_t EE_CLEAR_MACHINE_TABLE = 456;
constexpr std::size_t EE_TRACK_NUMBER = 481;
constexpr std::uint8_t kPrimaryAddress = 128;

// The scheduler's edge bits: 0 frame bit 0, 1 frame bit 1, 2-7 tick bits.
constexpr std::uint16_t kFrameBit0 = 0;
constexpr std::uint16_t kFrameBit1 = 1;


// A job runs on the rising edge of its bit: a 0 arms it, a 1 while armed
// disarms it and runs it.
bool RisingEdge(std::uint16_t edge, bool bit)
{
    const std::uint16_t mask = static_cast<std::uint16_t>(1u << edge);
    if (!bit) {
        g_fw.armed |= mask;
        return false;
    }
    if ((g_fw.armed & mask) == 0)
        return false;
    g_fw.armed &= static_cast<std::uint16_t>(~mask);
    return true;
}

bool GuidanceOption() { return eeImage[EE_GUIDANCE_OPTION] != 0; }

void ComputeSpeedFactor()
{
    std::uint32_t calibration = EeGet16(EE_SPEED_CALIBRATION);
    // A damaged calibration would divide by zero; the firmware carries on
    // with the value a fresh image holds.
    if (calibration == 0)
        calibration = 5742;
    g_fw.speedFactor = (1000000000u / calibration) * 1609u / 16u;
}

void FreeControllerSlots() { g_fw.controllerSlots.fill(255); }

bool SetupState(std::uint8_t state) { return g_fw.mode == 2 && g_fw.setupState == state; }

void Frame16Job()
{
    ++g_fw.frame16Runs;
    GuidanceStep();
}

void TickChain()
{
    ++g_fw.tickChainRuns;
    DiagTick();
    ShareTick();
    SpeedRequestCheck();
    SpeedSelect();
    SpeedDeviationWatch();
    DistanceCount();
    WindowValueRefresh(kWindowSpeed);
    SpeedDistanceSend();
    WheelSpeedSend();
}

void RunModeHandler()
{
    switch (g_fw.mode) {
    case 0:
        break;
    case 1:
        InfoModeStep();
        break;
    case 2:
        SetupModeStep();
        break;
    case 3:
        RunModeStep();
        break;
    case 4:
        ClientPageModeStep();
        break;
    default:
        g_fw.mode = 0;
        break;
    }
}

void FollowUps()
{
    if (g_fw.calibrationStarted) {
        g_fw.calibrationStarted = false;
        g_fw.calibrationCountDown = 180;
    }
    if (g_fw.calibrationFinished && !g_fw.transferOpen) {
        g_fw.calibrationFinished = false;
        FwEvaluateCalibration(eeImage[443] != 0);
    }
    SpeedValueRecompute();
    DisplayStatusChangedSend();
    RemoteSelectFollow();
}

void OverflowAlarms()
{
    const std::uint8_t bits = CanIn().overflow.exchange(0);
    if ((bits & 0x08) != 0)
        AlarmRaise(164, 0, 0);
    if ((bits & 0x10) != 0)
        AlarmRaise(32, 0, 0);
    if ((bits & 0x20) != 0)
        AlarmRaise(161, 0, 0);
}

}  // namespace

FwState& Fw() { return g_fw; }

void FwReset()
{
    g_fw = FwState{};
    GfxReset();
    CmdReset();
}

std::uint8_t FwOwnAddress() { return NRV().ownAddress.load(); }

void FwProgress(std::uint8_t code) { g_fw.progress = static_cast<std::uint16_t>(g_fw.progress << 8 | code); }

void FwArmAll() { g_fw.armed = 0xFFFF; }

void PeerGroupSend(std::uint8_t group, std::uint8_t length)
{
    std::uint8_t b3 = 0;
    std::uint8_t b4 = 0;
    if (group == 15) {
        b3 = eeImage[EE_TRACK_NUMBER];
        b4 = (eeImage[EE_MACHINE_TYPE] >> 4) == 9 ? 1 : 0;
    }
    const std::uint8_t msg[] = {length, 0x4F, group, b3, b4};
    CanQueueMessage(4, 0xEF, g_fw.ownAddress, 252, msg);
}

void FwCheckSerialNumber()
{
    bool valid = true;
    std::uint32_t value = 0;
    for (std::size_t i = EE_SERIAL_NUMBER; i < EE_SERIAL_NUMBER + 3; ++i) {
        const std::uint8_t byte = eeImage[i];
        if (byte >= 160 || (byte >> 4) > 9 || (byte & 0x0F) > 9)
            valid = false;
        value = value * 100 + (byte >> 4) * 10 + (byte & 0x0F);
    }
    if (valid && value >= 1001 && value <= 999998)
        return;
    eeImage[EE_SERIAL_NUMBER] = 0x00;
    eeImage[EE_SERIAL_NUMBER + 1] = 0x20;
    eeImage[EE_SERIAL_NUMBER + 2] = 0x01;
    EeMarkDirty(EE_SERIAL_NUMBER, 3);
}

void FwSpeedFactorUpdate()
{
    ComputeSpeedFactor();
}

void FwEvaluateCalibration(bool metric)
{
    const std::uint32_t scaled = static_cast<std::uint32_t>(std::uint64_t(g_fw.calibrationCount) * 24030u / 65536u);
    if (scaled < 100 || scaled > 15000) {
        g_fw.calibrationText = 203;
        CalibrationResultShow(kTxtCalibrationFailed);
        return;
    }
    eeImage[EE_SPEED_CALIBRATION] = static_cast<std::uint8_t>(scaled);
    eeImage[EE_SPEED_CALIBRATION + 1] = static_cast<std::uint8_t>(scaled >> 8);
    EeMarkDirty(EE_SPEED_CALIBRATION, 2);
    ComputeSpeedFactor();
    g_fw.calibrationCount = metric ? (scaled * 2000 + 1609) / 3218 : scaled;
    g_fw.calibrationText = 204;
    CalibrationResultShow(kTxtCalibrationDone);
}

void FwInit()
{
    for (std::size_t i = 0; i < kRingCount; ++i)
        RingReset(i);
    CmdLocalReset();
    GuidanceViewReset();
    TransferTablesReset();
    CcdRelayTableReset();
    g_fw.requestTable.fill(255);

    g_fw.displayType = 3;
    // Display types above 2 keep an 800-byte margin before the columns.
    gGfxMargin = g_fw.displayType > 2;
    if (std::uint8_t* video = NRVVideoMemory(); video != nullptr)
        std::memset(video, 0, kKXD4VideoBytes);
    HalShowPage(1);

    g_fw.implementWidthInches = (EeGet32(EE_IMPLEMENT_WIDTH) + 635) / 1270;
    if (EeGet16(EE_LANGUAGE) == 0) {
        eeImage[EE_LANGUAGE] = 1;
        eeImage[EE_LANGUAGE + 1] = 0;
    }
    g_fw.ownAddress = eeImage[EE_OWN_ADDRESS];
    NRV().ownAddress = g_fw.ownAddress;

    LangListsBuild();
    if (LangSelect(EeGet16(EE_LANGUAGE)) == 0)
        LangSelect(1);

    if (g_fw.ownAddress != kPrimaryAddress)
        StartupTextDraw(g_fw.ownAddress == 130   ? kTxtSecondaryDisplay130
                        : g_fw.ownAddress == 131 ? kTxtSecondaryDisplay131
                                                 : kTxtSecondaryDisplay);

    FwProgress(0);
    g_fw.analogueLevels = {};
    ComputeSpeedFactor();

    FreeControllerSlots();
    NodesResetAll();
    AreasResetAll();
    ModesResetAll();
    DiagResetAll();
    ShareResetAll();
    CommandsResetAll();
    NodeInitOwn();
    WindowsReset();
    if (eeImage[EE_CLEAR_MACHINE_TABLE] != 0)
        WindowsClear();
    // The windows kept in the image are set up again once the loop runs.
    WindowsLoad();
    Areas().windowFlags |= kWindowReinit;
    StartupRecordsPost();

    CanRegisterPgns();
    CcdRxStart();

    g_fw.machineType = eeImage[EE_MACHINE_TYPE];
    g_fw.alertSetting = eeImage[EE_ALERT_SETTING];
    if (GuidanceOption())
        GuidanceOptionStart();
    RunTopLinesAssign();
    GuidanceReference();
    NavSelectPoint();
    LinePageOfferInInfo();

    FwCheckSerialNumber();

    StatusValuesRefreshRequest();
    if (g_fw.ownAddress != kPrimaryAddress && ((g_fw.machineType & 0x10) != 0 || GuidanceOption()))
        for (std::uint8_t value : {195, 103, 106, 199, 59, 188})
            CcdSubscribeAtPrimary(value);

    PeerGroupSend(18, 2);
    FwArmAll();
}

namespace {

// Where the queues the pass takes from stand.
std::array<std::uint32_t, kLocalCopyRing + 7> QueuePositions()
{
    std::array<std::uint32_t, kLocalCopyRing + 7> at{};
    for (std::size_t ring = 0; ring <= kLocalCopyRing; ++ring)
        at[ring] = Rings().rings[ring].read.load();
    at[kLocalCopyRing + 1] = Rings().localRead;
    at[kLocalCopyRing + 2] = RunQueue().count;
    at[kLocalCopyRing + 3] = Diag().popupRead;
    at[kLocalCopyRing + 4] = Diag().warnRead;
    at[kLocalCopyRing + 5] = Work().labelRead;
    // Lists posted after the pass played its queue are played by the next
    // pass, before anything draws over them at the next frame edge.
    at[kLocalCopyRing + 6] = Rings().localWrite;
    return at;
}

}  // namespace

bool FwPass()
{
    const std::array<std::uint32_t, kLocalCopyRing + 7> before = QueuePositions();
    const std::uint8_t modeBefore = g_fw.mode;
    const std::uint32_t shownBefore = NRV().shownOffset.load();
    // A guidance change made on the guidance setup page waits there and
    // acts once the operator leaves the page.
    if (g_fw.ownMenuRequest) {
        if (g_fw.pageCode != 0xF0 && !SetupState(7)) {
            g_fw.machineType = eeImage[EE_MACHINE_TYPE];
            EeMarkDirty(EE_MACHINE_TYPE, 1);
            g_fw.modePrevious = g_fw.mode == 4 ? 3 : g_fw.mode;
            g_fw.mode = 2;
            g_fw.setupState = 6;
            g_fw.modeRequest = 2;
            g_fw.showPage12First = true;
            g_fw.ownMenuRequest = false;
        }
    }
    if (g_fw.alertSetting != eeImage[EE_ALERT_SETTING] && !SetupState(7)) {
        eeImage[EE_ALERT_SETTING] = g_fw.alertSetting;
        EeMarkDirty(EE_ALERT_SETTING, 1);
        StatusAreaFlag();
        if (g_fw.alertSetting == 0)
            GuidanceResetEngagement(false, 3);
    }

    g_fw.modePrevious = g_fw.mode;
    g_fw.mode = g_fw.modeRequest;
    g_fw.keyIndex = g_fw.postedKey;
    g_fw.postedKey = 0;
    if (g_fw.immediateRecording) {
        g_fw.immediateRecording = false;
        g_fw.frame16Edges = 0;
        Frame16Job();
    }

    if (!HalTick())
        return false;
    FwScheduler();

    if (g_fw.setupKeySaved != 0) {
        g_fw.keyIndex = g_fw.setupKeySaved;
        g_fw.setupKeySaved = 0;
    }
    if (g_fw.showPage12First) {
        g_fw.showPage12First = false;
        HalShowPage(12);
    }

    FwProgress(1);
    RunModeHandler();
    FwProgress(19);
    ServiceReminderCheck();
    FwProgress(20);
    SettingsChangeApply();
    FwProgress(21);
    FollowUps();
    FwProgress(22);
    CcdTransmitStep();
    FwProgress(23);
    RxRing0Poll();
    // A complete position set is guided at once, not at the next 16-frame job.
    if (Status().setComplete)
        GuidanceStep();
    if (!RxRing1Poll())
        RxRing2Poll();

    LangApplyCommand();
    CcdPoll();
    if (NRVSleepPoll() != 0) {
        FwArmAll();
        g_fw.tickCounter = 0;
        g_fw.secondStage = 0;
        PeerGroupSend(18, 2);
    }
    if (!NRV().runFlag.load())
        return false;
    while (LocalCmdPoll() == 0) {
    }
    if (!SetupState(6) && !g_fw.transferOpen) {
        AlarmShowNext();
        WarnShowNext();
        LabelDrawStep();
        RunQueueDrawNext();
    }
    FwProgress(24);
    CanTxPoll();
    FwProgress(25);
    CcdRelaySend();
    FwProgress(26);
    if (!SetupState(6))
        ShareStep();
    CcdValueBroadcast();
    FwProgress(27);
    OverflowAlarms();
    FwProgress(28);
    DiagListAge();
    FwProgress(29);
    RingStatsUpdate();
    FwProgress(30);
    EeFlush();
    PathStoreSave(false);
    FwProgress(31);
    ShareNamesDraw200();
    ShareNamesDraw233();
    // Steps that take one item a pass: after one took something, the next
    // pass follows at once (an item that waits for room does not count).
    if (QueuePositions() != before || g_fw.mode != modeBefore || g_fw.keyIndex != 0 ||
        NRV().shownOffset.load() != shownBefore)
        NRV().workLeft = true;
    return true;
}

int FwMain()
{
    FwInit();
    while (FwPass()) {
    }
    return 0;
}

void FwScheduler()
{
    NRVState& nrv = NRV();
    const bool frameBit0 = (nrv.frameCounter & 1) != 0;
    if (RisingEdge(kFrameBit0, frameBit0)) {
        FwProgress(2);
        FwFrameJob();
    }
    if (!frameBit0 && RisingEdge(kFrameBit1, (nrv.frameCounter & 2) != 0)) {
        FwProgress(3);
        if (++g_fw.frame16Edges % 4 == 0)
            Frame16Job();
    }
    if (nrv.tickSeen) {
        nrv.tickSeen = false;
        g_fw.tickCounter = static_cast<std::uint16_t>(g_fw.tickCounter + 4);
        if (RisingEdge(2, (g_fw.tickCounter & 0x04) != 0)) {
            FwProgress(4);
            TickChain();
        }
        return;
    }
    for (std::uint16_t bit = 3; bit <= 7; ++bit) {
        if (!RisingEdge(bit, (g_fw.tickCounter >> bit & 1) != 0))
            continue;
        switch (bit) {
        case 3:
            FwLinkWatch();
            break;
        case 4:
            FwProgress(5);
            FwSecondJob();
            break;
        case 6:
            FwProgress(6);
            FwStatusJob();
            break;
        case 7:
            FwProgress(7);
            FwSlowJob();
            break;
        default:
            break;
        }
        return;
    }
}

void FwFrameJob()
{
    ++g_fw.frameJobRuns;
    // The dimming level follows its reading (always 0 here) a step a call.
    if (g_fw.analogueLevels[0] > 0)
        --g_fw.analogueLevels[0];
    const std::uint8_t key = HalReadKey();
    if (key != 0) {
        g_fw.idleCounter = 0;
        if (g_fw.keyLockout > 0) {
            --g_fw.keyLockout;
        } else {
            g_fw.keyIndex = key < 24 ? key : 0;
            g_fw.keyCharacter = KeyCharacter(g_fw.keyIndex);
            g_fw.keyLockout = 3;
        }
    } else if (g_fw.keyLockout > 0) {
        --g_fw.keyLockout;
    }
    WorkInputPoll();
    WindowStep();
    for (std::uint8_t& countDown : g_fw.shortCountDowns)
        if (countDown > 0)
            --countDown;
    if (++g_fw.frameJobCalls % 4 == 0)
        HelmsureValueSend();
    // Without it an exchange would advance only when the device sends, and
    // a silent device would never meet its deadline.
    if (Xfer().step != 0)
        CurveTransferStep(nullptr);
}

void FwLinkWatch()
{
    ++g_fw.linkWatchRuns;
    ++g_fw.linkWatchCalls;
    const bool fourth = g_fw.linkWatchCalls % 4 == 0;
    if (fourth && g_fw.guidanceView)
        GuidanceStatusBroadcast();
    if (g_fw.ownAddress != kPrimaryAddress)
        return;
    if (!g_fw.linkWatchFlag) {
        if (fourth && g_fw.primaryMessageMark) {
            if ((g_fw.modeBits & 0x48) == 0)
                AlarmRaise(231, 0, 0);
            g_fw.linkWatchFlag = true;
        }
        g_fw.primaryMessageMark = false;
    } else if (g_fw.primaryMessageMark) {
        g_fw.linkMisses = 0;
        g_fw.primaryMessageMark = false;
    } else {
        ++g_fw.linkMisses;
    }
}

void FwSecondJob()
{
    ++g_fw.secondJobRuns;
    ++g_fw.secondCalls;
    if (g_fw.secondStage == 0) {
        SendDisplayStatus();
        AnnounceDisplay(255);
        AnnounceDisplay(192);
        g_fw.secondStage = 1;
    } else if (g_fw.secondStage == 1) {
        // Two calls' wait before the steady stage.
        g_fw.secondStage = g_fw.secondCalls % 2 == 0 ? 2 : 1;
    }
    if (addressLost.load(std::memory_order_acquire) && !g_fw.addressLostHandled) {
        g_fw.addressLostHandled = true;
        DisplayStatusCode(33);
        FreeControllerSlots();
        NodeInitOwn();
    }
    AreaCount();
    for (const std::uint8_t kind : {kWindowWorkRate, kWindowArea, kWindowDistance, kWindowFuel})
        WindowValueRefresh(kind);
    FuelEstimate();
    if (g_fw.runPageCountDown > 0)
        --g_fw.runPageCountDown;
    if (g_fw.calibrationRequested) {
        g_fw.calibrationRequested = false;
        g_fw.calibrationRunning = true;
    } else if (!g_fw.calibrationRunning) {
        g_fw.calibrationCount = 0;
    }
    if (g_fw.calibrationCountDown > 0)
        --g_fw.calibrationCountDown;
    GpsWatch();
    if (g_fw.secondCalls == 45 && !g_fw.transferOpen && !g_fw.restartFlag)
        GuidanceRefreshRequest();
    RefreshWatch();
    if (std::uint8_t stop = CanIn().stopCountDown.load(); stop > 0)
        CanIn().stopCountDown.compare_exchange_strong(stop, static_cast<std::uint8_t>(stop - 1));
    if (GuidanceOption())
        SteeringStatusFlag();
    RemoteStatusWatch();
}

void FwStatusJob()
{
    ++g_fw.statusJobRuns;
    if (g_fw.mode == 0) {
        g_fw.modeRequest = 3;
        PageRefreshPost();
        StatusAreaFlag();
    }
    if (NRVHal().powerNormal())
        NodeSupervise();
    DisplayStatusSend();
    // Steering engaged on a guidance type outside the point-and-heading
    // family: said once a run.
    if (!g_fw.alarm217Raised && GuidanceOption() && (gSteerStatus & 0x02) != 0 && (g_fw.machineType & 0x10) != 0 &&
        (g_fw.machineType & 0xF0) != 0x50) {
        g_fw.alarm217Raised = true;
        AlarmRaise(217, 0, 0);
    }
}

void FwSlowJob()
{
    ++g_fw.slowJobRuns;
    ++g_fw.slowCalls;
    if (g_fw.slowCalls % 45 == 0)
        StatusValuesRefreshRequest();
    if (g_fw.analogueLevels[1] > 0)
        --g_fw.analogueLevels[1];
    if (g_fw.brightnessChanged) {
        g_fw.brightnessChanged = false;
        EeMarkDirty(41, 1);
    }
    RingStatsSave();
    SpeedSourcesAge();
    if (g_fw.ownAddress == kPrimaryAddress || g_fw.slowCalls < 3)
        return;
    if (!g_fw.alarm226Raised && g_fw.slowCalls % 3 == 0) {
        if (!g_fw.primaryAnswered) {
            AlarmRaise(226, 0, 0);
            g_fw.alarm226Raised = true;
        } else if ((g_fw.modeBits & 0x48) != 0) {
            AlarmRaise(232, 0, 0);
        }
        g_fw.primaryAnswered = false;
    }
}
