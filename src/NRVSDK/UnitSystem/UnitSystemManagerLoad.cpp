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
constexpr std::size_t kMaxLanguageLength = 8;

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
    ScopedRoundToNearest nearest;
    return std::strtod(text ? text : "", nullptr);
}

long ReadInteger(const char* text)
{
    return std::strtol(text ? text : "", nullptr, 10);
}

const char* AttributeValue(const XMLPatternNode* node, const char* name)
{
    if (!node)
        return nullptr;
    const XMLPatternAttribute* attribute = node->FindAttribute(name);
    return attribute ? attribute->GetValue() : nullptr;
}

bool IsUsableScale(double scale)
{
    return std::isfinite(scale) && scale > 0.0;
}

} // namespace

struct UnitSystemManager::LoadContext {
    UnitSystemManager* manager;
    XMLPatternReader* reader;
    std::string language;
    std::string fileName;

    // A fault of the file: logged with the rule it broke.
    void Report(const char* expression, const char* detail = nullptr) const
    {
        DebugPrintf("UnitSystemManager: ERROR - LoadUnitSystem() - %s: %s%s%s\n", fileName.c_str(),
                    expression, detail ? " - " : "", detail ? detail : "");
    }
};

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
    if (!_currentLanguage.empty()) {
        if (_currentLanguage == languageCode)
            return;
        baseLoad = false;
    }

    std::unique_ptr<Win32Allocator> allocator(AllocatorFactory::CreateAllocator(0));
    if (!allocator) {
        DebugPrintf("UnitSystemManager: ERROR - LoadUnitSystem() - NULL != pAllocator\n");
        return;
    }
    XMLPatternReader reader(allocator.get());
    LoadContext context{this, &reader, languageCode,
                        baseLoad ? kBaseFile : "UnitSystem." + languageCode + ".xml"};

    if (baseLoad) {
        for (const Pattern& pattern : kBasePatterns)
            if (reader.AddPattern(pattern.path, pattern.id, &HandleUnitSystemElement, &context, 0) != 0)
                context.Report("false", pattern.path);
    } else {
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
    std::FILE* file = FSOpenFile(path, "rb");
    if (!file) {
        // Without the base file the program runs without units; a missing
        // translation leaves the current texts.
        if (baseLoad)
            context.Report("NULL != file", path);
        reader.Reset();
        return;
    }

    std::vector<char> text;
    if (0 != std::fseek(file, 0, SEEK_END)) {
        context.Report("0 == fseekResult");
    } else {
        const long length = std::ftell(file);
        if (length < 0 || 0 != std::fseek(file, 0, SEEK_SET)) {
            context.Report("0 == fseekResult");
        } else {
            text.assign(static_cast<std::size_t>(length) + 1, '\0');
            const std::size_t got = std::fread(text.data(), 1, static_cast<std::size_t>(length), file);
            if (got != static_cast<std::size_t>(length) || std::ferror(file)) {
                context.Report("read error");
                text.clear();
            }
        }
    }
    if (0 != std::fclose(file))
        context.Report("0 == closefileresult");

    if (!text.empty()) {
        const char* start = static_cast<const char*>(std::memchr(text.data(), '<', text.size() - 1));
        if (start) {
            reader.DetectEncoding(start);
            reader.SetCodePageGroup(XMLCodePageGroupForLanguage(languageCode.c_str()));
            XMLSAXContentHandlers content{};
            XMLSAXLexicalHandlers lexical{};
            XMLSAXErrorHandlers errors{};
            XMLSetPatternReaderHandlers(content, lexical, errors);
            XMLSAXError error{};
            const std::size_t length = text.size() - 1 - static_cast<std::size_t>(start - text.data());
            if (0 != XMLSAXParse(start, length, &reader, &content, &lexical, &errors, &error) &&
                !(error.code == XMLSAX_ERR_CALLBACK &&
                  error.callbackResult == static_cast<std::uint32_t>(XMLPR_ABORTED)))
                DebugPrintf(
                    "UnitSystemManager: ERROR - LoadUnitSystem() - %s: XML error %u at line %u, column %u\n",
                    context.fileName.c_str(), error.code, error.line, error.column);
        }
    }
    reader.Reset();
    FinishLoad(baseLoad, languageCode);
}

