#include "ISOTaskData/XMLManager/TaskDataXMLReader.hpp"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/NonRecursiveDirectorySearcher.hpp"
#include "ISOTaskData/AllocationStampElement.hpp"
#include "ISOTaskData/CodedCommentElement.hpp"
#include "ISOTaskData/CodedCommentGroupElement.hpp"
#include "ISOTaskData/CodedCommentListValueElement.hpp"
#include "ISOTaskData/ColourLegendElement.hpp"
#include "ISOTaskData/ColourRangeElement.hpp"
#include "ISOTaskData/CommentAllocationElement.hpp"
#include "ISOTaskData/ConnectionElement.hpp"
#include "ISOTaskData/CropTypeElement.hpp"
#include "ISOTaskData/CropVarietyElement.hpp"
#include "ISOTaskData/CulturalPracticeElement.hpp"
#include "ISOTaskData/CustomerElement.hpp"
#include "ISOTaskData/DataLogTriggerElement.hpp"
#include "ISOTaskData/DataLogValueElement.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/DeviceElement.hpp"
#include "ISOTaskData/DeviceElementElement.hpp"
#include "ISOTaskData/DeviceObjectReferenceElement.hpp"
#include "ISOTaskData/DeviceProcessDataElement.hpp"
#include "ISOTaskData/DevicePropertyElement.hpp"
#include "ISOTaskData/DeviceValuePresentationElement.hpp"
#include "ISOTaskData/ElementAttributeTable.hpp"
#include "ISOTaskData/ElementValidation.hpp"
#include "ISOTaskData/ExternalFileReferenceElement.hpp"
#include "ISOTaskData/FarmElement.hpp"
#include "ISOTaskData/GridElement.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "ISOTaskData/LineStringElement.hpp"
#include "ISOTaskData/OperTechPracticeElement.hpp"
#include "ISOTaskData/OperationTechniqueElement.hpp"
#include "ISOTaskData/OperationTechniqueReferenceElement.hpp"
#include "ISOTaskData/PartfieldElement.hpp"
#include "ISOTaskData/PointElement.hpp"
#include "ISOTaskData/PolygonElement.hpp"
#include "ISOTaskData/PositionElement.hpp"
#include "ISOTaskData/ProcessDataVariableElement.hpp"
#include "ISOTaskData/ProductAllocationElement.hpp"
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
#include "ISOTaskData/WorkerAllocationElement.hpp"
#include "ISOTaskData/WorkerElement.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"

namespace {

constexpr char kSource[] = "ApplicationsCore\\ISOTaskData\\XMLManager\\TaskDataXMLReader";
constexpr char kRootName[] = "ISO11783_TaskData";
// The document element of an external file, and the element path table's
// first step for the elements of such a file.
constexpr char kExternalRootName[] = "XFC";
constexpr char kSavepoint[] = "TaskDataXMLImport";
// Character data is not used by any element; this much of it reaches the
// pattern reader.
constexpr std::size_t kMaxTextCharacters = 511;

void LogLoader(const char* line);

struct TextPosition {
    std::uint32_t line;
    std::uint32_t column;  // in bytes, from 1
};

// What the SAX callbacks share: the pattern reader, the whole file (to tell
// where a fault stands), the document element it must have and how deep the
// parse is.
struct ParseContext {
    XMLPatternReader* reader;
    const char* text;
    const char* rootName;
    std::int32_t depth = 0;
    std::int32_t roots = 0;
};

// The external file being read on this thread ("" for TASKDATA.XML), which
// the reasons for its faults name.
thread_local std::string tFileLabel;
// The external files TASKDATA.XML names, in its order, while it is read.
thread_local std::vector<std::string>* tExternalFiles = nullptr;

TextPosition PositionOf(const char* text, const char* at)
{
    TextPosition position{1, 1};
    for (const char* p = text; p < at && *p != '\0'; ++p) {
        if (*p == '\n') {
            ++position.line;
            position.column = 1;
        } else {
            ++position.column;
        }
    }
    return position;
}

// A fault of the file as a whole: reported for the document, so that the
// error log shows it.
void ReportFile(const std::string& reason)
{
    constexpr std::string_view kLoader = "XML Loader: ";
    std::string text = reason;
    if (!tFileLabel.empty() && std::string_view(text).substr(0, kLoader.size()) == kLoader)
        text.insert(kLoader.size(), tFileLabel + ": ");
    AddImportError(IMPORT_ERROR_XML_ATTRIBUTE, TASKDATA_ROOT_ELEMENT_TYPE, text.c_str(), 0);
}

void ReportFileAt(const std::string& reason, TextPosition position)
{
    ReportFile(reason + " at line " + std::to_string(position.line) + ", column " + std::to_string(position.column));
}

// The loader's history line, and the same reason in the error list.
void RefuseFile(const char* line)
{
    LogLoader(line);
    std::string reason(line);
    while (!reason.empty() && reason.back() == '\n')
        reason.pop_back();
    ReportFile(reason);
}

const char* ParserFault(std::uint32_t code)
{
    switch (code) {
    case XMLSAX_ERR_OPEN_ELEMENTS:
        return "elements left open, or an end tag that closes none";
    case XMLSAX_ERR_MEMORY:
        return "out of memory, or entities that expand too far";
    case XMLSAX_ERR_SECOND_COLON:
        return "a name with a second colon";
    case XMLSAX_ERR_UNEXPECTED_END:
        return "the file ends inside markup";
    case XMLSAX_ERR_BAD_NAME:
        return "a name that is none";
    case XMLSAX_ERR_ATTRIBUTE_SYNTAX:
        return "a malformed or repeated attribute";
    case XMLSAX_ERR_TOO_DEEP:
        return "elements nested more than 50 deep";
    case XMLSAX_ERR_TOO_MANY_ATTRIBUTES:
        return "more than 25 attributes on one element";
    case XMLSAX_ERR_TOO_MANY_NAMESPACES:
        return "more than 25 namespace declarations";
    case XMLSAX_ERR_BAD_REFERENCE:
        return "a malformed reference";
    case XMLSAX_ERR_CHARREF_RANGE:
        return "a character reference out of range";
    case XMLSAX_ERR_UNDECLARED_ENTITY:
        return "an undeclared entity";
    case XMLSAX_ERR_QUOTE_EXPECTED:
        return "a missing quote";
    default:
        return "a syntax error";
    }
}

// The offset of the first byte that is not part of well-formed UTF-8
// (shortest form, no surrogates, nothing above U+10FFFF); npos when there is
// none.
std::size_t FirstMalformedUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        const unsigned char lead = byte(i);
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return i;
        }
        if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
            return i;
        for (std::size_t k = 2; k < length; ++k)
            if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
                return i;
        i += length;
    }
    return std::string_view::npos;
}

