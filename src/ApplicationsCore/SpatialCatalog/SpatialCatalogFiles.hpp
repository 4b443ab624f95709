#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "FileSystem/FSFiles.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"

class QBXMLWRTRElement;
class QBXMLWriter;
class SpatialData;
class XMLPatternNode;

// Kinds of catalog file: each has its expected content version and its
// namespaces. Kind 3 is only ever read.
enum SpatialCatalogFileKind : std::int32_t {
    CATALOG_FILE_GLOBAL = 0,
    CATALOG_FILE_IMPORT_EXPORT = 1,
    CATALOG_FILE_FLAGS = 2,
    CATALOG_FILE_EXPORT_ONLY = 3,
    CATALOG_FILE_FIELD_AB_CURVES = 6,
};

// The catalog's XML files on the applications medium: the global files in
// the catalog root, and per field a folder named after the field holding
// its ImportExport, ABCurves and flags files. A file is written whole into
// memory and put in place in one safe write, so a power loss leaves the old
// or the new file. A file that could not be read to its end (cut, malformed,
// or of a version this program refuses) is remembered: before a writer
// replaces it, it is set aside under a ".bad-" name and reported once.
class SpatialCatalogFiles final : public SpatialCatalogFileStore {
public:
    void ReadFieldFiles(SpatialCatalogSystem& catalog, const BDC_ERID& fieldId, const std::string& folder) override;
    bool WriteFile(SpatialCatalogSystem& catalog, SpatialCatalogFile file, const BDC_ERID& fieldId) override;

    // Reads one catalog file into the catalog under its load field; the
    // listing holds the names of the file's folder. 0 when the file was
    // read (also when its content was refused or broke off), -1 when it
    // could not be read at all.
    std::int32_t ParseCatalogFile(SpatialCatalogSystem& catalog, const std::string& path, std::int32_t fileKind,
                                  const std::set<std::string>& listing);
    // The reader's callback for every recognised element path.
    void HandlePatternMatched(std::int32_t row, const XMLPatternNode* element, std::int32_t* stop);

    // The kind of a name in a field or root folder; -1 for a name that is
    // no catalog file.
    static std::int32_t FileKindOfName(const std::string& name);
    // Whether the file was not read to its end by the last load.
    bool IsDamaged(const std::string& path) const { return m_damaged.count(path) != 0; }

    // Test hook: stops each catalog write at a step of the safe write, as a
    // power loss there would. An empty hook lets every write through.
    static void SetWriteFaultHook(FSSafeWriteHook hook);

private:
    bool WriteFlagsFiles(SpatialCatalogSystem& catalog, const BDC_ERID& fieldId);
    bool WriteCatalogFile(SpatialCatalogSystem& catalog, std::int32_t kind, const BDC_ERID& fieldId,
                          const std::string& fileName, const std::initializer_list<std::uint8_t>& types,
                          const BDC_ERID* flagType);
    bool BeginCatalogFile(SpatialCatalogSystem& catalog, std::int32_t kind, const BDC_ERID& fieldId,
                          QBXMLWriter& writer, QBXMLWRTRElement& root, QBXMLWRTRElement& items);
    void WriteFileInfo(SpatialCatalogSystem& catalog, QBXMLWRTRElement& root, std::int32_t kind);
    void AddFieldToInclusionList(SpatialCatalogSystem& catalog, const BDC_ERID& fieldId);
    bool EndCatalogFile(const std::string& folder, const std::string& fileName, QBXMLWriter& writer,
                        QBXMLWRTRElement& root, QBXMLWRTRElement& items);

    void CreateRecord(std::uint8_t itemType, std::int32_t row, const XMLPatternNode* element);
    // Completes the records this parse filed, once all their elements are
    // read; drops those it cannot complete. The number dropped.
    std::size_t CompleteFiledRecords(const std::string& path);
    void FileRecord(std::uint8_t itemType);
    // Logs the refusal of the file in its two lines and stops the parse.
    void RefuseFile(const char* what, const char* reason, std::int32_t* stop);

    // What one parse works on; forgotten when the file is done.
    SpatialCatalogSystem* m_catalog = nullptr;
    std::int32_t m_fileKind = 0;
    std::set<std::string> m_listing;
    std::array<SpatialData*, TypeCount> m_current{};
    std::vector<std::pair<std::uint8_t, BDC_ERID>> m_filed;
    bool m_versionDiffers = false;
    bool m_haveSchemaVersion = false;
    std::int32_t m_schemaMajor = 0;
    std::int32_t m_schemaMinor = 0;
    bool m_refused = false;

    BDC_InclusionList m_inclusionList;
    std::set<std::string> m_damaged;
};
