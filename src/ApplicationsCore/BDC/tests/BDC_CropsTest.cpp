#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_Chemical.hpp"
#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_CropVariety.hpp"
#include "BDC/BDC_OperationProductMix.hpp"
#include "BDC/BDC_OperationProductMixComponent.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_ProductMixTemplate.hpp"
#include "BDC/BDC_SeedLot.hpp"
#include "BDC/BDC_TankFillCalculatorMixTemplate.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SetupFileFixture.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

using namespace setupfile;




std::string ERIDText(const BDC_ERID& erid) { return BDC_UUID(erid).ToString(true); }

class Crops : public SetupFileFixture {
protected:

    BDC_Crop* AddCrop(const char* name, std::uint32_t id)
    {
        auto* crop = new BDC_Crop(name, id);
        EXPECT_EQ(m_root->AddCrop(crop), 0u);
        return crop;
    }

    // A template "tank" with the carrier "water" and the ingredients "a" and
    // "b" (chemicals of one type), its own rate 10 and each component's.
    BDC_ProductMixTemplate* MakeTemplate(BDC_ERID& templateERID, BDC_ERID& water, BDC_ERID& a, BDC_ERID& b)
    {
        BDC_ERID type;
        m_root->NewChemicalType("herbicides", type);
        m_root->NewCarrier("water", water);
        Find<BDC_ChemicalType>(m_root, type)->NewChemical("a", a);
        Find<BDC_ChemicalType>(m_root, type)->NewChemical("b", b);
        EXPECT_EQ(m_root->NewProductMixTemplate("tank", templateERID), 0u);
        auto* mixTemplate = Find<BDC_ProductMixTemplate>(m_root, templateERID);
        mixTemplate->AddComponent(new BDC_ProductMixComponent(water, AcresValue(1), true));
        mixTemplate->AddComponent(new BDC_ProductMixComponent(a, AcresValue(2), false));
        mixTemplate->AddComponent(new BDC_ProductMixComponent(b, AcresValue(3), false));
        mixTemplate->SetSolutionRate(AcresValue(10));
        return mixTemplate;
    }

};

}  // namespace