// The documentation task's history, found by its name: the reader's lines
// belong there beside the rest of the import's story. Until that task has
// registered it they go to the database's history.
void LogLoader(const char* line)
{
    bool logged = false;
    DebugHistoryWithListOfAll([&](const std::vector<DebugHistory*>& histories) {
        for (DebugHistory* history : histories) {
            if (!logged && std::strcmp(history->GetName(), "FDSR BL") == 0) {
                DebugHistoryLog(history, "%s", line);
                logged = true;
            }
        }
    });
    if (!logged)
        DebugHistoryLog(&TaskDataDatabaseHistory(), "%s", line);
}

std::string_view View(const XMLSAXRange* range)
{
    if (range == nullptr || range->first == nullptr || range->last < range->first)
        return {};
    return {range->first, static_cast<std::size_t>(range->last - range->first) + 1};
}

// Characters, not bytes, for a UTF-8 file: each becomes one byte of the
// target code page.
std::size_t Characters(std::string_view text, bool utf8)
{
    if (!utf8)
        return text.size();
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::int32_t ElementTypeOfName(std::string_view name)
{
    if (name == kRootName)
        return TASKDATA_ROOT_ELEMENT_TYPE;
    std::int32_t type = 0;
    if (name.size() == 3 && TaskDataDatabaseAccessor::LookupElementType(std::string(name).c_str(), type) == 1)
        return type;
    return TASKDATA_UNKNOWN_ELEMENT_TYPE;
}

bool IsVendorAttribute(std::string_view name)
{
    return name == TASKDATA_VENDOR_ELEMENT_ID || name == TASKDATA_VENDOR_ELEMENT_TYPE;
}

// A name or value the display would have to cut: the file is refused with
// an entry naming the element and what is too long ("<what><suffix>").
bool FitsOrReport(std::string_view element, std::string_view text, bool utf8, std::string_view what,
                  const char* suffix)
{
    if (Characters(text, utf8) <= TaskDataXMLReader::kMaxValueCharacters)
        return true;
    const std::string message = std::string(what) + suffix;
    AddImportError(IMPORT_ERROR_XML_ATTRIBUTE, ElementTypeOfName(element), message.c_str(), 0);
    return false;
}

// --- SAX callbacks; the user data is the pattern reader. ---

std::int32_t OnElementStart(void* user, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange* qualifiedName,
                            const XMLSAXAttributeList* attributes)
{
    auto* context = static_cast<ParseContext*>(user);
    XMLPatternReader* reader = context->reader;
    const bool utf8 = reader->GetEncodingGroup() == XML_ENC_UTF8;
    const std::string_view name = View(qualifiedName);
    // Task data have one document element, and it is the task data root:
    // anything else is another kind of file, whatever text it holds.
    if (context->depth++ == 0) {
        const TextPosition position = PositionOf(context->text, qualifiedName->first);
        if (++context->roots > 1) {
            ReportFileAt("XML Loader: A second document element", position);
            return 1;
        }
        if (name != context->rootName) {
            ReportFileAt(std::string("XML Loader: The document element is not ") + context->rootName + " but " +
                             std::string(name.substr(0, TaskDataXMLReader::kMaxValueCharacters)),
                         position);
            return 1;
        }
    }
    if (!FitsOrReport(name, name, utf8, "Element name", " is too long"))
        return 1;
    std::int32_t result = reader->HandleSAXEvent(XMLPR_EVENT_ELEMENT_START, name, {});
    for (std::int32_t i = 0; result == 0 && attributes != nullptr && i < attributes->count; ++i) {
        const std::string_view attribute = View(&attributes->entries[i].qualifiedName);
        const std::string_view value = View(&attributes->entries[i].value);
        // The import marks its own: a file's copy must not decide a parent.
        if (IsVendorAttribute(attribute)) {
            DebugHistoryLog(&TaskDataDatabaseHistory(), "TASKDATA XML Loader: vendor attribute of the file dropped");
            continue;
        }
        if (!FitsOrReport(name, attribute, utf8, "Attribute name", " is too long") ||
            !FitsOrReport(name, value, utf8, attribute, " attribute is too long"))
            return 1;
        result = reader->HandleSAXEvent(XMLPR_EVENT_ATTRIBUTE, attribute, value);
    }
    return result;
}

std::int32_t OnElementEnd(void* user, const XMLSAXRange*, const XMLSAXRange*, const XMLSAXRange* qualifiedName)
{
    auto* context = static_cast<ParseContext*>(user);
    --context->depth;
    return context->reader->HandleSAXEvent(XMLPR_EVENT_ELEMENT_END, View(qualifiedName), {});
}

std::int32_t OnCharacterData(void* user, const XMLSAXRange* range)
{
    std::string_view text = View(range);
    text = text.substr(0, kMaxTextCharacters);
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos)
        static_cast<ParseContext*>(user)->reader->HandleSAXEvent(XMLPR_EVENT_TEXT, {}, text.substr(start));
    return 0;
}

