/*
 * Draws the setup page for the guidance mode and handles its soft keys. The page works on a live
 * copy of the mode byte: key A changes only that copy, and ModeApply later writes it to the EEPROM
 * image when a key that commits the mode is pressed. The mode index in that byte, together with
 * the track's define state, decides which rows, fields and stored reference values are drawn.
 * Drawing goes through run lists that are opened, filled and posted in turn, and values are drawn
 * after the rows because the rows clear the area beneath them.
 */
#include "KXD4/FwGuidancePage.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwChain.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwNumbers.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSetupEntry.hpp"
#include "KXD4/FwSetupScreens.hpp"
#include "KXD4/FwSteps.hpp"
#include "KXD4/FwTrack.hpp"
#include "KXD4/IO_NRV.hpp"

namespace {

constexpr std::uint8_t kSetupLayer = 12;
constexpr std::uint8_t kDegreeCode = 26;
constexpr std::size_t kEePivotOption = 492;
constexpr std::size_t kEeGuidanceStarted = 504;
constexpr std::uint8_t kIndexStraight = 1;
constexpr std::uint8_t kIndexPivot = 2;
constexpr std::uint8_t kIndexCurve = 3;
constexpr std::uint8_t kIndexCircle = 4;
// Bit 4 of the mode byte, just below the mode index in bits 5 to 7. Straight mode with guidance on
// is therefore 0x20 + 0x10 = 0x30.
constexpr std::uint8_t kGuidanceOn = 0x10;
constexpr std::uint8_t kStatePage = 2;

GuidancePageState g_page;


// Takes the index from the live mode byte, not the saved one, so the page follows a choice that
// has not been applied yet.
std::uint8_t LiveIndex()
{
    return static_cast<std::uint8_t>(SetupScreens().liveMode >> 5);
}

bool Shared()
{
    return Track().sharingLevel > 15;
}

// Zero stands for "not set". A circle needs both centre coordinates to be nonzero, while a line
// needs only one nonzero direction component, since a line due north or due east has a zero in the
// other.
bool ReferenceDefined(std::uint8_t index)
{
    const ReferenceRecord record = CurrentReference();
    if (index == kIndexCircle)
        return record.latitude != 0.0 && record.longitude != 0.0;
    return record.a != 0.0F || record.b != 0.0F;
}

// Anything above 1 in the EEPROM cell reads as option 0, so the result is always 0 or 1.
std::uint32_t PivotOption()
{
    return EeGet32(kEePivotOption) > 1 ? 0 : EeGet32(kEePivotOption);
}

// Row and inverse are globals that ItemDraw picks up. The inverse flag is cleared again afterwards
// so that later text is not drawn inverted.
void Text(std::uint16_t text, std::int16_t row, std::uint8_t alignment, std::int16_t x, bool inverse = false)
{
    gTxtRow = row;
    gTxtInverse = inverse ? 1 : 0;
    ItemDraw(text, alignment, x);
    gTxtInverse = 0;
}

void FieldFrame(std::int16_t x, std::int16_t y, std::int16_t width)
{
    CmdFrame(x, y, width, 39, 1, 0);
}

// A text of display codes right-aligned to x 198 in font 14.
void RightText(char* text, std::int16_t y)
{
    const auto width = static_cast<std::int16_t>(TxtWidth(text, 0, 14));
    CmdTextAt(text, static_cast<std::int16_t>(198 - width), y, 14, 0);
}

// Draws the digits 1 to 5 at x = 60 + 20n, so slot 1 sits at 80 and slot 5 at 160. The stored slot
// gets the larger font and a frame; a stored value outside 1 to 5 leaves all digits unframed. It
// posts its own list.
void SlotSelector()
{
    RunList list;
    CmdBegin(kSetupLayer);
    CmdFillRect(75, 171, 125, 37, true);
    const std::uint8_t slot = eeImage[kEeTrackSlot];
    for (std::uint8_t n = 1; n <= 5; ++n) {
        char digit[2] = {static_cast<char>('0' + n), 0};
        const auto x = static_cast<std::int16_t>(60 + 20 * n);
        if (n == slot) {
            CmdTextAt(digit, x, 182, 14, 0);
            CmdFrame(static_cast<std::int16_t>(x - 3), 179, 16, 22, 1, 0);
        } else {
            CmdTextAt(digit, x, 182, 12, 0);
        }
    }
    CmdFrame(178, 170, 21, 16, 1, 0);
    list.Post();
}

// The reference of the new mode: a slot or track up to 5 here, others are
// asked of the other display.
void ModeReferenceLoad()
{
    const std::uint8_t track = eeImage[kEeTrackNumber];
    // With sharing on, straight track 3 is loaded locally, but track 0, track 7 or any circle is
    // requested, and the function returns without loading a reference.
    if (Shared() && (LiveIndex() == kIndexCircle || track == 0 || track > 5)) {
        Track().requestedTrack = track;
        ShareTrackRequest(track, LiveIndex() == kIndexCircle);
        return;
    }
    GuidanceReference();
}

bool RowsMode(std::uint8_t index)
{
    return index == kIndexStraight || index == kIndexCircle;
}

}  // namespace

