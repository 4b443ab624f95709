// Loading of the unit system files: "UnitSystemBase.xml" builds the
// catalogue, "UnitSystem.<language>.xml" renames it.
//
// The files are installed data read during the system manager's cold boot.
// A missing or faulty file must not stop that task, so every complaint about
// a file is logged on the debug output (naming what was wrong) and the load
// goes on or stops as the element's rules say; the program then runs with
// the units read so far, or none.
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "NRVUtilities/AllocatorFactory.hpp"
#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"
#include "UnitSystem/CommonFunctions.hpp"
#include "UnitSystem/CompositeUnitRepresentation.hpp"
#include "UnitSystem/UnitCatalogueLock.hpp"
#include "UnitSystem/UnitOfMeasureComposite.hpp"
#include "UnitSystem/UnitOfMeasureScalar.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "UnitSystem/UnitType.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kFolder = "KX3Applications";
const char* const kBaseFile = "UnitSystemBase.xml";
// Eight letters are accepted; a ninth is refused.
constexpr std::size_t kMaxLanguageLength = 8;

// The ids link three tables: the patterns of the base file, those of the translations, and the
// handler table of ElementLoader. The name ids occur in both pattern tables, so the same handlers
// set the first names and the translated ones.
enum PatternId : std::int32_t {
    PAT_SCHEMA_VERSION = 1,
    PAT_CONTENT_VERSION = 2,
    PAT_UNIT_TYPE = 3,
    PAT_UNIT_TYPE_NAME = 4,
    PAT_UNIT_REPRESENTATION = 5,
    PAT_COMPOSITE_REPRESENTATION = 6,
    PAT_UNIT_TYPE_REF = 7,
    PAT_UNIT_OF_MEASURE = 8,
    PAT_UNIT_NAME = 9,
    PAT_SYSTEM = 10,
    PAT_SYSTEM_NAME = 11,
    PAT_UNIT_OF_MEASURE_REF = 12,
};

struct Pattern {
    const char* path;
    std::int32_t id;
};

// A new pattern needs an id here and an entry in kHandlers, or its elements end up as a design
// error in Handle.
const Pattern kBasePatterns[] = {
    {"UnitSystem/SchemaVersion", PAT_SCHEMA_VERSION},
    {"UnitSystem/ContentVersion", PAT_CONTENT_VERSION},
    {"UnitSystem/UnitTypes/UnitType", PAT_UNIT_TYPE},
    {"UnitSystem/UnitTypes/UnitType/Name", PAT_UNIT_TYPE_NAME},
    {"UnitSystem/UnitTypes/UnitType/UnitTypeRepresentation", PAT_UNIT_REPRESENTATION},
    {"UnitSystem/UnitTypes/UnitType/CompositeUnitTypeRepresentation", PAT_COMPOSITE_REPRESENTATION},
    {"UnitSystem/UnitTypes/UnitType/CompositeUnitTypeRepresentation/UnitTypeRef", PAT_UNIT_TYPE_REF},
    {"UnitSystem/UnitTypes/UnitType/UnitTypeRepresentation/UnitOfMeasure", PAT_UNIT_OF_MEASURE},
    {"UnitSystem/UnitTypes/UnitType/UnitTypeRepresentation/UnitOfMeasure/Name", PAT_UNIT_NAME},
    {"UnitSystem/UnitOfMeasureSystems/UnitOfMeasureSystem", PAT_SYSTEM},
    {"UnitSystem/UnitOfMeasureSystems/UnitOfMeasureSystem/Name", PAT_SYSTEM_NAME},
    {"UnitSystem/UnitOfMeasureSystems/UnitOfMeasureSystem/UnitOfMeasureRef", PAT_UNIT_OF_MEASURE_REF},
};

// A translation matches names only. It cannot add types, units or systems, and its versions are
// not checked.
const Pattern kLanguagePatterns[] = {
    {"UnitSystemTranslation/UnitTypeTranslation/Name", PAT_UNIT_TYPE_NAME},
    {"UnitSystemTranslation/UnitOfMeasureTranslation/Name", PAT_UNIT_NAME},
    {"UnitSystemTranslation/UnitOfMeasureSystemTranslation/Name", PAT_SYSTEM_NAME},
};

