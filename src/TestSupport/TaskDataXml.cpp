#include "TestSupport/TaskDataXml.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/CodedCommentElement.hpp"
#include "ISOTaskData/CodedCommentGroupElement.hpp"
#include "ISOTaskData/ColourLegendElement.hpp"
#include "ISOTaskData/CropTypeElement.hpp"
#include "ISOTaskData/CulturalPracticeElement.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/FarmElement.hpp"
#include "ISOTaskData/OperTechPracticeElement.hpp"
#include "ISOTaskData/OperationTechniqueElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/UnknownElement.hpp"
#include "ISOTaskData/ValuePresentationElement.hpp"
#include "ISOTaskData/WorkerElement.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"

namespace testsupport {

namespace {

struct ImportState {
    XMLPatternReader* reader = nullptr;
    bool failed = false;
};

std::string_view View(const XMLSAXRange* range)
{
    if (range == nullptr || range->first == nullptr || range->last < range->first)
        return {};
    return std::string_view(range->first, static_cast<std::size_t>(range->last - range->first) + 1);
}

std::int32_t StartElement(void* user, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange* qualifiedName,
                          const XMLSAXAttributeList* attributes)
{
    auto* state = static_cast<ImportState*>(user);
    std::int32_t result = state->reader->HandleSAXEvent(XMLPR_EVENT_ELEMENT_START, View(qualifiedName), {});
    for (std::int32_t i = 0; result == 0 && attributes != nullptr && i < attributes->count; ++i)
        result = state->reader->HandleSAXEvent(XMLPR_EVENT_ATTRIBUTE, View(&attributes->entries[i].qualifiedName),
                                               View(&attributes->entries[i].value));
    return result;
}

std::int32_t EndElement(void* user, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange* qualifiedName)
{
    auto* state = static_cast<ImportState*>(user);
    return state->reader->HandleSAXEvent(XMLPR_EVENT_ELEMENT_END, View(qualifiedName), {});
}

std::int32_t ParseError(void*, const XMLSAXError*)
{
    return 0;
}

void MarkNode(XMLPatternNode* node, ElementRef element)
{
    node->SetAttribute(TASKDATA_VENDOR_ELEMENT_ID, std::to_string(element.id).c_str());
    node->SetAttribute(TASKDATA_VENDOR_ELEMENT_TYPE, std::to_string(element.type).c_str());
}

// Queues the element, stores its unknown attributes and marks its node.
template <typename Element>
void Store(Element& element, XMLPatternNode* node, bool hasXmlId)
{
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    const ElementRef id = element.GetElementId();
    if (hasXmlId)
        accessor.NoteImportedElementId(id.type, id.id);
    else
        element.SetElementTypeAndId(id.type, accessor.AllocateElementId(id.type, false));
    TaskDataStatement insert;
    element.BuildInsertStatement(&insert);
    accessor.QueueStatement(std::move(insert));
    for (std::uint32_t i = 0; i < element.GetUnknownAttributeCount(); ++i) {
        TaskDataStatement statement;
        element.BuildUnknownAttributeInsertStatement(&statement, i);
        accessor.RunQuery(statement, nullptr);
    }
    MarkNode(node, element.GetElementId());
}

// Kinds without an XML id get the next id of their kind.
template <typename Element, bool hasXmlId = true>
bool ReadAndStore(XMLPatternNode* node)
{
    Element element;
    const bool ok = element.ReadXMLAttributes(node);
    if (ok)
        Store(element, node, hasXmlId);
    return ok;
}

// The kinds the model holds, in the order of the reader's path table: those
// directly under the root, and those under an element of another kind (the
// export writes the top-level ones in the same order; they write their own).
struct ElementKind {
    const char* parentCode;  // nullptr: under the root
    const char* code;
    bool (*readAndStore)(XMLPatternNode*);
};
constexpr ElementKind kKinds[] = {
    {nullptr, CodedCommentGroupElement::kCode, &ReadAndStore<CodedCommentGroupElement>},
    {nullptr, CodedCommentElement::kCode, &ReadAndStore<CodedCommentElement>},
    {CodedCommentElement::kCode, CodedCommentListValueElement::kCode, &ReadAndStore<CodedCommentListValueElement>},
    {nullptr, ColourLegendElement::kCode, &ReadAndStore<ColourLegendElement>},
    {ColourLegendElement::kCode, ColourRangeElement::kCode, &ReadAndStore<ColourRangeElement, false>},
    {nullptr, CulturalPracticeElement::kCode, &ReadAndStore<CulturalPracticeElement>},
    {CulturalPracticeElement::kCode, OperationTechniqueReferenceElement::kCode,
     &ReadAndStore<OperationTechniqueReferenceElement, false>},
    {nullptr, CropTypeElement::kCode, &ReadAndStore<CropTypeElement>},
    {CropTypeElement::kCode, CropVarietyElement::kCode, &ReadAndStore<CropVarietyElement>},
    {nullptr, CustomerElement::kCode, &ReadAndStore<CustomerElement>},
    {nullptr, FarmElement::kCode, &ReadAndStore<FarmElement>},
    {nullptr, OperationTechniqueElement::kCode, &ReadAndStore<OperationTechniqueElement>},
    {nullptr, ProductElement::kCode, &ReadAndStore<ProductElement>},
    {nullptr, ProductGroupElement::kCode, &ReadAndStore<ProductGroupElement>},
    // Under a task, which the model does not hold yet (it is stored as an
    // unknown element, and does not write these).
    {"TSK", OperTechPracticeElement::kCode, &ReadAndStore<OperTechPracticeElement, false>},
    {nullptr, ValuePresentationElement::kCode, &ReadAndStore<ValuePresentationElement>},
    {nullptr, WorkerElement::kCode, &ReadAndStore<WorkerElement>},
};

std::int32_t OnElement(std::int32_t, XMLPatternNode* root, XMLPatternNode* current, void* user, std::int32_t* abort)
{
    auto* state = static_cast<ImportState*>(user);
    if (root->FindAttribute(TASKDATA_VENDOR_ELEMENT_ID) == nullptr)
        MarkNode(root, {TASKDATA_ROOT_ELEMENT_TYPE, 1});
    bool ok = false;
    const ElementKind* kind = nullptr;
    XMLPatternNode* parent = current->GetParent();
    for (const ElementKind& candidate : kKinds) {
        const bool placed = candidate.parentCode == nullptr
                                ? parent == root
                                : parent != nullptr && parent->GetParent() == root &&
                                      std::string_view(parent->GetName()) == candidate.parentCode;
        if (placed && std::string_view(current->GetName()) == candidate.code)
            kind = &candidate;
    }
    if (kind != nullptr) {
        ok = kind->readAndStore(current);
    } else {
        UnknownElement unknown;
        ok = unknown.ReadXMLAttributes(current);
        if (ok)
            Store(unknown, current, false);
    }
    if (!ok) {
        state->failed = true;
        *abort = 1;
    }
    return 0;
}

template <typename Element>
std::vector<std::unique_ptr<Element>> TopLevel(const char* table)
{
    std::vector<std::unique_ptr<Element>> elements;
    LoadChildElements(table, {TASKDATA_ROOT_ELEMENT_TYPE, 1}, elements);
    return elements;
}

// Every stored element of the kind, wherever it stands; the first whose
// reference check fails ends the check.
template <typename Element>
bool ReferencesHold()
{
    std::vector<std::unique_ptr<Element>> elements;
    {
        TaskDataStatement query;
        query.Append("SELECT * FROM ").Append(Element::kTable).Append(";");
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        TaskDataQueryResult result;
        if (accessor.RunQuery(query, &result) != TASKDATA_DB_OK)
            return false;
        for (std::int32_t row = 1; row <= result.rowCount; ++row) {
            elements.push_back(std::make_unique<Element>());
            elements.back()->ReadFromTableRow(&result, row);
        }
        accessor.FreeResult(result.cells);
    }
    for (const auto& element : elements)
        if (!element->CheckReferences())
            return false;
    return true;
}

template <typename Element>
void WriteAll(QBXMLWRTRElement& root)
{
    for (const auto& element : TopLevel<Element>(Element::kTable))
        element->WriteXML(&root);
}

}  // namespace

TaskDataImport ImportTaskDataXml(const std::string& text)
{
    TaskDataImport outcome;
    Win32Allocator heap;
    XMLPatternReader reader(&heap);
    ImportState state{&reader};
    // Every element below the root: the classes are chosen by name here.
    reader.AddPattern("ISO11783_TaskData", 1, &OnElement, &state, 1);
    reader.DetectEncoding(text.c_str());
    XMLSAXContentHandlers content{};
    content.StartElement = &StartElement;
    content.EndElement = &EndElement;
    XMLSAXLexicalHandlers lexical{};
    XMLSAXErrorHandlers errors{};
    errors.Error = &ParseError;
    XMLSAXError error{};
    const std::int32_t parsed =
        XMLSAXParse(text.c_str(), text.size(), &state, &content, &lexical, &errors, &error);
    reader.Reset();
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        if (parsed != 0 || state.failed) {
            accessor.DiscardBatch();
            return outcome;
        }
        outcome.parsed = accessor.CommitBatch() == TASKDATA_DB_OK;
        accessor.SaveElementIdCounters();
    }
    outcome.referencesOk =
        ReferencesHold<CodedCommentElement>() && ReferencesHold<FarmElement>() &&
        ReferencesHold<OperationTechniqueReferenceElement>() && ReferencesHold<OperTechPracticeElement>() &&
        ReferencesHold<ProductElement>() && ReferencesHold<ValuePresentationElement>();
    return outcome;
}

