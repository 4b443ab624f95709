/*
 * Runs SpatialCatalogManager and the items it hands out against a catalog root built for the test
 * at hand, and compares what callers receive with what the catalog keeps. The catalog holds
 * SpatialData records by field and type. A record's SharedCopy, like that of a
 * SpatialDataCollection, points at the live object that holders share and is null once nobody
 * holds it. Callers get a collection, lock it, walk it or register purposes on its items, and
 * release it; an item with a purpose outlives that release until Unuse withdraws it. Layer files
 * are reached through monikers lent by an item, and catalog writes go through a replaceable file
 * store.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "BDC/BDC_UUID.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/ABCurveSpatialItem.hpp"
#include "SpatialCatalog/ABLineSpatialItem.hpp"
#include "SpatialCatalog/BoundarySpatialItem.hpp"
#include "SpatialCatalog/CircleTrackSpatialItem.hpp"
#include "SpatialCatalog/CurveTrackSpatialItem.hpp"
#include "SpatialCatalog/FlagSessionSpatialItem.hpp"
#include "SpatialCatalog/HeadlandSpatialItem.hpp"
#include "SpatialCatalog/PrescriptionSpatialData.hpp"
#include "SpatialCatalog/PrescriptionSpatialItem.hpp"
#include "SpatialCatalog/RemovableMediaSpatialData.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialCatalogPatterns.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialDataCollection.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/ThreadState.hpp"
#include "TestSupport/WaitFor.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

// A default-constructed id stands for "no field". AB lines and curve tracks can be added under it,
// while boundaries and headlands are refused.
const BDC_ERID kNoField;
namespace fs = std::filesystem;

// Uses EXPECT because an ASSERT can't return from a function that yields a value. A refused
// representation or unit marks the test as failed, and the caller still gets a number to go on
// with.
VariableNumber Number(std::uint32_t representation, const char* unit, double value)
{
    VariableNumber number;
    EXPECT_EQ(number.SetValueWithUnitId(representation, unit, value), SC_SUCCESS);
    return number;
}

class SpatialCatalogManagerTest : public ::testing::Test {
protected:
    // Tests search the history for messages, so it has to start empty or an entry from an earlier
    // test could satisfy the search.
    void SetUp() override { SpatialCatalogHistory().ResetAndStart(); }

    // The record of the id, looked up as the catalog keeps it.
    SpatialData* Record(const BDC_ERID& field, std::uint8_t type, const BDC_ERID& id)
    {
        // Stays null when the field has no collection of the type, so a null result means either a
        // missing collection or a missing record.
        SpatialDataCollection* collection = nullptr;
        // The lock covers the lookup and not the use of the returned pointer. Callers must not let
        // another thread delete the record while they still read it.
        catalog.Lock();
        catalog.FindCollection(field, type, collection);
        SpatialData* record = collection != nullptr ? collection->FindData(id) : nullptr;
        catalog.Unlock();
        return record;
    }
    // Gives the collection record itself, through which tests read SharedCopy and useCount. It is
    // null for a type the field doesn't have, so tests that dereference it add an item first.
    SpatialDataCollection* Data(const BDC_ERID& field, std::uint8_t type)
    {
        SpatialDataCollection* collection = nullptr;
        catalog.Lock();
        catalog.FindCollection(field, type, collection);
        catalog.Unlock();
        return collection;
    }
    // The item of the id, taken from a shared collection and kept with the
    // purpose once the collection is released.
    template <typename Item = SpatialItem>
    Item* Keep(const BDC_ERID& field, std::uint8_t type, const BDC_ERID& id, std::int32_t purpose)
    {
        SpatialItemsCollection* collection = nullptr;
        // A failed get hands out nothing, so there is no collection to release on this path.
        if (manager.GetCollection(field, type, collection) != SC_SUCCESS)
            return nullptr;
        // Release is called with the collection locked, here and in the tests below; a holder that
        // has nothing to read still locks first.
        collection->Lock();
        SpatialItem* item = collection->GetItem(id);
        // The purpose has to be registered before the release. If this is the last holder of the
        // collection, an item without a purpose of its own is destroyed along with it.
        if (item != nullptr)
            item->Use(purpose);
        collection->Release();
        // Null covers three cases: no collection, no such id, or an item of another class than the
        // one asked for. The caller owes one Unuse with the same purpose for a non-null result.
        return dynamic_cast<Item*>(item);
    }
    // The ids of the collection in list order.
    std::vector<BDC_ERID> Listed(const BDC_ERID& field, std::uint8_t type)
    {
        std::vector<BDC_ERID> ids;
        SpatialItemsCollection* collection = nullptr;
        if (manager.GetCollection(field, type, collection) != SC_SUCCESS)
            return ids;
        collection->Lock();
        // The collection keeps its own walk position and is shared, so the walk is rewound first
        // and runs entirely under the lock.
        collection->Reset();
        for (SpatialItem* item = collection->GetNext(); item != nullptr; item = collection->GetNext()) {
            // Ids are copied out because the items may be gone after the release; no purpose is
            // registered on them here.
            BDC_ERID id;
            item->GetERID(id);
            ids.push_back(id);
        }
        collection->Release();
        return ids;
    }
    // Only builds the path and creates nothing. The extension carries its own dot, as in
    // "Boundary<id>" + ".fdShape".
    fs::path Layer(const BDC_ERID& field, const std::string& stem, const char* extension) const
    {
        return root.FieldFolder(field) / (stem + extension);
    }
    // The manager's add takes no name, so the line is named afterwards through a kept item. The
    // purpose is withdrawn again, which leaves the line free for the test to hold or delete.
    BDC_ERID AddABLine(const BDC_ERID& field, const std::string& name)
    {
        BDC_ERID id;
        EXPECT_EQ(manager.AddABLine(field, DefinedTypeValue(), &id), 1u);
        if (auto* line = Keep<ABLineSpatialItem>(field, ITEM_TYPE_AB_LINE, id, USE_PURPOSE_GUIDANCE_BUSINESS_LOGIC)) {
            line->SetName(name);
            line->Unuse(USE_PURPOSE_GUIDANCE_BUSINESS_LOGIC);
        }
        return id;
    }

    // Must be declared first: members are initialised in declaration order, and the two references
    // and the field id below are all taken from it.
    testsupport::CatalogRoot root;
    SpatialCatalogManager& manager = root.Manager();
    SpatialCatalogSystem& catalog = root.Catalog();
    const BDC_ERID field = root.Field();
};

// ---- Sharing ----

TEST_F(SpatialCatalogManagerTest, TwoTasksShareOneCollectionWhichTheLastReleaseDestroys)
{
    const BDC_ERID kept = AddABLine(field, "Kept");
    const BDC_ERID other = AddABLine(field, "Other");

    // The main thread takes its hold before the task starts, so the task's release can't be the
    // last one.
    SpatialItemsCollection* mine = nullptr;
    ASSERT_EQ(manager.GetABLineCollection(field, mine), SC_SUCCESS);
    SpatialItemsCollection* theirs = nullptr;
    SpatialItem* theirItem = nullptr;
    // An ASSERT inside the lambda leaves only the lambda, not the test. The results are therefore
    // checked again on the main thread after the join.
    std::thread task([&] {
        ASSERT_EQ(manager.GetABLineCollection(field, theirs), SC_SUCCESS);
        theirs->Lock();
        theirItem = theirs->GetItem(kept);
        if (theirItem != nullptr)
            theirItem->Use(USE_PURPOSE_GUIDANCE_BUSINESS_LOGIC);
        theirs->Release();
    });
    // The join makes the task's writes to theirs and theirItem visible before they are compared.
    task.join();
    EXPECT_EQ(theirs, mine) << "one shared copy for both holders";
    EXPECT_EQ(Data(field, ITEM_TYPE_AB_LINE)->SharedCopy, mine) << "the first release keeps it";
    ASSERT_NE(theirItem, nullptr);

    // The collection must still be usable after the other holder's release, and it counts both
    // lines.
    mine->Lock();
    EXPECT_EQ(mine->GetCount(), 2u);
    mine->Release();
    EXPECT_EQ(Data(field, ITEM_TYPE_AB_LINE)->SharedCopy, nullptr) << "the second release destroys it";
    EXPECT_EQ(Record(field, ITEM_TYPE_AB_LINE, kept)->SharedCopy, theirItem) << "held with a purpose";
    EXPECT_EQ(Record(field, ITEM_TYPE_AB_LINE, other)->SharedCopy, nullptr) << "held by nobody";

    // The old collection is gone by now, so its address is not compared with the new one; a new
    // object could be placed at the same address.
    SpatialItemsCollection* again = nullptr;
    ASSERT_EQ(manager.GetABLineCollection(field, again), SC_SUCCESS);
    EXPECT_EQ(Data(field, ITEM_TYPE_AB_LINE)->SharedCopy, again) << "a third holder builds a new one";
    again->Lock();
    // The purpose kept the item alive between the two collections. The new collection picks up
    // that object, so two holders never see two copies of one record.
    EXPECT_EQ(again->GetItem(kept), theirItem) << "the held item is reused";
    EXPECT_NE(again->GetItem(other), nullptr);
    // The purpose is withdrawn while the collection still holds the item, so the item survives
    // this call and goes with the release that follows.
    EXPECT_EQ(theirItem->Unuse(USE_PURPOSE_GUIDANCE_BUSINESS_LOGIC), SC_SUCCESS);
    again->Release();
    EXPECT_EQ(Record(field, ITEM_TYPE_AB_LINE, kept)->SharedCopy, nullptr);
    EXPECT_TRUE(catalog.AreAllItemsReleased());
}

// Two threads make 200 rounds each, so the shared collection is taken and given back up to 400
// times, at times by both threads at once. A lost count would show up afterwards as a collection
// or item that is still held.
TEST_F(SpatialCatalogManagerTest, ConcurrentHoldersEndWithEveryItemReleased)
{
    for (const char* name : {"A", "B", "C"})
        AddABLine(field, name);
    // Both threads count into this, and failures are judged after the joins rather than asserted
    // inside the threads.
    std::atomic<int> failures{0};
    auto walk = [&] {
        for (int round = 0; round < 200; ++round) {
            SpatialItemsCollection* lines = nullptr;
            if (manager.GetABLineCollection(field, lines) != SC_SUCCESS) {
                ++failures;
                continue;
            }
            lines->Lock();
            lines->Reset();
            // Keeps the items that accepted the purpose, since those are the ones that may be
            // touched after the release and that need a matching Unuse.
            std::vector<SpatialItem*> held;
            for (SpatialItem* item = lines->GetNext(); item != nullptr; item = lines->GetNext())
                if (item->Use(USE_PURPOSE_GUIDANCE_BUSINESS_LOGIC) == SC_SUCCESS)
                    held.push_back(item);
            lines->Release();
            // Sets values while the collection is not held by this thread. The value alternates
            // between 0 in even rounds and 1 in odd ones, and both threads may set the same line.
            for (SpatialItem* item : held)
                if (auto* line = dynamic_cast<ABLineSpatialItem*>(item))
                    line->SetActive(static_cast<std::uint8_t>(round & 1));
            for (SpatialItem* item : held)
                item->Unuse(USE_PURPOSE_GUIDANCE_BUSINESS_LOGIC);
        }
    };
    std::thread first(walk), second(walk);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    // With both threads finished, the counts must be back at zero and the shared collection
    // destroyed.
    EXPECT_EQ(Data(field, ITEM_TYPE_AB_LINE)->SharedCopy, nullptr);
    EXPECT_EQ(Data(field, ITEM_TYPE_AB_LINE)->useCount, 0u);
    EXPECT_TRUE(catalog.AreAllItemsReleased());
}

TEST_F(SpatialCatalogManagerTest, AFieldWithoutItemsOfTheTypeHasNoCollection)
{
    // Starts as a non-null pointer so that the test can see the failing call set it to null. It is
    // not dereferenced.
    SpatialItemsCollection* collection = reinterpret_cast<SpatialItemsCollection*>(0x1);
    EXPECT_EQ(manager.GetABLineCollection(field, collection), SC_FAIL);
    EXPECT_EQ(collection, nullptr);
    // A valid type without items has its own result code, which differs from the plain failure for
    // a type out of range below.
    EXPECT_EQ(manager.FindCollection(field, ITEM_TYPE_AB_LINE), SC_PROG_NO_DATA_TYPE);
    // The recorder has to exist before the call that trips the assertion. TypeCount is one past
    // the last valid type, which makes it the smallest value to be refused.
    testsupport::AssertionRecorder asserts;
    EXPECT_EQ(manager.FindCollection(field, TypeCount), SC_FAIL);
    EXPECT_TRUE(asserts.Saw("itemType < TypeCount"));
}

// ---- Order ----

TEST_F(SpatialCatalogManagerTest, NamedTypesListByNameThenIdAndBoundariesById)
{
    // Two lines share the name "B" and the one named "A" is added between them, so neither the
    // order of adding nor the name alone gives the expected list.
    const BDC_ERID b1 = AddABLine(field, "B");
    const BDC_ERID a = AddABLine(field, "A");
    const BDC_ERID b2 = AddABLine(field, "B");
    // Which of the two ids is smaller is not assumed; the pair is put in id order here to form the
    // expectation.
    const auto [firstB, secondB] = b1 < b2 ? std::pair(b1, b2) : std::pair(b2, b1);
    EXPECT_EQ(Listed(field, ITEM_TYPE_AB_LINE), (std::vector<BDC_ERID>{a, firstB, secondB}));

    // The boundaries are compared with their ids in sorted order, again without relying on the
    // order in which they were made.
    std::vector<BDC_ERID> boundaries(3);
    for (BDC_ERID& id : boundaries)
        ASSERT_EQ(manager.AddBoundary(field, &id), 1u);
    // Names do not order boundaries.
    if (auto* last = Keep<BoundarySpatialItem>(field, ITEM_TYPE_BOUNDARY, boundaries[2], 1)) {
        // If names counted, "AAA" would affect where this boundary is listed. The expected order
        // below ignores it.
        last->SetBoundaryName(0, "AAA");
        last->Unuse(1);
    }
    std::sort(boundaries.begin(), boundaries.end());
    EXPECT_EQ(Listed(field, ITEM_TYPE_BOUNDARY), boundaries);
}

// ---- Track readers ----

// The guidance pages' lists of a field's lines: names and ids in the
// collection's order, nothing left in use, and a failure for a field without
// lines of the type in the log the reader is given.
TEST_F(SpatialCatalogManagerTest, TheTrackReadersListNamesAndIdsAndLeaveNothingInUse)
{
    // One row for each kind of track, so that the same checks run on the three readers. The
    // lambdas wrap the manager's differing signatures, and failure is the text that the reader
    // must log when the field has no such track.
    const struct Row {
        std::uint8_t type;
        std::function<bool(std::vector<BDC_NameIDPair>&, DebugHistory*)> read;
        std::function<BDC_ERID(const std::string&)> add;
        std::function<std::uint32_t(const BDC_ERID&)> remove;
        const char* failure;
    } rows[] = {
        {ITEM_TYPE_AB_LINE, [&](auto& list, DebugHistory* log) { return manager.ListFieldABLines(field, list, log); },
         [&](const std::string& name) { return AddABLine(field, name); },
         [&](const BDC_ERID& id) { return manager.DeleteABLine(field, id); },
         "SpatialCatalogManager failed to get ABLine collection"},
        {ITEM_TYPE_CIRCLE_TRACK,
         [&](auto& list, DebugHistory* log) { return manager.ListFieldCircles(field, list, log); },
         [&](const std::string& name) {
             // A circle is given its name in the add itself, whereas lines and curves are named
             // through a kept item.
             BDC_ERID id;
             EXPECT_EQ(manager.AddCircleTrack(field, 1.0, 2.0, Number(138, "cm", 0.0), name, &id), 1u);
             return id;
         },
         [&](const BDC_ERID& id) { return manager.DeleteCircleTrack(field, id); },
         "SpatialCatalogManager failed to get Circle collection"},
        {ITEM_TYPE_AB_CURVE, [&](auto& list, DebugHistory* log) { return manager.ListFieldABCurves(field, list, log); },
         [&](const std::string& name) {
             // The curve is kept just long enough to be named; a purpose left behind would make
             // the later delete fail.
             BDC_ERID id;
             EXPECT_EQ(manager.AddABCurve(field, &id), 1u);
             if (auto* curve = Keep<ABCurveSpatialItem>(field, ITEM_TYPE_AB_CURVE, id, 1)) {
                 curve->SetName(name);
                 curve->Unuse(1);
             }
             return id;
         },
         [&](const BDC_ERID& id) { return manager.DeleteABCurve(field, id); },
         "SpatialCatalogManager failed to get ABCurve collection"},
    };
    DebugHistory log("track readers", 16, false, true);
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.type));
        // Cleared for every row so that a message from an earlier kind can't satisfy the search.
        log.ResetAndStart();
        std::vector<BDC_NameIDPair> listed;
        // Nothing of this type exists yet. The reader must report failure and leave the list
        // untouched.
        EXPECT_FALSE(row.read(listed, &log));
        EXPECT_TRUE(listed.empty());
        EXPECT_NE(testsupport::HistoryText(log).find(row.failure), std::string::npos) << testsupport::HistoryText(log);
        EXPECT_FALSE(row.read(listed, nullptr)) << "no log, no crash";

        // Beta is added before Alpha, so finding Alpha first shows that the list follows the
        // collection's order and not the order of adding.
        const BDC_ERID beta = row.add("Beta");
        const BDC_ERID alpha = row.add("Alpha");
        // This entry takes index 0, and the two tracks are therefore expected at 1 and 2. A reader
        // that cleared the list would return two entries instead of three.
        listed.emplace_back("kept", BDC_ERID());
        ASSERT_TRUE(row.read(listed, &log));
        ASSERT_EQ(listed.size(), 3u) << "the list is appended to";
        EXPECT_EQ(listed[1].GetName(), "Alpha");
        EXPECT_EQ(listed[1].GetID(), alpha);
        EXPECT_EQ(listed[2].GetName(), "Beta");
        EXPECT_EQ(listed[2].GetID(), beta);
        // A delete refuses an item that is still held, so an answer of 1 proves that the reader
        // left neither a collection nor a purpose behind.
        EXPECT_EQ(row.remove(alpha), 1u) << "the reader let go of the items";
        EXPECT_EQ(row.remove(beta), 1u);
    }

    // Only the three kinds of line are walked.
    ASSERT_EQ(manager.AddBoundary(field, nullptr), 1u);
    // A boundary does exist at this point. The visitor staying uncalled shows that the type is
    // refused, not that there was nothing to walk.
    int visited = 0;
    EXPECT_FALSE(manager.VisitTracks(ITEM_TYPE_BOUNDARY, field, &log, [&visited](SpatialItem*) { ++visited; }));
    EXPECT_EQ(visited, 0);
}

// ---- Use purposes ----

TEST_F(SpatialCatalogManagerTest, UsePurposesKeepTheItemUntilTheLastIsWithdrawn)
{
    const BDC_ERID id = AddABLine(field, "Line");
    // First registration of purpose 5. Registrations are counted: the Use below makes two, the
    // following Unuse leaves one, and the item stays.
    SpatialItem* item = Keep(field, ITEM_TYPE_AB_LINE, id, 5);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Use(5), SC_SUCCESS);
    EXPECT_EQ(item->Unuse(5), SC_SUCCESS);
    EXPECT_EQ(Record(field, ITEM_TYPE_AB_LINE, id)->SharedCopy, item) << "one registration of 5 is left";

    SpatialItemsCollection* lines = nullptr;
    ASSERT_EQ(manager.GetABLineCollection(field, lines), SC_SUCCESS);  // purpose 0 as well
    // Purpose 4 was not registered. The call must report that and take nothing away from the
    // purposes that are.
    EXPECT_EQ(item->Unuse(4), SC_OBJECT_NOT_FOUND);
    EXPECT_EQ(Record(field, ITEM_TYPE_AB_LINE, id)->SharedCopy, item);

    // The check also writes what is still held to the history, with the item's type and its
    // purposes, and the lines below read that text.
    EXPECT_FALSE(catalog.AreAllItemsReleased());
    const std::string held = testsupport::HistoryText(SpatialCatalogHistory());
    EXPECT_NE(held.find("Type: ABLine"), std::string::npos) << held;
    EXPECT_NE(held.find(" 0 "), std::string::npos) << held;
    EXPECT_NE(held.find(" 5 "), std::string::npos) << held;
    EXPECT_NE(held.find("Must call Unuse"), std::string::npos) << held;

    // Giving the collection back withdraws purpose 0 and leaves the single registration of 5.
    lines->Lock();
    lines->Release();
    // The last purpose goes here and the item with it, so the pointer must not be used after this
    // line.
    EXPECT_EQ(item->Unuse(5), SC_SUCCESS);
    EXPECT_EQ(Record(field, ITEM_TYPE_AB_LINE, id)->SharedCopy, nullptr) << "destroyed with the last purpose";
    EXPECT_TRUE(catalog.AreAllItemsReleased());
}

TEST_F(SpatialCatalogManagerTest, AnOutstandingMonikerIsReportedBeforeTheSave)
{
    BDC_ERID id;
    ASSERT_EQ(manager.AddABCurve(field, &id), 1u);
    SpatialItem* curve = Keep(field, ITEM_TYPE_AB_CURVE, id, USE_PURPOSE_AB_CURVE_TRACKING);
    ASSERT_NE(curve, nullptr);
    LayerMoniker* moniker = curve->GetLayerMoniker();
    ASSERT_NE(moniker, nullptr);
    // The steps build on each other: each starts from the state left by the one before, so their
    // order in the table matters.
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* logged;  // null: released
    };
    const Step steps[] = {
        {"moniker out", [] {}, "Must release moniker"},
        {"moniker back", [&] { EXPECT_TRUE(curve->ReleaseLayerMoniker(moniker)); }, "Must call Unuse"},
        {"purpose withdrawn", [&] { EXPECT_EQ(curve->Unuse(USE_PURPOSE_AB_CURVE_TRACKING), SC_SUCCESS); }, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The step acts before the history is cleared, so the text searched below comes from this
        // check alone.
        step.act();
        SpatialCatalogHistory().ResetAndStart();
        // True is expected for the last step only. While the moniker is out, the report names the
        // moniker; once it is back, the remaining purpose is named instead.
        EXPECT_EQ(catalog.AreAllItemsReleased(), step.logged == nullptr);
        const std::string logged = testsupport::HistoryText(SpatialCatalogHistory());
        if (step.logged != nullptr) {
            EXPECT_NE(logged.find("Type: ABCurves"), std::string::npos) << logged;
            EXPECT_NE(logged.find(step.logged), std::string::npos) << logged;
        }
    }
}

// ---- Adds ----

TEST_F(SpatialCatalogManagerTest, AddsCheckTheFieldAndCreateTheLayerFiles)
{
    // A defined id that belongs to no field, as opposed to kNoField. An AB line is accepted under
    // kNoField but refused under this one.
    const BDC_ERID unknown = BDC_ERID::FromWords(0xdead, 0xbeef, 1, 2);
    const BDC_ERID flagType = BDC_ERID::FromWords(0xf1a9, 0, 0, 7);
    // One add and what it must leave behind. The result is the number of items added, 1 or 0, and
    // the type says in which collection the new record is looked up.
    struct Case {
        const char* what;
        BDC_ERID field;
        std::function<std::uint32_t(const BDC_ERID&, BDC_ERID*)> add;
        std::uint32_t result;
        std::uint8_t type;
        std::vector<const char*> files;  // the layer files made beside the new item
    };
    // The curve track case captures both numbers by reference, so they have to outlive the table.
    const VariableNumber latitude = Number(76, "arcdeg", 45.0);
    const VariableNumber longitude = Number(77, "arcdeg", -93.0);
    // The refusals come first, while the field concerned has no collection of that type; the check
    // that none was created depends on this. Area flags get a shape and a data file, line flags
    // get the shape file alone, and AB lines and circles get none.
    const std::vector<Case> cases = {
        {"AB line of no field", kNoField,
         [&](const BDC_ERID& f, BDC_ERID* id) { return manager.AddABLine(f, DefinedTypeValue(), id); }, 1,
         ITEM_TYPE_AB_LINE, {}},
        {"boundary of no field", kNoField, [&](const BDC_ERID& f, BDC_ERID* id) { return manager.AddBoundary(f, id); },
         0, ITEM_TYPE_BOUNDARY, {}},
        {"headland of no field", kNoField,
         [&](const BDC_ERID& f, BDC_ERID* id) { return manager.AddHeadland(f, "H", id); }, 0, ITEM_TYPE_HEADLAND, {}},
        {"AB line of an unknown field", unknown,
         [&](const BDC_ERID& f, BDC_ERID* id) { return manager.AddABLine(f, DefinedTypeValue(), id); }, 0,
         ITEM_TYPE_AB_LINE, {}},
        {"curve track of no field", kNoField,
         [&](const BDC_ERID& f, BDC_ERID* id) { return manager.AddCurveTrack(f, &latitude, &longitude, id); }, 1,
         ITEM_TYPE_CURVE_TRACK, {".fdShape"}},
        {"boundary", field, [&](const BDC_ERID& f, BDC_ERID* id) { return manager.AddBoundary(f, id); }, 1,
         ITEM_TYPE_BOUNDARY, {".fdShape", ".fdData"}},
        {"AB curve", field, [&](const BDC_ERID& f, BDC_ERID* id) { return manager.AddABCurve(f, id); }, 1,
         ITEM_TYPE_AB_CURVE, {".fdShape"}},
        {"area flags", field,
         [&](const BDC_ERID& f, BDC_ERID* id) { return manager.AddFlagSession(f, flagType, FLAG_MODE_AREA, id); }, 1,
         ITEM_TYPE_FLAG_SESSION, {".fdShape", ".fdData"}},
        {"line flags", field,
         [&](const BDC_ERID& f, BDC_ERID* id) { return manager.AddFlagSession(f, flagType, FLAG_MODE_LINE, id); }, 1,
         ITEM_TYPE_FLAG_SESSION, {".fdShape"}},
        {"circle track", field,
         [&](const BDC_ERID& f, BDC_ERID* id) {
             return manager.AddCircleTrack(f, 44.5, -93.5, Number(138, "cm", 0.0), "Pivot", id);
         },
         1, ITEM_TYPE_CIRCLE_TRACK, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A recognisable value that the add must overwrite on success and leave alone on refusal.
        BDC_ERID id = BDC_ERID::FromWords(9, 9, 9, 9);
        EXPECT_EQ(c.add(c.field, &id), c.result);
        if (c.result == 0) {
            EXPECT_EQ(id, BDC_ERID::FromWords(9, 9, 9, 9)) << "no id for a refused add";
            // A refused add must not leave an empty collection behind.
            EXPECT_NE(manager.FindCollection(c.field, c.type), SC_SUCCESS);
            continue;
        }
        const SpatialData* record = Record(c.field, c.type, id);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->fieldId, c.field);
        // A new record counts as modified until it is written.
        EXPECT_EQ(record->modified, 1u);
        ASSERT_NE(record->MBR.GetUnitOfMeasure(), nullptr);
        EXPECT_EQ(record->MBR.GetUnitOfMeasure()->GetDomainId(), "m");
        // Gathers the extensions of the files that carry the record's name, so files of earlier
        // cases in the same folder are ignored. The iterator throws on a missing folder, so the
        // folder must exist even for items without layer files.
        std::vector<std::string> made;
        for (const fs::directory_entry& entry : fs::directory_iterator(root.FieldFolder(c.field)))
            if (entry.path().stem() == record->fileName && !record->fileName.empty())
                made.push_back(entry.path().extension().string());
        // Directory order is unspecified, so both lists are sorted before they are compared.
        std::sort(made.begin(), made.end());
        std::vector<std::string> expected(c.files.begin(), c.files.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(made, expected);
        if (!c.files.empty()) {
            // The text of an id is 36 characters long, and the layer name ends with it. For a
            // boundary, "Boundary" takes 8 characters and the id the other 36 of 44, so the tail
            // starts at index 8.
            EXPECT_EQ(record->fileName.substr(record->fileName.size() - 36), ERIDToText(id, false));
        }
    }
    EXPECT_TRUE(fs::is_directory(root.FieldFolder(field))) << "named by the field's id";
    EXPECT_EQ(root.FieldFolder(field).parent_path().filename().string(), ERIDToText(field, false));
}

TEST_F(SpatialCatalogManagerTest, TheAddsFillTheirOwnFields)
{
    DefinedTypeValue method;
    // The second number is the one read back below as the domain tag of the line's save method.
    ASSERT_EQ(method.SetValue(1005, 5015), SC_SUCCESS);
    BDC_ERID line, circle, headland, flags;
    ASSERT_EQ(manager.AddABLine(field, method, &line), 1u);
    ASSERT_EQ(manager.AddCircleTrack(field, 44.5, -93.5, Number(138, "cm", 250.0), "Pivot", &circle), 1u);
    ASSERT_EQ(manager.AddHeadland(field, "Rim", &headland), 1u);
    // Set before the flag add, which takes no session argument: the new flag session records the
    // catalog's current one.
    catalog.sessionId = BDC_ERID::FromWords(5, 5, 5, 5);
    ASSERT_EQ(manager.AddFlagSession(field, BDC_ERID::FromWords(1, 2, 3, 4), FLAG_MODE_AREA, &flags), 1u);

    auto* lineItem = Keep<ABLineSpatialItem>(field, ITEM_TYPE_AB_LINE, line, 5);
    ASSERT_NE(lineItem, nullptr);
    EXPECT_EQ(lineItem->GetABLineSaveMethod().GetEnumerationMember()->GetDomainTag(), 5015u);
    lineItem->Unuse(5);
    auto* circleItem = Keep<CircleTrackSpatialItem>(field, ITEM_TYPE_CIRCLE_TRACK, circle, 5);
    ASSERT_NE(circleItem, nullptr);
    EXPECT_EQ(circleItem->GetName(), "Pivot");
    // Exact comparison is fine for these numbers: 44.5 and 250 have exact binary forms and are
    // expected back unchanged.
    EXPECT_EQ(circleItem->GetCenterLatitude(), 44.5);
    EXPECT_EQ(circleItem->GetRadiusOffset().GetSourceValue(), 250.0);
    // The add was given no active flag, so a new circle starts out active.
    EXPECT_EQ(circleItem->GetActive(), 1u);
    circleItem->Unuse(5);
    auto* flagItem = Keep<FlagSessionSpatialItem>(field, ITEM_TYPE_FLAG_SESSION, flags, 1);
    ASSERT_NE(flagItem, nullptr);
    BDC_ERID session, type;
    flagItem->GetSession(session);
    flagItem->GetFlagTypeRef(type);
    EXPECT_EQ(session, catalog.sessionId);
    EXPECT_EQ(type, BDC_ERID::FromWords(1, 2, 3, 4));
    EXPECT_EQ(flagItem->GetWidthDataPlaneID(), "Width");
    // The width column's unit is named once, however often the layer is lent.
    for (int lend = 0; lend < 2; ++lend) {
        // The moniker is given back inside the loop because a second request waits for as long as
        // the first is out.
        LayerMoniker* moniker = flagItem->GetLayerMoniker();
        ASSERT_NE(moniker, nullptr);
        // Area flags own both layer files and have mask 3. The curve track further down owns the
        // shape file alone and has mask 1.
        EXPECT_EQ(moniker->GetFilesMask(), 3u);
        ASSERT_NE(moniker->GetColumnUnits(), nullptr);
        // A size of 2 on the second pass would mean that the unit is added again with every lend.
        EXPECT_EQ(moniker->GetColumnUnits()->size(), 1u);
        EXPECT_TRUE(flagItem->ReleaseLayerMoniker(moniker));
    }
    flagItem->Unuse(1);
}

TEST_F(SpatialCatalogManagerTest, StaleLayerFilesOfTheNewIdRefuseTheAdd)
{
    // Ids are time based: with the stored sequence put back, the next id is
    // the one just made, unless the second turned meanwhile.
    const std::uint16_t sequence = 0x1234;
    bool provoked = false;
    // A turned second yields another id and the add succeeds. That attempt is undone and repeated,
    // up to five times in total.
    for (int attempt = 0; attempt < 5 && !provoked; ++attempt) {
        // The generator must drop its state in memory so that it starts again from the sequence
        // stored next.
        BDC_UUID::ForgetGeneratorState();
        ASSERT_TRUE(BDC_UUID::StoreClockSequence(sequence));
        const BDC_ERID predicted = BDC_UUID().Generate().GetERID();
        // The same reset is repeated so that the manager's add starts from exactly the state that
        // produced the predicted id.
        BDC_UUID::ForgetGeneratorState();
        ASSERT_TRUE(BDC_UUID::StoreClockSequence(sequence));
        // One stale file is enough for the refusal; its name is the one the boundary's data file
        // would get.
        const fs::path stale = Layer(field, "Boundary" + ERIDToText(predicted, false), ".fdData");
        fs::create_directories(stale.parent_path());
        // The temporary stream closes at the end of the statement, so the file is on disk before
        // the add looks for it.
        std::ofstream(stale) << "old";
        testsupport::OutputCapture output;
        BDC_ERID id;
        const std::uint32_t added = manager.AddBoundary(field, &id);
        // The id differed from the predicted one. Both the stale file and the new boundary are
        // removed so that the next attempt starts from an empty field.
        if (added == 1) {
            fs::remove(stale);
            EXPECT_EQ(manager.DeleteBoundary(field, id), 1u);
            continue;
        }
        provoked = true;
        EXPECT_TRUE(output.Contains("SpatialCatalogManager::GeneralAddLayer : ERID Overlap detected\n"));
        EXPECT_EQ(Record(field, ITEM_TYPE_BOUNDARY, predicted), nullptr) << "the new record is given up";
    }
    EXPECT_TRUE(provoked) << "the clock turned a second at every attempt";
}

// ---- Deletes ----

TEST_F(SpatialCatalogManagerTest, DeletesRefuseHeldItemsAndRemoveTheLayerFiles)
{
    // A way of holding the boundary, with the answer the delete must give meanwhile. The hold
    // function stores in its second argument how to let go again.
    struct Case {
        const char* what;
        std::function<void(const BDC_ERID&, std::function<void()>&)> hold;  // sets the undo
        std::uint32_t result;
    };
    const std::vector<Case> cases = {
        {"collection handed out",
         [&](const BDC_ERID&, std::function<void()>& undo) {
             // Being handed out is enough to block the delete; the collection doesn't have to be
             // locked or the boundary looked at.
             SpatialItemsCollection* boundaries = nullptr;
             ASSERT_EQ(manager.GetBoundaryCollection(field, boundaries), SC_SUCCESS);
             // Captures the pointer by value because the local variable is gone by the time undo
             // runs.
             undo = [boundaries] {
                 boundaries->Lock();
                 boundaries->Release();
             };
         },
         0},
        {"purpose registered",
         [&](const BDC_ERID& id, std::function<void()>& undo) {
             SpatialItem* item = Keep(field, ITEM_TYPE_BOUNDARY, id, USE_PURPOSE_BOUNDARY_RECORDING);
             ASSERT_NE(item, nullptr);
             undo = [item] { item->Unuse(USE_PURPOSE_BOUNDARY_RECORDING); };
         },
         0},
        {"free", [](const BDC_ERID&, std::function<void()>&) {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BDC_ERID id;
        ASSERT_EQ(manager.AddBoundary(field, &id), 1u);
        const std::string stem = "Boundary" + ERIDToText(id, false);
        std::function<void()> undo;
        c.hold(id, undo);
        EXPECT_EQ(manager.DeleteBoundary(field, id), c.result);
        // A refused delete must leave the two files and the record in place, and a successful one
        // must remove all three. One flag therefore gives the expectation for each.
        const bool kept = c.result == 0;
        EXPECT_EQ(fs::exists(Layer(field, stem, ".fdShape")), kept);
        EXPECT_EQ(fs::exists(Layer(field, stem, ".fdData")), kept);
        EXPECT_EQ(Record(field, ITEM_TYPE_BOUNDARY, id) != nullptr, kept);
        // The free case sets no undo, and calling an empty std::function would throw.
        if (undo)
            undo();
        if (kept) {
            // Besides proving that the hold was the sole obstacle, this delete leaves the field
            // without boundaries, which the check for a missing collection after the loop needs.
            EXPECT_EQ(manager.DeleteBoundary(field, id), 1u) << "free again";
        }
    }
    EXPECT_EQ(manager.DeleteBoundary(field, BDC_ERID::FromWords(1, 1, 1, 1)), 0u) << "no collection";
    // With one boundary present the collection exists, so the next delete is refused for the
    // unknown id and must leave this record alone.
    BDC_ERID kept;
    ASSERT_EQ(manager.AddBoundary(field, &kept), 1u);
    EXPECT_EQ(manager.DeleteBoundary(field, BDC_ERID::FromWords(1, 1, 1, 1)), 0u) << "unknown item";
    EXPECT_NE(Record(field, ITEM_TYPE_BOUNDARY, kept), nullptr);
}

TEST_F(SpatialCatalogManagerTest, DeletingAllCurveTracksEmptiesFieldsThatHaveThem)
{
    const BDC_ERID other = root.AddField("Other");
    const VariableNumber latitude = Number(76, "arcdeg", 45.0);
    const VariableNumber longitude = Number(77, "arcdeg", -93.0);
    BDC_ERID first, second, line;
    ASSERT_EQ(manager.AddCurveTrack(field, &latitude, &longitude, &first), 1u);
    ASSERT_EQ(manager.AddCurveTrack(field, &latitude, &longitude, &second), 1u);
    // Gives the second field an item of another type, which must survive the deletion.
    ASSERT_EQ(manager.AddABLine(other, DefinedTypeValue(), &line), 1u);
    // False means that some field had nothing to delete, not that nothing was deleted: the curve
    // tracks of the first field are gone, as the next checks show.
    EXPECT_FALSE(manager.DeleteAllCurveTracks()) << "the other field had no curve tracks";
    // Removing the last item removes the collection too, hence the result for a type without data
    // and not an empty collection.
    EXPECT_EQ(manager.FindCollection(field, ITEM_TYPE_CURVE_TRACK), SC_PROG_NO_DATA_TYPE);
    EXPECT_FALSE(fs::exists(Layer(field, "CurveTrack" + ERIDToText(first, false), ".fdShape")));
    EXPECT_EQ(manager.FindCollection(other, ITEM_TYPE_AB_LINE), SC_SUCCESS);
}

TEST_F(SpatialCatalogManagerTest, RemovingTheLastCircleMarksTheABLines)
{
    BDC_ERID line, circle;
    ASSERT_EQ(manager.AddABLine(field, DefinedTypeValue(), &line), 1u);
    ASSERT_EQ(manager.AddCircleTrack(field, 1.0, 2.0, Number(138, "cm", 0.0), "C", &circle), 1u);
    SpatialDataCollection* lines = Data(field, ITEM_TYPE_AB_LINE);
    // Passing true clears the mark left by the add, and passing false reads it without clearing.
    // The next line confirms that the mark is down before the circle goes.
    SpatialCatalogSystem::IsCollectionModified(lines, true);
    ASSERT_FALSE(SpatialCatalogSystem::IsCollectionModified(lines, false));
    EXPECT_EQ(manager.DeleteCircleTrack(field, circle), 1u);
    // No AB line was changed, yet their collection must be marked once the field has lost its last
    // circle.
    EXPECT_TRUE(SpatialCatalogSystem::IsCollectionModified(lines, false));
}

// ---- Monikers ----

TEST_F(SpatialCatalogManagerTest, ItemsWithoutLayerFilesLendNoMonikerEvenWhileHeld)
{
    const BDC_ERID id = AddABLine(field, "L");
    SpatialItem* item = Keep(field, ITEM_TYPE_AB_LINE, id, 5);
    ASSERT_NE(item, nullptr);
    SpatialItemsCollection* lines = nullptr;
    ASSERT_EQ(manager.GetABLineCollection(field, lines), SC_SUCCESS);
    std::atomic<bool> holding{false};
    std::atomic<bool> done{false};
    // A second thread keeps the collection locked, so the calls below show that an item without
    // layer files answers without waiting for that lock.
    std::thread holder([&] {
        lines->Lock();
        holding = true;
        testsupport::WaitFor([&] { return done.load(); });
        lines->Release();
    });
    // Without this wait the moniker calls could run before the lock is taken and would prove
    // nothing.
    ASSERT_TRUE(testsupport::WaitFor([&] { return holding.load(); }));
    EXPECT_EQ(item->GetLayerMoniker(), nullptr);
    // There is nothing to give back, so releasing a null moniker is refused for this item.
    LayerMoniker* none = nullptr;
    EXPECT_FALSE(item->ReleaseLayerMoniker(none));
    // The holder waits for this flag before it releases, so it must be set before the join.
    done = true;
    holder.join();
    item->Unuse(5);
}

TEST_F(SpatialCatalogManagerTest, ASecondMonikerWaitsForTheFirstToComeBack)
{
    const VariableNumber latitude = Number(76, "arcdeg", 45.0);
    const VariableNumber longitude = Number(77, "arcdeg", -93.0);
    BDC_ERID id;
    ASSERT_EQ(manager.AddCurveTrack(field, &latitude, &longitude, &id), 1u);
    auto* track = Keep<CurveTrackSpatialItem>(field, ITEM_TYPE_CURVE_TRACK, id, USE_PURPOSE_CURVE_TRACK);
    ASSERT_NE(track, nullptr);
    LayerMoniker* first = track->GetLayerMoniker();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetFolder(), catalog.FieldFolder(field));
    EXPECT_EQ(first->GetFileName(), "CurveTrack" + ERIDToText(id, false));
    // A curve track has the shape file alone, hence a single bit in the mask.
    EXPECT_EQ(first->GetFilesMask(), 1u);

    // Written by the second thread and read here while it still runs, which is why both are
    // atomic.
    std::atomic<pid_t> waiter{0};
    std::atomic<LayerMoniker*> second{nullptr};
    std::thread other([&] {
        // The thread id is published before the call that blocks, so that the main thread knows
        // which thread to watch.
        waiter = testsupport::CurrentThreadId();
        second = track->GetLayerMoniker();
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return waiter.load() != 0; }));
    // Waits for the thread to be really blocked. A null second moniker alone could also mean that
    // the thread hasn't got as far as asking.
    ASSERT_TRUE(testsupport::WaitUntilBlocked(waiter.load()));
    EXPECT_EQ(second.load(), nullptr);

    // The layer was saved 100 m around the reference point.
    first->SetModified(1);
    Extent saved(100.0, -100.0, 100.0, -100.0);
    saved.SetUnitOfMeasureById("m");
    first->SetExtent(saved);
    // Any address other than the lent moniker's will do. The refused release must recognise it by
    // address alone, because it doesn't point at a moniker.
    LayerMoniker* foreign = reinterpret_cast<LayerMoniker*>(&saved);
    EXPECT_FALSE(track->ReleaseLayerMoniker(foreign)) << "not the lent one";
    // Takes the pointer by reference and sets it to null so that the caller can't go on using the
    // moniker. It also lets the waiting thread continue, so the join has to come after it.
    EXPECT_TRUE(track->ReleaseLayerMoniker(first));
    EXPECT_EQ(first, nullptr);
    other.join();
    ASSERT_NE(second.load(), nullptr);

    // The saved extent is shifted by the track's reference point: 45 + 100 = 145 north, 45 - 100 =
    // -55 south, -93 + 100 = 7 east and -93 - 100 = -193 west.
    const SpatialData* record = Record(field, ITEM_TYPE_CURVE_TRACK, id);
    EXPECT_DOUBLE_EQ(record->MBR.GetNorth(), 145.0);
    EXPECT_DOUBLE_EQ(record->MBR.GetSouth(), -55.0);
    EXPECT_DOUBLE_EQ(record->MBR.GetEast(), 7.0);
    EXPECT_DOUBLE_EQ(record->MBR.GetWest(), -193.0);
    EXPECT_EQ(record->modified, 1u);

    // This moniker was not marked as modified, so its extent is not taken over. Applying the shift
    // again would have moved the record's values.
    LayerMoniker* unchanged = second.load();
    EXPECT_TRUE(track->ReleaseLayerMoniker(unchanged));
    EXPECT_DOUBLE_EQ(record->MBR.GetNorth(), 145.0) << "an unsaved layer keeps the extent";
    track->Unuse(USE_PURPOSE_CURVE_TRACK);
}

TEST_F(SpatialCatalogManagerTest, ALayerNameFromAFileThatIsNoBareNameIsNotLent)
{
    // As the catalog loader files a boundary read from a catalog file.
    std::unique_ptr<SpatialData> created = CreateSpatialData(ITEM_TYPE_BOUNDARY, 0);
    created->erid = BDC_ERID::FromWords(6, 0, 0, 1);
    created->fieldId = field;
    // A layer name must be a single file name within the field's folder; this one contains parent
    // folders.
    created->fileName = "..\\..\\Escaped";
    // Copied beforehand because created is handed to the catalog below and is not read again.
    const BDC_ERID id = created->erid;
    // GeneralAddData is called on the catalog directly, bypassing the manager, so the test takes
    // the catalog lock itself.
    catalog.Lock();
    ASSERT_EQ(catalog.GeneralAddData(field, created, ITEM_TYPE_BOUNDARY), 1u);
    catalog.Unlock();
    auto* boundary = Keep<BoundarySpatialItem>(field, ITEM_TYPE_BOUNDARY, id, USE_PURPOSE_BOUNDARY_RECORDING);
    ASSERT_NE(boundary, nullptr);
    EXPECT_EQ(boundary->GetLayerMoniker(), nullptr);
    // The renewal must fail as well and leave the boundary under its old id.
    EXPECT_FALSE(boundary->RenewERID());
    BDC_ERID now;
    boundary->GetERID(now);
    EXPECT_EQ(now, id);
    EXPECT_TRUE(boundary->HasLayerMonikerOut() == false);
    boundary->Unuse(USE_PURPOSE_BOUNDARY_RECORDING);
}

TEST_F(SpatialCatalogManagerTest, AnExtentWithoutUnitIsRefused)
{
    BDC_ERID id;
    ASSERT_EQ(manager.AddBoundary(field, &id), 1u);
    auto* boundary = Keep<BoundarySpatialItem>(field, ITEM_TYPE_BOUNDARY, id, USE_PURPOSE_BOUNDARY_RECORDING);
    ASSERT_NE(boundary, nullptr);
    SpatialData* record = Record(field, ITEM_TYPE_BOUNDARY, id);
    // The add left the record marked. Clearing the mark by hand lets the test see which of the two
    // SetExtent calls sets it.
    record->modified = 0;
    {
        // The inner scope limits the recorder to the call that is expected to assert.
        testsupport::AssertionRecorder asserts;
        EXPECT_EQ(boundary->SetExtent(Extent(1.0, -1.0, 1.0, -1.0)), 0u);
        EXPECT_TRUE(asserts.Saw("UofM != NULL"));
    }
    EXPECT_EQ(record->modified, 0u);
    // The refused extent must not be stored even in part: north is still 0 and not 1.
    EXPECT_EQ(boundary->GetExtent().GetNorth(), 0.0);
    Extent extent(2.0, -2.0, 3.0, -3.0);
    extent.SetUnitOfMeasureById("m");
    EXPECT_EQ(boundary->SetExtent(extent), 1u);
    EXPECT_EQ(record->modified, 1u);
    EXPECT_EQ(boundary->GetExtent().GetEast(), 3.0);
    boundary->Unuse(USE_PURPOSE_BOUNDARY_RECORDING);
}

// ---- Accessors ----

TEST_F(SpatialCatalogManagerTest, SettersChangeOnlyWithValidValuesAndMarkTheRecord)
{
    const BDC_ERID lineId = AddABLine(field, "L");
    BDC_ERID headlandId, boundaryId;
    ASSERT_EQ(manager.AddHeadland(field, "H", &headlandId), 1u);
    ASSERT_EQ(manager.AddBoundary(field, &boundaryId), 1u);
    auto* line = Keep<ABLineSpatialItem>(field, ITEM_TYPE_AB_LINE, lineId, 5);
    auto* headland = Keep<HeadlandSpatialItem>(field, ITEM_TYPE_HEADLAND, headlandId, 1);
    auto* boundary = Keep<BoundarySpatialItem>(field, ITEM_TYPE_BOUNDARY, boundaryId, 1);
    ASSERT_TRUE(line != nullptr && headland != nullptr && boundary != nullptr);
    // The records are read directly because the modified mark is cleared and checked on them, not
    // on the items.
    SpatialData* lineRecord = Record(field, ITEM_TYPE_AB_LINE, lineId);
    SpatialData* headlandRecord = Record(field, ITEM_TYPE_HEADLAND, headlandId);
    SpatialData* boundaryRecord = Record(field, ITEM_TYPE_BOUNDARY, boundaryId);

    // A change and its effect on one record. The change returns the expected mark; for the
    // headland offset that is the setter's own answer, so the answer and the mark must agree.
    struct Case {
        const char* what;
        SpatialData* record;
        std::function<bool()> change;  // true when the record must be marked
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"invalid heading", lineRecord,
         [&] {
             // A valid heading is set first and its mark cleared. The invalid one must then leave
             // both the 12 degrees and the cleared mark as they are.
             line->SetABLineHeading(Number(3, "arcdeg", 12.0));
             lineRecord->modified = 0;
             EXPECT_FALSE(line->SetABLineHeading(VariableNumber()));
             return false;
         },
         [&] { EXPECT_DOUBLE_EQ(line->GetABLineHeading().GetSourceValue(), 12.0); }},
        {"plain value", lineRecord, [&] { line->SetAPointLatitude(45.5); return true; },
         [&] { EXPECT_EQ(line->GetAPointLatitude(), 45.5); }},
        {"invalid headland offset", headlandRecord,
         [&] { return headland->SetHeadlandOffset(VariableNumber()); }, [] {}},
        {"boundary name 7 read", boundaryRecord,
         [&] {
             // Two names exist, so reading index 7 must fall back to "Unknown" and 0 without
             // inserting an entry. The map still has 2 names afterwards.
             boundary->SetBoundaryName(0, "Outer");
             boundary->SetBoundaryName(1, "Pond");
             boundaryRecord->modified = 0;
             EXPECT_EQ(boundary->GetBoundaryName(7), "Unknown");
             EXPECT_EQ(boundary->GetPassable(7), 0u);
             return false;
         },
         [&] { EXPECT_EQ(static_cast<BoundarySpatialData*>(boundaryRecord)->boundaryNames.size(), 2u); }},
        {"remove a name without headland", boundaryRecord,
         [&] {
             // Works on the name "Pond" set by the case before, so the order of the cases matters.
             // The answer is 0 because no headland belongs to index 1, but the name is removed and
             // the record marked all the same.
             EXPECT_EQ(boundary->RemoveBoundaryId(1), 0u);
             return true;
         },
         [&] {
             EXPECT_EQ(static_cast<BoundarySpatialData*>(boundaryRecord)->boundaryNames.count(1), 0u);
             EXPECT_EQ(boundary->GetBoundaryName(1), "Unknown");
         }},
        {"remove a headland group", boundaryRecord,
         [&] {
             // Now index 0 does refer to a headland, so the same call answers 1 and the reference
             // must be gone afterwards.
             boundary->SetHeadlandERID(0, headlandId);
             EXPECT_EQ(boundary->RemoveBoundaryId(0), 1u);
             return true;
         },
         [&] {
             // Starts as a defined id, so that finding it undefined shows that the getter wrote to
             // it.
             BDC_ERID none = BDC_ERID::FromWords(1, 1, 1, 1);
             boundary->GetHeadlandERID(0, none);
             EXPECT_TRUE(none.IsUndefined());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts unmarked, whatever the adds or earlier cases left behind.
        c.record->modified = 0;
        const bool marks = c.change();
        EXPECT_EQ(c.record->modified, marks ? 1u : 0u);
        c.check();
    }
    line->Unuse(5);
    headland->Unuse(1);
    boundary->Unuse(1);
}

TEST_F(SpatialCatalogManagerTest, APrescriptionAnswersItsRatesByCode)
{
    // Prescriptions come only from catalog files: filed as the loader files them.
    std::unique_ptr<SpatialData> created = CreateSpatialData(ITEM_TYPE_PRESCRIPTION, 0);
    // A typed view of the record for filling it in. The id is read through it again after filing,
    // which relies on the catalog keeping this very object.
    auto* prescription = static_cast<PrescriptionSpatialData*>(created.get());
    prescription->erid = BDC_ERID::FromWords(3, 0, 0, 1);
    prescription->fieldId = field;
    // The codes are deliberately not in the order of their rates, so that sorting by code and
    // sorting by rate give different lists.
    prescription->valueLookup = {{1, 80.0}, {2, 120.0}, {3, 100.0}};
    catalog.Lock();
    ASSERT_EQ(catalog.GeneralAddData(field, created, ITEM_TYPE_PRESCRIPTION), 1u);
    catalog.Unlock();
    auto* item = Keep<PrescriptionSpatialItem>(field, ITEM_TYPE_PRESCRIPTION, prescription->erid, USE_PURPOSE_RATE_CONTROL);
    ASSERT_NE(item, nullptr);
    double rate = -1.0;
    EXPECT_EQ(item->GetRate(2, rate), 1u);
    EXPECT_EQ(rate, 120.0);
    // An unknown code answers 0 and also overwrites rate, so the 120 from the previous call
    // doesn't linger.
    EXPECT_EQ(item->GetRate(9, rate), 0u);
    EXPECT_EQ(rate, 0.0);
    std::vector<PrescriptionSpatialItem::Rate> rates;
    // The rates come back from highest to lowest: 120 has code 2, 100 has code 3 and 80 has code
    // 1.
    ASSERT_EQ(item->GetAllRates(rates), 3u);
    EXPECT_EQ(rates[0].encodedValue, 2u);
    EXPECT_EQ(rates[1].encodedValue, 3u);
    EXPECT_EQ(rates[2].encodedValue, 1u);
    LayerMoniker* none = nullptr;
    EXPECT_TRUE(item->ReleaseLayerMoniker(none)) << "a prescription always answers 1";
    item->Unuse(USE_PURPOSE_RATE_CONTROL);
}

// ---- Writers ----

// Writes what it is told to, failing while fail is set.
class RecordingStore : public SpatialCatalogFileStore {
public:
    void ReadFieldFiles(SpatialCatalogSystem&, const BDC_ERID&, const std::string&) override {}
    bool WriteFile(SpatialCatalogSystem&, SpatialCatalogFile file, const BDC_ERID&) override
    {
        // Recorded before the result is decided, so a failed attempt counts as well. The tests
        // below count attempts, not successes.
        written.push_back(file);
        return !fail;
    }
    bool fail = false;
    std::vector<SpatialCatalogFile> written;
};

TEST_F(SpatialCatalogManagerTest, ARenewedBoundaryTakesItsNewPairOnlyOnceItIsCompleteAndListed)
{
    struct Case {
        const char* what;
        std::vector<const char*> saved;  // the files of the new pair that the save left
        bool written;                    // whether the catalog file can be written
        bool renewed;
    };
    const Case cases[] = {
        {"both files saved and listed", {".fdShape", ".fdData"}, true, true},
        {"the data file missing", {".fdShape"}, true, false},
        {"the catalog file not written", {".fdShape", ".fdData"}, false, false},
    };
    RecordingStore store;
    // The catalog keeps a pointer to this local store, so it has to be detached before the test
    // ends; the fixture's catalog outlives it.
    catalog.SetFileStore(&store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BDC_ERID id;
        ASSERT_EQ(manager.AddBoundary(field, &id), 1u);
        const std::string oldStem = "Boundary" + ERIDToText(id, false);
        // Gives the old pair known files on disk, so that the checks at the end can tell which
        // pair was kept.
        for (const char* extension : {".fdShape", ".fdData"})
            std::ofstream(Layer(field, oldStem, extension)) << "old";
        auto* boundary = Keep<BoundarySpatialItem>(field, ITEM_TYPE_BOUNDARY, id, USE_PURPOSE_BOUNDARY_RECORDING);
        ASSERT_NE(boundary, nullptr);
        EXPECT_FALSE(boundary->RenewERID()) << "nothing prepared";

        LayerMoniker* moniker = boundary->GetLayerMoniker();
        ASSERT_NE(moniker, nullptr);
        // A moniker that this boundary did not lend, so no renewal may be prepared with it.
        LayerMoniker foreign;
        EXPECT_FALSE(boundary->PrepareRenewal(foreign));
        // Gives the lent moniker a new file name while the record keeps the old one. Saving
        // through the moniker therefore leaves the old pair untouched.
        ASSERT_TRUE(boundary->PrepareRenewal(*moniker));
        const std::string newStem = moniker->GetFileName();
        EXPECT_NE(newStem, oldStem);
        // Plays the part of the save, leaving both files or just the shape file under the new
        // name.
        for (const char* extension : c.saved)
            std::ofstream(Layer(field, newStem, extension)) << "new";
        EXPECT_FALSE(boundary->RenewERID()) << "the moniker is still out";
        ASSERT_TRUE(boundary->ReleaseLayerMoniker(moniker));

        // Set after the add and the release, so that the failure hits the renewal's own write, and
        // cleared of earlier attempts so that just that write is counted.
        store.fail = !c.written;
        store.written.clear();
        EXPECT_EQ(boundary->RenewERID(), c.renewed);
        BDC_ERID now;
        boundary->GetERID(now);
        const std::string kept = c.renewed ? newStem : oldStem;
        EXPECT_EQ(boundary->GetFileName(), kept);
        // The id changes together with the file name or not at all.
        EXPECT_EQ(now == id, !c.renewed);
        // The record must be found under the id the boundary now reports, so after a renewal it is
        // filed under the new one.
        EXPECT_NE(Record(field, ITEM_TYPE_BOUNDARY, now), nullptr);
        // The new files are checked before the catalog write: with the data file missing no write
        // is attempted, with both present there is exactly one, even if it fails.
        EXPECT_EQ(store.written.size(), c.saved.size() == 2 ? 1u : 0u) << "the commit is the catalog write";
        // In the first case the old pair is removed. In the second the lone new shape file is
        // removed. In the third the write failed, so the old pair is kept and the new one stays
        // beside it.
        for (const char* extension : {".fdShape", ".fdData"}) {
            EXPECT_TRUE(fs::exists(Layer(field, kept, extension))) << extension;
            // A pair the file on the medium may name stays; an incomplete one goes.
            EXPECT_EQ(fs::exists(Layer(field, c.renewed ? oldStem : newStem, extension)), !c.written) << extension;
        }
        // The prepared renewal is used up by the attempt, whether it succeeded or not; another one
        // needs a new PrepareRenewal.
        EXPECT_FALSE(boundary->RenewERID()) << "a renewal commits once";
        boundary->Unuse(USE_PURPOSE_BOUNDARY_RECORDING);
    }
    catalog.SetFileStore(nullptr);
}

TEST_F(SpatialCatalogManagerTest, AFailedWriteKeepsTheRecordsModifiedUntilAWriteSucceeds)
{
    RecordingStore store;
    catalog.SetFileStore(&store);
    // Set before the add, because the add itself tries to write the catalog file.
    store.fail = true;
    BDC_ERID line;
    // The add still answers 1: a failed write doesn't undo it, and the line stays in the catalog.
    ASSERT_EQ(manager.AddABLine(field, DefinedTypeValue(), &line), 1u);
    EXPECT_EQ(store.written, std::vector<SpatialCatalogFile>{SpatialCatalogFile::ImportExport});
    EXPECT_EQ(Record(field, ITEM_TYPE_AB_LINE, line)->modified, 1u) << "the failed write is tried again";

    store.fail = false;
    // A successful write clears the mark on the records it covers.
    EXPECT_TRUE(catalog.WriteImportExportFile(field));
    EXPECT_EQ(Record(field, ITEM_TYPE_AB_LINE, line)->modified, 0u);
    store.written.clear();
    // Having nothing to write counts as success, and the store is not called.
    EXPECT_TRUE(catalog.WriteImportExportFile(field));
    EXPECT_TRUE(store.written.empty()) << "nothing modified, nothing written";
    // Here the answer is false, since the new field has no flags at all, unlike a field whose
    // items are merely unmodified.
    EXPECT_FALSE(catalog.WriteFlagsFile(root.AddField("Empty")));
    catalog.SetFileStore(nullptr);
}

}  // namespace
