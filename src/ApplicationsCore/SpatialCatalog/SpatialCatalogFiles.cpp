/*
 * Loads the catalog's XML files into a SpatialCatalogSystem and writes its collections back.
 * Reading lists a folder, picks a kind from each name and runs a pattern parser, whose callbacks
 * check versions, create records and pass later elements to the current record of their type.
 * Writing builds a document in memory through a begin, fill and end step, then replaces the target
 * in one safe write. The two halves share the set of damaged paths, which a parse fills and a
 * write consults before replacing anything. Parse state lives in members, so one object handles
 * one parse at a time.
 */
#include "SpatialCatalog/SpatialCatalogFiles.hpp"

#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "BDC/BDC_ClientInterface.hpp"
#include "BDC/BDC_FarmInterface.hpp"
#include "BDC/BDC_FieldInterface.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/DirectorySearcher.hpp"
#include "NRVUtilities/AllocatorFactory.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"
#include "QBXMLUtilities/XMLPatternReader.hpp"
#include "QBXMLUtilities/XMLSAXParse.hpp"
#include "SpatialCatalog/BoundarySpatialData.hpp"
#include "SpatialCatalog/FlagSessionSpatialData.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialCatalog/SpatialCatalogPatterns.hpp"
#include "SpatialCatalog/SpatialDataCollection.hpp"
#include "UnitSystem/CommonFunctions.hpp"

