#include "RepresentationSystem/RepresentationManager.hpp"

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "NRVUtilities/AllocatorFactory.hpp"
#include "NRVUtilities/ScopedRoundToNearest.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"
#include "RepresentationSystem/DefinedRepresentation.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/UnitOfMeasurePreference.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "UnitSystem/CommonFunctions.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitOfMeasureSystem.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

constexpr const char* kSource = "RepresentationSystem\\RepresentationManager";
constexpr const char* kFolder = "KX3Applications";

// A fault of the file is logged with the rule it broke and the element is
// skipped, as the unit loader does: the file is read on the system manager's
// cold boot, and an assertion there would stop that thread for good.
void ReportFault(const char* expression, int line)
{
    DebugPrintf("RepresentationManager: ERROR - Load() - %s (line %d); element skipped\n", expression, line);
}
#define REP_REPORT(text) ReportFault(text, __LINE__)

std::atomic<RepresentationManager*> g_manager{nullptr};
std::atomic<bool> g_createOnce{false};
std::atomic<bool> g_destroyOnce{false};

struct PatternEntry {
    const char* path;
    std::int32_t id;
};

// The elements the loader handles, by the id their path is registered with.
enum RepresentationPattern : std::int32_t {
    PAT_SCHEMA_VERSION = 1,
    PAT_CONTENT_VERSION,
    PAT_VARIABLE,
    PAT_VARIABLE_NAME,
    PAT_VARIABLE_UNIT_TYPE,
    PAT_VARIABLE_RANGE,
    PAT_UOM_DEFAULT,
    PAT_UOM_DEFAULT_RANGE,
    PAT_UOM_PREFERENCE,
    PAT_UOM_PREFERENCE_RANGE,
    PAT_DEFINED,
    PAT_DEFINED_NAME,
    PAT_DEFINED_INSTANCE,
    PAT_DEFINED_INSTANCE_NAME,
    PAT_DEFINED_REFERENCE,
};

constexpr PatternEntry kBasePatterns[] = {
    {"RepresentationSystem/SchemaVersion", PAT_SCHEMA_VERSION},
    {"RepresentationSystem/ContentVersion", PAT_CONTENT_VERSION},
    {"RepresentationSystem/Representations/VariableRepresentation", PAT_VARIABLE},
    {"RepresentationSystem/Representations/VariableRepresentation/Name", PAT_VARIABLE_NAME},
    {"RepresentationSystem/Representations/VariableRepresentation/UnitTypeRef", PAT_VARIABLE_UNIT_TYPE},
    {"RepresentationSystem/Representations/VariableRepresentation/PresentationRange", PAT_VARIABLE_RANGE},
    {"RepresentationSystem/Representations/VariableRepresentation/UnitOfMeasureDefault", PAT_UOM_DEFAULT},
    {"RepresentationSystem/Representations/VariableRepresentation/UnitOfMeasureDefault/PresentationRange", PAT_UOM_DEFAULT_RANGE},
    {"RepresentationSystem/Representations/VariableRepresentation/UnitOfMeasurePreference", PAT_UOM_PREFERENCE},
    {"RepresentationSystem/Representations/VariableRepresentation/UnitOfMeasurePreference/PresentationRange",
     PAT_UOM_PREFERENCE_RANGE},
    {"RepresentationSystem/Representations/DefinedTypeRepresentation", PAT_DEFINED},
    {"RepresentationSystem/Representations/DefinedTypeRepresentation/Name", PAT_DEFINED_NAME},
    {"RepresentationSystem/Representations/DefinedTypeRepresentation/DefinedTypeInstance", PAT_DEFINED_INSTANCE},
    {"RepresentationSystem/Representations/DefinedTypeRepresentation/DefinedTypeInstance/Name", PAT_DEFINED_INSTANCE_NAME},
    {"RepresentationSystem/Representations/DefinedTypeRepresentation/DefinedTypeRepresentationRef", PAT_DEFINED_REFERENCE},
};

