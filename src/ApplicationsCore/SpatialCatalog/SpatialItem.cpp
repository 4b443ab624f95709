/*
 * Gives clients access to one catalog record and to its layer files. Hold guards the record with
 * the catalog lock, while a separate semaphore guards the layer files from GetLayerMoniker until
 * ReleaseLayerMoniker. Where both are needed the semaphore is taken first, so a thread must not
 * ask for the moniker while it holds the catalog lock, or two threads could block each other.
 * Releasing a modified moniker carries the layer's extent, the node and the time back into the
 * record.
 */
#include "SpatialCatalog/SpatialItem.hpp"

#include <new>

#include "OSWrapper/Assert.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/ABCurveSpatialData.hpp"
#include "SpatialCatalog/CurveTrackSpatialData.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {
constexpr char kSource[] = "ApplicationsCore\\SpatialCatalog\\SpatialItem";

// Named after the layer files it guards; items without files guard none and
// need no name.
BinarySemaphore ItemSemaphore(const std::string& fileName)
{
    if (fileName.empty())
        return BinarySemaphore();
    // The name "B7" gives "semSpatialItemB7"; the folder plays no part in it.
    return BinarySemaphore(true, ("semSpatialItem" + fileName).c_str());
}

// Layers of these types hold coordinates relative to a point of the record,
// so a saved extent is moved by that point.
void MoveExtentBy(Extent& extent, const VariableNumber& latitude, const VariableNumber& longitude)
{
    // Adds plain source values, so the extent and the point must use the same unit. A layer
    // reaching from -0.001 to 0.002 around latitude 42.5 becomes 42.499 to 42.502.
    const double north = latitude.GetSourceValue();
    const double east = longitude.GetSourceValue();
    extent.SetNorth(extent.GetNorth() + north);
    extent.SetSouth(extent.GetSouth() + north);
    extent.SetEast(extent.GetEast() + east);
    extent.SetWest(extent.GetWest() + east);
}
}  // namespace

// Without a catalog the guard does nothing, and the destructor makes the same test, so lock and
// unlock stay paired.
SpatialItem::Hold::Hold(SpatialCatalogSystem* catalog) : m_catalog(catalog)
{
    if (m_catalog != nullptr)
        m_catalog->Lock();
}

SpatialItem::Hold::~Hold()
{
    if (m_catalog != nullptr)
        m_catalog->Unlock();
}

// The record is read while the members are initialised, so it must not be null, and it has to
// outlive the item.
SpatialItem::SpatialItem(SpatialData* record, bool& created)
    : m_catalog(SpatialCatalogSystem::Current()),
      m_record(record),
      m_semaphore(ItemSemaphore(record->fileName))
{
    created = true;
}

SpatialItem::~SpatialItem()
{
    // Clears the link only if it still points here, so another item's link is left alone.
    if (m_record->SharedCopy == this)
        m_record->SharedCopy = nullptr;
    delete m_moniker;
}

std::int32_t SpatialItem::GetGeometryType() const
{
    return Read(&SpatialData::spatialGeometryType);
}

Extent SpatialItem::GetExtent() const
{
    return Read(&SpatialData::MBR);
}

std::uint32_t SpatialItem::SetExtent(const Extent& extent)
{
    if (!extent.HasUnitOfMeasure()) {
        AssertionFailed("UofM != NULL", kSource, __LINE__);
        return 0;
    }
    Write(&SpatialData::MBR, extent);
    // The record is changed before the file is written, so the file gets the new extent. The
    // result 1 does not tell whether the writing worked.
    SaveCatalogFile();
    return 1;
}

std::string SpatialItem::LayerFolder() const
{
    Hold held(m_catalog);
    // Global records carry their own folder; for others it follows from the field id.
    if (m_record->fieldId == SpatialCatalogGlobalId)
        return m_record->layerFolder;
    return m_catalog != nullptr ? m_catalog->FieldFolder(m_record->fieldId) : std::string();
}

LayerMoniker* SpatialItem::GetLayerMoniker()
{
    // Outside the catalog lock: a holder that saves its layer may need it.
    const std::string fileName = GetFileName();
    if (!IsLayerFileStem(fileName))
        return nullptr;  // a name from a file that would lead out of the folder
    // Stays taken after the return; ReleaseLayerMoniker gives it back.
    m_semaphore.Take();
    if (m_moniker == nullptr) {
        const std::uint8_t type = GetItemType();
        // The mask chooses the files: 3 for a boundary means shape and attribute file, 1 for a
        // curve track only the shape file. A type beyond the table gets 0.
        m_moniker = new (std::nothrow)
            LayerMoniker(LayerFolder(), fileName, type < TypeCount ? LayerFilesMask[type].mask : 0);
    }
    return m_moniker;
}

