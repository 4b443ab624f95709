/*
 * Holds the records of one publication and gives them back to the partition they were placed in,
 * both when the copy is prepared for new writing and when it is destroyed. The factory places the
 * copy itself in the partition that it hands on for the records.
 */
#include "ImplementModel/ImplementInterfacesDataObject.hpp"

#include "FDSRDataObjects/FDSRPlacement.hpp"

ImplementInterfacesDataObject::ImplementInterfacesDataObject(IPCDataObjectManager* manager,
                                                             MemoryPartition* partition)
    : IPCCommonDataObject(manager), m_partition(partition)
{
    IPCCommonDataObject::PrepareUpdateMessage();
}

ImplementInterfacesDataObject::~ImplementInterfacesDataObject()
{
    DestroyAllRecords();
}

void ImplementInterfacesDataObject::PrepareUpdateMessage()
{
    IPCCommonDataObject::PrepareUpdateMessage();
    DestroyAllRecords();
    m_changeCode.Clear();
    m_revision = 0;
}

template <typename T> void ImplementInterfacesDataObject::DestroyList(List<T>& list)
{
    for (T* record : list)
        FDSRPlacementDelete(record, m_partition);
    // The pointers dangle after the loop; emptying the list keeps the destructor from deleting the
    // records again after an earlier PrepareUpdateMessage.
    list.clear();
}

void ImplementInterfacesDataObject::DestroyAllRecords()
{
    // The equipment records first: the section map points into them.
    m_sections.clear();
    DestroyList(m_equipment);
    DestroyList(m_target);
    DestroyList(m_control);
    DestroyList(m_metered);
    DestroyList(m_measured);
    DestroyList(m_presentation);
    DestroyList(m_recordingState);
    DestroyList(m_totals);
    m_meterStates.clear();
}

IPCDataObject* ImplementInterfacesDataObjectFactory::Create(IPCDataObjectManager* manager)
{
    if (m_partition == nullptr)
        return nullptr;
    return new (*m_partition) ImplementInterfacesDataObject(manager, m_partition);
}

void ImplementInterfacesDataObjectFactory::Destroy(IPCDataObject* copy)
{
    if (m_partition == nullptr || copy == nullptr)
        return;
    auto* object = static_cast<ImplementInterfacesDataObject*>(copy);
    // The destructor has to run before the block is freed, because it still walks the lists stored
    // in it.
    object->~ImplementInterfacesDataObject();
    m_partition->Free(object);
}
