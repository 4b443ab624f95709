/*
 * Checks how a prescription is selected for an operation, what its product writes into the
 * configuration record, when a stored selection is dropped, and how the look-up shares the catalog
 * with another thread. Most tests document an operation, add a prescription to the catalog, then
 * load, change and save the prescription object, and read the record and change code directly to
 * see the effect. That object belongs to the tab manager singleton, so it has to be loaded for an
 * operation before its settings mean anything for that operation.
 */
#include <array>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "BDC/BDC_FertilizerInterface.hpp"
#include "FDSR/FDSRControllerClass.hpp"
#include "FDSR/FDSRFixedIds.hpp"
#include "FDSR/FDSRPrescriptionClass.hpp"
#include "FDSR/tests/DocumentedProducts.hpp"
#include "SpatialCatalog/PrescriptionSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "TestSupport/ThreadState.hpp"
#include "TestSupport/WaitFor.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

using fdsrtest::AddPrescription;
using fdsrtest::Number;

// Operation ids, used to address the configuration record; the categories are separate constants.
constexpr std::int32_t kApplication = 8;
constexpr std::int32_t kSeeding = 4;
// Serves both as the rate number given to AddPrescription and as the product type of a bound tab,
// so a tab added with it matches those prescriptions, while a tab with 61 does not.
constexpr std::uint32_t kLiquidRate = 51;

// Ids that differ only in their last word, so each n gives a distinct prescription.
BDC_ERID Rx(std::uint32_t n) { return BDC_ERID::FromWords(0x52, 0x58, 0, n); }

std::string Hex(const BDC_ERID& id)
{
    std::string text;
    // Two hex digits and the terminating null. The zero padding keeps a byte such as 0x0a as "0a",
    // so 16 bytes always give 32 digits.
    char two[3];
    for (std::size_t i = 0; i < 16; ++i) {
        std::snprintf(two, sizeof two, "%02x", id.GetID()[i]);
        text += two;
    }
    return text;
}

// Python's own reading of a GUID text into the bytes it has in memory.
std::string PythonBytesLe(const std::string& guid)
{
    // bytes_le stores the first three GUID groups with their bytes reversed and the rest in text
    // order: C86D919C-4B4C-4F75-CC6F becomes 9c916dc84c4b754fcc6f.
    const std::string command = "python3 -c \"import uuid; print(uuid.UUID('" + guid + "').bytes_le.hex())\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    char line[64] = {};
    // popen starts a shell and can succeed even where python3 is absent. Nothing is read then and
    // the result is empty, which the caller takes as a reason to skip.
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    std::string text = read ? line : "";
    // print ends its line with a newline, which has to go before the text can equal the output of
    // Hex.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class FDSRPrescriptionClassTest : public fdsrtest::DocumentedProductsTest {
protected:
    // Each call reaches the same object, so settings made through one call are seen by the next.
    FDSRPrescriptionClass& Prescription() const { return TabManagerClass::GetInstance()->GetPrescription(); }
    // Selects the prescription for the operation as the operator would.
    bool Select(std::int32_t op, const BDC_ERID& rx, bool publish)
    {
        // Loading first replaces the multiplier, override and look-ahead time left from earlier
        // use with those of this record. Without it the save could write another operation's
        // settings along with the new id.
        Prescription().LoadFromConfigRecord(static_cast<std::uint32_t>(op));
        Prescription().SetPrescriptionId(rx);
        return Prescription().SaveToConfigRecord(static_cast<std::uint32_t>(op), publish);
    }
    // Reads the record and not the prescription object, so it shows what a save really stored.
    BDC_ERID StoredRx(std::int32_t op) const
    {
        BDC_ERID id;
        FDSRConfigDataObjectReader(Config()).GetRxID(op, id);
        return id;
    }
};

TEST_F(FDSRPrescriptionClassTest, TheFixedIdsAreTheBytesOfTheirGuidTexts)
{
    struct Case {
        const char* guid;
        const BDC_ERID& id;
    };
    const Case cases[] = {
        {"C86D919C-4B4C-4F75-CC6F-E2B94EABFCA2", FDSRFixedCatalogKey()},
        {"CC643074-B398-4BE1-90BA-6476D842FEC6", FDSRSensorPrescriptionId()},
        {"CC643074-B398-4BE1-90BA-6476D742FEC6", FDSRFixedProductMixId()},
    };
    for (const Case& c : cases) {
        const std::string python = PythonBytesLe(c.guid);
        if (python.empty())
            GTEST_SKIP() << "python3 is not installed";
        EXPECT_EQ(Hex(c.id), python) << c.guid;
    }
    // The two texts differ in a single digit, D8 against D7, so one id could easily be mistaken
    // for the other.
    EXPECT_NE(FDSRSensorPrescriptionId(), FDSRFixedProductMixId());
}

