#include "BDC/BDC_EquipmentPatterns.hpp"

#include "BDC/BDC_Implement.hpp"
#include "BDC/BDC_ImplementModel.hpp"
#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_Machine.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_SequenceDefinition.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLLoaderEntity.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"

namespace {

// The entity of class T that an element's "erid" names, or null.
template <class T>
T* NamedBy(const XMLPatternNode* element, BDC_XMLLoadContext& context)
{
    BDC_ERID erid;
    if (element == nullptr || ReadERID(element, erid) != BDC_ERIDText::Read)
        return nullptr;
    return dynamic_cast<T*>(context.root->FindEntity(erid));
}

template <class Type, OperationResult (BDC_SetupRoot::*Add)(Type*), class Value,
          Value (Type::*SetValue)(Value)>
void ReadEquipmentType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                       const char* pattern, const char* invalid)
{
    BDC_Pending<Type> type = BDC_ReadNamed<Type>(element, context, stop, pattern, invalid, nullptr);
    if (type == nullptr)
        return;
    ReadState(element, *type);
    if (const char* refID = BDC_AttributeText(element, "refID"))
        ((*type).*SetValue)(static_cast<Value>(BDC_ParseDecimal(refID)));
    (context.root->*Add)(type.release());
}

// What the five children of a function definition do with the last
// function of their sequence.
struct FunctionChild {
    const char* pattern;
    bool definedType;
    const char* unreadable;
    OperationResult (*apply)(BDC_SequenceFunction& function, const DefinedTypeValue& value,
                             const VariableNumber& number);
};

void ReadFunctionChild(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                       const FunctionChild& child)
{
    DefinedTypeValue value;
    VariableNumber number;
    const std::uint32_t read =
        child.definedType ? ReadDefinedTypeValue(element, value) : ReadVariableNumber(element, number);
    if (read != 0) {
        BDC_XMLLoader::Reject(context, stop, child.pattern, child.unreadable);
        return;
    }
    const XMLPatternNode* functionElement = element->GetParent();
    if (functionElement == nullptr) {
        BDC_XMLLoader::Reject(context, stop, child.pattern, "Parent Function Definition not found in XML. \n");
        return;
    }
    const XMLPatternNode* sequenceElement = functionElement->GetParent();
    if (sequenceElement == nullptr) {
        BDC_XMLLoader::Reject(context, stop, child.pattern, "Parent Sequence not found in XML. \n");
        return;
    }
    auto* sequence = NamedBy<BDC_SequenceDefinition>(sequenceElement, context);
    if (sequence == nullptr) {
        BDC_XMLLoader::Reject(context, stop, child.pattern, "Sequence Not Found in BDC \n");
        return;
    }
    BDC_SequenceFunction* function = nullptr;
    if (sequence->GetFunction(sequence->GetFunctionCount() - 1, function) != BDC_SUCCESS) {
        BDC_XMLLoader::Reject(context, stop, child.pattern, "Could not get SequenceFunction from BDC. \n");
        return;
    }
    child.apply(*function, value, number);
}

constexpr const char* kVariableNumberUnreadable = "Variable Number could not be read. \n";

template <class Model, class Type, OperationResult (Model::*SetType)(Type*),
          void (Model::*SetId)(std::uint16_t), OperationResult (BDC_SetupRoot::*Add)(Model*)>
void ReadModel(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop, const char* pattern,
               const char* invalid, const char* typeAttribute, const char* idAttribute)
{
    BDC_Pending<Model> model = BDC_ReadNamed<Model>(element, context, stop, pattern, invalid, nullptr);
    if (model == nullptr)
        return;
    BDC_ERID typeERID;
    // A reference to anything but a type of the kind leaves the zero reference.
    if (BDC_ReadERIDAttribute(element, typeAttribute, typeERID) == BDC_ERIDText::Read)
        if (auto* type = dynamic_cast<Type*>(context.root->FindEntity(typeERID)))
            ((*model).*SetType)(type);
    if (const char* id = BDC_AttributeText(element, idAttribute))
        ((*model).*SetId)(static_cast<std::uint16_t>(BDC_ParseDecimal(id)));
    (context.root->*Add)(model.release());
}