// A language code names a file in the content folder: only letters, so that
// no code can reach another folder or another kind of file.
bool IsLanguageCode(const char* language)
{
    if (!language || !*language)
        return false;
    std::size_t length = 0;
    for (const char* p = language; *p; ++p, ++length) {
        const char c = *p;
        // The length counts the letters already passed, so the test fails on the ninth. The
        // explicit ranges keep the check independent of the locale, and they rule out dots and
        // path separators.
        if (length >= kMaxLanguageLength || !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    return true;
}

// Decimal numbers as written in the files, read from the start of the value
// (a value that does not begin with a number reads as 0). Rounded to nearest:
// "0.3048" is the double nearest to 0.3048.
double ReadDouble(const char* text)
{
    // Holds only while this function runs, so the rounding mode of the calling task does not
    // affect the numbers read.
    ScopedRoundToNearest nearest;
    return std::strtod(text ? text : "", nullptr);
}

long ReadInteger(const char* text)
{
    // Reads the leading decimal digits: "1.4" gives 1, and a null text or one without a number
    // gives 0.
    return std::strtol(text ? text : "", nullptr, 10);
}

// Accepts a null node, so handlers can ask a parent or grandparent for an attribute without
// checking that it exists. Null means that either the node or the attribute is absent.
const char* AttributeValue(const XMLPatternNode* node, const char* name)
{
    if (!node)
        return nullptr;
    const XMLPatternAttribute* attribute = node->FindAttribute(name);
    return attribute ? attribute->GetValue() : nullptr;
}

bool IsUsableScale(double scale)
{
    // Text without a number reads as 0 and is refused here. The finite check is needed as well,
    // because strtod accepts "inf" and "nan".
    return std::isfinite(scale) && scale > 0.0;
}

} // namespace

// What the element handlers need to know about the running load. It is passed through the reader
// as a plain pointer and lives on the stack of LoadUnitSystem, so it must outlast the parse. The
// language is the one stamped on every name that is set.
struct UnitSystemManager::LoadContext {
    UnitSystemManager* manager;
    XMLPatternReader* reader;
    std::string language;
    std::string fileName;

    // A fault of the file: logged with the rule it broke.
    void Report(const char* expression, const char* detail = nullptr) const
    {
        // The detail is optional, and its separator appears only with it: a unit ft with scale 0
        // logs "UnitSystemBase.xml: scale > 0 - ft".
        DebugPrintf("UnitSystemManager: ERROR - LoadUnitSystem() - %s: %s%s%s\n", fileName.c_str(),
                    expression, detail ? " - " : "", detail ? detail : "");
    }
};

// The first successful call reads the base file, whatever the language code; a later call with
// another code reads that language's translation on top. The code is checked before it becomes
// part of a file name. Returning before FinishLoad leaves the current language as it was, so the
// same call can be tried again.
void UnitSystemManager::LoadUnitSystem(const char* language, bool)
{
    if (!IsLanguageCode(language)) {
        DebugPrintf("UnitSystemManager: ERROR - LoadUnitSystem() - language code refused (letters only, at "
                    "most %u)\n",
                    static_cast<unsigned>(kMaxLanguageLength));
        return;
    }

    // The whole load runs under the creation lock: it rebuilds the label
    // indexes and renames units that other tasks may be reading.
    UnitCatalogueLock lock;
    const std::string languageCode(language);
    bool baseLoad = true;
    // An empty current language means that no load has finished yet. Asking again for the language
    // already in place does nothing.
    if (!_currentLanguage.empty()) {
        if (_currentLanguage == languageCode)
            return;
        baseLoad = false;
    }

    // Declared before the reader that uses it, so it is destroyed after the reader.
    std::unique_ptr<Win32Allocator> allocator(AllocatorFactory::CreateAllocator(0));
    if (!allocator) {
        DebugPrintf("UnitSystemManager: ERROR - LoadUnitSystem() - NULL != pAllocator\n");
        return;
    }
    XMLPatternReader reader(allocator.get());
    LoadContext context{this, &reader, languageCode,
                        baseLoad ? kBaseFile : "UnitSystem." + languageCode + ".xml"};

    if (baseLoad) {
        // A pattern that cannot be added is logged and the others are still registered; only its
        // own elements go unread.
        for (const Pattern& pattern : kBasePatterns)
            if (reader.AddPattern(pattern.path, pattern.id, &HandleUnitSystemElement, &context, 0) != 0)
                context.Report("false", pattern.path);
    } else {
        // Labels belong to a language, so both label indexes are emptied and filled again by
        // UnitName, SystemName and FinishLoad. The domain id maps stay, as the translation finds
        // its units through them.
        _unitsOfMeasureLabelHT.clear();
        _unitOfMeasureSystemsLabelHT.clear();
        for (const Pattern& pattern : kLanguagePatterns)
            if (reader.AddPattern(pattern.path, pattern.id, &HandleUnitSystemElement, &context, 0) != 0)
                context.Report("false", pattern.path);
    }

    char path[kFSMaxPath];
    if (0 == FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kFolder, context.fileName.c_str(), path,
                       sizeof path)) {
        context.Report("0 != retVal", "no path");
        reader.Reset();
        return;
    }
    // Opened as binary, so that the length from ftell agrees with the number of bytes fread
    // delivers.
    std::FILE* file = FSOpenFile(path, "rb");
    if (!file) {
        // Without the base file the program runs without units; a missing
        // translation leaves the current texts.
        if (baseLoad)
            context.Report("NULL != file", path);
        reader.Reset();
        return;
    }

    // Stays empty if the file cannot be measured or read, and the parse below is then left out.
    std::vector<char> text;
    if (0 != std::fseek(file, 0, SEEK_END)) {
        context.Report("0 == fseekResult");
    } else {
        const long length = std::ftell(file);
        if (length < 0 || 0 != std::fseek(file, 0, SEEK_SET)) {
            context.Report("0 == fseekResult");
        } else {
            // One byte more than the file, so the text ends in a zero and the vector is not empty
            // even for an empty file.
            text.assign(static_cast<std::size_t>(length) + 1, '\0');
            const std::size_t got = std::fread(text.data(), 1, static_cast<std::size_t>(length), file);
            // A partial text is dropped as a whole and not parsed up to the point where it breaks
            // off.
            if (got != static_cast<std::size_t>(length) || std::ferror(file)) {
                context.Report("read error");
                text.clear();
            }
        }
    }
    // Only logged: the content is already in memory and can still be parsed.
    if (0 != std::fclose(file))
        context.Report("0 == closefileresult");

    if (!text.empty()) {
        // Parsing starts at the first "<", which skips a byte order mark or other leading bytes.
        // The search leaves out the added zero byte, and a text without "<" is not parsed at all.
        const char* start = static_cast<const char*>(std::memchr(text.data(), '<', text.size() - 1));
        if (start) {
            // Encoding and code page group are set before the parse, since they govern how the
            // bytes are read as characters.
            reader.DetectEncoding(start);
            reader.SetCodePageGroup(XMLCodePageGroupForLanguage(languageCode.c_str()));
            XMLSAXContentHandlers content{};
            XMLSAXLexicalHandlers lexical{};
            XMLSAXErrorHandlers errors{};
            XMLSetPatternReaderHandlers(content, lexical, errors);
            XMLSAXError error{};
            // The length counts from the "<" and leaves out the added zero. For a file of 100
            // bytes with a 3-byte mark in front, the vector holds 101 bytes and 101 - 1 - 3 = 97
            // are parsed.
            const std::size_t length = text.size() - 1 - static_cast<std::size_t>(start - text.data());
            // A handler that stops the load also ends the parse with an error code. That case is
            // excluded here because the handler has already logged its reason.
            if (0 != XMLSAXParse(start, length, &reader, &content, &lexical, &errors, &error) &&
                !(error.code == XMLSAX_ERR_CALLBACK &&
                  error.callbackResult == static_cast<std::uint32_t>(XMLPR_ABORTED)))
                DebugPrintf(
                    "UnitSystemManager: ERROR - LoadUnitSystem() - %s: XML error %u at line %u, column %u\n",
                    context.fileName.c_str(), error.code, error.line, error.column);
        }
    }
    reader.Reset();
    // Reached after a failed read, an XML error or a stop by a handler too. What was read is kept
    // and the language counts as loaded.
    FinishLoad(baseLoad, languageCode);
}

