// The message centre's commands from the display's own nodes and from the
// bus: a run of steps (how, length, bytes) handed to the terminal's two
// stages as the alarm command 0x61 or the alarm text update 0x62. The
// terminal holds the message centre client's pool, a sender's pool with two
// string variables and a pool without any. Checked: a command shorter than
// its layout (eight bytes, ten when it names its texts) is never taken while
// the centre and the sender are there.
#include "FuzzSupport.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "PlatformVT/VT.hpp"
#include "VTObjects/VTFields.hpp"
#include "VTObjects/VTObjectPool.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kCentre = 3;
constexpr std::uint16_t kSender = 4;
constexpr std::uint16_t kPlain = 5;
constexpr std::uint16_t kAbsent = 6;
constexpr std::uint32_t kMessageCentreFunction = 3;
constexpr std::uint32_t kInvalidValue = VT_RESULT_INVALID_VALUE;

// A string variable as a pool transfer gives it (16-bit length, value).
VTStringVariable* StringVariable(std::uint16_t id, const std::string& value)
{
    auto* variable = new VTStringVariable;
    variable->SetObjectId(id);
    std::vector<std::uint8_t> body = {std::uint8_t(value.size()), std::uint8_t(value.size() >> 8)};
    body.insert(body.end(), value.begin(), value.end());
    const std::uint8_t* cursor = body.data();
    std::uint32_t remaining = std::uint32_t(body.size());
    variable->Parse(cursor, remaining);
    return variable;
}

void AddPool(VT& vt, VTObjectPool* pool)
{
    vt.ResourceLock().Take();
    vt.AddPool(pool);
    vt.ResourceLock().Give();
}

// The terminal owns the pools it was given only as far as it deletes them
// itself: they go before it does.
void RemovePools()
{
    VT& vt = TheVT();
    for (std::uint16_t id : {kCentre, kSender, kPlain}) {
        VTObjectPool* pool = vt.GetObjectPool(id);
        vt.ResourceLock().Take();
        vt.RemovePool(id);
        vt.ResourceLock().Give();
        delete pool;
    }
}

VT& Terminal()
{
    static VT& vt = [] () -> VT& {
        VT& t = TheVT();
        AddPool(t, new VTObjectPool(kCentre));
        auto* sender = new VTObjectPool(kSender);
        sender->InsertObject(StringVariable(10, "Tank"));
        sender->InsertObject(StringVariable(11, std::string(300, 'x')));
        AddPool(t, sender);
        AddPool(t, new VTObjectPool(kPlain));
        std::atexit(&RemovePools);
        return t;
    }();
    return vt;
}

bool CutShort(const std::vector<std::uint8_t>& bytes)
{
    const bool texts = bytes.size() > 1 && (bytes[1] & 0x08) != 0;
    return bytes.size() < (texts ? 10u : 8u);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    VT& vt = Terminal();
    static constexpr std::uint16_t sources[] = {kSender, kPlain, kAbsent, kCentre};
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at + 2 <= size;) {
        const std::uint8_t how = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        bytes.assign(data + at + 2, data + at + 2 + length);
        at += 2 + length;
        if (bytes.empty())
            bytes.push_back(0);
        bytes[0] = how & 1 ? 0x62 : 0x61;
        const std::uint16_t source = sources[(how >> 1) & 3];
        const bool centre = (how & 8) == 0;
        NetworkSettingsSetClaimedAddress(kMessageCentreFunction, centre ? std::uint8_t(kCentre) : ISO_NO_NODE);
        VTLargeMessage message;
        if (!message.SetData(bytes.data(), std::uint32_t(bytes.size()), VT_MSG_KIND_PROPRIETARY))
            continue;
        message.SetSource(source);
        std::uint32_t result;
        if (how & 16) {
            vt.ResourceLock().Take();
            result = vt.DispatchIncomingMessage(message);
            vt.ResourceLock().Give();
        } else {
            result = vt.HandleMessage(message);
        }
        if (bytes[0] == 0x61 && centre && source != kAbsent && CutShort(bytes) &&
            result != kInvalidValue)
            fuzzsupport::Fail("a message centre command cut short was taken");
    }
    NetworkSettingsSetClaimedAddress(kMessageCentreFunction, ISO_NO_NODE);
    return 0;
}