struct EquipmentTexts {
    const char* pattern;
    const char* invalid;
    const char* typeAttribute;
    const char* modelAttribute;
    const char* invalidType;
};

template <class Entity, class Type, OperationResult (Entity::*SetTypeRef)(const BDC_ERID&),
          OperationResult (Entity::*SetModelRef)(const BDC_ERID&), OperationResult (Type::*Add)(Entity*)>
void ReadEquipment(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                   const EquipmentTexts& texts)
{
    BDC_Pending<Entity> entity = BDC_ReadNamed<Entity>(element, context, stop, texts.pattern, texts.invalid, nullptr);
    if (entity == nullptr)
        return;
    ReadState(element, *entity);
    std::string serialNumber;
    if (ReadStringAttribute(element, "serialNumber", serialNumber))
        entity->SetSerialNumber(serialNumber);
    BDC_ERID modelERID;
    const BDC_ERIDText modelText = BDC_ReadERIDAttribute(element, texts.modelAttribute, modelERID);
    if (modelText == BDC_ERIDText::Malformed) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, "Invalid ERID \n");
        return;
    }
    if (modelText == BDC_ERIDText::Read)
        ((*entity).*SetModelRef)(modelERID);
    BDC_ERID typeERID;
    if (BDC_ReadERIDAttribute(element, texts.typeAttribute, typeERID) == BDC_ERIDText::Read)
        ((*entity).*SetTypeRef)(typeERID);
    auto* type = dynamic_cast<Type*>(context.root->FindEntity(typeERID));
    if (type == nullptr) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.invalidType);
        return;
    }
    (type->*Add)(entity.release());
}

}  // namespace

void BDC_ReadMachineType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadEquipmentType<BDC_MachineType, &BDC_SetupRoot::AddMachineType, MachineType_E,
                      &BDC_MachineType::SetMachineTypeValue>(element, context, stop, "XML_PATTERN_MACHINE_TYPE",
                                                             "Invalid Machine Type \n");
}

void BDC_ReadImplementType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadEquipmentType<BDC_ImplementType, &BDC_SetupRoot::AddImplementType, ImplementType_E,
                      &BDC_ImplementType::SetImplementTypeValue>(element, context, stop, "XML_PATTERN_IMPLEMENT_TYPE",
                                                                 "Invalid Implement Type \n");
}

void BDC_ReadImplementTypeRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_IMPLEMENT_TYPE_REF";
    BDC_ERID implementType;
    if (BDC_ReadERIDAttribute(element, "eridRef", implementType) == BDC_ERIDText::Malformed) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid ERID \n");
        return;
    }
    const XMLPatternNode* typeElement = element->GetParent();
    if (typeElement == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Machine Type Parent \n");
        return;
    }
    BDC_ERID typeERID;
    if (ReadERID(typeElement, typeERID) != BDC_ERIDText::Read) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Machine Type ERID \n");
        return;
    }
    auto* type = dynamic_cast<BDC_MachineType*>(context.root->FindEntity(typeERID));
    if (type == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Machine Type \n");
        return;
    }
    // One already held is kept once.
    type->AddImplementTypeRef(implementType);
}

void BDC_ReadSequence(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    BDC_Pending<BDC_SequenceDefinition> sequence = BDC_ReadNamed<BDC_SequenceDefinition>(
        element, context, stop, "XML_PATTERN_MA_SEQUENCES", "Invalid Sequence \n");
    if (sequence != nullptr)
        context.root->AddSequenceDefinition(sequence.release());
}

void BDC_ReadFunctionDefinition(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_MA_FUNCTION_DEFINITION";
    const XMLPatternNode* sequenceElement = element->GetParent();
    if (sequenceElement == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Sequence (Function Definition Parent) \n");
        return;
    }
    auto* sequence = NamedBy<BDC_SequenceDefinition>(sequenceElement, context);
    if (sequence == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Sequence Not Found in BDC \n");
        return;
    }
    if (sequence->AddFunction(BDC_SequenceFunction()) != BDC_SUCCESS)
        BDC_XMLLoader::Reject(context, stop, kPattern, "Too Many Functions in Setup File \n");
}

