/*
 * Receives scan codes from input modules on the bus, turns them into terminal key events, and
 * keeps track of which module is listened to. Frames enter through VTCanReceiveExternalInput,
 * which hands them to a broadcast or directed handler; both end in Translate and CarryOut, which
 * post the keys. The handlers record who was heard in one shared UIMState. UIMTick works on that
 * state to detect silence, to restore the stored module and to ask the operator, while the
 * UIMSelectModule and UIMSetMode calls change the choice. The operator question and the loss
 * message are flags that a caller collects with the UIMTake functions.
 */
#include <algorithm>
#include <array>
#include <iterator>
#include <mutex>
#include <utility>

#include "Cabshell/KeyMonitor.hpp"
#include "CANController/CANFrame.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanHandlers.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTInputEvents.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTMetrics.hpp"

// The external input module: a keypad or keyboard node that sends set 2 scan
// codes, broadcast or directed to the terminal. Several may be on the buses;
// the terminal listens to the one the operator chose (kept across restarts by
// its NAME and bus), or, when only one is heard, to that one.

namespace {

constexpr std::uint32_t kBroadcastPgn = 0xFFFA;
constexpr std::uint32_t kDirectedPgn = 0xEF00;
constexpr std::uint8_t kProprietaryB = 0x02;
constexpr std::uint8_t kKeyData = 0x21;
constexpr std::uint8_t kSelectionNotice = 0x22;
constexpr std::uint8_t kPointerData = 0x2C;
constexpr std::uint8_t kDirectedA = 0xF2;
constexpr std::uint8_t kDirectedKeyData = 0x27;
constexpr std::uint8_t kNoticePriority = 6;
constexpr std::uint16_t kNoSequence = 0xFFFF;  // no sender and sequence number make it

// The bus setting doubles as the mode: 0 or 1 names the bus of a chosen module, 2 and above mean
// automatic, and 255 means off. As 255 is also above 2, code that branches on the value has to
// test for off first.
constexpr std::int32_t kBusOff = 255;
constexpr std::int32_t kBusAutomatic = 2;

// One row of a scan-code table.
struct ScanRow {
    std::uint8_t scanCode;
    std::uint8_t keyCode;
    std::uint8_t parameter;
    bool reportsRelease;  // the key's release is reported as VT_KEY_RELEASED
    bool anyModule;       // taken from every module, selected or not
};

constexpr bool R = true;
constexpr bool N = false;

// Rows sorted by scan code. Character keys carry their character as the
// parameter and key code 0: they are counted but never posted.
constexpr ScanRow kDefaultTable[] = {
    {0x01, 15, 0, R, N}, {0x03, 11, 0, R, N},  {0x04, 9, 0, R, N},    {0x05, 7, 0, R, N},
    {0x06, 8, 0, R, N},  {0x07, 18, 0, R, N},  {0x09, 16, 0, R, N},   {0x0A, 14, 0, R, N},
    {0x0B, 12, 0, R, N}, {0x0C, 10, 0, R, N},  {0x0E, 0, '`', N, N},  {0x15, 0, 'q', N, N},
    {0x16, 0, '1', N, N}, {0x1A, 0, 'z', N, N}, {0x1B, 0, 's', N, N},  {0x1C, 0, 'a', N, N},
    {0x1D, 0, 'w', N, N}, {0x1E, 0, '2', N, N}, {0x21, 0, 'c', N, N},  {0x22, 0, 'x', N, N},
    {0x23, 0, 'd', N, N}, {0x24, 0, 'e', N, N}, {0x25, 0, '4', N, N},  {0x26, 0, '3', N, N},
    {0x29, 0, ' ', N, N}, {0x2A, 0, 'v', N, N}, {0x2B, 0, 'f', N, N},  {0x2C, 0, 't', N, N},
    {0x2D, 0, 'r', N, N}, {0x2E, 0, '5', N, N}, {0x31, 0, 'n', N, N},  {0x32, 0, 'b', N, N},
    {0x33, 0, 'h', N, N}, {0x34, 0, 'g', N, N}, {0x35, 0, 'y', N, N},  {0x36, 0, '6', N, N},
    {0x3A, 0, 'm', N, N}, {0x3B, 0, 'j', N, N}, {0x3C, 0, 'u', N, N},  {0x3D, 0, '7', N, N},
    {0x3E, 0, '8', N, N}, {0x41, 0, ',', N, N}, {0x42, 0, 'k', N, N},  {0x43, 0, 'i', N, N},
    {0x44, 0, 'o', N, N}, {0x45, 0, '0', N, N}, {0x46, 0, '9', N, N},  {0x49, 0, '.', N, N},
    {0x4A, 0, '/', N, N}, {0x4B, 0, 'l', N, N}, {0x4C, 0, ';', N, N},  {0x4D, 0, 'p', N, N},
    {0x4E, 0, '-', N, N}, {0x52, 0, '\'', N, N}, {0x54, 0, '[', N, N}, {0x55, 0, '=', N, N},
    {0x5A, 4, 0, R, N},  {0x5B, 0, ']', N, N},  {0x5D, 0, '\\', N, N}, {0x66, 0, '\b', N, N},
    {0x76, 3, 0, R, N},  {0x78, 17, 0, R, N},  {0x83, 13, 0, R, N},
};

// Holds character rows only, so a shifted function key such as 0x5A finds no row here and is
// dropped.
constexpr ScanRow kShiftTable[] = {
    {0x0E, 0, '~', N, N}, {0x15, 0, 'Q', N, N}, {0x16, 0, '!', N, N}, {0x1A, 0, 'Z', N, N},
    {0x1B, 0, 'S', N, N}, {0x1C, 0, 'A', N, N}, {0x1D, 0, 'W', N, N}, {0x1E, 0, '@', N, N},
    {0x21, 0, 'C', N, N}, {0x22, 0, 'X', N, N}, {0x23, 0, 'D', N, N}, {0x24, 0, 'E', N, N},
    {0x25, 0, '$', N, N}, {0x26, 0, '#', N, N}, {0x29, 0, ' ', N, N}, {0x2A, 0, 'V', N, N},
    {0x2B, 0, 'F', N, N}, {0x2C, 0, 'T', N, N}, {0x2D, 0, 'R', N, N}, {0x2E, 0, '%', N, N},
    {0x31, 0, 'N', N, N}, {0x32, 0, 'B', N, N}, {0x33, 0, 'H', N, N}, {0x34, 0, 'G', N, N},
    {0x35, 0, 'Y', N, N}, {0x36, 0, '^', N, N}, {0x3A, 0, 'M', N, N}, {0x3B, 0, 'J', N, N},
    {0x3C, 0, 'U', N, N}, {0x3D, 0, '&', N, N}, {0x3E, 0, '*', N, N}, {0x41, 0, '<', N, N},
    {0x42, 0, 'K', N, N}, {0x43, 0, 'I', N, N}, {0x44, 0, 'O', N, N}, {0x45, 0, ')', N, N},
    {0x46, 0, '(', N, N}, {0x49, 0, '>', N, N}, {0x4A, 0, '?', N, N}, {0x4B, 0, 'L', N, N},
    {0x4C, 0, ':', N, N}, {0x4D, 0, 'P', N, N}, {0x4E, 0, '_', N, N}, {0x52, 0, '"', N, N},
    {0x54, 0, '{', N, N}, {0x55, 0, '+', N, N}, {0x5B, 0, '}', N, N}, {0x5D, 0, '|', N, N},
    {0x66, 0, '\b', N, N},
};

// Rows reached through the 0xE0 prefix. Print screen is the one row taken from a module that is
// not selected, and the arrows and print screen report no release.
constexpr ScanRow kExtendedTable[] = {
    {0x1F, VT_KEY_SYSTEM, 0, R, N}, {0x5A, VT_KEY_ENTER, 13, R, N}, {0x6B, VT_KEY_LEFT, 0, N, N},
    {0x6C, VT_KEY_HOME, 0, R, N},   {0x74, VT_KEY_RIGHT, 0, N, N},  {0x7C, VT_KEY_PRINT_SCREEN, 0, N, R},
};

constexpr ScanRow kAltTable[] = {
    {0x04, 21, 0, R, N},
    {0x05, 19, 0, R, N},
    {0x06, 20, 0, R, N},
};

struct ScanTable {
    const ScanRow* rows;
    std::size_t count;
};

// Takes the row count from the array type, so a table can grow without a separate count to
// maintain. Inside this template N is the count and hides the boolean N used in the rows.
template <std::size_t N>
constexpr ScanTable TableOf(const ScanRow (&rows)[N])
{
    return {rows, N};
}

// Equal neighbours fail as well as descending ones, so a duplicated scan code stops the build.
// Find depends on this order for its binary search.
constexpr bool Sorted(ScanTable table)
{
    for (std::size_t i = 1; i < table.count; ++i)
        if (table.rows[i - 1].scanCode >= table.rows[i].scanCode)
            return false;
    return true;
}
static_assert(Sorted(TableOf(kDefaultTable)) && Sorted(TableOf(kShiftTable)) && Sorted(TableOf(kExtendedTable)) &&
              Sorted(TableOf(kAltTable)));

const ScanRow* Find(ScanTable table, std::uint8_t scanCode)
{
    const ScanRow* end = table.rows + table.count;
    // lower_bound yields the first row that is not below the code, which may be a different code:
    // looking for 0x02 in the default table lands on 0x03. Hence the equality test before the row
    // is returned.
    const ScanRow* row = std::lower_bound(table.rows, end, scanCode,
                                          [](const ScanRow& r, std::uint8_t code) { return r.scanCode < code; });
    return row != end && row->scanCode == scanCode ? row : nullptr;
}

// The UIM state. The receive handlers, the tick and the settings pages run on
// different threads; the list, the selection and the key source change
// together under the lock. Nothing is sent, stored or posted while it is held.
struct UIMState {
    std::mutex lock;
    // Only the first moduleCount entries are valid. They are node handles below UIM_NO_MODULE,
    // without duplicates, in the order in which the modules were first heard.
    std::array<std::uint8_t, UIM_MAX_MODULES> modules{};
    std::uint32_t moduleCount = 0;
    std::uint8_t selected = UIM_NO_MODULE;
    // Sender of the last broadcast key data from which a key was taken; it need not be the
    // selected module, because print screen is accepted from others too.
    std::uint8_t keySource = UIM_NO_MODULE;
    // Broadcast and directed data keep separate keys, so a message of one kind does not make one
    // of the other kind look like a repeat.
    std::uint16_t lastBroadcast = kNoSequence;
    std::uint16_t lastDirected = kNoSequence;
    bool alive = false;
    std::uint32_t aliveTime = 0;
    // Set from the start, so that the stored choice is looked for once the
    // start-up listening is over.
    bool reevaluate = true;
    // 0 means listening has not begun, 1 listening, 2 listening is over and a module may be
    // chosen.
    std::uint32_t phase = 0;
    std::uint32_t phaseStart = 0;
    // 0 means the operator has not been considered yet, 1 that an extra listening round was
    // started, 2 that the question was raised. It stays at 2 until the selection is forgotten or
    // the state is reset, so the question is not repeated.
    std::uint32_t prompting = 0;
    bool chooseRequest = false;
    bool lostNotice = false;
    std::uint32_t previousPower = 0;

