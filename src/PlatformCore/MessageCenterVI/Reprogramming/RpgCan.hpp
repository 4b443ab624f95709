#pragma once

#include <cstdint>

// The display's two reprogramming CAN functions ("ReprogrammingKeycard" 5
// sends the status query and the language frames, "ReprogrammingDownload"
// 6 the application frames and the end of the languages) on one client
// receiver "PlatISORx".

// The claims run on the bus while the task serves its queue: each claim
// result posts MT_RPG_CLAIM_SETTLED to "PlReprog", whose handling calls
// RpgCanAdvance until the nodes are ready or have failed.
constexpr std::uint32_t MT_RPG_CLAIM_SETTLED = 0x020400F8;
enum RpgCanProgress { RPG_CAN_PENDING, RPG_CAN_READY, RPG_CAN_FAILED };

// Makes the receiver and starts both nodes' claims side by side; true when
// begun or already begun.
bool RpgCanBegin();
// Moves the claims on after a result; a failure closes the functions.
RpgCanProgress RpgCanAdvance();
// Both ready nodes take their preferred addresses and NAMEs again, not ready
// until RpgCanAdvance sees both settle; false when the nodes are not ready.
bool RpgCanBeginReclaim();
void RpgCanClose();
bool RpgCanReady();
void RpgCanRegisterHandlers();
void RpgCanUnregisterHandlers();

// One 8-byte frame (priority 7, 0xEF00) to a controller; false, logged, when
// it cannot go.
bool RpgCanSend(bool keycard, std::uint8_t destination, const std::uint8_t (&frame)[8]);
// The status query: to 255 it goes to all as 0xFFFF.
bool RpgCanSendQuery(std::uint8_t destination);
// Sent once when the language updates of a run are done.
bool RpgCanSendLanguageEnd();

// A frame from a controller on 0xEF00: records its information, or passes a
// session answer to "PlReprogPF". Frames shorter than the field they carry
// are ignored. The NAME class and function go with it (`nameKnown` false
// when the address has none).
void RpgTakeDeviceFrame(std::uint8_t source, const std::uint8_t* data, std::uint32_t length, bool nameKnown,
                        std::uint8_t nameClass, std::uint8_t nameFunction);
// A 0x31 on 0xFFFF from 0xC4 with that address's NAME (upper 32 bits).
void RpgTakeSpecialFrame(std::uint8_t source, const std::uint8_t* data, std::uint32_t length, bool nameKnown,
                         std::uint32_t nameUpper);
bool RpgSpecialDeviceSeen();
void RpgForgetSpecialDevice();
