#include <string>
#include <vector>

#include "FDSR/FDSRCarrierClass.hpp"
#include "FDSR/FDSRControllerClass.hpp"
#include "FDSR/FDSRFixedIds.hpp"
#include "FDSR/FDSRIngredientClass.hpp"
#include "FDSR/FDSRPlantingSeedingClass.hpp"
#include "FDSR/FDSRPrescriptionClass.hpp"
#include "FDSR/FDSRProductApplicationClass.hpp"
#include "FDSR/tests/DocumentedProducts.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

using fdsrtest::InUnit;
using fdsrtest::Number;

constexpr std::int32_t kApplication = 8;
constexpr std::int32_t kSeeding = 4;

std::string UnitOf(const VariableNumber& n)
{
    return n.GetSourceUnitOfMeasure() != nullptr ? n.GetSourceUnitOfMeasure()->GetDomainId() : "";
}

class FDSRProductClassesTest : public fdsrtest::DocumentedProductsTest {
protected:
    void SetUp() override
    {
        DocumentedProductsTest::SetUp();
        herbicides = fdsrtest::NewChemicalType("herbicides");
        a = fdsrtest::NewChemical(herbicides, "glyphosate");
        b = fdsrtest::NewChemical(herbicides, "dicamba");
        water = fdsrtest::NewCarrier("water");
        tank = fdsrtest::NewMixTemplate("burndown", {{water, 100.0, true}, {a, 2.0}, {b, 3.0}}, 100.0);
    }
    FDSRProductApplicationClass& Application() const
    {
        return *dynamic_cast<FDSRProductApplicationClass*>(
            TabManagerClass::GetInstance()->OperationOf(FDSR_OP_CATEGORY_PRODUCT_APPLICATION));
    }
    FDSRPlantingSeedingClass& Seeding() const
    {
        return *dynamic_cast<FDSRPlantingSeedingClass*>(
            TabManagerClass::GetInstance()->OperationOf(FDSR_OP_CATEGORY_SEEDING));
    }
    // The tank mix as the configuration records one: mix, carrier and its
    // rate, and the two ingredients.
    void ConfigureMix(const BDC_ERID& mix)
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetTankMixName(kApplication, mix));
        ASSERT_TRUE(w.SetCarrierType(kApplication, water));
        ASSERT_TRUE(w.SetBaseSolutionRate(kApplication, Number(31, "l1ac-1", 100.0)));
        for (std::uint32_t slot : {0u, 1u}) {
            ASSERT_TRUE(w.SetProductType(kApplication, slot, herbicides));
            ASSERT_TRUE(w.SetProductName(kApplication, slot, slot == 0 ? a : b));
            ASSERT_TRUE(w.SetIngredientRate(kApplication, slot, Number(31, "l1ac-1", 2.0 + slot)));
        }
        Config()->GetChangeCode().Clear();
    }
    BDC_ERID StoredMix() const
    {
        BDC_ERID id;
        FDSRConfigDataObjectReader(Config()).GetTankMixERID(kApplication, id);
        return id;
    }

    BDC_ERID herbicides, a, b, water, tank;
};