TEST_F(Crops, CatalogueAndTemplatesRoundTrip)
{
    BDC_ERID acme, details, early, late, lot1, lot2;
    m_root->NewBrand("Acme", acme);
    m_root->NewProductDetails("germination", details);
    BDC_Crop* corn = AddCrop("Corn", 3000000000u);
    corn->SetCropWeight(AcresValue(56));
    corn->SetStandardPayableMoisture(AcresValue(15.5));
    corn->SetMinimumMoisture(AcresValue(10));
    corn->SetMaximumMoisture(AcresValue(35));
    corn->SetMinimumYield(AcresValue(0));
    corn->SetMaximumYield(AcresValue(400));
    corn->SetLegacyId(4);
    ASSERT_EQ(corn->NewVariety("Early", early), 0u);
    ASSERT_EQ(corn->NewVariety("Late", late), 0u);
    for (const BDC_ERID& erid : {early, late}) {
        auto* variety = Find<BDC_CropVariety>(m_root, erid);
        variety->SetBrandRef(acme);
        variety->SetRefID(21);
    }
    auto* variety = Find<BDC_CropVariety>(m_root, early);
    variety->SetTreated(true);
    variety->SetTreatmentComment("fungicide & insecticide");
    variety->AddProductDetailsRef(details);
    variety->SetDefaultLotPresent();
    BDC_LotBaseInterface* defaultLot = nullptr;
    ASSERT_EQ(variety->GetDefaultLot(defaultLot), 0u);
    BDC_SeedWeight* weight = nullptr;
    defaultLot->GetSeedWeight(weight);
    weight->SetSeedsPerContainer(AcresValue(80000));
    ASSERT_EQ(variety->NewSeedLot(lot1), 0u);
    ASSERT_EQ(variety->NewSeedLot(lot2), 0u);
    Find<BDC_SeedLot>(m_root, lot1)->GetSeedWeight(weight);
    weight->SetSeedsPerWeight(AcresValue(1.5));
    weight->SetWeightPer1000Seed(AcresValue(300));
    Find<BDC_SeedLot>(m_root, lot2)->GetSeedWeight(weight);
    weight->SetWeightPerContainer(AcresValue(22.5));

    BDC_ERID templateERID, water, a, b, tankFill;
    MakeTemplate(templateERID, water, a, b);
    ASSERT_EQ(m_root->NewTankFillCalculatorMixTemplate(tankFill), 0u);
    auto* mix = Find<BDC_TankFillCalculatorMixTemplate>(m_root, tankFill);
    mix->SetProductMixRef(templateERID);
    mix->SetPlannedArea(AcresValue(80));
    mix->SetPlannedTankSize(AcresValue(1000));

    const std::string first = RoundTrip();
    EXPECT_NE(first.find("id=\"3000000000\" name=\"Corn\" active=\"true\" legacyId=\"4\">"), std::string::npos)
        << first;
    EXPECT_EQ(CountOf(first, "<Products>"), 1u);
    EXPECT_LT(first.find("<Crop "), first.find("<ProductMix "));
    EXPECT_LT(first.find("<ProductMix "), first.find("<TankFillCalculatorMix "));
    EXPECT_NE(first.find("<TreatmentComment>fungicide &amp; insecticide</TreatmentComment>"), std::string::npos);
    EXPECT_EQ(CountOf(first, "<SeedWeight"), 3u);
    EXPECT_NE(first.find("<Carrier cropInputComponentRef=\"" + ERIDText(water) + "\"><SolutionRate "),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("materialClassification=\"Liquid\" locked=\"false\">"), std::string::npos);

    // What the bytes do not show plainly.
    BDC_CropInterface* found = nullptr;
    ASSERT_EQ(m_root->GetCrop(3000000000u, found), 0u);
    auto* readCorn = dynamic_cast<BDC_Crop*>(found);
    ASSERT_NE(readCorn, nullptr);
    std::int32_t legacy = 0;
    EXPECT_EQ(readCorn->GetLegacyId(legacy), 0u);
    EXPECT_EQ(legacy, 4);
    VariableNumber value;
    readCorn->GetStandardPayableMoisture(value);
    EXPECT_NEAR(InAcres(value), 15.5, 1e-9);
    std::vector<BDC_Name32BitIDPair> crops;
    ASSERT_EQ(m_root->GetCropList(crops), 0u);
    ASSERT_EQ(crops.size(), 1u);
    EXPECT_EQ(crops[0].GetID(), 3000000000u);
    std::string name;
    EXPECT_EQ(m_root->GetCropName(3000000000u, &name), 0u);
    EXPECT_EQ(name, "Corn");
    variety = Find<BDC_CropVariety>(m_root, early);
    ASSERT_NE(variety, nullptr);
    EXPECT_EQ(variety->GetCropId(), 3000000000u);
    EXPECT_EQ(variety->SeedLots().size(), 2u);
    Find<BDC_SeedLot>(m_root, lot1)->GetSeedWeight(weight);
    weight->GetSeedsPerWeight(&value);
    EXPECT_NEAR(InAcres(value), 1.5, 1e-9);
    std::string comment;
    variety->GetTreatmentComment(&comment);
    EXPECT_EQ(comment, "fungicide & insecticide");
    EXPECT_EQ(Find<BDC_CropVariety>(m_root, late)->GetDefaultLot(defaultLot), 4u);
    std::vector<BDC_NameIDPair> brands;
    EXPECT_EQ(readCorn->GetVarietyBrandList(brands), 0u);
    ASSERT_EQ(brands.size(), 1u);
    EXPECT_EQ(brands[0].GetID(), acme);

    auto* readTemplate = Find<BDC_ProductMixTemplate>(m_root, templateERID);
    ASSERT_NE(readTemplate, nullptr);
    ASSERT_EQ(readTemplate->Components().size(), 3u);
    EXPECT_TRUE(readTemplate->Components()[0]->IsCarrier());
    readTemplate->Components()[2]->GetSolutionRate(value);
    EXPECT_NEAR(InAcres(value), 3, 1e-9);
    BDC_ProductMixTemplateInterface* named = nullptr;
    ASSERT_EQ(Find<BDC_TankFillCalculatorMixTemplate>(m_root, tankFill)->GetProductMix(named), 0u);
    EXPECT_EQ(named, readTemplate);
    EXPECT_EQ(Find<BDC_TankFillCalculatorMixTemplate>(m_root, tankFill)->GetPlannedTargetRate(value), 4u);
}

