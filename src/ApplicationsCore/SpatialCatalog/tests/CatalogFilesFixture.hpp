/*
 * Gives catalog tests a real catalog and file store on a temporary root, filled with setup data
 * and records that are the same on every run. SetUp loads the setup document before it attaches
 * the file store. Tests then call Add to place records and their layer files, and Reload to read a
 * field back from disk. The catalog is reached through the root object and holds a pointer to the
 * file store, so TearDown has to detach that store before the members are destroyed.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BDC/BDC_Globals.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_XMLLoader.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "SpatialCatalog/ABCurveSpatialData.hpp"
#include "SpatialCatalog/ABLineSpatialData.hpp"
#include "SpatialCatalog/BoundarySpatialData.hpp"
#include "SpatialCatalog/CircleTrackSpatialData.hpp"
#include "SpatialCatalog/CurveTrackSpatialData.hpp"
#include "SpatialCatalog/FlagSessionSpatialData.hpp"
#include "SpatialCatalog/HeadlandSpatialData.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialCatalog/SpatialCatalogFiles.hpp"
#include "SpatialCatalog/SpatialCatalogPatterns.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialDataCollection.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"

// A catalog with the real catalog files on a data root of its own, and setup
// data of fixed ids (client, farm, field, flag type), so that what a writer
// puts into a file is the same on every run.
namespace catalogfiles {

namespace fs = std::filesystem;

// The words are the hexadecimal digits of the id text in order: 00000001, 00001000, 4000e1e1,
// e1000000 is {00000001-0000-1000-4000-e1e1e1000000}. The client, farm, field and rocks ids must
// stay equal to those in kSetupDocument, or the catalog will not know the field.
inline const BDC_ERID kClient = BDC_ERID::FromWords(0x00000001, 0x00001000, 0x4000e1e1, 0xe1000000);
inline const BDC_ERID kFarm = BDC_ERID::FromWords(0x00000003, 0x00001000, 0x4000e1e1, 0xe1000000);
inline const BDC_ERID kField = BDC_ERID::FromWords(0x00000004, 0x00001000, 0x4000e1e1, 0xe1000000);
inline const BDC_ERID kRocks = BDC_ERID::FromWords(0x00000009, 0x00001000, 0x4000e1e1, 0xe1000000);
// The setup document does not declare this flag type, unlike kRocks.
inline const BDC_ERID kWeeds = BDC_ERID::FromWords(0x0000000a, 0x00001000, 0x4000e1e1, 0xe1000000);
inline const BDC_ERID kNode = BDC_ERID::FromWords(0x11111111, 0x22222222, 0x33333333, 0x44444444);
inline const BDC_ERID kSession = BDC_ERID::FromWords(0x55555555, 0x66666666, 0x77777777, 0x88888888);
inline const BDC_ERID kNoField;

// The high first word keeps record ids apart from the setup ids above: Item(1) begins with
// a0000001, while kClient begins with 00000001.
inline BDC_ERID Item(std::uint32_t n)
{
    return BDC_ERID::FromWords(0xA0000000u + n, 0x00001000, 0x4000e1e1, 0xe1000000);
}

// The references form a chain from field to farm to client, so changing one id means changing the
// places that refer to it as well.
inline const char* kSetupDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SetupFile language=\"en-US\" xmlns=\"urn:schemas-quenby-com:NRV:Setup\" "
    "xmlns:bt=\"urn:schemas-quenby-com:BasicTypes\"><SourceApp major=\"2\" />"
    "<Setup><FileSchemaVersion nonProductionCode=\"0\"><bt:FileSchemaContentVersion major=\"3\" minor=\"19\" />"
    "<bt:UnitOfMeasureVersion major=\"1\" minor=\"0\" /><bt:RepresentationSystemVersion major=\"4\" minor=\"131\" />"
    "</FileSchemaVersion>"
    "<Participant><Client erid=\"{00000001-0000-1000-4000-e1e1e1000000}\" name=\"Client\" active=\"true\" "
    "lastModified=\"2026-01-02T03:04:05.000Z\" />"
    "</Participant>"
    "<Farm erid=\"{00000003-0000-1000-4000-e1e1e1000000}\" name=\"Farm\" lastModified=\"2026-01-02T03:04:05.000Z\" "
    "clientRef=\"{00000001-0000-1000-4000-e1e1e1000000}\" />"
    "<Field erid=\"{00000004-0000-1000-4000-e1e1e1000000}\" name=\"North\" lastModified=\"2026-01-02T03:04:05.000Z\" "
    "farmRef=\"{00000003-0000-1000-4000-e1e1e1000000}\" />"
    "<FlagTypes><NamedFlagType erid=\"{00000009-0000-1000-4000-e1e1e1000000}\" name=\"Rocks\" "
    "lastModified=\"2026-01-02T03:04:05.000Z\" /></FlagTypes>"
    "</Setup></SetupFile>";

// A file that cannot be opened reads as an empty string, so an empty result does not prove that
// the file exists.
inline std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of the statement, so the bytes are handed to the file
    // before a caller opens it again.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// xmllint's verdict on a file: empty when well-formed, else its messages.
inline std::string XmllintErrors(const fs::path& file)
{
    // The log lies beside the checked file and is removed before returning, so later folder
    // listings do not see it.
    const fs::path log = file.string() + ".xmllint";
    const std::string command = "xmllint --noout '" + file.string() + "' >'" + log.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    std::string messages = ReadBytes(log);
    fs::remove(log);
    // The exit status decides. A failure without messages still gets a text, because an empty
    // result means well-formed.
    return status == 0 ? std::string() : (messages.empty() ? std::string("xmllint failed") : messages);
}

// The file recoded to UTF-8 by xmllint.
inline std::string XmllintAsUtf8(const fs::path& file)
{
    const fs::path out = file.string() + ".utf8";
    const std::string command = "xmllint --encode UTF-8 '" + file.string() + "' >'" + out.string() + "' 2>/dev/null";
    // The exit status is not passed on; a failed conversion shows only in the returned text.
    std::system(command.c_str());
    std::string text = ReadBytes(out);
    fs::remove(out);
    return text;
}

// Loads the setup document into the program's setup root, through a file
// in the scratch folder.
inline void LoadFixedSetupData(const fs::path& scratchFolder)
{
    BDC_SetupRoot* setup = BDC_SetupRoot::StaticOrNull();
    // A failed ASSERT leaves only this function and the caller carries on, which is why
    // LoadSetupData checks afterwards that the field is known.
    ASSERT_NE(setup, nullptr);
    setup->Initialize();
    const fs::path document = scratchFolder / "setup.fds";
    WriteBytes(document, kSetupDocument);
    std::FILE* file = std::fopen(document.string().c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The flag is up for the loader's whole life. The inner block destroys the loader before the
    // flag is lowered and the file it reads from is closed.
    SetupLoadInProgress = true;
    {
        BDC_XMLLoader loader;
        loader.Initialize(file);
    }
    SetupLoadInProgress = false;
    std::fclose(file);
    fs::remove(document);
}

class CatalogFilesFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        // The history starts afresh before the setup data is loaded, so History() returns nothing
        // left from an earlier test.
        SpatialCatalogHistory().ResetAndStart();
        LoadSetupData();
        catalog.SetFileStore(&files);
        catalog.nodeId = kNode;
        catalog.sessionId = kSession;
        catalog.codePageGroup = 1;
    }
    void TearDown() override
    {
        // The hook is set through the class, not through this fixture's files object, so one left
        // in place would reach the next test.
        SpatialCatalogFiles::SetWriteFaultHook({});
        catalog.SetFileStore(nullptr);
    }

    void LoadSetupData()
    {
        LoadFixedSetupData(fs::path(FSHostPath(catalog.GetCatalogRoot())));
        ASSERT_TRUE(catalog.IsKnownField(kField));
    }

    // A record of the type under the field, with fixed identity and time and
    // its layer files in the field's folder; configure fills the rest.
    template <typename Record, typename Configure>
    Record* Add(const BDC_ERID& field, std::uint32_t n, Configure configure)
    {
        auto record = std::make_unique<Record>(std::uint8_t{1});
        record->erid = Item(n);
        record->fieldId = field;
        record->sourceNode = kNode;
        record->lastModified.SetDate(2026, 5, 17);
        record->lastModified.SetTime(9, 30, 15.0f);
        const std::uint8_t type = record->itemType;
        if (type == ITEM_TYPE_CURVE_TRACK || type == ITEM_TYPE_AB_CURVE)
            record->spatialGeometryType = GEOMETRY_LINE;
        if (type == ITEM_TYPE_BOUNDARY)
            record->spatialGeometryType = GEOMETRY_POLYGON;
        // Types without layer files keep the name they were constructed with. For the others the
        // type name and n are joined, so n = 7 gives a stem ending in 7.
        if (LayerFilesMask[type].mask != 0)
            record->fileName = std::string(SpatialItemTypeNames[type].name) + std::to_string(n);
        // configure runs after the defaults and before the layer files are made, so it can replace
        // any default, and a changed fileName gets files of that name.
        configure(*record);
        MakeLayerFiles(field, *record);
        // Ownership moves to the catalog below, so the plain pointer is taken first. It is good
        // only while the catalog keeps the record.
        Record* kept = record.get();
        std::unique_ptr<SpatialData> filed = std::move(record);
        // The catalog lock is held around the insertion, as it is around the lookup in Collection.
        catalog.Lock();
        EXPECT_EQ(catalog.GeneralAddData(field, filed, type), 1u);
        catalog.Unlock();
        return kept;
    }
    template <typename Record>
    Record* Add(const BDC_ERID& field, std::uint32_t n)
    {
        return Add<Record>(field, n, [](Record&) {});
    }
    void MakeLayerFiles(const BDC_ERID& field, const SpatialData& record)
    {
        if (!IsLayerFileStem(record.fileName))
            return;
        fs::create_directories(Folder(field));
        // Bit i of the mask stands for entry i of LayerFileExtensions: a mask of 5 (binary 101)
        // writes the files with extensions 0 and 2. The content is a mere placeholder, not a
        // loadable layer.
        for (std::size_t bit = 0; bit < LayerFileExtensions.size(); ++bit)
            if ((LayerFilesMask[record.itemType].mask & (1u << bit)) != 0)
                WriteBytes(Folder(field) / (record.fileName + LayerFileExtensions[bit]), "layer");
    }

    fs::path Folder(const BDC_ERID& field) const { return root.FieldFolder(field); }
    SpatialDataCollection* Collection(const BDC_ERID& field, std::uint8_t type)
    {
        // Starts as null so that a lookup that finds nothing can be told apart; Count turns that
        // into 0.
        SpatialDataCollection* collection = nullptr;
        catalog.Lock();
        catalog.FindCollection(field, type, collection);
        catalog.Unlock();
        return collection;
    }
    std::size_t Count(const BDC_ERID& field, std::uint8_t type)
    {
        SpatialDataCollection* collection = Collection(field, type);
        return collection != nullptr ? collection->GetCount() : 0;
    }
    // Forgets the catalog in memory and reads the field's folder again.
    void Reload(const BDC_ERID& field)
    {
        // Pointers obtained earlier from Add or Collection must not be used after this; look the
        // records up again.
        catalog.ClearCatalog();
        catalog.LoadFieldCatalog(field);
        catalog.SetCatalogReady();
    }
    std::string History() { return testsupport::HistoryText(SpatialCatalogHistory()); }
    // The names in the folder that begin with the prefix.
    std::vector<std::string> NamesStartingWith(const fs::path& folder, const std::string& prefix) const
    {
        std::vector<std::string> names;
        // The iteration order of a directory is unspecified, so sort the names before comparing
        // them with a fixed list.
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start, so "Boundary" accepts "Boundary1"
            // but not "OldBoundary1".
            if (name.rfind(prefix, 0) == 0)
                names.push_back(name);
        }
        return names;
    }

    // Members are built in this order and destroyed in reverse: root must come first because
    // catalog is taken from it, and files goes away while the catalog still exists.
    testsupport::CatalogRoot root;
    SpatialCatalogSystem& catalog = root.Catalog();
    SpatialCatalogFiles files;
};

}  // namespace catalogfiles