namespace {
constexpr char kSource[] = "ApplicationsCore\\SpatialCatalog\\SpatialCatalogFiles";

// One name serves every catalog file written in a folder, so two writes into the same folder must
// not overlap. FileKindOfName gives -1 for it, so a copy left behind by an interrupted write is
// not loaded as a catalog.
constexpr char kTempFile[] = "Temp.SpatialCatalog";
constexpr char kExtension[] = ".SpatialCatalog";

struct FileName {
    const char* name;
    std::int32_t kind;
};
// Names are compared exactly, including case. Flags files are missing here because their names
// vary; FileKindOfName knows them by their shape.
constexpr FileName kFileNames[] = {
    {"Global.SpatialCatalog", CATALOG_FILE_GLOBAL},
    // Read against the global file's version in a field folder too; a
    // field's file, written under its own version, is thus rewritten at the
    // next save.
    {"ABCurves.SpatialCatalog", CATALOG_FILE_GLOBAL},
    {"ExportOnly.SpatialCatalog", CATALOG_FILE_EXPORT_ONLY},
    {"ImportExport.SpatialCatalog", CATALOG_FILE_IMPORT_EXPORT},
};

struct KindVersion {
    std::int32_t kind;
    std::int32_t major;
    std::int32_t minor;
};
// The global entry must stay first, because VersionOf falls back to element 0. A change of major
// makes existing files of that kind refused on load, while a change of minor only marks them as
// differing.
constexpr KindVersion kVersions[] = {
    {CATALOG_FILE_GLOBAL, 1, 2},   {CATALOG_FILE_IMPORT_EXPORT, 1, 6},   {CATALOG_FILE_FLAGS, 1, 1},
    {CATALOG_FILE_EXPORT_ONLY, 1, 3}, {CATALOG_FILE_FIELD_AB_CURVES, 1, 4},
};

// A kind without an entry gets the global version, 1.2, so the returned reference is valid for any
// input.
const KindVersion& VersionOf(std::int32_t kind)
{
    for (const KindVersion& version : kVersions)
        if (version.kind == kind)
            return version;
    return kVersions[0];
}

struct Attribute {
    const char* name;
    const char* value;
};
constexpr char kBasicTypes[] = "urn:schemas-quenby-com:BasicTypes";
constexpr char kBase[] = "urn:schemas-quenby-com:NRV:SpatialCatalog:Base";
constexpr char kRepresentation[] = "urn:schemas-quenby-com:Representation";
constexpr char kSetup[] = "urn:schemas-quenby-com:NRV:Setup";
constexpr char kSpatial[] = "urn:schemas-quenby-com:SpatialTypes";
constexpr char kUnits[] = "urn:schemas-quenby-com:UnitSystem";
constexpr char kFieldNamespace[] = "urn:schemas-quenby-com:NRV:SpatialCatalog:FieldImportExport";

constexpr Attribute kGlobalNamespaces[] = {
    {"xmlns", "urn:schemas-quenby-com:NRV:SpatialCatalog"},
    {"xmlns:bt", kBasicTypes},
    {"xmlns:nrvscbase", kBase},
    {"xmlns:rep", kRepresentation},
    {"xmlns:spatial", kSpatial},
    {"xmlns:unit", kUnits},
};
constexpr Attribute kFieldNamespaces[] = {
    {"xmlns", kFieldNamespace}, {"xmlns:bt", kBasicTypes},   {"xmlns:nrvscbase", kBase}, {"xmlns:nrvsetup", kSetup},
    {"xmlns:rep", kRepresentation}, {"xmlns:spatial", kSpatial}, {"xmlns:unit", kUnits},
};
constexpr Attribute kFlagsNamespaces[] = {
    {"xmlns", "urn:schemas-quenby-com:NRV:SpatialCatalog:FieldFlags"},
    {"xmlns:Representation", kRepresentation},
    {"xmlns:bt", kBasicTypes},
    {"xmlns:nrvscbase", kBase},
    {"xmlns:nrvsetup", kSetup},
    {"xmlns:spatial", kSpatial},
    {"xmlns:unit", kUnits},
};

// Writes the pairs in table order; stops at the first that fails.
template <std::size_t N>
bool WriteAttributeTable(QBXMLWRTRElement& element, const Attribute (&table)[N])
{
    for (const Attribute& attribute : table)
        if (element.AddAttribute(attribute.name, attribute.value) != 0)
            return false;
    return true;
}

// The import/export, export-only and field AB curve kinds share the default table. A new kind also
// lands there unless it gets its own case.
bool WriteNamespaces(QBXMLWRTRElement& root, std::int32_t kind)
{
    switch (kind) {
    case CATALOG_FILE_GLOBAL: return WriteAttributeTable(root, kGlobalNamespaces);
    case CATALOG_FILE_FLAGS: return WriteAttributeTable(root, kFlagsNamespaces);
    default: return WriteAttributeTable(root, kFieldNamespaces);
    }
}

// Nothing is written when the child cannot be added. The element is closed here so that the caller
// can go on to add the next sibling to the same parent.
void AddVersionElement(QBXMLWRTRElement& parent, const char* name, std::int32_t major, std::int32_t minor)
{
    QBXMLWRTRElement version;
    if (parent.AddChildElement(name, &version) != 0)
        return;
    version.AddIntAttribute("major", major);
    version.AddIntAttribute("minor", minor);
    version.Close();
}

// An integer attribute by the leading-digits rule; false when absent.
bool IntAttribute(const XMLPatternNode* element, const char* name, std::int32_t& value)
{
    // A null element counts as an absent attribute. In both cases value is left untouched, so
    // callers set it beforehand.
    const XMLPatternAttribute* attribute = element != nullptr ? element->FindAttribute(name) : nullptr;
    if (attribute == nullptr)
        return false;
    value = static_cast<std::int32_t>(UIntFromText(attribute->GetValue()));
    return true;
}

// A plain function that the C-style reader can call; userData is the SpatialCatalogFiles object
// that ParseCatalogFile registers with each pattern. The return value is 0 in every case, so a
// refusal reaches the reader through abort alone.
std::int32_t PatternMatched(std::int32_t row, XMLPatternNode* /*root*/, XMLPatternNode* current, void* userData,
                            std::int32_t* abort)
{
    if (userData == nullptr) {
        AssertionFailed("pUserData != NULL", kSource, __LINE__);
        return 0;
    }
    static_cast<SpatialCatalogFiles*>(userData)->HandlePatternMatched(row, current, abort);
    return 0;
}

// Guards g_writeHook, which all SpatialCatalogFiles objects share.
std::mutex g_hookLock;
FSSafeWriteHook g_writeHook;

// Returns a copy, so the lock is released before the hook runs, and a hook that calls
// SetWriteFaultHook does not deadlock.
FSSafeWriteHook CurrentHook()
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    return g_writeHook;
}

// The opened flag separates a file that cannot be opened from one that opens but fails to read;
// only the second is remembered as damaged. An empty file succeeds with empty text. After a
// failure text may hold partial or zeroed content and must not be used.
bool ReadWholeFile(const std::string& path, std::string& text, bool& opened)
{
    std::FILE* file = FSOpenFile(path.c_str(), "rb");
    opened = file != nullptr;
    if (file == nullptr)
        return false;
    bool read = false;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long length = std::ftell(file);
        // ftell reports failure as -1, which must be caught before the cast to size_t turns it
        // into a huge length.
        if (length >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
            text.assign(static_cast<std::size_t>(length), '\0');
            read = std::fread(text.data(), 1, text.size(), file) == text.size() && std::ferror(file) == 0;
        }
    }
    std::fclose(file);
    return read;
}

}  // namespace