constexpr PatternEntry kTranslationPatterns[] = {
    {"RepresentationSystemTranslation/VariableRepresentationTranslation/Name", PAT_VARIABLE_NAME},
    {"RepresentationSystemTranslation/DefinedTypeRepresentationTranslation/Name", PAT_DEFINED_NAME},
    {"RepresentationSystemTranslation/DefinedTypeRepresentationTranslation/"
     "DefinedTypeInstanceRepresentationTranslation/Name",
     PAT_DEFINED_INSTANCE_NAME},
};

const char* Attribute(const XMLPatternNode* node, const char* name)
{
    if (node == nullptr)
        return nullptr;
    const XMLPatternAttribute* attribute = node->FindAttribute(name);
    return attribute != nullptr ? attribute->GetValue() : nullptr;
}

std::uint32_t TagOf(const char* text)
{
    return static_cast<std::uint32_t>(std::atoi(text));
}

double DecimalOf(const char* text)
{
    ScopedRoundToNearest nearest;
    return std::atof(text);
}

// Builds a representation or a member from an element's "domainID" and
// "domainTag"; nothing when the element is faulty.
template <typename T>
std::unique_ptr<T> NewTagged(RepresentationManager* manager, const XMLPatternNode* element,
                             const char* tagZeroText)
{
    const char* domainId = Attribute(element, "domainID");
    const char* domainTag = Attribute(element, "domainTag");
    if (domainId == nullptr || domainTag == nullptr) {
        REP_REPORT("NULL != pAttr");
        return nullptr;
    }
    const std::uint32_t tag = TagOf(domainTag);
    if (tag == 0) {
        REP_REPORT(tagZeroText);
        return nullptr;
    }
    auto made = std::make_unique<T>();
    if (made->Initialize(manager, domainId, tag) != SC_SUCCESS) {
        made.reset();
        REP_REPORT("Initialize() == SC_SUCCESS");
    }
    return made;
}

void TakeName(Representation& target, const XMLPatternNode* element, const std::string& language)
{
    target.SetName(element->GetText());
    target.SetNameLanguage(language);
    if (const char* description = Attribute(element, "description"))
        target.SetDescription(description);
}

struct AllocatorDeleter {
    void operator()(Win32Allocator* allocator) const { delete allocator; }
};

} // namespace

struct RepresentationManager::LoadContext {
    UnitSystemManager* units;
    RepresentationManager* manager;
    std::string language;
};

RepresentationManager::RepresentationManager(UnitSystemManager* units)
    : m_namespace("urn:schemas-quenby-com:Representation"), m_namespacePrefix("ns"), m_language("en"),
      m_units(units)
{
}

RepresentationManager::~RepresentationManager()
{
    for (auto& entry : m_catalogue)
        delete entry.second;
    m_catalogue.clear();
}

RepresentationManager* RepresentationManager::GetManager()
{
    RepresentationManager* manager = g_manager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return manager;
    manager = new RepresentationManager();
    manager->Load(false, "en");
    g_manager.store(manager, std::memory_order_release);
    RepresentationManager* RepManagerPtr = g_manager.load(std::memory_order_acquire);
    NRV_ASSERT(RepManagerPtr, kSource);
    return RepManagerPtr;
}

RepresentationManager* RepresentationManager::Install(RepresentationManager* manager)
{
    return g_manager.exchange(manager, std::memory_order_acq_rel);
}

// Each flag holds for one run of the program, from its cold boot to its
// shut-down: a program started again in the same process after its shut-down
// creates and destroys its manager again.
int RepresentationManagerCreate()
{
    const bool bOnce = g_createOnce.exchange(true);
    if (bOnce) {
        NRV_ASSERT(false == bOnce, kSource);
        return 0;
    }
    g_destroyOnce.store(false);
    RepresentationManager::GetManager();
    return 0;
}

int RepresentationManagerDestroy()
{
    const bool bOnce = g_destroyOnce.exchange(true);
    if (bOnce) {
        NRV_ASSERT(false == bOnce, kSource);
        return 0;
    }
    delete g_manager.exchange(nullptr, std::memory_order_acq_rel);
    g_createOnce.store(false);
    return 0;
}

UnitSystemManager* RepresentationManager::GetUnitSystemManager() const
{
    return m_units != nullptr ? m_units : UnitSystemManager::GetManager();
}