GuidancePageState& GuidancePage()
{
    return g_page;
}

void GuidancePageReset()
{
    g_page = GuidancePageState{};
}

// Writes degrees with eight decimals, a leading minus for negative values and the display's degree
// code. The returned length is right only if the buffer holds the whole text; 24 bytes are enough
// for any latitude or longitude.
std::uint8_t CentreText(double degrees, char* out, std::uint8_t size)
{
    const double magnitude = std::fabs(degrees);
    const double whole = std::floor(magnitude);
    // Scaling to nine decimals, adding 5 and dividing by 10 as an integer rounds to eight
    // decimals.
    auto fraction = static_cast<std::uint64_t>((magnitude - whole) * 1000000000.0 + 5) / 10;
    std::uint64_t wholeDegrees = static_cast<std::uint64_t>(whole);
    // Rounding can carry into the whole degrees: 12.999999996 gives a fraction of 100000000, which
    // becomes 0 with the degrees raised to 13. Without this the fraction would print nine digits.
    if (fraction >= 100000000) {
        fraction -= 100000000;
        ++wholeDegrees;
    }
    const int n = std::snprintf(out, size, "%s%llu.%08llu%c", degrees < 0 ? "-" : "",
                                static_cast<unsigned long long>(wholeDegrees), static_cast<unsigned long long>(fraction),
                                static_cast<char>(kDegreeCode));
    return static_cast<std::uint8_t>(n < 0 ? 0 : n);
}

// Turns a north and east direction into a compass heading from 0 up to 360 degrees. The angle is
// cut to hundredths, so the last two of the four printed decimals are always zero.
std::uint8_t HeadingText(float north, float east, char* out, std::uint8_t size)
{
    auto hundredths = static_cast<std::int32_t>(std::atan2(east, north) * 18000.0 / M_PI);
    if (hundredths >= 36000)
        hundredths = 0;
    // atan2 returns negative angles for westerly directions. North 0 and east -1 give -9000, which
    // becomes 27000 and prints as 270.0000.
    if (hundredths < 0)
        hundredths += 36000;
    const std::uint32_t value = static_cast<std::uint32_t>(hundredths) * 100;
    const int n = std::snprintf(out, size, "%u.%04u%c", value / 10000, value % 10000, static_cast<char>(kDegreeCode));
    return static_cast<std::uint8_t>(n < 0 ? 0 : n);
}

void NumberField(std::uint32_t number, bool highlight, std::uint16_t x, std::uint16_t y)
{
    std::uint8_t record[20] = {0x80, 0, 0x14};
    const std::uint8_t count = NumToText(number, record + 3, 0);
    // The length byte counts the byte at index 2 as well as the digits that follow it.
    record[1] = static_cast<std::uint8_t>(count + 1);
    NumFieldDraw(record, highlight ? 1 : 0, x, y);
}