// Task data files have no document type: its entities could only make the
// file grow or change what it says.
std::int32_t OnDocumentType(void* user, const XMLSAXRange* name, const XMLSAXRange*, const XMLSAXRange*)
{
    auto* context = static_cast<ParseContext*>(user);
    ReportFileAt("XML Loader: A document type declaration (<!DOCTYPE) is not accepted",
                 PositionOf(context->text, name != nullptr && name->first != nullptr ? name->first : context->text));
    return 1;
}

// The parser's own notifications the reader has no use for.
std::int32_t Ignore(void*, const XMLSAXError*)
{
    return 0;
}

// --- Factories: 1 when the element is stored and its node marked. ---

void ReportDatabaseFault(TaskDataDatabaseAccessor& accessor)
{
    const TaskDataDatabase* database = accessor.GetDatabase();
    const std::string message = database != nullptr && !database->GetLastErrorMessage().empty()
                                    ? database->GetLastErrorMessage()
                                    : std::string("Unable to write Taskdata database");
    AddImportError(IMPORT_ERROR_DATABASE, TASKDATA_ROOT_ELEMENT_TYPE, message.c_str(), 0);
}

// Queues the element's row, marks its node and writes its unknown
// attributes. Any write that fails refuses the file: an import never
// reports rows it lost as loaded.
bool Store(BaseDataElement& element, XMLPatternNode* node, TaskDataDatabaseAccessor& accessor)
{
    TaskDataStatement insert;
    element.BuildInsertStatement(&insert);
    if (accessor.QueueStatement(std::move(insert)) != TASKDATA_DB_OK) {
        ReportDatabaseFault(accessor);
        return false;
    }
    if (!TaskDataXMLReader::AddDatabaseIdAttributes(node, &element)) {
        AddImportError(IMPORT_ERROR_ALLOCATION, element.GetElementId().type, "XML Loader: Out of memory", 0);
        return false;
    }
    for (std::uint32_t i = 0; i < element.GetUnknownAttributeCount(); ++i) {
        TaskDataStatement statement;
        element.BuildUnknownAttributeInsertStatement(&statement, i);
        if (accessor.RunQuery(statement, nullptr) != TASKDATA_DB_OK) {
            ReportDatabaseFault(accessor);
            return false;
        }
    }
    return true;
}

using Factory = std::int32_t (*)(XMLPatternNode* node, TaskDataDatabaseAccessor* accessor);

// An element that carries its own XML id: checked for a duplicate (also
// when it did not read, so that its id counts as seen).
template <typename Element>
std::int32_t IdFactory(XMLPatternNode* node, TaskDataDatabaseAccessor* accessor)
{
    if (node == nullptr || accessor == nullptr)
        return 0;
    Element element;
    bool ok = element.ReadXMLAttributes(node);
    if (accessor->IsDuplicateElementId(Element::kType, element.GetElementId().id)) {
        AddImportError(IMPORT_ERROR_XML_ATTRIBUTE, Element::kType, "Duplicated element id", 0);
        ok = false;
    }
    if (!ok)
        return 0;
    accessor->NoteImportedElementId(Element::kType, element.GetElementId().id);
    return Store(element, node, *accessor) ? 1 : 0;
}