Representation* RepresentationManager::FindRepresentation(std::uint32_t domainTag) const
{
    auto it = m_catalogue.find(domainTag);
    return it == m_catalogue.end() ? nullptr : it->second;
}

Representation* RepresentationManager::FindRepresentationById(const std::string& domainId) const
{
    if (domainId.empty())
        return nullptr;
    for (const auto& entry : m_catalogue)
        if (entry.second->GetDomainId() == domainId)
            return entry.second;
    return nullptr;
}

bool RepresentationManager::AddRepresentation(Representation* representation)
{
    if (representation == nullptr)
        return false;
    return m_catalogue.emplace(representation->GetDomainTag(), representation).second;
}

std::string RepresentationManager::BaseFileName()
{
    return std::string("RepresentationSystem") + "Base" + ".xml";
}

bool RepresentationManager::TranslationFileName(const char* languageCode, std::string& name)
{
    // The code becomes part of a file name: only a plain two-letter code may.
    if (languageCode == nullptr)
        return false;
    for (int i = 0; i < 2; ++i) {
        const unsigned char c = static_cast<unsigned char>(languageCode[i]);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    }
    if (languageCode[2] != '\0')
        return false;
    name = std::string("RepresentationSystem") + "." + languageCode + ".xml";
    return true;
}

std::int32_t RepresentationManager::Load(bool translation, const char* languageCode)
{
    std::string fileName = BaseFileName();
    if (translation && !TranslationFileName(languageCode, fileName)) {
        DebugPrintf("RepresentationManager: refused language code for a translation file\n");
        return SC_PARAMETER_ERROR;
    }

    std::unique_ptr<Win32Allocator, AllocatorDeleter> allocator(AllocatorFactory::CreateAllocator(0));
    if (!allocator) {
        Win32Allocator* pAllocator = allocator.get();
        NRV_ASSERT(NULL != pAllocator, kSource);
        return SC_MALLOC_ERROR;
    }
    XMLPatternReader reader(allocator.get());

    LoadContext context{GetUnitSystemManager(), this, languageCode != nullptr ? languageCode : "en"};

    const PatternEntry* patterns = translation ? kTranslationPatterns : kBasePatterns;
    const std::size_t patternCount = translation ? std::size(kTranslationPatterns) : std::size(kBasePatterns);
    for (std::size_t i = 0; i < patternCount; ++i)
        if (reader.AddPattern(patterns[i].path, patterns[i].id, &RepresentationManager::OnPatternMatched,
                              &context, 0) != XMLPR_OK)
            NRV_ASSERT(false, kSource);

    char path[kFSMaxPath];
    int retVal =
        FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, kFolder, fileName.c_str(), path, sizeof path);
    if (0 == retVal) {
        NRV_ASSERT(0 != retVal, kSource);
        reader.Reset();
        return SC_FILE_PARAMETER_ERROR;
    }

    std::FILE* file = FSOpenFile(path, "rb");
    if (file == nullptr) {
        reader.Reset();
        if (translation)
            return SC_SUCCESS;
        // Loaded by the system manager's cold boot: a missing file must not
        // stop that thread; the program goes on without representations.
        DebugPrintf("RepresentationManager: ERROR - cannot open %s; no representations are loaded\n", path);
        return SC_FILE_OPEN_ERROR;
    }

    std::int32_t status = SC_SUCCESS;
    std::vector<char> text;
    int fseekResult = std::fseek(file, 0, SEEK_END);
    long size = fseekResult == 0 ? std::ftell(file) : -1;
    if (0 != fseekResult || size < 0) {
        NRV_ASSERT(0 == fseekResult, kSource);
        status = SC_FILE_READ_ERROR;
    } else {
        std::rewind(file);
        text.assign(static_cast<std::size_t>(size) + 1, '\0');
        if (std::fread(text.data(), 1, static_cast<std::size_t>(size), file) !=
            static_cast<std::size_t>(size))
            status = SC_FILE_READ_ERROR;
    }

    if (status == SC_SUCCESS) {
        const char* start = std::strchr(text.data(), '<');
        if (start != nullptr) {
            reader.DetectEncoding(start);
            // The display language's code page wins over the declaration.
            reader.SetCodePageGroup(XMLCodePageGroupForLanguage(context.language.c_str()));
            XMLSAXContentHandlers content{};
            XMLSAXLexicalHandlers lexical{};
            XMLSAXErrorHandlers errors{};
            XMLSetPatternReaderHandlers(content, lexical, errors);
            XMLSAXError record{};
            if (XMLSAXParse(start, std::strlen(start), &reader, &content, &lexical, &errors, &record) != 0) {
                DebugPrintf("RepresentationManager: %s stopped at line %u column %u (code %u)\n",
                            fileName.c_str(), record.line, record.column, record.code);
                status = SC_FAIL;
            }
        }
    }

    int closefileresult = std::fclose(file);
    NRV_ASSERT(0 == closefileresult, kSource);
    reader.Reset();
    return status;
}

