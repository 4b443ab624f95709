/*
 * Gives tasks access to one rate copy through an accessor, with the writer built on the reader so
 * that both share the same object pointer. Reading resolves the meter's table and then the section
 * in it; writing takes the same path but adds a missing table. Without an object the calls fail,
 * answer null or do nothing.
 */
#include "MapBasedControl/MBCRateDataObjectReader.hpp"

#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {
constexpr const char* kSource = "Documentation\\MapBasedControl\\MBCRateDataObjectReader";
} // namespace

MBCRateDataObjectReader::MBCRateDataObjectReader(MBCRateDataObject* dataObject)
    : IPCDataObjectAccessor(dataObject), m_rates(dataObject)
{
    if (dataObject == nullptr)
        AssertionFailed("dataObject != NULL", kSource, __LINE__);
}

// The base is built before m_rates, so its object is already resolved from the message when it is
// fetched here.
MBCRateDataObjectReader::MBCRateDataObjectReader(const std::uint8_t* updateMessage)
    : IPCDataObjectAccessor(updateMessage),
      m_rates(static_cast<MBCRateDataObject*>(IPCDataObjectAccessor::GetObject()))
{
}

std::uint32_t MBCRateDataObjectReader::GetRate(std::uint32_t meter, std::uint32_t section,
                                               VariableNumber& rate) const
{
    if (m_rates == nullptr)
        return SC_FAIL;
    MBCRateDataObject::SectionTable* table = nullptr;
    if (m_rates->GetSectionTable(meter, table) != SC_SUCCESS)
        return SC_FAIL;
    return m_rates->GetSectionRate(table, section, rate);
}

const MapLoggingRxPointDataObject* MBCRateDataObjectReader::GetRxPoint() const
{
    return m_rates != nullptr ? &m_rates->GetRxPoint() : nullptr;
}

bool MBCRateDataObjectReader::HasRates() const
{
    return m_rates != nullptr && m_rates->GetHasRates() != 0;
}

std::uint32_t MBCRateDataObjectWriter::SetRate(std::uint32_t meter, std::uint32_t section,
                                               const VariableNumber& rate)
{
    if (m_rates == nullptr)
        return SC_FAIL;
    MBCRateDataObject::SectionTable* table = nullptr;
    // AddMeter hands back only a status, so the new table is looked up again. With meter 3
    // unknown, setting section 5 creates its table and stores the rate; setting section 6
    // afterwards finds the table at once.
    if (m_rates->GetSectionTable(meter, table) != SC_SUCCESS) {
        if (m_rates->AddMeter(meter) != SC_SUCCESS || m_rates->GetSectionTable(meter, table) != SC_SUCCESS)
            return SC_FAIL;
    }
    return m_rates->AddSectionRate(table, section, rate);
}

void MBCRateDataObjectWriter::ClearRates()
{
    // This also resets the has-rates flag, so SetHasRates has to come after it.
    if (m_rates != nullptr)
        m_rates->ClearTables();
}

bool MBCRateDataObjectWriter::SetRxPoint(const MapLoggingRxPointDataObject& rxPoint)
{
    if (m_rates == nullptr)
        return false;
    m_rates->GetRxPoint().GetNavigationSet() = rxPoint.GetNavigationSet();
    m_rates->GetRxPoint().GetFrequencyValidator() = rxPoint.GetFrequencyValidator();
    return true;
}

void MBCRateDataObjectWriter::SetHasRates(std::uint32_t hasRates)
{
    if (m_rates != nullptr)
        m_rates->SetHasRates(hasRates);
}
