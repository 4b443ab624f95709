#pragma once

#include <cstddef>
#include <cstdint>

// The records the screen manager and the terminal's input hand to the button
// event manager. Both sides share this layout, so it sits below them.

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
