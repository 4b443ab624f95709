#include "FDSR/VarietyLocatorElement_T.hpp"

#include "BDC/BDC_CropVarietyInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSR/FDSRHarvestClass.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCMessage.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "SoundManager/SoundManager.hpp"

namespace {

constexpr const char* kFolder = "KX3Applications";
constexpr const char* kFile = "Documentation.sdm";
constexpr const char* kSection = "Harvest";
constexpr const char* kStatusKey = "VarietyLocatorStatus";
constexpr const char* kAudibleKey = "VarietyLocatorAudible";

struct LocatorStateMessage {
    IPCMessageHeader header;
    std::uint32_t reserved;
    std::uint8_t state;
    std::uint8_t unset[3];
};
static_assert(sizeof(LocatorStateMessage) == 28 && offsetof(LocatorStateMessage, state) == 24);

// A missing key reads as off.
bool ReadSwitch(const char* key)
{
    ScopedSettingsFile settings(SDOpenSharedData(1, 1, kFolder, kFile, 0, 1));
    std::uint8_t value = 0;
    if (!settings || SDGetValue(settings.Get(), kSection, key, SD_TYPE_UNSIGNED, &value, sizeof value) == 0)
        return false;
    return value != 0;
}

void WriteSwitch(const char* key, bool on)
{
    SettingsFile* handle = SDOpenSharedData(1, 1, kFolder, kFile, 1, 1);
    if (handle == nullptr)
        handle = SDCreateSharedData(1, 1, kFolder, kFile, 1);
    ScopedSettingsFile settings(handle);
    const std::uint8_t value = on ? 1 : 0;
    if (settings)
        SDSetValue(settings.Get(), kSection, key, SD_TYPE_UNSIGNED, &value, sizeof value);
}

} // namespace

VarietyLocatorElement_T::VarietyLocatorElement_T()
    : m_locatorClient(LOCATOR_QUEUE),
      m_playSound([](std::uint16_t sound, std::uint16_t count, std::uint16_t interval, std::int32_t priority,
                     std::int32_t volume, std::int32_t node) {
          return PlaySingleSound(sound, count, interval, priority, volume, node);
      })
{
}

void VarietyLocatorElement_T::Initialize()
{
    m_switchedOn = ReadSwitch(kStatusKey);
    m_settingsLoaded = true;
    m_audible = ReadSwitch(kAudibleKey);
}

void VarietyLocatorElement_T::HandleMessage(const IPCMessage& message)
{
    if (message.Type() == MT_VARIETY_LOCATOR_STATE)
        HandleVLStateMessage(message);
    else if (message.Type() == MT_VARIETY_LOCATOR_CURRENT_VARIETY)
        HandleCurrentVarietyMessage(message);
}

void VarietyLocatorElement_T::SendLocatorStateChangeMessage(bool state)
{
    auto m = IPCMakeMessage<LocatorStateMessage>(MT_VARIETY_LOCATOR_STATE);
    m.state = state ? 1 : 0;
    // Nothing serves the locator's queue unless a locator is fitted.
    m_locatorClient.SendMessage(&m, -1, 0);
    DebugHistoryLog(FDSRLog(), "VarietyLocatorElement_T::SendLocatorStateChangeMessage - Setting state %d", m.state);
}

void VarietyLocatorElement_T::LoadFromConfigRecord(std::uint32_t)
{
    if (!m_initialStateSent) {
        SendLocatorStateChangeMessage(m_switchedOn);
        m_initialStateSent = true;
    }
    if (m_switchTogglePending) {
        ApplyLocatorBlocks(m_switchedOn);
        m_switchTogglePending = false;
    }
    m_audibleTogglePending = false;
}

bool VarietyLocatorElement_T::SaveToConfigRecord(std::uint32_t, bool)
{
    if (m_switchTogglePending) {
        m_switchedOn = !m_switchedOn;
        SendLocatorStateChangeMessage(m_switchedOn);
        WriteSwitch(kStatusKey, m_switchedOn);
        m_switchTogglePending = false;
    }
    if (m_audibleTogglePending) {
        m_audible = !m_audible;
        WriteSwitch(kAudibleKey, m_audible);
        m_audibleTogglePending = false;
    }
    return false;
}

void VarietyLocatorElement_T::HandleVLStateMessage(const IPCMessage& message)
{
    m_stateReceived = true;
    const std::uint8_t present = message.Size() > 24 ? message.Bytes()[24] : 0;
    if (present != m_locatorPresent) {
        m_locatorPresent = present;
        DebugHistoryLog(FDSRLog(), "VarietyLocatorElement_T::HandleVLStateMessage - Have Locator=%d", present);
    }
    ApplyLocatorBlocks(m_switchedOn);
}