// Draws the whole page for the live mode. The common parts and the mode's rows go into one list,
// which is posted before the fields and values that open lists of their own.
void GuidancePageBuild()
{
    g_page.runPageRedraw = true;
    SndPlay(4, 0);
    const std::uint8_t index = LiveIndex();
    const bool metric = EeMetric();
    {
        RunList list;
        PageHeader(1, 199, 42, kSetupLayer, kSetupLayer);
        ChoiceField(252, index, 0, 43);
        gTxtX = 1;
        Text(metric ? 45 : 44, 210, 0, 1);
        if (RowsMode(index)) {
            PageRules(207);
            Text(46, 168, 0, 1);
            // Passes false because this list is already open, so the rows join it.
            ModeRows(false);
        } else if (index == kIndexPivot) {
            PageRules(8);
            ChoiceField(168, static_cast<std::uint8_t>(PivotOption()), 0, 339);
            if (SteerState() & 0x04)
                Text(355, 84, 0, 1);
        } else if (index == kIndexCurve) {
            PageRules(8);
            CmdRowMarker(168);
            Text(342, 168, 0, 1);
            PageRules(32);
            CmdRowMarker(84);
            Text(496, 84, 0, 1);
            PageRules(16);
            Text(375, 126, 0, 1);
            Text(374, 126, 0, -184);
            FieldFrame(150, 129, 50);
            // The test reads the saved mode, so choosing curve on the page does not remove this
            // text until the mode has been applied.
            if ((SteerState() & 0x04) && !(eeImage[kEeGuidanceMode] & kGuidanceOn))
                Text(355, 42, 0, 1);
        }
        list.Post();
    }
    // While a definition is running the rows have a different layout, so the stored line or centre
    // is drawn only in the idle state.
    const bool idle = Track().defineState == 0;
    if (index == kIndexStraight) {
        if (Shared()) {
            RunList list;
            CmdBegin(kSetupLayer);
            FieldFrame(125, 171, 75);
            list.Post();
            NumberField(eeImage[kEeTrackNumber], true, 160, 181);
        } else {
            SlotSelector();
        }
        if (idle && ReferenceDefined(index))
            DrawLineInfo();
    } else if (index == kIndexCircle) {
        if (Shared()) {
            RunList list;
            CmdBegin(kSetupLayer);
            FieldFrame(125, 171, 75);
            list.Post();
            NumberField(eeImage[kEeTrackNumber], true, 160, 181);
        } else {
            NumberField(1, false, 160, 181);
        }
        if (idle && ReferenceDefined(index))
            DrawCentre();
    } else if (index == kIndexCurve) {
        SetupValueDraw498(1);
    }
    {
        RunList list;
        CmdBegin(kSetupLayer);
        FieldFrame(110, 213, 90);
        list.Post();
    }
    SetupValueDraw436(1);
    SetupFramePost();
    // Marks the page as shown. DefinitionAbort redraws the rows only when it finds this value.
    SetupScreens().screen = kStatePage;
}

// Keys C, E and F can commit a pending mode before acting on it, depending on the mode; D acts
// without committing. P and A leave early, while the other keys go on to the row redraw request at
// the end.
void GuidancePageKey()
{
    const std::uint8_t key = Fw().keyIndex;
    const std::uint8_t index = LiveIndex();
    switch (key) {
    case kKeyP:
        SetupScreens().screen = 1;
        return;
    case kKeyA: {
        SndPlay(4, 0);
        // The five modes of text list 43, also when the language has no list.
        std::uint8_t next = index;
        // When the text list offers no next choice, the index steps by itself and wraps from 4 to
        // 0.
        if (ChoiceNext(next, 43) == 0)
            next = static_cast<std::uint8_t>((index + 1) % 5);
        std::uint8_t& live = SetupScreens().liveMode;
        // Keeps the low four bits and replaces the index. Guidance is then switched on for every
        // mode except 0, so moving from 0x30 to index 2 gives 0x50.
        live = static_cast<std::uint8_t>((live & 0x0F) | next << 5);
        if (next != 0)
            live |= kGuidanceOn;
        // Compared with the saved byte instead of simply being set, so cycling round to the saved
        // mode cancels the change.
        g_page.modeChangePending = live != eeImage[kEeGuidanceMode];
        if (g_page.modeChangePending)
            RunQueuePost(5);
        if (!RowsMode(next)) {
            Track().defineState = 0;
        } else {
            // Must follow the update of the live byte, because the load depends on the new mode
            // index.
            ModeReferenceLoad();
        }
        DefinitionAbort();
        // Set after DefinitionAbort, which tests the screen number and may itself set it back to
        // this page.
        SetupScreens().screen = 0;
        return;
    }
    case kKeyB:
        SndPlay(4, 0);
        EntryStart({111, 221, 83, 20}, 3, EeMetric() ? 4 : 3, 4);
        // The restart flag is held clear while the value is drawn and set again straight after.
        Numbers().entryFlags &= static_cast<std::uint8_t>(~kEntryRestart);
        SetupValueDraw436(0);
        Numbers().entryFlags |= kEntryRestart;
        break;
    case kKeyC:
        ModeApply();
        ModeSoftKey(key);
        break;
    case kKeyD:
        ModeSoftKey(key);
        break;
    case kKeyE:
        if (index == kIndexCircle)
            ModeApply();
        ModeSoftKey(key);
        break;
    case kKeyF:
        if (RowsMode(index))
            ModeApply();
        ModeSoftKey(key);
        break;
    case kKeyG:
        SndPlay(4, 0);
        Fw().setupState = 0;
        break;
    default:
        break;
    }
    // A request of 2 resets the screen number; any other nonzero value redraws the rows in place,
    // followed by the stored values if no definition is running. The mode is read again because
    // the key may have changed it.
    if (g_page.setupRowsRequest != 0 && RowsMode(LiveIndex())) {
        if (g_page.setupRowsRequest == 2) {
            SetupScreens().screen = 0;
        } else {
            ModeRows(true);
            if (Track().defineState == 0 && ReferenceDefined(LiveIndex()))
                LiveIndex() == kIndexCircle ? DrawCentre() : DrawLineInfo();
        }
    }
    g_page.setupRowsRequest = 0;
}