// Completes a load: brings composite units into the new language, reports units that no label
// leads to, and records the language.
void UnitSystemManager::FinishLoad(bool baseLoad, const std::string& language)
{
    if (!baseLoad) {
        // Composite units are named in the language they were built in; their
        // labels follow the factors' new labels. A composite factor (ft2 in
        // floz1[ft2]-1) is relabelled before the units built on it.
        std::set<UnitOfMeasureComposite*> relabelled;
        std::function<void(UnitOfMeasureComposite*)> relabel = [&](UnitOfMeasureComposite* composite) {
            // The set makes sure that a composite shared by several others is relabelled once, and
            // it also ends the recursion.
            if (!relabelled.insert(composite).second)
                return;
            // Factors come first because the label of the outer unit is put together from theirs.
            for (const auto& component : composite->GetComponents())
                if (auto* factor = dynamic_cast<UnitOfMeasureComposite*>(component.GetUnitOfMeasure()))
                    relabel(factor);
            const std::string newLabelForComopsiteUOM = BuildCompositeLabel(composite->GetComponents());
            if (newLabelForComopsiteUOM.empty())
                DebugPrintf("UnitSystemManager: ERROR - LoadUnitSystem() - no label for %s\n",
                            composite->GetDomainId().c_str());
            composite->SetLabel(newLabelForComopsiteUOM);
            composite->SetLanguage(language);
            // The label index was emptied at the start of the translation, and the file names no
            // composites by their parts, so each one is entered again here under its new label.
            AddUnitOfMeasureLabel(composite);
        };
        for (auto& entry : _unitsOfMeasureDomainIdHT)
            if (auto* composite = dynamic_cast<UnitOfMeasureComposite*>(entry.second))
                relabel(composite);
    }
    // Equal sizes are taken to mean that each unit has its label. Only a difference, as when two
    // units share a label or one never got a name, starts the search of every unit against the
    // whole index.
    if (_unitsOfMeasureDomainIdHT.size() != _unitsOfMeasureLabelHT.size()) {
        for (auto& entry : _unitsOfMeasureDomainIdHT) {
            bool bFound = false;
            // Compares the unit pointers, not the labels, so a unit whose label now leads to
            // another unit is reported as well.
            for (auto& labelled : _unitsOfMeasureLabelHT)
                bFound = bFound || labelled.second == entry.second;
            if (!bFound)
                DebugPrintf(
                    "UnitSystemManager: WARNING - LoadUnitSystem() - unit %s cannot be found by its label\n",
                    entry.first.c_str());
        }
    }
    // Set last. From here on LoadUnitSystem treats the base file as read and ignores requests for
    // this same language.
    _currentLanguage = language;
}

