#include "CSDR/ModelOffsetTable.hpp"

#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRLog.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <array>
#include <cstring>

namespace {

constexpr const char* kFolder = "KX3Applications";
constexpr const char* kFile = "CSDRModelOffsets.sdm";
// A section name longer than this is cut, as the file reader's buffer was.
constexpr std::size_t kSectionNameLimit = 31;
// Units and directions are at most 20 characters, plus the terminator.
using ShortText = std::array<char, 21>;

bool ReadFloat(SettingsFile* file, const std::string& section, const char* key, float& value)
{
    return SDGetValue(file, section.c_str(), key, SD_TYPE_FLOAT, &value, sizeof value) != 0;
}

bool ReadText(SettingsFile* file, const std::string& section, const char* key, ShortText& text)
{
    text.fill('\0');
    const bool read = SDGetValue(file, section.c_str(), key, SD_TYPE_STRING, text.data(), text.size()) != 0;
    text.back() = '\0';
    return read;
}

// The directions are members of the inline direction type, named by their
// domain ids.
bool SetDirection(DefinedTypeValue& direction, const ShortText& memberId)
{
    DefinedTypeValue value;
    if (value.SetRepresentation(CSDR_DT_INLINE_DIRECTION) != SC_SUCCESS)
        return false;
    const DefinedRepresentation* representation = value.GetDefinedRepresentation();
    EnumerationMember* member =
        representation != nullptr ? representation->FindMemberById(memberId.data()) : nullptr;
    if (member == nullptr || value.Set(value.GetDefinedRepresentation(), member) != SC_SUCCESS)
        return false;
    direction = value;
    return true;
}

bool SetOffset(VariableNumber& offset, const ShortText& unitId, float value)
{
    UnitSystemManager* units = UnitSystemManager::GetManager();
    UnitOfMeasure* unit = units != nullptr ? units->FindUnitOfMeasure(unitId.data()) : nullptr;
    return unit != nullptr && offset.SetValueInUnit(unit, static_cast<double>(value)) == SC_SUCCESS;
}

} // namespace

void ModelOffsetTable::InitModelOffsetTable()
{
    for (std::uint32_t code : {2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 43u, 44u})
        m_sections[code] = "M" + std::to_string(code) + "_Sprayer";
    m_sections[35] = "M35_Spreader";
}

bool ModelOffsetTable::HasModelOffsetSettings(std::uint32_t controllerModel) const
{
    return m_sections.count(controllerModel) != 0;
}

std::uint32_t ModelOffsetTable::LoadSettingsForMachineModel(std::uint32_t controllerModel,
                                                            MachineOffsetSettings& record,
                                                            std::int32_t appsDataState) const
{
    if (appsDataState == ADAS_NO_DATA_LOADED) {
        DebugHistoryLog(CSDRDebugLog(),
                        "BL::LoadSettingsForMachineModel() - Unable to load settings because card is "
                        "not ready");
        return SC_FAIL;
    }
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kFolder, kFile, 0, 1));
    if (!file)
        return SC_FAIL;
    const auto entry = m_sections.find(controllerModel);
    if (entry == m_sections.end())
        return SC_FAIL;
    const std::string section = entry->second.substr(0, kSectionNameLimit);

    float receiverToAxle = 0.0f;
    float axleToConnection = 0.0f;
    ShortText receiverUnits{};
    ShortText receiverDir{};
    ShortText connectionUnits{};
    ShortText connectionDir{};
    if (!ReadFloat(file.Get(), section, "ReceiverToAxleOffset", receiverToAxle) ||
        !ReadText(file.Get(), section, "ReceiverToAxleUnits", receiverUnits) ||
        !ReadText(file.Get(), section, "ReceiverToAxleDir", receiverDir) ||
        !ReadFloat(file.Get(), section, "AxleToConnectionOffset", axleToConnection) ||
        !ReadText(file.Get(), section, "AxleToConnectionUnits", connectionUnits) ||
        !ReadText(file.Get(), section, "AxleToConnectionDir", connectionDir)) {
        DebugHistoryLog(CSDRDebugLog(),
                        "BL::LoadSettingsForMachineModel() - Could not load values from file!\n");
        return SC_FAIL;
    }
    DebugHistoryLog(
        CSDRDebugLog(),
        "BL::LoadSettingsForMachineModel - Found and loaded offset settings for current controller %d\n",
        static_cast<int>(controllerModel));
    const bool valid = SetOffset(record.receiverInlineOffset, receiverUnits, receiverToAxle) &&
                       SetDirection(record.receiverInlineOffsetDirection, receiverDir) &&
                       SetOffset(record.connectionInlineOffset, connectionUnits, axleToConnection) &&
                       SetDirection(record.connectionInlineOffsetDirection, connectionDir);
    if (!valid) {
        DebugHistoryLog(CSDRDebugLog(),
                        "BL::LoadSettingsForMachineModel() - Values loaded but were invalid!\n");
        return SC_FAIL;
    }
    return SC_SUCCESS;
}
