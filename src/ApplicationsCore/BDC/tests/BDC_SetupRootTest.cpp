/*
 * Exercises the setup root through its public calls: creating and destroying the shared instance,
 * adding, finding and deleting entities, resolving references and clearing. The first test builds
 * its shared region by hand, while the others work on the root that RootFixture offers as m_root.
 * An entity made through the root or its parent returns its ERID in an out parameter, and
 * FindEntity turns that ERID into a base pointer which is then cast to the concrete type. The size
 * of EridMap afterwards shows whether anything stayed registered. Result codes are compared as
 * plain numbers, with 0 for success.
 */
#include <gtest/gtest.h>

#include "BDC/BDC_Brand.hpp"
#include "BDC/BDC_Client.hpp"
#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_CropVariety.hpp"
#include "BDC/BDC_SeedLot.hpp"
#include "BDC/BDC_Farm.hpp"
#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_InclusionList.hpp"
#include "BDC/BDC_JobFieldDefinition.hpp"
#include "BDC/BDC_JobNoteType.hpp"
#include "BDC/BDC_JobTask.hpp"
#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_NonLogTime.hpp"
#include "BDC/BDC_Machine.hpp"
#include "BDC/BDC_MachineModel.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_Operator.hpp"
#include "BDC/BDC_Phone.hpp"
#include "BDC/BDC_PlanTask.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_UserDefinedType.hpp"
#include "BDC/BDC_UserDefinedTypeInstance.hpp"
#include "RootFixture.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

// One ERID with two uses: given to several entities it makes duplicates, and set as a reference
// where no entity bears it, it cannot be resolved.
const BDC_ERID kTwin = BDC_ERID::FromWords(1, 2, 3, 4);

using SetupRoot = RootFixture;

}  // namespace

// Needs the state in which no root exists yet, so it builds region and root itself instead of
// running on the fixture.
TEST(SetupRootStatic, AccessBeforeCreationAndSecondCreation)
{
    testsupport::AssertionRecorder asserts;
    // The missing root is reported through an assertion, yet the call still returns, so a caller
    // gets a null pointer.
    EXPECT_EQ(BDC_SetupRoot::GetStatic(), nullptr);
    EXPECT_EQ(asserts.Expressions(), std::vector<std::string>{"NULL != staticSetupRoot"});
    asserts.Clear();

    // The order counts: the partition, sized for one root, is declared first, then the region is
    // created, and then the root is made from that partition.
    SharedDataRegion region;
    region.SetName("AcBdcRegion");
    MemoryPartition* partition = region.AddPartition(1, sizeof(BDC_SetupRoot), "AcBdcPart1");
    ASSERT_EQ(region.Create(), SC_SUCCESS);
    BDC_SetupRoot* root = BDC_SetupRoot::CreateStatic(nullptr, partition);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(asserts.Empty());
    // A second creation hands back the existing root but fires both assertions, first for the
    // partition passed again and then for the root already there.
    EXPECT_EQ(BDC_SetupRoot::CreateStatic(nullptr, partition), root);
    EXPECT_EQ(asserts.Expressions(), (std::vector<std::string>{"NULL == partition", "NULL == staticSetupRoot"}));

    // Status 32 is also what a good load ends with, so it does not tell by itself that data were
    // read; IsLoaded does. The CRC starts at the value BDC_FileCRC gives for a missing file.
    EXPECT_EQ(root->GetLoadStatus(), 32u);
    EXPECT_EQ(root->GetFileCRC(), 0xFFFFFFFFu);
    EXPECT_FALSE(root->IsLoaded());
    EXPECT_FALSE(root->IsChanged());
    EXPECT_EQ(root->GetMessageType(), 0x02010001u);
    // Comes before the region leaves scope, because the root was made from its partition.
    BDC_SetupRoot::DestroyStatic();
    EXPECT_EQ(BDC_SetupRoot::StaticOrNull(), nullptr);
}