// One matched element: the loader's context and one small handler per kind
// of element, found by its pattern id in the table below.
class UnitSystemManager::ElementLoader {
public:
    // Built for one element and gone after it; the references belong to the running load. The
    // current node must not be null, as its parent is asked for here, while the parent itself may
    // be null.
    ElementLoader(UnitSystemManager& manager, LoadContext& context, XMLPatternNode* current, std::int32_t* stop)
        : m_manager(manager), m_context(context), m_current(current), m_parent(current->GetParent()), m_stop(stop)
    {
    }

    void Handle(std::int32_t patternId);

private:
    // Stops the whole load (the file cannot be read on past this element).
    void Stop()
    {
        // Setting the flag ends the parse, not the handler, so every handler that calls this must
        // still return by itself.
        if (m_stop)
            *m_stop = 1;
    }
    // The unit type an element belongs to, named by the domainID of the
    // enclosing node. A file without it cannot be read on: stops the load.
    UnitType* EnclosingUnitType(const XMLPatternNode* node, const char* withoutDomainId)
    {
        // Both faults are logged and stop the load before null is returned, so callers simply
        // return on null.
        const char* pAttrUTDomainID = AttributeValue(node, "domainID");
        if (!pAttrUTDomainID) {
            m_context.Report("NULL != pAttrUTDomainID", withoutDomainId);
            Stop();
            return nullptr;
        }
        UnitType* unitType = m_manager.FindUnitType(pAttrUTDomainID);
        if (!unitType) {
            m_context.Report("iterUTDHT != manager->_unitTypesDomainIdHT->end()", pAttrUTDomainID);
            Stop();
        }
        return unitType;
    }

    void Version(std::int32_t patternId);
    void NewUnitType(std::int32_t patternId);
    void UnitTypeName(std::int32_t patternId);
    void NewRepresentation(std::int32_t patternId);
    void CompositeComponent(std::int32_t patternId);
    void NewUnit(std::int32_t patternId);
    void UnitName(std::int32_t patternId);
    void NewSystem(std::int32_t patternId);
    void SystemName(std::int32_t patternId);
    void SystemUnit(std::int32_t patternId);

    using Handler = void (ElementLoader::*)(std::int32_t patternId);
    // Ties a pattern id to the member function that handles its elements.
    struct Entry {
        std::int32_t patternId;
        Handler handler;
    };
    static const Entry kHandlers[];

    UnitSystemManager& m_manager;
    LoadContext& m_context;
    XMLPatternNode* m_current;
    XMLPatternNode* m_parent;
    std::int32_t* m_stop;
};

// Both versions share one handler, and so do both kinds of representation. This is why every
// handler takes the pattern id, even though most of them ignore it.
const UnitSystemManager::ElementLoader::Entry UnitSystemManager::ElementLoader::kHandlers[] = {
    {PAT_SCHEMA_VERSION, &UnitSystemManager::ElementLoader::Version},
    {PAT_CONTENT_VERSION, &UnitSystemManager::ElementLoader::Version},
    {PAT_UNIT_TYPE, &UnitSystemManager::ElementLoader::NewUnitType},
    {PAT_UNIT_TYPE_NAME, &UnitSystemManager::ElementLoader::UnitTypeName},
    {PAT_UNIT_REPRESENTATION, &UnitSystemManager::ElementLoader::NewRepresentation},
    {PAT_COMPOSITE_REPRESENTATION, &UnitSystemManager::ElementLoader::NewRepresentation},
    {PAT_UNIT_TYPE_REF, &UnitSystemManager::ElementLoader::CompositeComponent},
    {PAT_UNIT_OF_MEASURE, &UnitSystemManager::ElementLoader::NewUnit},
    {PAT_UNIT_NAME, &UnitSystemManager::ElementLoader::UnitName},
    {PAT_SYSTEM, &UnitSystemManager::ElementLoader::NewSystem},
    {PAT_SYSTEM_NAME, &UnitSystemManager::ElementLoader::SystemName},
    {PAT_UNIT_OF_MEASURE_REF, &UnitSystemManager::ElementLoader::SystemUnit},
};