TEST_F(FDSRPrescriptionClassTest, SavingTheSameSettingsTwiceRecordsAndPublishesOnlyTheFirstTime)
{
    Document({kApplication});
    AddPrescription(catalog.Catalog(), catalog.Field(), Rx(1), "north half", BDC_ERID(), kLiquidRate, "l1ha-1");
    FDSRPrescriptionClass& rx = Prescription();
    rx.LoadFromConfigRecord(kApplication);
    EXPECT_EQ(rx.GetPrescriptionName(), "-----");
    rx.SetPrescriptionId(Rx(1));
    rx.SetMultiplier(120.0);
    rx.SetOverrideFlag(true);
    rx.SetOverrideRate(Number(kLiquidRate, "l1ac-1", 12.5));
    rx.SetLookAheadTime(2.5f);

    ASSERT_TRUE(rx.SaveToConfigRecord(kApplication, true));
    std::size_t published = 0;
    // This call also empties the queue. The count is set anew each time, so the 0 expected after
    // the second save is not mixed with this first message.
    const FDSRConfigChangeCode first = Published(&published);
    EXPECT_EQ(published, 1u);
    EXPECT_TRUE(AllSet(first,
                       {FDSR_MINOR_CHANGE_CODE_RX_ID, FDSR_MINOR_CHANGE_CODE_RX_MULTIPLIER,
                        FDSR_MINOR_CHANGE_CODE_RX_OVERRIDE_FLAG, FDSR_MINOR_CHANGE_CODE_RX_OVERRIDE_RATE,
                        FDSR_MINOR_CHANGE_CODE_RX_LOOKAHEAD_TIME}));

    // The same settings again: nothing differs, nothing is recorded or sent.
    EXPECT_FALSE(rx.SaveToConfigRecord(kApplication, true));
    Published(&published);
    EXPECT_EQ(published, 0u);
    // Walks the numeric range between the two codes, so codes lying between them are covered too.
    // The codes of the first save must also be gone by now, since that save published them.
    for (std::uint32_t minor = FDSR_MINOR_CHANGE_CODE_RX_ID; minor <= FDSR_MINOR_CHANGE_CODE_RX_LOOKAHEAD_TIME; ++minor)
        EXPECT_FALSE(Recorded().IsMinorSet(minor)) << minor;

    // What was saved loads back with the catalog's name.
    rx.LoadFromConfigRecord(kApplication);
    EXPECT_EQ(rx.GetPrescriptionId(), Rx(1));
    EXPECT_EQ(rx.GetPrescriptionName(), "north half");
    EXPECT_DOUBLE_EQ(rx.GetMultiplier(), 120.0);
    EXPECT_TRUE(rx.GetOverrideFlag());
    EXPECT_NEAR(fdsrtest::InUnit(rx.GetOverrideRate(), "l1ac-1"), 12.5, 1e-9);
    EXPECT_FLOAT_EQ(rx.GetLookAheadTime(), 2.5f);

    // A change saved without publishing waits for the next publication.
    rx.SetMultiplier(80.0);
    EXPECT_TRUE(rx.SaveToConfigRecord(kApplication, false));
    Published(&published);
    EXPECT_EQ(published, 0u);
    task->PublishConfiguration();
    EXPECT_TRUE(Published().IsMinorSet(FDSR_MINOR_CHANGE_CODE_RX_MULTIPLIER));
}