TEST_F(SetupRoot, DeletingAClientTakesEverythingBelowIt)
{
    BDC_ERID client, farm, field, task, other;
    ASSERT_EQ(m_root->NewClient("c", client), 0u);
    ASSERT_EQ(m_root->NewClient("keep", other), 0u);
    ASSERT_EQ(m_root->NewFarm(client, "f", farm), 0u);
    ASSERT_EQ(m_root->NewField(farm, "fl", field), 0u);
    // The plan task is made by its field and not by the root, yet it is found through the root
    // like the others.
    auto* asField = dynamic_cast<BDC_Field*>(m_root->FindEntity(field));
    ASSERT_EQ(asField->NewPlanTask("t", task), 0u);
    ASSERT_NE(m_root->FindEntity(task), nullptr);

    // The kind is checked as well as the ERID: a registered farm gets the same 4 as an ERID nobody
    // holds.
    EXPECT_EQ(m_root->DeleteClient(farm), 4u);  // not a client
    ASSERT_EQ(m_root->DeleteClient(client), 0u);
    for (const BDC_ERID& gone : {client, farm, field, task})
        EXPECT_EQ(m_root->FindEntity(gone), nullptr);
    // Five entities were registered and the chain of four is gone, which leaves 1, the second
    // client.
    EXPECT_EQ(m_root->EridMap().size(), 1u);
    ASSERT_EQ(m_root->Clients().size(), 1u);
    EXPECT_EQ(m_root->Clients().front()->ERID(), other);
}

TEST_F(SetupRoot, AddAndNewFailures)
{
    EXPECT_EQ(m_root->AddClient(nullptr), 5u);
    EXPECT_TRUE(m_root->Clients().empty());

    // The out parameter starts from a recognisable value, so that a failed call can be seen to
    // leave it alone.
    const BDC_ERID before = BDC_ERID::FromWords(9, 9, 9, 9);
    BDC_ERID out = before;
    EXPECT_EQ(m_root->NewFarm(kTwin, "f", out), 4u);
    EXPECT_EQ(out, before);
    BDC_ERID brand;
    m_root->NewBrand("b", brand);
    // The ERID passed last belongs to an existing brand. This failure is reported as 1 instead of
    // 4, and out again keeps its value.
    EXPECT_EQ(m_root->NewImplementType("i", out, brand), 1u);
    EXPECT_EQ(out, before);
    EXPECT_EQ(m_root->DeleteEntity(brand), 0u);
    EXPECT_EQ(m_root->FindEntity(brand), nullptr);
    // The first delete unregistered the brand, so a repeat finds nothing and answers 4.
    EXPECT_EQ(m_root->DeleteEntity(brand), 4u);
}

// Tillage types are members of the built-in user-defined type: the delete
// that names them by kind finds none, whatever it is given, and deletes
// nothing; only the delete of any entity takes one away.
TEST_F(SetupRoot, TillageTypesGoOnlyThroughTheDeleteOfAnyEntity)
{
    BDC_ERID plough, brand;
    ASSERT_EQ(m_root->NewTillageType("plough", plough), 0u);
    ASSERT_EQ(m_root->NewBrand("b", brand), 0u);
    // Three cases get the same answer: a real tillage type, a registered entity of another kind,
    // and an ERID nobody holds.
    for (const BDC_ERID& erid : {plough, brand, BDC_ERID::FromWords(9, 9, 9, 9)})
        EXPECT_EQ(m_root->DeleteTillageType(erid), 4u);
    ASSERT_NE(m_root->FindEntity(plough), nullptr) << "the tillage type is still there";
    ASSERT_NE(m_root->FindEntity(brand), nullptr);
    std::vector<BDC_NameIDPair> listed;
    ASSERT_EQ(m_root->GetTillageTypeList(listed), 0u);
    ASSERT_EQ(listed.size(), 1u);

    EXPECT_EQ(m_root->DeleteEntity(plough), 0u);
    EXPECT_EQ(m_root->FindEntity(plough), nullptr);
    // Emptied by hand, so the check below holds whether the call appends to the vector or replaces
    // it.
    listed.clear();
    m_root->GetTillageTypeList(listed);
    EXPECT_TRUE(listed.empty());
}