void UnitSystemManager::ElementLoader::Handle(std::int32_t patternId)
{
    // The first entry with the id is used, so an id should stand in the table once.
    for (const Entry& entry : kHandlers)
        if (entry.patternId == patternId) {
            (this->*entry.handler)(patternId);
            return;
        }
    // Reached only when a pattern is registered without a handler. The element is ignored and the
    // load goes on.
    DebugPrintf("UnitSystemManager: DESIGN ERROR - HandleUnitSystemElement() - unknown pattern %d\n",
                static_cast<int>(patternId));
}

// SchemaVersion and ContentVersion: only major version 1 is read.
void UnitSystemManager::ElementLoader::Version(std::int32_t patternId)
{
    // The references pick the pair of fields that belongs to this element, so the rest of the
    // method serves both versions.
    std::string& major = patternId == PAT_SCHEMA_VERSION ? m_manager._schemaVersionMajor : m_manager._contentVersionMajor;
    std::string& minor = patternId == PAT_SCHEMA_VERSION ? m_manager._schemaVersionMinor : m_manager._contentVersionMinor;
    const char* majorText = AttributeValue(m_current, "major");
    const char* minorText = AttributeValue(m_current, "minor");
    if (majorText)
        major = majorText;
    // A missing minor version empties the field, while a missing major version leaves the old text
    // in place.
    minor = minorText ? minorText : "";
    // The major version is compared as a number, so "1" and "01" both pass, while "2" or a missing
    // value stops the load. The text is stored before the check, so a refused version can still be
    // read from the manager. The minor version is not checked.
    if (!majorText || ReadInteger(majorText) != 1) {
        m_context.Report("false", patternId == PAT_SCHEMA_VERSION ? "SchemaVersion major is not 1"
                                                                : "ContentVersion major is not 1");
        Stop();
    }
    return;
}

void UnitSystemManager::ElementLoader::NewUnitType(std::int32_t)
{
    const char* domainId = AttributeValue(m_current, "domainID");
    if (!domainId) {
        m_context.Report("NULL != pAttr", "UnitType without domainID");
        return;
    }
    // The first definition stays. Elements nested in the repeated one name the same domain id, so
    // they are added to that first type.
    if (m_manager._unitTypesDomainIdHT.count(domainId)) {
        m_context.Report("iterUTDHT == _unitTypesDomainIdHT->end()", domainId);
        return;
    }
    // The name is left empty here and is set by UnitTypeName when the Name element is matched.
    m_manager.AddUnitType(new UnitType(&m_manager, "", domainId));
    return;
}

void UnitSystemManager::ElementLoader::UnitTypeName(std::int32_t)
{
    // The enclosing element carries the domainID in the base file and in a translation alike. A
    // translation that names an unknown unit type therefore stops here, whereas UnitName passes
    // over unknown units.
    UnitType* unitType = EnclosingUnitType(m_parent, "unit type name without domainID");
    if (!unitType)
        return;
    unitType->SetName(m_current->GetText());
    unitType->SetLanguage(m_context.language);
    return;
}

// A UnitTypeRepresentation, or a CompositeUnitTypeRepresentation with its scale.
void UnitSystemManager::ElementLoader::NewRepresentation(std::int32_t patternId)
{
    UnitType* unitType = EnclosingUnitType(m_parent, "representation outside a unit type with domainID");
    if (!unitType)
        return;
    const char* domainId = AttributeValue(m_current, "domainID");
    // The type is known, so this fault costs only the one representation and the load goes on.
    if (!domainId || !*domainId) {
        m_context.Report(patternId == PAT_UNIT_REPRESENTATION ? "NULL != pAttr"
                                                            : "NULL != pAttrCompUTDomainID",
                       unitType->GetDomainId().c_str());
        return;
    }
    // Checked for this unit type only: two types may use the same representation id, but within a
    // type the id must lead to one representation, plain or composite.
    if (unitType->FindUnitRepresentation(domainId)) {
        m_context.Report("NULL == FindUnitRepresentation(unitRepresentation->GetDomainId())", domainId);
        return;
    }
    // A plain representation needs no scale of its own, as each of its units has one.
    if (patternId == PAT_UNIT_REPRESENTATION) {
        unitType->AddUnitRepresentation(new UnitRepresentation(&m_manager, unitType, domainId));
        return;
    }
    const char* pAttrScale = AttributeValue(m_current, "scale");
    const char* pAttrBaseOffset = AttributeValue(m_current, "baseOffset");
    // Both attributes are required. No default is assumed, and the log names the scale first if
    // both are missing.
    if (!pAttrScale || !pAttrBaseOffset) {
        m_context.Report(!pAttrScale ? "NULL != pAttrScale" : "NULL != pAttrBaseOffset", domainId);
        return;
    }
    const double scale = ReadDouble(pAttrScale);
    const double baseOffset = ReadDouble(pAttrBaseOffset);
    // Conversions divide by the scale: a representation without a usable
    // one would turn every value into infinity or nonsense.
    if (!IsUsableScale(scale) || !std::isfinite(baseOffset)) {
        m_context.Report("scale > 0", domainId);
        return;
    }
    unitType->AddUnitRepresentation(
        new CompositeUnitRepresentation(&m_manager, unitType, domainId, scale, baseOffset));
    return;
}