// An element without an id of its own in the file (and any unknown one):
// it takes the next id the display hands out for its kind.
template <typename Element>
std::int32_t AssignedFactory(XMLPatternNode* node, TaskDataDatabaseAccessor* accessor)
{
    if (node == nullptr || accessor == nullptr)
        return 0;
    Element element;
    if (!element.ReadXMLAttributes(node))
        return 0;
    const std::int32_t type = element.GetElementId().type;
    const std::int32_t id = accessor->AllocateElementId(type, false);
    if (id == 0) {
        AddImportError(IMPORT_ERROR_ALLOCATION, type, "No element id left", 0);
        return 0;
    }
    element.SetElementTypeAndId(type, id);
    return Store(element, node, *accessor) ? 1 : 0;
}

// The file's root takes the place of the task data there were: their rows
// go inside the import's transaction, so a refused file brings them back.
std::int32_t RootFactory(XMLPatternNode* node, TaskDataDatabaseAccessor* accessor)
{
    if (node == nullptr || accessor == nullptr)
        return 0;
    accessor->ClearSeenElementIds();
    TaskDataElement root;
    if (!root.ReadXMLAttributes(node))
        return 0;
    // Every element after the root is held to the ranges of its version.
    TaskDataImportVersionScope::Set(root.GetVersionMajor().value);
    for (const TaskDataElementKind& kind : TaskDataElementKinds()) {
        TaskDataStatement empty;
        empty.Append("DELETE FROM ").Append(kind.table).Append(";");
        if (accessor->RunQuery(empty, nullptr) != TASKDATA_DB_OK) {
            ReportDatabaseFault(*accessor);
            return 0;
        }
    }
    TaskDataStatement empty;
    empty.Append("DELETE FROM ").Append(TASKDATA_UNKNOWN_ATTRIBUTE_TABLE).Append(";");
    if (accessor->RunQuery(empty, nullptr) != TASKDATA_DB_OK) {
        ReportDatabaseFault(*accessor);
        return 0;
    }
    return Store(root, node, *accessor) ? 1 : 0;
}

// A name that can only be a file of the folder TASKDATA.XML lies in: the
// schema's names are three letters and five digits, and nothing in a file
// may lead the reader to another folder.
bool IsPlainFileName(const std::string& name)
{
    if (name.empty() || name.size() > 32)
        return false;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0)
            return false;
    return true;
}

// An external file reference: its file is read after TASKDATA.XML, its
// elements as if they stood in TASKDATA.XML, so the reference itself is not
// stored (the export writes them all into TASKDATA.XML).
std::int32_t ExternalFileFactory(XMLPatternNode* node, TaskDataDatabaseAccessor* accessor)
{
    if (node == nullptr || accessor == nullptr)
        return 0;
    ExternalFileReferenceElement reference;
    if (!reference.ReadXMLAttributes(node))
        return 0;
    const std::string name = reference.GetFilename().value;
    if (!IsPlainFileName(name)) {
        ReportFile("XML Loader: The external file " + name.substr(0, TaskDataXMLReader::kMaxValueCharacters) +
                   " is no file of the task data folder");
        return 0;
    }
    if (tExternalFiles == nullptr) {
        ReportFile("XML Loader: An external file names the external file " + name);
        return 0;
    }
    tExternalFiles->push_back(name);
    return 1;
}

// The document element of an external file stands for the root: its
// elements take the root as their parent.
std::int32_t ExternalRootFactory(XMLPatternNode* node, TaskDataDatabaseAccessor* accessor)
{
    if (node == nullptr || accessor == nullptr)
        return 0;
    TaskDataElement root;
    root.SetElementTypeAndId(TASKDATA_ROOT_ELEMENT_TYPE, TaskDataElement::kIdValue);
    if (!TaskDataXMLReader::AddDatabaseIdAttributes(node, &root)) {
        AddImportError(IMPORT_ERROR_ALLOCATION, TASKDATA_ROOT_ELEMENT_TYPE, "XML Loader: Out of memory", 0);
        return 0;
    }
    return 1;
}