// One matched element: the loader's context and one small handler per kind
// of element, found by its pattern id in the table below.
class RepresentationManager::ElementLoader {
public:
    ElementLoader(RepresentationManager& manager, LoadContext& context, XMLPatternNode* current, std::int32_t* abort)
        : m_manager(manager), m_context(context), m_units(context.units), m_current(current), m_abort(abort)
    {
    }

    std::int32_t Handle(std::int32_t patternId);

private:
    // The texts a faulty lookup reports: a missing tag, a zero tag, no
    // representation of the kind asked for.
    struct LookupTexts {
        const char* noTag;
        const char* zeroTag;
        const char* notFound;
    };

    // Stops the whole load (the file cannot be trusted past this element).
    std::int32_t Stop()
    {
        if (m_abort != nullptr)
            *m_abort = 1;
        return 0;
    }
    // The representation named by a node's "domainTag". False when the
    // element is done with; a missing tag or representation also stops the
    // load.
    template <typename Kind>
    bool RepresentationOf(const XMLPatternNode* node, const LookupTexts& texts, Kind*& representation);
    // For the children of a representation, named by the element's parent.
    bool VariableParent(VariableRepresentation*& representation)
    {
        return RepresentationOf(m_current->GetParent(),
                                {"NULL != pAttrVarRepDomainTag", "0 != vrDomainTag", "NULL != pVarRep"},
                                representation);
    }
    bool DefinedOf(const XMLPatternNode* node, const char* tagZeroText, DefinedRepresentation*& representation)
    {
        return RepresentationOf(node, {"NULL != pAttr", tagZeroText, "NULL != pDefRep"}, representation);
    }

    std::int32_t Version(std::int32_t patternId);
    std::int32_t NewVariable(std::int32_t patternId);
    std::int32_t VariableName(std::int32_t patternId);
    std::int32_t UnitTypeRef(std::int32_t patternId);
    std::int32_t PresentationRange(std::int32_t patternId);
    std::int32_t Preference(std::int32_t patternId);
    std::int32_t PreferenceRange(std::int32_t patternId);
    std::int32_t NewDefined(std::int32_t patternId);
    std::int32_t DefinedName(std::int32_t patternId);
    std::int32_t NewMember(std::int32_t patternId);
    std::int32_t MemberName(std::int32_t patternId);
    std::int32_t DefinedReference(std::int32_t patternId);

    using Handler = std::int32_t (ElementLoader::*)(std::int32_t patternId);
    struct Entry {
        std::int32_t patternId;
        Handler handler;
    };
    static const Entry kHandlers[];

    RepresentationManager& m_manager;
    LoadContext& m_context;
    UnitSystemManager* m_units;
    XMLPatternNode* m_current;
    std::int32_t* m_abort;
};