TEST_F(FDSRPrescriptionClassTest, ANewPrescriptionBringsItsProductIntoTheApplication)
{
    const BDC_ERID herbicides = fdsrtest::NewChemicalType("herbicides");
    const BDC_ERID a = fdsrtest::NewChemical(herbicides, "glyphosate");
    const BDC_ERID b = fdsrtest::NewChemical(herbicides, "dicamba");
    const BDC_ERID water = fdsrtest::NewCarrier("water");
    const BDC_ERID urea = fdsrtest::NewFertilizer("nitrogen", "urea");
    // The total is 100: 95 of water plus 2 and 3 of the chemicals. The base solution rate expected
    // below is the 95.0 passed last, not the 100.0 given with the carrier.
    const BDC_ERID tank = fdsrtest::NewMixTemplate("burndown", {{water, 100.0, true}, {a, 2.0}, {b, 3.0}}, 95.0);
    const BDC_ERID old = fdsrtest::NewChemical(herbicides, "old");
    BDC_ERID nitrogen;
    {
        BDC_FertilizerInterface* fertilizer = nullptr;
        ASSERT_EQ(fdsrtest::Setup().GetFertilizer(urea, fertilizer), 0u);
        // NewFertilizer hands back the id of the product alone, so the id of its type has to be
        // read from the fertilizer itself.
        fertilizer->GetProductTypeRef(nitrogen);
    }

    struct Expected {
        BDC_ERID tankMix;
        BDC_ERID carrier;
        // Slots a case does not list are default-constructed ids. For the tank mix, {a, b}
        // therefore also demands that slots 2 to 5 end up without a product.
        std::array<BDC_ERID, 6> products;
        std::array<BDC_ERID, 6> types;
    };
    struct Case {
        const char* what;
        BDC_ERID product;
        Expected expected;
    };
    const Case cases[] = {
        {"a tank mix of the setup data", tank, {tank, water, {a, b}, {herbicides, herbicides}}},
        {"a chemical", a, {BDC_ERID(), BDC_ERID(), {a}, {herbicides}}},
        {"a fertilizer", urea, {BDC_ERID(), BDC_ERID(), {urea}, {nitrogen}}},
    };
    std::uint32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document({kApplication});
        {
            // What an earlier product left in all six slots.
            FDSRConfigDataObjectWriter w(Config());
            for (std::uint32_t slot = 0; slot < 6; ++slot) {
                w.SetProductType(kApplication, slot, herbicides);
                w.SetProductName(kApplication, slot, old);
            }
            // Clearing has to follow the writes above. Otherwise the product codes checked after
            // the selection could come from filling the slots and not from the save.
            Config()->GetChangeCode().Clear();
        }
        // The counter gives each case its own id, Rx(1) to Rx(3), so a later case cannot pick up
        // the prescription of an earlier one.
        AddPrescription(catalog.Catalog(), catalog.Field(), Rx(++n), c.what, c.product, kLiquidRate, "l1ac-1");
        // Saved without publishing, so the change codes stay in the configuration where Recorded
        // can see them.
        ASSERT_TRUE(Select(kApplication, Rx(n), false));

        FDSRConfigDataObjectReader r(Config());
        BDC_ERID id;
        ASSERT_TRUE(r.GetTankMixERID(kApplication, id));
        EXPECT_EQ(id, c.expected.tankMix);
        ASSERT_TRUE(r.GetCarrierTypeERID(kApplication, id));
        EXPECT_EQ(id, c.expected.carrier);
        for (std::uint32_t slot = 0; slot < 6; ++slot) {
            SCOPED_TRACE(slot);
            ASSERT_TRUE(r.GetIngredientProductERID(kApplication, slot, id));
            EXPECT_EQ(id, c.expected.products[slot]);
            ASSERT_TRUE(r.GetIngredientProductTypeERID(kApplication, slot, id));
            EXPECT_EQ(id, c.expected.types[slot]);
        }
        EXPECT_TRUE(AllSet(Recorded(), {FDSR_MINOR_CHANGE_CODE_RX_ID, FDSR_MINOR_CHANGE_CODE_PRODUCT_TYPE,
                                        FDSR_MINOR_CHANGE_CODE_PRODUCT_NAME}));
        // Of the three products only the mix brings a carrier and rates, so the rate checks and
        // their change codes apply to it alone.
        if (c.product == tank) {
            VariableNumber rate;
            ASSERT_TRUE(r.GetBaseSolutionRate(kApplication, rate));
            EXPECT_NEAR(fdsrtest::InUnit(rate, "l1ac-1"), 95.0, 1e-9);
            for (std::uint32_t slot : {0u, 1u}) {
                ASSERT_TRUE(r.GetIngredientRate(kApplication, slot, rate));
                EXPECT_NEAR(fdsrtest::InUnit(rate, "l1ac-1"), slot == 0 ? 2.0 : 3.0, 1e-9);
            }
            EXPECT_TRUE(AllSet(Recorded(), {FDSR_MINOR_CHANGE_CODE_TANK_MIX_NAME,
                                            FDSR_MINOR_CHANGE_CODE_TANK_MIX_CARRIER_TYPE,
                                            FDSR_MINOR_CHANGE_CODE_TANK_MIX_BASE_SOLUTION_RATE,
                                            FDSR_MINOR_CHANGE_CODE_TANK_MIX_INGREDIENT_RATE}));
        }
    }
}

