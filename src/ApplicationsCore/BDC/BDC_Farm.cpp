/*
 * Ties a farm into the setup tree: the client above is both its parent and a reference held by
 * ERID, and the fields below are held by pointer and destroyed with the farm. New fields pass
 * through AddField, which enters them in the farm's list and in the root's registry. Listing reads
 * the farm's own list, while lookups by ERID search the registry. Destruction takes the farm out
 * of the registry and out of its client.
 */
#include "BDC/BDC_Farm.hpp"

#include <new>

#include "BDC/BDC_Client.hpp"
#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

BDC_Farm::BDC_Farm(const std::string& name, const BDC_ERID& erid, BDC_Client* client)
    : BDC_FarmInterface(name, erid, client)
{
    if (client != nullptr) {
        m_clientRef.SetERID(client->ERID());
        m_clientRef.SetEntity(client);
    }
}

BDC_Farm::~BDC_Farm()
{
    // Has to run in the destructor body: a dying field casts its parent to BDC_Farm and calls
    // RemoveField, which needs m_fields alive and this object still a BDC_Farm.
    BDC_DestroyAll(m_fields);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->UnregisterEntity(this);
    if (auto* client = dynamic_cast<BDC_Client*>(GetParent()))
        client->RemoveFarm(this);
}

void BDC_Farm::CollectReferences(BDC_InclusionList* list)
{
    if (list != nullptr)
        list->AddReference(m_clientRef);
}

OperationResult BDC_Farm::ResolveReferences()
{
    const OperationResult result = m_clientRef.Resolve();
    if (result != BDC_SUCCESS)
        DebugPrintf("Invalid Setup File - clientRef failed to resolve in Farm \n");
    return result;
}

OperationResult BDC_Farm::GetFieldList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_fields);
    return BDC_SUCCESS;
}

OperationResult BDC_Farm::GetField(const BDC_ERID& erid, BDC_FieldInterface*& field)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    BDC_Field* found = root != nullptr ? dynamic_cast<BDC_Field*>(root->FindEntity(erid)) : nullptr;
    // The registry also holds fields of other farms, so the parent check turns those away. On
    // failure the caller's pointer is left as it was.
    if (found == nullptr || found->GetParent() != this)
        return BDC_NO_DATA_FOUND;
    field = found;
    return BDC_SUCCESS;
}

OperationResult BDC_Farm::NewField(const std::string& name, BDC_ERID& erid)
{
    // The ERID is handed out before the allocation, so the caller's value has changed even when
    // the call fails.
    erid = BDC_UUID().Generate().GetERID();
    BDC_Field* field = new (std::nothrow) BDC_Field(name, erid, this);
    if (field == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddField(field);
}

OperationResult BDC_Farm::GetClient(BDC_ClientInterface*& client)
{
    // Looked up by ERID, never through a kept pointer; a farm whose client is
    // gone answers 4 and leaves the rest of the setup data alone.
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    auto* found = root != nullptr ? dynamic_cast<BDC_Client*>(root->FindEntity(m_clientRef.ERID())) : nullptr;
    if (found == nullptr) {
        DebugPrintf("BDC_Farm: Invalid Client \n");
        return BDC_NO_DATA_FOUND;
    }
    client = found;
    return BDC_SUCCESS;
}

OperationResult BDC_Farm::AddField(BDC_Field* field)
{
    if (field == nullptr)
        return BDC_INVALID_ARGS;
    m_fields.push_back(field);
    // Without a root the field still joins the list and the call succeeds, but GetField cannot
    // find it.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(field);
    return BDC_SUCCESS;
}

void BDC_Farm::RemoveField(BDC_Field* field) { BDC_EraseFromList(m_fields, field); }

OperationResult BDC_Farm::SetClientRef(const BDC_ERID& erid)
{
    // The parent is not changed here: GetClient follows the new ERID, while the destructor goes by
    // GetParent.
    m_clientRef.SetERID(erid);
    StampModified();
    return BDC_SUCCESS;
}

OperationResult BDC_Farm::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    // A farm that Open declines is left out without counting as an error.
    if (!element.Open(parent, list, this, "Farm", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    WriteERIDAttributeAlways(element.Get(), "clientRef", m_clientRef.ERID());
    element->Close();
    return BDC_SUCCESS;
}