void SpatialCatalogFiles::SetWriteFaultHook(FSSafeWriteHook hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_writeHook = std::move(hook);
}

std::int32_t SpatialCatalogFiles::FileKindOfName(const std::string& name)
{
    // Known names are tried first; only then is the flags pattern tested.
    for (const FileName& known : kFileNames)
        if (name == known.name)
            return known.kind;
    // A flags file is named after its flag type: 36 characters of id text
    // with the dashes in their places, then the extension.
    if (name.size() == 36 + std::strlen(kExtension) && name.compare(36, std::string::npos, kExtension) == 0 &&
        name[8] == '-' && name[13] == '-' && name[18] == '-' && name[23] == '-')
        return CATALOG_FILE_FLAGS;
    return -1;
}

// --- Reading ---------------------------------------------------------------

void SpatialCatalogFiles::ReadFieldFiles(SpatialCatalogSystem& catalog, const BDC_ERID& fieldId,
                                         const std::string& folder)
{
    BDC_SetupRoot* root = catalog.GetSetupRoot();
    if (root == nullptr)
        return;
    // Held until the method returns, so the setup data stays locked through the version check and
    // all the parsing that follows.
    BDC_SetupRootLock held(root);
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    root->GetAppsDataVersion(major, minor);
    // Setup data of a newer program may name what this one cannot keep.
    if (major > 5 || (major == 5 && minor > 0))
        return;
    // Must be set before the first parse: CreateRecord files each record under this id, and
    // RefuseFile logs it.
    catalog.loadField = fieldId;
    std::list<std::string> names;
    DirectorySearcher searcher(true, 0);
    // The search takes the folder without its trailing backslash, while the untouched folder is
    // still needed below to build the full paths.
    std::string searched = folder;
    if (!searched.empty() && searched.back() == '\\')
        searched.pop_back();
    if (!searcher.ListEntries(searched.c_str(), names, "*.*"))
        return;
    // The set gives CreateRecord a quick lookup for layer files. It is taken once, before any file
    // is parsed, and every parse works on its own copy.
    const std::set<std::string> listing(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::int32_t kind = FileKindOfName(name);
        if (kind >= 0)
            ParseCatalogFile(catalog, folder + name, kind, listing);
    }
}

std::int32_t SpatialCatalogFiles::ParseCatalogFile(SpatialCatalogSystem& catalog, const std::string& path,
                                                   std::int32_t fileKind, const std::set<std::string>& listing)
{
    // The whole file is held in memory, and document below points into this string, so text must
    // stay unchanged until the parse and the length check are done.
    std::string text;
    bool opened = false;
    if (!ReadWholeFile(path, text, opened)) {
        // A file that never opened is not marked, as there are no contents known to be at risk.
        // One that opened but failed to read is marked, so a later write sets it aside first.
        if (opened)
            m_damaged.insert(path);
        return -1;
    }
    // Parsing starts at the first '<', which skips a byte order mark or any other leading bytes.
    const std::size_t start = text.find('<');
    if (start == std::string::npos) {
        // An empty file holds nothing a write could lose.
        if (!text.empty())
            m_damaged.insert(path);
        return -1;
    }

    std::unique_ptr<Win32Allocator> allocator(AllocatorFactory::CreateAllocator(0));
    if (allocator == nullptr) {
        AssertionFailed("NULL != pAllocator", kSource, __LINE__);
        return -1;
    }
    // Declared after the allocator it uses, so it is destroyed before it.
    XMLPatternReader reader(allocator.get());
    // The row number registered here comes back in HandlePatternMatched, which uses it as an index
    // into the same table. Each entry's row must therefore equal its position in
    // SpatialCatalogPatterns.
    for (const SpatialCatalogPattern& pattern : SpatialCatalogPatterns)
        if (reader.AddPattern(pattern.path, pattern.row, &PatternMatched, this, 0) != 0)
            AssertionFailed("false", kSource, __LINE__);

    // All parse state is reset before the parser starts, since callbacks run inside XMLSAXParse
    // and rely on it. A version or current record left from the previous file would otherwise leak
    // into this one.
    m_catalog = &catalog;
    m_fileKind = fileKind;
    m_listing = listing;
    m_current.fill(nullptr);
    m_filed.clear();
    m_versionDiffers = false;
    m_haveSchemaVersion = false;
    m_schemaMajor = 0;
    m_schemaMinor = 0;
    m_refused = false;

    const char* document = text.c_str() + start;
    reader.DetectEncoding(document);
    reader.SetCodePageGroup(static_cast<std::int32_t>(catalog.codePageGroup));
    XMLSAXContentHandlers content{};
    XMLSAXLexicalHandlers lexical{};
    XMLSAXErrorHandlers errors{};
    XMLSetLocalNamePatternReaderHandlers(content, lexical, errors);
    XMLSAXError error{};
    const std::int32_t parsed =
        XMLSAXParse(document, std::strlen(document), &reader, &content, &lexical, &errors, &error);
    reader.Reset();
    // Has to run while m_catalog is still set, and before the damage decision, which needs the
    // number of dropped records.
    const std::size_t dropped = CompleteFiledRecords(path);
    // A file cut short, malformed or refused keeps what this program could
    // not read, and one that lost records keeps them; the next write must
    // not drop them unseen.
    const bool complete =
        parsed == 0 && !m_refused && dropped == 0 && std::strlen(document) == text.size() - start;
    // A clean read also lifts a mark left by an earlier load of the same path.
    if (complete)
        m_damaged.erase(path);
    else
        m_damaged.insert(path);

    // The catalog owns the filed records and may delete them later, so these raw pointers must not
    // outlive the parse.
    m_current.fill(nullptr);
    m_haveSchemaVersion = false;
    m_versionDiffers = false;
    m_listing.clear();
    m_catalog = nullptr;
    return 0;
}

