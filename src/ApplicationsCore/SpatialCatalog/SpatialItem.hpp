#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/Extent.hpp"
#include "SpatialLibrary/LayerMoniker.hpp"

class DefinedTypeValue;
class SpatialCatalogSystem;
class SpatialData;
class VariableNumber;

// Use purposes: who keeps an item. An item lives while any is registered.
enum SpatialItemUsePurpose : std::int32_t {
    USE_PURPOSE_COLLECTION = 0,
    USE_PURPOSE_BOUNDARY_RECORDING = 1,
    USE_PURPOSE_RATE_CONTROL = 3,
    USE_PURPOSE_CURVE_TRACK = 4,
    USE_PURPOSE_GUIDANCE_BUSINESS_LOGIC = 5,
    USE_PURPOSE_AB_CURVE_TRACKING = 11,
};

// The object through which a task works with one record of the catalog: it
// counts the purposes that keep it, lends out the record's layer files one
// holder at a time (the layer moniker) and reads and changes the record's
// fields. The record stays owned by the catalog; there is at most one item
// per record (the record's SharedCopy). Items are made only by a shared
// collection and destroy themselves when the last purpose is withdrawn.
//
// The accessors take the catalog lock, so no change overlaps a catalog file
// being written from the same record.
class SpatialItem {
public:
    // created reports whether the item's semaphore could be made.
    SpatialItem(SpatialData* record, bool& created);
    virtual ~SpatialItem();
    SpatialItem(const SpatialItem&) = delete;
    SpatialItem& operator=(const SpatialItem&) = delete;

    virtual std::int32_t GetGeometryType() const;
    virtual Extent GetExtent() const;
    // Stores the extent and rewrites the catalog file: 1, or 0 for an extent
    // without a unit (nothing changes).
    virtual std::uint32_t SetExtent(const Extent& extent);
    // Waits until no other holder has the layer files, then lends them; null
    // for the types without layer files.
    virtual LayerMoniker* GetLayerMoniker();
    // Takes back the moniker this item lent and clears the caller's pointer;
    // a moniker whose layer was saved marks the record changed. False for a
    // null or foreign moniker, which changes nothing.
    virtual bool ReleaseLayerMoniker(LayerMoniker*& moniker);
    // A new identity with the layer files moved to its name (boundaries only).
    virtual bool RenewERID();
    virtual std::string GetFileName() const;

    void GetERID(BDC_ERID& erid) const;
    void GetFieldERID(BDC_ERID& erid) const;
    void GetSourceNodeERID(BDC_ERID& erid) const;
    void GetLastModified(DateTime& time) const;
    std::uint8_t GetItemType() const;

    StatusCode Use(std::int32_t purpose);
    // Withdraws one registration: SC_OBJECT_NOT_FOUND when the purpose is not
    // registered. The last withdrawal destroys the item: the caller must not
    // touch it afterwards.
    StatusCode Unuse(std::int32_t purpose);
    bool HasLayerMonikerOut() const { return m_moniker != nullptr; }

    // Has the catalog file that lists the record rewritten.
    void SaveCatalogFile();

protected:
    // Field access under the catalog lock; the setters mark the record modified.
    template <typename Record, typename T>
    T Read(T Record::*field) const
    {
        Hold held(m_catalog);
        return static_cast<const Record*>(m_record)->*field;
    }
    template <typename Record, typename T>
    void Write(T Record::*field, const T& value)
    {
        Hold held(m_catalog);
        static_cast<Record*>(m_record)->*field = value;
        MarkModified();
    }
    // Taken only when valid; an invalid value leaves the record untouched.
    template <typename Record, typename T>
    bool WriteWhenValid(T Record::*field, const T& value)
    {
        if (!value.IsValid())
            return false;
        Write(field, value);
        return true;
    }
    // The record's number becomes the given number's value in its own unit.
    template <typename Record>
    bool WriteFromValue(VariableNumber Record::*field, const VariableNumber& value)
    {
        Hold held(m_catalog);
        if (!SetFromValue(static_cast<Record*>(m_record)->*field, value))
            return false;
        MarkModified();
        return true;
    }
    static bool SetFromValue(VariableNumber& number, const VariableNumber& value);
    void MarkModified();

    // The folder of the record's layer files, ending in a backslash.
    std::string LayerFolder() const;

    // The catalog lock, when a catalog exists.
    class Hold {
    public:
        explicit Hold(SpatialCatalogSystem* catalog);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        SpatialCatalogSystem* m_catalog;
    };

    SpatialCatalogSystem* const m_catalog;
    // Set by the holder under the item's semaphore; the catalog reads it
    // under its own lock to know whether the layer is still out.
    std::atomic<LayerMoniker*> m_moniker{nullptr};
    SpatialData* const m_record;
    BinarySemaphore m_semaphore;
};
