#include "MapLoggingDataObjects/MapLoggingPointDataObjectReader.hpp"

#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "OSWrapper/Assert.hpp"

namespace {
// Where the assertion texts say the check sits.
constexpr const char* kWriterSource = "Documentation\\MapLogging\\MapLoggingPointDataObjectWriter";
}  // namespace

MapLoggingPointDataObjectReader::MapLoggingPointDataObjectReader(MapLoggingPointDataObject* object)
    : IPCDataObjectAccessor(object), MapLoggingPointObject(object)
{
}

MapLoggingPointDataObjectReader::MapLoggingPointDataObjectReader(const std::uint8_t* updateMessage)
    : IPCDataObjectAccessor(updateMessage),
      MapLoggingPointObject(static_cast<MapLoggingPointDataObject*>(IPCDataObjectAccessor::GetObject()))
{
}

FDSRConfigDataObject* MapLoggingPointDataObjectReader::GetConfigurationData() const
{
    return MapLoggingPointObject != nullptr ? &MapLoggingPointObject->GetConfiguration() : nullptr;
}

FDSRRunTimeDataObject* MapLoggingPointDataObjectReader::GetRunTimeData() const
{
    return MapLoggingPointObject != nullptr ? &MapLoggingPointObject->GetRunTime() : nullptr;
}

bool MapLoggingPointDataObjectReader::IsConfigurationRevision(std::uint32_t revision) const
{
    if (MapLoggingPointObject == nullptr)
        return false;
    std::uint32_t stored = 0;
    MapLoggingPointObject->GetConfiguration().GetConfigurationNumber(stored);
    return stored == revision;
}

std::uint8_t MapLoggingPointDataObjectReader::HasRunTimeData() const
{
    return MapLoggingPointObject != nullptr ? MapLoggingPointObject->HasRunTime() : 0;
}

bool MapLoggingPointDataObjectWriter::SetConfigurationData(const FDSRConfigDataObject& configuration)
{
    if (MapLoggingPointObject == nullptr)
        return false;
    MapLoggingPointObject->GetConfiguration() = configuration;
    MapLoggingPointObject->SetHasRunTime(0);
    return true;
}

bool MapLoggingPointDataObjectWriter::SetRunTimeData(const FDSRRunTimeDataObject& runTime)
{
    if (MapLoggingPointObject == nullptr)
        return false;
    MapLoggingPointObject->GetRunTime() = runTime;
    MapLoggingPointObject->SetHasRunTime(1);
    return true;
}

MapLoggingPointDataObject* MapLoggingPointDataObjectWriter::CopyFrom(
    const MapLoggingPointDataObjectReader& readerToCopyFrom)
{
    MapLoggingPointDataObject* source = readerToCopyFrom.GetPointObject();
    NRV_ASSERT(MapLoggingPointObject != NULL, kWriterSource);
    if (source == nullptr)
        AssertionFailed("readerToCopyFrom.MapLoggingPointObject != NULL", kWriterSource, __LINE__);
    if (MapLoggingPointObject == nullptr || source == nullptr || source == MapLoggingPointObject)
        return MapLoggingPointObject;
    MapLoggingPointObject->GetConfiguration() = source->GetConfiguration();
    MapLoggingPointObject->GetRunTime() = source->GetRunTime();
    MapLoggingPointObject->SetHasRunTime(source->HasRunTime());
    MapLoggingPointObject->SetFlags(source->GetFlags());
    MapLoggingPointObject->GetConfiguration().SetRunTimeDataObject(&MapLoggingPointObject->GetRunTime());
    return MapLoggingPointObject;
}

void MapLoggingPointDataObjectWriter::SetFlag(std::uint8_t bit, bool set)
{
    if (MapLoggingPointObject == nullptr)
        return;
    const std::uint8_t flags = MapLoggingPointObject->GetFlags();
    MapLoggingPointObject->SetFlags(set ? std::uint8_t(flags | bit) : std::uint8_t(flags & ~bit));
}
