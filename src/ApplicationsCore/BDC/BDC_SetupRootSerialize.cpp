#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_Chemical.hpp"
#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_Fertilizer.hpp"
#include "BDC/BDC_FertilizerType.hpp"
#include "BDC/BDC_ProductDetails.hpp"
#include "BDC/BDC_UserDefinedType.hpp"
#include "BDC/BDC_Client.hpp"
#include "BDC/BDC_Farm.hpp"
#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_FlagType.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_Operator.hpp"
#include "BDC/BDC_PhoneType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

void WriteVersionElement(QBXMLWRTRElement& parent, const char* name, const std::string& major,
                         const std::string& minor)
{
    QBXMLWRTRElement element;
    if (parent.AddChildElement(name, &element) != 0)
        return;
    element.AddAttribute("major", major.c_str());
    element.AddAttribute("minor", minor.c_str());
    element.Close();
}

void WriteFileSchemaVersion(QBXMLWRTRElement* setup, bool prefix)
{
    const std::string name = MakeElementName("FileSchemaVersion", prefix);
    QBXMLWRTRElement version;
    if (setup->AddChildElement(name.c_str(), &version) != 0)
        return;
    version.AddAttribute("nonProductionCode", "0");
    QBXMLWRTRElement content;
    if (version.AddChildElement("bt:FileSchemaContentVersion", &content) == 0) {
        content.AddIntAttribute("major", 3);
        content.AddIntAttribute("minor", 19);
        content.Close();
    }
    std::string major, minor;
    if (UnitSystemManager* units = UnitSystemManager::GetManager()) {
        major = units->GetContentVersionMajor();
        minor = units->GetContentVersionMinor();
    }
    WriteVersionElement(version, "bt:UnitOfMeasureVersion", major, minor);
    major.clear();
    minor.clear();
    if (RepresentationManager* representations = RepresentationManager::GetManager()) {
        major = representations->GetContentVersionMajor();
        minor = representations->GetContentVersionMinor();
    }
    WriteVersionElement(version, "bt:RepresentationSystemVersion", major, minor);
    version.Close();
}

void WriteSynchronization(QBXMLWRTRElement* setup)
{
    QBXMLWRTRElement synchronization;
    if (setup->AddChildElement("bt:Synchronization", &synchronization) != 0)
        return;
    QBXMLWRTRElement nodeVersions;
    if (synchronization.AddChildElement("bt:NodeVersions", &nodeVersions) == 0) {
        QBXMLWRTRElement node;
        if (nodeVersions.AddChildElement("bt:Node", &node) == 0) {
            node.AddAttribute("uuid", "a522dda1-a850-4ae1-9d8c-8eb57bc82496");
            node.AddAttribute("lastSeen", "2005-02-24T13:38:31Z");
            node.Close();
        }
        nodeVersions.Close();
    }
    QBXMLWRTRElement deletions;
    if (synchronization.AddChildElement("bt:EntityDeletions", &deletions) == 0)
        deletions.Close();
    synchronization.Close();
}

}  // namespace

void BDC_SetupRoot::SerializeToXML(QBXMLWRTRElement* setup, const BDC_InclusionList* list, bool prefix)
{
    if (setup == nullptr)
        return;
    WriteFileSchemaVersion(setup, prefix);
    WriteSynchronization(setup);
    for (BDC_Client* client : m_clients)
        client->WriteXML(setup, list, prefix);
    for (BDC_Operator* anOperator : m_operators)
        anOperator->WriteXML(setup, list, prefix);
    for (BDC_Client* client : m_clients)
        for (BDC_Farm* farm : client->Farms())
            farm->WriteXML(setup, list, prefix);
    for (BDC_Client* client : m_clients)
        for (BDC_Farm* farm : client->Farms())
            for (BDC_Field* field : farm->Fields())
                field->WriteXML(setup, list, prefix);

    for (BDC_FertilizerType* type : m_fertilizerTypes)
        type->WriteXML(setup, list, prefix);
    for (BDC_ChemicalType* type : m_chemicalTypes)
        type->WriteXML(setup, list, prefix);

    // "Products" is opened before the first entity written into it.
    const std::string productsName = MakeElementName("Products", prefix);
    QBXMLWRTRElement products;
    bool productsOpen = false;
    auto intoProducts = [&](auto* entity) {
        if (list != nullptr && !list->ContainsEntity(entity))
            return;
        if (!productsOpen)
            productsOpen = setup->AddChildElement(productsName.c_str(), &products) == 0;
        if (productsOpen)
            entity->WriteXML(&products, list, prefix);
    };
    for (BDC_ChemicalType* type : m_chemicalTypes)
        for (BDC_Chemical* chemical : type->Products())
            intoProducts(chemical);
    for (BDC_FertilizerType* type : m_fertilizerTypes)
        for (BDC_Fertilizer* fertilizer : type->Products())
            intoProducts(fertilizer);
    if (productsOpen)
        products.Close();

    // Opened before the first flag type written, so that no empty
    // container is ever written.
    const std::string flagTypesName = MakeElementName("FlagTypes", prefix);
    QBXMLWRTRElement flagTypes;
    bool flagTypesOpen = false;
    for (BDC_FlagType* flagType : m_flagTypes) {
        if (list != nullptr && !list->ContainsEntity(flagType))
            continue;
        if (!flagTypesOpen)
            flagTypesOpen = setup->AddChildElement(flagTypesName.c_str(), &flagTypes) == 0;
        if (flagTypesOpen)
            flagType->WriteXML(&flagTypes, list, prefix);
    }
    if (flagTypesOpen)
        flagTypes.Close();

    for (BDC_PhoneType* phoneType : m_phoneTypes)
        phoneType->WriteXML(setup, list, prefix);
    for (BDC_Brand* brand : m_brands)
        brand->WriteXML(setup, list, prefix);
    for (BDC_UserDefinedType* type : m_userDefinedTypes)
        type->WriteXML(setup, list, prefix);
    for (BDC_ProductDetails* details : m_productDetails)
        details->WriteXML(setup, list, prefix);
}
