// The auxiliary control's messages from implements and input units: a run
// of messages (source, length, bytes) handed to the control of a terminal
// with one implement of three functions and one unit of two inputs, time
// passing between them. Every message is also read alone as a Preferred
// Assignment. Checked: a record read whole never announces more units than
// it holds, and a truncated one holds none.
#include "FuzzSupport.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "VTAuxControl/VTAuxControls.hpp"
#include "VTAuxControl/VTAuxPreferredAssignment.hpp"
#include "VTObjects/VTAuxObjects.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

namespace pw = vtpoolwriter;
using Bytes = std::vector<std::uint8_t>;
using Name = std::array<std::uint8_t, 8>;

// The terminal around the control: pools by id, the nodes' NAMEs and
// maintenance, and a bus that takes everything.
class FakeHost final : public VTAuxControlHost {
public:
    VTObjectPool* GetObjectPool(std::uint16_t poolId) override
    {
        auto it = pools.find(poolId);
        return it != pools.end() ? it->second.get() : nullptr;
    }
    std::uint8_t GetAuxInputUnitStatus(std::uint16_t poolId) override
    {
        auto it = unitStatus.find(poolId);
        return it != unitStatus.end() ? it->second : 2;
    }
    bool FindNodeByName(const std::uint8_t name[8], std::uint16_t& poolId) override
    {
        for (const auto& [node, nodeName] : names)
            if (std::equal(nodeName.begin(), nodeName.end(), name)) {
                poolId = node;
                return true;
            }
        return false;
    }
    void SendMessage(std::uint16_t, const std::uint8_t* bytes, std::uint32_t length) override
    {
        if (length > 0) {
            volatile std::uint8_t last = bytes[length - 1];  // all of it must be readable
            (void)last;
        }
    }
    void PostOwnCommand(std::uint16_t, const std::uint8_t*, std::uint32_t) override {}
    void PostScreenWork() override {}
    Name GetNodeName(std::uint16_t poolId) override
    {
        auto it = names.find(poolId);
        return it != names.end() ? it->second : Name{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    }
    std::uint32_t CountInstanceZeroTerminals() override { return 1; }
    std::uint8_t GetOwnFunctionInstance() override { return 0; }
    void SetRegionsAuxIndicator(std::uint16_t, std::uint16_t) override {}
    void RefreshRegionsAuxIndicator() override {}
    void SetAuxControlLearnMode(bool) override {}
    void LockSettingsEntry() override {}
    void RefreshAuxDesignators(std::uint16_t, std::uint16_t) override {}
    void ChangeActivePool(std::uint32_t, std::uint16_t, std::uint16_t) override {}
    bool IsAlarmMaskOfPoolShown(std::uint16_t) override { return false; }
    bool IsShownPool(std::uint16_t poolId) override { return poolId == VTAuxControls::kPoolId; }
    bool IsTouchMode() override { return false; }
    void SetLastShownInternalPool(std::uint16_t) override {}
    std::uint32_t GetWorkingSetAddressCount() override { return 0; }
    std::vector<std::uint16_t> GetAuxInputUnits() override
    {
        std::vector<std::uint16_t> units;
        for (const auto& [node, time] : maintenance)
            units.push_back(node);
        return units;
    }
    bool HasAuxInputUnitTimedOut(std::uint16_t node) override
    {
        auto it = maintenance.find(node);
        return it != maintenance.end() && now - it->second >= 300;
    }
    void ForgetAuxInputUnit(std::uint16_t node) override
    {
        maintenance.erase(node);
        unitStatus.erase(node);
    }
    bool TakeAuxInputUnitsChanged() override { return false; }
    std::uint32_t NowMs() override { return now; }

    std::map<std::uint16_t, std::unique_ptr<VTObjectPool>> pools;
    std::map<std::uint16_t, std::uint8_t> unitStatus;
    std::map<std::uint16_t, Name> names;
    std::map<std::uint16_t, std::uint32_t> maintenance;
    std::uint32_t now = 0;
};

constexpr std::uint16_t kImplement = 40;
constexpr std::uint16_t kUnit = 50;
const Name kUnitName = {0x11, 0x22, 0x20, 0x01, 0x00, 0x1D, 0x00, 0xA0};

VTObject& Object(FakeHost& host, std::uint16_t poolId, std::uint16_t id, std::uint8_t type)
{
    auto& pool = host.pools[poolId];
    if (!pool)
        pool = std::make_unique<VTObjectPool>(poolId);
    const Bytes record = pw::AuxObject(id, type, 0, 1, {{0xFFFF, 0, 0}});
    pool->ParseObjects(record.data(), static_cast<std::uint32_t>(record.size()));
    return *pool->FindObject(id);
}

void CheckPreferred(const std::uint8_t* data, std::uint32_t length)
{
    const VTAuxPreferredAssignment preferred(data, length, kImplement);
    if (preferred.IsTruncated() && !preferred.IsEmpty())
        fuzzsupport::Fail("a cut Preferred Assignment kept units");
    std::uint32_t need = 2;
    for (std::uint32_t u = 0; u < preferred.GetNumberOfInputUnits(); ++u)
        need += 11 + 4u * preferred.GetNumberOfFunctions(u);
    if (need > 2 && need > length)
        fuzzsupport::Fail("a Preferred Assignment holds more than its bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsupport::Prepare();
    FakeHost host;
    host.names[kUnit] = kUnitName;
    host.unitStatus[kUnit] = 1;
    VTAuxControls controls(host);
    const Bytes screen = pw::Join({pw::WorkingSet(0).ActiveMask(257), pw::DataMask(257)});
    if (controls.ParseObjects(screen.data(), static_cast<std::uint32_t>(screen.size())) != 0)
        fuzzsupport::Fail("the control's own screen did not load");
    controls.Initialize();
    for (std::uint16_t id : {1, 2, 3})
        controls.AddAuxFunction(Object(host, kImplement, id, VT_TYPE_AUX_FUNCTION2));
    for (std::uint16_t id : {7, 8})
        controls.AddAuxInput(Object(host, kUnit, id, VT_TYPE_AUX_INPUT2));

    static constexpr std::uint16_t kSources[] = {kImplement, kUnit, 41, 51};
    for (std::size_t at = 0; at + 2 <= size;) {
        const std::uint8_t how = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1] | ((how & 0x30) << 4), size - at - 2);
        const std::uint8_t* bytes = data + at + 2;
        at += 2 + length;
        CheckPreferred(bytes, static_cast<std::uint32_t>(length));
        // The transport hands over what fits a frame's buffer in a small
        // message, anything longer in a large one.
        VTSmallMessage small;
        VTLargeMessage large;
        VTMessage& message = length <= VTSmallMessage::kCapacity ? static_cast<VTMessage&>(small) : large;
        if (!message.SetMessageLength(static_cast<std::uint32_t>(length)))
            continue;
        if (length > 0)
            std::memcpy(message.GetBuffer(), bytes, length);
        message.SetSource(kSources[how & 3]);
        controls.HandleMessage(message);
        if (how & 4)
            host.maintenance[kUnit] = host.now;
        if (how & 8) {
            host.now += 10u * (how >> 6) + 1;
            controls.PollSender(host.now);
        }
    }
    return 0;
}
