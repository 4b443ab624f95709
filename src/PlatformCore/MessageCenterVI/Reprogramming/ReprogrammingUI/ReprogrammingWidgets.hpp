#pragma once

#include <cstdint>

#include "VIObjects/VIAlarmMask.hpp"
#include "VIObjects/VIInputButton.hpp"
#include "VIObjects/VIInputList.hpp"

// What the pool's buttons and the version list post to the user interface's
// own queue "PlatformUI": the id, or the index, at byte 20. At the
// reprogramming task the same numbers mean a chosen row and a chosen version.
constexpr std::uint32_t MT_RPG_BUTTON = 0x0204001B;
constexpr std::uint32_t MT_RPG_LIST_SELECTION = 0x0204001D;

class VIObjectPool;

// The software update page's objects of the message center's pool. They run
// on the thread of the terminal's messages and reach the reprogramming task
// and "PlatformUI" only by messages.

// Start (5020), cancel (1009), success (1019) and error acknowledgements
// (1026, 1333): MT_RPG_USER_ACK with the button's code to "PlReprog".
class ReprogrammingButton : public VIInputButton {
public:
    using VIInputButton::VIInputButton;
    std::uint32_t OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                     std::uint8_t keyCode) override;
};

// The version choice (1054, 1073, 1074): MT_RPG_BUTTON with the id to
// "PlatformUI". Also the software list's scroll buttons: every release goes
// to the list first.
class ReprogrammingListerButton : public VIInputButton {
public:
    using VIInputButton::VIInputButton;
    std::uint32_t OnButtonActivation(std::uint8_t code, std::uint16_t buttonId, std::uint16_t parentId,
                                     std::uint8_t keyCode) override;
};

// The version list 1075: MT_RPG_LIST_SELECTION with the index to "PlatformUI".
class ReprogrammingList : public VIInputList {
public:
    using VIInputList::VIInputList;
    std::uint32_t OnValueChanged(std::uint8_t index) override;
};

// The alarms 5035 and 1327: the terminal's acknowledgement goes to their
// ReprogrammingAlarm.
class ReprogrammingAlarmMask : public VIAlarmMask {
public:
    using VIAlarmMask::VIAlarmMask;
    std::uint32_t RespondKeyActivation(std::uint8_t code, std::uint16_t keyId) override;
};

// Makes the objects above on the pool's existing objects; the pool keeps
// them.
void ReprogrammingWrapPoolObjects(VIObjectPool* pool);
