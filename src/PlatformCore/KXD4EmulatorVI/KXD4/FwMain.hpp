#pragma once

#include <array>
#include <cstdint>

// The firmware's main program: initialisation, one pass of the endless
// loop, the scheduler and the periodic jobs beside the loop.

struct FwState {
    // The codes of the last two steps reached (low byte the latest).
    std::uint16_t progress = 0;
    // 1 information, 2 setup, 3 run, 4 a client's page; 0 none.
    std::uint8_t mode = 0;
    std::uint8_t modeRequest = 0;
    std::uint8_t modePrevious = 0;
    std::uint8_t setupState = 0;
    std::uint8_t pageCode = 0;
    std::uint8_t displayType = 0;
    std::uint16_t tickCounter = 0;
    // One bit a scheduler edge: set while its job waits for the rising edge.
    std::uint16_t armed = 0xFFFF;
    std::uint32_t frame16Edges = 0;

    std::uint8_t keyIndex = 0;
    char keyCharacter = 0;
    std::uint8_t postedKey = 0;
    std::uint8_t setupKeySaved = 0;
    std::uint8_t keyLockout = 0;
    std::uint32_t idleCounter = 0;

    bool ownMenuRequest = false;
    bool showPage12First = false;
    bool immediateRecording = false;
    bool transferOpen = false;
    bool restartFlag = false;

    std::uint32_t implementWidthInches = 0;
    std::uint8_t ownAddress = 128;
    std::uint32_t speedFactor = 0;
    std::array<std::uint8_t, 2> analogueLevels{};
    std::uint8_t machineType = 0;
    std::uint8_t alertSetting = 0;
    std::array<std::uint8_t, 8> controllerSlots{};
    std::array<std::uint8_t, 24> requestTable{};

    // Speed calibration: requested, running, finished; the measured count.
    bool calibrationRequested = false;
    bool calibrationRunning = false;
    bool calibrationStarted = false;
    bool calibrationFinished = false;
    std::uint32_t calibrationCount = 0;
    std::uint16_t calibrationCountDown = 0;
    std::uint16_t calibrationText = 0;

    std::uint8_t shortCountDowns[2] = {};
    std::uint16_t runPageCountDown = 0;

    // The periodic jobs' own counters.
    std::uint32_t frameJobCalls = 0;
    std::uint32_t linkWatchCalls = 0;
    bool linkWatchFlag = false;
    std::uint32_t linkMisses = 0;
    bool primaryMessageMark = false;
    std::uint8_t modeBits = 0;
    bool guidanceView = false;
    std::uint8_t secondStage = 0;
    std::uint32_t secondCalls = 0;
    bool addressLostHandled = false;
    bool statusAlarmDone = false;
    std::uint32_t slowCalls = 0;
    bool brightnessChanged = false;
    bool primaryAnswered = false;
    bool alarm226Raised = false;
    // Set by each position the guidance cycle takes; the second job watches it.
    bool refreshMark = false;
    bool refreshMarkBefore = false;
    bool alarm217Raised = false;
    // The remote status watch: counting calls since the remote went off.
    bool remoteWatching = false;
    std::uint8_t remoteCount = 0;
    std::uint8_t remoteLimit = 0;
    std::uint8_t remoteSeen = 0;

    // How often each job ran.
    std::uint32_t frameJobRuns = 0;
    std::uint32_t frame16Runs = 0;
    std::uint32_t tickChainRuns = 0;
    std::uint32_t linkWatchRuns = 0;
    std::uint32_t secondJobRuns = 0;
    std::uint32_t statusJobRuns = 0;
    std::uint32_t slowJobRuns = 0;
};
FwState& Fw();
// A fresh state (tests start every case here).
void FwReset();
std::uint8_t FwOwnAddress();

void FwProgress(std::uint8_t code);
// Initialisation steps, in their order.
void FwInit();
// One pass of the loop; false once the run flag dropped.
bool FwPass();
// Initialisation and the loop; 0 when the run flag drops.
int FwMain();

void FwScheduler();
void FwFrameJob();
void FwLinkWatch();
void FwSecondJob();
void FwStatusJob();
void FwSlowJob();
// Every scheduler bit waits for its next rising edge again.
void FwArmAll();

// (group, length): [length][0x4F][group][b3][b4] to 252.
void PeerGroupSend(std::uint8_t group, std::uint8_t length);
// The serial number in EEPROM 6-8 is six decimal digits from 1001 to 999998,
// else 002001 is stored.
void FwCheckSerialNumber();
void FwEvaluateCalibration(bool metric);
// The speed factor from the wheel-speed calibration (EEPROM 58).
void FwSpeedFactorUpdate();