TEST_F(SetupRoot, InitializeEmptiesEverythingAndKeepsTheFlags)
{
    BDC_ERID client, farm, type, machine, model, instance;
    m_root->NewClient("c", client);
    m_root->NewFarm(client, "f", farm);
    // The operator's ERID overwrites the farm's in this variable; nothing below needs the farm by
    // its ERID.
    m_root->NewOperator("o", farm);
    m_root->NewMachineType("tractor", type);
    m_root->NewMachineModel("m", model, type, nullptr);
    ASSERT_EQ(m_root->NewMachine(type, "t1", machine, model, "VIN1"), 0u);
    m_root->NewSequenceDefinition("s", instance);
    m_root->AddCrop(new BDC_Crop("wheat", 7));
    // The list value hangs under its type through AddChild and enters the ERID map through a
    // separate RegisterEntity, so clearing has to deal with both places.
    auto* udt = new BDC_UserDefinedType("list", kTwin, nullptr);
    m_root->AddUserDefinedType(udt);
    auto* value = new BDC_UserDefinedTypeInstance("v", BDC_ERID::FromWords(5, 5, 5, 5), udt);
    udt->AddChild(value);
    m_root->RegisterEntity(value);
    // All three differ from what a fresh root has (false, false and 32), so a reset by Initialize
    // would show.
    m_root->SetLoaded(true);
    m_root->SetChanged(true);
    m_root->SetLoadStatus(35);
    ASSERT_EQ(m_root->Machines().size(), 1u);
    // The machine is listed twice, by the root and by its model, and clearing has to cope with
    // both lists.
    ASSERT_EQ(dynamic_cast<BDC_MachineModel*>(m_root->FindEntity(model))->Machines().size(), 1u);

    m_root->Initialize();
    EXPECT_TRUE(m_root->Clients().empty());
    EXPECT_TRUE(m_root->Operators().empty());
    EXPECT_TRUE(m_root->MachineTypes().empty());
    EXPECT_TRUE(m_root->MachineModels().empty());
    EXPECT_TRUE(m_root->SequenceDefinitions().empty());
    EXPECT_TRUE(m_root->Machines().empty());
    EXPECT_TRUE(m_root->Crops().empty());
    EXPECT_TRUE(m_root->UserDefinedTypes().empty());
    // Both lookup maps have to be emptied along with the lists, or a lookup could still lead to an
    // entity that was cleared.
    EXPECT_TRUE(m_root->EridMap().empty());
    EXPECT_TRUE(m_root->CropIdMap().empty());
    EXPECT_TRUE(m_root->IsLoaded());
    EXPECT_TRUE(m_root->IsChanged());
    EXPECT_EQ(m_root->GetLoadStatus(), 35u);
}

TEST_F(SetupRoot, FixedClientFarmAndField)
{
    // One call makes a client, a farm and a field under the three fixed ERIDs. Repeating it is
    // refused with 6.
    EXPECT_EQ(m_root->NewFarmAndField("Home"), 0u);
    EXPECT_EQ(m_root->NewFarmAndField("Home"), 6u);
    auto* field = dynamic_cast<BDC_Field*>(m_root->FindEntity(FixedFieldERID));
    ASSERT_NE(field, nullptr);
    BDC_FarmInterface* farm = nullptr;
    ASSERT_EQ(field->GetFarm(farm), 0u);
    EXPECT_EQ(farm->ERID(), FixedFarmERID);

    // With all three present, the call renames each of them and keeps their ERIDs.
    m_root->ResolveClientFarmField("Other");
    for (const BDC_ERID& id : {FixedClientERID, FixedFarmERID, FixedFieldERID})
        EXPECT_EQ(dynamic_cast<BDC_EntityReplicationNamedType*>(m_root->FindEntity(id))->Name(), "Other");

    // Client present, farm gone: nothing changes.
    ASSERT_EQ(m_root->DeleteFarm(FixedFarmERID), 0u);
    m_root->ResolveClientFarmField("Third");
    EXPECT_EQ(m_root->FindEntity(FixedFarmERID), nullptr);
    EXPECT_EQ(dynamic_cast<BDC_Client*>(m_root->FindEntity(FixedClientERID))->Name(), "Other");
}

TEST_F(SetupRoot, JobsAreNumberedAfterTheLargest)
{
    BDC_ERID first, second, third;
    ASSERT_EQ(m_root->NewJobType("a", first), 0u);
    auto* job = dynamic_cast<BDC_JobType*>(m_root->FindEntity(first));
    std::uint32_t sequence = 0;
    std::int32_t status = 0;
    job->GetJobSequence(sequence);
    job->GetStatus(status);
    EXPECT_EQ(sequence, 1u);
    EXPECT_EQ(status, 1);
    m_root->NewJobType("b", second);
    // Raising the second job to 5 makes the largest number differ from the count: the third job
    // would get 3 by counting, but gets 5 + 1 = 6.
    dynamic_cast<BDC_JobType*>(m_root->FindEntity(second))->SetJobSequence(5);
    m_root->NewJobType("c", third);
    dynamic_cast<BDC_JobType*>(m_root->FindEntity(third))->GetJobSequence(sequence);
    EXPECT_EQ(sequence, 6u);
}