TEST_F(Crops, CropEdgeCases)
{
    BDC_Crop* wheat = AddCrop("Wheat", 7);
    std::int32_t legacy = 0;
    EXPECT_EQ(wheat->GetLegacyId(legacy), 4u);
    EXPECT_TRUE(wheat->GetActive());

    // Varieties of one brand, others of none.
    BDC_ERID acme, v1, v2, v3;
    m_root->NewBrand("Acme", acme);
    std::vector<BDC_NameIDPair> list;
    EXPECT_EQ(wheat->GetVarietiesOfBrand(acme, list), 4u);
    wheat->NewVariety("one", v1);
    wheat->NewVariety("two", v2);
    wheat->NewVariety("three", v3);
    Find<BDC_CropVariety>(m_root, v1)->SetBrandRef(acme);
    Find<BDC_CropVariety>(m_root, v2)->SetBrandRef(acme);
    EXPECT_EQ(wheat->GetVarietyBrandList(list), 0u);
    EXPECT_EQ(list.size(), 1u);
    list.clear();
    EXPECT_EQ(wheat->GetVarietiesOfBrand(BDC_ERID::FromWords(5, 5, 5, 5), list), 0u);
    EXPECT_TRUE(list.empty());

    // 25 product-details references at most; the 26th leaves the stamp.
    auto* variety = Find<BDC_CropVariety>(m_root, v1);
    for (std::uint32_t i = 0; i < 25; ++i)
        ASSERT_EQ(variety->AddProductDetailsRef(BDC_ERID::FromWords(1, 1, 1, i)), 0u);
    variety->SetLastModified(DateTime());
    const std::string stamp = FormatTimeStamp(variety->GetLastModified());
    EXPECT_EQ(variety->AddProductDetailsRef(BDC_ERID::FromWords(2, 2, 2, 2)), 6u);
    EXPECT_EQ(FormatTimeStamp(variety->GetLastModified()), stamp);
    EXPECT_EQ(variety->RemoveProductDetailsRef(BDC_ERID::FromWords(2, 2, 2, 2)), 4u);

    // Seed lots listed without clearing the caller's list; all gone with
    // their variety.
    std::vector<BDC_SeedLotIDS> lots(1);
    EXPECT_EQ(variety->GetSeedLotIDs(lots), 4u);
    EXPECT_EQ(lots.size(), 1u);
    BDC_ERID lot1, lot2;
    variety->NewSeedLot(lot1);
    variety->NewSeedLot(lot2);
    EXPECT_EQ(variety->GetSeedLotIDs(lots), 0u);
    EXPECT_EQ(lots.size(), 3u);
    ASSERT_EQ(wheat->DeleteVariety(v1), 0u);
    for (const BDC_ERID& erid : {v1, lot1, lot2})
        EXPECT_EQ(m_root->FindEntity(erid), nullptr);
    EXPECT_EQ(wheat->Varieties().size(), 2u);
    EXPECT_EQ(wheat->DeleteVariety(acme), 4u);

    // A seed weight without values is an empty element.
    auto* bare = Find<BDC_CropVariety>(m_root, v2);
    bare->SetDefaultLotPresent();
    BDC_ERID lot3;
    bare->NewSeedLot(lot3);
    ASSERT_EQ(Write("bare.fds"), 0);
    const std::string written = testsupport::ReadFileBytes(PathOf("bare.fds"));
    EXPECT_EQ(CountOf(written, "<SeedWeight />"), 2u) << written;
    EXPECT_EQ(written.find("legacyId"), std::string::npos);

    // Destroying the crop takes every variety and lot out of the map.
    ASSERT_EQ(m_root->DeleteCrop(7), 0u);
    for (const BDC_ERID& erid : {v2, v3, lot3})
        EXPECT_EQ(m_root->FindEntity(erid), nullptr);
    BDC_CropInterface* crop = nullptr;
    EXPECT_EQ(m_root->GetCrop(7, crop), 4u);
}

