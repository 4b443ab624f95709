#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"

// Flag modes of a flag session.
enum FlagMode : std::int32_t {
    FLAG_MODE_POINT = 0,
    FLAG_MODE_LINE = 1,
    FLAG_MODE_AREA = 2,
};

// The flags of one flag type set in one session: the flags are the points
// of its shape file.
class FlagSessionSpatialData : public RemovableMediaSpatialData {
public:
    explicit FlagSessionSpatialData(std::uint8_t isModified);

    bool WriteXML(QBXMLWRTRElement* parent) const override;
    void ReadItemAttributes(const XMLPatternNode* itemElement) override;

    BDC_ERID flagTypeRef;
    std::string widthDataPlaneID;
    std::int32_t flagMode = FLAG_MODE_POINT;
    BDC_ERID session;
};
