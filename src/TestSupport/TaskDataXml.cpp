#include "TestSupport/TaskDataXml.hpp"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "FileSystem/FSPaths.hpp"
#include "ISOTaskData/ElementValidation.hpp"
#include "ISOTaskData/CommentAllocationElement.hpp"
#include "ISOTaskData/ConnectionElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
#include "ISOTaskData/WorkerAllocationElement.hpp"
#include "ISOTaskData/CodedCommentElement.hpp"
#include "ISOTaskData/CodedCommentGroupElement.hpp"
#include "ISOTaskData/ColourLegendElement.hpp"
#include "ISOTaskData/CropTypeElement.hpp"
#include "ISOTaskData/CulturalPracticeElement.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/DataLogTriggerElement.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "ISOTaskData/ExternalFileReferenceElement.hpp"
#include "ISOTaskData/FarmElement.hpp"
#include "ISOTaskData/GridElement.hpp"
#include "ISOTaskData/OperTechPracticeElement.hpp"
#include "ISOTaskData/OperationTechniqueElement.hpp"
#include "ISOTaskData/PartfieldElement.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskDataElement.hpp"
#include "ISOTaskData/TaskDataSavepoint.hpp"
#include "ISOTaskData/TaskDataSchema.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "ISOTaskData/TimeElement.hpp"
#include "ISOTaskData/TimeLogElement.hpp"
#include "ISOTaskData/TreatmentZoneElement.hpp"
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

// The kinds the model holds, by their path below the root, in the order of
// the reader's path table (the export writes the top-level ones in the same
// order; they write their own children).
struct ElementKind {
    std::string_view path;
    bool (*readAndStore)(XMLPatternNode*);
};
constexpr ElementKind kKinds[] = {
    {"CCG", &ReadAndStore<CodedCommentGroupElement>},
    {"CCT", &ReadAndStore<CodedCommentElement>},
    {"CCT/CCL", &ReadAndStore<CodedCommentListValueElement>},
    {"CLD", &ReadAndStore<ColourLegendElement>},
    {"CLD/CRG", &ReadAndStore<ColourRangeElement, false>},
    {"CPC", &ReadAndStore<CulturalPracticeElement>},
    {"CPC/OTR", &ReadAndStore<OperationTechniqueReferenceElement, false>},
    {"CTP", &ReadAndStore<CropTypeElement>},
    {"CTP/CVT", &ReadAndStore<CropVarietyElement>},
    {"CTR", &ReadAndStore<CustomerElement>},
    {"DVC", &ReadAndStore<DeviceElement>},
    {"DVC/DET", &ReadAndStore<DeviceElementElement>},
    {"DVC/DET/DOR", &ReadAndStore<DeviceObjectReferenceElement, false>},
    {"DVC/DPD", &ReadAndStore<DeviceProcessDataElement, false>},
    {"DVC/DPT", &ReadAndStore<DevicePropertyElement, false>},
    {"DVC/DVP", &ReadAndStore<DeviceValuePresentationElement, false>},
    {"FRM", &ReadAndStore<FarmElement>},
    {"OTQ", &ReadAndStore<OperationTechniqueElement>},
    {"PDT", &ReadAndStore<ProductElement>},
    {"PFD", &ReadAndStore<PartfieldElement>},
    {"PFD/LSG", &ReadAndStore<LineStringElement, false>},
    {"PFD/LSG/PNT", &ReadAndStore<PointElement, false>},
    {"PFD/PLN", &ReadAndStore<PolygonElement, false>},
    {"PFD/PLN/LSG", &ReadAndStore<LineStringElement, false>},
    {"PFD/PLN/LSG/PNT", &ReadAndStore<PointElement, false>},
    {"PFD/PNT", &ReadAndStore<PointElement, false>},
    {"PGP", &ReadAndStore<ProductGroupElement>},
    {"TSK", &ReadAndStore<TaskElement>},
    {"TSK/CNN", &ReadAndStore<ConnectionElement, false>},
    {"TSK/DAN", &ReadAndStore<DeviceAllocationElement, false>},
    {"TSK/DAN/ASP", &ReadAndStore<AllocationStampElement, false>},
    {"TSK/DAN/ASP/PTN", &ReadAndStore<PositionElement, false>},
    {"TSK/DLT", &ReadAndStore<DataLogTriggerElement, false>},
    {"TSK/GRD", &ReadAndStore<GridElement, false>},
    {"TSK/OTP", &ReadAndStore<OperTechPracticeElement, false>},
    {"TSK/PAN", &ReadAndStore<ProductAllocationElement, false>},
    {"TSK/PAN/ASP", &ReadAndStore<AllocationStampElement, false>},
    {"TSK/PAN/ASP/PTN", &ReadAndStore<PositionElement, false>},
    {"TSK/TIM", &ReadAndStore<TimeElement, false>},
    {"TSK/TIM/DLV", &ReadAndStore<DataLogValueElement, false>},
    {"TSK/TIM/PTN", &ReadAndStore<PositionElement, false>},
    {"TSK/TLG", &ReadAndStore<TimeLogElement, false>},
    {"TSK/TZN", &ReadAndStore<TreatmentZoneElement, false>},
    {"TSK/TZN/PDV", &ReadAndStore<ProcessDataVariableElement, false>},
    {"TSK/TZN/PLN", &ReadAndStore<PolygonElement, false>},
    {"TSK/TZN/PLN/LSG", &ReadAndStore<LineStringElement, false>},
    {"TSK/TZN/PLN/LSG/PNT", &ReadAndStore<PointElement, false>},
    {"TSK/WAN", &ReadAndStore<WorkerAllocationElement, false>},
    {"TSK/WAN/ASP", &ReadAndStore<AllocationStampElement, false>},
    {"TSK/WAN/ASP/PTN", &ReadAndStore<PositionElement, false>},
    {"TSK/CAN", &ReadAndStore<CommentAllocationElement, false>},
    {"TSK/CAN/ASP", &ReadAndStore<AllocationStampElement, false>},
    {"TSK/CAN/ASP/PTN", &ReadAndStore<PositionElement, false>},
    {"VPN", &ReadAndStore<ValuePresentationElement>},
    {"WKR", &ReadAndStore<WorkerElement>},
    {"XFR", &ReadAndStore<ExternalFileReferenceElement, false>},
};