// The element path table: a row's number is its pattern id; rows are tried
// in this order and the first match wins.
struct PathRow {
    const char* path;
    Factory factory;
};
constexpr PathRow kPathRows[] = {
    {"ISO11783_TaskData", &RootFactory},
    {"ISO11783_TaskData/CCG", &IdFactory<CodedCommentGroupElement>},
    {"ISO11783_TaskData/CCT", &IdFactory<CodedCommentElement>},
    {"ISO11783_TaskData/CCT/CCL", &IdFactory<CodedCommentListValueElement>},
    {"ISO11783_TaskData/CLD", &IdFactory<ColourLegendElement>},
    {"ISO11783_TaskData/CLD/CRG", &AssignedFactory<ColourRangeElement>},
    {"ISO11783_TaskData/CPC", &IdFactory<CulturalPracticeElement>},
    {"ISO11783_TaskData/CPC/OTR", &AssignedFactory<OperationTechniqueReferenceElement>},
    {"ISO11783_TaskData/CTP", &IdFactory<CropTypeElement>},
    {"ISO11783_TaskData/CTP/CVT", &IdFactory<CropVarietyElement>},
    {"ISO11783_TaskData/CTR", &IdFactory<CustomerElement>},
    {"ISO11783_TaskData/DVC", &IdFactory<DeviceElement>},
    {"ISO11783_TaskData/DVC/DET", &IdFactory<DeviceElementElement>},
    {"ISO11783_TaskData/DVC/DET/DOR", &AssignedFactory<DeviceObjectReferenceElement>},
    {"ISO11783_TaskData/DVC/DPT", &AssignedFactory<DevicePropertyElement>},
    {"ISO11783_TaskData/DVC/DPD", &AssignedFactory<DeviceProcessDataElement>},
    {"ISO11783_TaskData/DVC/DVP", &AssignedFactory<DeviceValuePresentationElement>},
    {"ISO11783_TaskData/FRM", &IdFactory<FarmElement>},
    {"ISO11783_TaskData/OTQ", &IdFactory<OperationTechniqueElement>},
    {"ISO11783_TaskData/PDT", &IdFactory<ProductElement>},
    {"ISO11783_TaskData/PFD", &IdFactory<PartfieldElement>},
    {"ISO11783_TaskData/PFD/LSG", &AssignedFactory<LineStringElement>},
    {"ISO11783_TaskData/PFD/LSG/PNT", &AssignedFactory<PointElement>},
    {"ISO11783_TaskData/PFD/PLN", &AssignedFactory<PolygonElement>},
    {"ISO11783_TaskData/PFD/PLN/LSG", &AssignedFactory<LineStringElement>},
    {"ISO11783_TaskData/PFD/PLN/LSG/PNT", &AssignedFactory<PointElement>},
    {"ISO11783_TaskData/PFD/PNT", &AssignedFactory<PointElement>},
    {"ISO11783_TaskData/PGP", &IdFactory<ProductGroupElement>},
    {"ISO11783_TaskData/TSK", &IdFactory<TaskElement>},
    {"ISO11783_TaskData/TSK/CNN", &AssignedFactory<ConnectionElement>},
    {"ISO11783_TaskData/TSK/DAN", &AssignedFactory<DeviceAllocationElement>},
    {"ISO11783_TaskData/TSK/DAN/ASP", &AssignedFactory<AllocationStampElement>},
    {"ISO11783_TaskData/TSK/DAN/ASP/PTN", &AssignedFactory<PositionElement>},
    {"ISO11783_TaskData/TSK/DLT", &AssignedFactory<DataLogTriggerElement>},
    {"ISO11783_TaskData/TSK/GRD", &AssignedFactory<GridElement>},
    {"ISO11783_TaskData/TSK/OTP", &AssignedFactory<OperTechPracticeElement>},
    {"ISO11783_TaskData/TSK/PAN", &AssignedFactory<ProductAllocationElement>},
    {"ISO11783_TaskData/TSK/PAN/ASP", &AssignedFactory<AllocationStampElement>},
    {"ISO11783_TaskData/TSK/PAN/ASP/PTN", &AssignedFactory<PositionElement>},
    {"ISO11783_TaskData/TSK/TIM", &AssignedFactory<TimeElement>},
    {"ISO11783_TaskData/TSK/TIM/DLV", &AssignedFactory<DataLogValueElement>},
    {"ISO11783_TaskData/TSK/TIM/PTN", &AssignedFactory<PositionElement>},
    {"ISO11783_TaskData/TSK/TLG", &AssignedFactory<TimeLogElement>},
    {"ISO11783_TaskData/TSK/TZN", &AssignedFactory<TreatmentZoneElement>},
    {"ISO11783_TaskData/TSK/TZN/PDV", &AssignedFactory<ProcessDataVariableElement>},
    {"ISO11783_TaskData/TSK/TZN/PLN", &AssignedFactory<PolygonElement>},
    {"ISO11783_TaskData/TSK/TZN/PLN/LSG", &AssignedFactory<LineStringElement>},
    {"ISO11783_TaskData/TSK/TZN/PLN/LSG/PNT", &AssignedFactory<PointElement>},
    {"ISO11783_TaskData/TSK/WAN", &AssignedFactory<WorkerAllocationElement>},
    {"ISO11783_TaskData/TSK/WAN/ASP", &AssignedFactory<AllocationStampElement>},
    {"ISO11783_TaskData/TSK/WAN/ASP/PTN", &AssignedFactory<PositionElement>},
    {"ISO11783_TaskData/TSK/CAN", &AssignedFactory<CommentAllocationElement>},
    {"ISO11783_TaskData/TSK/CAN/ASP", &AssignedFactory<AllocationStampElement>},
    {"ISO11783_TaskData/TSK/CAN/ASP/PTN", &AssignedFactory<PositionElement>},
    {"ISO11783_TaskData/VPN", &IdFactory<ValuePresentationElement>},
    {"ISO11783_TaskData/WKR", &IdFactory<WorkerElement>},
    {"ISO11783_TaskData/XFR", &ExternalFileFactory},
    // The default row: every other element but the root, kept whole.
    {"ISO11783_TaskData/DefaultPattern", &AssignedFactory<UnknownElement>},
};
constexpr std::int32_t kRowCount = static_cast<std::int32_t>(std::size(kPathRows));
static_assert(kRowCount == 58);