TEST_F(Crops, CropLoading)
{
    const std::string variety = "<CropVariety erid=\"{00000041-0000-1000-4000-e1e1e1000000}\" name=\"v\">"
                                "<SeedLot erid=\"{00000042-0000-1000-4000-e1e1e1000000}\"><SeedGerminationPercent "
                                "value=\"95\" /><dtSeedSize value=\"3\" /></SeedLot></CropVariety>";
    const std::string weight = "<CropWeight value=\"56.000000\" sourceUOM=\"ac\" variableRepresentation=\"11\" />";
    const LoadCase cases[] = {
        {"no id: weight", "<Crop name=\"c\">" + weight + "</Crop>", 33,
         "XML Loader: XML_PATTERN_CROP_WEIGHT - Setup.fds file not loaded: Invalid Crop ID \n"},
        {"no id: variety", "<Crop name=\"c\">" + variety + "</Crop>", 33,
         "XML Loader: XML_PATTERN_CROP_VARIETY - Setup.fds file not loaded: Invalid Crop ID\n"},
        {"no id: maximum yield",
         "<Crop name=\"c\"><MaximumYield value=\"1\" sourceUOM=\"ac\" variableRepresentation=\"11\" /></Crop>", 33,
         "XML Loader: XML_PATTERN_MAXIMUM_YIELD - Setup.fds file not loaded: Invalid Crop ID \n"},
        {"unread seed-lot children", "<Crop id=\"5\" name=\"c\">" + variety + "</Crop>", 32, nullptr},
        {"unreadable weight", "<Crop id=\"5\" name=\"c\"><CropWeight value=\"1\" /></Crop>", 33,
         "XML Loader: XML_PATTERN_CROP_WEIGHT - Setup.fds file not loaded: Invalid Variable Num Value \n"},
        {"default weight without default lot",
         "<Crop id=\"5\" name=\"c\"><CropVariety erid=\"{00000041-0000-1000-4000-e1e1e1000000}\" name=\"v\">"
         "<SeedLot erid=\"{00000042-0000-1000-4000-e1e1e1000000}\"><SeedWeight><vrSeedsPerWeight value=\"1\" "
         "sourceUOM=\"ac\" variableRepresentation=\"11\" /></SeedWeight></SeedLot></CropVariety></Crop>",
         32, nullptr},
    };
    for (const LoadCase& c : cases)
        ExpectLoad(c.what, Document("<Products>" + c.setup + "</Products>"), c.status, c.logged);
    // The ids the writer writes read back, -1 included.
    LoadText(Document("<Products><Crop id=\"4294967295\" name=\"none\" /><Crop id=\"-2\" name=\"neg\" /></Products>"));
    BDC_CropInterface* crop = nullptr;
    EXPECT_EQ(m_root->GetCrop(0xFFFFFFFFu, crop), 0u);
    EXPECT_EQ(m_root->GetCrop(0xFFFFFFFEu, crop), 0u);
}