void VarietyLocatorElement_T::ApplyLocatorBlocks(bool switchedOn)
{
    FDSRHarvestClass* harvest = FDSRHarvestClass::GetInstance();
    if (!m_settingsLoaded || !m_stateReceived || harvest == nullptr)
        return;
    const bool block = m_locatorPresent != 0 && switchedOn;
    harvest->Crop().SetBlockState(block, HARVEST_BLOCK_VARIETY_LOCATOR);
    harvest->Brand().SetBlockState(block, HARVEST_BLOCK_VARIETY_LOCATOR);
    harvest->Variety().SetBlockState(block, HARVEST_BLOCK_VARIETY_LOCATOR);
}

void VarietyLocatorElement_T::HandleCurrentVarietyMessage(const IPCMessage& message)
{
    FDSRHarvestClass* harvest = FDSRHarvestClass::GetInstance();
    if (harvest == nullptr || message.Bytes() == nullptr || message.Size() < 36)
        return;
    BDC_ERID reported;
    reported.SetID(message.Bytes() + 20);
    CropElement_T& cropElement = harvest->Crop();
    BrandElement_T& brandElement = harvest->Brand();
    VarietyElement_T& varietyElement = harvest->Variety();
    const std::uint32_t currentCrop = cropElement.GetSelectedCrop();
    const BDC_ERID currentBrand = brandElement.GetSelectedBrand();
    const BDC_ERID currentVariety = varietyElement.GetSelectedVariety();
    if (reported.IsUndefined() || reported == currentVariety)
        return;

    std::uint32_t newCrop = 0;
    BDC_ERID newBrand;
    if (BDC_SetupRoot* root = FDSRTask::GetSetupRoot()) {
        BDC_SetupRootLock lock(root);
        BDC_CropVarietyInterface* variety = nullptr;
        if (root->GetCropVariety(reported, variety) == 0 && variety != nullptr) {
            newCrop = variety->GetCropId();
            variety->GetBrandRef(newBrand);
        }
    }
    DebugHistoryLog(FDSRLog(), "VarietyLocatorElement_T::HandleCurrentVarietyMessage");
    DebugHistoryLog(FDSRLog(), "Current Crop - %d", currentCrop);
    FDSRLogERID("Current Brand - %08x-%08x-%08x-%08x", currentBrand);
    FDSRLogERID("Current Variety - %08x-%08x-%08x-%08x", currentVariety);
    DebugHistoryLog(FDSRLog(), "New Crop - %d", newCrop);
    FDSRLogERID("New Brand - %08x-%08x-%08x-%08x", newBrand);
    FDSRLogERID("New Variety - %08x-%08x-%08x-%08x", reported);

    if (newCrop != currentCrop) {
        if (newCrop == 0 || !cropElement.IsCropOffered(newCrop)) {
            DebugHistoryLog(FDSRLog(), "Cannot set crop for new variety");
            return;
        }
        cropElement.SetSelectedCrop(newCrop);
    }
    // Compared with the brand as the crop change left it: a new crop clears
    // the brand, and a variety of the brand in use must set it again.
    if (newBrand != brandElement.GetSelectedBrand()) {
        if (newBrand.IsUndefined() || !brandElement.IsBrandOffered(newBrand))
            DebugHistoryLog(FDSRLog(), "Cannot set brand for new variety");
        brandElement.SetSelectedBrand(newBrand);
    }
    if (!varietyElement.IsVarietyOffered(reported)) {
        DebugHistoryLog(FDSRLog(), "Cannot set new variety");
        cropElement.SetSelectedCrop(currentCrop);
        brandElement.SetSelectedBrand(currentBrand);
        varietyElement.SetSelectedVariety(currentVariety);
        return;
    }
    varietyElement.SetSelectedVariety(reported);
    DebugHistoryLog(FDSRLog(), "Successful VL change");
    if (m_audible && m_playSound)
        m_playSound(APPLIED_SOUND, 0, 0, APPLIED_SOUND_PRIORITY, 0,
                    NetworkSettingsGetClaimedAddress(SOUND_NODE_FUNCTION));
    harvest->SaveToConfigRecord(FDSR_OP_TASK_TYPE_HARVEST_1, true);
    if (FDSRTask* task = FDSRTask::GetInstance())
        task->PublishConfiguration();
}