std::string ExportTaskDataXml(const std::vector<std::pair<std::string, std::string>>& rootAttributes,
                              const std::string& devicePath)
{
    const std::string hostPath = FSHostPath(devicePath);
    std::remove(hostPath.c_str());
    QBXMLWriter writer;
    if (writer.BeginDoc(devicePath.c_str()) != 0 || writer.WriteDeclaration("1.0", "ISO-8859-1") != 0)
        return "";
    QBXMLWRTRElement root;
    writer.CreateRootElement("ISO11783_TaskData", &root);
    for (const auto& [name, value] : rootAttributes)
        root.AddAttribute(name.c_str(), value.c_str());
    WriteAll<CodedCommentGroupElement>(root);
    WriteAll<CodedCommentElement>(root);
    WriteAll<ColourLegendElement>(root);
    WriteAll<CulturalPracticeElement>(root);
    WriteAll<CropTypeElement>(root);
    WriteAll<CustomerElement>(root);
    WriteAll<FarmElement>(root);
    WriteAll<OperationTechniqueElement>(root);
    WriteAll<ProductElement>(root);
    WriteAll<ProductGroupElement>(root);
    WriteAll<ValuePresentationElement>(root);
    WriteAll<WorkerElement>(root);
    for (const auto& unknown : TopLevel<UnknownElement>(TASKDATA_UNKNOWN_ELEMENT_TABLE))
        unknown->WriteXML(&root);
    root.Close();
    writer.EndDoc();
    std::ifstream file(hostPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace testsupport