// Passes the key to the handler of the live mode. Pivot mode has no separate handler and reacts
// only to key C, which switches its option and stores it at once. Mode 0 ignores all keys.
void ModeSoftKey(std::uint8_t key)
{
    switch (LiveIndex()) {
    case kIndexStraight:
        StraightKey(key);
        break;
    case kIndexCircle:
        CircleKey(key);
        break;
    case kIndexCurve:
        GuidanceModeKeys(key);
        break;
    case kIndexPivot:
        if (key == kKeyC) {
            std::uint8_t option = static_cast<std::uint8_t>(PivotOption());
            // Without a text list the option simply toggles between 0 and 1.
            if (ChoiceNext(option, 339) == 0)
                option = option == 0 ? 1 : 0;
            EePut32(kEePivotOption, option);
            g_page.pivotState = 0;
            RunList list;
            CmdBegin(kSetupLayer);
            ChoiceField(168, option, 2, 339);
            list.Post();
        }
        break;
    default:
        break;
    }
}

// Commits the live mode and does nothing when no change is pending, so key handlers can call it
// freely.
void ModeApply()
{
    if (!g_page.modeChangePending)
        return;
    const std::uint8_t live = SetupScreens().liveMode;
    const std::uint8_t saved = eeImage[kEeGuidanceMode];
    // Only a change of the guidance bit asks for the menu. Going from 0x30 to 0x50 changes the
    // mode but not this bit, so it makes no request and takes the else branch below.
    if ((live ^ saved) & kGuidanceOn)
        Fw().ownMenuRequest = true;
    if ((live & kGuidanceOn) && !(saved & kGuidanceOn)) {
        GuidanceOptionStart();
        EePut32(kEeGuidanceStarted, 1);
        if (Fw().ownAddress != 128) {
            for (const std::uint8_t code : {195, 103, 106, 199, 59, 188})
                CcdSubscribeAtPrimary(code);
        }
    } else {
        RunTopAreaClear();
    }
    DefinitionAbort();
    eeImage[kEeGuidanceMode] = live;
    EeMarkDirty(kEeGuidanceMode, 1);
    // The saved byte now matches the live one. The guidance state is reset last, once the new mode
    // is in the EEPROM image.
    g_page.modeChangePending = false;
    GuidanceStateReset();
}

