/*
 * Checks chemicals, fertilizers, product details, user-defined type lists and transports, both
 * through calls on the setup root and through setup text. The tests change the data, write it with
 * RoundTrip() or a lone writer, and compare text, result codes and the objects found again by
 * ERID. Tables of small documents cover the loader: 32 is the status of a load that went through
 * and 33 of one that was refused. Transport reading also involves a task history that is reached
 * outside the root, so it is cleared before use.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_BuiltInTypes.hpp"
#include "BDC/BDC_Chemical.hpp"
#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_Fertilizer.hpp"
#include "BDC/BDC_FertilizerType.hpp"
#include "BDC/BDC_OtherTransport.hpp"
#include "BDC/BDC_ProductPatterns.hpp"
#include "BDC/BDC_ProductDetails.hpp"
#include "BDC/BDC_ProductTransport.hpp"
#include "BDC/BDC_Task.hpp"
#include "BDC/BDC_UserDefinedType.hpp"
#include "BDC/BDC_UserDefinedTypeInstance.hpp"
#include "BDC/BDC_XMLWriterUtility.hpp"
#include "QBXMLUtilities/QBXMLWRTRElement.hpp"
#include "QBXMLUtilities/QBXMLWriter.hpp"
#include "QBXMLUtilities/XMLPatternNode.hpp"
#include "NRVUtilities/AllocatorFactory.hpp"
#include "NRVUtilities/Win32Allocator.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SetupFileFixture.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

using namespace setupfile;

// Adds two helpers to the shared fixture: one returns the text written for a single element, the
// other reduces a list to its names for easy comparison.
class Products : public SetupFileFixture {
protected:


    // What a lone writer makes of one element.
    template <class Write>
    std::string Written(Write write)
    {
        const std::string path = PathOf("element.xml");
        std::remove(path.c_str());  // the writer appends
        {
            // The writer lives in its own block, so it is destroyed before the file is read back.
            QBXMLWriter writer;
            EXPECT_EQ(writer.BeginDoc(path.c_str()), 0);
            QBXMLWRTRElement top;
            writer.CreateRootElement("R", &top);
            write(&top);
            // The root element is closed before the document ends, so its end tag is part of the
            // text.
            top.Close();
            writer.EndDoc();
        }
        return testsupport::ReadFileBytes(path);
    }

    // Keeps the order of the list, so comparisons made with the result also check sorting.
    std::vector<std::string> Names(const std::vector<BDC_NameIDPair>& list)
    {
        std::vector<std::string> names;
        for (const BDC_NameIDPair& pair : list)
            names.push_back(pair.GetName());
        return names;
    }
};

// The pair 1007 and 5027 is the value that setup text spells as "behind" with the representation
// "inlineDirection", as the transport test below shows.
DefinedTypeValue Behind()
{
    DefinedTypeValue value;
    EXPECT_EQ(value.SetValue(1007, 5027), 0u);
    return value;
}



// Text form of OtherTypeERID as it stands in the "erid" and "parent" attributes. It has to agree
// with that constant, or the sub-types in the test documents would not find their list.
const char* kOtherTypeText = "{e47b11f4-9495-4c36-a474-dd2e6558acf1}";

}  // namespace

// Shows that the built-in lists come into being with their first member, are reused afterwards,
// and are returned sorted by name.
TEST_F(Products, BuiltInListsThroughTheRoot)
{
    BDC_ERID plough, chisel, brand;
    ASSERT_EQ(m_root->NewTillageType("plough", plough), 0u);
    // Nothing created this list explicitly; NewTillageType made it under its fixed ERID and put
    // "plough" into it.
    auto* tillage = Find<BDC_UserDefinedType>(m_root, TillageTypeERID);
    ASSERT_NE(tillage, nullptr);
    EXPECT_EQ(tillage->Name(), "TillageType");
    ASSERT_EQ(tillage->Children().size(), 1u);
    EXPECT_EQ(tillage->Children()[0]->ERID(), plough);
    EXPECT_EQ(m_root->UserDefinedTypes().size(), 1u);
    ASSERT_EQ(m_root->NewTillageType("Chisel", chisel), 0u);
    // The count stays at 1, so the second member went into the existing list instead of a new one.
    EXPECT_EQ(m_root->UserDefinedTypes().size(), 1u);
    std::vector<BDC_NameIDPair> list;
    ASSERT_EQ(m_root->GetTillageTypeList(list), 0u);
    // "plough" was made first but comes second, so the order is by name and not by creation.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Chisel", "plough"}));
    EXPECT_TRUE(m_root->IsTillageType(plough));

    // Only a user-defined type takes members.
    m_root->NewBrand("Acme", brand);
    // A refused object is not registered in the root and still belongs to the caller, which is why
    // the test deletes it itself.
    auto* loose = new BDC_UserDefinedTypeInstance("loose", BDC_UUID().Generate().GetERID(), nullptr);
    EXPECT_EQ(m_root->AddUserDefinedTypeInstance(loose, brand), 5u);
    EXPECT_EQ(m_root->FindEntity(loose->ERID()), nullptr);
    delete loose;
    EXPECT_EQ(m_root->AddUserDefinedTypeInstance(nullptr, TillageTypeERID), 5u);
    // Starts with a recognisable value, so the check after the failed call can tell that the
    // output ERID was left alone.
    BDC_ERID untouched = BDC_ERID::FromWords(1, 2, 3, 4);
    EXPECT_EQ(m_root->NewUserDefinedTypeInstance(BDC_ERID::FromWords(9, 9, 9, 9), "x", untouched), 1u);
    EXPECT_EQ(untouched, BDC_ERID::FromWords(1, 2, 3, 4));
    BDC_ERID made;
    EXPECT_EQ(m_root->NewUserDefinedTypeInstance(TillageTypeERID, "disc", made), 0u);
    // The three members are "plough", "Chisel" and "disc".
    EXPECT_EQ(tillage->Children().size(), 3u);

    // "OtherType": missing, then present without sub-types.
    list.clear();
    // A missing list answers 4, while a list that exists but is empty answers 0. Callers can tell
    // the two apart by the code, not by the vector.
    EXPECT_EQ(m_root->GetOtherTypeList(list), 4u);
    ASSERT_EQ(m_root->CreateOtherTypeList(), 0u);
    EXPECT_EQ(m_root->GetOtherTypeList(list), 0u);
    EXPECT_TRUE(list.empty());

    // The six load lists and the other transport types are made on first use.
    BDC_ERID load;
    // Pairs the member function that adds an entry with the one that lists entries, plus the fixed
    // ERID of the list. This lets one loop run the same steps on different lists.
    struct LoadList {
        OperationResult (BDC_SetupRoot::*make)(const std::string&, BDC_ERID&);
        OperationResult (BDC_SetupRoot::*get)(std::vector<BDC_NameIDPair>&);
        const BDC_ERID& erid;
    };
    for (const LoadList& l : {LoadList{&BDC_SetupRoot::NewLoadNameGrain, &BDC_SetupRoot::GetLoadNameGrainList,
                                       LoadNameGrainERID},
                              LoadList{&BDC_SetupRoot::NewLoadDestinationForage,
                                       &BDC_SetupRoot::GetLoadDestinationForageList, LoadDestinationForageERID},
                              LoadList{&BDC_SetupRoot::NewOtherTransportType,
                                       &BDC_SetupRoot::GetOtherTransportTypeList, OtherTransportTypeERID}}) {
        ASSERT_EQ((m_root->*l.make)("bin 1", load), 0u);
        // Cleared on each pass, so that the size check below counts this list's entry alone.
        list.clear();
        ASSERT_EQ((m_root->*l.get)(list), 0u);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].GetID(), load);
        // The list itself must now be found under its fixed ERID, although the loop called nothing
        // but the function that adds an entry.
        EXPECT_NE(Find<BDC_UserDefinedType>(m_root, l.erid), nullptr);
    }

    // "Carrier" is a chemical type of its own, listed only when asked.
    list.clear();
    // No carrier has been made yet, so there is no list and the answer is 4.
    EXPECT_EQ(m_root->GetCarrierList(list), 4u);
    BDC_ERID water, oil;
    ASSERT_EQ(m_root->NewCarrier("water", water), 0u);
    ASSERT_EQ(m_root->NewCarrier("Oil", oil), 0u);
    ASSERT_EQ(m_root->GetCarrierList(list), 0u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Oil", "water"}));
    BDC_ERID herbicides;
    m_root->NewChemicalType("herbicides", herbicides);
    list.clear();
    // The flag decides whether "Carrier" appears among the chemical types. With false just
    // "herbicides" is returned, with true both are, in name order.
    m_root->GetChemicalTypeList(list, false);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"herbicides"}));
    list.clear();
    m_root->GetChemicalTypeList(list, true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Carrier", "herbicides"}));
    // A carrier is stored as an ordinary chemical, so code that looks for chemicals meets carriers
    // too.
    EXPECT_NE(Find<BDC_Chemical>(m_root, water), nullptr);
}

// Builds "OtherType" with two sub-types, their instances and one foreign member, then deletes the
// list and checks that the whole tree has left the root.
TEST_F(Products, DestroyingOtherTypeTakesItsMembersAlong)
{
    BDC_ERID stones, big, small, ruts, deep;
    ASSERT_EQ(m_root->NewOtherType("stones", stones), 0u);
    ASSERT_EQ(m_root->NewUserDefinedTypeInstance(stones, "big", big), 0u);
    ASSERT_EQ(m_root->NewUserDefinedTypeInstance(stones, "small", small), 0u);
    ASSERT_EQ(m_root->NewOtherType("ruts", ruts), 0u);
    ASSERT_EQ(m_root->NewUserDefinedTypeInstance(ruts, "deep", deep), 0u);
    // Anything can be added as a member; the list still ends.
    BDC_ERID brandERID = BDC_UUID().Generate().GetERID();
    // A brand is no sub-type, yet it is accepted as a member. Listing the other types passes over
    // it and returns just "ruts" and "stones".
    auto* brand = new BDC_Brand("odd", brandERID);
    ASSERT_EQ(m_root->AddUserDefinedTypeInstance(brand, OtherTypeERID), 0u);
    std::vector<BDC_NameIDPair> list;
    ASSERT_EQ(m_root->GetOtherTypeList(list), 0u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"ruts", "stones"}));

    // One instance deleted on its own leaves its sub-type.
    ASSERT_EQ(m_root->DeleteEntity(small), 0u);
    EXPECT_EQ(Find<BDC_UserDefinedType>(m_root, stones)->Children().size(), 1u);

    // The deletion reaches two levels down: the sub-types go, their instances go, and so does the
    // brand, because membership and not kind decides.
    ASSERT_EQ(m_root->DeleteUserDefinedType(OtherTypeERID), 0u);
    for (const BDC_ERID& erid : {OtherTypeERID, stones, big, ruts, deep, brandERID})
        EXPECT_EQ(m_root->FindEntity(erid), nullptr);
    EXPECT_TRUE(m_root->UserDefinedTypes().empty());
}

// Checks how the two-level tree is laid out in the file, where sub-types are separate elements
// that name their parent, and that the same tree is rebuilt from it.
TEST_F(Products, OtherTypeWithSubTypesRoundTrips)
{
    BDC_ERID stones, big, small, ruts, deep, own;
    ASSERT_EQ(m_root->NewOtherType("stones", stones), 0u);
    ASSERT_EQ(m_root->NewUserDefinedTypeInstance(stones, "big", big), 0u);
    ASSERT_EQ(m_root->NewUserDefinedTypeInstance(stones, "small", small), 0u);
    // The same kind of setter is written under different names: refID for an instance,
    // refAttributeID for a type, as the 40 on "ruts" shows.
    Find<BDC_UserDefinedTypeInstance>(m_root, big)->SetRefID(12);
    ASSERT_EQ(m_root->NewOtherType("ruts", ruts), 0u);
    auto* rutsType = Find<BDC_UserDefinedType>(m_root, ruts);
    rutsType->SetActive(false);
    rutsType->SetRefID(40);
    ASSERT_EQ(m_root->NewUserDefinedTypeInstance(ruts, "deep", deep), 0u);
    // Added after the sub-types, still written inside "OtherType".
    ASSERT_EQ(m_root->NewUserDefinedTypeInstance(OtherTypeERID, "own", own), 0u);
    BDC_ERID plough;
    m_root->NewTillageType("plough", plough);

    const std::string first = RoundTrip();
    const std::size_t other = first.find("name=\"OtherType\"");
    ASSERT_NE(other, std::string::npos) << first;
    const std::size_t ownAt = first.find("name=\"own\"");
    // Finds the first closing tag after the name "OtherType". Since the sub-types are not nested
    // inside it, that tag closes the list itself, and "own" must stand before it.
    const std::size_t closeOther = first.find("</UserDefinedType>", other);
    EXPECT_LT(ownAt, closeOther);
    // One parent attribute each for "stones" and "ruts".
    EXPECT_EQ(CountOf(first, std::string("parent=\"") + kOtherTypeText + "\""), 2u);
    EXPECT_NE(first.find("name=\"ruts\" active=\"false\" parent=\"" + std::string(kOtherTypeText) +
                         "\" refAttributeID=\"40\">"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("name=\"big\" active=\"true\" refID=\"12\" />"), std::string::npos);
    // Of the instances just "big" was given a number, so the attribute must be absent from the
    // others.
    EXPECT_EQ(CountOf(first, "refID=\""), 1u);

    // The tree read back.
    auto* otherType = Find<BDC_UserDefinedType>(m_root, OtherTypeERID);
    ASSERT_NE(otherType, nullptr);
    // Two sub-types, "stones" and "ruts", plus the instance "own" make three children.
    EXPECT_EQ(otherType->Children().size(), 3u);
    auto* readRuts = Find<BDC_UserDefinedType>(m_root, ruts);
    ASSERT_NE(readRuts, nullptr);
    // Compares pointers, so the parent must be the very object registered in the root, not another
    // one with the same ERID.
    EXPECT_EQ(readRuts->GetParent(), otherType);
    EXPECT_FALSE(readRuts->GetActive());
    std::int32_t refID = 0;
    readRuts->GetRefID(refID);
    EXPECT_EQ(refID, 40);
    Find<BDC_UserDefinedTypeInstance>(m_root, big)->GetRefID(refID);
    EXPECT_EQ(refID, 12);
    EXPECT_EQ(Find<BDC_UserDefinedTypeInstance>(m_root, deep)->GetParent(), readRuts);
    EXPECT_EQ(Find<BDC_UserDefinedTypeInstance>(m_root, own)->GetParent(), otherType);
    EXPECT_TRUE(m_root->IsOtherType(stones));
}

// Loads small documents that place sub-types before, after or inside other lists, and checks
// status, log and the number of entities that remain.
TEST_F(Products, UserDefinedTypeLoading)
{
    const std::string otherType = std::string("<UserDefinedType erid=\"") + kOtherTypeText + "\" name=\"OtherType\" />";
    const std::string subType = std::string("<UserDefinedType erid=\"{00000010-0000-1000-4000-e1e1e1000000}\" "
                                            "name=\"stones\" parent=\"") +
                                kOtherTypeText +
                                "\"><UserDefinedTypeInstance erid=\"{00000011-0000-1000-4000-e1e1e1000000}\" "
                                "name=\"big\" /></UserDefinedType>";
    // Beside the status and the logged text, a row holds the number of entities expected in the
    // root, which reveals elements that were dropped without a message.
    struct Case {
        const char* what;
        std::string setup;
        std::uint32_t status;
        const char* logged;
        std::size_t entities;
    };
    // A sub-type joins "OtherType" only if that list has been read before it. In the first row the
    // list, "stones" and "big" make 3 entities. In the second "stones" comes too early and is
    // dropped, leaving 1 with status 32. A dropped type becomes an error once it has an instance,
    // because the instance then has no valid type: the third row gives 33 and 0 entities. In the
    // fourth, "OtherType", "list", "inner" and "v" make 4.
    const Case cases[] = {
        {"sub-type after OtherType", otherType + subType, 32, "", 3},
        {"sub-type before OtherType", "<UserDefinedType erid=\"{00000010-0000-1000-4000-e1e1e1000000}\" "
                                      "name=\"stones\" parent=\"" +
                                          std::string(kOtherTypeText) + "\" />" + otherType,
         32, "", 1},
        {"parent names another list",
         "<UserDefinedType erid=\"{00000010-0000-1000-4000-e1e1e1000000}\" name=\"stones\" "
         "parent=\"{00000099-0000-1000-4000-e1e1e1000000}\"><UserDefinedTypeInstance "
         "erid=\"{00000011-0000-1000-4000-e1e1e1000000}\" name=\"big\" /></UserDefinedType>",
         33,
         "XML Loader: XML_PATTERN_USERDEFINED_TYPE_INSTANCE - Setup.fds file not loaded: Invalid UserDefinedType \n",
         0},
        {"nested sub-type joins OtherType",
         otherType + "<UserDefinedType erid=\"{00000012-0000-1000-4000-e1e1e1000000}\" name=\"list\">"
                     "<UserDefinedType erid=\"{00000013-0000-1000-4000-e1e1e1000000}\" name=\"inner\">"
                     "<UserDefinedTypeInstance erid=\"{00000014-0000-1000-4000-e1e1e1000000}\" name=\"v\" />"
                     "</UserDefinedType></UserDefinedType>",
         32, "", 4},
        {"nested sub-type without OtherType is dropped",
         "<UserDefinedType erid=\"{00000012-0000-1000-4000-e1e1e1000000}\" name=\"list\">"
         "<UserDefinedType erid=\"{00000013-0000-1000-4000-e1e1e1000000}\" name=\"inner\" /></UserDefinedType>",
         32, "", 1},
        {"instance of a list without erid",
         "<UserDefinedType name=\"list\"><UserDefinedTypeInstance "
         "erid=\"{00000014-0000-1000-4000-e1e1e1000000}\" name=\"v\" /></UserDefinedType>",
         33,
         "XML Loader: XML_PATTERN_USERDEFINED_TYPE_INSTANCE - Setup.fds file not loaded: Invalid UserDefinedType "
         "Name \n",
         0},
    };
    for (const Case& c : cases) {
        ExpectLoad(c.what, Document(c.setup), c.status, c.logged);
        // The expected numbers are per row and do not add up, so a load made here must not leave
        // the previous row's entities behind.
        EXPECT_EQ(m_root->EridMap().size(), c.entities) << c.what;
    }
    // The nested sub-type is written back as a sub-type of "OtherType".
    LoadText(Document(cases[3].setup));
    ASSERT_EQ(Write("nested.fds"), 0);
    const std::string written = testsupport::ReadFileBytes(PathOf("nested.fds"));
    // "inner" was nested in "list" when read, but is written with "OtherType" as its parent. The
    // closing bracket without a slash shows that the element has content, its instance "v".
    EXPECT_NE(written.find("name=\"inner\" active=\"true\" parent=\"" + std::string(kOtherTypeText) + "\">"),
              std::string::npos)
        << written;
}

// Sends products, their types, brand and details through a round trip and checks the order of the
// elements, the optional attributes and the resolved references.
TEST_F(Products, ProductsAndDetailsRoundTrip)
{
    BDC_ERID herbicides, urea, acme, roundup, nitro, seedDetails, boolDetails, valueDetails, typeDetails;
    ASSERT_EQ(m_root->NewChemicalType("herbicides", herbicides), 0u);
    Find<BDC_ChemicalType>(m_root, herbicides)->SetRefAttributeID(3);
    ASSERT_EQ(m_root->NewFertilizerType("nitrogen", urea), 0u);
    m_root->NewBrand("Acme", acme);
    m_root->NewProductDetails("seed", seedDetails);
    m_root->NewProductDetails("flag", boolDetails);
    m_root->NewProductDetails("value", valueDetails);
    m_root->NewProductDetails("type", typeDetails);
    Find<BDC_ProductDetails>(m_root, seedDetails)->SetProductDetailsSeedType(Behind());
    // A value of false has to be written too, so being set and being true are separate things for
    // this field.
    Find<BDC_ProductDetails>(m_root, boolDetails)->SetBooleanValue(0);
    Find<BDC_ProductDetails>(m_root, valueDetails)->SetVariableValue(AcresValue(2.5));
    Find<BDC_ProductDetails>(m_root, typeDetails)->SetProductDetailsProductType(Behind());
    // This entity has both a product type and a seed type set. The counts below expect one of each
    // in the file: the seed type of "seed" and the product type of this one, so the product type
    // wins when writing.
    Find<BDC_ProductDetails>(m_root, typeDetails)->SetProductDetailsSeedType(Behind());

    auto* type = Find<BDC_ChemicalType>(m_root, herbicides);
    ASSERT_EQ(type->NewChemical("Roundup & co", roundup), 0u);
    auto* chemical = Find<BDC_Chemical>(m_root, roundup);
    chemical->SetProductBrandRef(acme);
    chemical->SetRefID(7);
    chemical->SetMaterialClassification(BDC_CropInputComponent::kDry);
    chemical->SetEPARegistrationNumber("524-445");
    chemical->SetRestrictedUse(true);
    chemical->AddProductDetailsRef(seedDetails);
    chemical->AddProductDetailsRef(boolDetails);
    ASSERT_EQ(Find<BDC_FertilizerType>(m_root, urea)->NewFertilizer("urea 46", nitro), 0u);
    auto* fertilizer = Find<BDC_Fertilizer>(m_root, nitro);
    // The fertilizer takes the same number 7 as the chemical, and both still load, so the number
    // need not be unique across the two kinds.
    fertilizer->SetRefID(7);
    fertilizer->SetMaterialClassification(BDC_CropInputComponent::kLiquid);
    fertilizer->AddProductDetailsRef(valueDetails);
    BDC_ERID carrier;
    m_root->NewCarrier("water", carrier);

    const std::string first = RoundTrip();
    EXPECT_NE(first.find("<ChemicalType "), std::string::npos);
    EXPECT_NE(first.find("name=\"herbicides\" refAttributeID=\"3\" />"), std::string::npos) << first;
    // The attributes are expected in exactly this order, with the classification as the word "Dry"
    // and the number as plain text.
    EXPECT_NE(first.find("refID=\"7\" materialClassification=\"Dry\" epaRegistrationNumber=\"524-445\" "
                         "restrictedUse=\"true\" chemicalTypeRef=\""),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("<productDetailsRef>{"), std::string::npos);
    EXPECT_NE(first.find("<BooleanValue>false</BooleanValue>"), std::string::npos);
    EXPECT_EQ(CountOf(first, "productDetailsSeedType"), 1u);
    EXPECT_EQ(CountOf(first, "productDetailsProductType"), 1u);
    EXPECT_EQ(CountOf(first, "<Products>"), 1u);
    // Both kinds of type stand before the Products element. The loader refuses a product whose
    // type it cannot find, so writing them later would make the file unreadable.
    EXPECT_LT(first.find("<FertilizerType "), first.find("<ChemicalType "));
    EXPECT_LT(first.find("<ChemicalType "), first.find("<Products>"));

    // Read back with what the bytes do not show plainly.
    chemical = Find<BDC_Chemical>(m_root, roundup);
    ASSERT_NE(chemical, nullptr);
    std::int32_t value = 0;
    chemical->GetMaterialClassification(value);
    // "Dry" has come back as the number 2.
    EXPECT_EQ(value, 2);
    bool restricted = false;
    chemical->GetRestrictedUse(restricted);
    EXPECT_TRUE(restricted);
    BDC_Brand* brand = nullptr;
    EXPECT_EQ(chemical->GetProductBrand(brand), 0u);
    // The brand is compared by address, which shows that the reference leads to the entity in the
    // root.
    EXPECT_EQ(brand, Find<BDC_Brand>(m_root, acme));
    BDC_ProductType* productType = nullptr;
    EXPECT_EQ(chemical->GetProductType(productType), 0u);
    EXPECT_EQ(productType, Find<BDC_ChemicalType>(m_root, herbicides));
    std::vector<BDC_EntityReference*> refs;
    ASSERT_EQ(chemical->GetProductDetailsRefs(refs), 0u);
    ASSERT_EQ(refs.size(), 2u);
    // The details keep the order in which they were added, so index 1 is "flag", and its reference
    // already points at the entity.
    EXPECT_EQ(refs[1]->Entity(), m_root->FindEntity(boolDetails));
    // Starts as true, the opposite of the stored value, so an output left unwritten would be
    // noticed.
    bool flag = true;
    EXPECT_EQ(Find<BDC_ProductDetails>(m_root, boolDetails)->GetBooleanValue(flag), 0u);
    EXPECT_FALSE(flag);
    VariableNumber number;
    ASSERT_EQ(Find<BDC_ProductDetails>(m_root, valueDetails)->GetVariableValue(number), 0u);
    double acres = 0;
    number.GetValueInUnit(&acres, "ac");
    EXPECT_NEAR(acres, 2.5, 1e-9);
    std::vector<BDC_NameIDPair> list;
    // The carrier list is checked as well, because "water" must still belong to "Carrier" after
    // reading and not merely exist as a chemical.
    ASSERT_EQ(m_root->GetCarrierList(list), 0u);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"water"}));
}

// Walks through limits and refusals: unknown words, a full reference list, deletion of the wrong
// kind, values that cannot be set, and a type reference that leads nowhere.
TEST_F(Products, ProductEdgeCases)
{
    BDC_ERID herbicides, urea, roundup, nitro, details;
    m_root->NewChemicalType("herbicides", herbicides);
    m_root->NewFertilizerType("nitrogen", urea);
    auto* type = Find<BDC_ChemicalType>(m_root, herbicides);
    type->NewChemical("Roundup", roundup);
    Find<BDC_FertilizerType>(m_root, urea)->NewFertilizer("urea", nitro);
    auto* chemical = Find<BDC_Chemical>(m_root, roundup);

    // Classification words: only the exact ones count; none writes nothing.
    EXPECT_EQ(BDC_ParseMaterialClassification("Dry"), 2);
    // The comparison is case-sensitive, and an unknown word gives 0, the same number a chemical
    // has before it is classified.
    EXPECT_EQ(BDC_ParseMaterialClassification("dry"), 0);
    EXPECT_EQ(BDC_ParseMaterialClassification("Gas"), 3);
    EXPECT_EQ(BDC_ParseMaterialClassification("Liquid"), 1);
    // Starts at -1, a number none of the words gives, so a 0 afterwards must come from the call.
    std::int32_t classification = -1;
    chemical->GetMaterialClassification(classification);
    EXPECT_EQ(classification, 0);
    // Writes a chemical that has just a name and a type, so the attributes that were never set
    // must be missing altogether and not appear empty.
    const std::string bare = Written([&](QBXMLWRTRElement* top) { chemical->WriteXML(top, nullptr, false); });
    EXPECT_EQ(bare.find("materialClassification"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("epaRegistrationNumber"), std::string::npos);
    EXPECT_EQ(bare.find("refID"), std::string::npos);

    // 25 product-details references at most; the 26th stamps nothing.
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(chemical->AddProductDetailsRef(BDC_ERID::FromWords(1, 2, 3, std::uint32_t(i))), 0u);
    // Time stamp and modified flag are reset after the successful additions, so that any change
    // made by the refused one would show.
    chemical->SetLastModified(DateTime());
    chemical->SetModified(false);
    const std::string stamp = FormatTimeStamp(chemical->GetLastModified());
    EXPECT_EQ(chemical->AddProductDetailsRef(BDC_ERID::FromWords(9, 9, 9, 9)), 6u);
    EXPECT_FALSE(chemical->IsModified());
    EXPECT_EQ(FormatTimeStamp(chemical->GetLastModified()), stamp);
    EXPECT_EQ(chemical->RemoveProductDetailsRef(BDC_ERID::FromWords(9, 9, 9, 9)), 4u);
    // Removes the first of the 25 references. 24 remain, and the one ending in 1 moves up to index
    // 0.
    EXPECT_EQ(chemical->RemoveProductDetailsRef(BDC_ERID::FromWords(1, 2, 3, 0)), 0u);
    std::vector<BDC_EntityReference*> refs;
    chemical->GetProductDetailsRefs(refs);
    ASSERT_EQ(refs.size(), 24u);
    EXPECT_EQ(refs[0]->ERID(), BDC_ERID::FromWords(1, 2, 3, 1));

    // Deleting by ERID takes only a chemical, and it leaves its type.
    EXPECT_EQ(type->DeleteChemical(nitro), 4u);
    EXPECT_NE(m_root->FindEntity(nitro), nullptr);
    EXPECT_EQ(type->DeleteChemical(roundup), 0u);
    EXPECT_EQ(m_root->FindEntity(roundup), nullptr);
    EXPECT_TRUE(type->Products().empty());

    // Boolean value: only 0 and 1 change it.
    m_root->NewProductDetails("d", details);
    auto* productDetails = Find<BDC_ProductDetails>(m_root, details);
    bool flag = false;
    // A value that was never set answers 4, which differs from a stored false.
    EXPECT_EQ(productDetails->GetBooleanValue(flag), 4u);
    productDetails->SetBooleanValue(1);
    // Returns 0 although 2 is ignored; the earlier 1 still reads back as true. The result code
    // therefore does not tell whether the value changed.
    EXPECT_EQ(productDetails->SetBooleanValue(2), 0u);
    EXPECT_EQ(productDetails->GetBooleanValue(flag), 0u);
    EXPECT_TRUE(flag);
    // Unlike the Boolean, an empty number or an empty defined value is refused with 5.
    EXPECT_EQ(productDetails->SetVariableValue(VariableNumber()), 5u);
    EXPECT_EQ(productDetails->SetProductDetailsSeedType(DefinedTypeValue()), 5u);
    DefinedTypeValue value;
    EXPECT_EQ(productDetails->GetProductDetailsProductType(value), 4u);

    // A product whose type is gone answers 4 and clears nothing.
    BDC_ERID fungicides, mancozeb;
    m_root->NewChemicalType("fungicides", fungicides);
    Find<BDC_ChemicalType>(m_root, fungicides)->NewChemical("mancozeb", mancozeb);
    auto* orphan = Find<BDC_Chemical>(m_root, mancozeb);
    // The reference is turned to an ERID that names nothing, while "fungicides" itself remains in
    // the root.
    orphan->SetProductTypeRef(BDC_ERID::FromWords(7, 7, 7, 7));
    // Marks the data as loaded, so that the checks below would notice if the failed lookup reset
    // that state.
    m_root->SetLoaded(true);
    // Must exist before the lookup, because the message goes to the console during the call.
    testsupport::OutputCapture console;
    BDC_ProductType* productType = nullptr;
    EXPECT_EQ(orphan->GetProductType(productType), 4u);
    EXPECT_TRUE(console.Contains("BDC_Product: Invalid Product Type \n"));
    EXPECT_TRUE(m_root->IsLoaded());
    EXPECT_EQ(m_root->GetLoadStatus(), 32u);
    EXPECT_EQ(Find<BDC_Chemical>(m_root, mancozeb), orphan);
}

// Loads products with wrong, missing or odd references and attributes, and checks which of them
// stop the load and which are passed over.
TEST_F(Products, ProductLoading)
{
    // One chemical type and one fertilizer type, put in front of the products in most rows so that
    // the references have something to find or to mismatch.
    const std::string types = "<ChemicalType erid=\"{00000020-0000-1000-4000-e1e1e1000000}\" name=\"herbicides\" />"
                              "<FertilizerType erid=\"{00000021-0000-1000-4000-e1e1e1000000}\" name=\"n\" />";
    // A product must name a type of its own kind: a chemical that points at the fertilizer type
    // fails just like one that names no type. A missing brand and a details reference that is not
    // an ERID also end in 33. An unknown classification word and an unusable VariableValue do not
    // stop the load, which ends in 32.
    const LoadCase cases[] = {
        {"chemical of no chemical type",
         types + "<Products><Chemical erid=\"{00000022-0000-1000-4000-e1e1e1000000}\" name=\"c\" "
                 "chemicalTypeRef=\"{00000021-0000-1000-4000-e1e1e1000000}\" /></Products>",
         33, "XML Loader: XML_PATTERN_CHEMICAL - Setup.fds file not loaded: Invalid ChemicalType \n"},
        {"chemical without a type",
         types + "<Products><Chemical erid=\"{00000022-0000-1000-4000-e1e1e1000000}\" name=\"c\" /></Products>",
         33, "XML Loader: XML_PATTERN_CHEMICAL - Setup.fds file not loaded: Invalid ChemicalType \n"},
        {"fertilizer of a chemical type",
         types + "<Products><Fertilizer erid=\"{00000022-0000-1000-4000-e1e1e1000000}\" name=\"c\" "
                 "fertilizerTypeRef=\"{00000020-0000-1000-4000-e1e1e1000000}\" /></Products>",
         33, "XML Loader: XML_PATTERN_FERTILIZER - Setup.fds file not loaded: Invalid Fertilizer Type \n"},
        {"brand that is not there",
         types + "<Products><Chemical erid=\"{00000022-0000-1000-4000-e1e1e1000000}\" name=\"c\" "
                 "brandRef=\"{00000029-0000-1000-4000-e1e1e1000000}\" "
                 "chemicalTypeRef=\"{00000020-0000-1000-4000-e1e1e1000000}\" /></Products>",
         33, "XML Loader: Done Initialize\n"},
        {"lower-case classification",
         types + "<Products><Chemical erid=\"{00000022-0000-1000-4000-e1e1e1000000}\" name=\"c\" "
                 "materialClassification=\"dry\" chemicalTypeRef=\"{00000020-0000-1000-4000-e1e1e1000000}\" />"
                 "</Products>",
         32, nullptr},
        {"details of an unknown parent value skipped",
         "<ProductDetails erid=\"{00000023-0000-1000-4000-e1e1e1000000}\" name=\"d\"><BooleanValue>true"
         "</BooleanValue><VariableValue value=\"x\" /></ProductDetails>",
         32, nullptr},
        {"product-details reference that is no ERID",
         types + "<Products><Chemical erid=\"{00000022-0000-1000-4000-e1e1e1000000}\" name=\"c\" "
                 "chemicalTypeRef=\"{00000020-0000-1000-4000-e1e1e1000000}\"><productDetailsRef>nothing"
                 "</productDetailsRef></Chemical></Products>",
         33, "XML Loader: XML_PATTERN_CHEMICAL_PRODUCT_DETAILS_REF - Setup.fds file not loaded: Invalid ERID \n"},
    };
    for (const LoadCase& c : cases)
        ExpectLoad(c.what, Document(c.setup), c.status, c.logged);
    // Loads the lower-case row again to look at the object: the chemical exists, but "dry" was not
    // understood and left the classification at 0.
    LoadText(Document(cases[4].setup));
    std::int32_t classification = -1;
    Find<BDC_Chemical>(m_root, BDC_ERID::FromWords(0x00000022, 0x00001000, 0x4000e1e1, 0xe1000000))
        ->GetMaterialClassification(classification);
    EXPECT_EQ(classification, 0);
    // In this row the VariableValue is unusable, yet the BooleanValue beside it must still have
    // been taken as true.
    LoadText(Document(cases[5].setup));
    bool flag = false;
    EXPECT_EQ(Find<BDC_ProductDetails>(m_root, BDC_ERID::FromWords(0x00000023, 0x00001000, 0x4000e1e1, 0xe1000000))
                  ->GetBooleanValue(flag),
              0u);
    EXPECT_TRUE(flag);
}

// Follows transports from empty objects, through a reference that fails to resolve, to those read
// as part of a task, and ends with the replacement of one.
TEST_F(Products, Transports)
{
    BDC_ProductTransport product;
    BDC_OtherTransport other;
    // Passing true puts the nrvsetup: prefix on the element names. The machine note is written
    // even when empty, while product class and references are left out when not set.
    EXPECT_EQ(Written([&](QBXMLWRTRElement* top) {
                  product.WriteXML(top, true);
                  other.WriteXML(top, true);
              }),
              "<R><nrvsetup:ProductTransport machineNote=\"\" /><nrvsetup:OtherTransport machineNote=\"\" /></R>");

    // A product the root does not know.
    product.SetProductRef(BDC_ERID::FromWords(5, 5, 5, 5));
    {
        // The capture has its own block, so the console is redirected just for this one failing
        // call, which answers 4 and prints a message.
        testsupport::OutputCapture console;
        EXPECT_EQ(product.ResolveReferences(), 4u);
        EXPECT_TRUE(console.Contains("Invalid Setup File - ProductRef failed to resolve in ProductTransport \n"));
    }

    // A task of the file gets its transports (the product and the type
    // instance are made before the load, which keeps them).
    BDC_ERID grain, instance;
    const BDC_ERID task = BDC_ERID::FromWords(0x00000033, 0x00001000, 0x4000e1e1, 0xe1000000);
    // The product reference will lead to a chemical type here, and the load accepts it: what
    // counts in this test is that the ERID is known to the root.
    m_root->NewChemicalType("herbicides", grain);
    m_root->NewOtherTransportType("trailer", instance);
    const std::string resolvable =
        "<Task erid=\"" + BDC_UUID(task).ToString(true) + "\" name=\"haul\"><Transport><ProductTransport "
        "machineNote=\"left\"><dtProductClass value=\"behind\" definedTypeRepresentation=\"inlineDirection\" />"
        "<ProductRef eridRef=\"" + BDC_UUID(grain).ToString(true) + "\" /></ProductTransport><OtherTransport>"
        "<UserDefinedTypeInstanceRef eridRef=\"" + BDC_UUID(instance).ToString(true) + "\" /></OtherTransport>"
        "</Transport></Task>";
    // The task history is reached through a free function and not through m_root, so it is emptied
    // to keep tasks noted earlier from affecting this load.
    BDC_SetupTaskHistory().Clear();
    // The second argument is false so that the entities already in the root survive; the two
    // references in the text depend on them.
    ASSERT_EQ(LoadText(Document(resolvable), false), 32u) << Log();
    auto* haul = Find<BDC_Task>(m_root, task);
    ASSERT_NE(haul, nullptr);
    ASSERT_TRUE(haul->HasTransport());
    BDC_ProductTransportInterface* carried = nullptr;
    ASSERT_EQ(haul->GetProductTransport(carried), 0u);
    std::string note;
    carried->GetMachineNote(note);
    EXPECT_EQ(note, "left");
    BDC_ERID ref;
    carried->GetProductRef(ref);
    EXPECT_EQ(ref, grain);
    DefinedTypeValue productClass;
    carried->GetProductClass(productClass);
    // The words "behind" and "inlineDirection" in the text must yield the same value as the
    // numeric pair in Behind().
    EXPECT_TRUE(productClass == Behind());
    BDC_OtherTransportInterface* otherCarried = nullptr;
    ASSERT_EQ(haul->GetOtherTransport(otherCarried), 0u);
    otherCarried->GetUserDefinedTypeInstanceRef(ref);
    EXPECT_EQ(ref, instance);
    // With false the names carry no prefix. The other transport had no machineNote in the text
    // that was read, but is written with an empty one.
    EXPECT_EQ(Written([&](QBXMLWRTRElement* top) { haul->WriteTransportXML(top, false); }),
              "<R><Transport><ProductTransport machineNote=\"left\"><dtProductClass value=\"behind\" "
              "definedTypeRepresentation=\"inlineDirection\" /><ProductRef eridRef=\"" +
                  BDC_UUID(grain).ToString(true) + "\" /></ProductTransport><OtherTransport machineNote=\"\">"
                  "<UserDefinedTypeInstanceRef eridRef=\"" + BDC_UUID(instance).ToString(true) +
                  "\" /></OtherTransport></Transport></R>");

    // A transport under an element whose "erid" names no task is skipped
    // without a message.
    {
        // The nodes are created from this allocator, so it must outlive them; they are destroyed
        // on the last line of the block, before it goes.
        std::unique_ptr<Win32Allocator> allocator(AllocatorFactory::CreateAllocator(0));
        XMLPatternNode* taskElement = XMLPatternNode::Create(allocator.get(), "Task");
        // The ERID is known to the root but belongs to a chemical type. The lookup has to check
        // the kind of entity, not just that something was found.
        taskElement->AddAttribute("erid", BDC_UUID(grain).ToString(true).c_str());
        XMLPatternNode* transport = XMLPatternNode::Create(allocator.get(), "Transport");
        // The reader is handed just the innermost node, so the chain up to the Task element must
        // be linked before the call.
        taskElement->AddChild(transport);
        XMLPatternNode* product = XMLPatternNode::Create(allocator.get(), "ProductTransport");
        transport->AddChild(product);
        BDC_SetupTaskHistory().Clear();
        BDC_XMLLoadContext context{nullptr, m_root};
        std::int32_t stop = 0;
        BDC_ReadProductTransport(product, context, &stop);
        // The stop flag remains 0 and the load status 32, so a transport without a task does not
        // end the load.
        EXPECT_EQ(stop, 0);
        EXPECT_EQ(Log().find("not loaded"), std::string::npos) << Log();
        EXPECT_EQ(m_root->GetLoadStatus(), 32u);
        XMLPatternNode::Destroy(taskElement);
    }

    // A transport set again replaces (and frees) the one before.
    haul->SetProductTransport(new BDC_ProductTransport());
    ASSERT_EQ(haul->GetProductTransport(carried), 0u);
    carried->GetMachineNote(note);
    EXPECT_EQ(note, "");
}