TEST_F(SetupRoot, AFailingReferenceEmptiesTheRootAndEveryFailureIsLogged)
{
    BDC_ERID client, phoneA, phoneB;
    m_root->NewClient("c", client);
    auto* asClient = dynamic_cast<BDC_Client*>(m_root->FindEntity(client));
    asClient->NewPhone("a", phoneA);
    asClient->NewPhone("b", phoneB);
    // Both phones point at an ERID nobody holds, which makes two separate failures.
    for (BDC_Phone* phone : asClient->Phones())
        phone->SetPhoneTypeRef(kTwin);
    m_root->SetLoaded(true);

    // Capturing starts before the call, because the failures are reported on the console.
    testsupport::OutputCapture console;
    EXPECT_EQ(m_root->ResolveReferences(), 4u);
    // Two messages show that resolving goes on after the first failure and clears the root after
    // it has seen them all.
    EXPECT_EQ(console.Count("Invalid Setup File - phoneTypeRef failed to resolve in phone \n"), 2u);
    // The client and its phones went with the clearing, so asClient must not be used from here on.
    EXPECT_TRUE(m_root->Clients().empty());
    EXPECT_TRUE(m_root->EridMap().empty());
    EXPECT_FALSE(m_root->IsLoaded());
    // The same status 33 that a setup file cut short ends with.
    EXPECT_EQ(m_root->GetLoadStatus(), 33u);
}

TEST_F(SetupRoot, ResolvingGoodReferencesChangesNothing)
{
    BDC_ERID client, farm;
    m_root->NewClient("c", client);
    m_root->NewFarm(client, "f", farm);
    // Set so that a clearing would be noticed, since a failed resolve turns the flag off.
    m_root->SetLoaded(true);
    EXPECT_EQ(m_root->ResolveReferences(), 0u);
    EXPECT_TRUE(m_root->IsLoaded());
    EXPECT_EQ(m_root->EridMap().size(), 2u);
}

TEST_F(SetupRoot, TwinERIDKeepsTheFirstAndInitializeEnds)
{
    auto* first = new BDC_Brand("first", kTwin);
    auto* twin = new BDC_Brand("twin", kTwin);
    auto* third = new BDC_Brand("third", kTwin);
    // Each add succeeds because the list takes duplicates, while the ERID map keeps the entity
    // that was registered first.
    ASSERT_EQ(m_root->AddBrand(first), 0u);
    ASSERT_EQ(m_root->AddBrand(twin), 0u);
    ASSERT_EQ(m_root->AddBrand(third), 0u);
    EXPECT_EQ(m_root->Brands().size(), 3u);
    EXPECT_EQ(m_root->FindEntity(kTwin), first);

    // The twin goes: the first stays registered and listed.
    delete twin;
    // A deleted twin must leave the list without touching the map entry, which belongs to another
    // object with the same ERID. Unregistering by ERID alone would lose the first brand.
    EXPECT_EQ(m_root->FindEntity(kTwin), first);
    EXPECT_EQ(m_root->Brands(), (std::vector<BDC_Brand*>{first, third}));

    // Deleting by the ERID takes the registered one; the last twin stays
    // listed, unregistered, until the root is cleared.
    EXPECT_EQ(m_root->DeleteBrand(kTwin), 0u);
    EXPECT_EQ(m_root->FindEntity(kTwin), nullptr);
    EXPECT_EQ(m_root->Brands(), std::vector<BDC_Brand*>{third});

    // Two clients share an ERID and two crops share an id. A clearing loop that deleted by ERID
    // until the list was empty would not find the second one and would not end.
    auto* clientA = new BDC_Client("a", kTwin);
    auto* clientB = new BDC_Client("b", kTwin);
    m_root->AddClient(clientA);
    m_root->AddClient(clientB);
    m_root->AddCrop(new BDC_Crop("x", 3));
    m_root->AddCrop(new BDC_Crop("y", 3));
    m_root->Initialize();
    EXPECT_TRUE(m_root->Brands().empty());
    EXPECT_TRUE(m_root->Clients().empty());
    EXPECT_TRUE(m_root->Crops().empty());
    EXPECT_TRUE(m_root->EridMap().empty());
}