// Clears the row area and draws the labels and frames for the current mode and define state. Pass
// true to have it open and post its own list, or false when the caller already has one open.
// Except for typed centre coordinates it draws no stored values, so callers draw those afterwards.
void ModeRows(bool ownRecord)
{
    const std::uint8_t index = LiveIndex();
    if (!RowsMode(index))
        return;
    // Kept outside the if block so that the list lives until it is posted at the end.
    std::optional<RunList> list;
    if (ownRecord) {
        list.emplace();
        CmdBegin(kSetupLayer);
    }
    CmdFillRect(0, 43, 200, 125, true);
    const TrackState& track = Track();
    const ReferenceRecord reference = CurrentReference();
    gTxtX = 1;
    if (index == kIndexStraight && track.defineState == 0) {
        Text(47, 126, 2, 1);
        Text(50, 118, 0, 1);
        Text(51, 92, 0, 1);
        Text(416, 42, 1, 1);
        Text(54, 42, 0, 77, true);
        if (!ReferenceDefined(index)) {
            for (const std::int16_t row : {133, 107, 81})
                Text(52, row, 0, -199);
        }
        FieldFrame(75, 45, 125);
    } else if (index == kIndexStraight) {
        Text(53, 126, 0, 1);
        Text(55, 84, 0, 10100);
        Text(56, 42, 0, 1);
        Text(57, 42, 0, 77, true);
        Text(54, 126, 0, 77, true);
        FieldFrame(75, 129, 125);
        FieldFrame(75, 45, 125);
    } else if (track.defineState == 0) {
        Text(467, 148, 0, 1);
        Text(460, 135, 0, 1);
        Text(461, 120, 0, 1);
        Text(462, 84, 0, 17, true);
        Text(463, 42, 0, 17, true);
        if (!ReferenceDefined(index)) {
            for (const std::int16_t row : {138, 121})
                Text(52, row, 0, -199);
        }
        FieldFrame(15, 87, 185);
        FieldFrame(15, 45, 185);
    } else if (track.defineState == 1) {
        Text(468, 84, 0, 1);
        if (track.fitTurned) {
            Text(469, 42, 0, 77, true);
            FieldFrame(75, 45, 125);
        }
    } else {
        Text(470, 126, 0, 1);
        Text(471, 84, 0, 1);
        // While a centre is being typed, a coordinate still at zero shows its prompt, and one
        // already entered shows its value with the right edge at x 188.
        if (reference.latitude == 0.0)
            Text(472, 126, 0, 77, true);
        if (reference.longitude == 0.0)
            Text(473, 84, 0, 1);
        FieldFrame(150, 45, 50);
        FieldFrame(75, 129, 125);
        FieldFrame(75, 87, 125);
        CmdTextAt("+/-", 160, 54, 12, 0);
        char text[24];
        if (reference.latitude != 0.0) {
            CentreText(reference.latitude, text, sizeof text);
            const auto width = static_cast<std::int16_t>(TxtWidth(text, 0, 14));
            CmdTextAt(text, static_cast<std::int16_t>(188 - width), 137, 14, 0);
        }
        if (reference.longitude != 0.0) {
            CentreText(reference.longitude, text, sizeof text);
            const auto width = static_cast<std::int16_t>(TxtWidth(text, 0, 14));
            CmdTextAt(text, static_cast<std::int16_t>(188 - width), 96, 14, 0);
        }
    }
    if (list)
        list->Post();
}

// Shows heading, latitude and longitude on the idle straight rows. The record's a and b serve as
// the north and east parts of the direction. ModeRows must have run first, or its fill would erase
// these texts.
void DrawLineInfo()
{
    const ReferenceRecord line = CurrentReference();
    RunList list;
    CmdBegin(kSetupLayer);
    char text[24];
    HeadingText(line.a, line.b, text, sizeof text);
    RightText(text, 136);
    CentreText(line.latitude, text, sizeof text);
    RightText(text, 110);
    CentreText(line.longitude, text, sizeof text);
    RightText(text, 84);
    list.Post();
}

void DrawCentre()
{
    const ReferenceRecord centre = CurrentReference();
    RunList list;
    CmdBegin(kSetupLayer);
    char text[24];
    CentreText(centre.latitude, text, sizeof text);
    RightText(text, 142);
    CentreText(centre.longitude, text, sizeof text);
    RightText(text, 126);
    list.Post();
}

// Either sends the reference to the other display or marks the local record for writing, never
// both. With sharing on, track 7 is sent, while track 3 stays local. The local branch copies
// nothing: it only marks 20 bytes for a circle or 24 for a line.
void ReferenceSave()
{
    TrackState& track = Track();
    const std::uint8_t number = eeImage[kEeTrackNumber];
    const bool circle = TrackCircleMode();
    if (Shared() && (circle || number == 0 || number > 5)) {
        track.sentTrack = number;
        PeerSendLine(252, number, circle ? 1 : 0);
        return;
    }
    const std::size_t offset = ReferenceOffset();
    EeMarkDirty(offset, circle ? 20 : 24);
}

// Loads and saves the finished circle, then ends the definition. The define state has to be 0
// before ModeRows runs, so that the idle rows are drawn for the centre values to land on.
void CircleComplete()
{
    GuidanceReference();
    ReferenceSave();
    TrackState& track = Track();
    track.defineState = 0;
    track.definePending = 0;
    track.circleBeingDefined = false;
    ModeRows(true);
    DrawCentre();
}

// Drops a line or circle definition in progress; calling it with none running is harmless to the
// track state, which is just cleared again.
void DefinitionAbort()
{
    TrackState& track = Track();
    const bool typing = SetupScreens().screen == 18;
    track.defineState = 0;
    // Leaving the typing screen first lets the next test see this page and redraw its rows, which
    // come out in the idle layout because the define state is already 0.
    if (typing)
        SetupScreens().screen = kStatePage;
    if (Fw().mode == 2 && SetupScreens().screen == kStatePage)
        ModeRows(true);
    track.definePending = 0;
    track.fitState = 0;
    track.fitTurned = false;
    track.lineBeingDefined = false;
    track.circleBeingDefined = false;
}
