#pragma once

#include <cstdint>

// The display's two reprogramming CAN functions ("ReprogrammingKeycard" 5
// sends the status query and the language frames, "ReprogrammingDownload"
// 6 the application frames and the end of the languages) on one client
// receiver "PlatISORx".

// Claims both nodes unless done: true when disabled or both claimed.
bool RpgCanSetUp(bool enabled);
// Both nodes take their preferred addresses and NAMEs again; false (with
// the functions closed) when either fails.
bool RpgCanReclaim();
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
