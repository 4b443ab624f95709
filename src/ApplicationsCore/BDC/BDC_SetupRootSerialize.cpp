#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_Chemical.hpp"
#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_Fertilizer.hpp"
#include "BDC/BDC_FertilizerType.hpp"
#include "BDC/BDC_ProductDetails.hpp"
#include "BDC/BDC_UserDefinedType.hpp"
#include "BDC/BDC_Client.hpp"
#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_ProductMixTemplate.hpp"
#include "BDC/BDC_TankFillCalculatorMixTemplate.hpp"
#include "BDC/BDC_Farm.hpp"
#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_Implement.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_FlagType.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_Machine.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_Operator.hpp"
#include "BDC/BDC_PhoneType.hpp"
#include "BDC/BDC_SequenceDefinition.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_Task.hpp"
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

// A container element opened just before the first entity written into it,
// so that no empty container is ever written; closed when it goes.
class LazyContainer {
public:
    LazyContainer(QBXMLWRTRElement* parent, const char* name, bool prefix)
        : m_parent(parent), m_name(MakeElementName(name, prefix))
    {
    }
    ~LazyContainer()
    {
        if (m_open)
            m_element.Close();
    }
    LazyContainer(const LazyContainer&) = delete;
    LazyContainer& operator=(const LazyContainer&) = delete;

    // Null while the element cannot be opened; the next entity tries again.
    QBXMLWRTRElement* Get()
    {
        if (!m_open)
            m_open = m_parent->AddChildElement(m_name.c_str(), &m_element) == 0;
        return m_open ? &m_element : nullptr;
    }

private:
    QBXMLWRTRElement* m_parent;
    std::string m_name;
    QBXMLWRTRElement m_element;
    bool m_open = false;
};

// Each entity of the list into the container, opened only for an entity
// that is written.
template <class T>
void WriteInto(LazyContainer& container, const std::vector<T*>& entities, const BDC_InclusionList* list, bool prefix)
{
    for (T* entity : entities) {
        if (list != nullptr && !list->ContainsEntity(entity))
            continue;
        if (QBXMLWRTRElement* element = container.Get())
            entity->WriteXML(element, list, prefix);
    }
}

// A model's element is opened here and filled by the model.
template <class T>
void WriteModels(QBXMLWRTRElement* setup, const std::vector<T*>& models, const char* name,
                 const BDC_InclusionList* list, bool prefix)
{
    for (T* model : models) {
        BDC_EntityElement element;
        if (!element.Open(setup, list, model, name, prefix))
            continue;
        model->WriteXML(element.Get(), prefix);
        element->Close();
    }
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
    {
        LazyContainer products(setup, "Products", prefix);
        for (BDC_ChemicalType* type : m_chemicalTypes)
            WriteInto(products, type->Products(), list, prefix);
        for (BDC_FertilizerType* type : m_fertilizerTypes)
            WriteInto(products, type->Products(), list, prefix);
        // Crops are known to an inclusion list by their 32-bit id.
        for (BDC_Crop* crop : m_crops) {
            if (list != nullptr && !list->ContainsNumberedEntity(crop))
                continue;
            if (QBXMLWRTRElement* element = products.Get())
                crop->WriteXML(element, list, prefix);
        }
        WriteInto(products, m_productMixTemplates, list, prefix);
        WriteInto(products, m_tankFillCalculatorMixTemplates, list, prefix);
    }

    for (BDC_MachineType* machineType : m_machineTypes)
        machineType->WriteXML(setup, list, prefix);
    for (BDC_ImplementType* implementType : m_implementTypes)
        implementType->WriteXML(setup, list, prefix);
    {
        LazyContainer equipment(setup, "Equipment", prefix);
        for (BDC_MachineType* machineType : m_machineTypes)
            WriteInto(equipment, machineType->Machines(), list, prefix);
        for (BDC_ImplementType* implementType : m_implementTypes)
            WriteInto(equipment, implementType->Implements(), list, prefix);
    }
    for (BDC_Task* task : m_tasks)
        task->WriteXML(setup, list, prefix);
    {
        LazyContainer flagTypes(setup, "FlagTypes", prefix);
        WriteInto(flagTypes, m_flagTypes, list, prefix);
    }

    for (BDC_PhoneType* phoneType : m_phoneTypes)
        phoneType->WriteXML(setup, list, prefix);
    for (BDC_Brand* brand : m_brands)
        brand->WriteXML(setup, list, prefix);
    for (BDC_JobType* job : m_jobTypes)
        job->WriteXML(setup, list, prefix);
    for (BDC_UserDefinedType* type : m_userDefinedTypes)
        type->WriteXML(setup, list, prefix);
    for (BDC_SequenceDefinition* sequence : m_sequenceDefinitions)
        sequence->WriteXML(setup, list, prefix);
    WriteModels(setup, m_machineModels, "MachineModel", list, prefix);
    WriteModels(setup, m_implementModels, "ImplementModel", list, prefix);
    for (BDC_ProductDetails* details : m_productDetails)
        details->WriteXML(setup, list, prefix);
}
