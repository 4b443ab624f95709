/*
 * Turns elements of the setup XML into tasks and their contents, with separate handlers for root,
 * plan and job tasks. BDC_ReadTask, BDC_ReadPlanTask and BDC_ReadJobTask create a task and hand it
 * to the root, a field or a job. The handlers for child elements find that task again by the ERID
 * on its element and fill it in, so a task must be loaded before its children, and an operation
 * before its values. Most handlers just pass a task kind and their messages to shared helpers.
 * What goes wrong is reported through Reject, together with the stop value.
 */
#include "BDC/BDC_TaskPatterns.hpp"

#include <new>

#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_JobTask.hpp"
#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_Operation.hpp"
#include "BDC/BDC_PlanTask.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_Task.hpp"
#include "BDC/BDC_XMLLoaderEntity.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

namespace {

// A message of the loader: the pattern it names and its reason.
struct Text {
    // Both are bare pointers and nothing is copied, so they must point to strings that outlive the
    // load; the string literals used here do.
    const char* pattern;
    const char* reason;
};

// Lets the helpers pass a pattern and its reason around as one value.
void Reject(BDC_XMLLoadContext& context, std::int32_t* stop, const Text& text)
{
    BDC_XMLLoader::Reject(context, stop, text.pattern, text.reason);
}

// The task of the pattern's kind an element names by its "erid".
template <class Kind>
BDC_TaskBase* TaskOfKind(BDC_XMLLoadContext& context, const BDC_ERID& erid)
{
    // FindEntity knows entities of other kinds too. The cast turns those into null, so a handler
    // for root tasks does not pick up a plan task that happens to carry the ERID.
    return dynamic_cast<Kind*>(context.root->FindEntity(erid));
}

using TaskLookup = BDC_TaskBase* (*)(BDC_XMLLoadContext&, const BDC_ERID&);

// The task whose element is the given one; null (and the load abandoned
// with the matching text) when it is missing.
BDC_TaskBase* TaskOf(const XMLPatternNode* taskElement, BDC_XMLLoadContext& context, std::int32_t* stop,
                     TaskLookup lookup, const Text& noElement, const Text& noERID, const Text& notFound)
{
    // The three steps depend on each other: the element gives the ERID, and the ERID gives the
    // task. Each failure has its own text, so the message tells a missing element from an
    // unreadable ERID and from an unknown task.
    if (taskElement == nullptr) {
        Reject(context, stop, noElement);
        return nullptr;
    }
    BDC_ERID erid;
    // An ERID that is absent and one that is malformed end up here alike, since Read is the one
    // accepted answer.
    if (ReadERID(taskElement, erid) != BDC_ERIDText::Read) {
        Reject(context, stop, noERID);
        return nullptr;
    }
    // Null stands for an ERID nobody has as well as for an entity of another kind; both are
    // reported as notFound.
    BDC_TaskBase* task = lookup(context, erid);
    if (task == nullptr)
        Reject(context, stop, notFound);
    return task;
}

// "cropRef": a crop id, written unsigned.
void ReadCropRef(const XMLPatternNode* element, BDC_TaskBase& task)
{
    // Without the attribute SetCropRef is not called, so the task keeps the kNoCrop from its
    // constructor and gets no stamp.
    std::uint32_t cropId = BDC_TaskBase::kNoCrop;
    if (ReadIdAttribute(element, "cropRef", cropId))
        task.SetCropRef(cropId);
}

// --- References and comment ---

struct ChildTexts {
    // The texts for the three ways TaskOf can fail, in the order in which it tests for them.
    Text noParent;
    Text noERID;
    Text notFound;
};

// Tells ReadTaskChild which setter receives the content, so that the search for the task is
// written once.
enum class Child { Machine, Implement, Operator, Comment };

void ReadTaskChild(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                   TaskLookup lookup, const ChildTexts& texts, Child child)
{
    // A child element sits right under its task, so one step up is enough. TaskOf has already
    // reported the problem when it gives null.
    BDC_TaskBase* task =
        TaskOf(element->GetParent(), context, stop, lookup, texts.noParent, texts.noERID, texts.notFound);
    if (task == nullptr)
        return;
    // Handled ahead of the others because a comment carries text and no ERID; the read below would
    // find nothing to take. A second comment replaces the first.
    if (child == Child::Comment) {
        task->SetComment(element->GetText());
        return;
    }
    BDC_ERID erid;
    // A reference without a readable ERID is passed over without a message and the load goes on,
    // in contrast to a missing parent task.
    if (!ReadERIDRef(element, erid))
        return;
    // The setters store the ERID and do no lookup, so the machine, implement or operator may come
    // later in the XML. AddImplementRef refuses an ERID the task already has; its result is not
    // used, so a repeated element adds nothing.
    if (child == Child::Machine)
        task->SetMachineRef(erid);
    else if (child == Child::Implement)
        task->AddImplementRef(erid);
    else
        task->SetOperatorRef(erid);
}

// These texts are the same for root, plan and job tasks. The third one, for a task that is not
// found, differs by kind and is given by each handler.
const Text kMachineNoParent{"XML_PATTERN_TASK_MACHINE_REF", "Invalid Parent Task \n"};
const Text kMachineNoERID{"XML_PATTERN_TASK_MACHINE_REF", "Invalid Task ERID \n"};
const Text kImplementNoParent{"XML_PATTERN_TASK_IMPLEMENT_REF", "Invalid Parent Task \n"};
const Text kImplementNoERID{"XML_PATTERN_TASK_IMPLEMENT_REF", "Invalid Task ERID \n"};
const Text kOperatorNoParent{"XML_PATTERN_TASK_OPERATOR_REF", "Invalid Task Parent \n"};
const Text kOperatorNoERID{"XML_PATTERN_TASK_OPERATOR_REF", "Invalid Task ERID \n"};
const Text kCommentNoParent{"XML_PATTERN_TASK_COMMENT", "Invalid Task \n"};
const Text kCommentNoERID{"XML_PATTERN_TASK_COMMENT", "Invalid Task ERID \n"};

// --- Operations ---

// The operation a child element belongs to: the task element above the
// "Operation" element, then the first operation with its "id". Null
// without a message when no operation has the id.
struct ValueTexts {
    // Used for the failures on the way up to the operation and for an unreadable value; notFound
    // brings a pattern of its own.
    const char* pattern;
    const char* noOperationalValue;  // null: the element sits right under "Operation"
    const char* noOperation;
    const char* noId;
    const char* noTask;
    const char* noTaskERID;
    // Used for classes, defined types and variables; the type instance case has no such message.
    const char* unreadable;
    Text notFound;
};

BDC_Operation* OperationOfValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                                TaskLookup lookup, const ValueTexts& texts, bool& failed)
{
    // Cleared only once the task is found. Null with failed still true means the load was
    // rejected; null with failed false means the task has no operation with that id.
    failed = true;
    // For an operation class the parent is "Operation" itself. For a variable the parent is the
    // value element, so a second step leads to "Operation". A null noOperationalValue chooses the
    // one-step climb.
    const XMLPatternNode* above = element->GetParent();
    if (texts.noOperationalValue != nullptr) {
        if (above == nullptr) {
            BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noOperationalValue);
            return nullptr;
        }
        above = above->GetParent();
    }
    if (above == nullptr) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noOperation);
        return nullptr;
    }
    std::int32_t id = 0;
    // Here the id is required, although ReadOperation lets an operation be made without one: with
    // no id there is nothing to search by.
    if (!ReadIntAttribute(above, "id", id)) {
        BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.noId);
        return nullptr;
    }
    // The step above "Operation" is the task element. The id is searched within that task, so
    // equal ids in two tasks do not get mixed up.
    BDC_TaskBase* task = TaskOf(above->GetParent(), context, stop, lookup, {texts.pattern, texts.noTask},
                                {texts.pattern, texts.noTaskERID}, texts.notFound);
    if (task == nullptr)
        return nullptr;
    failed = false;
    return task->FindOperation(id);
}