    bool IsListed(std::uint8_t handle) const
    {
        return std::find(modules.begin(), modules.begin() + moduleCount, handle) != modules.begin() + moduleCount;
    }
    // Tells whether silence means a loss. With two modules listed and none selected there is no
    // particular module to miss, so the answer is false; with a single listed module it is true
    // even without a selection.
    bool SelectedCountsAlive(std::int32_t bus) const
    {
        return bus != kBusOff && alive && !(moduleCount > 1 && selected == UIM_NO_MODULE);
    }
    // The caller must hold the lock. The module list is kept, and prompting returns to 0 so that
    // the operator can be asked again if several modules are listed.
    void ForgetSelection(std::uint32_t now)
    {
        selected = UIM_NO_MODULE;
        keySource = UIM_NO_MODULE;
        prompting = 0;
        reevaluate = true;
        aliveTime = now;
    }
};

UIMState& State()
{
    static UIMState state;
    return state;
}

std::uint32_t Now() { return TimerServiceGetTimestamp(); }

std::uint8_t ReceivingBus(const CANFrame& frame) { return ISOGetNodeBus(frame.bus); }

// Prefers the node that now owns the source address on the receiving bus, and falls back to the
// index carried in the frame when the address is not known.
std::uint8_t SenderOf(const CANFrame& frame)
{
    const std::uint8_t handle = ISOFindNodeByAddress(frame.sourceAddress, ReceivingBus(frame), 0);
    return handle != ISO_NO_NODE ? handle : frame.senderIndex;
}

bool IsOwnNode(std::uint8_t handle)
{
    // An unknown sender is ruled out first, since a terminal handle may itself be ISO_NO_NODE and
    // would then compare equal to it.
    return handle != ISO_NO_NODE && (handle == VTCanGetImplementHandle() || handle == VTCanGetVehicleHandle());
}

// Combines the sender with the three-bit sequence number in the top of the count byte. Sender 5
// with count byte 0x61 gives 0x0503; the repeat count in the low five bits is left out. The
// largest result is 0xFF07, so kNoSequence cannot occur.
std::uint16_t SequenceKey(std::uint8_t sender, std::uint8_t countByte)
{
    return static_cast<std::uint16_t>(sender << 8 | countByte >> 5);
}

// One key of the module, carried out as many times as it repeats.
void CarryOut(std::uint32_t keyCode, std::uint8_t parameter, std::uint32_t repeat,
              const CANFrame& frame)
{
    for (std::uint32_t i = 0; i < repeat; ++i) {
        // Print screen carries the sender's bus and address with it, and does not pass through
        // KeyMonitorEvent as the other keys do.
        if (keyCode == VT_KEY_PRINT_SCREEN) {
            VTPostKeyEventFor(VT_KEY_PRINT_SCREEN, ReceivingBus(frame), frame.sourceAddress);
            continue;
        }
        if (keyCode == 0)
            continue;  // a character: nothing on this terminal takes text from the module
        const std::uint32_t code = KeyMonitorEvent(keyCode);
        // A key that only wakes a dimmed display is swallowed by the screen
        // manager, under the terminal's lock.
        if (code == 0)
            continue;
        VTPostKeyEvent(code, parameter);
    }
}

// Walks the scan codes of key data; true when at least one key was taken.
bool Translate(const std::uint8_t* data, std::uint32_t length, bool accepted, const CANFrame& frame)
{
    // The caller guarantees at least three bytes. The low five bits say how often the first key
    // taken repeats; zero means the message carries no key at all.
    std::uint32_t repeat = data[2] & 0x1F;
    if (repeat == 0)
        return false;
    const ScanTable defaultTable = TableOf(kDefaultTable);
    ScanTable table = defaultTable;
    bool release = false;
    bool emitted = false;
    // Prefix bytes only set state for the next real scan code. E0 F0 5A, for instance, selects the
    // extended table, marks a release, and then reports VT_KEY_RELEASED for the extended enter
    // key. A later table prefix replaces an earlier one.
    for (std::uint32_t i = 3; i < length; ++i) {
        const std::uint8_t byte = data[i];
        switch (byte) {
        case 0x12:  // left shift
        case 0x59:  // right shift
            table = TableOf(kShiftTable);
            continue;
        case 0x11:
            table = TableOf(kAltTable);
            continue;
        case 0xE0:
            table = TableOf(kExtendedTable);
            continue;
        case 0xF0:
            release = true;
            continue;
        default:
            break;
        }
        const ScanRow* row = Find(table, byte);
        const bool wasRelease = release;
        // Prefixes are used up before the row is checked, so an unknown code cannot pass its table
        // or release mark on to the code after it.
        table = defaultTable;
        release = false;
        if (row == nullptr)
            continue;
        std::uint32_t keyCode = row->keyCode;
        std::uint8_t parameter = row->parameter;
        // A release is reported without saying which key went up, and only for rows that ask for
        // it; the release of a character is dropped here.
        if (wasRelease) {
            if ((row->keyCode == 0 && row->parameter == 0) || !row->reportsRelease)
                continue;
            keyCode = VT_KEY_RELEASED;
            parameter = 0;
        }
        if ((keyCode == 0 && parameter == 0) || !(accepted || row->anyModule))
            continue;
        // Counts as taken even if CarryOut posts nothing, as with a character, so typing text
        // still makes the sender the key source.
        emitted = true;
        CarryOut(keyCode, parameter, repeat, frame);
        // The repeat count belongs to the first key taken. With a count of 3 and the codes 5A 76,
        // key 4 is carried out three times and key 3 once.
        repeat = 1;
    }
    return emitted;
}

void OnBroadcastKeys(const std::uint8_t* data, std::uint32_t length, const CANFrame& frame)
{
    UIMState& s = State();
    const std::uint8_t sender = SenderOf(frame);
    const std::int32_t bus = VTMetricsGetUIMBus();
    bool accepted = false;
    bool fresh = false;
    {
        std::lock_guard guard(s.lock);
        // A new sender is listed before acceptance is decided. The first module heard is therefore
        // accepted at once, but when a second one appears the count is already 2 and neither is
        // accepted until one is selected. A full list takes no more senders.
        if (sender < UIM_NO_MODULE && !s.IsListed(sender) && s.moduleCount < UIM_MAX_MODULES) {
            s.modules[s.moduleCount++] = sender;
            s.reevaluate = true;
        }
        accepted = bus != kBusOff && (s.moduleCount <= 1 || sender == s.selected);
        if (accepted) {
            // Any accepted key message proves that the module is there, including a repeated one
            // and one without keys, so this comes before the freshness test.
            s.alive = true;
            s.aliveTime = Now();
        }
        const std::uint16_t key = SequenceKey(sender, data[2]);
        // Only the latest message is remembered: the same sender and sequence number twice in a
        // row is a copy and is not translated again.
        fresh = key != s.lastBroadcast;
        s.lastBroadcast = key;
    }
    TheVT().RequestInputFocus();
    // Runs without the lock because translating posts key events. The lock is taken again
    // afterwards to record the source.
    if (!fresh || !Translate(data, length, accepted, frame))
        return;
    std::lock_guard guard(s.lock);
    if (sender != s.keySource) {
        s.keySource = sender;
        s.reevaluate = true;
    }
}

// Another terminal announces the module it listens to; when it is ours, that
// terminal has taken it over and this one goes back to choosing by itself.
void OnSelectionNotice(const std::uint8_t* data, const CANFrame& frame)
{
    // This terminal's own announcement must not make it give up the module it has just selected.
    if (IsOwnNode(SenderOf(frame)))
        return;
    const std::uint8_t announced = ISOFindNodeByAddress(data[3], ReceivingBus(frame), 0);
    if (announced == ISO_NO_NODE || VTMetricsGetUIMBus() == kBusOff)
        return;
    UIMState& s = State();
    {
        std::lock_guard guard(s.lock);
        if (s.selected != announced)
            return;
        s.ForgetSelection(Now());
    }
    // Written after the lock is released. In automatic mode the tick no longer looks for the
    // stored NAME, so it does not select the same module again.
    VTMetricsSetUIMBus(kBusAutomatic, true);
}

// Only test rigs send pointer data; any node could, so each one is logged.
void OnPointerData(const std::uint8_t* data, std::uint32_t length, const CANFrame& frame)
{
    if (!VT::IsAutomatedTestMode() || length < 8)
        return;
    DebugPrintf("VT: UIM pointer data from address 0x%02x on bus %u\n", frame.sourceAddress, ReceivingBus(frame));
    // Coordinates arrive low byte first: 0x2C followed by 0x01 is 300. Values of data[3] other
    // than 0 and 2 are logged but post nothing.
    const std::uint16_t x = static_cast<std::uint16_t>(data[4] | data[5] << 8);
    const std::uint16_t y = static_cast<std::uint16_t>(data[6] | data[7] << 8);
    if (data[3] == 0)
        VTPostPointerEvent(0xFF, x, y);
    else if (data[3] == 2)
        VTPostPointerEvent(1, x, y);
}

void OnBroadcast(const std::uint8_t* data, std::uint32_t length, const CANFrame& frame)
{
    if (data[0] != kProprietaryB)
        return;
    // Key data and selection notices depend on the setting for global messages; pointer data does
    // not. Each case checks the length its handler reads, beyond the two bytes already guaranteed
    // by the caller.
    switch (data[1]) {
    case kKeyData:
        if (VTMetricsGetUIMAcceptGlobalMessages() != 0 && length >= 3)
            OnBroadcastKeys(data, length, frame);
        break;
    case kSelectionNotice:
        if (VTMetricsGetUIMAcceptGlobalMessages() != 0 && length >= 4)
            OnSelectionNotice(data, frame);
        break;
    case kPointerData:
        OnPointerData(data, length, frame);
        break;
    default:
        break;
    }
}

// Data addressed to a single node is translated whichever module is selected. It does not enter
// the sender in the list, refresh the alive time or change the key source.
void OnDirected(const std::uint8_t* data, std::uint32_t length, const CANFrame& frame)
{
    if (length < 3 || data[0] != kDirectedA || data[1] != kDirectedKeyData || frame.pduSpecific == ISO_GLOBAL_ADDRESS)
        return;
    TheVT().RequestInputFocus();
    UIMState& s = State();
    {
        std::lock_guard guard(s.lock);
        const std::uint16_t key = SequenceKey(SenderOf(frame), data[2]);
        if (key == s.lastDirected)
            return;
        s.lastDirected = key;
    }
    Translate(data, length, true, frame);
}

// Puts the NAME together again from the nine settings that StoreModuleName writes; the two
// functions must cover the same fields.
ISO_NAME StoredName()
{
    ISO_NAME name;
    ISOBuildNAME(VTMetricsGetUIMSelfConfigurable(), VTMetricsGetUIMIndustryGroup(),
                 VTMetricsGetUIMVehicleSystemInstance(), VTMetricsGetUIMVehicleSystem(), VTMetricsGetUIMFunction(),
                 VTMetricsGetUIMFunctionInstance(), VTMetricsGetUIMEcuInstance(), VTMetricsGetUIMManufacturerCode(),
                 VTMetricsGetUIMIdentityNumber(), &name);
    return name;
}

std::uint8_t FindStoredModule(std::int32_t bus)
{
    const ISO_NAME name = StoredName();
    // A mask with all 64 bits set, so that the whole NAME takes part in the search and not just
    // some of its fields.
    const ISO_NAME everyField = ISONameFromU64(~std::uint64_t{0});
    const std::uint8_t handle = ISOFindNodeByNAME(&name, &everyField, static_cast<std::uint8_t>(bus), 0);
    return handle < UIM_NO_MODULE ? handle : UIM_NO_MODULE;
}

void StoreModuleName(std::uint8_t handle)
{
    ISO_NAME name;
    // When the NAME cannot be read, the settings stay as they were instead of being partly
    // overwritten.
    if (ISOGetNodeNAME(handle, &name) != 0)
        return;
    const ISONameFields f = ISODecodeNAME(name);
    VTMetricsSetUIMSelfConfigurable(static_cast<std::int32_t>(f.selfConfigurable), true);
    VTMetricsSetUIMIndustryGroup(static_cast<std::int32_t>(f.industryGroup), true);
    VTMetricsSetUIMVehicleSystemInstance(static_cast<std::int32_t>(f.vehicleSystemInstance), true);
    VTMetricsSetUIMVehicleSystem(static_cast<std::int32_t>(f.vehicleSystem), true);
    VTMetricsSetUIMFunction(static_cast<std::int32_t>(f.function), true);
    VTMetricsSetUIMFunctionInstance(static_cast<std::int32_t>(f.functionInstance), true);
    VTMetricsSetUIMEcuInstance(static_cast<std::int32_t>(f.ecuInstance), true);
    VTMetricsSetUIMManufacturerCode(static_cast<std::int32_t>(f.manufacturerCode), true);
    VTMetricsSetUIMIdentityNumber(static_cast<std::int32_t>(f.identityNumber), true);
}

void SendSelectionNotice(std::uint8_t module, std::uint8_t bus)
{
    const std::uint8_t vehicle = VTCanGetVehicleHandle();
    // The vehicle node sends the notice if it is on the module's bus; otherwise the implement node
    // does. Without either, nothing is sent.
    const std::uint8_t node =
        vehicle != ISO_NO_NODE && ISOGetNodeBus(vehicle) == bus ? vehicle : VTCanGetImplementHandle();
    if (node == ISO_NO_NODE)
        return;
    // The module's address sits in byte 3, where OnSelectionNotice reads it; the unused bytes are
    // filled with 0xFF.
    const std::uint8_t notice[8] = {kProprietaryB, kSelectionNotice, 0xFF, ISOGetNodeAddress(module),
                                    0xFF,          0xFF,             0xFF, 0xFF};
    ISOSendPGN(kNoticePriority, kBroadcastPgn, ISO_GLOBAL_ADDRESS, notice, sizeof notice, node);
}

}  // namespace