TEST_F(FDSRProductClassesTest, ATankMixLoadsAsAMixOnlyWhileItCanBeDocumentedAsOne)
{
    const BDC_ERID deleted = fdsrtest::NewMixTemplate("gone", {{water, 90.0, true}, {a, 1.0}}, 90.0);
    const VariableNumber massTarget = Number(47, "kg1ha-1", 120.0);
    struct Case {
        const char* what;
        BDC_ERID mix;
        std::int32_t equipmentType;  // -1: the operation's own virtual equipment
        bool tankMix;
    };
    const Case cases[] = {
        {"a template of the setup data", tank, -1, true},
        {"the fixed product mix, which names no template", FDSRFixedProductMixId(), -1, true},
        {"a template deleted from the setup data", deleted, -1, false},
        {"a volume carrier on equipment that meters a mass", tank, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Document({kApplication});
        if (c.mix == deleted) {
            ASSERT_EQ(fdsrtest::Setup().DeleteEntity(deleted), BDC_SUCCESS);
        }
        ConfigureMix(c.mix);
        if (c.equipmentType >= 0)
            Equip(kApplication, c.equipmentType, &massTarget);

        FDSRProductApplicationClass& application = Application();
        application.LoadFromConfigRecord(kApplication);
        EXPECT_EQ(application.GetMixMode(), c.tankMix ? 1u : 0u);
        EXPECT_EQ(application.GetTankMix(), c.tankMix ? c.mix : BDC_ERID());
        EXPECT_EQ(application.GetIngredient(0).GetProduct(), a);
        EXPECT_EQ(application.GetIngredient(0).GetProductName(), "glyphosate");
        EXPECT_EQ(application.GetIngredient(1).GetProduct(), c.tankMix ? b : BDC_ERID());
        EXPECT_EQ(application.GetIngredient(1).GetProductName(), c.tankMix ? "dicamba" : "");
        EXPECT_EQ(application.GetCarrier().GetCarrier(), c.tankMix ? water : BDC_ERID());
        EXPECT_EQ(application.GetCarrier().GetCarrierName(), c.tankMix ? "water" : "");

        // Taken as a single product, the next save drops the mix.
        application.SaveToConfigRecord(kApplication, false);
        EXPECT_EQ(StoredMix(), c.tankMix ? c.mix : BDC_ERID());
        EXPECT_EQ(Recorded().IsMinorSet(FDSR_MINOR_CHANGE_CODE_TANK_MIX_NAME), !c.tankMix);
    }
}

TEST_F(FDSRProductClassesTest, TheCarrierTakesTheKindOfRateTheEquipmentMeters)
{
    Document({kApplication});
    ConfigureMix(tank);
    const VariableNumber massTarget = Number(47, "kg1ha-1", 120.0);
    Equip(kApplication, 3, &massTarget);
    FDSRCarrierClass carrier;
    carrier.LoadFromConfigRecord(kApplication);
    EXPECT_EQ(carrier.GetCarrier(), water);
    EXPECT_EQ(UnitOf(carrier.GetRate()), "kg1ha-1");
    EXPECT_DOUBLE_EQ(carrier.GetRate().GetSourceValue(), 0.0);
}

TEST_F(FDSRProductClassesTest, AnUnchangedCarrierSavesNothingAndAChangedOneRefreshesTheShownTabOnce)
{
    Document({kApplication});
    ConfigureMix(tank);
    TabManagerClass& tabs = *TabManagerClass::GetInstance();
    ASSERT_TRUE(tabs.AddTab(FDSR_OP_CATEGORY_PRODUCT_APPLICATION, kApplication, 0, 0, 0, 1));
    TabManagerClass::SetCurrentOperationId(kApplication);
    Application().UpdateSummaryScreen(0, tabs.GetTabs()[0]);
    EXPECT_NEAR(InUnit(Application().GetCarrier().GetRate(), "l1ac-1"), 100.0, 1e-9);

    FDSRCarrierClass carrier;
    carrier.LoadFromConfigRecord(kApplication);
    std::size_t published = 0;
    EXPECT_FALSE(carrier.SaveToConfigRecord(kApplication, true));
    Published(&published);
    EXPECT_EQ(published, 0u);
    EXPECT_FALSE(Recorded().IsMinorSet(FDSR_MINOR_CHANGE_CODE_TANK_MIX_BASE_SOLUTION_RATE));

    carrier.SetRate(Number(31, "l1ac-1", 80.0));
    EXPECT_TRUE(carrier.SaveToConfigRecord(kApplication, true));
    EXPECT_TRUE(Published(&published).IsMinorSet(FDSR_MINOR_CHANGE_CODE_TANK_MIX_BASE_SOLUTION_RATE));
    EXPECT_EQ(published, 1u);
    EXPECT_NEAR(InUnit(Application().GetCarrier().GetRate(), "l1ac-1"), 80.0, 1e-9)
        << "the shown tab's summary was not refreshed";
}

TEST_F(FDSRProductClassesTest, TheSingleProductTakesTheOperationsRate)
{
    Document({kApplication});
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetProductType(kApplication, 0, herbicides));
        ASSERT_TRUE(w.SetProductName(kApplication, 0, a));
        ASSERT_TRUE(w.SetOperationRate(kApplication, 0, Number(51, "gal1ac-1", 15.0)));
    }
    FDSRIngredientClass single(0);
    single.LoadFromConfigRecord(kApplication);
    EXPECT_EQ(single.GetProductName(), "glyphosate");
    EXPECT_EQ(single.GetTypeName(), "herbicides");
    EXPECT_NEAR(InUnit(single.GetRate(), "gal1ac-1"), 15.0, 1e-9);
    // A type the setup data no longer hold takes its product with it.
    ASSERT_EQ(fdsrtest::Setup().DeleteEntity(a), BDC_SUCCESS);
    single.LoadFromConfigRecord(kApplication);
    EXPECT_TRUE(single.GetProduct().IsUndefined());
    EXPECT_EQ(single.GetProductName(), "-----");
}