const RepresentationManager::ElementLoader::Entry RepresentationManager::ElementLoader::kHandlers[] = {
    {PAT_SCHEMA_VERSION, &RepresentationManager::ElementLoader::Version},
    {PAT_CONTENT_VERSION, &RepresentationManager::ElementLoader::Version},
    {PAT_VARIABLE, &RepresentationManager::ElementLoader::NewVariable},
    {PAT_VARIABLE_NAME, &RepresentationManager::ElementLoader::VariableName},
    {PAT_VARIABLE_UNIT_TYPE, &RepresentationManager::ElementLoader::UnitTypeRef},
    {PAT_VARIABLE_RANGE, &RepresentationManager::ElementLoader::PresentationRange},
    {PAT_UOM_DEFAULT, &RepresentationManager::ElementLoader::Preference},
    {PAT_UOM_PREFERENCE, &RepresentationManager::ElementLoader::Preference},
    {PAT_UOM_DEFAULT_RANGE, &RepresentationManager::ElementLoader::PreferenceRange},
    {PAT_UOM_PREFERENCE_RANGE, &RepresentationManager::ElementLoader::PreferenceRange},
    {PAT_DEFINED, &RepresentationManager::ElementLoader::NewDefined},
    {PAT_DEFINED_NAME, &RepresentationManager::ElementLoader::DefinedName},
    {PAT_DEFINED_INSTANCE, &RepresentationManager::ElementLoader::NewMember},
    {PAT_DEFINED_INSTANCE_NAME, &RepresentationManager::ElementLoader::MemberName},
    {PAT_DEFINED_REFERENCE, &RepresentationManager::ElementLoader::DefinedReference},
};

std::int32_t RepresentationManager::ElementLoader::Handle(std::int32_t patternId)
{
    for (const Entry& entry : kHandlers)
        if (entry.patternId == patternId)
            return (this->*entry.handler)(patternId);
    NRV_ASSERT(false, kSource);
    return 0;
}

template <typename Kind>
bool RepresentationManager::ElementLoader::RepresentationOf(const XMLPatternNode* node, const LookupTexts& texts,
                                                            Kind*& representation)
{
    const char* pAttr = Attribute(node, "domainTag");
    if (pAttr == nullptr) {
        REP_REPORT(texts.noTag);
        Stop();
        return false;
    }
    const std::uint32_t tag = TagOf(pAttr);
    if (tag == 0) {
        REP_REPORT(texts.zeroTag);
        return false;
    }
    representation = dynamic_cast<Kind*>(m_manager.FindRepresentation(tag));
    if (representation == nullptr) {
        REP_REPORT(texts.notFound);
        Stop();
        return false;
    }
    return true;
}

// SchemaVersion and ContentVersion: a file older than this program reads stops the load.
std::int32_t RepresentationManager::ElementLoader::Version(std::int32_t patternId)
{
    const char* major = Attribute(m_current, "major");
    const char* minor = Attribute(m_current, "minor");
    if (major == nullptr || minor == nullptr)
        REP_REPORT("NULL != pAttr");
    const std::string majorText = major != nullptr ? major : "";
    const std::string minorText = minor != nullptr ? minor : "";
    const int majorValue = std::atoi(majorText.c_str());
    const int minorValue = std::atoi(minorText.c_str());
    bool accepted = false;
    if (patternId == PAT_SCHEMA_VERSION) {
        m_manager.m_schemaMajor = majorText;
        m_manager.m_schemaMinor = minorText;
        m_manager.m_schemaVersion = majorText + "." + minorText;
        accepted = majorValue == 3 && minorValue >= 1;
    } else {
        m_manager.m_contentMajor = majorText;
        m_manager.m_contentMinor = minorText;
        m_manager.m_contentVersion = majorText + "." + minorText;
        accepted = majorValue > 4 || (majorValue == 4 && minorValue >= 131);
    }
    if (!accepted) {
        REP_REPORT(patternId == PAT_SCHEMA_VERSION ? "SchemaVersion 3.1 or later"
                                                   : "ContentVersion 4.131 or later");
        return Stop();
    }
    return 0;
}