// The what text is a format that must take one integer and four hex words, in the order passed
// here. The reason is also passed as the format, so it must hold no conversion. Records filed
// before the refusal stay in the catalog and still go through CompleteFiledRecords.
void SpatialCatalogFiles::RefuseFile(const char* what, const char* reason, std::int32_t* stop)
{
    const BDC_ERID& field = m_catalog->loadField;
    DebugHistoryLog(SpatialCatalogHistory(), what, m_fileKind, field.GetWord(0), field.GetWord(1), field.GetWord(2),
                    field.GetWord(3));
    DebugHistoryLog(SpatialCatalogHistory(), reason);
    m_refused = true;
    if (stop != nullptr)
        *stop = 1;
}

// Rows 0 to 2 check versions, row 3 is accepted without action, and the other rows carry item
// data. A row marked as creating starts a new record; any other item row adds to the current
// record of its type.
void SpatialCatalogFiles::HandlePatternMatched(std::int32_t row, const XMLPatternNode* element, std::int32_t* stop)
{
    if (m_catalog == nullptr) {
        AssertionFailed("nSpatialCatalogSystem != NULL", kSource, __LINE__);
        return;
    }
    if (row < 0 || row >= static_cast<std::int32_t>(SpatialCatalogPatterns.size())) {
        AssertionFailed("false", kSource, __LINE__);
        DebugHistoryLog(SpatialCatalogHistory(), "SpatialCatalogSystem::HandlePatternMatched : Found unhandled Case: %d",
                        row);
        return;
    }
    const SpatialCatalogPattern& pattern = SpatialCatalogPatterns[static_cast<std::size_t>(row)];
    std::int32_t major = 0;
    std::int32_t minor = 0;
    switch (row) {
    case 0: {
        const KindVersion& expected = VersionOf(m_fileKind);
        const bool haveMajor = IntAttribute(element, "major", major);
        const bool haveMinor = IntAttribute(element, "minor", minor);
        // The version is stored only when both numbers are present, as CreateRecord may pass them
        // on to build a boundary file. It has to be read before the items, because each record is
        // created with the m_versionDiffers value of that moment.
        if (haveMajor && haveMinor) {
            m_haveSchemaVersion = true;
            m_schemaMajor = major;
            m_schemaMinor = minor;
            m_versionDiffers = major != expected.major || minor != expected.minor;
        }
        // Only the major decides on refusal. A field's ABCurves file written as 1.4 is checked
        // against the global 1.2: the majors agree, so it is read, but m_versionDiffers becomes
        // true.
        if (!haveMajor || !haveMinor || major != expected.major)
            RefuseFile("Schema: ignoring file type %d in field %08x-%08x-%08x-%08x\n",
                       "SpatialCatalogSystem::HandlePatternMatched : Invalid schema version\n", stop);
        return;
    }
    case 1:
        // Only the major is compared; a differing minor is accepted and not recorded.
        if (!IntAttribute(element, "major", major) || major != m_catalog->unitVersionMajor)
            RefuseFile("UOM: ignoring file type %d in field %08x-%08x-%08x-%08x\n",
                       "SpatialCatalogSystem::HandlePatternMatched : Invalid Unit of Measure Version\n", stop);
        return;
    case 2:
        if (!IntAttribute(element, "major", major) || major != m_catalog->representationVersionMajor)
            RefuseFile("Rep: ignoring file type %d in field %08x-%08x-%08x-%08x\n",
                       "SpatialCatalogSystem::HandlePatternMatched : Invalid Representation System Version\n", stop);
        return;
    case 3: return;
    default: break;
    }
    // The bounds check protects m_current and the per-type tables, which are indexed by item type.
    // The check for a null reader also covers CreateRecord, which calls it without testing again.
    if (pattern.itemType < 0 || pattern.itemType >= TypeCount || pattern.read == nullptr)
        return;
    const auto itemType = static_cast<std::uint8_t>(pattern.itemType);
    if (pattern.creates) {
        CreateRecord(itemType, row, element);
        return;
    }
    // Null when the latest record of this type was dropped or none was created; its elements are
    // then skipped.
    if (SpatialData* current = m_current[itemType])
        pattern.read(*current, element);
}

