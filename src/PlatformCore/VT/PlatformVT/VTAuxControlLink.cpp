#include "PlatformVT/VTAuxControlLink.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTHistories.hpp"
#include "TimerService/TimerService.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTPointer.hpp"

namespace {

// Input units, implements and the other terminals are looked for on the
// implement bus.
constexpr std::uint8_t kAuxBus = 1;
constexpr std::uint8_t kVirtualTerminalFunction = 29;
constexpr std::uint16_t kAuxEntryPointer = 1563;
constexpr std::uint8_t kLearnModeBusyBit = 0x40;
constexpr std::uint16_t kFirstOwnPool = 254;

VTAuxControlHost::Name NameBytes(std::uint64_t value)
{
    VTAuxControlHost::Name name{};
    for (std::size_t i = 0; i < name.size(); ++i)
        name[i] = static_cast<std::uint8_t>(value >> (8 * i));
    return name;
}

} // namespace

VTObjectPool* VTAuxControlLink::GetObjectPool(std::uint16_t poolId)
{
    VTObjectServices* services = VTGetObjectServices();
    return services != nullptr ? services->GetObjectPool(poolId) : nullptr;
}

std::uint8_t VTAuxControlLink::GetAuxInputUnitStatus(std::uint16_t poolId)
{
    return static_cast<std::uint8_t>(m_vt.GetHandConnection().GetAuxInputUnitStatus(poolId));
}

bool VTAuxControlLink::FindNodeByName(const std::uint8_t name[8], std::uint16_t& poolId)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | name[i];
    const ISO_NAME wanted = ISONameFromU64(value);
    const ISO_NAME everyField = ISONameFromU64(~std::uint64_t{0});
    const std::uint8_t node = ISOFindNodeByNAME(&wanted, &everyField, kAuxBus, 0);
    if (node == ISO_NO_NODE)
        return false;
    poolId = node;
    return true;
}

void VTAuxControlLink::SendMessage(std::uint16_t poolId, const std::uint8_t* bytes, std::uint32_t length)
{
    VTCanSendMessage(poolId, length, bytes);
}

void VTAuxControlLink::PostOwnCommand(std::uint16_t poolId, const std::uint8_t* bytes, std::uint32_t length)
{
    m_vt.GetHandConnection().Post(poolId, bytes, length, VT_MSG_KIND_ECU_TO_VT);
}

