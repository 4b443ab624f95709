#pragma once

#include <string>

#include "SpatialCatalog/ReferenceSpatialData.hpp"
#include "SpatialCatalog/RemovableMediaSpatialItem.hpp"

// A reference layer made elsewhere. Its setters only describe how the layer
// is shown: they do not mark the record for writing (reference layers are
// never written back).
class ReferenceSpatialItem : public RemovableMediaSpatialItem {
public:
    using RemovableMediaSpatialItem::RemovableMediaSpatialItem;

    std::string GetName() const { return Read(&ReferenceSpatialData::name); }
    std::string GetDataPlaneID() const { return Read(&ReferenceSpatialData::dataPlaneID); }
    void SetDataPlaneID(const std::string& id) { Store(&ReferenceSpatialData::dataPlaneID, id); }
    UnitOfMeasure* GetTargetUnit() const { return Read(&ReferenceSpatialData::targetUnit); }
    void SetTargetUnit(UnitOfMeasure* unit) { Store(&ReferenceSpatialData::targetUnit, unit); }
    Representation* GetRepresentation() const { return Read(&ReferenceSpatialData::representation); }
    void SetRepresentation(Representation* representation)
    {
        Store(&ReferenceSpatialData::representation, representation);
    }

private:
    template <typename T>
    void Store(T ReferenceSpatialData::*field, const T& value)
    {
        Hold held(m_catalog);
        static_cast<ReferenceSpatialData*>(m_record)->*field = value;
    }
};
