#pragma once

#include <string>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwGuidancePage.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSetupEntry.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/IO_NRV.hpp"

// The firmware as the setup pages find it, and keys as the main loop hands
// them to a screen state's handler.
inline void SetupPagesReset()
{
    NRVReset();
    FwReset();
    NumbersReset();
    CmdLocalReset();
    CmdReset();
    GpsReset();
    GuidanceReset();
    RunQueueReset();
    TrackReset();
    SetupEntryReset();
    SetupScreensReset();
    GuidancePageReset();
    eeImage.fill(0);
}

inline void KeyIs(std::uint8_t index)
{
    static const char kCharacters[] = "\0PSIRABCDEFG.X0123456789";
    Fw().keyIndex = index;
    Fw().keyCharacter = kCharacters[index];
}

// Types text ('.' the decimal key) into the open entry through handler.
template <class Handler>
void Type(const std::string& text, Handler handler)
{
    for (const char c : text) {
        KeyIs(c == '.' ? kKeyTyping : static_cast<std::uint8_t>(14 + (c - '0')));
        handler();
    }
}
