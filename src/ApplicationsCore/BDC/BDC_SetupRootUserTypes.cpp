// The root's user-defined type operations: the built-in lists, their members
// and the built-in "Carrier" chemical type.

#include <new>

#include "BDC/BDC_BuiltInTypes.hpp"
#include "BDC/BDC_Chemical.hpp"
#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UUID.hpp"
#include "BDC/BDC_UserDefinedType.hpp"
#include "BDC/BDC_UserDefinedTypeInstance.hpp"

// --- Adding to a list ---

OperationResult BDC_SetupRoot::AddUserDefinedTypeInstance(BDC_EntityReplicationType* instance, const BDC_ERID& type)
{
    if (instance == nullptr)
        return BDC_INVALID_ARGS;
    auto* list = dynamic_cast<BDC_UserDefinedType*>(FindEntity(type));
    if (list == nullptr)
        return BDC_INVALID_ARGS;
    list->AddChild(instance);
    RegisterEntity(instance);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::AddTillageType(BDC_EntityReplicationType* instance)
{
    return AddUserDefinedTypeInstance(instance, TillageTypeERID);
}

OperationResult BDC_SetupRoot::AddResidueMgmtType(BDC_EntityReplicationType* instance)
{
    return AddUserDefinedTypeInstance(instance, ResidueMgmtTypeERID);
}

OperationResult BDC_SetupRoot::AddOtherType(BDC_EntityReplicationType* instance)
{
    return AddUserDefinedTypeInstance(instance, OtherTypeERID);
}

OperationResult BDC_SetupRoot::AddOtherTransportType(BDC_EntityReplicationType* instance)
{
    return AddUserDefinedTypeInstance(instance, OtherTransportTypeERID);
}

OperationResult BDC_SetupRoot::AddTillagePractice(BDC_EntityReplicationType* instance)
{
    return AddUserDefinedTypeInstance(instance, TillagePracticeERID);
}

OperationResult BDC_SetupRoot::AddCarrier(BDC_Chemical* chemical)
{
    auto* carrier = dynamic_cast<BDC_ChemicalType*>(FindEntity(CarrierERID));
    if (chemical == nullptr || carrier == nullptr)
        return BDC_INVALID_ARGS;
    return carrier->AddChemical(chemical);
}

// --- Making a list ---

OperationResult BDC_SetupRoot::CreateUserDefinedType(const std::string& name, const BDC_ERID& erid)
{
    auto* type = new (std::nothrow) BDC_UserDefinedType(name, erid, nullptr);
    if (type == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    m_userDefinedTypes.push_back(type);
    RegisterEntity(type);
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::CreateTillageTypeList() { return CreateUserDefinedType("TillageType", TillageTypeERID); }

OperationResult BDC_SetupRoot::CreateResidueMgmtTypeList()
{
    return CreateUserDefinedType("ResidueMgmtType", ResidueMgmtTypeERID);
}

OperationResult BDC_SetupRoot::CreateOtherTypeList() { return CreateUserDefinedType("OtherType", OtherTypeERID); }

OperationResult BDC_SetupRoot::CreateOtherTransportTypeDefinition()
{
    return CreateUserDefinedType("OtherTransportType", OtherTransportTypeERID);
}

OperationResult BDC_SetupRoot::CreateTillagePracticeList()
{
    return CreateUserDefinedType("TillagePractice", TillagePracticeERID);
}

OperationResult BDC_SetupRoot::CreateCarrierType()
{
    auto* carrier = new (std::nothrow) BDC_ChemicalType("Carrier", CarrierERID);
    if (carrier == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    m_chemicalTypes.push_back(carrier);
    RegisterEntity(carrier);
    return BDC_SUCCESS;
}

// --- New members ---

template <class List, class Member, class Add>
OperationResult BDC_SetupRoot::NewBuiltInMember(const std::string& name, BDC_ERID& erid, const BDC_ERID& listERID,
                                                OperationResult (BDC_SetupRoot::*create)(), Add add)
{
    erid = BDC_UUID().Generate().GetERID();
    if (FindEntity(listERID) == nullptr)
        (this->*create)();
    auto* list = dynamic_cast<List*>(FindEntity(listERID));
    if (list == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    auto* member = new (std::nothrow) Member(name, erid, list);
    if (member == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    const OperationResult result = add(member);
    if (result != BDC_SUCCESS)
        delete member;
    return result;
}

OperationResult BDC_SetupRoot::NewTillageType(const std::string& name, BDC_ERID& erid)
{
    BDC_SetupRootInterface* root = this;
    return NewBuiltInMember<BDC_UserDefinedType, BDC_UserDefinedTypeInstance>(
        name, erid, TillageTypeERID, &BDC_SetupRoot::CreateTillageTypeList,
        [root](BDC_EntityReplicationType* member) { return root->AddTillageType(member); });
}

OperationResult BDC_SetupRoot::NewResidueMgmtType(const std::string& name, BDC_ERID& erid)
{
    BDC_SetupRootInterface* root = this;
    return NewBuiltInMember<BDC_UserDefinedType, BDC_UserDefinedTypeInstance>(
        name, erid, ResidueMgmtTypeERID, &BDC_SetupRoot::CreateResidueMgmtTypeList,
        [root](BDC_EntityReplicationType* member) { return root->AddResidueMgmtType(member); });
}

OperationResult BDC_SetupRoot::NewOtherType(const std::string& name, BDC_ERID& erid)
{
    BDC_SetupRootInterface* root = this;
    return NewBuiltInMember<BDC_UserDefinedType, BDC_UserDefinedType>(
        name, erid, OtherTypeERID, &BDC_SetupRoot::CreateOtherTypeList,
        [root](BDC_EntityReplicationType* member) { return root->AddOtherType(member); });
}

OperationResult BDC_SetupRoot::NewOtherTransportType(const std::string& name, BDC_ERID& erid)
{
    return NewBuiltInMember<BDC_UserDefinedType, BDC_UserDefinedTypeInstance>(
        name, erid, OtherTransportTypeERID, &BDC_SetupRoot::CreateOtherTransportTypeDefinition,
        [this](BDC_EntityReplicationType* member) { return AddOtherTransportType(member); });
}

OperationResult BDC_SetupRoot::NewTillagePractice(const std::string& name, BDC_ERID& erid)
{
    BDC_SetupRootInterface* root = this;
    return NewBuiltInMember<BDC_UserDefinedType, BDC_UserDefinedTypeInstance>(
        name, erid, TillagePracticeERID, &BDC_SetupRoot::CreateTillagePracticeList,
        [root](BDC_EntityReplicationType* member) { return root->AddTillagePractice(member); });
}

OperationResult BDC_SetupRoot::NewCarrier(const std::string& name, BDC_ERID& erid)
{
    BDC_SetupRootInterface* root = this;
    return NewBuiltInMember<BDC_ChemicalType, BDC_Chemical>(
        name, erid, CarrierERID, &BDC_SetupRoot::CreateCarrierType,
        [root](BDC_Chemical* member) { return root->AddCarrier(member); });
}

OperationResult BDC_SetupRoot::NewUserDefinedTypeInstance(const BDC_ERID& type, const std::string& name,
                                                          BDC_ERID& erid)
{
    auto* list = dynamic_cast<BDC_UserDefinedType*>(FindEntity(type));
    if (list == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    erid = BDC_UUID().Generate().GetERID();
    auto* instance = new (std::nothrow) BDC_UserDefinedTypeInstance(name, erid, list);
    if (instance == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    BDC_SetupRootInterface* root = this;
    return root->AddUserDefinedTypeInstance(instance, type);
}

OperationResult BDC_SetupRoot::NewLoadListMember(const std::string& name, BDC_ERID& erid, const char* listName,
                                                 const BDC_ERID& listERID)
{
    erid = BDC_UUID().Generate().GetERID();
    if (FindEntity(listERID) == nullptr)
        CreateUserDefinedType(listName, listERID);
    auto* list = dynamic_cast<BDC_UserDefinedType*>(FindEntity(listERID));
    if (list == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    auto* instance = new (std::nothrow) BDC_UserDefinedTypeInstance(name, erid, list);
    if (instance == nullptr)
        return BDC_MEMORY_ALLOCATION_ERROR;
    return AddUserDefinedTypeInstance(instance, listERID);
}

OperationResult BDC_SetupRoot::NewLoadNameGrain(const std::string& name, BDC_ERID& erid)
{
    return NewLoadListMember(name, erid, "LoadNameGrain", LoadNameGrainERID);
}

OperationResult BDC_SetupRoot::NewLoadNameCotton(const std::string& name, BDC_ERID& erid)
{
    return NewLoadListMember(name, erid, "LoadNameCotton", LoadNameCottonERID);
}

OperationResult BDC_SetupRoot::NewLoadNameForage(const std::string& name, BDC_ERID& erid)
{
    return NewLoadListMember(name, erid, "LoadNameForage", LoadNameForageERID);
}

OperationResult BDC_SetupRoot::NewLoadDestination(const std::string& name, BDC_ERID& erid)
{
    return NewLoadListMember(name, erid, "LoadDestination", LoadDestinationERID);
}

OperationResult BDC_SetupRoot::NewLoadDestinationCotton(const std::string& name, BDC_ERID& erid)
{
    return NewLoadListMember(name, erid, "LoadDestinationCotton", LoadDestinationCottonERID);
}

OperationResult BDC_SetupRoot::NewLoadDestinationForage(const std::string& name, BDC_ERID& erid)
{
    return NewLoadListMember(name, erid, "LoadDestinationForage", LoadDestinationForageERID);
}

// --- Listing ---

OperationResult BDC_SetupRoot::GetOtherTypeList(std::vector<BDC_NameIDPair>& list)
{
    auto* otherType = dynamic_cast<BDC_UserDefinedType*>(FindEntity(OtherTypeERID));
    if (otherType == nullptr)
        return BDC_NO_DATA_FOUND;
    for (BDC_EntityReplicationType* child : otherType->Children()) {
        auto* subType = dynamic_cast<BDC_UserDefinedType*>(child);
        if (subType != nullptr && subType->GetParent() != nullptr && subType->GetParent()->ERID() == OtherTypeERID)
            BDC_InsertSortedNameIDPair(list, BDC_NameIDPair(subType->Name(), subType->ERID()));
    }
    return BDC_SUCCESS;
}

OperationResult BDC_SetupRoot::GetCarrierList(std::vector<BDC_NameIDPair>& list)
{
    auto* carrier = dynamic_cast<BDC_ChemicalType*>(FindEntity(CarrierERID));
    if (carrier == nullptr || carrier->Products().empty())
        return BDC_NO_DATA_FOUND;
    for (const BDC_Chemical* chemical : carrier->Products())
        if (chemical->GetParent() != nullptr && chemical->GetParent()->ERID() == CarrierERID)
            BDC_InsertSortedNameIDPair(list, BDC_NameIDPair(chemical->Name(), chemical->ERID()));
    return BDC_SUCCESS;
}
