#include "KXD4/FwSteps.hpp"

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwCmdBuf.hpp"
#include "KXD4/FwCurve.hpp"
#include "KXD4/FwFrame.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwMain.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/IO_NRV.hpp"


// The empty steps below are called where the older display's firmware called
// them; what they do there is not known beyond their names.

void SpeedValueRecompute() {}  // not built: the follow-up of a changed speed value
void GuidanceSteerRelease() {}  // not built: the curve guidance's steering release
void GuidanceSpacingRecompute() {}  // not built: the curve guidance's track spacing
void GuidanceRefreshRequest() {}  // not built: the first guidance refresh's request
void PageRefreshPost() {}  // not built: the page-refresh record
void StatusAreaFlag() {}  // not built: the status area's redraw flag
void StatusValuesRefreshRequest() {}  // not built: the status values' refresh request
void TransferTablesReset() {}  // not built: the transfer tables
void StartupRecordsPost() {}  // not built: the two start-up command records
void LangUnitsRedraw() {}  // not built: the redraw after a language command changed units
void SettingsStatusSend() {}  // not built: the status sent after a language command
void SettingsRedraw() {}  // not built: the redraw after a language command
void RunStateStatusSend() {}  // not built: the run state's status after a language command
void WakeStatusQueue() {}  // not built: the wake status message
void NodeFlagsReset() {}  // not built: the node flags reset on wake
void DisplayStatusCode(std::uint8_t) {}  // not built: the display status with a code

namespace {

constexpr std::size_t kEeAlertSetting = 496;
constexpr std::size_t kEeGuidanceOption = 504;

bool GuidanceOption() { return eeImage[kEeGuidanceOption] != 0; }

bool SteeringEngaged() { return (gSteerStatus & 0x02) != 0; }

// Item 0 of a text in its own font at the registers' place.
void TextItemDraw(std::uint16_t text)
{
    std::uint8_t item[kLangItemBytes];
    const char* string = LangGetItem(text, 0, item);
    if (string == nullptr)
        return;
    gTxtFont = item[4] != 0 ? item[4] : 12;
    CmdText80(string);
}

}  // namespace

// The guidance cycle marks each position it takes: when the marks stop
// while the machine is not known to stand, the operator is told that the
// guidance values are no longer updated.
void RefreshWatch()
{
    FwState& fw = Fw();
    if (!fw.refreshMark && fw.refreshMarkBefore && GuidanceOption() && CanIn().stopCountDown.load() == 0)
        AlarmRaise(215, 0, 0);
    fw.refreshMarkBefore = fw.refreshMark;
    fw.refreshMark = false;
}

// A steering controller that is not steering hears the guidance values once
// a second; while it steers a guidance type, the guidance cycle sends them.
void SteeringStatusFlag()
{
    if ((Fw().machineType & 0x10) != 0 && SteeringEngaged())
        return;
    Spd().steerShortDue = false;
    Spd().steerCommandDue = true;
}

// While steering a straight-line or circle type, a remote that switches off
// (1 to 0, or away from its start value 3) and stays off for the count's
// limit releases into the alert: once, with the alert setting off, alarm
// 219 asks for one and the setting becomes 2.
void RemoteStatusWatch()
{
    FwState& fw = Fw();
    const std::uint8_t type = fw.machineType;
    const bool watchedType = (type >= 48 && type <= 63) || (type >= 144 && type <= 159);
    const std::uint8_t status = CanIn().remoteStatus.load();
    const bool fromStart = CanIn().remoteReaction.exchange(false);
    const std::uint8_t seen = fw.remoteSeen;
    fw.remoteSeen = status;
    if (!watchedType || !SteeringEngaged()) {
        fw.remoteWatching = false;
        return;
    }
    if (!fw.remoteWatching) {
        if (fromStart && status == 0) {
            fw.remoteLimit = CanIn().remoteSteps.load();
        } else if (seen == 1 && status == 0) {
            fw.remoteLimit = Spd().engageWatchLimit;
        } else {
            return;
        }
        fw.remoteWatching = true;
        fw.remoteCount = 0;
        return;
    }
    if (status == 1) {
        fw.remoteWatching = false;
        return;
    }
    if (status != 0)
        return;
    if (++fw.remoteCount < fw.remoteLimit)
        return;
    fw.remoteWatching = false;
    if (eeImage[kEeAlertSetting] != 0)
        return;
    AlarmRaise(219, 0, 0);
    fw.alertSetting = 2;
    eeImage[kEeAlertSetting] = 2;
    EeMarkDirty(kEeAlertSetting, 1);
}

// Guidance set up greets the other displays, at start and when the
// operator switches it on.
void GuidanceOptionStart() { DisplayHello(); }

// After a wake-up the speeds heard before the sleep are history.
void MachineValuesClear()
{
    SpeedState& speed = Spd();
    speed.ccdWheelSpeed = 0;
    speed.ccdGroundSpeed = 0;
    speed.isoGroundSpeed = 0;
    speed.isoWheelSpeed = 0;
    speed.ownWheelSpeed = 0;
    speed.navigationSpeed = 0;
    speed.groundSpeed = 0;
    speed.speedType = 0;
    speed.speedSources = 0;
    speed.speedFresh = 0;
    CanIn().wheelSpeed = 0;
    CanIn().groundSpeed = 0;
    CanIn().speedReceived = 0;
}

// A secondary display names itself in the bottom row until the run page
// comes.
void StartupTextDraw(std::uint16_t text)
{
    RunList list;
    CmdBegin(12);
    gTxtRow = 0;
    gTxtVAlign = 1;
    gTxtX = 10100;
    gTxtInverse = 0;
    TextItemDraw(text);
    list.Post();
}