// A VariableRepresentation; the first one with a tag stays.
std::int32_t RepresentationManager::ElementLoader::NewVariable(std::int32_t)
{
    const char* domainId = Attribute(m_current, "domainID");
    const char* domainTag = Attribute(m_current, "domainTag");
    const char* digits = Attribute(m_current, "digits");
    const char* decimals = Attribute(m_current, "decimal");
    const char* unitId = Attribute(m_current, "unitOfMeasure");
    if (domainId == nullptr || domainTag == nullptr || digits == nullptr || decimals == nullptr ||
        unitId == nullptr) {
        REP_REPORT("NULL != pAttr");
        return 0;
    }
    const std::uint32_t vrDomainTag = TagOf(domainTag);
    if (vrDomainTag == 0) {
        REP_REPORT("0 != vrDomainTag");
        return 0;
    }
    const char* separators = Attribute(m_current, "useThousandSeparators");
    const bool useSeparators = separators != nullptr && std::strcmp(separators, "true") == 0;
    UnitOfMeasure* uom = m_units->FindUnitOfMeasure(unitId);
    if (uom == nullptr) {
        REP_REPORT("NULL != uom");
        return 0;
    }
    auto* representation = new VariableRepresentation();
    if (representation->Initialize(&m_manager, domainId, vrDomainTag, useSeparators, uom,
                                   static_cast<std::int16_t>(std::atoi(digits)),
                                   static_cast<std::int16_t>(std::atoi(decimals))) != SC_SUCCESS) {
        delete representation;
        REP_REPORT("Initialize() == SC_SUCCESS");
        return 0;
    }
    // The first representation with a tag stays.
    if (!m_manager.AddRepresentation(representation))
        delete representation;
    return 0;
}

// The name of a variable representation (also from a translation file).
std::int32_t RepresentationManager::ElementLoader::VariableName(std::int32_t)
{
    const char* parentTag = Attribute(m_current->GetParent(), "domainTag");
    if (parentTag == nullptr)
        return 0;
    const std::uint32_t domainTag = TagOf(parentTag);
    if (domainTag == 0) {
        REP_REPORT("0 != domainTag");
        return 0;
    }
    auto* pVarRep = dynamic_cast<VariableRepresentation*>(m_manager.FindRepresentation(domainTag));
    if (pVarRep == nullptr) {
        REP_REPORT("NULL != pVarRep");
        return Stop();
    }
    TakeName(*pVarRep, m_current, m_context.language);
    if (const char* prefix = Attribute(m_current, "prefix"))
        pVarRep->SetPrefix(prefix);
    if (const char* postfix = Attribute(m_current, "postfix"))
        pVarRep->SetPostfix(postfix);
    if (const char* alternateLabel = Attribute(m_current, "alternateLabel"))
        pVarRep->SetAlternateLabel(alternateLabel);
    return 0;
}

std::int32_t RepresentationManager::ElementLoader::UnitTypeRef(std::int32_t)
{
    VariableRepresentation* representation = nullptr;
    if (!VariableParent(representation))
        return 0;
    const char* unitTypeId = Attribute(m_current, "unitType");
    if (unitTypeId == nullptr) {
        REP_REPORT("NULL != pAttr");
        return Stop();
    }
    UnitType* pUnitType = m_units->FindUnitType(unitTypeId);
    if (pUnitType == nullptr) {
        REP_REPORT("NULL != pUnitType");
        return Stop();
    }
    if (!representation->SetUnitType(pUnitType))
        REP_REPORT("uomDefault->GetUnitType() == pUnitType");
    return 0;
}

std::int32_t RepresentationManager::ElementLoader::PresentationRange(std::int32_t)
{
    VariableRepresentation* representation = nullptr;
    if (!VariableParent(representation))
        return 0;
    const char* minimum = Attribute(m_current, "minValue");
    const char* maximum = Attribute(m_current, "maxValue");
    if (minimum == nullptr || maximum == nullptr) {
        REP_REPORT("NULL != pAttr");
        return Stop();
    }
    (void)representation->SetPresentationRange(DecimalOf(minimum), DecimalOf(maximum));
    return 0;
}

