#include "PlatformVT/VTResponseMaker.hpp"

#include <array>
#include <atomic>
#include <initializer_list>

#include "ISO11783/ISOStack.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MemoryStatus.hpp"
#include "TimerService/TimerService.hpp"
#include "VTCommon/VTCanNodeIdentity.hpp"
#include "VTCommon/VTMetrics.hpp"

namespace {

constexpr std::uint32_t kSources = 256;
constexpr std::uint64_t kMemoryReserve = 0x800000;  // 8 MiB kept free beyond 5 x the request
constexpr std::uint8_t kAttributeNoResponse = 0xD3;

std::array<std::atomic<std::uint32_t>, kSources> g_maintenance{};
std::atomic<bool> g_firstCheckDone{false};

bool SystemAvailableMemory(std::uint64_t* available)
{
    std::uint64_t total = 0;
    return OSGetPhysicalMemory(&total, available);
}
std::atomic<VTAvailableMemoryProc> g_memoryProc{&SystemAvailableMemory};

// One response bit: set when any of the internal error bits is.
struct Bit {
    std::uint8_t responseBit;
    std::uint32_t errorMask;
};

std::uint8_t ErrorByte(std::uint32_t errors, std::initializer_list<Bit> bits)
{
    std::uint8_t value = 0;
    for (const Bit& bit : bits)
        if ((errors & bit.errorMask) != 0)
            value = static_cast<std::uint8_t>(value | (1u << bit.responseBit));
    return value;
}

void Fill(VTMessage& message, std::uint32_t first, std::uint32_t last)
{
    for (std::uint32_t pos = first; pos <= last; ++pos)
        message.SetUCHAR(pos, 0xFF);
}

constexpr std::uint32_t B(unsigned bit) { return 1u << bit; }

// Sources that may use the terminal's proprietary extensions: its own pools
// (beyond the node table) and nodes of the display's maker.
bool IsProprietarySource(std::uint32_t source)
{
    return source >= ISO_NODE_TABLE_SIZE || VTCanIsMakerNode(source);
}

void MakeGetMemory(VTMessage& message)
{
    const std::uint64_t requested = message.GetULONG(2);
    std::uint64_t available = VTAvailableMemory();
    // The terminal's memory status is a 32-bit figure: a host with more
    // memory than the display could ever have must not accept a pool the
    // display would refuse.
    if (available > 0xFFFFFFFFull)
        available = 0xFFFFFFFFull;
    const bool notEnough = 5 * requested + kMemoryReserve > available;
    message.SetUCHAR(1, IsProprietarySource(message.GetSource()) ? 0x33 : 0x03);
    message.SetUCHAR(2, notEnough ? 1 : 0);
    Fill(message, 3, 7);
}

} // namespace

std::uint64_t VTAvailableMemory()
{
    std::uint64_t available = 0;
    const VTAvailableMemoryProc proc = g_memoryProc.load();
    if (proc == nullptr || !proc(&available))
        return 0;
    return available;
}

VTResponseMaker& TheVTResponseMaker()
{
    static VTResponseMaker maker;
    return maker;
}

void VTResponseMakerSetMemoryProc(VTAvailableMemoryProc proc)
{
    g_memoryProc = proc != nullptr ? proc : &SystemAvailableMemory;
}

void VTResponseMakerResetForTest()
{
    for (auto& entry : g_maintenance)
        entry = 0;
    g_firstCheckDone = false;
}