void VTCanReceiveExternalInput(const std::uint8_t* data, const CANFrame* frame)
{
    // The handlers read the first two bytes without a check of their own, so shorter frames end
    // here.
    if (data == nullptr || frame == nullptr || frame->dataLength < 2)
        return;
    if (frame->pgn == kBroadcastPgn)
        OnBroadcast(data, frame->dataLength, *frame);
    else if ((frame->pgn & 0xFF00) == kDirectedPgn)
        OnDirected(data, frame->dataLength, *frame);
}

void UIMTick(std::uint32_t powerState)
{
    UIMState& s = State();
    const std::int32_t bus = VTMetricsGetUIMBus();
    // Looked up before the lock: the node table has a lock of its own.
    const std::uint8_t stored = bus == 0 || bus == 1 ? FindStoredModule(bus) : UIM_NO_MODULE;
    const std::uint32_t now = Now();
    std::lock_guard guard(s.lock);
    const std::uint32_t previous = s.previousPower;
    s.previousPower = powerState;
    // Any power state but 0 stops the work here, so neither the silence check nor the listening
    // time moves on until the terminal is back in state 0.
    if (powerState != 0)
        return;
    // Time asleep does not count as silence.
    if (previous != 0 && s.SelectedCountsAlive(bus))
        s.aliveTime = now;
    if (s.SelectedCountsAlive(bus) && now - s.aliveTime > UIM_ALIVE_TIMEOUT_MS) {
        // Clearing alive makes the notice appear once per loss, until a module is heard or
        // selected again. The list is emptied so that modules have to be heard anew, but the
        // selection itself is kept.
        s.alive = false;
        s.lostNotice = true;
        s.moduleCount = 0;
    }
    if (s.phase == 0) {
        s.phaseStart = now;
        s.phase = 1;
    } else if (s.phase == 1 && now - s.phaseStart >= UIM_LISTEN_MS) {
        s.phase = 2;
    }
    // Choosing waits until listening is over and then runs only after something has changed, such
    // as a new module or a new key source.
    if (s.phase != 2 || !s.reevaluate)
        return;
    s.reevaluate = false;
    if (bus == kBusOff)
        return;
    if (bus >= kBusAutomatic) {
        if (s.selected != UIM_NO_MODULE)
            return;
    } else {
        // The stored module comes from the node table, so it can be selected before it has sent
        // any key. A selection already made is not replaced.
        if (s.selected == UIM_NO_MODULE)
            s.selected = stored;
        if (s.selected != UIM_NO_MODULE) {
            s.alive = true;
            s.aliveTime = now;
            return;
        }
    }
    // With one module or none there is nothing to ask: OnBroadcastKeys accepts a lone module
    // without a selection.
    if (s.moduleCount <= 1)
        return;
    // Asking takes two passes. The first restarts the listening phase and sets reevaluate again;
    // once UIM_LISTEN_MS has gone by, the second finds prompting at 1 and raises the request.
    if (s.prompting == 0) {
        // Another round of listening before the operator is asked.
        s.phase = 1;
        s.phaseStart = now;
        s.reevaluate = true;
        s.prompting = 1;
    } else if (s.prompting == 1) {
        s.chooseRequest = true;
        s.prompting = 2;
    }
}

