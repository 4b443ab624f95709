/*
 * Keeps rates in a two-level lookup, from meter to section table to rate, whose maps are placed in
 * the owner's partition and must be destroyed by hand. Filling goes through AddMeter,
 * GetSectionTable and AddSectionRate; reading uses the same table lookup and then GetSectionRate.
 * ClearTables empties the lookup before it is filled anew, and the factory builds and removes
 * whole copies in the same partition. Without a partition the lookup stays null, and adding or
 * finding a meter answers SC_FAIL.
 */
#include "MapBasedControl/MBCRateDataObject.hpp"

#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"

namespace {
constexpr const char* kSource = "Documentation\\MapBasedControl\\MBCRateDataObject";
constexpr const char* kFactorySource = "Documentation\\MapBasedControl\\MBCRateDataObjectFactory";
} // namespace

MBCRateDataObject::MBCRateDataObject(IPCDataObjectManager* manager, MemoryPartition* partition)
    : IPCCommonDataObject(manager), m_partition(partition)
{
    if (partition == nullptr) {
        AssertionFailed("partition != NULL", kSource, __LINE__);
        return;
    }
    m_rateTableLookup = new (*partition) MeterTable();
    if (m_rateTableLookup == nullptr)
        AssertionFailed("RateTableLookup != NULL", kSource, __LINE__);
}

MBCRateDataObject::~MBCRateDataObject()
{
    if (m_partition == nullptr || m_rateTableLookup == nullptr)
        return;
    // The meter map holds bare pointers, so the section tables go first; destroying the map alone
    // would leave their blocks taken in the partition.
    ClearTables();
    m_rateTableLookup->~MeterTable();
    m_partition->Free(m_rateTableLookup);
    m_rateTableLookup = nullptr;
}

void MBCRateDataObject::PrepareUpdateMessage()
{
    IPCCommonDataObject::PrepareUpdateMessage();
    ClearTables();
}

std::uint32_t MBCRateDataObject::AddMeter(std::uint32_t meter)
{
    if (m_rateTableLookup == nullptr)
        return SC_FAIL;
    // With eight meters stored a ninth is refused. Room is tested before presence, so once the map
    // is full a meter already stored is reported here too.
    if (m_rateTableLookup->size() >= MAX_METER_COUNT) {
        AssertionFailed("RateTableLookup->size() <= MAX_METER_COUNT", kSource, __LINE__);
        return SC_FAIL;
    }
    if (m_rateTableLookup->count(meter) != 0)
        return SC_FAIL;
    SectionTable* newSectionTable = new (*m_partition) SectionTable();
    if (newSectionTable == nullptr) {
        AssertionFailed("newSectionTable != NULL", kSource, __LINE__);
        return SC_FAIL;
    }
    m_rateTableLookup->emplace(meter, newSectionTable);
    return SC_SUCCESS;
}

std::uint32_t MBCRateDataObject::GetSectionTable(std::uint32_t meter, SectionTable*& table) const
{
    table = nullptr;
    if (m_rateTableLookup == nullptr)
        return SC_FAIL;
    const auto it = m_rateTableLookup->find(meter);
    if (it == m_rateTableLookup->end())
        return SC_FAIL;
    table = it->second;
    return SC_SUCCESS;
}

std::uint32_t MBCRateDataObject::AddSectionRate(SectionTable* table, std::uint32_t section,
                                                const VariableNumber& rate)
{
    if (table == nullptr) {
        AssertionFailed("sectionTableLookup != NULL", kSource, __LINE__);
        return SC_FAIL;
    }
    if (table->size() >= MAX_SECTION_COUNT) {
        AssertionFailed("sectionTableLookup->size() <= MAX_SECTION_COUNT", kSource, __LINE__);
        return SC_FAIL;
    }
    // emplace does not overwrite: section 4 set to 100 and then to 120 keeps 100, and the second
    // call answers SC_FAIL.
    return table->emplace(section, rate).second ? SC_SUCCESS : SC_FAIL;
}

std::uint32_t MBCRateDataObject::GetSectionRate(const SectionTable* table, std::uint32_t section,
                                                VariableNumber& rate) const
{
    if (table == nullptr) {
        AssertionFailed("sectionTableLookup != NULL", kSource, __LINE__);
        return SC_FAIL;
    }
    const auto it = table->find(section);
    if (it == table->end())
        return SC_FAIL;
    rate = it->second;
    return SC_SUCCESS;
}

// Pointers obtained from GetSectionTable dangle after this call. The Rx point stays, but the
// has-rates flag falls together with the rates.
void MBCRateDataObject::ClearTables()
{
    if (m_rateTableLookup != nullptr) {
        for (auto& [meter, table] : *m_rateTableLookup) {
            table->~SectionTable();
            m_partition->Free(table);
        }
        m_rateTableLookup->clear();
    }
    m_hasRates = 0;
}

IPCDataObject* MBCRateDataObjectFactory::Create(IPCDataObjectManager* manager)
{
    MBCRateDataObject* newObject = nullptr;
    if (m_partition != nullptr)
        newObject = new (*m_partition) MBCRateDataObject(manager, m_partition);
    if (newObject == nullptr)
        AssertionFailed("newObject != NULL", kFactorySource, __LINE__);
    return newObject;
}

void MBCRateDataObjectFactory::Destroy(IPCDataObject* copy)
{
    if (m_partition == nullptr || copy == nullptr)
        return;
    auto* object = static_cast<MBCRateDataObject*>(copy);
    // The destructor runs first because it still needs the partition to give back the tables; Free
    // then returns the object's own block.
    object->~MBCRateDataObject();
    m_partition->Free(object);
}