bool SpatialItem::ReleaseLayerMoniker(LayerMoniker*& moniker)
{
    // Only the moniker handed out by this item is accepted; otherwise the semaphore stays as it
    // is.
    if (moniker == nullptr || moniker != m_moniker)
        return false;
    if (moniker->GetModified() == 1) {
        Hold held(m_catalog);
        if (m_catalog != nullptr)
            m_record->sourceNode = m_catalog->nodeId;
        SpatialCatalogSystem::StampLastModified(&m_record->lastModified);
        // Curve types need the shift by their reference point, boundaries and flag sessions take
        // the layer's extent unchanged, and the other types keep the extent they had.
        switch (m_record->itemType) {
        case ITEM_TYPE_CURVE_TRACK: {
            moniker->GetExtent(m_record->MBR);
            const auto* track = static_cast<const CurveTrackSpatialData*>(m_record);
            MoveExtentBy(m_record->MBR, track->referenceLatitude, track->referenceLongitude);
            break;
        }
        case ITEM_TYPE_AB_CURVE: {
            moniker->GetExtent(m_record->MBR);
            const auto* curve = static_cast<const ABCurveSpatialData*>(m_record);
            MoveExtentBy(m_record->MBR, curve->aLatitude, curve->aLongitude);
            break;
        }
        case ITEM_TYPE_BOUNDARY:
        case ITEM_TYPE_FLAG_SESSION: moniker->GetExtent(m_record->MBR); break;
        default: break;
        }
        m_record->modified = 1;
    }
    moniker = nullptr;
    // Deleted before the semaphore is given, so the next holder finds null and builds a fresh
    // moniker.
    delete m_moniker;
    m_moniker = nullptr;
    m_semaphore.Give();
    return true;
}

bool SpatialItem::RenewERID()
{
    return false;
}

std::string SpatialItem::GetFileName() const
{
    return Read(&SpatialData::fileName);
}

void SpatialItem::GetERID(BDC_ERID& erid) const
{
    erid = Read(&SpatialData::erid);
}

void SpatialItem::GetFieldERID(BDC_ERID& erid) const
{
    erid = Read(&SpatialData::fieldId);
}

void SpatialItem::GetSourceNodeERID(BDC_ERID& erid) const
{
    erid = Read(&SpatialData::sourceNode);
}

void SpatialItem::GetLastModified(DateTime& time) const
{
    time = Read(&SpatialData::lastModified);
}

std::uint8_t SpatialItem::GetItemType() const
{
    return m_record->itemType;
}

StatusCode SpatialItem::Use(std::int32_t purpose)
{
    Hold held(m_catalog);
    // The cast is unchecked: call this only on an item whose record is a
    // RemovableMediaSpatialData.
    static_cast<RemovableMediaSpatialData*>(m_record)->usePurposes.insert(purpose);
    return SC_SUCCESS;
}

StatusCode SpatialItem::Unuse(std::int32_t purpose)
{
    Hold held(m_catalog);
    auto& purposes = static_cast<RemovableMediaSpatialData*>(m_record)->usePurposes;
    const auto found = purposes.find(purpose);
    if (found == purposes.end())
        return SC_OBJECT_NOT_FOUND;
    purposes.erase(found);
    // The item deletes itself with its last purpose, so it must come from new and the caller must
    // not touch it afterwards. The lock is still freed, because held keeps its own catalog
    // pointer.
    if (purposes.empty())
        delete this;
    return SC_SUCCESS;
}

void SpatialItem::SaveCatalogFile()
{
    if (m_catalog == nullptr)
        return;
    BDC_ERID field;
    GetFieldERID(field);
    m_catalog->WriteFileOf(GetItemType(), field);
}

void SpatialItem::MarkModified()
{
    m_record->modified = 1;
}

bool SpatialItem::SetFromValue(VariableNumber& number, const VariableNumber& value)
{
    if (!value.IsValid() || value.GetRepresentation() == nullptr || value.GetSourceUnitOfMeasure() == nullptr)
        return false;
    // Worked on a copy, so a value that the number refuses leaves it unchanged.
    VariableNumber changed = number;
    if (changed.SetValueWithUnitId(value.GetRepresentation()->GetDomainTag(),
                                   value.GetSourceUnitOfMeasure()->GetDomainId(), value.GetSourceValue()) != SC_SUCCESS)
        return false;
    number = changed;
    return true;
}