TEST_F(Crops, TemplateEdgeCases)
{
    BDC_ERID type, water, oil, a;
    m_root->NewChemicalType("herbicides", type);
    m_root->NewCarrier("water", water);
    m_root->NewCarrier("oil", oil);
    Find<BDC_ChemicalType>(m_root, type)->NewChemical("a", a);
    const std::string rate = "<SolutionRate value=\"%s\" sourceUOM=\"ac\" variableRepresentation=\"11\" />";
    auto rateOf = [&](const char* value) {
        std::string text = rate;
        text.replace(text.find("%s"), 2, value);
        return text;
    };
    const std::string types = "<ChemicalType erid=\"" + ERIDText(type) +
                              "\" name=\"herbicides\" /><ChemicalType erid=\"{3c6cb8e5-3416-40da-ae1f-e683a028ac0e}\" "
                              "name=\"Carrier\" />";
    const std::string chemicals =
        "<Chemical erid=\"" + ERIDText(water) + "\" name=\"water\" chemicalTypeRef=\"{3c6cb8e5-3416-40da-ae1f-"
        "e683a028ac0e}\" /><Chemical erid=\"" + ERIDText(oil) +
        "\" name=\"oil\" chemicalTypeRef=\"{3c6cb8e5-3416-40da-ae1f-e683a028ac0e}\" /><Chemical erid=\"" +
        ERIDText(a) + "\" name=\"a\" chemicalTypeRef=\"" + ERIDText(type) + "\" />";
    const std::string mixERID = "{00000051-0000-1000-4000-e1e1e1000000}";
    const std::string mix = "<ProductMix erid=\"" + mixERID + "\" name=\"m\" materialClassification=\"liquid\">" +
                            "<Carrier cropInputComponentRef=\"" + ERIDText(water) + "\">" + rateOf("1") +
                            "</Carrier><Carrier cropInputComponentRef=\"" + ERIDText(oil) + "\">" + rateOf("2") +
                            "</Carrier><ProductMixComponent cropInputComponentRef=\"" + ERIDText(a) +
                            "\" /></ProductMix><ProductMix erid=\"{00000052-0000-1000-4000-e1e1e1000000}\" "
                            "name=\"plain\" />";
    ASSERT_EQ(LoadText(Document(types + "<Products>" + chemicals + mix + "</Products>")), 32u) << Log();
    auto* loaded = Find<BDC_ProductMixTemplate>(m_root, BDC_UUID(mixERID).GetERID());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->Components().size(), 2u);
    VariableNumber value;
    EXPECT_TRUE(loaded->Components()[1]->IsCarrier());
    loaded->Components()[0]->GetSolutionRate(value);
    EXPECT_NEAR(InAcres(value), 2, 1e-9);
    loaded->Components()[1]->GetSolutionRate(value);
    EXPECT_FALSE(value.IsValid());
    std::int32_t classification = -1;
    loaded->GetMaterialClassification(classification);
    EXPECT_EQ(classification, 0);
    Find<BDC_ProductMixTemplate>(m_root, BDC_ERID::FromWords(0x51 + 1, 0x00001000, 0x4000e1e1, 0xe1000000))
        ->GetMaterialClassification(classification);
    EXPECT_EQ(classification, 1);
    bool locked = true;
    loaded->GetLocked(locked);
    EXPECT_FALSE(locked);
    BDC_ProductMixComponent* component = nullptr;
    EXPECT_EQ(loaded->GetComponent(2, component), 2u);
    ASSERT_EQ(Write("mix.fds"), 0);
    const std::string written = testsupport::ReadFileBytes(PathOf("mix.fds"));
    EXPECT_EQ(CountOf(written, "materialClassification="), 1u) << written;  // the plain one's "Liquid"

    const LoadCase cases[] = {
        {"tank fill naming no template",
         "<TankFillCalculatorMix erid=\"{00000053-0000-1000-4000-e1e1e1000000}\" active=\"true\"><ProductMixRef "
         "eridRef=\"{00000054-0000-1000-4000-e1e1e1000000}\" /></TankFillCalculatorMix>",
         33, "XML Loader: Done Initialize\n"},
        {"carrier of nothing",
         "<ProductMix erid=\"" + mixERID + "\" name=\"m\"><Carrier cropInputComponentRef=\"" + ERIDText(type) +
             "\" /></ProductMix>",
         33,
         "XML Loader: XML_PATTERN_PRODUCTS_PRD_MIX_TEMP_CARRIER - Setup.fds file not loaded: Carrier crop input "
         "component could not be found\n"},
        {"unreadable ingredient rate",
         "<ProductMix erid=\"" + mixERID + "\" name=\"m\"><ProductMixComponent cropInputComponentRef=\"" +
             ERIDText(a) + "\"><SolutionRate value=\"1\" /></ProductMixComponent></ProductMix>",
         33,
         "XML Loader: XML_PATTERN_PRODUCTS_PRD_MIX_TEMP_COMP_SOL_RT - Setup.fds file not loaded: Could not read "
         "variable number attribute \n"},
        {"carrier rate without carrier",
         "<ProductMix erid=\"" + mixERID + "\" name=\"m\"><Carrier cropInputComponentRef=\"" + ERIDText(water) +
             "\" /><SolutionRate value=\"1\" sourceUOM=\"ac\" variableRepresentation=\"11\" /></ProductMix>"
             "<ProductMix erid=\"{00000055-0000-1000-4000-e1e1e1000000}\" name=\"n\"><Carrier "
             "cropInputComponentRef=\"" + ERIDText(oil) + "\">" + rateOf("3") + "</Carrier></ProductMix>",
         32, nullptr},
    };
    for (const LoadCase& c : cases)
        ExpectLoad(c.what, Document(types + "<Products>" + chemicals + c.setup + "</Products>"), c.status,
                   c.logged);

    // A new reference answers with the template resolved before until the
    // next resolution.
    BDC_ERID first, second, tankFill;
    m_root->NewProductMixTemplate("first", first);
    m_root->NewProductMixTemplate("second", second);
    m_root->NewTankFillCalculatorMixTemplate(tankFill);
    auto* mixTankFill = Find<BDC_TankFillCalculatorMixTemplate>(m_root, tankFill);
    mixTankFill->SetProductMixRef(first);
    BDC_ProductMixTemplateInterface* named = nullptr;
    EXPECT_EQ(mixTankFill->GetProductMix(named), 4u);
    ASSERT_EQ(mixTankFill->ResolveReferences(), 0u);
    mixTankFill->SetProductMixRef(second);
    ASSERT_EQ(mixTankFill->GetProductMix(named), 0u);
    EXPECT_EQ(named, Find<BDC_ProductMixTemplateInterface>(m_root, first));
    mixTankFill->ResolveReferences();
    mixTankFill->GetProductMix(named);
    EXPECT_EQ(named, Find<BDC_ProductMixTemplateInterface>(m_root, second));

    // Destroying a template leaves nothing of it registered.
    ASSERT_EQ(m_root->DeleteProductMixTemplate(first), 0u);
    EXPECT_EQ(m_root->FindEntity(first), nullptr);
}