void UnitSystemManager::FinishLoad(bool baseLoad, const std::string& language)
{
    if (!baseLoad) {
        // Composite units are named in the language they were built in; their
        // labels follow the factors' new labels. A composite factor (ft2 in
        // floz1[ft2]-1) is relabelled before the units built on it.
        std::set<UnitOfMeasureComposite*> relabelled;
        std::function<void(UnitOfMeasureComposite*)> relabel = [&](UnitOfMeasureComposite* composite) {
            if (!relabelled.insert(composite).second)
                return;
            for (const auto& component : composite->GetComponents())
                if (auto* factor = dynamic_cast<UnitOfMeasureComposite*>(component.GetUnitOfMeasure()))
                    relabel(factor);
            const std::string newLabelForComopsiteUOM = BuildCompositeLabel(composite->GetComponents());
            if (newLabelForComopsiteUOM.empty())
                DebugPrintf("UnitSystemManager: ERROR - LoadUnitSystem() - no label for %s\n",
                            composite->GetDomainId().c_str());
            composite->SetLabel(newLabelForComopsiteUOM);
            composite->SetLanguage(language);
            AddUnitOfMeasureLabel(composite);
        };
        for (auto& entry : _unitsOfMeasureDomainIdHT)
            if (auto* composite = dynamic_cast<UnitOfMeasureComposite*>(entry.second))
                relabel(composite);
    }
    if (_unitsOfMeasureDomainIdHT.size() != _unitsOfMeasureLabelHT.size()) {
        for (auto& entry : _unitsOfMeasureDomainIdHT) {
            bool bFound = false;
            for (auto& labelled : _unitsOfMeasureLabelHT)
                bFound = bFound || labelled.second == entry.second;
            if (!bFound)
                DebugPrintf(
                    "UnitSystemManager: WARNING - LoadUnitSystem() - unit %s cannot be found by its label\n",
                    entry.first.c_str());
        }
    }
    _currentLanguage = language;
}

std::int32_t UnitSystemManager::HandleUnitSystemElement(std::int32_t patternId, XMLPatternNode*,
                                                        XMLPatternNode* current, void* userData,
                                                        std::int32_t* stop)
{
    auto* context = static_cast<LoadContext*>(userData);
    if (!context || !context->manager || !current) {
        DebugPrintf("UnitSystemManager: DESIGN ERROR - HandleUnitSystemElement() - pUserData != NULL\n");
        return 0;
    }
    context->manager->HandleElement(*context, patternId, current, stop);
    return 0;
}