// Builds a record from its opening element, checks its layer files and hands it to the catalog.
// Only a record the catalog accepts becomes current and is listed for completion.
void SpatialCatalogFiles::CreateRecord(std::uint8_t itemType, std::int32_t row, const XMLPatternNode* element)
{
    // Cleared first, so that if this record is dropped, its child elements do not overwrite values
    // in the previous record of the same type.
    m_current[itemType] = nullptr;
    std::unique_ptr<SpatialData> record = CreateSpatialData(itemType, m_versionDiffers ? 1 : 0);
    if (!record)
        return;
    SpatialCatalogPatterns[static_cast<std::size_t>(row)].read(*record, element);
    // Set after the read, so the field being loaded wins over anything the element supplied.
    record->fieldId = m_catalog->loadField;

    // Bit n of the mask stands for LayerFileExtensions[n]. A mask of 3 demands the files with
    // extensions 0 and 1, while a mask of 0 means no layer files, so neither the name nor the
    // listing matters.
    const std::uint8_t mask = LayerFilesMask[itemType].mask;
    if (mask != 0 && !IsLayerFileStem(record->fileName)) {
        // A name that is not a bare stem would reach outside the field's
        // folder when its layer files are opened or deleted.
        const BDC_ERID& erid = record->erid;
        DebugHistoryLog(SpatialCatalogHistory(),
                        "SpatialCatalogSystem::HandlePatternMatched : ERROR - %s %08x-%08x-%08x-%08x dropped: its "
                        "layer file name is no bare name\n",
                        SpatialItemTypeNames[itemType].name, erid.GetWord(0), erid.GetWord(1), erid.GetWord(2),
                        erid.GetWord(3));
        return;
    }
    auto filesPresent = [&] {
        for (std::size_t bit = 0; bit < LayerFileExtensions.size(); ++bit)
            if ((mask & (1u << bit)) != 0 && m_listing.count(record->fileName + LayerFileExtensions[bit]) == 0)
                return false;
        return true;
    };
    bool present = filesPresent();
    // A boundary lacking a layer file gets a chance to have it created, which needs the file's
    // schema version. On success the name with extension 1 joins this parse's listing and all
    // required files are checked again, so another missing one still drops the record.
    if (!present && itemType == ITEM_TYPE_BOUNDARY && m_haveSchemaVersion &&
        static_cast<BoundarySpatialData&>(*record).CreateBoundaryDataFile(m_catalog->GetCatalogRoot(), m_schemaMajor,
                                                                          m_schemaMinor)) {
        m_listing.insert(record->fileName + LayerFileExtensions[1]);
        present = filesPresent();
    }
    if (!present)
        return;
    // The raw pointer is taken before the call because the catalog may take the record out of the
    // unique_ptr. It is used only after a result of 1; otherwise m_current stays null.
    SpatialData* filed = record.get();
    if (m_catalog->GeneralAddData(m_catalog->loadField, record, itemType) == 1) {
        m_current[itemType] = filed;
        m_filed.emplace_back(itemType, filed->erid);
    }
}