std::int32_t OnPatternMatched(std::int32_t row, XMLPatternNode*, XMLPatternNode* current, void* userData,
                              std::int32_t* stop)
{
    *stop = 0;
    if (userData == nullptr) {
        AssertionFailed("NULL != pUserData", kSource, __LINE__);
        return 0;
    }
    if (row < 0 || row >= kRowCount)
        return 0;
    const bool external = *static_cast<const bool*>(userData);
    const Factory factory = external && row == 0 ? &ExternalRootFactory : kPathRows[row].factory;
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    if (factory(current, &accessor) == 0)
        *stop = 1;
    return 0;
}

// True when one query shows that no stored element of the kind could fail
// its reference check: each reference unset (type 0) or naming, as a 32-bit
// id, a row of its kind's table. It flags every row the check would refuse
// and maybe some it would pass (a stored id of another form); false also
// when it cannot tell. Loading the elements to check them one reference at
// a time is then left to the kinds that need it.
template <typename Element>
bool NoElementCanFailItsReferences()
{
    TaskDataStatement query;
    query.Append("SELECT 1 FROM ").Append(Element::kTable).Append(" WHERE 0");
    for (const ElementAttribute<Element>& attribute : Element::Attributes()) {
        if (attribute.kind != ElementAttributeKind::IdRef)
            continue;
        const char* target = TaskDataTableName(attribute.refType);
        if (target == nullptr)
            return false;
        const std::string id = std::string(attribute.column) + "_ID_VALUE";
        query.Append(" OR (").Append(attribute.column).Append("_TYPE IS NOT 0 AND NOT (typeof(").Append(id);
        query.Append(") = 'integer' AND ").Append(id).Append(" BETWEEN -2147483648 AND 2147483647 AND EXISTS (SELECT 1 FROM ");
        query.Append(target).Append(" WHERE ElementIdValue = ").Append(id).Append(")))");
    }
    query.Append(" LIMIT 1;");
    TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
    TaskDataQueryResult result;
    if (accessor.RunQuery(query, &result) != TASKDATA_DB_OK)
        return false;
    const bool none = result.rowCount == 0;
    accessor.FreeResult(result.cells);
    return none;
}

// Every stored element of the kind, checked outside the lock (each check
// takes its own); the first that names a missing element ends the check.
template <typename Element>
bool ReferencesHold(TaskDataElementList<Element> (TaskDataDatabaseAccessor::*getAll)())
{
    if (NoElementCanFailItsReferences<Element>())
        return true;
    TaskDataElementList<Element> elements;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        elements = (accessor.*getAll)();
    }
    for (const auto& element : elements)
        if (!element->CheckReferences())
            return false;
    return true;
}

bool CheckReferences()
{
    using A = TaskDataDatabaseAccessor;
    return ReferencesHold(&A::GetAllCodedCommentElements) && ReferencesHold(&A::GetAllCommentAllocationElements) &&
           ReferencesHold(&A::GetAllConnectionElements) && ReferencesHold(&A::GetAllDataLogTriggerElements) &&
           ReferencesHold(&A::GetAllDataLogValueElements) && ReferencesHold(&A::GetAllDeviceAllocationElements) &&
           ReferencesHold(&A::GetAllFarmElements) &&
           ReferencesHold(&A::GetAllOperationTechniqueReferenceElements) &&
           ReferencesHold(&A::GetAllOperTechPracticeElements) && ReferencesHold(&A::GetAllPartfieldElements) &&
           ReferencesHold(&A::GetAllProcessDataVariableElements) && ReferencesHold(&A::GetAllProductElements) &&
           ReferencesHold(&A::GetAllProductAllocationElements) && ReferencesHold(&A::GetAllTaskElements) &&
           ReferencesHold(&A::GetAllValuePresentationElements) && ReferencesHold(&A::GetAllWorkerAllocationElements);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct TextFree {
    void operator()(char* text) const { std::free(text); }
};

// The whole file as a zero-terminated text of length bytes; null, with the
// loader's line logged and reported, when it cannot be had.
std::unique_ptr<char, TextFree> ReadWhole(std::FILE* file, long& length)
{
    if (std::fseek(file, 0, SEEK_END) != 0) {
        RefuseFile("XML Loader: Another seek error\n");
        return nullptr;
    }
    length = std::ftell(file);
    if (length < 0) {
        RefuseFile("XML Loader: Another seek error\n");
        return nullptr;
    }
    std::unique_ptr<char, TextFree> text(
        length <= TaskDataXMLReader::kMaxFileBytes
            ? static_cast<char*>(std::calloc(static_cast<std::size_t>(length) + 1, 1))
            : nullptr);
    if (text == nullptr) {
        RefuseFile("XML Loader: Out of memory\n");
        return nullptr;
    }
    if (std::fseek(file, 0, SEEK_SET) != 0) {
        RefuseFile("XML Loader: Seek error\n");
        return nullptr;
    }
    if (std::fread(text.get(), 1, static_cast<std::size_t>(length), file) != static_cast<std::size_t>(length)) {
        RefuseFile("XML Loader: File read error\n");
        return nullptr;
    }
    return text;
}

// The faults that the parser cannot see or would take for others, each
// reported: true when the text may be parsed.
bool FitForParsing(const char* text, long length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (length == 0) {
        RefuseFile("XML Loader: The file is empty\n");
        return false;
    }
    if (length >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF) ||
                        bytes[0] == 0 || bytes[1] == 0)) {
        RefuseFile("XML Loader: The file is UTF-16; only UTF-8 and ISO-8859 files are read\n");
        return false;
    }
    const std::size_t characters = std::strlen(text);
    if (characters != static_cast<std::size_t>(length)) {
        ReportFileAt("XML Loader: A NUL byte", PositionOf(text, text + characters));
        LogLoader("XML Loader: NUL byte\n");
        return false;
    }
    return true;
}