TEST_F(FDSRPrescriptionClassTest, ASeedingPrescriptionWritesCropVarietyAndTheBrandThatListsIt)
{
    fdsrtest::NewCrop("corn", 7);
    const BDC_ERID acme = fdsrtest::NewBrand("Acme");
    const BDC_ERID zenith = fdsrtest::NewBrand("Zenith");
    const BDC_ERID branded = fdsrtest::NewVariety(7, "Z-101", zenith);
    const BDC_ERID unbranded = fdsrtest::NewVariety(7, "bin run", BDC_ERID());
    // The variety sown before has a brand of its own, Acme, which must not remain once another
    // variety is selected.
    const BDC_ERID other = fdsrtest::NewVariety(7, "A-9", acme);
    struct Case {
        BDC_ERID variety;
        BDC_ERID brand;
    };
    // The second case expects an undefined brand: a variety that no brand lists must clear the
    // brand field.
    const Case cases[] = {{branded, zenith}, {unbranded, BDC_ERID()}};
    std::uint32_t n = 0;
    for (const Case& c : cases) {
        Document({kSeeding});
        {
            // The lot belonged to the variety sown before.
            FDSRConfigDataObjectWriter w(Config());
            // The crop starts at 0, so the 7 read back below can only come from the variety of the
            // prescription, which was created under crop 7.
            w.SetSeedType(kSeeding, 0);
            w.SetSeedVariety(kSeeding, 0, other);
            w.SetSeedLotNumber(kSeeding, 0, "LOT-1");
            Config()->GetChangeCode().Clear();
        }
        AddPrescription(catalog.Catalog(), catalog.Field(), Rx(++n), "zones", c.variety, 61, "seeds1ac-1");
        ASSERT_TRUE(Select(kSeeding, Rx(n), false));
        FDSRConfigDataObjectReader r(Config());
        std::int32_t crop = 0;
        ASSERT_TRUE(r.GetProductUseType(kSeeding, crop));
        EXPECT_EQ(crop, 7);
        BDC_ERID id;
        ASSERT_TRUE(r.GetProductUseVarietyERID(kSeeding, 0, id));
        EXPECT_EQ(id, c.variety);
        ASSERT_TRUE(r.GetProductUseBrandERID(kSeeding, 0, id));
        EXPECT_EQ(id, c.brand);
        std::string lot;
        ASSERT_TRUE(r.GetProductUseLotNumber(kSeeding, 0, lot));
        // LOT-1 must not survive the change of variety, as it would then label seed it does not
        // belong to.
        EXPECT_EQ(lot, "");
        EXPECT_TRUE(AllSet(Recorded(), {FDSR_MINOR_CHANGE_CODE_SEED_TYPE, FDSR_MINOR_CHANGE_CODE_SEED_VARIETY,
                                        FDSR_MINOR_CHANGE_CODE_SEED_LOT_NUMBER, FDSR_MINOR_CHANGE_CODE_RX_ID}));
    }
}

TEST_F(FDSRPrescriptionClassTest, TheSensorPrescriptionIsKeptOnlyForEquipmentOfTypeNoneOrThree)
{
    struct Case {
        std::int32_t equipmentType;  // -1: the operation's own virtual equipment
        bool kept;
    };
    for (const Case& c : {Case{-1, true}, Case{3, true}, Case{5, false}}) {
        SCOPED_TRACE(c.equipmentType);
        Document({kApplication});
        // For -1 no equipment is added, and the operation keeps what Document gave it.
        if (c.equipmentType >= 0)
            Equip(kApplication, c.equipmentType, nullptr);
        TabManagerClass::SetCurrentOperationId(kApplication);
        {
            FDSRConfigDataObjectWriter w(Config());
            // The id goes straight into the record and nothing is added to the catalog for it.
            // When it is kept, both id and name must therefore come without a catalog item.
            ASSERT_TRUE(w.SetRxId(kApplication, FDSRSensorPrescriptionId()));
        }
        Prescription().LoadFromConfigRecord(kApplication);
        if (c.kept) {
            EXPECT_EQ(Prescription().GetPrescriptionId(), FDSRSensorPrescriptionId());
            EXPECT_EQ(Prescription().GetPrescriptionName(), "Greenseeker");
        } else {
            EXPECT_TRUE(Prescription().GetPrescriptionId().IsUndefined());
            EXPECT_EQ(Prescription().GetPrescriptionName(), "-----");
        }
    }
}