// The node's element names below the root, as "PFD/PLN/LSG".
std::string PathBelowRoot(XMLPatternNode* root, XMLPatternNode* node)
{
    std::string path;
    for (; node != nullptr && node != root; node = node->GetParent()) {
        if (!path.empty())
            path.insert(0, 1, '/');
        path.insert(0, node->GetName());
    }
    return node == root ? path : std::string();
}

// The document element: its row and unknown attributes are stored only when
// it reads without a fault. Tests import file after file into one database;
// each file's root takes the place of the one before.
std::int32_t OnRoot(std::int32_t, XMLPatternNode*, XMLPatternNode* current, void* user, std::int32_t* abort)
{
    auto* state = static_cast<ImportState*>(user);
    TaskDataElement root;
    if (!root.ReadXMLAttributes(current)) {
        state->failed = true;
        *abort = 1;
        return 0;
    }
    // As the reader does: the elements are held to the root's version.
    TaskDataImportVersionScope::Set(root.GetVersionMajor().value);
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    TaskDataStatement forget;
    forget.Append("DELETE FROM ").Append(TASKDATA_ISO11783_TASKDATA_ELEMENT_TABLE).Append(";");
    accessor.RunQuery(forget, nullptr);
    forget.Clear();
    forget.Append("DELETE FROM ").Append(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE).Append(" WHERE ParentType = ");
    forget.AppendInteger(TASKDATA_ROOT_ELEMENT_TYPE).Append(";");
    accessor.RunQuery(forget, nullptr);
    TaskDataStatement insert;
    root.BuildInsertStatement(&insert);
    accessor.QueueStatement(std::move(insert));
    for (std::uint32_t i = 0; i < root.GetUnknownAttributeCount(); ++i) {
        TaskDataStatement statement;
        root.BuildUnknownAttributeInsertStatement(&statement, i);
        accessor.RunQuery(statement, nullptr);
    }
    MarkNode(current, root.GetElementId());
    return 0;
}