TEST_F(FDSRProductClassesTest, TheFillsTakeTheCarrierAndCountOnlyIngredients)
{
    // The carrier's product listed as an ordinary component is no
    // ingredient either.
    const BDC_ERID carrierInside = fdsrtest::NewMixTemplate("inside", {{a, 2.0}, {water, 50.0}, {b, 3.0}}, 55.0);
    struct Case {
        const char* what;
        BDC_ERID mix;
        BDC_ERID carrier;
        std::vector<BDC_ERID> ingredients;
    };
    const Case cases[] = {
        {"carrier first", tank, water, {a, b, {}}},
        {"carrier product amid the ingredients", carrierInside, {}, {a, b, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FDSRCarrierClass carrier;
        carrier.FillFromMixTemplate(c.mix);
        EXPECT_EQ(carrier.GetCarrier(), c.carrier);
        if (!c.carrier.IsUndefined()) {
            EXPECT_EQ(carrier.GetCarrierName(), "water");
            EXPECT_NEAR(InUnit(carrier.GetRate(), "l1ac-1"), 100.0, 1e-9);
        }
        for (std::uint32_t slot = 0; slot < c.ingredients.size(); ++slot) {
            FDSRIngredientClass ingredient(slot);
            ingredient.FillFromMixTemplate(c.mix);
            EXPECT_EQ(ingredient.GetProduct(), c.ingredients[slot]) << slot;
            if (!c.ingredients[slot].IsUndefined()) {
                EXPECT_EQ(ingredient.GetType(), herbicides) << slot;
                EXPECT_NEAR(InUnit(ingredient.GetRate(), "l1ac-1"), 2.0 + slot, 1e-9) << slot;
            }
        }
    }
}

TEST_F(FDSRProductClassesTest, ABrandTheSetupDataNoLongerHoldLoadsUndefinedAndIsWrittenOut)
{
    fdsrtest::NewCrop("corn", 7);
    const BDC_ERID acme = fdsrtest::NewBrand("Acme");
    const BDC_ERID early = fdsrtest::NewVariety(7, "A-1", acme);
    Document({kSeeding});
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetSeedType(kSeeding, 7));
        ASSERT_TRUE(w.SetSeedBrand(kSeeding, 0, acme));
        ASSERT_TRUE(w.SetSeedVariety(kSeeding, 0, early));
        Config()->GetChangeCode().Clear();
    }
    FDSRPlantingSeedingClass& seeding = Seeding();
    seeding.LoadFromConfigRecord(kSeeding);
    EXPECT_EQ(seeding.GetCrop(), 7u);
    EXPECT_EQ(seeding.GetProduct(0).brand, acme);
    EXPECT_FALSE(seeding.SaveToConfigRecord(kSeeding, true));

    ASSERT_EQ(fdsrtest::Setup().DeleteEntity(acme), BDC_SUCCESS);
    seeding.LoadFromConfigRecord(kSeeding);
    EXPECT_TRUE(seeding.GetProduct(0).brand.IsUndefined());
    EXPECT_EQ(seeding.GetProduct(0).variety, early);
    EXPECT_TRUE(seeding.SaveToConfigRecord(kSeeding, true));
    EXPECT_TRUE(Published().IsMinorSet(FDSR_MINOR_CHANGE_CODE_SEED_BRAND));
    BDC_ERID stored;
    ASSERT_TRUE(FDSRConfigDataObjectReader(Config()).GetProductUseBrandERID(kSeeding, 0, stored));
    EXPECT_TRUE(stored.IsUndefined());
}