// Looks each record up again by id rather than keeping pointers, so an entry whose record is
// already gone is skipped and not counted. Only records filed by this parse are visited, not
// others in the same collections.
std::size_t SpatialCatalogFiles::CompleteFiledRecords(const std::string& path)
{
    std::size_t dropped = 0;
    std::uint32_t droppedTypes = 0;
    for (const auto& [type, erid] : m_filed) {
        SpatialDataCollection* collection = nullptr;
        if (m_catalog->FindCollection(m_catalog->loadField, type, collection) != SC_SUCCESS)
            continue;
        SpatialData* record = collection->FindData(erid);
        if (record == nullptr || record->CompleteValues())
            continue;
        // Its layer files stay: the set-aside file still names them.
        collection->RemoveData(erid);
        ++dropped;
        // One bit per item type, so a type is named once however many of its records were dropped.
        // Drops of types 0 and 2 give 5, and the loop below lists both names separated by a comma.
        droppedTypes |= 1u << type;
    }
    m_filed.clear();
    if (dropped == 0)
        return 0;
    std::string kinds;
    for (std::uint8_t type = 0; type < TypeCount; ++type)
        if ((droppedTypes & (1u << type)) != 0)
            kinds += std::string(kinds.empty() ? "" : ", ") + SpatialItemTypeNames[type].name;
    DebugHistoryLog(SpatialCatalogHistory(),
                    "SpatialCatalogSystem::ParseCatalogFile : ERROR - %u item(s) dropped, values without a default\n",
                    static_cast<unsigned>(dropped));
    DebugPrintf("SpatialCatalogSystem::ParseCatalogFile : ERROR - %s: %u item(s) (%s) dropped: a value is missing "
                "and its default cannot be had; the file is kept under a .bad- name when it is next written\n",
                path.c_str(), static_cast<unsigned>(dropped), kinds.c_str());
    return dropped;
}

// --- Writing ---------------------------------------------------------------

bool SpatialCatalogFiles::WriteFile(SpatialCatalogSystem& catalog, SpatialCatalogFile file, const BDC_ERID& fieldId)
{
    switch (file) {
    case SpatialCatalogFile::Global:
        return WriteCatalogFile(catalog, CATALOG_FILE_GLOBAL, BDC_ERID(), "Global.SpatialCatalog",
                                {ITEM_TYPE_AB_LINE, ITEM_TYPE_CURVE_TRACK, ITEM_TYPE_CIRCLE_TRACK}, nullptr);
    case SpatialCatalogFile::ImportExport:
        return WriteCatalogFile(catalog, CATALOG_FILE_IMPORT_EXPORT, fieldId, "ImportExport.SpatialCatalog",
                                {ITEM_TYPE_AB_LINE, ITEM_TYPE_CURVE_TRACK, ITEM_TYPE_HEADLAND, ITEM_TYPE_BOUNDARY,
                                 ITEM_TYPE_CIRCLE_TRACK},
                                nullptr);
    case SpatialCatalogFile::ABCurves:
        return WriteCatalogFile(catalog,
                                fieldId.IsUndefined() ? CATALOG_FILE_GLOBAL : CATALOG_FILE_FIELD_AB_CURVES, fieldId,
                                "ABCurves.SpatialCatalog", {ITEM_TYPE_AB_CURVE}, nullptr);
    case SpatialCatalogFile::Flags: return WriteFlagsFiles(catalog, fieldId);
    }
    return false;
}

bool SpatialCatalogFiles::WriteFlagsFiles(SpatialCatalogSystem& catalog, const BDC_ERID& fieldId)
{
    SpatialDataCollection* collection = nullptr;
    // A field without a flag session collection has nothing to write, which counts as success.
    if (catalog.FindCollection(fieldId, ITEM_TYPE_FLAG_SESSION, collection) != SC_SUCCESS)
        return true;
    // One file per flag type; the map's byte-wise order gives the order of
    // the files.
    std::map<BDC_ERID, int> flagTypes;
    for (const auto& [erid, record] : collection->SpatialDataMap)
        flagTypes[static_cast<const FlagSessionSpatialData&>(*record).flagTypeRef] = 0;
    bool written = true;
    for (const auto& [flagType, unused] : flagTypes) {
        const std::string name = ERIDToText(flagType, false) + kExtension;
        // The call stands before "&& written" so that it runs even after an earlier failure. If
        // the first of three files fails, the other two are still written and the result is false.
        written = WriteCatalogFile(catalog, CATALOG_FILE_FLAGS, fieldId, name, {ITEM_TYPE_FLAG_SESSION}, &flagType) &&
                  written;
    }
    return written;
}