// Chooses both how the element is read and which member of the operation takes the result.
enum class Value { Class, Variable, DefinedType, TypeInstance };

void ReadOperationValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                        TaskLookup lookup, const ValueTexts& texts, Value value)
{
    bool failed = false;
    BDC_Operation* operation = OperationOfValue(element, context, stop, lookup, texts, failed);
    // Either the problem has been reported already or no operation has the id; in the second case
    // the value is dropped and the load goes on.
    if (operation == nullptr)
        return;
    switch (value) {
    // Both cases read the same type and share the error text; they part at the end, where a class
    // is set and a defined type is added to the operation.
    case Value::Class:
    case Value::DefinedType: {
        DefinedTypeValue read;
        // Zero is success for this reader and for ReadVariableNumber, whereas ReadERIDRef and
        // ReadIntAttribute answer true on success.
        if (ReadDefinedTypeValue(element, read) != 0) {
            BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.unreadable);
            return;
        }
        if (value == Value::Class)
            operation->SetOperationClass(read);
        else
            operation->AddDefinedTypeValue(read);
        return;
    }
    case Value::Variable: {
        VariableNumber read;
        if (ReadVariableNumber(element, read) != 0) {
            BDC_XMLLoader::Reject(context, stop, texts.pattern, texts.unreadable);
            return;
        }
        // Added rather than set, so an operation can take several variable values, one for each
        // element.
        operation->AddVariableValue(read);
        return;
    }
    case Value::TypeInstance: {
        BDC_ERID erid;
        ReadERIDRef(element, erid);
        operation->AddUserDefinedTypeInstanceRef(erid);
        return;
    }
    }
}

