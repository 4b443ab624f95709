#include "BDC/BDC_UserDefinedType.hpp"

#include "BDC/BDC_BuiltInTypes.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_ListUtility.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UserDefinedTypeInstance.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"

namespace {

// A sub-type of this type (only "OtherType" has them).
bool IsSubTypeOf(const BDC_EntityReplicationType* child, const BDC_UserDefinedType* type)
{
    return dynamic_cast<const BDC_UserDefinedType*>(child) != nullptr && child->GetParent() != nullptr &&
           child->GetParent()->ERID() == OtherTypeERID && type->ERID() == OtherTypeERID;
}

// An instance that belongs to this type.
BDC_UserDefinedTypeInstance* InstanceOf(BDC_EntityReplicationType* child, const BDC_UserDefinedTypeBase* type)
{
    auto* instance = dynamic_cast<BDC_UserDefinedTypeInstance*>(child);
    if (instance == nullptr || instance->GetParent() == nullptr || instance->GetParent()->ERID() != type->ERID())
        return nullptr;
    return instance;
}

void WriteInstances(QBXMLWRTRElement* element, const BDC_UserDefinedTypeBase* type, const BDC_InclusionList* list,
                    bool prefix)
{
    for (BDC_EntityReplicationType* child : type->Children())
        if (BDC_UserDefinedTypeInstance* instance = InstanceOf(child, type))
            instance->WriteXML(element, list, prefix);
}

void WriteRefAttributeID(QBXMLWRTRElement* element, const BDC_UserDefinedTypeBase& type)
{
    std::int32_t refID = -1;
    type.GetRefID(refID);
    if (refID != -1)
        WriteIntAttribute(element, "refAttributeID", refID);
}

}  // namespace

BDC_UserDefinedType::BDC_UserDefinedType(const std::string& name, const BDC_ERID& erid,
                                         BDC_EntityReplicationType* owner)
    : BDC_UserDefinedTypeBase(name, erid, owner)
{
}

BDC_UserDefinedType::~BDC_UserDefinedType()
{
    // Instances and sub-types take themselves out of this list. Anything else
    // can be added as an instance too: such a child is taken out first, so
    // the loop ends whatever its destructor does.
    while (!m_children.empty()) {
        BDC_EntityReplicationType* first = m_children.front();
        if (dynamic_cast<BDC_UserDefinedTypeBase*>(first) == nullptr) {
            m_children.erase(m_children.begin());
            delete first;
            continue;
        }
        delete first;
        if (!m_children.empty() && m_children.front() == first)
            m_children.erase(m_children.begin());
    }
    std::vector<BDC_EntityReplicationType*>().swap(m_children);
    if (BDC_SetupRoot* root = BDC_SetupRoot::StaticOrNull()) {
        root->RemoveUserDefinedType(this);
        root->UnregisterEntity(this);
    }
    if (auto* owner = dynamic_cast<BDC_UserDefinedType*>(GetParent()))
        owner->RemoveChild(this);
}

OperationResult BDC_UserDefinedType::WriteXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "UserDefinedType", prefix))
        return BDC_SUCCESS;
    WriteXMLAttributes(element.Get());
    WriteRefAttributeID(element.Get(), *this);
    // The type's own instances go inside its element before any sub-type is
    // written as a sibling: an instance listed after a sub-type would
    // otherwise have no open element left to go into.
    WriteInstances(element.Get(), this, list, prefix);
    element->Close();
    for (BDC_EntityReplicationType* child : Children())
        if (IsSubTypeOf(child, this))
            static_cast<BDC_UserDefinedType*>(child)->WriteSubTypeXML(parent, list, prefix);
    return BDC_SUCCESS;
}

void BDC_UserDefinedType::WriteSubTypeXML(QBXMLWRTRElement* parent, const BDC_InclusionList* list, bool prefix)
{
    BDC_EntityElement element;
    if (!element.Open(parent, list, this, "UserDefinedType", prefix))
        return;
    WriteXMLAttributes(element.Get());
    WriteERIDAttribute(element.Get(), "parent", GetParent()->ERID());
    WriteRefAttributeID(element.Get(), *this);
    WriteInstances(element.Get(), this, list, prefix);
    element->Close();
}