void BDC_ReadFunctionType(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadFunctionChild(element, context, stop,
                      {"XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_TYPE", true,
                       "Defined Type Value could not be read. \n",
                       [](BDC_SequenceFunction& function, const DefinedTypeValue& value, const VariableNumber&) {
                           return function.SetFunctionType(value);
                       }});
}

void BDC_ReadFunctionAction(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadFunctionChild(element, context, stop,
                      {"XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_ACTION", true,
                       "Defined Type Value could not be read. \n",
                       [](BDC_SequenceFunction& function, const DefinedTypeValue& value, const VariableNumber&) {
                           return function.SetFunctionAction(value);
                       }});
}

void BDC_ReadFunctionValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadFunctionChild(element, context, stop,
                      {"XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_VALUE", false, kVariableNumberUnreadable,
                       [](BDC_SequenceFunction& function, const DefinedTypeValue&, const VariableNumber& number) {
                           return function.SetFunctionValue(number);
                       }});
}

void BDC_ReadFunctionActivationDistance(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                        std::int32_t* stop)
{
    ReadFunctionChild(element, context, stop,
                      {"XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_ACTIVATION_DISTANCE", false,
                       kVariableNumberUnreadable,
                       [](BDC_SequenceFunction& function, const DefinedTypeValue&, const VariableNumber& number) {
                           return function.SetActivationDistance(number);
                       }});
}

void BDC_ReadFunctionActivationTime(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadFunctionChild(element, context, stop,
                      {"XML_PATTERN_MA_FUNCTION_DEFINITION_FUNCTION_ACTIVATION_TIME", false,
                       kVariableNumberUnreadable,
                       [](BDC_SequenceFunction& function, const DefinedTypeValue&, const VariableNumber& number) {
                           return function.SetActivationTime(number);
                       }});
}

void BDC_ReadMachineModel(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadModel<BDC_MachineModel, BDC_MachineType, &BDC_MachineModel::SetMachineType,
              &BDC_MachineModel::SetMachineModelId, &BDC_SetupRoot::AddMachineModel>(
        element, context, stop, "XML_PATTERN_MA_MACHINEMODELS", "Invalid Machine Model \n", "machineTypeRef",
        "machineModelId");
}

void BDC_ReadFunctionTypeChoice(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_MA_MACHINE_FUNCTION_TYPE_CHOICES";
    const XMLPatternNode* modelElement = element->GetParent();
    if (modelElement == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Parent Node Not Found \n");
        return;
    }
    auto* model = NamedBy<BDC_MachineModel>(modelElement, context);
    if (model == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Referenced Machine Model Not Found in BDC \n");
        return;
    }
    DefinedTypeValue choice;
    if (ReadDefinedTypeValue(element, choice) != 0) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid DefinedTypeValue \n");
        return;
    }
    if (model->AddFunctionTypeChoice(choice) != BDC_SUCCESS)
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid FunctionTypeChoice \n");
}

void BDC_ReadImplementModel(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadModel<BDC_ImplementModel, BDC_ImplementType, &BDC_ImplementModel::SetImplementType,
              &BDC_ImplementModel::SetImplementModelId, &BDC_SetupRoot::AddImplementModel>(
        element, context, stop, "XML_PATTERN_MA_IMPLEMENTMODELS", "Dynamic cast of Implement Model failed. \n",
        "implementTypeRef", "implementModelId");
}

void BDC_ReadMachine(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadEquipment<BDC_Machine, BDC_MachineType, &BDC_Machine::SetMachineTypeRef, &BDC_Machine::SetMachineModelRef,
                  &BDC_MachineType::AddMachine>(element, context, stop,
                                                {"XML_PATTERN_MACHINE", "Invalid Machine \n", "machineTypeRef",
                                                 "machineModelRef", "Invalid MachineTypeValue \n"});
}

void BDC_ReadImplement(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadEquipment<BDC_Implement, BDC_ImplementType, &BDC_Implement::SetImplementTypeRef,
                  &BDC_Implement::SetImplementModelRef, &BDC_ImplementType::AddImplement>(
        element, context, stop,
        {"XML_PATTERN_IMPLEMENT", "Invalid Impelment \n", "implementTypeRef", "implementModelRef",
         "Invalid ImplementTypeValue \n"});
}