// The null in second place makes OperationOfValue climb one level, because the class element sits
// right under "Operation".
ValueTexts ClassTexts(Text notFound)
{
    return {"XML_PATTERN_TASK_OPERATIONCLASSTYPE", nullptr, "Invalid Operation \n", "Invalid Operation ID \n",
            "Invalid Task \n", "Invalid Task ERID\n", "Invalid DefinedTypeValue \n", notFound};
}

// With a text in second place OperationOfValue climbs two levels, past the element that wraps the
// value.
ValueTexts VariableTexts(Text notFound)
{
    return {"XML_PATTERN_TASK_VARIABLE_REP", "Invalid Operation Value \n", "Invalid Operation \n",
            "Invalid Operation ID \n", "Invalid Task \n", "Invalid Task ERID \n", "Invalid Var NumValue \n",
            notFound};
}

ValueTexts DefinedTypeTexts(Text notFound)
{
    return {"XML_PATTERN_TASK_DEFINED_TYPE_REP", "Invalid Operation Value \n", "Invalid Operation \n",
            "Invalid Operation ID \n", "Invalid Task \n", "Invalid Task ERID \n", "Invalid Task \n", notFound};
}

// Two levels up, as for variables; the element is read as an ERID reference and not as a value.
ValueTexts TypeInstanceTexts(Text notFound)
{
    return {"XML_PATTERN_TASK_USERDEFINED_TYPE_INSTANCE_REF", "Invalid Operation Value \n", "Invalid Operation \n",
            "Invalid OperationID \n", "Invalid Task \n", "Invalid Task ERID \n", "", notFound};
}

void ReadOperation(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                   TaskLookup lookup, const Text& notFound)
{
    // The operation element sits right under the task. Its values come as elements of their own
    // and find the operation again by task ERID and id.
    BDC_TaskBase* task =
        TaskOf(element->GetParent(), context, stop, lookup, {"XML_PATTERN_PLAN_TASK_OPERATION", "Invalid Task \n"},
               {"XML_PATTERN_TASK_OPERATION", "Invalid Task ERID \n"}, notFound);
    if (task == nullptr)
        return;
    // Both attributes may be missing: the results of the reads are not tested and -1 is the
    // preset. Ids are not compared with those already in the task, and for equal ones
    // FindOperation gives the first.
    std::int32_t id = -1;
    std::int32_t group = -1;
    ReadIntAttribute(element, "id", id);
    ReadIntAttribute(element, "operationGroupID", group);
    auto* operation = new (std::nothrow) BDC_Operation(id, group);
    // The task owns the operation from here on and deletes it in DeleteOperation or in its
    // destructor. No stamp is made.
    if (operation != nullptr)
        task->AddOperation(operation);
}

void ReadProductRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop,
                    TaskLookup lookup, const char* notFound)
{
    constexpr const char* kPattern = "XML_PATTERN_TASK_PRD_REF";
    BDC_ERID erid;
    // Tested before the climb, so an element without a reference is rejected whatever it sits in.
    // ReadTaskChild, by contrast, passes over such an element.
    if (!ReadERIDRef(element, erid)) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Tank mix template ref not found\n");
        return;
    }
    // The path up is product use, then operation, then task. Each level is tested before the next
    // step, since calling GetParent on null would fail.
    const XMLPatternNode* use = element->GetParent();
    if (use == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Product use element not found\n");
        return;
    }
    const XMLPatternNode* operationElement = use->GetParent();
    if (operationElement == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Operation element not found\n");
        return;
    }
    std::int32_t id = 0;
    if (!ReadIntAttribute(operationElement, "id", id)) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Operation Id attribute not found \n");
        return;
    }
    // The pattern is the same for the three kinds; only the notFound text tells root, plan and job
    // tasks apart.
    BDC_TaskBase* task =
        TaskOf(operationElement->GetParent(), context, stop, lookup, {kPattern, "Task element not found \n"},
               {kPattern, "Task ERID attribute not found \n"}, {kPattern, notFound});
    if (task == nullptr)
        return;
    // The kind of product use is decided when references are resolved: the
    // templates a plan task names come later in the file.
    if (BDC_Operation* operation = task->FindOperation(id))
        operation->SetProductUseERID(erid);
}

}  // namespace

void BDC_ReadTask(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    // The task stays in the pending holder until release, so it has an owner while its attributes
    // are read. Null means BDC_ReadNamed gave no task, and nothing is added to the root.
    BDC_Pending<BDC_Task> task =
        BDC_ReadNamed<BDC_Task>(element, context, stop, "XML_PATTERN_TASK", "Invalid Task \n");
    if (task == nullptr)
        return;
    // State is read for root tasks; the plan and job handlers read the crop but no state.
    ReadState(element, *task);
    ReadCropRef(element, *task);
    // release ends the holder's ownership, so the task must not be touched through it afterwards.
    // Attributes are therefore read before this line.
    context.root->AddTask(task.release());
}

void BDC_ReadPlanTask(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_PLAN_TASK";
    // Tested apart from the ERID so that a plan task without a parent gets its own message.
    if (element->GetParent() == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Plan Task Parent \n");
        return;
    }
    BDC_ERID fieldERID;
    if (ReadParentERID(element, fieldERID) != BDC_ERIDText::Read) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Plan Task ERID \n");
        return;
    }
    // The field must be loaded already, because the plan task is made with it as parent and handed
    // to it. An ERID of another kind of entity is rejected like an unknown one.
    auto* field = dynamic_cast<BDC_Field*>(context.root->FindEntity(fieldERID));
    if (field == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Field \n");
        return;
    }
    BDC_Pending<BDC_PlanTask> task =
        BDC_ReadNamed<BDC_PlanTask>(element, context, stop, kPattern, "Invalid Plan task \n", field);
    if (task == nullptr)
        return;
    ReadCropRef(element, *task);
    // The field takes the plan task over, where a root task goes to the setup root.
    field->AddPlanTask(task.release());
}

// The kind given to TaskOfKind is what sets this handler apart from those for plan and job tasks;
// the ERID of a plan task counts as not found here.
void BDC_ReadTaskMachineRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(element, context, stop, &TaskOfKind<BDC_Task>,
                  {kMachineNoParent, kMachineNoERID, {"XML_PATTERN_TASK_MACHINE_REF", "Invalid Task \n"}},
                  Child::Machine);
}

void BDC_ReadPlanTaskMachineRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(element, context, stop, &TaskOfKind<BDC_PlanTask>,
                  {kMachineNoParent, kMachineNoERID, {"XML_PATTERN_TASK_MACHINE_REF", "Invalid Plan Task \n"}},
                  Child::Machine);
}

// Called once for each implement, so a task collects several, in the order of the elements;
// WriteTaskBody writes them in that order again.
void BDC_ReadTaskImplementRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(element, context, stop, &TaskOfKind<BDC_Task>,
                  {kImplementNoParent, kImplementNoERID, {"XML_PATTERN_TASK_IMPLEMENT_REF", "Invalid Task \n"}},
                  Child::Implement);
}

void BDC_ReadPlanTaskImplementRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(element, context, stop, &TaskOfKind<BDC_PlanTask>,
                  {kImplementNoParent, kImplementNoERID, {"XML_PATTERN_PLAN_TASK_IMPLEMENT_REF", "Invalid Task \n"}},
                  Child::Implement);
}

// A second operator element replaces the first, as with the machine, since the task has one
// reference for each.
void BDC_ReadTaskOperatorRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(element, context, stop, &TaskOfKind<BDC_Task>,
                  {kOperatorNoParent, kOperatorNoERID, {"XML_PATTERN_TASK_OPERATOR_REF", "Invalid Task \n"}},
                  Child::Operator);
}

void BDC_ReadPlanTaskOperatorRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(element, context, stop, &TaskOfKind<BDC_PlanTask>,
                  {kOperatorNoParent, kOperatorNoERID, {"XML_PATTERN_TASK_OPERATOR_REF", "Invalid Plan Task \n"}},
                  Child::Operator);
}

void BDC_ReadTaskComment(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(element, context, stop, &TaskOfKind<BDC_Task>,
                  {kCommentNoParent, kCommentNoERID, {"XML_PATTERN_TASK_COMMENT", "Invalid Task \n"}},
                  Child::Comment);
}

// The text goes into the same member as for root tasks, and SetComment stamps the plan task.
void BDC_ReadPlanTaskComment(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(element, context, stop, &TaskOfKind<BDC_PlanTask>,
                  {kCommentNoParent, kCommentNoERID, {"XML_PATTERN_TASK_COMMENT", "Invalid Plan Task \n"}},
                  Child::Comment);
}

// Has to run before the handlers for the operation's class, values and product, which find the
// operation through the task.
void BDC_ReadTaskOperation(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperation(element, context, stop, &TaskOfKind<BDC_Task>, {"XML_PATTERN_TASK_OPERATION", "Invalid Task \n"});
}

void BDC_ReadPlanTaskOperation(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperation(element, context, stop, &TaskOfKind<BDC_PlanTask>,
                  {"XML_PATTERN_PLAN_TASK_OPERATION", "Invalid Plan Task \n"});
}

// Sets the class on the operation that ReadOperation made without one; NewOperation, in contrast,
// sets it at once.
void BDC_ReadTaskOperationClass(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_Task>,
                       ClassTexts({"XML_PATTERN_TASK_OPERATIONCLASSTYPE", "Invalid Task \n"}), Value::Class);
}

void BDC_ReadPlanTaskOperationClass(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_PlanTask>,
                       ClassTexts({"XML_PATTERN_PLAN_TASK_OPERATIONCLASSTYPE", "Invalid Plan Task \n"}),
                       Value::Class);
}

void BDC_ReadTaskVariableValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_Task>,
                       VariableTexts({"XML_PATTERN_TASK_VARIABLE_REP", "Invalid Task \n"}), Value::Variable);
}

// The notFound text names the plan pattern, while failures further down, such as a missing id, use
// the pattern from VariableTexts.
void BDC_ReadPlanTaskVariableValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_PlanTask>,
                       VariableTexts({"XML_PATTERN_PLAN_TASK_VARIABLE_REP", "Invalid Task \n"}), Value::Variable);
}

// Differs from the class handler in two ways: the element lies one level deeper, and its value is
// added to the operation instead of being set as its class.
void BDC_ReadTaskDefinedTypeValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_Task>,
                       DefinedTypeTexts({"XML_PATTERN_TASK_DEFINED_TYPE_REP", "Invalid DefinedTypeValue \n"}),
                       Value::DefinedType);
}

