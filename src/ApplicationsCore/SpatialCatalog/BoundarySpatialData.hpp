#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"

// A field's boundaries: the polygons are its shape file, their attribute
// columns its data file. The record names the codes of those columns: the
// boundary names by "BoundaryNameID" and the headland items by
// "HeadlandLookupID".
class BoundarySpatialData : public RemovableMediaSpatialData {
public:
    struct BoundaryNameEntry {
        std::uint8_t passable = 0;
        std::uint8_t useDrivenHeadland = 0;
        std::string name;
        bool operator==(const BoundaryNameEntry&) const = default;
    };

    explicit BoundarySpatialData(std::uint8_t isModified);

    bool WriteXML(QBXMLWRTRElement* parent) const override;
    void ReadItemAttributes(const XMLPatternNode* itemElement) override;
    // A "NameIDPair" or "HeadlandLookup" child: the entry of its "ID" is
    // created or replaced; without an "ID" nothing changes.
    void ReadNameIDPair(const XMLPatternNode* element);
    void ReadHeadlandLookup(const XMLPatternNode* element);

    // Boundaries stored under catalog schema 1.0 have no data file. For that
    // version only, and only when the data file is missing, writes one with
    // the two columns every boundary layer has ("BoundaryType",
    // "BoundaryNameID", one value 0 each). True when the file was written.
    // Nothing is created for a fileName that is not a bare stem.
    bool CreateBoundaryDataFile(const std::string& catalogFolder, std::int32_t schemaMajor,
                                std::int32_t schemaMinor) const;

    std::map<std::uint8_t, BoundaryNameEntry> boundaryNames;
    std::map<std::uint8_t, BDC_ERID> headlandRefs;
};