// When flagType is given, types must hold only the flag session type, because every record is then
// cast to FlagSessionSpatialData.
bool SpatialCatalogFiles::WriteCatalogFile(SpatialCatalogSystem& catalog, std::int32_t kind, const BDC_ERID& fieldId,
                                           const std::string& fileName,
                                           const std::initializer_list<std::uint8_t>& types, const BDC_ERID* flagType)
{
    // The flag type goes in before BeginCatalogFile, which adds the client, farm and field,
    // serializes the setup data with the list and clears it again.
    m_inclusionList.Clear();
    if (flagType != nullptr)
        m_inclusionList.Add(*flagType);
    QBXMLWriter writer;
    QBXMLWRTRElement root;
    QBXMLWRTRElement items;
    // On failure the document is ended and nothing reaches the disk, so the existing file stays as
    // it was.
    if (!BeginCatalogFile(catalog, kind, fieldId, writer, root, items)) {
        writer.EndDoc();
        return false;
    }
    for (const std::uint8_t type : types) {
        SpatialDataCollection* collection = nullptr;
        // A type without a collection is skipped; the file is still written, if need be with an
        // empty SpatialItems element.
        if (catalog.FindCollection(fieldId, type, collection) != SC_SUCCESS)
            continue;
        for (const auto& [erid, record] : collection->SpatialDataMap) {
            if (flagType != nullptr &&
                static_cast<const FlagSessionSpatialData&>(*record).flagTypeRef != *flagType)
                continue;
            record->WriteXML(&items);
        }
    }
    return EndCatalogFile(catalog.FieldFolder(fieldId), fileName, writer, root, items);
}

// Leaves root and items open on success, so the caller can add records; EndCatalogFile closes
// them.
bool SpatialCatalogFiles::BeginCatalogFile(SpatialCatalogSystem& catalog, std::int32_t kind, const BDC_ERID& fieldId,
                                           QBXMLWriter& writer, QBXMLWRTRElement& root, QBXMLWRTRElement& items)
{
    // A field that holds only items without layer files (AB lines) has no
    // folder yet.
    const std::string folder = catalog.FieldFolder(fieldId);
    // FieldFolder ends in a separator, which is cut off for the directory call.
    if (!fieldId.IsUndefined())
        FSCreateDirectory(folder.substr(0, folder.size() - 1).c_str(), false);
    if (writer.BeginMemoryDoc() != QBXMLWRTR_OK ||
        writer.WriteDeclaration("1.0", XMLEncodingName(static_cast<std::int32_t>(catalog.codePageGroup))) !=
            QBXMLWRTR_OK ||
        writer.CreateRootElement("SpatialCatalog", &root) != QBXMLWRTR_OK)
        return false;
    WriteNamespaces(root, kind);
    WriteFileInfo(catalog, root, kind);
    BDC_SetupRoot* setupRoot = catalog.GetSetupRoot();
    // Files of the global kind belong to no field, so they carry neither setup data nor the field
    // reference below.
    if (kind != CATALOG_FILE_GLOBAL && setupRoot != nullptr) {
        AddFieldToInclusionList(catalog, fieldId);
        QBXMLWRTRElement setup;
        if (root.AddChildElement("Setup", &setup) == 0) {
            // Taken only after AddFieldToInclusionList has released its own hold, and kept just
            // for the serialization.
            BDC_SetupRootLock held(setupRoot);
            setupRoot->SerializeToXML(&setup, &m_inclusionList, true);
            setup.Close();
        }
        m_inclusionList.Clear();
    }
    if (root.AddChildElement("SpatialItems", &items) != 0)
        return false;
    if (kind != CATALOG_FILE_GLOBAL)
        items.AddAttribute("eridFieldRef", ERIDToText(fieldId, true).c_str());
    return true;
}

// Writes the versions that a later load checks. The content version comes from the same table the
// reader uses, so an ImportExport file written as 1.6 reads back without a difference.
void SpatialCatalogFiles::WriteFileInfo(SpatialCatalogSystem& catalog, QBXMLWRTRElement& root, std::int32_t kind)
{
    QBXMLWRTRElement schema;
    if (root.AddChildElement("FileSchemaVersion", &schema) == 0) {
        schema.AddAttribute("nonProductionCode", catalog.nonProductionCode.c_str());
        const KindVersion& expected = VersionOf(kind);
        AddVersionElement(schema, "bt:FileSchemaContentVersion", expected.major, expected.minor);
        AddVersionElement(schema, "bt:UnitOfMeasureVersion", catalog.unitVersionMajor, catalog.unitVersionMinor);
        AddVersionElement(schema, "bt:RepresentationSystemVersion", catalog.representationVersionMajor,
                          catalog.representationVersionMinor);
        schema.Close();
    }
    QBXMLWRTRElement source;
    if (root.AddChildElement("SourceApp", &source) == 0) {
        // The table borrows the catalog's own strings, which outlive the loop. The ids below are
        // converted inside each call, because their text is a temporary that lasts only until that
        // call ends.
        const Attribute attributes[] = {
            {"major", catalog.sourceMajor.c_str()},
            {"minor", catalog.sourceMinor.c_str()},
            {"build", catalog.sourceBuild.c_str()},
            {"revision", catalog.sourceRevision.c_str()},
            {"nameSourceApp", catalog.nameSourceApp.c_str()},
        };
        for (const Attribute& attribute : attributes)
            source.AddAttribute(attribute.name, attribute.value);
        source.AddAttribute("uuidSourceApp", ERIDToText(catalog.sourceApplicationId, true).c_str());
        source.AddAttribute("uuidSourceAppNode", ERIDToText(catalog.nodeId, true).c_str());
        source.AddAttribute("uuidSession", ERIDToText(catalog.sessionId, true).c_str());
        source.Close();
    }
}

