/*
 * Serves the rates of a prescription record and lends a moniker that carries the unit of the rate
 * column. The methods that read or change the rates here hold the catalog for their whole body,
 * since they work on the shared record directly. The column unit list is filled once, in the
 * constructor, and is the only state the item adds.
 */
#include "SpatialCatalog/PrescriptionSpatialItem.hpp"

#include <algorithm>

// The record must be a non-null PrescriptionSpatialData, because it is downcast and read at once.
// The list gets one entry even when the source unit is null.
PrescriptionSpatialItem::PrescriptionSpatialItem(SpatialData* record, bool& created)
    : RemovableMediaSpatialItem(record, created),
      m_columnUnits{static_cast<PrescriptionSpatialData*>(record)->sourceUnit}
{
}

LayerMoniker* PrescriptionSpatialItem::GetLayerMoniker()
{
    LayerMoniker* moniker = SpatialItem::GetLayerMoniker();
    // The moniker receives a pointer to the item's own list, so the list belongs to the item. A
    // null moniker is passed on to the caller unchanged.
    if (moniker != nullptr)
        moniker->SetColumnUnits(&m_columnUnits);
    return moniker;
}

bool PrescriptionSpatialItem::ReleaseLayerMoniker(LayerMoniker*& moniker)
{
    // The base class still does the release; only its result is dropped.
    SpatialItem::ReleaseLayerMoniker(moniker);
    return true;
}

UnitOfMeasure* PrescriptionSpatialItem::GetRateUnit() const
{
    Hold held(m_catalog);
    const auto* record = static_cast<const PrescriptionSpatialData*>(m_record);
    return record->targetUnit != nullptr ? record->targetUnit : record->sourceUnit;
}

void PrescriptionSpatialItem::ShowRatesIn(UnitOfMeasure* unit)
{
    if (unit == nullptr)
        return;
    // One hold spans all four rates, so another holder of the catalog can't see some in the old
    // unit and some in the new.
    Hold held(m_catalog);
    auto* record = static_cast<PrescriptionSpatialData*>(m_record);
    // Only the display unit changes: nothing to write back to the file.
    for (VariableNumber* rate :
         {&record->minimumRate, &record->maximumRate, &record->outOfFieldRate, &record->lossOfGPSRate})
        if (rate->IsValid())
            rate->SetTargetUnitOfMeasure(unit);
}

std::uint32_t PrescriptionSpatialItem::GetRate(std::uint8_t encodedValue, double& rate) const
{
    Hold held(m_catalog);
    const auto& table = static_cast<const PrescriptionSpatialData*>(m_record)->valueLookup;
    const auto found = table.find(encodedValue);
    // The rate is set in both cases, so the return value is what tells a stored rate of 0.0 from
    // an unknown code.
    rate = found != table.end() ? found->second : 0.0;
    return found != table.end() ? 1 : 0;
}

std::uint32_t PrescriptionSpatialItem::GetAllRates(std::vector<Rate>& rates) const
{
    Hold held(m_catalog);
    // Earlier contents of the caller's vector are dropped, so an empty table gives an empty vector
    // and 0.
    rates.clear();
    for (const auto& [code, value] : static_cast<const PrescriptionSpatialData*>(m_record)->valueLookup)
        rates.push_back({code, value});
    // The map delivers codes in ascending order, and the stable sort keeps that order among equal
    // rates: 1 -> 50, 2 -> 80, 3 -> 50 comes out as codes 2, 1, 3.
    std::stable_sort(rates.begin(), rates.end(), [](const Rate& a, const Rate& b) { return a.value > b.value; });
    return static_cast<std::uint32_t>(rates.size());
}