TEST_F(SetupRoot, LockIsRecursive)
{
    // Held to the end of the test, so NewClient below runs while this thread already owns the
    // lock.
    BDC_SetupRootLock outer(m_root);
    {
        // Releasing the inner lock must leave the outer one in force.
        BDC_SetupRootLock inner(m_root);
        EXPECT_TRUE(inner.IsValid());
    }
    BDC_ERID erid;
    EXPECT_EQ(m_root->NewClient("c", erid), 0u);
}

TEST_F(SetupRoot, AMissingParentIsReportedWithoutClearingTheSetupData)
{
    ASSERT_EQ(m_root->NewFarmAndField("Home"), 0u);
    auto* farm = dynamic_cast<BDC_Farm*>(m_root->FindEntity(FixedFarmERID));
    auto* field = dynamic_cast<BDC_Field*>(m_root->FindEntity(FixedFieldERID));
    // Both parents are redirected to an ERID nobody holds, while the real client and farm stay
    // registered.
    farm->SetClientRef(kTwin);
    field->SetFarmRef(kTwin);

    testsupport::OutputCapture console;
    BDC_ClientInterface* client = nullptr;
    BDC_FarmInterface* owner = nullptr;
    EXPECT_EQ(farm->GetClient(client), 4u);
    EXPECT_EQ(field->GetFarm(owner), 4u);
    EXPECT_TRUE(console.Contains("BDC_Farm: Invalid Client \n"));
    EXPECT_TRUE(console.Contains("BDC_Field: Invalid Farm \n"));
    // Nothing was cleared: the pointers the caller holds are still good.
    EXPECT_EQ(m_root->EridMap().size(), 3u);
    // Still the status of a fresh root. A failing ResolveReferences would have set 33 and emptied
    // the map.
    EXPECT_EQ(m_root->GetLoadStatus(), 32u);
    EXPECT_EQ(field->Name(), "Home");
}

TEST_F(SetupRoot, AJobTakesItsMembersAlong)
{
    BDC_ERID jobERID, first, second, note, farmClient, farm, field;
    // These three lie outside the job and have to survive its deletion.
    m_root->NewClient("c", farmClient);
    m_root->NewFarm(farmClient, "f", farm);
    m_root->NewField(farm, "fl", field);
    ASSERT_EQ(m_root->NewJobType("job", jobERID), 0u);
    auto* job = dynamic_cast<BDC_JobType*>(m_root->FindEntity(jobERID));
    ASSERT_EQ(job->NewNonLogTime(first), 0u);
    ASSERT_EQ(job->NewNonLogTime(second), 0u);
    ASSERT_EQ(job->NewJobNote(note), 0u);
    // The definition refers to the field by ERID. The job owns the definition but not the field.
    ASSERT_EQ(job->AddJobFieldDefinition(new BDC_JobFieldDefinition(field, job)), 0u);
    const BDC_ERID taskERID = BDC_ERID::FromWords(8, 8, 8, 8);
    // The test picks the task's ERID itself, so that it can look the task up after the deletes.
    job->SetJobTask(new BDC_JobTask("work", taskERID, job));
    EXPECT_EQ(job->JobFieldDefinitions().front()->Entity(), m_root->FindEntity(field));
    BDC_InclusionList list;
    // The field is not a member of the job, but the job needs it, so it has to appear among the
    // collected references.
    job->CollectReferences(&list);
    EXPECT_TRUE(list.Contains(field));

    // A member deleted on its own leaves the job.
    ASSERT_EQ(m_root->DeleteEntity(first), 0u);
    EXPECT_EQ(job->NonLogTimes().size(), 1u);
    ASSERT_EQ(m_root->DeleteEntity(taskERID), 0u);
    BDC_JobTask* task = nullptr;
    EXPECT_EQ(job->GetJobTask(task), 4u);
    // Deleting the first task freed its ERID, so a new one can take it. It gives the job's
    // deletion below a task to take along.
    job->SetJobTask(new BDC_JobTask("again", taskERID, job));

    ASSERT_EQ(m_root->DeleteJobType(jobERID), 0u);
    for (const BDC_ERID& gone : {jobERID, second, note, taskERID})
        EXPECT_EQ(m_root->FindEntity(gone), nullptr);
    EXPECT_EQ(m_root->EridMap().size(), 3u);  // the client, farm and field
    EXPECT_TRUE(m_root->JobTypes().empty());
}