void UIMSelectModule(std::uint32_t listIndex)
{
    UIMState& s = State();
    std::uint8_t module = UIM_NO_MODULE;
    {
        std::lock_guard guard(s.lock);
        if (listIndex >= s.moduleCount)
            return;
        // The handle is copied out so that the node lookups and the settings below run without the
        // lock, even if the list changes meanwhile.
        module = s.modules[listIndex];
    }
    const std::uint8_t bus = ISOGetNodeBus(module);
    // A bus number above 1 could not be stored, because the setting uses 2 and above for its
    // modes.
    if (bus > 1)
        return;
    // Stored before the bus setting becomes 0 or 1, since those values make the tick search for
    // this NAME.
    StoreModuleName(module);
    {
        std::lock_guard guard(s.lock);
        s.selected = module;
        s.alive = true;
        s.aliveTime = Now();
        s.reevaluate = true;
    }
    // The selection is already in place here, so a tick that sees the new bus keeps it and does
    // not search for another module.
    VTMetricsSetUIMBus(bus, true);
    SendSelectionNotice(module, bus);
}

// Switching to automatic forgets the selection, and switching off clears it unless the input was
// already off. Choosing a listed module replaces the selection only if UIMSelectModule accepts the
// index and the bus.
void UIMSetMode(std::uint32_t mode, std::uint32_t listIndex)
{
    UIMState& s = State();
    const bool wasOff = VTMetricsGetUIMBus() == kBusOff;
    {
        // This scope must end before UIMSelectModule is called, because that function takes the
        // same non-recursive mutex.
        std::lock_guard guard(s.lock);
        s.keySource = UIM_NO_MODULE;
        if (mode == UIM_MODE_AUTOMATIC)
            s.ForgetSelection(Now());
        else if (mode == UIM_MODE_OFF && !wasOff)
            s.selected = UIM_NO_MODULE;
    }
    if (mode == UIM_MODE_AUTOMATIC)
        VTMetricsSetUIMBus(kBusAutomatic, true);
    else if (mode == UIM_MODE_OFF && !wasOff)
        VTMetricsSetUIMBus(kBusOff, true);
    else if (mode == UIM_MODE_LISTED)
        UIMSelectModule(listIndex);
}