// Where a position the parser counted from start stands in the file.
TextPosition InFile(const char* text, const char* start, TextPosition inParsed)
{
    const TextPosition base = PositionOf(text, start);
    if (inParsed.line <= 1)
        return {base.line, base.column + (inParsed.column > 0 ? inParsed.column - 1 : 0)};
    return {base.line + inParsed.line - 1, inParsed.column};
}

// One pass of the parser and the pattern reader over the text of the file
// from start on (its first markup): true when every element was read and
// stored. Every refusal leaves its reason in the error list, at the line and
// column of the file.
bool Parse(const char* text, const char* start, bool external)
{
    // An external file's elements stand under its XFC as they would under
    // the root of TASKDATA.XML.
    std::vector<std::string> paths;
    for (const PathRow& row : kPathRows) {
        const std::string_view path = row.path;
        paths.push_back(external ? kExternalRootName + std::string(path.substr(std::strlen(kRootName))) : row.path);
    }
    Win32Allocator allocator;
    XMLPatternReader reader(&allocator);
    bool marker = external;  // the patterns' context: which file is read
    for (std::int32_t row = 0; row < kRowCount - 1; ++row)
        if (reader.AddPattern(paths[row].c_str(), row, &OnPatternMatched, &marker, 0) != XMLPR_OK)
            AssertionFailed("(false)", kSource, __LINE__);
    if (reader.AddPattern(paths[kRowCount - 1].c_str(), kRowCount - 1, &OnPatternMatched, &marker, 1) != XMLPR_OK)
        AssertionFailed("(false)", kSource, __LINE__);
    reader.DetectEncoding(text);
    reader.SetCodePageGroup(XML_ENC_ISO_8859_1);
    // A byte that is no UTF-8 would reach the database as a "?".
    if (reader.GetEncodingGroup() == XML_ENC_UTF8) {
        const std::size_t bad = FirstMalformedUtf8(start);
        if (bad != std::string_view::npos) {
            ReportFileAt("XML Loader: Malformed UTF-8", PositionOf(text, start + bad));
            return false;
        }
    }
    ParseContext context{&reader, text, external ? kExternalRootName : kRootName};
    XMLSAXContentHandlers content{};
    content.Characters = &OnCharacterData;
    content.StartElement = &OnElementStart;
    content.EndElement = &OnElementEnd;
    XMLSAXLexicalHandlers lexical{};
    lexical.StartDTD = &OnDocumentType;
    XMLSAXErrorHandlers errors{};
    errors.Warning = &Ignore;
    errors.Error = &Ignore;
    XMLSAXError error{};
    const std::size_t reportedBefore = ImportErrorCount();
    const std::int32_t parsed = XMLSAXParse(start, std::strlen(start), &context, &content, &lexical, &errors, &error);
    reader.Reset();
    if (parsed == 0)
        return true;
    // A stop that a callback asked for has its reason in the list already.
    if (error.code != XMLSAX_ERR_CALLBACK)
        ReportFileAt(std::string("XML Loader: Not well-formed XML (") + ParserFault(error.code) + ")",
                     InFile(text, start, {error.line, error.column}));
    else if (ImportErrorCount() == reportedBefore)
        ReportFileAt("XML Loader: Reading stopped", InFile(text, start, {error.line, error.column}));
    return false;
}

// The plain file of the folder with the name, matched in any case: a card
// keeps the case a farm office wrote, which need not be that of the name in
// TASKDATA.XML. The exact name wins; "" when there is none.
std::string FindInFolder(const std::string& folder, const std::string& name)
{
    const auto same = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    std::string found;
    NonRecursiveDirectorySearcher searcher;
    for (StatusCode rc = searcher.FindFirst(folder.c_str()); rc == SC_SUCCESS; rc = searcher.FindNext()) {
        if (searcher.IsDirectory() || searcher.IsLink() || !same(searcher.GetName(), name))
            continue;
        if (found.empty() || name == searcher.GetName())
            found = searcher.GetName();
    }
    searcher.Close();
    return found;
}

