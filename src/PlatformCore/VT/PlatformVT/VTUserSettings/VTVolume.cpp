#include "VTUserSettings/VTVolume.hpp"

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "SoundManager/SoundManager.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTKeyboard/VTPoolCommands.hpp"
#include "VTUserSettings/VTUserSettingsBase.hpp"

namespace {

constexpr std::int32_t kEnterClickPriority = 4;

std::int32_t OwnNode()
{
    VTObjectServices* services = VTGetObjectServices();
    return services != nullptr ? services->GetOwnSoundNode() : 0;
}

}  // namespace

void VTVolumeBase::ApplyVolume(bool updateDisplay)
{
    if (updateDisplay)
        UpdateVolumeDisplay();
    const std::int32_t volume = VTMetricsGetVolume();
    const std::int32_t level = m_minimumLevel + volume * (m_maximumLevel - m_minimumLevel) / 100;
    SetVolumeLevel(SM_LEVEL_USER, static_cast<std::uint8_t>(level));
}

void VTVolumeBase::LoadMinVolume()
{
    std::int16_t minimum = -1;
    bool read = false;
    {
        ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "VTData.sdm", 0, 0));
        read = file && SDGetValue(file.Get(), "VTMetrics", "MinVolume", SD_TYPE_UNSIGNED, &minimum, sizeof minimum) != 0;
    }
    if (read && minimum >= 0 && minimum < static_cast<std::int32_t>(m_maximumLevel)) {
        m_minimumLevel = static_cast<std::uint16_t>(minimum);
        for (std::int32_t index = SM_LEVEL_USER; index < SM_LEVEL_COUNT; ++index)
            if (GetVolumeLevel(index) < m_minimumLevel)
                SetVolumeLevel(index, static_cast<std::uint8_t>(m_minimumLevel));
    }
    ApplyVolume(true);
}

void VTVolumeBase::SetVolume(std::int32_t percent, bool click)
{
    const bool differs = percent != VTMetricsGetVolume();
    if (differs)
        VTMetricsSetVolume(percent, false);
    ApplyVolume(true);
    if (differs && click)
        PlayEnterClick();
}

void VTVolumeBase::PlayEnterClick()
{
    const std::uint32_t volume = std::uint32_t{GetVolumeLevel(SM_LEVEL_USER)} * VTMetricsGetEnterClickVolume() / 100u;
    PlaySimpleTone(VTMetricsGetEnterClickRepetitions(), VTMetricsGetEnterClickFrequency(),
                   VTMetricsGetEnterClickOnTimeMs(), VTMetricsGetEnterClickOffTimeMs(), kEnterClickPriority,
                   static_cast<std::uint8_t>(volume), OwnNode());
}

void VTVolumeBase::PlayTone(std::uint16_t count, std::uint32_t frequency, std::uint16_t onTimeMs,
                            std::uint16_t offTimeMs, std::int32_t levelIndex, std::int32_t priority,
                            std::uint32_t percent)
{
    const std::uint32_t volume = levelIndex >= SM_LEVEL_SOFT && levelIndex <= SM_LEVEL_LOUD
                                     ? GetVolumeLevel(levelIndex)
                                     : std::uint32_t{GetVolumeLevel(SM_LEVEL_USER)} * percent / 100u;
    PlaySimpleTone(count, frequency, onTimeMs, offTimeMs, priority, static_cast<std::uint8_t>(volume), OwnNode());
}

bool VTVolumeKX3::OnButton(std::uint16_t objectId)
{
    if (objectId != kVolumeEditButton)
        return false;
    if (m_owner == nullptr)
        return true;
    // The operator's own doing only when the button was touched.
    if (VTObjectServices* services = VTGetObjectServices())
        services->SetFocus(VTPoolObjRef(m_owner->GetObjectId(), kVolumeValue), services->IsTouchMode());
    if (VTObject* number = m_owner->GetInputNumber(kVolumeValue))
        number->OnEnterRelease();
    return true;
}

void VTVolumeKX3::UpdateVolumeDisplay()
{
    if (m_owner != nullptr && m_owner->GetLinearBarGraph(kVolumeBar) != nullptr)
        VTPoolChangeNumericValue(*m_owner, kVolumeBar, static_cast<std::uint32_t>(VTMetricsGetVolume() / 10));
}
