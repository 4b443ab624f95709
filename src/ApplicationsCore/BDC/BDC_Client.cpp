/*
 * Manages the farms a client owns. The client's own vector holds the farms for listing and
 * destruction, while the setup root finds them by ERID, so adding a farm has to enter it in both.
 * NewFarm creates a farm and passes it on to AddFarm.
 */
#include "BDC/BDC_Client.hpp"

#include <new>

#include "BDC/BDC_Farm.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"

BDC_Client::BDC_Client(const std::string& name, const BDC_ERID& erid) : BDC_ClientInterface(name, erid, nullptr) {}

BDC_Client::~BDC_Client()
{
    // Farms are destroyed before the client is detached, so none outlives the client it has as
    // parent.
    BDC_DestroyAll(m_farms);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveClient(this);
        root->UnregisterEntity(this);
    }
}

OperationResult BDC_Client::GetFarmList(std::vector<BDC_NameIDPair>& list)
{
    BDC_AppendSortedNames(list, m_farms);
    return BDC_SUCCESS;
}

OperationResult BDC_Client::GetFarm(const BDC_ERID& erid, BDC_FarmInterface*& farm)
{
    BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull();
    BDC_Farm* found = root != nullptr ? dynamic_cast<BDC_Farm*>(root->FindEntity(erid)) : nullptr;
    // The root searches the entities of all clients, so the parent test is what turns away another
    // client's farm. On failure the caller's pointer is left as it was.
    if (found == nullptr || found->GetParent() != this)
        return BDC_NO_DATA_FOUND;
    farm = found;
    return BDC_SUCCESS;
}

OperationResult BDC_Client::NewFarm(const std::string& name, BDC_ERID& erid)
{
    erid = BDC_UUID().Generate().GetERID();
    BDC_Farm* farm = new (std::nothrow) BDC_Farm(name, erid, this);
    if (farm == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddFarm(farm);
}

OperationResult BDC_Client::AddFarm(BDC_Farm* farm)
{
    if (farm == nullptr)
        return BDC_INVALID_ARGS;
    // The client owns the farm from here on. The farm must already have this client as its parent,
    // since that is not set here and GetFarm tests it.
    m_farms.push_back(farm);
    // Without a root the farm is still owned and listed, but GetFarm cannot find it.
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull())
        root->RegisterEntity(farm);
    return BDC_SUCCESS;
}

void BDC_Client::RemoveFarm(BDC_Farm* farm) { BDC_EraseFromList(m_farms, farm); }

OperationResult BDC_Client::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    return WriteParticipantXML(parent, list, "Client", prefix);
}