// One UnitTypeRef of a composite representation: a component of it.
void UnitSystemManager::ElementLoader::CompositeComponent(std::int32_t)
{
    const char* pAttrUTRef = AttributeValue(m_current, "unitTypeRef");
    if (!pAttrUTRef)
        m_context.Report("NULL != pAttrUTRef");
    // The path is UnitTypeRef, its composite representation, then the unit type, so the type is
    // two levels up.
    XMLPatternNode* grandparent = m_parent ? m_parent->GetParent() : nullptr;
    UnitType* unitType = EnclosingUnitType(grandparent, "UnitTypeRef outside a unit type with domainID");
    if (!unitType)
        return;
    const char* pAttrCompUTRepDomainID = AttributeValue(m_parent, "domainID");
    if (!pAttrCompUTRepDomainID || !*pAttrCompUTRepDomainID) {
        m_context.Report("NULL != pAttrCompUTRepDomainID", unitType->GetDomainId().c_str());
        return;
    }
    // Looked up while the file is being read, so the referenced type, and likewise the base unit
    // below, must stand earlier in the file than this element.
    UnitType* pUnitTypeRef = m_manager.FindUnitType(pAttrUTRef ? pAttrUTRef : "");
    if (!pUnitTypeRef) {
        m_context.Report("NULL != pUnitTypeRef", pAttrUTRef);
        return;
    }
    UnitRepresentation* pRep = unitType->FindUnitRepresentation(pAttrCompUTRepDomainID);
    if (!pRep) {
        m_context.Report("NULL != pRep", pAttrCompUTRepDomainID);
        return;
    }
    const char* powerText = AttributeValue(m_current, "power");
    // A reference without a power counts once, as power 1.
    const double exponent = powerText ? ReadDouble(powerText) : 1.0;
    const char* baseRef = AttributeValue(m_current, "baseUnitOfMeasureRef");
    UnitOfMeasure* pBaseUOMRef = nullptr;
    {
        auto it = m_manager._unitsOfMeasureDomainIdHT.find(baseRef ? baseRef : "");
        if (it != m_manager._unitsOfMeasureDomainIdHT.end())
            pBaseUOMRef = it->second;
    }
    if (!pBaseUOMRef) {
        m_context.Report("NULL != pBaseUOMRef", baseRef);
        return;
    }
    // The id can belong to a plain representation, since NewRepresentation refuses a composite
    // whose id is already taken. Components can only be added to a composite.
    auto* pCompRep = dynamic_cast<CompositeUnitRepresentation*>(pRep);
    if (!pCompRep) {
        m_context.Report("NULL != pCompRep", pAttrCompUTRepDomainID);
        return;
    }
    // A component is refused if its base unit is already in use, with whatever power, or if the
    // same type already occurs with the same power. Two entries for metre, with powers 1 and 2,
    // therefore keep only the first.
    bool bFound = false;
    for (const auto& base : pCompRep->GetBaseComponents())
        bFound = bFound || base.GetUnitOfMeasure() == pBaseUOMRef;
    for (const auto& type : pCompRep->GetTypeComponents())
        bFound = bFound || (type.GetUnitType() == pUnitTypeRef && type.GetPower() == exponent);
    if (bFound) {
        m_context.Report("!bFound", pAttrCompUTRepDomainID);
        return;
    }
    // Both lists grow together and with the same exponent. MatchUnitTypeComponents finds the
    // representation by the types, and ExpandCompositeRepresentations uses the base units, so the
    // two must describe the same product.
    pCompRep->AddComponent(UnitOfMeasureComponent(pBaseUOMRef, exponent),
                           UnitTypeComponent(pUnitTypeRef, exponent));
    return;
}