void BDC_ReadPlanTaskDefinedTypeValue(const XMLPatternNode* element, BDC_XMLLoadContext& context,
                                      std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_PlanTask>,
                       DefinedTypeTexts({"XML_PATTERN_PLAN_TASK_DEFINED_TYPE_REP", "Invalid Plan Task \n"}),
                       Value::DefinedType);
}

void BDC_ReadTaskTypeInstanceRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_Task>,
                       TypeInstanceTexts({"XML_PATTERN_TASK_USERDEFINED_TYPE_INSTANCE_REF", "Invalid Task \n"}),
                       Value::TypeInstance);
}

// Hands the operation an ERID and no object; the instance is not looked up in this handler.
void BDC_ReadPlanTaskTypeInstanceRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_PlanTask>,
                       TypeInstanceTexts({"XML_PATTERN_TASK_USERDEFINED_TYPE_INSTANCE_REF", "Invalid Plan Task \n"}),
                       Value::TypeInstance);
}

void BDC_ReadTaskProductRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadProductRef(element, context, stop, &TaskOfKind<BDC_Task>, "Task not found \n");
}

// Stores the ERID of what the operation uses; the lookup waits until references are resolved.
void BDC_ReadPlanTaskProductRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadProductRef(element, context, stop, &TaskOfKind<BDC_PlanTask>, "Plan Task not found \n");
}

void BDC_ReadProductInfo(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_TASK_PRODUCT_INFO";
    BDC_ERID erid;
    // The reference, the color and the operation are all checked before the first setter runs, so
    // a rejected element leaves the operation unchanged.
    if (!ReadERIDRef(element, erid)) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "cropVarietyRefID attribute not found \n");
        return;
    }
    std::int32_t color = 0;
    if (!ReadIntAttribute(element, "color", color)) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "color attribute not found \n");
        return;
    }
    // No task kind is passed, just the element and the root, so this handler is not tied to root,
    // plan or job tasks.
    BDC_Operation* operation = FindOperationOfProductInfo(element, context.root);
    if (operation == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "cannot read operation from product info \n");
        return;
    }
    operation->SetProductERID(erid);
    operation->SetColor(color);
    // Resolved right away, once the product ERID is in place, where ReadProductRef leaves this for
    // later. The result is not used, so a failed lookup does not reject the element.
    operation->ResolveReferences();
}

void BDC_ReadRowRange(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_TASK_PRODUCT_ROWRANGE";
    std::int32_t start = 0;
    std::int32_t end = 0;
    // Both ends are required; a range with just one of them is rejected and nothing is added.
    if (!ReadIntAttribute(element, "start", start) || !ReadIntAttribute(element, "end", end)) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "'start' or 'end' attribute not found \n");
        return;
    }
    // The range sits inside the product info element, so the search starts from the parent, the
    // same element BDC_ReadProductInfo starts from.
    BDC_Operation* operation = FindOperationOfProductInfo(element->GetParent(), context.root);
    if (operation == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "cannot read operation from product info \n");
        return;
    }
    // Passed on as read: start 1 and end 12 become AddRowRange(1, 12). Further elements add
    // further ranges.
    operation->AddRowRange(start, end);
}

// Takes the element and does nothing with it, so prescription layers in the XML neither change an
// operation nor stop the load.
void BDC_IgnoreOperationPrescriptionLayer(const XMLPatternNode*, BDC_XMLLoadContext&, std::int32_t*) {}