// A selection the operation may no longer use is dropped at the next load
// and its undefined id written at the next save; one that cannot be checked
// is kept.
TEST_F(FDSRPrescriptionClassTest, ASelectionIsDroppedWhenItCannotBeUsedAndKeptWhileTheCatalogIsAway)
{
    // Each case names the one condition that decides the outcome. A tab type or controller type of
    // 0 leaves that condition out.
    struct Case {
        const char* what;
        std::uint32_t tabProductType;  // 0: no bound tab
        std::uint32_t controllerType;
        bool inCatalog;
        bool catalogLoaded;
        bool kept;
        const char* name;
    };
    // Keeping the id and knowing the name are separate outcomes: while the catalog is not loaded
    // the id stays, yet the name is still the dashes. In the third case the tab has 61 and the
    // prescription 51, so the selection is dropped although the catalog holds it.
    const Case cases[] = {
        {"found in the field's catalog", 0, 0, true, true, true, "west"},
        {"of the bound tab's product", kLiquidRate, 0, true, true, true, "west"},
        {"of another product than the bound tab's", 61, 0, true, true, false, "-----"},
        {"in no catalog", 0, 0, false, true, false, "-----"},
        {"for a controller that takes no prescription", 0, 20, true, true, false, "-----"},
        {"while the catalog is not loaded", 0, 0, false, false, true, "-----"},
    };
    std::uint32_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document({kApplication});
        TabManagerClass::SetCurrentOperationId(kApplication);
        ++n;
        if (c.inCatalog)
            AddPrescription(catalog.Catalog(), catalog.Field(), Rx(n), "west", BDC_ERID(), kLiquidRate, "l1ac-1");
        if (c.tabProductType != 0) {
            ASSERT_TRUE(TabManagerClass::GetInstance()->AddTab(FDSR_OP_CATEGORY_PRODUCT_APPLICATION, kApplication,
                                                                 3, 0, c.tabProductType, 0));
        }
        {
            FDSRConfigDataObjectWriter w(Config());
            ASSERT_TRUE(w.SetRxId(kApplication, Rx(n)));
            FDSRControllerParameters parameters;
            parameters.ControllerType = c.controllerType;
            ASSERT_TRUE(w.SetControllerParameters(kApplication, parameters));
            // From here on, a recorded prescription id change can only stem from the load and save
            // under test, not from writing the record.
            Config()->GetChangeCode().Clear();
        }
        // Has to come before the load, because the load is what decides whether the selection is
        // kept.
        if (!c.catalogLoaded)
            catalog.Catalog().ClearCatalog();
        Prescription().LoadFromConfigRecord(kApplication);
        EXPECT_EQ(Prescription().GetPrescriptionId(), c.kept ? Rx(n) : BDC_ERID());
        EXPECT_EQ(Prescription().GetPrescriptionName(), c.name);
        // Save reports a change exactly when the selection was dropped: the object then holds an
        // undefined id while the record still has Rx(n). For a kept selection both are equal, and
        // nothing is recorded.
        EXPECT_EQ(Prescription().SaveToConfigRecord(kApplication, false), !c.kept);
        EXPECT_EQ(StoredRx(kApplication), c.kept ? Rx(n) : BDC_ERID());
        EXPECT_EQ(Recorded().IsMinorSet(FDSR_MINOR_CHANGE_CODE_RX_ID), !c.kept);
        // Marks the catalog ready again, so the unloaded state does not reach beyond this case.
        if (!c.catalogLoaded)
            catalog.Catalog().SetCatalogReady();
        // Tabs live in the singleton and would otherwise bind the next case to this one's product
        // type. Removing index 0 until none is left works for any number of tabs.
        while (TabManagerClass::GetInstance()->GetTabCount() > 0)
            TabManagerClass::GetInstance()->RemoveTab(0);
    }
}