void VTAuxControlLink::PostScreenWork()
{
    const std::uint8_t bytes[8] = {kScreenWorkCommand, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    m_vt.GetHandConnection().Post(VT_POOL_AUX_CONTROLS, bytes, sizeof bytes, VT_MSG_KIND_PROPRIETARY);
}

VTAuxControlHost::Name VTAuxControlLink::GetNodeName(std::uint16_t poolId)
{
    if (poolId >= kFirstOwnPool)
        return NameBytes(VTCanGetNAME(true));
    ISO_NAME name{};
    if (ISOGetNodeNAME(static_cast<std::uint8_t>(poolId), &name) != 0)
        return NameBytes(~std::uint64_t{0});
    return NameBytes(ISONameToU64(name));
}

std::uint32_t VTAuxControlLink::CountInstanceZeroTerminals()
{
    return ISOCountNodesWithFunction(kVirtualTerminalFunction, 0, kAuxBus);
}

std::uint8_t VTAuxControlLink::GetOwnFunctionInstance() { return m_vt.GetFunctionInstance(); }

void VTAuxControlLink::SetRegionsAuxIndicator(std::uint16_t poolId, std::uint16_t iconId)
{
    m_vt.GetProprietaryRegions().SetStatusIcon(iconId != 0xFFFF, poolId, iconId);
    m_vt.GetProprietaryRegions().UpdateStatusIcon();
}

void VTAuxControlLink::RefreshRegionsAuxIndicator() { m_vt.GetProprietaryRegions().UpdateStatusIcon(); }

void VTAuxControlLink::SetAuxControlLearnMode(bool on) { m_vt.SetAuxControlLearnMode(on); }

void VTAuxControlLink::LockSettingsEntry()
{
    if (VTPointer* entry = m_vt.GetUserSettings().GetObjectPointer(kAuxEntryPointer))
        entry->SetValue(0xFFFF);
}

void VTAuxControlLink::RefreshAuxDesignators(std::uint16_t poolId, std::uint16_t objectId)
{
    m_vt.RefreshAuxDesignators(poolId, objectId);
}

void VTAuxControlLink::ChangeActivePool(std::uint32_t reason, std::uint16_t poolId, std::uint16_t maskId)
{
    m_vt.ChangeActivePool(reason, poolId, maskId);
}

bool VTAuxControlLink::IsAlarmMaskOfPoolShown(std::uint16_t poolId)
{
    for (const VTAlarmMaskRef& alarm : m_vt.GetAlarmMaskManager().GetAlarms())
        if (alarm.GetPoolId() == poolId)
            return true;
    return false;
}

bool VTAuxControlLink::IsShownPool(std::uint16_t poolId) { return m_vt.GetActivePoolId() == poolId; }

bool VTAuxControlLink::IsTouchMode() { return m_vt.IsTouchMode(); }

void VTAuxControlLink::SetLastShownInternalPool(std::uint16_t poolId) { m_vt.SetShownSettingsPool(poolId); }

std::uint32_t VTAuxControlLink::GetWorkingSetAddressCount() { return m_vt.CountWorkingSetPools(); }

std::vector<std::uint16_t> VTAuxControlLink::GetAuxInputUnits()
{
    std::vector<std::uint16_t> units;
    for (std::uint32_t node : m_vt.GetHandConnection().GetAuxInputUnits())
        units.push_back(static_cast<std::uint16_t>(node));
    return units;
}

bool VTAuxControlLink::HasAuxInputUnitTimedOut(std::uint16_t node)
{
    return m_vt.GetHandConnection().HasAuxInputUnitTimedOut(node);
}

void VTAuxControlLink::ForgetAuxInputUnit(std::uint16_t node) { m_vt.GetHandConnection().ForgetAuxInputUnit(node); }

bool VTAuxControlLink::TakeAuxInputUnitsChanged() { return m_vt.GetHandConnection().TakeAuxChanged(); }

std::uint32_t VTAuxControlLink::NowMs() { return TimerServiceGetTimestamp(); }

// --- The terminal's side of the auxiliary control ---

void VT::SetAuxControlLearnMode(bool on)
{
    if (on) {
        m_busyFlags.fetch_or(kLearnModeBusyBit);
        DebugHistoryLog(VTDebugLog(), "\nT::SetAuxControlLearnMode() - INFO: Turning Aux Control Learn Mode ON.");
    } else {
        m_busyFlags.fetch_and(static_cast<std::uint8_t>(~kLearnModeBusyBit));
        DebugHistoryLog(VTDebugLog(), "\nT::SetAuxControlLearnMode() - INFO: Turning Aux Control Learn Mode OFF.");
    }
}

std::uint16_t VT::GetAuxStatusIcon()
{
    return m_auxControls.IsAuxControlActive() ? m_auxControls.GetStatusIcon() : 0xFFFF;
}

void VT::RefreshAuxDesignators(std::uint16_t poolId, std::uint16_t /*objectId*/)
{
    VTObjectPool* pool = GetObjectPool(poolId);
    if (pool != nullptr && !pool->IsInTransfer() && pool->GetDesignatorFlag())
        pool->RefreshDesignatorPointers();
}

std::uint32_t VT::CountWorkingSetPools() const
{
    std::shared_lock registry(m_registryLock);
    std::uint32_t count = 0;
    for (const auto& [id, pool] : m_pools)
        if (id < ISO_NULL_ADDRESS)
            ++count;
    return count;
}

void VT::HandleAuxInputTimeOut()
{
    if (m_auxControls.HasAuxInputDeviceTimedOut())
        DebugHistoryLog(VTDebugLog(), "\nVT::HandleAuxInputTimeOut() - INFO: CONNECTION TO AUX INPUT DEVICE LOST.");
    if (++m_auxAvailabilityTicks >= 3) {
        m_auxAvailabilityTicks = 0;
        m_auxControls.CheckAvailability();
    }
}