// Adds the client, farm and field together or not at all: if one link in the chain is missing, the
// list keeps only what it held before, such as the flag type.
void SpatialCatalogFiles::AddFieldToInclusionList(SpatialCatalogSystem& catalog, const BDC_ERID& fieldId)
{
    BDC_SetupRoot* root = catalog.GetSetupRoot();
    if (root == nullptr)
        return;
    // Held until the end, since the three interface pointers are used right through the loop.
    BDC_SetupRootLock held(root);
    BDC_FieldInterface* field = nullptr;
    BDC_FarmInterface* farm = nullptr;
    BDC_ClientInterface* client = nullptr;
    if (root->GetField(fieldId, field) != BDC_SUCCESS || field == nullptr || field->GetFarm(farm) != BDC_SUCCESS ||
        farm == nullptr || farm->GetClient(client) != BDC_SUCCESS || client == nullptr)
        return;
    // The casts give the three pointers one common type, which the braced list needs.
    for (const BDC_EntityReplicationType* entity :
         {static_cast<const BDC_EntityReplicationType*>(client), static_cast<const BDC_EntityReplicationType*>(farm),
          static_cast<const BDC_EntityReplicationType*>(field)}) {
        BDC_ERID erid;
        entity->GetERID(erid);
        m_inclusionList.Add(erid);
    }
}

bool SpatialCatalogFiles::EndCatalogFile(const std::string& folder, const std::string& fileName, QBXMLWriter& writer,
                                         QBXMLWRTRElement& root, QBXMLWRTRElement& items)
{
    // Children are closed before their parent, and the document is ended before its bytes are
    // used. A failure here returns before the file on disk is touched.
    items.Close();
    root.Close();
    writer.CloseRootElement(&root);
    if (writer.EndDoc() != QBXMLWRTR_OK)
        return false;
    const std::string path = folder + fileName;
    // Matches only if the path is spelled exactly as it was when parsed, so the folder given to
    // ReadFieldFiles must equal what FieldFolder returns for that field.
    if (m_damaged.count(path) != 0) {
        const std::string kept = FSSetAsideDamagedFile(path.c_str());
        // An empty result has two meanings. If the file is still there, setting it aside failed
        // and the write is given up to keep its contents; if it is gone, there is nothing to keep
        // and the write goes on.
        if (kept.empty() && FSPathExists(path.c_str())) {
            DebugHistoryLog(SpatialCatalogHistory(),
                            "SpatialCatalogSystem : ERROR - a damaged catalog file could not be set aside; it is "
                            "not replaced\n");
            DebugPrintf("SpatialCatalogSystem : ERROR - could not set aside %s; not replaced\n", path.c_str());
            return false;
        }
        // Cleared once the old contents are out of the way, so the file is set aside and reported
        // once even if the write below fails and is tried again.
        m_damaged.erase(path);
        if (!kept.empty()) {
            DebugHistoryLog(SpatialCatalogHistory(),
                            "SpatialCatalogSystem : ERROR - a catalog file could not be read to its end; it is kept "
                            "under a .bad- name and written anew\n");
            DebugPrintf("SpatialCatalogSystem : ERROR - %s could not be read to its end; kept as %s\n", path.c_str(),
                        kept.substr(folder.size()).c_str());
        }
    }
    // The temporary file lies in the target's own folder, so putting it in place is a rename
    // within one volume and not a copy.
    const std::string temporary = folder + kTempFile;
    const std::string& bytes = writer.Bytes();
    if (FSWriteFileSafely(path.c_str(), temporary.c_str(), bytes.data(), bytes.size(), CurrentHook()) !=
        FSSafeWriteResult::Written) {
        DebugHistoryLog(SpatialCatalogHistory(), "SpatialCatalogSystem : Renaming TempFile -> WorkingFile failed\n");
        return false;
    }
    return true;
}