// UnitOfMeasureDefault and UnitOfMeasurePreference of a variable representation.
std::int32_t RepresentationManager::ElementLoader::Preference(std::int32_t patternId)
{
    VariableRepresentation* representation = nullptr;
    if (!VariableParent(representation))
        return 0;
    const char* unitId = Attribute(m_current, "unitOfMeasure");
    const char* systemId = Attribute(m_current, "unitOfMeasureSystem");
    if (unitId == nullptr || systemId == nullptr) {
        REP_REPORT("NULL != pAttr");
        return Stop();
    }
    UnitOfMeasure* uomDefault = m_units->FindUnitOfMeasure(unitId);
    if (uomDefault == nullptr) {
        REP_REPORT("NULL != uomDefault");
        return Stop();
    }
    UnitOfMeasureSystem* uoms = m_units->FindUnitOfMeasureSystem(systemId);
    if (uoms == nullptr) {
        REP_REPORT("NULL != uoms");
        return 0;
    }
    if (!uomDefault->IsInUnitOfMeasureSystem(uoms)) {
        REP_REPORT("uomDefault->Contains(uoms)");
        return Stop();
    }
    auto* preference = new UnitOfMeasurePreference(representation, uomDefault, uoms);
    if (const char* digits = Attribute(m_current, "digits"))
        preference->SetDigits(static_cast<std::int16_t>(std::atoi(digits)));
    if (const char* decimals = Attribute(m_current, "decimal"))
        preference->SetDecimals(static_cast<std::int16_t>(std::atoi(decimals)));
    const char* minimum = Attribute(m_current, "minValue");
    const char* maximum = Attribute(m_current, "maxValue");
    if (minimum != nullptr && maximum != nullptr)
        preference->SetPresentationRange(DecimalOf(minimum), DecimalOf(maximum));
    const bool taken = patternId == PAT_UOM_DEFAULT ? representation->SetDefaultPreference(preference)
                                      : representation->AddPreference(preference);
    if (!taken) {
        delete preference;
        REP_REPORT(patternId == PAT_UOM_DEFAULT ? "SetDefaultPreference()" : "AddPreference()");
    }
    return 0;
}

// The presentation range of a default or of a preference.
std::int32_t RepresentationManager::ElementLoader::PreferenceRange(std::int32_t patternId)
{
    const XMLPatternNode* parent = m_current->GetParent();
    const char* pAttrUOMSDomainId = Attribute(parent, "unitOfMeasureSystem");
    if (pAttrUOMSDomainId == nullptr) {
        REP_REPORT("NULL != pAttrUOMSDomainId");
        return Stop();
    }
    const std::string uomsDomainId = pAttrUOMSDomainId;
    if (!(uomsDomainId.size() > 0)) {
        REP_REPORT("uomsDomainId.size() > 0");
        return 0;
    }
    UnitOfMeasureSystem* uoms = m_units->FindUnitOfMeasureSystem(uomsDomainId);
    if (uoms == nullptr) {
        REP_REPORT("NULL != uoms");
        return Stop();
    }
    UnitOfMeasure* uom = nullptr;
    if (patternId == PAT_UOM_PREFERENCE_RANGE) {
        const char* pAttrUOMDomainId = Attribute(parent, "unitOfMeasure");
        if (pAttrUOMDomainId == nullptr) {
            REP_REPORT("NULL != pAttrUOMDomainId");
            return Stop();
        }
        const std::string uomDomainId = pAttrUOMDomainId;
        if (!(uomDomainId.size() > 0)) {
            REP_REPORT("uomDomainId.size() > 0");
            return 0;
        }
        uom = m_units->FindUnitOfMeasure(uomDomainId);
        if (uom == nullptr) {
            REP_REPORT("NULL != uom");
            return Stop();
        }
    }
    const XMLPatternNode* pCur = m_current;
    if (pCur->GetParent() == nullptr || pCur->GetParent()->GetParent() == nullptr) {
        REP_REPORT("NULL != pCur->GetParent()->GetParent()");
        return Stop();
    }
    VariableRepresentation* pVarRep = nullptr;
    if (!RepresentationOf(pCur->GetParent()->GetParent(),
                          {"NULL != pAttrVarRepDomainTag", "0 != domainTag", "NULL != pVarRep"}, pVarRep))
        return 0;
    UnitOfMeasurePreference* preference = patternId == PAT_UOM_DEFAULT_RANGE
                                              ? pVarRep->GetDefaultPreference(uomsDomainId)
                                              : pVarRep->GetPreference(uom->GetDomainId(), uomsDomainId);
    if (preference == nullptr) {
        REP_REPORT("NULL != preference");
        return Stop();
    }
    const char* minimum = Attribute(m_current, "minValue");
    const char* maximum = Attribute(m_current, "maxValue");
    if (minimum == nullptr || maximum == nullptr) {
        REP_REPORT("NULL != pAttr");
        return Stop();
    }
    preference->SetPresentationRange(DecimalOf(minimum), DecimalOf(maximum));
    return 0;
}

