/*
 * Exercises the lookups, lists and deletions that the setup root offers through
 * BDC_SetupRootInterface. Tests build entities through m_root and then question them through
 * Interface(), so both names refer to one shared root. Status 0 means success and 4 means nothing
 * suitable was found, but lookups differ in what they do with the caller's pointer and in how they
 * treat an entity of the wrong kind. The tests pin those differences down, along with list order,
 * crop references and what remains usable after a deletion.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "BDC/BDC_32BitReference.hpp"
#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_BuiltInTypes.hpp"
#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_Client.hpp"
#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_Farm.hpp"
#include "BDC/BDC_FieldInterface.hpp"
#include "BDC/BDC_JobTypeInterface.hpp"
#include "BDC/BDC_Machine.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_PhoneType.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_UserDefinedType.hpp"
#include "BDC/BDC_UserDefinedTypeInstance.hpp"
#include "RootFixture.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

// No test registers an entity under this ERID, so it serves for failed lookups and as the ID of
// pairs that a caller already had.
const BDC_ERID kUnknown = BDC_ERID::FromWords(0xdead, 0xbeef, 0, 1);

// Keeps the order and any repeated names, so comparing the result checks sorting as well as
// content.
std::vector<std::string> Names(const std::vector<BDC_NameIDPair>& list)
{
    std::vector<std::string> names;
    for (const auto& pair : list)
        names.push_back(pair.GetName());
    return names;
}

class RootInterface : public RootFixture {
protected:
    // Returns the root as its interface type, so the calls under test are bound to what the
    // interface declares.
    BDC_SetupRootInterface* Interface() { return m_root; }
};

}  // namespace

// The letter before each case groups lookups that answer alike. Given the wrong kind, N answers 0
// with a null pointer, S answers 4 and leaves the pointer alone, P answers 4 with null, and Z
// answers 0 with null. For an unknown ERID, N and P answer 4 and leave the pointer alone, while Z
// answers 4 with null. A caller therefore cannot rely on the status alone, nor on the pointer
// alone.
TEST_F(RootInterface, AnswerRulesWithRealEntities)
{
    BDC_ERID client, farm, brand;
    m_root->NewClient("c", client);
    m_root->NewFarm(client, "f", farm);
    m_root->NewBrand("b", brand);
    BDC_SetupRootInterface* root = Interface();
    // A marker that is compared but never dereferenced. Being neither null nor an entity, it
    // separates a pointer that was left alone from one that was set to null.
    void* const kUntouched = reinterpret_cast<void*>(0x1234);

    enum class Pointer { Untouched, Null, Set };
    struct Case {
        const char* what;
        // Gives lookups with different pointer types one signature. The getters take a reference
        // to a typed pointer, to which a void pointer cannot bind, so each lambda copies the
        // marker into a typed local, makes the call and copies the result back.
        std::function<OperationResult(void*&)> call;
        OperationResult status;
        Pointer pointer;
    };
    const Case cases[] = {
        {"N: phone type asked for a brand", [&](void*& p) {
             auto* t = static_cast<BDC_PhoneType*>(p);
             auto r = root->GetPhoneType(brand, t);
             p = t;
             return r;
         }, 0, Pointer::Null},
        {"N: brand asked for a brand", [&](void*& p) {
             auto* t = static_cast<BDC_Brand*>(p);
             auto r = root->GetBrand(brand, t);
             p = t;
             return r;
         }, 0, Pointer::Set},
        {"N: unknown ERID", [&](void*& p) {
             auto* t = static_cast<BDC_Brand*>(p);
             auto r = root->GetBrand(kUnknown, t);
             p = t;
             return r;
         }, 4, Pointer::Untouched},
        {"S: client asked for a farm", [&](void*& p) {
             auto* t = static_cast<BDC_ClientInterface*>(p);
             auto r = root->GetClient(farm, t);
             p = t;
             return r;
         }, 4, Pointer::Untouched},
        {"S: client asked for a client", [&](void*& p) {
             auto* t = static_cast<BDC_ClientInterface*>(p);
             auto r = root->GetClient(client, t);
             p = t;
             return r;
         }, 0, Pointer::Set},
        {"P: field asked for a farm", [&](void*& p) {
             auto* t = static_cast<BDC_FieldInterface*>(p);
             auto r = root->GetField(farm, t);
             p = t;
             return r;
         }, 4, Pointer::Null},
        {"P: unknown ERID", [&](void*& p) {
             auto* t = static_cast<BDC_FieldInterface*>(p);
             auto r = root->GetField(kUnknown, t);
             p = t;
             return r;
         }, 4, Pointer::Untouched},
        {"Z: job type, unknown ERID", [&](void*& p) {
             auto* t = static_cast<BDC_JobTypeInterface*>(p);
             auto r = root->GetJobType(kUnknown, t);
             p = t;
             return r;
         }, 4, Pointer::Null},
        {"Z: job type asked for a brand", [&](void*& p) {
             auto* t = static_cast<BDC_JobTypeInterface*>(p);
             auto r = root->GetJobType(brand, t);
             p = t;
             return r;
         }, 0, Pointer::Null},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a result from the row before cannot pass for an answer.
        void* pointer = kUntouched;
        EXPECT_EQ(c.call(pointer), c.status) << c.what;
        switch (c.pointer) {
        case Pointer::Untouched: EXPECT_EQ(pointer, kUntouched) << c.what; break;
        case Pointer::Null: EXPECT_EQ(pointer, nullptr) << c.what; break;
        case Pointer::Set: EXPECT_TRUE(pointer != nullptr && pointer != kUntouched) << c.what; break;
        }
    }

    // D: the class decides; DeleteEntity takes any kind.
    EXPECT_EQ(root->DeleteClient(farm), 4u);
    // The refused deletion must leave the farm in place, not just report 4.
    EXPECT_NE(m_root->FindEntity(farm), nullptr);
    // A brand and an unknown ERID get the same 4, so the status does not tell a wrong kind from a
    // missing entity.
    EXPECT_EQ(root->DeleteTillageType(brand), 4u);
    EXPECT_EQ(root->DeleteTillageType(kUnknown), 4u);
    EXPECT_EQ(root->DeleteEntity(brand), 0u);
    EXPECT_EQ(m_root->FindEntity(brand), nullptr);
}

TEST_F(RootInterface, NameListsAreInByteOrder)
{
    // Created in an order that is neither sorted nor reversed, with both cases mixed. Capitals
    // have lower byte values than small letters, so B comes before a.
    for (const char* name : {"b", "A", "a", "B"}) {
        BDC_ERID erid;
        m_root->NewClient(name, erid);
    }
    // The order of the C locale's sort is the oracle.
    std::FILE* pipe = popen("printf 'b\\nA\\na\\nB\\n' | LC_ALL=C sort", "r");
    // Stops here if the pipe could not be opened, as fgets and pclose need a valid stream.
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> expected;
    char line[16];
    // strcspn gives the length up to the line break, which leaves the break out of the stored
    // name.
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
        expected.emplace_back(line, std::strcspn(line, "\n"));
    pclose(pipe);
    std::vector<BDC_NameIDPair> list;
    EXPECT_EQ(Interface()->GetClientList(list), 0u);
    EXPECT_EQ(Names(list), expected);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A", "B", "a", "b"}));

    // Pairs go among those the caller had; equal names keep list order.
    BDC_ERID first, second;
    m_root->NewOperator("same", first);
    m_root->NewOperator("same", second);
    // Already sorted by name, as the merge expects to find it. The three entries share kUnknown,
    // which makes them recognisable among the added pairs.
    std::vector<BDC_NameIDPair> mixed{BDC_NameIDPair("m", kUnknown), BDC_NameIDPair("same", kUnknown),
                                      BDC_NameIDPair("z", kUnknown)};
    Interface()->GetOperatorList(mixed);
    EXPECT_EQ(Names(mixed), (std::vector<std::string>{"m", "same", "same", "same", "z"}));
    // Among equal names the caller's own pair comes first, then the two operators in the order
    // they were created.
    EXPECT_EQ(mixed[1].GetID(), kUnknown);
    EXPECT_EQ(mixed[2].GetID(), first);
    EXPECT_EQ(mixed[3].GetID(), second);
}

TEST_F(RootInterface, EmptyRootLists)
{
    std::vector<BDC_Name32BitIDPair> crops;
    std::vector<BDC_NameIDPair> list;
    std::vector<BDC_ERID> erids;
    // With nothing to list, the crop, job type, mix template and tillage type lists answer 4, but
    // the client list answers 0 and stays empty. An empty result is thus an error for some lists
    // and not for others.
    EXPECT_EQ(Interface()->GetCropList(crops), 4u);
    EXPECT_EQ(Interface()->GetJobTypeList(list), 4u);
    EXPECT_EQ(Interface()->GetTankFillCalculatorMixTemplateERIDs(erids), 4u);
    EXPECT_EQ(Interface()->GetClientList(list), 0u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Interface()->GetTillageTypeList(list), 4u);

    // Wheat with 9 goes in before barley with 4. Sorting by name or by ID would both put barley
    // first, so finding 9 in front shows that neither was done.
    m_root->AddCrop(new BDC_Crop("wheat", 9));
    m_root->AddCrop(new BDC_Crop("barley", 4));
    ASSERT_EQ(Interface()->GetCropList(crops), 0u);
    ASSERT_EQ(crops.size(), 2u);
    EXPECT_EQ(crops[0].GetID(), 9u);  // list order, not sorted
    std::string name;
    EXPECT_EQ(Interface()->GetCropName(4, &name), 0u);
    EXPECT_EQ(name, "barley");
    EXPECT_EQ(Interface()->GetCropName(5, &name), 4u);
    // A null name pointer gets its own status, 1, even though crop 4 exists.
    EXPECT_EQ(Interface()->GetCropName(4, nullptr), 1u);
}

TEST_F(RootInterface, WrongKindOfModelIsLogged)
{
    BDC_ERID type, model;
    m_root->NewMachineType("tractor", type);
    m_root->NewMachineModel("m", model, type, nullptr);
    BDC_MachineModel* found = nullptr;
    testsupport::OutputCapture console;
    // The ERID belongs to a machine type, so an entity is found but it is no model. That is
    // logged, while the unknown ERID below gives the same 4 in silence; only the output separates
    // the two.
    EXPECT_EQ(Interface()->GetMachineModel(type, found), 4u);
    EXPECT_TRUE(console.Contains("In BDC_SetupRoot::GetMachineModel: Dynamic Cast to BDC_MachineModel Failed."));
    // Drops the message just checked, so that the empty text expected next concerns the second
    // lookup alone.
    console.Clear();
    EXPECT_EQ(Interface()->GetMachineModel(kUnknown, found), 4u);
    EXPECT_EQ(console.Text(), "");
    EXPECT_EQ(Interface()->GetMachineModel(model, found), 0u);

    std::vector<BDC_NameIDPair> list;
    EXPECT_EQ(Interface()->GetMachineModelsOfType(type, list), 0u);
    EXPECT_EQ(Names(list), std::vector<std::string>{"m"});
    BDC_MachineType* byValue = nullptr;
    // Gives the type a value to be found by. Looking for 1 finds it and looking for 2 answers 4.
    dynamic_cast<BDC_MachineType*>(m_root->FindEntity(type))->SetMachineTypeValue(1);
    EXPECT_EQ(Interface()->FindMachineTypeByValue(1, byValue), 0u);
    EXPECT_EQ(byValue->ERID(), type);
    EXPECT_EQ(Interface()->FindMachineTypeByValue(2, byValue), 4u);
}

TEST_F(RootInterface, CarrierIsListedOnlyWhenAskedFor)
{
    // Added in the order Zinc, Carrier, Acid, so both expected lists also show that the result is
    // sorted by name.
    m_root->AddChemicalType(new BDC_ChemicalType("Zinc", BDC_ERID::FromWords(1, 0, 0, 0)));
    m_root->AddChemicalType(new BDC_ChemicalType("Carrier", CarrierERID));
    m_root->AddChemicalType(new BDC_ChemicalType("Acid", BDC_ERID::FromWords(2, 0, 0, 0)));
    std::vector<BDC_NameIDPair> without, with;
    EXPECT_EQ(Interface()->GetChemicalTypeList(without, false), 0u);
    EXPECT_EQ(Names(without), (std::vector<std::string>{"Acid", "Zinc"}));
    EXPECT_EQ(Interface()->GetChemicalTypeList(with, true), 0u);
    EXPECT_EQ(Names(with), (std::vector<std::string>{"Acid", "Carrier", "Zinc"}));
}

TEST_F(RootInterface, BuiltInMembership)
{
    // An instance needs three links here: it is constructed with its type, added to that type as a
    // child, and registered with the root so that it can be found by ERID.
    auto* tillage = new BDC_UserDefinedType("TillageType", TillageTypeERID, nullptr);
    m_root->AddUserDefinedType(tillage);
    auto* plough = new BDC_UserDefinedTypeInstance("plough", BDC_ERID::FromWords(7, 7, 7, 7), tillage);
    tillage->AddChild(plough);
    m_root->RegisterEntity(plough);
    BDC_ERID client;
    m_root->NewClient("c", client);

    EXPECT_TRUE(Interface()->IsTillageType(plough->ERID()));
    EXPECT_FALSE(Interface()->IsOtherType(plough->ERID()));
    // This is not the plain opposite of IsOtherType. The plough gets true, but an unknown ERID and
    // a client get false, because neither is an instance of a user-defined type.
    EXPECT_TRUE(Interface()->IsNotOtherType(plough->ERID()));
    EXPECT_FALSE(Interface()->IsNotOtherType(kUnknown));
    EXPECT_FALSE(Interface()->IsNotOtherType(client));
    EXPECT_FALSE(Interface()->IsTillageType(client));
    std::vector<BDC_NameIDPair> list;
    EXPECT_EQ(Interface()->GetTillageTypeList(list), 0u);
    EXPECT_EQ(Names(list), std::vector<std::string>{"plough"});
    BDC_ERID type;
    EXPECT_EQ(Interface()->GetUserDefinedTypeOfInstance(plough->ERID(), type), 0u);
    EXPECT_EQ(type, TillageTypeERID);
    // The client exists but is no instance, so there is no type to report.
    EXPECT_EQ(Interface()->GetUserDefinedTypeOfInstance(client, type), 4u);
}

TEST_F(RootInterface, VINTagsSkipMachinesWithoutSerialOrERID)
{
    BDC_ERID type, withSerial, without;
    m_root->NewMachineType("tractor", type);
    m_root->NewMachine(type, "a", withSerial, BDC_ERID(), "VIN-A");
    m_root->NewMachine(type, "b", without, BDC_ERID(), "");
    auto* asType = dynamic_cast<BDC_MachineType*>(m_root->FindEntity(type));
    // Built by hand and added straight to its type so that it keeps the default ERID. It has a
    // serial number, which leaves the missing ERID as the one reason to skip it; machine b is the
    // reverse, with an ERID but an empty serial.
    auto* zero = new BDC_Machine("z", BDC_ERID(), asType);
    zero->SetSerialNumber("VIN-Z");
    asType->AddMachine(zero);
    std::vector<BDC_VINTagIDPair> tags;
    EXPECT_EQ(Interface()->GetVINTagIDPairList(tags), 0u);
    // Must stop on failure, since the next checks index the first element.
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].GetVINTag(), "VIN-A");
    EXPECT_EQ(tags[0].GetID(), withSerial);
}

TEST_F(RootInterface, CropReferences)
{
    auto* wheat = new BDC_Crop("wheat", 11);
    m_root->AddCrop(wheat);
    BDC_32BitReference reference;
    BDC_Crop* crop = nullptr;
    // A reference that was never resolved has no crop to give and answers 4.
    EXPECT_EQ(reference.GetEntity(crop), 4u);

    // SetID stores the number only; Resolve does the lookup, and GetEntity hands out what the last
    // lookup found.
    reference.SetID(11);
    EXPECT_EQ(reference.Resolve(), 0u);
    ASSERT_EQ(reference.GetEntity(crop), 0u);
    EXPECT_EQ(crop, wheat);
    reference.SetID(12);  // the resolved crop stays until the next resolution
    EXPECT_EQ(reference.Entity(), wheat);
    reference.SetID(0);
    // Resolving ID 0 succeeds without a lookup, so the crop found earlier stays in place and is
    // not cleared.
    EXPECT_EQ(reference.Resolve(), 0u);
    EXPECT_EQ(reference.Entity(), wheat);

    testsupport::OutputCapture console;
    reference.SetID(99);
    // Resolve answers 0 even when no crop has the ID. The miss shows in the null entity and in the
    // printed text, so callers have to check the entity.
    EXPECT_EQ(reference.Resolve(), 0u);
    EXPECT_EQ(reference.Entity(), nullptr);
    EXPECT_TRUE(console.Contains("NULL != EntityTypeFor32Bit"));

    // A deleted crop is not handed out any more.
    reference.SetID(11);
    reference.Resolve();
    ASSERT_EQ(m_root->DeleteCrop(11), 0u);
    // Still holds wheat from the earlier lookup. Without this reset, a GetEntity that leaves the
    // pointer alone would make the null check below fail.
    crop = nullptr;
    EXPECT_EQ(reference.GetEntity(crop), 4u);
    EXPECT_EQ(crop, nullptr);
}

TEST_F(RootInterface, CopiedNameListOutlivesTheEntity)
{
    BDC_ERID client;
    m_root->NewClient("gone", client);
    // Declared outside the locked blocks so that it lives on after the lock under which it was
    // filled.
    std::vector<BDC_NameIDPair> list;
    {
        BDC_SetupRootLock lock(m_root);
        Interface()->GetClientList(list);
    }
    {
        // A second, separate lock: the deletion happens after the first was released, as it might
        // between a caller's two steps.
        BDC_SetupRootLock lock(m_root);
        EXPECT_EQ(Interface()->DeleteClient(client), 0u);
    }
    ASSERT_EQ(list.size(), 1u);
    // The pair holds its own copy of the name and ID, so both can be read after the client is
    // gone. The ID is no proof that the entity still exists; it has to be looked up again under a
    // lock, and here that lookup answers 4.
    EXPECT_EQ(list[0].GetName(), "gone");
    EXPECT_EQ(list[0].GetID(), client);
    BDC_SetupRootLock lock(m_root);
    BDC_ClientInterface* found = nullptr;
    EXPECT_EQ(Interface()->GetClient(list[0].GetID(), found), 4u);
}