void UnitSystemManager::HandleElement(LoadContext& context, std::int32_t patternId, XMLPatternNode* pCur,
                                      std::int32_t* stop)
{
    auto Stop = [stop]() {
        if (stop)
            *stop = 1;
    };
    // The unit type an element belongs to, named by the domainID of the
    // enclosing node. A file without it cannot be read on: stops the load.
    auto EnclosingUnitType = [&](const XMLPatternNode* node, const char* withoutDomainId) -> UnitType* {
        const char* pAttrUTDomainID = AttributeValue(node, "domainID");
        if (!pAttrUTDomainID) {
            context.Report("NULL != pAttrUTDomainID", withoutDomainId);
            Stop();
            return nullptr;
        }
        UnitType* unitType = FindUnitType(pAttrUTDomainID);
        if (!unitType) {
            context.Report("iterUTDHT != manager->_unitTypesDomainIdHT->end()", pAttrUTDomainID);
            Stop();
        }
        return unitType;
    };
    XMLPatternNode* parent = pCur->GetParent();

    switch (patternId) {
    case PAT_SCHEMA_VERSION:
    case PAT_CONTENT_VERSION: {
        std::string& major = patternId == PAT_SCHEMA_VERSION ? _schemaVersionMajor : _contentVersionMajor;
        std::string& minor = patternId == PAT_SCHEMA_VERSION ? _schemaVersionMinor : _contentVersionMinor;
        const char* majorText = AttributeValue(pCur, "major");
        const char* minorText = AttributeValue(pCur, "minor");
        if (majorText)
            major = majorText;
        minor = minorText ? minorText : "";
        if (!majorText || ReadInteger(majorText) != 1) {
            context.Report("false", patternId == PAT_SCHEMA_VERSION ? "SchemaVersion major is not 1"
                                                                    : "ContentVersion major is not 1");
            Stop();
        }
        break;
    }

    case PAT_UNIT_TYPE: {
        const char* domainId = AttributeValue(pCur, "domainID");
        if (!domainId) {
            context.Report("NULL != pAttr", "UnitType without domainID");
            break;
        }
        if (_unitTypesDomainIdHT.count(domainId)) {
            context.Report("iterUTDHT == _unitTypesDomainIdHT->end()", domainId);
            break;
        }
        AddUnitType(new UnitType(this, "", domainId));
        break;
    }

    case PAT_UNIT_TYPE_NAME: {
        UnitType* unitType = EnclosingUnitType(parent, "unit type name without domainID");
        if (!unitType)
            break;
        unitType->SetName(pCur->GetText());
        unitType->SetLanguage(context.language);
        break;
    }

    case PAT_UNIT_REPRESENTATION:
    case PAT_COMPOSITE_REPRESENTATION: {
        UnitType* unitType = EnclosingUnitType(parent, "representation outside a unit type with domainID");
        if (!unitType)
            break;
        const char* domainId = AttributeValue(pCur, "domainID");
        if (!domainId || !*domainId) {
            context.Report(patternId == PAT_UNIT_REPRESENTATION ? "NULL != pAttr"
                                                                : "NULL != pAttrCompUTDomainID",
                           unitType->GetDomainId().c_str());
            break;
        }
        if (unitType->FindUnitRepresentation(domainId)) {
            context.Report("NULL == FindUnitRepresentation(unitRepresentation->GetDomainId())", domainId);
            break;
        }
        if (patternId == PAT_UNIT_REPRESENTATION) {
            unitType->AddUnitRepresentation(new UnitRepresentation(this, unitType, domainId));
            break;
        }
        const char* pAttrScale = AttributeValue(pCur, "scale");
        const char* pAttrBaseOffset = AttributeValue(pCur, "baseOffset");
        if (!pAttrScale || !pAttrBaseOffset) {
            context.Report(!pAttrScale ? "NULL != pAttrScale" : "NULL != pAttrBaseOffset", domainId);
            break;
        }
        const double scale = ReadDouble(pAttrScale);
        const double baseOffset = ReadDouble(pAttrBaseOffset);
        // Conversions divide by the scale: a representation without a usable
        // one would turn every value into infinity or nonsense.
        if (!IsUsableScale(scale) || !std::isfinite(baseOffset)) {
            context.Report("scale > 0", domainId);
            break;
        }
        unitType->AddUnitRepresentation(
            new CompositeUnitRepresentation(this, unitType, domainId, scale, baseOffset));
        break;
    }

    case PAT_UNIT_TYPE_REF: {
        const char* pAttrUTRef = AttributeValue(pCur, "unitTypeRef");
        if (!pAttrUTRef)
            context.Report("NULL != pAttrUTRef");
        XMLPatternNode* grandparent = parent ? parent->GetParent() : nullptr;
        UnitType* unitType = EnclosingUnitType(grandparent, "UnitTypeRef outside a unit type with domainID");
        if (!unitType)
            break;
        const char* pAttrCompUTRepDomainID = AttributeValue(parent, "domainID");
        if (!pAttrCompUTRepDomainID || !*pAttrCompUTRepDomainID) {
            context.Report("NULL != pAttrCompUTRepDomainID", unitType->GetDomainId().c_str());
            break;
        }
        UnitType* pUnitTypeRef = FindUnitType(pAttrUTRef ? pAttrUTRef : "");
        if (!pUnitTypeRef) {
            context.Report("NULL != pUnitTypeRef", pAttrUTRef);
            break;
        }
        UnitRepresentation* pRep = unitType->FindUnitRepresentation(pAttrCompUTRepDomainID);
        if (!pRep) {
            context.Report("NULL != pRep", pAttrCompUTRepDomainID);
            break;
        }
        const char* powerText = AttributeValue(pCur, "power");
        const double exponent = powerText ? ReadDouble(powerText) : 1.0;
        const char* baseRef = AttributeValue(pCur, "baseUnitOfMeasureRef");
        UnitOfMeasure* pBaseUOMRef = nullptr;
        {
            auto it = _unitsOfMeasureDomainIdHT.find(baseRef ? baseRef : "");
            if (it != _unitsOfMeasureDomainIdHT.end())
                pBaseUOMRef = it->second;
        }
        if (!pBaseUOMRef) {
            context.Report("NULL != pBaseUOMRef", baseRef);
            break;
        }
        auto* pCompRep = dynamic_cast<CompositeUnitRepresentation*>(pRep);
        if (!pCompRep) {
            context.Report("NULL != pCompRep", pAttrCompUTRepDomainID);
            break;
        }
        bool bFound = false;
        for (const auto& base : pCompRep->GetBaseComponents())
            bFound = bFound || base.GetUnitOfMeasure() == pBaseUOMRef;
        for (const auto& type : pCompRep->GetTypeComponents())
            bFound = bFound || (type.GetUnitType() == pUnitTypeRef && type.GetPower() == exponent);
        if (bFound) {
            context.Report("!bFound", pAttrCompUTRepDomainID);
            break;
        }
        pCompRep->AddComponent(UnitOfMeasureComponent(pBaseUOMRef, exponent),
                               UnitTypeComponent(pUnitTypeRef, exponent));
        break;
    }

    case PAT_UNIT_OF_MEASURE: {
        const char* pAttrDomainID = AttributeValue(pCur, "domainID");
        const char* pAttrScale = AttributeValue(pCur, "scale");
        const char* pAttrBaseOffset = AttributeValue(pCur, "baseOffset");
        bool bSuccess = true;
        if (!pAttrDomainID || !*pAttrDomainID) {
            context.Report("NULL != pAttrDomainID");
            bSuccess = false;
        }
        if (!pAttrScale) {
            context.Report("NULL != pAttrScale", pAttrDomainID);
            bSuccess = false;
        }
        if (!pAttrBaseOffset) {
            context.Report("NULL != pAttrBaseOffset", pAttrDomainID);
            bSuccess = false;
        }
        XMLPatternNode* pElemUnitRep = parent;
        XMLPatternNode* pElementUnitType = parent ? parent->GetParent() : nullptr;
        if (!pElemUnitRep ||
            std::string(pElemUnitRep->GetName() ? pElemUnitRep->GetName() : "") != "UnitTypeRepresentation") {
            context.Report("0 == strcmp(pElemUnitRep->GetName(), \"UnitTypeRepresentation\")", pAttrDomainID);
            bSuccess = false;
        }
        if (!pElementUnitType ||
            std::string(pElementUnitType->GetName() ? pElementUnitType->GetName() : "") != "UnitType") {
            context.Report("0 == strcmp(pElementUnitType->GetName(), \"UnitType\")", pAttrDomainID);
            bSuccess = false;
        }
        UnitRepresentation* pUnitRep = nullptr;
        double scale = 0.0;
        double baseOffset = 0.0;
        if (bSuccess) {
            scale = ReadDouble(pAttrScale);
            baseOffset = ReadDouble(pAttrBaseOffset);
            // A unit without a usable scale would divide by zero in every
            // conversion into it: it is not created.
            if (!IsUsableScale(scale) || !std::isfinite(baseOffset)) {
                context.Report("scale > 0", pAttrDomainID);
                bSuccess = false;
            }
            const char* unitRepDomainID = AttributeValue(pElemUnitRep, "domainID");
            const char* unitTypeDomainID = AttributeValue(pElementUnitType, "domainID");
            UnitType* pUnitType = FindUnitType(unitTypeDomainID ? unitTypeDomainID : "");
            if (!unitRepDomainID || !*unitRepDomainID) {
                context.Report("! unitRepDomainID.empty()", pAttrDomainID);
                bSuccess = false;
            } else if (!pUnitType) {
                context.Report("NULL != pUnitType", pAttrDomainID);
                bSuccess = false;
            } else if (!(pUnitRep = pUnitType->FindUnitRepresentation(unitRepDomainID))) {
                context.Report("NULL != pUnitRep", pAttrDomainID);
                bSuccess = false;
            }
        }
        if (!bSuccess) {
            context.Report("bSuccess", "unit not created; the rest of the file is not read");
            Stop();
            break;
        }
        auto* unit = new UnitOfMeasureScalar(this, pUnitRep, "", "", pAttrDomainID, "", scale, baseOffset);
        if (!pUnitRep->AddUnitOfMeasure(unit)) {
            context.Report("unit id repeated in its representation", pAttrDomainID);
            delete unit;
            break;
        }
        if (_unitsOfMeasureDomainIdHT.count(pAttrDomainID))
            context.Report("unit id repeated; the first unit keeps it", pAttrDomainID);
        AddUnitOfMeasure(unit);
        break;
    }

    case PAT_UNIT_NAME: {
        const std::string name = pCur->GetText();
        if (name.empty())
            context.Report("name.length() > 0", "empty unit name");
        const char* pAttrUOMDomainID = AttributeValue(parent, "domainID");
        if (!pAttrUOMDomainID) {
            context.Report("NULL != pAttrUOMDomainID", "unit name without domainID");
            Stop();
            break;
        }
        const char* pAttrUOMNameLabel = AttributeValue(pCur, "label");
        const char* pAttrUOMNamePlural = AttributeValue(pCur, "plural");
        if (!pAttrUOMNameLabel)
            context.Report("NULL != pAttrUOMNameLabel", pAttrUOMDomainID);
        if (!pAttrUOMNamePlural)
            context.Report("NULL != pAttrUOMNamePlural", pAttrUOMDomainID);
        auto it = _unitsOfMeasureDomainIdHT.find(pAttrUOMDomainID);
        if (it == _unitsOfMeasureDomainIdHT.end())
            break;
        UnitOfMeasure* unit = it->second;
        unit->SetName(name);
        unit->SetLanguage(context.language);
        unit->SetLabel(pAttrUOMNameLabel ? pAttrUOMNameLabel : "");
        unit->SetPlural(pAttrUOMNamePlural ? pAttrUOMNamePlural : "");
        AddUnitOfMeasureLabel(unit);
        break;
    }

    case PAT_SYSTEM: {
        const char* pAttrDomainID = AttributeValue(pCur, "domainID");
        if (!pAttrDomainID || !*pAttrDomainID) {
            context.Report("NULL != pAttrDomainID", "UnitOfMeasureSystem without domainID");
            context.Report("bSuccess");
            Stop();
            break;
        }
        if (_unitOfMeasureSystemsDomainIdHT.count(pAttrDomainID)) {
            context.Report("bSuccess", "unit-of-measure system defined twice");
            Stop();
            break;
        }
        AddUnitOfMeasureSystem(new UnitOfMeasureSystem(this, pAttrDomainID, "", ""));
        break;
    }

    case PAT_SYSTEM_NAME: {
        const char* label = AttributeValue(pCur, "label");
        if (!label)
            break;
        const char* pAttrDomainID = AttributeValue(parent, "domainID");
        if (!pAttrDomainID) {
            context.Report("NULL != pAttrDomainID", "system name without domainID");
            break;
        }
        UnitOfMeasureSystem* pUoms = FindUnitOfMeasureSystem(pAttrDomainID);
        if (!pUoms) {
            context.Report("NULL != pUoms", pAttrDomainID);
            break;
        }
        pUoms->SetName(pCur->GetText());
        pUoms->SetLanguage(context.language);
        pUoms->SetLabel(label);
        AddUnitOfMeasureSystemLabel(pUoms);
        break;
    }

    case PAT_UNIT_OF_MEASURE_REF: {
        const char* pAttrDomainID = AttributeValue(parent, "domainID");
        const char* pAttrUOMDomainID = AttributeValue(pCur, "unitOfMeasureRef");
        UnitOfMeasureSystem* pUoms = pAttrDomainID ? FindUnitOfMeasureSystem(pAttrDomainID) : nullptr;
        UnitOfMeasure* pUOM = nullptr;
        if (pAttrUOMDomainID) {
            auto it = _unitsOfMeasureDomainIdHT.find(pAttrUOMDomainID);
            if (it != _unitsOfMeasureDomainIdHT.end())
                pUOM = it->second;
        }
        if (!pAttrDomainID)
            context.Report("NULL != pAttrDomainID", "UnitOfMeasureRef outside a system with domainID");
        else if (!pAttrUOMDomainID)
            context.Report("NULL != pAttrUOMDomainID", pAttrDomainID);
        else if (!pUoms)
            context.Report("NULL != pUoms", pAttrDomainID);
        else if (!pUOM)
            context.Report("NULL != pUOM", pAttrUOMDomainID);
        if (!pUoms || !pUOM) {
            context.Report("bSuccess", "the rest of the file is not read");
            Stop();
            break;
        }
        pUoms->AddUnitOfMeasure(pUOM);
        break;
    }

    default:
        DebugPrintf("UnitSystemManager: DESIGN ERROR - HandleUnitSystemElement() - unknown pattern %d\n",
                    static_cast<int>(patternId));
        break;
    }
}
