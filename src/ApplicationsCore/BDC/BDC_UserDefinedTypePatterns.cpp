#include "BDC/BDC_UserDefinedTypePatterns.hpp"

#include "BDC/BDC_BuiltInTypes.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_UserDefinedType.hpp"
#include "BDC/BDC_UserDefinedTypeInstance.hpp"
#include "BDC/BDC_XMLLoaderEntity.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"

namespace {

void ReadRefID(const XMLPatternNode* element, const char* attribute, BDC_UserDefinedTypeBase& entity)
{
    std::int32_t refID = -1;
    if (ReadIntAttribute(element, attribute, refID))
        entity.SetRefID(refID);
}

struct EnclosingTexts {
    const char* pattern;
    const char* noParent;
    const char* noERID;
    const char* notAType;
};

// The user-defined type the enclosing element names, or null (and the load
// abandoned with the matching text).
BDC_UserDefinedType* EnclosingType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                                   const EnclosingTexts& texts, BDC_ERID& typeERID)
{
    if (element->GetParent() == nullptr) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noParent);
        return nullptr;
    }
    if (ReadParentERID(element, typeERID) != BDC_ERIDText::Read) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noERID);
        return nullptr;
    }
    auto* type = dynamic_cast<BDC_UserDefinedType*>(context.root->FindEntity(typeERID));
    if (type == nullptr)
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.notAType);
    return type;
}

// An instance inside its type's element; a nested sub-type's instances
// carry no "refID".
void ReadInstance(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                  const EnclosingTexts& texts, bool withRefID)
{
    BDC_ERID typeERID;
    BDC_UserDefinedType* type = EnclosingType(element, context, stop, texts, typeERID);
    if (type == nullptr)
        return;
    BDC_Pending<BDC_UserDefinedTypeInstance> instance = BDC_ReadNamed<BDC_UserDefinedTypeInstance>(
        element, context, stop, texts.pattern, "Invalid UserDefinedTypeInstance \n", type);
    if (instance == nullptr)
        return;
    ReadState(element, *instance);
    if (withRefID)
        ReadRefID(element, "refID", *instance);
    if (context.root->AddUserDefinedTypeInstance(instance.get(), typeERID) == BDC_SUCCESS)
        instance.release();
}

}  // namespace

void BDC_ReadUserDefinedType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_USERDEFINED_TYPE";
    // A sub-type names "OtherType" as its parent and is built with it as its
    // owner; one whose parent is anything else, or comes before the
    // "OtherType" element, is dropped without a message.
    BDC_ERID parentERID;
    const BDC_ERIDText parentText = BDC_ReadERIDAttribute(element, "parent", parentERID);
    BDC_UserDefinedType* owner = nullptr;
    if (parentText != BDC_ERIDText::Absent) {
        if (parentText != BDC_ERIDText::Read || parentERID != OtherTypeERID)
            return;
        owner = dynamic_cast<BDC_UserDefinedType*>(context.root->FindEntity(OtherTypeERID));
        if (owner == nullptr)
            return;
    }
    BDC_Pending<BDC_UserDefinedType> type = BDC_ReadNamed<BDC_UserDefinedType>(
        element, context, stop, kPattern, "Invalid User Defined Type \n", owner);
    if (type == nullptr)
        return;
    ReadState(element, *type);
    ReadRefID(element, "refAttributeID", *type);
    if (owner == nullptr)
        context.root->AddUserDefinedType(type.release());
    else if (context.root->AddOtherType(type.get()) == BDC_SUCCESS)
        type.release();
}

void BDC_ReadUserDefinedTypeInstance(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadInstance(element, context, stop,
                 {"XML_PATTERN_USERDEFINED_TYPE_INSTANCE", "Invalid UserDefinedType parent \n",
                  "Invalid UserDefinedType Name \n", "Invalid UserDefinedType \n"},
                 true);
}

void BDC_ReadUserDefinedTypeChild(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_USERDEFINED_TYPE_CHILD";
    BDC_ERID typeERID;
    if (EnclosingType(element, context, stop,
                      {kPattern, "Invalid UserDefinedTypeValue \n", "Invalid UserDefinedType ERID \n",
                       "Invalid UserDefinedType \n"},
                      typeERID) == nullptr)
        return;
    // A nested sub-type joins "OtherType" and takes it as its owner, whatever
    // type encloses it: so it is written back as a sub-type and leaves the
    // list it sits in when destroyed. Without "OtherType" it is dropped.
    auto* otherType = dynamic_cast<BDC_UserDefinedType*>(context.root->FindEntity(OtherTypeERID));
    BDC_Pending<BDC_UserDefinedType> subType = BDC_ReadNamed<BDC_UserDefinedType>(
        element, context, stop, kPattern, "Invalid UserDefinedType \n", otherType);
    if (subType == nullptr)
        return;
    ReadState(element, *subType);
    if (otherType != nullptr && context.root->AddOtherType(subType.get()) == BDC_SUCCESS)
        subType.release();
}

void BDC_ReadUserDefinedTypeChildInstance(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                          std::int32_t* stop)
{
    ReadInstance(element, context, stop,
                 {"XML_PATTERN_USERDEFINED_TYPE_CHILD_INSTANCE", "Invalid UserDefinedType Parent \n",
                  "Invalid UserDefinedType ERID \n", "Invalid UserDefinedType \n"},
                 false);
}