// A UnitOfMeasure of a representation; a faulty one stops the load.
void UnitSystemManager::ElementLoader::NewUnit(std::int32_t)
{
    const char* pAttrDomainID = AttributeValue(m_current, "domainID");
    const char* pAttrScale = AttributeValue(m_current, "scale");
    const char* pAttrBaseOffset = AttributeValue(m_current, "baseOffset");
    // Faults are collected and not returned at once, so that the log names each problem of the
    // element before the load stops.
    bool bSuccess = true;
    if (!pAttrDomainID || !*pAttrDomainID) {
        m_context.Report("NULL != pAttrDomainID");
        bSuccess = false;
    }
    if (!pAttrScale) {
        m_context.Report("NULL != pAttrScale", pAttrDomainID);
        bSuccess = false;
    }
    if (!pAttrBaseOffset) {
        m_context.Report("NULL != pAttrBaseOffset", pAttrDomainID);
        bSuccess = false;
    }
    // The parent must be the representation and the grandparent the unit type; their names are
    // checked before their ids are used for the lookups.
    XMLPatternNode* pElemUnitRep = m_parent;
    XMLPatternNode* pElementUnitType = m_parent ? m_parent->GetParent() : nullptr;
    if (!pElemUnitRep ||
        std::string(pElemUnitRep->GetName() ? pElemUnitRep->GetName() : "") != "UnitTypeRepresentation") {
        m_context.Report("0 == strcmp(pElemUnitRep->GetName(), \"UnitTypeRepresentation\")", pAttrDomainID);
        bSuccess = false;
    }
    if (!pElementUnitType ||
        std::string(pElementUnitType->GetName() ? pElementUnitType->GetName() : "") != "UnitType") {
        m_context.Report("0 == strcmp(pElementUnitType->GetName(), \"UnitType\")", pAttrDomainID);
        bSuccess = false;
    }
    UnitRepresentation* pUnitRep = nullptr;
    double scale = 0.0;
    double baseOffset = 0.0;
    // Entered only if all attributes and both enclosing elements are present, so the pointers used
    // below are not null.
    if (bSuccess) {
        scale = ReadDouble(pAttrScale);
        baseOffset = ReadDouble(pAttrBaseOffset);
        // A unit without a usable scale would divide by zero in every
        // conversion into it: it is not created.
        if (!IsUsableScale(scale) || !std::isfinite(baseOffset)) {
            m_context.Report("scale > 0", pAttrDomainID);
            bSuccess = false;
        }
        // The lookups run even after a bad scale, so that a wrong parent id is logged in the same
        // pass. The last condition also assigns the representation that the unit will belong to.
        const char* unitRepDomainID = AttributeValue(pElemUnitRep, "domainID");
        const char* unitTypeDomainID = AttributeValue(pElementUnitType, "domainID");
        UnitType* pUnitType = m_manager.FindUnitType(unitTypeDomainID ? unitTypeDomainID : "");
        if (!unitRepDomainID || !*unitRepDomainID) {
            m_context.Report("! unitRepDomainID.empty()", pAttrDomainID);
            bSuccess = false;
        } else if (!pUnitType) {
            m_context.Report("NULL != pUnitType", pAttrDomainID);
            bSuccess = false;
        } else if (!(pUnitRep = pUnitType->FindUnitRepresentation(unitRepDomainID))) {
            m_context.Report("NULL != pUnitRep", pAttrDomainID);
            bSuccess = false;
        }
    }
    if (!bSuccess) {
        m_context.Report("bSuccess", "unit not created; the rest of the file is not read");
        Stop();
        return;
    }
    // Name, label and plural start empty and are filled in by UnitName.
    auto* unit = new UnitOfMeasureScalar(&m_manager, pUnitRep, "", "", pAttrDomainID, "", scale, baseOffset);
    // If the representation turns the unit down, nobody else holds it yet, so it is deleted here.
    // The load goes on, unlike after the faults above.
    if (!pUnitRep->AddUnitOfMeasure(unit)) {
        m_context.Report("unit id repeated in its representation", pAttrDomainID);
        delete unit;
        return;
    }
    // Must come before the unit is added, or the count would find the unit itself. An id can
    // repeat here when it is used in two different representations.
    if (m_manager._unitsOfMeasureDomainIdHT.count(pAttrDomainID))
        m_context.Report("unit id repeated; the first unit keeps it", pAttrDomainID);
    m_manager.AddUnitOfMeasure(unit);
    return;
}

void UnitSystemManager::ElementLoader::UnitName(std::int32_t)
{
    // An empty name is logged but still set, just like a missing label or plural below, which is
    // stored as empty text.
    const std::string name = m_current->GetText();
    if (name.empty())
        m_context.Report("name.length() > 0", "empty unit name");
    const char* pAttrUOMDomainID = AttributeValue(m_parent, "domainID");
    if (!pAttrUOMDomainID) {
        m_context.Report("NULL != pAttrUOMDomainID", "unit name without domainID");
        Stop();
        return;
    }
    const char* pAttrUOMNameLabel = AttributeValue(m_current, "label");
    const char* pAttrUOMNamePlural = AttributeValue(m_current, "plural");
    if (!pAttrUOMNameLabel)
        m_context.Report("NULL != pAttrUOMNameLabel", pAttrUOMDomainID);
    if (!pAttrUOMNamePlural)
        m_context.Report("NULL != pAttrUOMNamePlural", pAttrUOMDomainID);
    // Names for unknown units are passed over without a message, so a translation may cover more
    // units than the catalogue holds.
    auto it = m_manager._unitsOfMeasureDomainIdHT.find(pAttrUOMDomainID);
    if (it == m_manager._unitsOfMeasureDomainIdHT.end())
        return;
    UnitOfMeasure* unit = it->second;
    unit->SetName(name);
    unit->SetLanguage(m_context.language);
    // The label is set before AddUnitOfMeasureLabel, which enters the unit in the index by its
    // label.
    unit->SetLabel(pAttrUOMNameLabel ? pAttrUOMNameLabel : "");
    unit->SetPlural(pAttrUOMNamePlural ? pAttrUOMNamePlural : "");
    m_manager.AddUnitOfMeasureLabel(unit);
    return;
}