std::int32_t OnElement(std::int32_t, XMLPatternNode* root, XMLPatternNode* current, void* user, std::int32_t* abort)
{
    auto* state = static_cast<ImportState*>(user);
    bool ok = false;
    const ElementKind* kind = nullptr;
    const std::string path = PathBelowRoot(root, current);
    for (const ElementKind& candidate : kKinds) {
        if (path == candidate.path) {
            kind = &candidate;
            break;
        }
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

}  // namespace

TaskDataImport ImportTaskDataXml(const std::string& text)
{
    TaskDataImport outcome;
    // One transaction for the whole import, reference checks included, as
    // the reader runs it; what an import stored before it stopped stays.
    const TaskDataSavepoint transaction("TaskDataImport");
    const TaskDataImportVersionScope version;
    Win32Allocator heap;
    XMLPatternReader reader(&heap);
    ImportState state{&reader};
    // The root, then every element below it: the classes are chosen by name here.
    reader.AddPattern("ISO11783_TaskData", 0, &OnRoot, &state, 0);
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
        ReferencesHold<CodedCommentElement>() && ReferencesHold<CommentAllocationElement>() &&
        ReferencesHold<ConnectionElement>() && ReferencesHold<DataLogTriggerElement>() && ReferencesHold<DataLogValueElement>() &&
        ReferencesHold<DeviceAllocationElement>() && ReferencesHold<FarmElement>() &&
        ReferencesHold<OperationTechniqueReferenceElement>() && ReferencesHold<OperTechPracticeElement>() &&
        ReferencesHold<PartfieldElement>() && ReferencesHold<ProcessDataVariableElement>() &&
        ReferencesHold<ProductElement>() && ReferencesHold<ProductAllocationElement>() &&
        ReferencesHold<TaskElement>() &&
        ReferencesHold<ValuePresentationElement>() && ReferencesHold<WorkerAllocationElement>();
    return outcome;
}

GeneratedTaskData GenerateTaskDataXml()
{
    constexpr int kDeviceElements = 100;
    constexpr int kPartfields = 10;
    constexpr int kPointsPerBoundary = 4975;
    constexpr int kTasks = 20;
    constexpr int kTimesPerTask = 50;
    constexpr int kValuesPerTime = 48;
    GeneratedTaskData data;
    std::string& xml = data.xml;
    xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ISO11783_TaskData VersionMajor=\"2\" "
          "VersionMinor=\"0\" ManagementSoftwareManufacturer=\"Farm Office\" "
          "ManagementSoftwareVersion=\"1.0\" DataTransferOrigin=\"1\">";
    xml += "<CTR A=\"CTR0\" B=\"Smith\"/><FRM A=\"FRM0\" B=\"Hill Farm\" I=\"CTR0\"/>";
    xml += "<DVC A=\"DVC0\" B=\"Sprayer\" D=\"A00C820000E01267\" F=\"0\" G=\"0\">";
    char buffer[160];
    for (int e = 0; e < kDeviceElements; ++e) {
        std::snprintf(buffer, sizeof buffer, "<DET A=\"DET%d\" B=\"%d\" C=\"%d\" D=\"Section %d\" E=\"%d\" F=\"0\"/>", e,
                      e + 1, e == 0 ? 1 : 4, e, e);
        xml += buffer;
    }
    for (int d = 0; d < kDeviceElements; ++d) {
        std::snprintf(buffer, sizeof buffer, "<DPD A=\"%d\" B=\"%04X\" C=\"1\" D=\"8\" E=\"Rate %d\"/>",
                      kDeviceElements + 1 + d, 1 + d, d);
        xml += buffer;
    }
    xml += "</DVC>";
    data.elements = 4 + 2 * kDeviceElements;
    for (int f = 0; f < kPartfields; ++f) {
        std::snprintf(buffer, sizeof buffer, "<PFD A=\"PFD%d\" C=\"Field %d\" D=\"52000\" E=\"CTR0\" F=\"FRM0\">", f, f);
        xml += buffer;
        xml += "<PLN A=\"1\" B=\"Boundary\"><LSG A=\"1\">";
        for (int p = 0; p < kPointsPerBoundary; ++p) {
            std::snprintf(buffer, sizeof buffer, "<PNT A=\"2\" C=\"%.9f\" D=\"%.9f\"/>", 52.0 + f * 0.01 + p * 1e-6,
                          5.0 + p * 2e-6);
            xml += buffer;
        }
        xml += "</LSG></PLN></PFD>";
        data.elements += 3 + kPointsPerBoundary;
    }
    for (int t = 0; t < kTasks; ++t) {
        std::snprintf(buffer, sizeof buffer, "<TSK A=\"TSK%d\" B=\"Spraying %d\" C=\"CTR0\" E=\"PFD%d\" G=\"4\">", t, t,
                      t % kPartfields);
        xml += buffer;
        for (int i = 0; i < kTimesPerTask; ++i) {
            std::snprintf(buffer, sizeof buffer, "<TIM A=\"2026-05-%02dT%02d:%02d:00\" D=\"1\">", 1 + t % 28,
                          6 + i / 60, i % 60);
            xml += buffer;
            std::snprintf(buffer, sizeof buffer, "<PTN A=\"%.9f\" B=\"%.9f\" D=\"1\"/>", 52.0 + i * 1e-4,
                          5.0 + t * 1e-4);
            xml += buffer;
            for (int v = 0; v < kValuesPerTime; ++v) {
                std::snprintf(buffer, sizeof buffer, "<DLV A=\"%04X\" B=\"%d\" C=\"DET%d\"/>", 1 + v, 100 * i + v,
                              v % kDeviceElements);
                xml += buffer;
            }
            xml += "</TIM>";
        }
        xml += "</TSK>";
        data.elements += 1 + kTimesPerTask * (2 + kValuesPerTime);
    }
    xml += "</ISO11783_TaskData>";
    return data;
}

std::string ExportTaskDataXml(const std::string& devicePath)
{
    const std::string hostPath = FSHostPath(devicePath);
    std::remove(hostPath.c_str());
    QBXMLWriter writer;
    if (writer.BeginDoc(devicePath.c_str()) != 0 || writer.WriteDeclaration("1.0", "ISO-8859-1") != 0)
        return "";
    QBXMLWRTRElement root;
    writer.CreateRootElement("ISO11783_TaskData", &root);
    TaskDataElement().WriteXML(&root);
    root.Close();
    writer.EndDoc();
    std::ifstream file(hostPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace testsupport