std::int32_t RepresentationManager::ElementLoader::NewDefined(std::int32_t)
{
    auto representation = NewTagged<DefinedRepresentation>(&m_manager, m_current, "0 != drDomainTag");
    if (representation && m_manager.AddRepresentation(representation.get()))
        representation.release();
    return 0;
}

std::int32_t RepresentationManager::ElementLoader::DefinedName(std::int32_t)
{
    DefinedRepresentation* representation = nullptr;
    if (!DefinedOf(m_current->GetParent(), "0 != domainTag", representation))
        return 0;
    TakeName(*representation, m_current, m_context.language);
    return 0;
}

// A DefinedTypeInstance: one member of a defined representation.
std::int32_t RepresentationManager::ElementLoader::NewMember(std::int32_t)
{
    DefinedRepresentation* representation = nullptr;
    if (!DefinedOf(m_current->GetParent(), "0 != drDomainTag", representation))
        return 0;
    auto member = NewTagged<EnumerationMember>(&m_manager, m_current, "0 != enumDomainTag");
    if (member && representation->AddMember(member.get()))
        member.release();
    return 0;
}

std::int32_t RepresentationManager::ElementLoader::MemberName(std::int32_t)
{
    const XMLPatternNode* parent = m_current->GetParent();
    const char* pAttrDefTypeInstDomainTag = Attribute(parent, "domainTag");
    if (pAttrDefTypeInstDomainTag == nullptr) {
        REP_REPORT("NULL != pAttrDefTypeInstDomainTag");
        return Stop();
    }
    const std::uint32_t enumDomainTag = TagOf(pAttrDefTypeInstDomainTag);
    if (enumDomainTag == 0) {
        REP_REPORT("0 != enumDomainTag");
        return 0;
    }
    const XMLPatternNode* grandparent = parent != nullptr ? parent->GetParent() : nullptr;
    if (grandparent == nullptr)
        return Stop();
    DefinedRepresentation* pDefRep = nullptr;
    if (!RepresentationOf(grandparent, {"NULL != pAttrDefRepDomainTag", "0 != drDomainTag", "NULL != pDefRep"},
                          pDefRep))
        return 0;
    EnumerationMember* member = pDefRep->FindMember(enumDomainTag);
    if (member == nullptr) {
        REP_REPORT("NULL != member");
        return Stop();
    }
    TakeName(*member, m_current, m_context.language);
    return 0;
}

std::int32_t RepresentationManager::ElementLoader::DefinedReference(std::int32_t)
{
    DefinedRepresentation* representation = nullptr;
    if (!DefinedOf(m_current->GetParent(), "0 != domainTag", representation))
        return 0;
    const char* referenceId = Attribute(m_current, "definedTypeRepresentationID");
    if (referenceId == nullptr) {
        REP_REPORT("NULL != pAttr");
        return 0;
    }
    auto* pDefRepFromMgr = dynamic_cast<DefinedRepresentation*>(m_manager.FindRepresentationById(referenceId));
    if (pDefRepFromMgr == nullptr) {
        REP_REPORT("NULL != pDefRepFromMgr");
        return Stop();
    }
    representation->AddReference(pDefRepFromMgr);
    return 0;
}

std::int32_t RepresentationManager::OnPatternMatched(std::int32_t patternId, XMLPatternNode*,
                                                     XMLPatternNode* current, void* userData,
                                                     std::int32_t* abort)
{
    auto* pUserData = static_cast<LoadContext*>(userData);
    if (pUserData == nullptr) {
        NRV_ASSERT(pUserData != NULL, kSource);
        return -1;
    }
    UnitSystemManager* pUnitSysManager = pUserData->units;
    if (pUnitSysManager == nullptr) {
        NRV_ASSERT(pUnitSysManager != NULL, kSource);
        return -1;
    }
    RepresentationManager* repManager = pUserData->manager;
    if (repManager == nullptr) {
        NRV_ASSERT(repManager != NULL, kSource);
        return -1;
    }
    if (current == nullptr)
        return 0;
    return ElementLoader(*repManager, *pUserData, current, abort).Handle(patternId);
}