int VTResponseMaker::MakeResponse(VTMessage* message, std::uint32_t e)
{
    if (message == nullptr)
        return 1;
    VTMessage& m = *message;
    const std::uint8_t code = m.GetCommand();
    // Every response is eight bytes; a shorter request is padded, never read
    // or written past its end.
    if (m.GetMessageLength() < 8) {
        const std::uint8_t pad[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        m.WriteBytes(m.GetMessageLength(), pad, 8 - m.GetMessageLength());
    }
    switch (code) {
    case 0x12: {  // End of Object Pool
        m.SetUCHAR(1, ErrorByte(e, {{0, ~0u}, {1, B(1)}, {4, B(0) | B(2)}}));
        if (e == 0)
            Fill(m, 2, 5);
        m.SetUCHAR(6, e != 0 ? 0x0F : 0x00);
        m.SetUCHAR(7, 0xFF);
        break;
    }
    case 0x61:
        m.SetMessageLength(8);
        m.SetUCHAR(1, ErrorByte(e, {{0, B(5)}, {1, B(6)}, {4, B(0)}}));
        Fill(m, 4, 7);
        break;
    case 0x65:
        for (std::uint32_t i = 0; i < 4; ++i)
            if ((e & B(24 + i)) == 0)
                m.SetUCHAR(4 + i, 0xFF);
        break;
    case 0x92:  // ESC
        Fill(m, 4, 7);
        m.SetUCHAR(3, ErrorByte(e, {{0, B(7)}, {4, B(0)}}));
        break;
    case 0xA0:  // Hide/Show Object
        Fill(m, 4, 7);
        m.SetUCHAR(4, ErrorByte(e, {{0, B(4)}, {1, B(5)}, {2, B(6)}, {4, B(0)}}));
        break;
    case 0xA1:  // Enable/Disable Object
        Fill(m, 4, 7);
        m.SetUCHAR(4, ErrorByte(e, {{1, B(5)}, {2, B(6)}, {3, B(7)}, {4, B(0)}}));
        break;
    case 0xA2: {  // Select Input Object
        Fill(m, 4, 7);
        const std::uint8_t error = ErrorByte(e, {{0, B(8)}, {1, B(5)}, {2, B(9)}, {3, B(7)}, {4, B(0)}});
        m.SetUCHAR(3, error == 0 ? 1 : 0);
        m.SetUCHAR(4, error);
        break;
    }
    case 0xA3:  // Control Audio Signal
    case 0xA4:  // Set Audio Volume
        Fill(m, 2, 7);
        m.SetUCHAR(1, ErrorByte(e, {{0, B(10)}, {4, B(0)}}));
        break;
    case 0xA5:  // Change Child Location
        m.SetUCHAR(5, ErrorByte(e, {{0, B(5)}, {1, B(15)}, {2, B(12)}, {3, B(13)}, {4, B(0)}}));
        Fill(m, 6, 7);
        break;
    case 0xA6:  // Change Size
        m.SetUCHAR(3, ErrorByte(e, {{0, B(5)}, {4, B(0)}}));
        Fill(m, 4, 7);
        break;
    case 0xA7:  // Change Background Colour
        Fill(m, 4, 7);
        m.SetUCHAR(4, ErrorByte(e, {{0, B(5)}, {1, B(6)}, {4, B(0)}}));
        break;
    case 0xA8:  // Change Numeric Value: the value stays
        m.SetUCHAR(3, ErrorByte(e, {{0, B(5)}, {1, B(6)}, {4, B(7) | B(0)}}));
        break;
    case 0xA9:  // Change End Point
        m.SetUCHAR(3, ErrorByte(e, {{0, B(5)}, {1, B(6)}, {4, B(0)}}));
        Fill(m, 4, 7);
        break;
    case 0xAA:  // Change Font Attributes
        m.SetUCHAR(3, ErrorByte(e, {{0, B(5)}, {1, B(6)}, {2, B(12)}, {3, B(14)}, {4, B(3)}, {5, B(0)}}));
        Fill(m, 4, 7);
        break;
    case 0xAB:  // Change Line Attributes
        m.SetUCHAR(3, ErrorByte(e, {{0, B(5)}, {1, B(6)}, {2, B(12)}, {4, B(0)}}));
        Fill(m, 4, 7);
        break;
    case 0xAC:  // Change Fill Attributes
        m.SetUCHAR(3, ErrorByte(e, {{0, B(5)}, {1, B(14)}, {2, B(6)}, {3, B(15)}, {4, B(0)}}));
        Fill(m, 4, 7);
        break;
    case 0xAD:  // Change Active Mask
        m.SetUCHAR(3, ErrorByte(e, {{0, B(5)}, {1, B(15)}, {4, B(4) | B(2) | B(0)}}));
        Fill(m, 4, 7);
        break;
    case 0xAE:  // Change Soft Key Mask
        m.SetUCHAR(5, ErrorByte(e, {{0, B(5)}, {1, B(15)}, {2, B(4)}, {3, B(2)}, {4, B(0)}}));
        Fill(m, 6, 7);
        break;
    case 0xAF:  // Change Attribute
        if (m.GetUCHAR(3) == kAttributeNoResponse)
            return 1;
        Fill(m, 4, 7);
        m.SetUCHAR(4, ErrorByte(e, {{0, B(5)}, {1, B(15)}, {2, B(6)}, {4, B(0)}}));
        break;
    case 0xB0:  // Change Priority
        m.SetUCHAR(4, ErrorByte(e, {{0, B(5)}, {1, B(6)}, {4, B(0)}}));
        break;
    case 0xB1:  // Change List Item
        m.SetUCHAR(6, ErrorByte(e, {{0, B(5)}, {1, B(6)}, {2, B(15)}, {4, B(0)}}));
        break;
    case 0xB2:  // Delete Object Pool
        m.SetUCHAR(1, ErrorByte(e, {{0, B(1)}, {4, B(0)}}));
        break;
    case 0xB3: {  // Change String Value
        const std::uint16_t objectId = m.GetUSHRT(1);
        m.SetMessageLength(8);
        m.SetUSHRT(1, 0xFFFF);
        m.SetUSHRT(3, objectId);
        m.SetUCHAR(5, ErrorByte(e, {{1, B(5)}, {2, B(6)}, {3, B(0)}}));
        Fill(m, 6, 7);
        break;
    }
    case 0xB4:  // Change Child Position
        m.SetMessageLength(8);
        m.SetUCHAR(5, ErrorByte(e, {{0, B(5)}, {1, B(15)}, {4, B(0)}}));
        Fill(m, 6, 7);
        break;
    case 0xC0:  // Get Memory
        MakeGetMemory(m);
        break;
    case 0xC2: {  // Get Number of Soft Keys
        Fill(m, 1, 3);
        const auto size = static_cast<std::uint8_t>(80 - 2 * VTMetricsGetBezelWidth());
        m.SetUCHAR(4, size);
        m.SetUCHAR(5, size);
        m.SetUCHAR(6, 10);
        m.SetUCHAR(7, 10);
        break;
    }
    case 0xC3:  // Get Text Font Data
        Fill(m, 1, 4);
        m.SetUCHAR(5, VTMetricsGetSmallFontSizeMask());
        m.SetUCHAR(6, VTMetricsGetLargeFontSizeMask());
        m.SetUCHAR(7, VTMetricsGetFontStyleMask());
        break;
    case 0xC4:  // Get Fill and Line Data
        m.SetUCHAR(1, 0xFF);
        m.SetUCHAR(2, VTMetricsGetSupportedMaxLineWidth());
        m.SetUCHAR(3, VTMetricsGetSupportedLineArt());
        m.SetUCHAR(4, VTMetricsGetSupportedFillPattern());
        m.SetUCHAR(5, VTMetricsGetSupportedShapePattern());
        m.SetUCHAR(6, VTMetricsGetSupportedFillPolygon());
        break;
    case 0xC7:  // Get Hardware
        m.SetUCHAR(1, 0xFF);
        m.SetUCHAR(2, 2);
        m.SetUCHAR(3, VTMetricsGetHardwareFlags());
        m.SetUSHRT(4, 480);
        m.SetUSHRT(6, 480);
        break;
    case 0xD0:  // Store Version
    case 0xD1:  // Load Version
        // A label of the wrong size may make the request longer.
        m.SetMessageLength(8);
        Fill(m, 1, 4);
        m.SetUCHAR(5, ErrorByte(e, {{1, B(3)}, {2, B(1)}, {3, B(0)}}));
        Fill(m, 6, 7);
        break;
    case 0xD2:  // Delete Version
        m.SetMessageLength(8);
        Fill(m, 1, 4);
        m.SetUCHAR(5, ErrorByte(e, {{1, B(3)}, {3, B(0)}}));
        Fill(m, 6, 7);
        break;
    default:
        return 1;
    }
    m.SetKind(VT_MSG_KIND_VT_TO_ECU);
    if (e != 0 && (VTMetricsGetVTMsgsMode() & 0x02) != 0 && IsProprietarySource(m.GetSource())) {
        char name[kVTMessageNameSize] = {};
        GetMessageName(&m, name, sizeof name);
        DebugPrintf("VT: WARNING - response=%s, errorCode=0x%08x, objectId=%d, S:%u\n", name, e,
                    static_cast<int>(m.GetUSHRT(1)), m.GetSource());
    }
    return 0;
}

void VTResponseMaker::RecordMaintenance(std::uint32_t source)
{
    if (source >= kSources)
        return;
    const std::uint32_t now = TimerServiceGetTimestamp();
    g_maintenance[source] = now == 0 ? 1 : now;
}

namespace {

std::uint32_t Now()
{
    const std::uint32_t now = TimerServiceGetTimestamp();
    return now == 0 ? 1 : now;
}

void Restart(std::atomic<std::uint32_t>& entry, std::uint32_t now)
{
    std::uint32_t stored = entry.load();
    while (stored != 0 && !entry.compare_exchange_weak(stored, now)) {
    }
}

}  // namespace

bool VTResponseMaker::IsMaintenanceExpired(std::uint32_t source)
{
    // What was recorded before the terminal first looked is stale, and is
    // judged from this look on. Dropped instead, a working set looked at
    // between its maintenance messages would be lost for good if it then
    // went silent: it would never expire.
    if (!g_firstCheckDone.exchange(true)) {
        const std::uint32_t now = Now();
        for (auto& entry : g_maintenance)
            Restart(entry, now);
    }
    if (source >= kSources)
        return false;
    const std::uint32_t stored = g_maintenance[source].load();
    if (stored == 0)
        return false;
    std::uint32_t now = TimerServiceGetTimestamp();
    if (now == 0)
        now = 1;
    const std::uint32_t timeout = GetPoolTimeOut();
    if (now - stored < timeout)
        return false;
    DebugPrintf("Working Set Maintenance Message Expired! currentTimeStamp: %u MillisecondsAtLastUpdate[poolId]: %u "
                "timeout: %u poolId %u sourceAddress: %#02x\n",
                now, stored, timeout, source,
                source < ISO_NODE_TABLE_SIZE ? ISOGetNodeAddress(static_cast<std::uint8_t>(source)) : 0xFFu);
    return true;
}

void VTResponseMaker::RestartMaintenance(std::uint32_t source)
{
    if (source < kSources)
        Restart(g_maintenance[source], Now());
}

void VTResponseMaker::ClearMaintenance(std::uint32_t source)
{
    if (source < kSources)
        g_maintenance[source] = 0;
}

std::uint32_t VTResponseMaker::GetPoolTimeOut() { return VTMetricsGetPoolTimeOut(); }