// Names the external file in the reasons while it is read.
class FileLabelScope {
public:
    explicit FileLabelScope(const std::string& label) { tFileLabel = label; }
    ~FileLabelScope() { tFileLabel.clear(); }
    FileLabelScope(const FileLabelScope&) = delete;
    FileLabelScope& operator=(const FileLabelScope&) = delete;
};

// An external file named by TASKDATA.XML, in the folder of folderPath (which
// ends in its separator), read as if its elements stood in TASKDATA.XML:
// false, with the reason naming the file, when it is missing, unreadable or
// refused.
bool ReadExternalFile(const std::string& folderPath, const std::string& name)
{
    // The name of the reference is the file's name without its extension.
    const std::string wanted = name + ".XML";
    const FileLabelScope label(wanted);
    const std::string found = FindInFolder(folderPath, wanted);
    std::unique_ptr<std::FILE, FileCloser> file(found.empty() ? nullptr
                                                              : FSOpenFile((folderPath + found).c_str(), "rb"));
    if (file == nullptr) {
        RefuseFile(found.empty() ? "XML Loader: The external file is missing\n"
                                 : "XML Loader: The external file cannot be opened\n");
        return false;
    }
    long length = 0;
    const std::unique_ptr<char, TextFree> text = ReadWhole(file.get(), length);
    file.reset();
    if (text == nullptr || !FitForParsing(text.get(), length))
        return false;
    const char* start = std::strchr(text.get(), '<');
    if (start == nullptr) {
        ReportFileAt("XML Loader: No document element", PositionOf(text.get(), text.get() + length));
        return false;
    }
    return Parse(text.get(), start, true);
}

}  // namespace

TaskDataXMLReader::TaskDataXMLReader() : m_path(FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "", "TASKDATA.XML"))
{
}

bool TaskDataXMLReader::AddDatabaseIdAttributes(XMLPatternNode* node, const BaseDataElement* element)
{
    if (node == nullptr || element == nullptr)
        return false;
    // Once per stored element: decimal digits without the formatting
    // machinery of printf.
    const auto decimal = [](std::int32_t value, char (&text)[16]) {
        *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
        return text;
    };
    char text[16];
    const ElementRef id = element->GetElementId();
    if (node->SetAttribute(TASKDATA_VENDOR_ELEMENT_ID, decimal(id.id, text)) != 0)
        return false;
    return node->SetAttribute(TASKDATA_VENDOR_ELEMENT_TYPE, decimal(id.type, text)) == 0;
}

std::int32_t TaskDataXMLReader::Load()
{
    DebugPrintf("TASKDATA XML Loader: Load\n \n");
    LogLoader("TASKDATA XML Loader: Load\n");
    std::unique_ptr<std::FILE, FileCloser> file(m_path.empty() ? nullptr : FSOpenFile(m_path.c_str(), "rb"));
    if (file == nullptr)
        return TASKDATA_XML_NO_FILE;
    long length = 0;
    const std::unique_ptr<char, TextFree> text = ReadWhole(file.get(), length);
    file.reset();
    if (text == nullptr || !FitForParsing(text.get(), length))
        return TASKDATA_XML_NOT_READ;
    // One transaction over the whole import, the emptying of the old task
    // data included: whatever stops it leaves them as they were.
    TaskDataSavepoint transaction(kSavepoint);
    const TaskDataImportVersionScope version;
    const auto refuse = [&transaction](std::int32_t result) {
        {
            TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
            accessor.DiscardBatch();
        }
        transaction.RollBack();
        return result;
    };
    const char* start = std::strchr(text.get(), '<');
    if (start == nullptr) {
        ReportFileAt("XML Loader: No document element", PositionOf(text.get(), text.get() + length));
        return refuse(TASKDATA_XML_NOT_READ);
    }
    std::vector<std::string> externalFiles;
    tExternalFiles = &externalFiles;
    const bool parsed = Parse(text.get(), start, false);
    tExternalFiles = nullptr;
    if (!parsed)
        return refuse(TASKDATA_XML_NOT_READ);
    const std::string folder = m_path.substr(0, m_path.find_last_of("\\/") + 1);
    for (const std::string& name : externalFiles)
        if (!ReadExternalFile(folder, name))
            return refuse(TASKDATA_XML_NOT_READ);
    bool committed = false;
    {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        committed = accessor.CommitBatch() == TASKDATA_DB_OK;
        if (committed)
            accessor.SaveElementIdCounters();
        else
            ReportDatabaseFault(accessor);
    }
    if (!committed)
        return refuse(TASKDATA_XML_NOT_READ);
    if (!CheckReferences())
        return refuse(TASKDATA_XML_BAD_REFERENCE);
    m_converter.ConvertCropTypes();
    if (!transaction.Release()) {
        TaskDataDatabaseAccessor accessor(TaskDataDatabase::GetInstance());
        ReportDatabaseFault(accessor);
        return TASKDATA_XML_NOT_READ;
    }
    return TASKDATA_XML_LOADED;
}
