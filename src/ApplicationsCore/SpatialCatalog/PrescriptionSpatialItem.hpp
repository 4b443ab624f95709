#pragma once

#include <string>
#include <vector>

#include "SpatialCatalog/PrescriptionSpatialData.hpp"
#include "SpatialCatalog/RemovableMediaSpatialItem.hpp"

// A prescription map made elsewhere, read only. The moniker it lends names
// the unit of the layer's rate column.
class PrescriptionSpatialItem : public RemovableMediaSpatialItem {
public:
    struct Rate {
        std::uint8_t encodedValue;
        double value;
    };

    PrescriptionSpatialItem(SpatialData* record, bool& created);

    LayerMoniker* GetLayerMoniker() override;
    // Prescriptions are never changed by the display: always true.
    bool ReleaseLayerMoniker(LayerMoniker*& moniker) override;

    std::string GetName() const { return Read(&PrescriptionSpatialData::name); }
    std::string GetDataPlaneID() const { return Read(&PrescriptionSpatialData::dataPlaneID); }
    UnitOfMeasure* GetSourceUnit() const { return Read(&PrescriptionSpatialData::sourceUnit); }
    UnitOfMeasure* GetTargetUnit() const { return Read(&PrescriptionSpatialData::targetUnit); }
    Representation* GetRepresentation() const { return Read(&PrescriptionSpatialData::representation); }
    VariableNumber GetOutOfFieldRate() const { return Read(&PrescriptionSpatialData::outOfFieldRate); }
    VariableNumber GetLossOfGPSRate() const { return Read(&PrescriptionSpatialData::lossOfGPSRate); }
    VariableNumber GetMinimumRate() const { return Read(&PrescriptionSpatialData::minimumRate); }
    VariableNumber GetMaximumRate() const { return Read(&PrescriptionSpatialData::maximumRate); }
    void GetCropInputRef(BDC_ERID& erid) const { erid = Read(&PrescriptionSpatialData::cropInputRef); }
    // The unit the prescription's rates are shown in: its target unit, else
    // the unit of its rate column; null when it names neither.
    UnitOfMeasure* GetRateUnit() const;
    // Shows each of the four fallback rates that holds a value in that unit,
    // where its representation allows it. The numbers are the catalog's,
    // read by every task that holds the item, so they change only under
    // the catalog lock.
    void ShowRatesIn(UnitOfMeasure* unit);
    // 1 and the rate of the code, or 0 and 0.0 when the code is not in the table.
    std::uint32_t GetRate(std::uint8_t encodedValue, double& rate) const;
    // Every (code, rate) of the table, the largest rate first; the count.
    std::uint32_t GetAllRates(std::vector<Rate>& rates) const;

private:
    LayerMoniker::ColumnUnits m_columnUnits;
};