// An index past the end yields UIM_NO_MODULE. Callers need that, since the list may have been
// emptied after they asked for its length.
std::uint8_t UIMGetListedModule(std::uint32_t index)
{
    UIMState& s = State();
    std::lock_guard guard(s.lock);
    return index < s.moduleCount ? s.modules[index] : UIM_NO_MODULE;
}

std::uint32_t UIMGetListedModuleCount()
{
    UIMState& s = State();
    std::lock_guard guard(s.lock);
    return s.moduleCount;
}

std::uint8_t UIMGetSelectedModule()
{
    UIMState& s = State();
    std::lock_guard guard(s.lock);
    return s.selected;
}

// Directed key data does not change this value.
std::uint8_t UIMGetLastKeySource()
{
    UIMState& s = State();
    std::lock_guard guard(s.lock);
    return s.keySource;
}

// Reads and clears the flag under one lock, so each request reaches a single caller.
bool UIMTakeChooseRequest()
{
    UIMState& s = State();
    std::lock_guard guard(s.lock);
    return std::exchange(s.chooseRequest, false);
}

bool UIMTakeLostNotice()
{
    UIMState& s = State();
    std::lock_guard guard(s.lock);
    return std::exchange(s.lostNotice, false);
}

// Starts listening from the beginning but leaves the stored NAME and bus setting alone, so a
// stored module can be selected again when the listening time is over.
void UIMReset()
{
    UIMState& s = State();
    std::lock_guard guard(s.lock);
    s.selected = UIM_NO_MODULE;
    s.moduleCount = 0;
    s.keySource = UIM_NO_MODULE;
    s.phase = 0;
    s.prompting = 0;
    s.reevaluate = true;
    // What was heard before belongs to the forgotten list: a module's next
    // key data is new even with the sequence number it last sent, nothing is
    // alive to fall silent, and the notices about the old list are stale.
    s.alive = false;
    s.lastBroadcast = kNoSequence;
    s.lastDirected = kNoSequence;
    s.chooseRequest = false;
    s.lostNotice = false;
}