TEST_F(FDSRPrescriptionClassTest, APrescriptionOfNoFieldIsFoundUnderTheFixedKey)
{
    Document({kApplication});
    TabManagerClass::SetCurrentOperationId(kApplication);
    // The item is stored under the fixed key and nothing under the field, so a look-up that tried
    // only the field's collection would find no prescription.
    AddPrescription(catalog.Catalog(), FDSRFixedCatalogKey(), Rx(1), "whole farm", BDC_ERID(), kLiquidRate,
                    "gal1ac-1", 150.0);
    ASSERT_TRUE(Select(kApplication, Rx(1), false));
    EXPECT_TRUE(Prescription().RefreshPrescription());
    EXPECT_EQ(Prescription().GetPrescriptionName(), "whole farm");
}

// Map-based rate control reads the catalog's prescription items from its
// own thread: the look-up changes their rates only while it holds the
// prescription collection.
TEST_F(FDSRPrescriptionClassTest, TheLookUpShowsTheRatesInTheRateUnitOnlyWhileItHoldsTheCollection)
{
    Document({kApplication});
    TabManagerClass::SetCurrentOperationId(kApplication);
    // The amount and the unit shown are independent: 150.0 is read back in l1ha-1 at the end,
    // while gal1ac-1 is the target unit the look-up has to set.
    AddPrescription(catalog.Catalog(), catalog.Field(), Rx(1), "zones", BDC_ERID(), kLiquidRate, "gal1ac-1", 150.0);
    ASSERT_TRUE(Select(kApplication, Rx(1), false));

    SpatialItemsCollection* held = nullptr;
    ASSERT_EQ(SpatialCatalogManager::GetInstance().GetPrescriptionCollection(catalog.Field(), held), SC_SUCCESS);
    // The lock is taken before the worker starts, so the look-up cannot reach the items before
    // this thread has noted their state.
    held->Lock();
    auto* item = dynamic_cast<PrescriptionSpatialItem*>(held->GetItem(Rx(1)));
    ASSERT_NE(item, nullptr);
    // Kept as rate control keeps the prescription it applies.
    ASSERT_EQ(item->Use(USE_PURPOSE_RATE_CONTROL), SC_SUCCESS);
    // Copied as text, so it still shows the earlier unit after the item changes. It must differ
    // from gal1ac-1, or the change made by the look-up could not be noticed.
    const std::string before = item->GetMinimumRate().GetTargetUnitOfMeasure()->GetDomainId();
    EXPECT_NE(before, "gal1ac-1");

    // Zero means that the worker has not yet reported its thread id.
    std::atomic<pid_t> worker{0};
    // A plain bool is enough: the worker writes it and this thread reads it only after join, which
    // orders the two.
    bool found = false;
    std::thread lookUp([&] {
        // The id is stored before the look-up. In the other order the worker would wait for the
        // collection without having reported its id, and this thread could not tell which thread
        // to watch.
        worker = testsupport::CurrentThreadId();
        found = Prescription().LookUpPrescription();
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return worker.load() != 0; }));
    // The result is kept and checked with EXPECT, which carries on after a failure, so the
    // collection is still released and the worker joined.
    const bool blocked = testsupport::WaitUntilBlocked(worker.load());
    EXPECT_TRUE(blocked) << "the look-up did not wait for the collection";
    // Read while the collection is still held: the waiting look-up must not have touched the rate
    // yet.
    EXPECT_EQ(item->GetMinimumRate().GetTargetUnitOfMeasure()->GetDomainId(), before);
    // Release has to come before join. The worker waits for this collection, so joining first
    // would leave both threads waiting for each other.
    held->Release();
    lookUp.join();
    EXPECT_TRUE(found);
    EXPECT_EQ(item->GetMinimumRate().GetTargetUnitOfMeasure()->GetDomainId(), "gal1ac-1");
    // Only the unit shown has changed; the amount is still 150.0 in l1ha-1.
    EXPECT_NEAR(fdsrtest::InUnit(item->GetMinimumRate(), "l1ha-1"), 150.0, 1e-9);
    // Pairs with the Use above, under the same purpose.
    item->Unuse(USE_PURPOSE_RATE_CONTROL);
}

} // namespace
