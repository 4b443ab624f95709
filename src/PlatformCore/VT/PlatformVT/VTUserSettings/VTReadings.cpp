#include "VTUserSettings/VTReadings.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "IPC/ComponentRegistry.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTKeyboard/VTPoolCommands.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTUserSettings/VTUserSettingsBase.hpp"

namespace {

constexpr std::uint32_t kSoftwareComponent = 5;
constexpr std::uint32_t kRecordBytes = 12;

// Where each shown parameter goes on the page.
struct ReadingPlace {
    std::uint8_t parameter;
    std::uint16_t number;     // output number, 0 for none
    std::uint16_t level;      // output string of its level word, 0 for none
    std::uint16_t text;       // output string of an on/off word, 0 for none
    std::uint16_t onWord;
    std::uint16_t offWord;
    bool basicOnly;           // the word is shown only on the basic model
};

constexpr ReadingPlace kPlaces[] = {
    {8, 1811, 0, 0, 0, 0, false},       {9, 1812, 0, 0, 0, 0, false},       {12, 2732, 2721, 0, 0, 0, false},
    {13, 2731, 2725, 0, 0, 0, false},   {15, 2734, 2723, 0, 0, 0, false},   {16, 2733, 2726, 0, 0, 0, false},
    {17, 1825, 0, 0, 0, 0, false},      {21, 0, 0, 1826, 1828, 1827, true}, {22, 0, 0, 1829, 1830, 1831, true},
    {25, 0, 0, 1836, 1828, 1827, true}, {31, 0, 0, 1835, 1833, 1834, false},
};

constexpr std::uint16_t kAdvancedLevels = 2719;
constexpr std::uint16_t kBasicSwitches = 2720;
constexpr std::uint16_t kPartNumberText = 2297;
constexpr std::uint16_t kVersionText = 2299;
constexpr std::uint16_t kBlankedOnAdvanced[] = {1801, 1803, 1809};

}  // namespace

void VTReadingsBase::SetOwner(VTUserSettingsBase* owner)
{
    if (owner != nullptr)
        m_owner = owner;
}

std::uint32_t VTReadingsBase::GetRecordValue(std::uint32_t parameter) const
{
    if (parameter < kFirstParameter || parameter >= kFirstParameter + kParameterCount)
        return 0;
    const std::size_t at = (parameter - kFirstParameter) * kRecordBytes + 4;
    return std::uint32_t{m_record[at]} | std::uint32_t{m_record[at + 1]} << 8 | std::uint32_t{m_record[at + 2]} << 16 |
           std::uint32_t{m_record[at + 3]} << 24;
}

void VTReadingsBase::ReadReadings(bool force)
{
    if (m_readOnce != 0 && !force && !IsPageShown())
        return;
    std::uint32_t length = 0;
    std::array<std::uint8_t, kRecordSize> record{};
    if (!RuntimeRegistryGet("VTOBDNodeData", record.data(), kRecordSize, &length)) {
        DebugPrintf("Readings ERROR: Cannot read VT Readings shared data.\n");
        return;
    }
    m_record = record;
    if (m_readOnce == 0) {
        m_readOnce = 1;
        ShowStatic();
        for (std::uint8_t parameter : kShownParameters)
            ShownValue(parameter) = GetRecordValue(parameter);
        ShowAll();
        return;
    }
    ShowChanged();
}

bool VTReadingsBase::GetSoftwareVersion(std::string& partNumber, std::string& version)
{
    CompRegInfo info{};
    if (CompRegGetComponentInfo(kSoftwareComponent, &info) != 0) {
        DebugPrintf("Readings ERROR: Cannot get Software Part/Version Number %d.\n", kSoftwareComponent);
        return false;
    }
    partNumber.assign(info.PartNumber, strnlen(info.PartNumber, sizeof info.PartNumber));
    char text[8];
    std::snprintf(text, sizeof text, "%02d.%02d", info.VersionMajor, info.VersionMinor);
    version = text;
    return true;
}

void VTReadingsKX3::SetOwner(VTUserSettingsBase* owner)
{
    VTReadingsBase::SetOwner(owner);
    m_advanced = MfgInfoIsAdvancedPersonality() ? 1 : 0;
}

bool VTReadingsKX3::IsPageShown()
{
    const auto* workingSet = m_owner != nullptr ? dynamic_cast<const VTWorkingSet*>(m_owner->GetWorkingSet()) : nullptr;
    if (workingSet == nullptr)
        return false;
    const std::uint16_t shown = workingSet->GetActiveMaskId();
    return shown == kBasicPage || shown == kAdvancedPage;
}

void VTReadingsKX3::ShowStatic()
{
    if (m_owner == nullptr)
        return;
    if (m_advanced != 0)
        for (std::uint16_t id : kBlankedOnAdvanced)
            m_owner->SelectStringVariable(id, 0xFFFF);
    std::string partNumber;
    std::string version;
    if (GetSoftwareVersion(partNumber, version)) {
        m_owner->SetStringText(kPartNumberText, partNumber);
        m_owner->SetStringText(kVersionText, version);
    }
}

void VTReadingsKX3::ShowLevel(std::uint16_t objectId, std::uint32_t value)
{
    if (m_owner == nullptr)
        return;
    std::uint16_t word = 2730;
    if (value < 9)
        word = 2728;
    else if (value < 18)
        word = 2727;
    else if (value < 34)
        word = 2722;
    else if (value < 42)
        word = 2729;
    m_owner->SelectStringVariable(objectId, word);
}

void VTReadingsKX3::ShowParameter(std::uint32_t parameter, std::uint32_t value)
{
    for (const ReadingPlace& place : kPlaces) {
        if (place.parameter != parameter)
            continue;
        if (place.level != 0)
            ShowLevel(place.level, value);
        if (place.number != 0 && m_owner->GetOutputNumber(place.number) != nullptr)
            VTPoolSetNumberValue(*m_owner, place.number, value);
        if (place.text != 0 && !(place.basicOnly && m_advanced != 0)) {
            const bool on = parameter == 31 ? value == 1 : value != 0;
            m_owner->SelectStringVariable(place.text, on ? place.onWord : place.offWord);
        }
    }
}

void VTReadingsKX3::ShowAll()
{
    if (m_owner == nullptr)
        return;
    for (std::uint8_t parameter : kShownParameters)
        ShowParameter(parameter, ShownValue(parameter));
    if (m_advanced == 0) {
        VTPoolShowContainer(*m_owner, kAdvancedLevels, false);
        VTPoolShowContainer(*m_owner, kBasicSwitches, true);
    }
}

void VTReadingsKX3::ShowChanged()
{
    if (m_owner == nullptr)
        return;
    for (std::uint8_t parameter : kShownParameters) {
        const std::uint32_t value = GetRecordValue(parameter);
        if (value == ShownValue(parameter))
            continue;
        ShownValue(parameter) = value;
        ShowParameter(parameter, value);
    }
}