void BDC_ReadJobTask(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    constexpr const char* kPattern = "XML_PATTERN_JOB_JOBTASK";
    // The job has to be loaded first. A missing parent entity and one that is not a job both give
    // null and share one message.
    auto* job = dynamic_cast<BDC_JobType*>(FindParentEntity(element, context.root));
    if (job == nullptr) {
        BDC_XMLLoader::Reject(context, stop, kPattern, "Invalid Job Type \n");
        return;
    }
    BDC_Pending<BDC_JobTask> task =
        BDC_ReadNamed<BDC_JobTask>(element, context, stop, kPattern, "Invalid Job Task \n", job);
    if (task == nullptr)
        return;
    ReadCropRef(element, *task);
    BDC_ERID related;
    // Optional: if the attribute is absent or unreadable, the job task is kept without a related
    // task and nothing is reported.
    if (BDC_ReadERIDAttribute(element, "relatedTask", related) == BDC_ERIDText::Read)
        task->SetRelatedTask(related);
    // Done last, since the holder gives the task up here and the attributes above are read through
    // it.
    job->SetJobTask(task.release());
}

// Relies on BDC_ReadJobTask having run and on the root finding the job task by its ERID; otherwise
// the load is rejected with the text given here.
void BDC_ReadJobTaskMachineRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(element, context, stop, &TaskOfKind<BDC_JobTask>,
                  {kMachineNoParent, kMachineNoERID, {"XML_PATTERN_JOB_JOBTASK_MACHINE_REF", "Invalid Job Task \n"}},
                  Child::Machine);
}

void BDC_ReadJobTaskImplementRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(element, context, stop, &TaskOfKind<BDC_JobTask>,
                  {kImplementNoParent, kImplementNoERID, {"XML_PATTERN_JOB_JOBTASK_IMPLEMENT_REF", "Invalid Task \n"}},
                  Child::Implement);
}

void BDC_ReadJobTaskOperatorRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(
        element, context, stop, &TaskOfKind<BDC_JobTask>,
        {kOperatorNoParent, kOperatorNoERID, {"XML_PATTERN_JOB_JOBTASK__OPERATOR_REF", "Invalid Job Task \n"}},
        Child::Operator);
}

// Reads the text of the element, so it uses neither ReadERIDRef nor a later resolving step.
void BDC_ReadJobTaskComment(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadTaskChild(element, context, stop, &TaskOfKind<BDC_JobTask>,
                  {kCommentNoParent, kCommentNoERID, {"XML_PATTERN_JOB_JOBTASK_COMMENT", "Invalid JOb Task \n"}},
                  Child::Comment);
}

// Makes the same BDC_Operation as for root and plan tasks; the operation belongs to the job task,
// whose base destructor deletes it.
void BDC_ReadJobTaskOperation(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperation(element, context, stop, &TaskOfKind<BDC_JobTask>,
                  {"XML_PATTERN_JOB_JOBTASK_OPERATION", "Invalid Task \n"});
}

void BDC_ReadJobTaskOperationClass(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_JobTask>,
                       ClassTexts({"XML_PATTERN_JOBTASK_OPERATIONCLASSTYPE", "Invalid JOb Task \n"}), Value::Class);
}

// Climbs two levels to the operation and one more to the job task. If the job task has no
// operation with that id, the value is dropped without a message.
void BDC_ReadJobTaskVariableValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_JobTask>,
                       VariableTexts({"XML_PATTERN_JOB_JOBTASK_VARIABLE_REP", "Invalid Task \n"}), Value::Variable);
}

void BDC_ReadJobTaskDefinedTypeValue(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_JobTask>,
                       DefinedTypeTexts({"XML_PATTERN_JOB_JOBTASK_DEFINED_TYPE_REP", "Invalid Job Task \n"}),
                       Value::DefinedType);
}

void BDC_ReadJobTaskTypeInstanceRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadOperationValue(element, context, stop, &TaskOfKind<BDC_JobTask>,
                       TypeInstanceTexts({"XML_PATTERN_TASK_USERDEFINED_TYPE_INSTANCE_REF", "Invalid JOb Task \n"}),
                       Value::TypeInstance);
}

// The operation is found by id inside the job task, so the operation element must have been
// handled before its product reference.
void BDC_ReadJobTaskProductRef(const XMLPatternNode* element, BDC_XMLLoadContext& context, std::int32_t* stop)
{
    ReadProductRef(element, context, stop, &TaskOfKind<BDC_JobTask>, "Job Task not found \n");
}