void UnitSystemManager::ElementLoader::NewSystem(std::int32_t)
{
    const char* pAttrDomainID = AttributeValue(m_current, "domainID");
    if (!pAttrDomainID || !*pAttrDomainID) {
        m_context.Report("NULL != pAttrDomainID", "UnitOfMeasureSystem without domainID");
        m_context.Report("bSuccess");
        Stop();
        return;
    }
    // Stricter than for unit types: a repeated system stops the load, so its unit references are
    // not added to the first one.
    if (m_manager._unitOfMeasureSystemsDomainIdHT.count(pAttrDomainID)) {
        m_context.Report("bSuccess", "unit-of-measure system defined twice");
        Stop();
        return;
    }
    m_manager.AddUnitOfMeasureSystem(new UnitOfMeasureSystem(&m_manager, pAttrDomainID, "", ""));
    return;
}

void UnitSystemManager::ElementLoader::SystemName(std::int32_t)
{
    // A system name without a label is ignored as a whole, the name text included, and nothing is
    // logged.
    const char* label = AttributeValue(m_current, "label");
    if (!label)
        return;
    const char* pAttrDomainID = AttributeValue(m_parent, "domainID");
    if (!pAttrDomainID) {
        m_context.Report("NULL != pAttrDomainID", "system name without domainID");
        return;
    }
    UnitOfMeasureSystem* pUoms = m_manager.FindUnitOfMeasureSystem(pAttrDomainID);
    // An unknown system costs only its name; the load goes on, whereas an unknown unit type stops
    // it.
    if (!pUoms) {
        m_context.Report("NULL != pUoms", pAttrDomainID);
        return;
    }
    pUoms->SetName(m_current->GetText());
    pUoms->SetLanguage(m_context.language);
    pUoms->SetLabel(label);
    // Comes after SetLabel, so that the index receives the label of the language being loaded.
    m_manager.AddUnitOfMeasureSystemLabel(pUoms);
    return;
}

// A UnitOfMeasureRef: one unit of a unit-of-measure system.
void UnitSystemManager::ElementLoader::SystemUnit(std::int32_t)
{
    // The system comes from the enclosing element and the unit from the reference. Both must
    // already exist, so units have to stand before the systems in the file.
    const char* pAttrDomainID = AttributeValue(m_parent, "domainID");
    const char* pAttrUOMDomainID = AttributeValue(m_current, "unitOfMeasureRef");
    UnitOfMeasureSystem* pUoms = pAttrDomainID ? m_manager.FindUnitOfMeasureSystem(pAttrDomainID) : nullptr;
    UnitOfMeasure* pUOM = nullptr;
    if (pAttrUOMDomainID) {
        auto it = m_manager._unitsOfMeasureDomainIdHT.find(pAttrUOMDomainID);
        if (it != m_manager._unitsOfMeasureDomainIdHT.end())
            pUOM = it->second;
    }
    if (!pAttrDomainID)
        m_context.Report("NULL != pAttrDomainID", "UnitOfMeasureRef outside a system with domainID");
    else if (!pAttrUOMDomainID)
        m_context.Report("NULL != pAttrUOMDomainID", pAttrDomainID);
    else if (!pUoms)
        m_context.Report("NULL != pUoms", pAttrDomainID);
    else if (!pUOM)
        m_context.Report("NULL != pUOM", pAttrUOMDomainID);
    // Covers all four faults logged above, since a missing attribute leaves its pointer null. The
    // chain logs only the first of them.
    if (!pUoms || !pUOM) {
        m_context.Report("bSuccess", "the rest of the file is not read");
        Stop();
        return;
    }
    // The system lists the catalogue's own unit, not a new one, so later changes to its name or
    // label show there too.
    pUoms->AddUnitOfMeasure(pUOM);
    return;
}

// The callback registered for every pattern. It turns the user data back into the LoadContext that
// LoadUnitSystem passed to AddPattern and runs one ElementLoader on the element. It returns 0 in
// every case; a handler ends the load through the stop flag instead.
std::int32_t UnitSystemManager::HandleUnitSystemElement(std::int32_t patternId, XMLPatternNode*,
                                                        XMLPatternNode* current, void* userData,
                                                        std::int32_t* stop)
{
    auto* context = static_cast<LoadContext*>(userData);
    // Checked before the loader is built, because its constructor uses the current node at once.
    if (!context || !context->manager || !current) {
        DebugPrintf("UnitSystemManager: DESIGN ERROR - HandleUnitSystemElement() - pUserData != NULL\n");
        return 0;
    }
    ElementLoader(*context->manager, *context, current, stop).Handle(patternId);
    return 0;
}
