#pragma once

#include <cstddef>
#include <cstdint>

// The button event manager: turns presses of soft keys and buttons and touches
// of the screen into the activation and pointing messages a working set
// expects, from a thread of its own (BtnEvntMgr) driven only by commands on
// its queue "qBEM". Any thread may call the operations below; each posts one
// command and answers false when the manager is not running.

// One touchable object of the last render, and the command message of the
// queue (command then holds the code, the other fields its arguments).
struct BEMRegion {
    std::uint32_t command;
    std::uint32_t objectType;     // 5 Key, 6 Button, others listed for pointing only
    std::uint16_t poolAddress;    // the pool's id; a working set's handle below 256
    std::uint16_t objectId;
    std::uint16_t parentId;       // the mask active when the record was made
    std::uint8_t keyCode;
    std::uint8_t reserved0;
    std::uint32_t latchState;     // 0 released, 1 latched
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
    std::uint8_t latchable;
    std::uint8_t proprietaryPool;
    std::uint8_t softKeyLetter;   // 'A' to 'J' on physical soft key 1 to 10, else 0
    std::uint8_t reserved1;
};
static_assert(sizeof(BEMRegion) == 40);
static_assert(offsetof(BEMRegion, objectType) == 4);
static_assert(offsetof(BEMRegion, poolAddress) == 8);
static_assert(offsetof(BEMRegion, objectId) == 10);
static_assert(offsetof(BEMRegion, parentId) == 12);
static_assert(offsetof(BEMRegion, keyCode) == 14);
static_assert(offsetof(BEMRegion, latchState) == 16);
static_assert(offsetof(BEMRegion, x) == 20);
static_assert(offsetof(BEMRegion, y) == 24);
static_assert(offsetof(BEMRegion, width) == 28);
static_assert(offsetof(BEMRegion, height) == 32);
static_assert(offsetof(BEMRegion, latchable) == 36);
static_assert(offsetof(BEMRegion, proprietaryPool) == 37);
static_assert(offsetof(BEMRegion, softKeyLetter) == 38);

enum BEMCommand : std::uint32_t {
    BEM_CMD_SET_FOCUSED_REGION = 0,
    BEM_CMD_BEGIN_REGIONS = 1,
    BEM_CMD_END_REGIONS = 2,
    BEM_CMD_ADD_REGION = 3,
    BEM_CMD_PRESS_FOCUSED = 4,
    BEM_CMD_RELEASE_KEY = 5,
    BEM_CMD_PRESS_SOFT_KEY = 6,
    BEM_CMD_TOUCH_DOWN = 7,
    BEM_CMD_TOUCH_UP = 8,
    BEM_CMD_RELEASE_HELD_BUTTON = 9,
    BEM_CMD_TERMINATE = 10,
};

constexpr std::uint16_t BEM_NO_ID = 0xFFFF;
// A list has room for this many records; the last is never stored.
constexpr std::uint32_t BEM_MAX_REGIONS = 1024;
constexpr std::uint32_t BEM_HELD_PERIOD_MS = 200;

// Sends the message to the queue and wakes the manager; false when it is not
// running or the send failed.
bool BEM_PostCommand(const BEMRegion& message);

bool BEM_SetFocusedRegion(const BEMRegion& region);
bool BEM_BeginRegions();
bool BEM_EndRegions();
bool BEM_AddRegion(const BEMRegion& region);
bool BEM_PressFocused();
bool BEM_ReleaseKey();
bool BEM_PressSoftKey(std::uint8_t letter);
bool BEM_TouchDown(std::int32_t x, std::int32_t y);
bool BEM_TouchUp(std::int32_t x, std::int32_t y);
bool BEM_ReleaseHeldButton();
// Ends the manager without releasing a held button and returns once its queue
// is gone; false at once when it has no queue (not started, or ended).
bool BEM_Terminate();

// The thread body (task-table row 0/3700 "BtnEvntMgr").
void BEM_Task(void* unused);