TEST_F(FDSRProductClassesTest, ADualSeedingMadeSingleSharesItsMetersAnewAndForgetsTheSecondProduct)
{
    fdsrtest::NewCrop("corn", 7);
    const BDC_ERID acme = fdsrtest::NewBrand("Acme");
    Document({kSeeding});
    // A planter whose two seed meters document one seeding operation.
    std::vector<std::uint32_t> meters;
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetOperationConfiguration(kSeeding, 1));
        const std::uint32_t id = FDSRGetNextUniqueID();
        FDSREquipmentConfiguration* entry = Config()->AddEquipment(0, id, 1, 5, 0);
        for (int i = 0; i < 2; ++i) {
            meters.push_back(FDSRGetNextUniqueID());
            entry->Settings.AddMeter(id, 0, meters.back(), 1, 0, 0, 0, 0, 0, 3, 61, "", 0);
        }
    }
    TabManagerClass::GetInstance()->RebuildTabs();
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.IsDualOperation(kSeeding));
        ASSERT_TRUE(w.SetSeedBrand(kSeeding, 1, acme));
    }
    FDSRPlantingSeedingClass& seeding = Seeding();
    seeding.LoadFromConfigRecord(kSeeding);
    ASSERT_TRUE(seeding.IsDual());
    EXPECT_EQ(seeding.GetProduct(1).brand, acme);
    Config()->GetChangeCode().Clear();

    seeding.SetDual(false);
    EXPECT_TRUE(seeding.SaveToConfigRecord(kSeeding, false));
    EXPECT_TRUE(Recorded().IsMinorSet(FDSR_MINOR_CHANGE_CODE_OPERATION_CONFIG));
    FDSRConfigDataObjectReader::MeterList logged;
    {
        FDSRConfigDataObjectReader r(Config());
        EXPECT_FALSE(r.IsDualOperation(kSeeding));
        r.GetOperationMeters(kSeeding, logged, 0);
    }
    bool second = false;
    for (const FDSRMeter* meter : logged)
        second = second || meter->MeterId == meters[1];
    EXPECT_TRUE(second) << "the tab's meters were not written for the single operation";
    seeding.LoadFromConfigRecord(kSeeding);
    EXPECT_FALSE(seeding.IsDual());
    EXPECT_TRUE(seeding.GetProduct(1).brand.IsUndefined());
}

TEST_F(FDSRProductClassesTest, TheSummaryOfASingleSeedingShowsNoSecondRateInTheFirstsUnit)
{
    fdsrtest::NewCrop("corn", 7);
    Document({kSeeding});
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetSeedType(kSeeding, 7));
        ASSERT_TRUE(w.SetOperationRate(kSeeding, 0, Number(61, "seeds1ha-1", 80000.0)));
    }
    TabManagerClass::SetCurrentOperationId(kSeeding);
    FDSRPlantingSeedingClass& seeding = Seeding();
    seeding.UpdateSummaryScreen(0, FDSRTabRecord{});
    EXPECT_EQ(seeding.GetCropName(), "corn");
    EXPECT_EQ(seeding.GetProduct(0).brandName, "-----");
    EXPECT_NEAR(InUnit(seeding.GetProduct(0).seedingRate, "seeds1ha-1"), 80000.0, 1e-6);
    const VariableNumber& second = seeding.GetProduct(1).seedingRate;
    EXPECT_FALSE(second.IsValid());
    EXPECT_EQ(UnitOf(second), UnitOf(seeding.GetProduct(0).seedingRate));
}

TEST_F(FDSRProductClassesTest, ThePeriodicUpdateTakesTheRateOnlyFromAController)
{
    Document({kSeeding});
    {
        FDSRConfigDataObjectWriter w(Config());
        ASSERT_TRUE(w.SetOperationRate(kSeeding, 0, Number(61, "seeds1ac-1", 32000.0)));
    }
    struct Case {
        std::uint32_t controllerType;
        bool taken;
    };
    for (const Case& c : {Case{0, false}, Case{5, true}}) {
        FDSRPlantingSeedingClass& seeding = Seeding();
        seeding.LoadFromConfigRecord(kSeeding);
        seeding.GetProduct(0).seedingRate = Number(61, "seeds1ac-1", 1.0);
        seeding.UpdatePeriodicValues(kSeeding, c.controllerType);
        EXPECT_NEAR(InUnit(seeding.GetProduct(0).seedingRate, "seeds1ac-1"), c.taken ? 32000.0 : 1.0, 1e-6)
            << c.controllerType;
    }
}

} // namespace