TEST_F(SetupRoot, VarietiesAndSeedLotsLeaveTheirHoldersWhenDeletedOnTheirOwn)
{
    auto* crop = new BDC_Crop("wheat", 5);
    m_root->AddCrop(crop);
    BDC_ERID kept, dropped, lotA, lotB, lotC;
    ASSERT_EQ(crop->NewVariety("kept", kept), 0u);
    ASSERT_EQ(crop->NewVariety("dropped", dropped), 0u);
    auto* variety = dynamic_cast<BDC_CropVariety*>(m_root->FindEntity(kept));
    auto* other = dynamic_cast<BDC_CropVariety*>(m_root->FindEntity(dropped));
    // Lots A and B go to the kept variety and lot C to the other, so each delete below can be
    // traced to one holder.
    ASSERT_EQ(variety->NewSeedLot(lotA), 0u);
    ASSERT_EQ(variety->NewSeedLot(lotB), 0u);
    ASSERT_EQ(other->NewSeedLot(lotC), 0u);

    EXPECT_EQ(variety->DeleteSeedLot(lotC), 4u);  // another variety's lot
    EXPECT_NE(m_root->FindEntity(lotC), nullptr);
    // A delete through the root must also reach the holder's list: of lots A and B one remains.
    ASSERT_EQ(m_root->DeleteEntity(lotA), 0u);
    EXPECT_EQ(variety->SeedLots().size(), 1u);
    // Takes lot C along with the variety, so other is not to be used after this.
    ASSERT_EQ(m_root->DeleteEntity(dropped), 0u);
    EXPECT_EQ(m_root->FindEntity(dropped), nullptr);
    EXPECT_EQ(crop->Varieties(), std::vector<BDC_CropVariety*>{variety});
    EXPECT_EQ(m_root->FindEntity(lotC), nullptr);

    // A crop is deleted by its numeric id, here 5, and takes the remaining variety and lot B with
    // it.
    ASSERT_EQ(m_root->DeleteCrop(5), 0u);
    EXPECT_EQ(m_root->FindEntity(lotB), nullptr);
    EXPECT_TRUE(m_root->EridMap().empty());
    EXPECT_TRUE(m_root->Crops().empty());
}

TEST_F(SetupRoot, APhoneDeletedOnItsOwnLeavesItsParticipant)
{
    BDC_ERID client, kept, dropped, foreign;
    m_root->NewClient("c", client);
    auto* participant = dynamic_cast<BDC_Client*>(m_root->FindEntity(client));
    participant->NewPhone("kept", kept);
    participant->NewPhone("dropped", dropped);
    BDC_ERID operatorERID;
    m_root->NewOperator("o", operatorERID);
    // Clients and operators both hold phones, so this one is registered in the root but belongs to
    // someone else.
    dynamic_cast<BDC_Operator*>(m_root->FindEntity(operatorERID))->NewPhone("foreign", foreign);

    EXPECT_EQ(participant->DeletePhone(foreign), 4u);  // not this participant's
    EXPECT_NE(m_root->FindEntity(foreign), nullptr);
    ASSERT_EQ(m_root->DeleteEntity(dropped), 0u);
    ASSERT_EQ(participant->Phones().size(), 1u);
    EXPECT_EQ(participant->Phones().front()->ERID(), kept);
    // The participant's own delete must also take the phone out of the root's map, just as the
    // root's delete took it out of the list.
    ASSERT_EQ(participant->DeletePhone(kept), 0u);
    EXPECT_TRUE(participant->Phones().empty());
    EXPECT_EQ(m_root->FindEntity(kept), nullptr);
    ASSERT_EQ(m_root->DeleteClient(client), 0u);
    ASSERT_EQ(m_root->DeleteOperator(operatorERID), 0u);
    // An empty map also shows that the foreign phone went with its operator.
    EXPECT_TRUE(m_root->EridMap().empty());
}
