/*
 * Gives the section control settings their defaults, overlays them with the values stored on file
 * and writes them back. LoadSettings changes a value only when its key is found, so
 * SetDefaultSettings has to run before it to give the remaining values a defined start. Saving and
 * loading share the key names and value types, which must be changed together.
 */
#include <algorithm>

#include "BoomSectionControl/BSCTask.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {

constexpr const char* kFolder = "KX3Applications";
constexpr const char* kFile = "BoomSectionControl.sdm";
constexpr const char* kSection = "BscSettings";
constexpr std::int32_t kMedium = 1;
constexpr std::int32_t kPathKind = 1;

constexpr std::uint32_t kLookAheadTag = 82;
constexpr std::uint32_t kReferenceLengthTag = 33;
// Applied when loading: a stored look-ahead of 0.1 s becomes 0.3 s, and the default of 0.6 s lies
// above it.
constexpr float kShortestLookAhead = 0.3f;
constexpr std::uint32_t kMostPercent = 100;

template <typename T> bool Read(SettingsFile* file, const char* key, std::int32_t type, T& value)
{
    // The size passed to the store comes from T, so the variable's type has to agree with what
    // SaveSettings writes; the percentages are 32-bit on both sides for this reason.
    return SDGetValue(file, kSection, key, type, &value, sizeof value) != 0;
}

template <typename T> void Write(SettingsFile* file, const char* key, std::int32_t type, const T& value)
{
    SDSetValue(file, kSection, key, type, &value, sizeof value);
}

float Seconds(const VariableNumber& number)
{
    // A time that cannot be read in seconds is saved as 0, which LoadSettings later raises to the
    // shortest look-ahead of 0.3 s.
    double value = 0.0;
    return number.GetValueInUnit(&value, "sec") == SC_SUCCESS ? float(value) : 0.0f;
}

}  // namespace

void BSCTask::SetDefaultSettings()
{
    m_settings.controlMode = 0;
    m_settings.equipmentCapable = 0;
    m_settings.lookAheadOnTime.SetValueWithUnitId(kLookAheadTag, "sec", 1.0);
    m_settings.lookAheadOffTime.SetValueWithUnitId(kLookAheadTag, "sec", 0.6);
    m_settings.meterCount = 0;
    m_settings.sectionCount = 0;
    m_settings.sectionWidths.fill(0.0);
    m_settings.referenceLength.SetValueWithUnitId(kReferenceLengthTag, "in", 0.0);
    m_exteriorPercent = 100;
    m_interiorPercent = 0;
    m_coveragePercent = 100;
}

void BSCTask::LoadSettings()
{
    // A file that cannot be opened is no error here: the settings keep the values they had before
    // the call.
    SettingsFile* file = SDOpenSharedData(kMedium, kPathKind, kFolder, kFile, 1, 0);
    if (file == nullptr)
        return;
    for (auto [key, time] : {std::pair{"LookAheadOnTime", &m_settings.lookAheadOnTime},
                             std::pair{"LookAheadOffTime", &m_settings.lookAheadOffTime}}) {
        float seconds = 0.0f;
        if (Read(file, key, SD_TYPE_FLOAT, seconds))
            time->SetValueWithUnitId(kLookAheadTag, "sec", std::max(seconds, kShortestLookAhead));
    }
    std::uint8_t mode = 0;
    if (Read(file, "ControlMode", SD_TYPE_UNSIGNED, mode))
        m_settings.controlMode = mode;
    // The older all-or-nothing keys give way to the percentages, which are
    // read after them and win when both are present.
    for (auto [key, percent] : {std::pair{"ExteriorBndMinSkip", &m_exteriorPercent},
                                std::pair{"InteriorBndMinSkip", &m_interiorPercent}}) {
        std::uint8_t skip = 0;
        if (Read(file, key, SD_TYPE_UNSIGNED, skip)) {
            *percent = skip != 0 ? 100 : 0;
            // SaveSettings writes only the percentage keys, so an old key, once removed, is not
            // written again and cannot override a later choice.
            SDDeleteEntry(file, kSection, key);
        }
    }
    for (auto [key, percent] : {std::pair{"ExteriorBoundaryPercentOverlap", &m_exteriorPercent},
                                std::pair{"InteriorBoundaryPercentOverlap", &m_interiorPercent},
                                std::pair{"CoveragePercentOverlap", &m_coveragePercent}}) {
        // Read as 32 bits and capped before it is narrowed to 8: a stored 300 becomes 100, where a
        // plain cast would give 44.
        std::uint32_t value = 0;
        if (Read(file, key, SD_TYPE_UNSIGNED, value))
            *percent = std::uint8_t(std::min(value, kMostPercent));
    }
    SDCloseSharedData(file);
}

void BSCTask::SaveSettings()
{
    // An existing file is opened and updated in place; creating one is the fallback when that
    // fails. If both fail, the settings stay in memory only and the caller is not told.
    SettingsFile* file = SDOpenSharedData(kMedium, kPathKind, kFolder, kFile, 1, 1);
    if (file == nullptr)
        file = SDCreateSharedData(kMedium, kPathKind, kFolder, kFile, 1);
    if (file == nullptr)
        return;
    Write(file, "LookAheadOnTime", SD_TYPE_FLOAT, Seconds(m_settings.lookAheadOnTime));
    Write(file, "LookAheadOffTime", SD_TYPE_FLOAT, Seconds(m_settings.lookAheadOffTime));
    Write(file, "ControlMode", SD_TYPE_UNSIGNED, m_settings.controlMode);
    // Widened from the 8-bit member to the 32-bit value that LoadSettings reads back under this
    // key.
    Write(file, "ExteriorBoundaryPercentOverlap", SD_TYPE_UNSIGNED, std::uint32_t(m_exteriorPercent));
    Write(file, "InteriorBoundaryPercentOverlap", SD_TYPE_UNSIGNED, std::uint32_t(m_interiorPercent));
    Write(file, "CoveragePercentOverlap", SD_TYPE_UNSIGNED, std::uint32_t(m_coveragePercent));
    SDCloseSharedData(file);
}