TEST_F(Crops, OperationMixFromATemplate)
{
    BDC_ERID templateERID, water, a, b;
    MakeTemplate(templateERID, water, a, b);
    BDC_OperationProductMix mix;
    ASSERT_EQ(mix.CopyTemplateComponents(templateERID), 0u);
    std::vector<BDC_OperationProductMixComponent*> components;
    ASSERT_EQ(mix.GetComponents(components), 0u);
    ASSERT_EQ(components.size(), 3u);
    std::size_t carriers = 0;
    for (const BDC_OperationProductMixComponent* component : components)
        carriers += component->IsCarrier() ? 1 : 0;
    EXPECT_EQ(carriers, 1u);
    BDC_ERID erid;
    components[1]->GetCropInputComponentERID(erid);
    EXPECT_EQ(erid, a);
    BDC_OperationProductMixComponent* component = nullptr;
    EXPECT_EQ(mix.GetComponent(3, component), 2u);

    // A copied component finds its crop input and clears nothing.
    m_root->SetLoaded(true);
    BDC_CropInputComponent* input = nullptr;
    ASSERT_EQ(components[2]->GetCropInputComponent(input), 0u);
    EXPECT_EQ(input, Find<BDC_CropInputComponent>(m_root, b));
    BDC_ProductMixTemplate* source = Find<BDC_ProductMixTemplate>(m_root, templateERID);
    ASSERT_EQ(source->Components()[0]->GetCropInputComponent(input), 0u);
    EXPECT_EQ(input, Find<BDC_CropInputComponent>(m_root, water));
    {
        // Its input gone, it answers 4 and still clears nothing.
        m_root->DeleteEntity(b);
        testsupport::OutputCapture console;
        EXPECT_EQ(components[2]->GetCropInputComponent(input), 4u);
        EXPECT_EQ(source->Components()[2]->GetCropInputComponent(input), 4u);
        EXPECT_TRUE(console.Contains("BDC_OperationProductMixComponent: Invalid crop Input component \n"));
        EXPECT_TRUE(console.Contains("BDC_ProductMixComponent: Invalid Crop Input Component \n"));
    }
    EXPECT_TRUE(m_root->IsLoaded());
    EXPECT_NE(m_root->FindEntity(templateERID), nullptr);

    ASSERT_EQ(mix.RemoveComponent(0), 0u);
    ASSERT_EQ(mix.GetComponent(0, component), 0u);
    component->GetCropInputComponentERID(erid);
    EXPECT_EQ(erid, a);
    EXPECT_EQ(mix.RemoveComponent(2), 2u);

    // A template that is not there.
    BDC_OperationProductMix unknown;
    EXPECT_EQ(unknown.CopyTemplateComponents(BDC_ERID::FromWords(8, 8, 8, 8)), 4u);
    unknown.SetProductMixTemplateERID(BDC_ERID::FromWords(8, 8, 8, 8));
    testsupport::OutputCapture console;
    EXPECT_EQ(unknown.ResolveReferences(), 4u);
    EXPECT_EQ(console.Count("Invalid Setup File - productMixTemplateRef failed to resolve in Operation Product Mix \n"),
              1u);
    EXPECT_EQ(unknown.GetComponent(0, component), 4u);
    BDC_ProductMixTemplateInterface* none = nullptr;
    EXPECT_EQ(unknown.GetProductMixTemplate(none), 4u);

    // The component element form the templates share.
    const VariableNumber rate = AcresValue(2);
    const BDC_OperationProductMixComponent carrier(water, rate, true);
    const BDC_OperationProductMixComponent undefined(BDC_ERID(), VariableNumber(), false);
    const std::string path = PathOf("component.xml");
    {
        QBXMLWriter writer;
        ASSERT_EQ(writer.BeginDoc(path.c_str()), 0);
        QBXMLWRTRElement top;
        writer.CreateRootElement("R", &top);
        carrier.WriteXML(&top, true);
        undefined.WriteXML(&top, false);
        top.Close();
        writer.EndDoc();
    }
    const std::string written = testsupport::ReadFileBytes(path);
    EXPECT_NE(written.find("<nrvsetup:Carrier cropInputComponentRef=\"" + ERIDText(water) +
                           "\"><nrvsetup:SolutionRate value=\"2.000000\""),
              std::string::npos)
        << written;
    EXPECT_NE(written.find("<ProductMixComponent /></R>"), std::string::npos) << written;
}
