/*
 * Builds jobs through the setup root, fills them with notes, tasks, times and field definitions,
 * then writes the data out and reads it back. Assertions look both at the written text and at the
 * objects found after reading. Entities are held by ERID across a round trip and looked up again
 * in the root, since pointers taken earlier are not relied on afterwards. Result codes are
 * compared as plain numbers, 0 meaning that the call succeeded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BDC/BDC_Chemical.hpp"
#include "BDC/BDC_ChemicalType.hpp"
#include "BDC/BDC_Crop.hpp"
#include "BDC/BDC_CropVariety.hpp"
#include "BDC/BDC_Field.hpp"
#include "BDC/BDC_JobFieldDefinition.hpp"
#include "BDC/BDC_JobNoteType.hpp"
#include "BDC/BDC_JobTask.hpp"
#include "BDC/BDC_JobType.hpp"
#include "BDC/BDC_NonLogTime.hpp"
#include "BDC/BDC_Operation.hpp"
#include "BDC/BDC_OperationProductMix.hpp"
#include "BDC/BDC_PlanTask.hpp"
#include "BDC/BDC_ProductMixComponent.hpp"
#include "BDC/BDC_ProductMixTemplate.hpp"
#include "BDC/BDC_Task.hpp"
#include "BDC/BDC_TankFillCalculatorMixTemplate.hpp"
#include "BDC/BDC_PrescriptionLayerRef.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SetupFileFixture.hpp"

namespace {

using namespace setupfile;

// Gives a test one client with one farm, two fields and an empty job. The ERIDs are kept rather
// than object pointers, so the same members can find the entities again after the data has been
// reloaded.
class Jobs : public SetupFileFixture {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the calls below already use m_root. Client,
        // farm and fields follow in that order, as a farm needs the client's ERID and a field the
        // farm's.
        SetupFileFixture::SetUp();
        m_root->NewClient("C", m_client);
        m_root->NewFarm(m_client, "F", m_farm);
        m_root->NewField(m_farm, "North", m_north);
        m_root->NewField(m_farm, "South", m_south);
        // A fatal failure inside SetUp makes GoogleTest skip the test body, so the bodies can use
        // Job() without checking the job's creation again.
        ASSERT_EQ(m_root->NewJobType("harvest", m_job), 0u);
    }

    // Looks the job up on each call instead of caching a pointer. After RoundTrip() the test calls
    // this again and drops the old pointer.
    BDC_JobType* Job() { return Find<BDC_JobType>(m_root, m_job); }

    BDC_ERID m_client, m_farm, m_north, m_south, m_job;
};

}  // namespace

// Fills a job with one of almost everything it can hold, checks the written text, then checks the
// objects read back, and at last deletes the job to see that its members leave the root with it.
TEST_F(Jobs, AJobRoundTrips)
{
    BDC_ERID anOperator, task, note, nonLogTime;
    m_root->NewOperator("Ann", anOperator);
    m_root->NewTask("template", task);
    BDC_JobType* job = Job();
    job->SetNotes("bring & check");
    // Status 5 is the number behind the word "Canceled", which the written text is searched for
    // below.
    job->SetStatus(5);
    ASSERT_EQ(job->NewJobNote(note), 0u);
    auto* jobNote = Find<BDC_JobNoteType>(m_root, note);
    jobNote->SetContent("started late");
    jobNote->SetOperatorERID(anOperator);
    ASSERT_EQ(job->NewNonLogTime(nonLogTime), 0u);
    auto* travel = Find<BDC_NonLogTime>(m_root, nonLogTime);
    travel->SetTimeRecordType(BDC_NonLogTime::kTravel);
    travel->SetSessionID(BDC_UUID(BDC_ERID::FromWords(1, 2, 3, 4)));
    travel->SetNonLogTimeValue(new VariableNumber(AcresValue(0.5)));
    // The ERID is made before the task and kept in a local, because the last loop needs it after
    // the task object has been destroyed.
    const BDC_ERID jobTaskERID = BDC_UUID().Generate().GetERID();
    auto* jobTask = new BDC_JobTask("work", jobTaskERID, job);
    ASSERT_EQ(job->SetJobTask(jobTask), 0u);
    jobTask->SetRelatedTask(task);
    jobTask->SetOperatorRef(anOperator);
    BDC_OperationInterface* operation = nullptr;
    // The new operation comes back as an interface pointer, while the colour and row range are set
    // on the concrete class, hence the casts.
    jobTask->NewOperation(Member(1007, 5027), operation);
    dynamic_cast<BDC_Operation*>(operation)->SetColor(255);
    dynamic_cast<BDC_Operation*>(operation)->AddRowRange(1, 2);
    ASSERT_EQ(job->NewJobFieldDefinition(m_north), 0u);
    // North is added first and South second, so South is the definition expected with
    // fieldSequence 2 in the text.
    ASSERT_EQ(job->NewJobFieldDefinition(m_south), 0u);
    BDC_JobFieldDefinitionInterface* definition = nullptr;
    ASSERT_EQ(job->GetJobFieldDefinition(m_north, definition), 0u);
    definition->SetPlannedFieldArea(new VariableNumber(AcresValue(10)));
    definition->SetProcessedFieldArea(new VariableNumber(AcresValue(4)));
    definition->SetNotes("wet corner");
    // Four words of 9 make the ERID easy to trace: the second and third are each split into 0000
    // and 0009, which gives {00000009-0000-0009-0000-000900000009} in the file.
    auto* layer = new BDC_PrescriptionLayerRef(BDC_ERID::FromWords(9, 9, 9, 9));
    layer->SetOperationID(2);
    layer->SetRepresentation("seedRate");
    definition->SetPrescriptionLayerRef(layer);
    // Starts as true, so the check passes only if the call really writes false.
    bool none = true;
    job->HasNoPrescriptionLayerRef(none);
    EXPECT_FALSE(none);

    const std::string first = RoundTrip();
    // One search string pins several things at once: the status word, sequence 1 for the first
    // job, the order Notes before JobNote, and the ampersand escaped as &amp;.
    EXPECT_NE(first.find("status=\"Canceled\" jobSequence=\"1\"><Notes>bring &amp; check</Notes><JobNote "),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("timeRecordType=\"Travel\""), std::string::npos);
    EXPECT_EQ(first.find("nrvNodeID"), std::string::npos);
    EXPECT_NE(first.find("<JobTask "), std::string::npos);
    EXPECT_NE(first.find("relatedTask=\"" + BDC_UUID(task).ToString(true) + "\""), std::string::npos);
    EXPECT_EQ(CountOf(first, "<JobFieldDefinition "), 2u);
    EXPECT_NE(first.find("<PrescriptionLayerRef eridRef=\"{00000009-0000-0009-0000-000900000009}\" "
                         "operationID=\"2\" representation=\"seedRate\" />"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("status=\"Planned\" fieldSequence=\"2\""), std::string::npos);

    // The pointers fetched before the round trip are not used again; the job is found anew by its
    // ERID.
    job = Job();
    ASSERT_NE(job, nullptr);
    BDC_JobTask* readTask = nullptr;
    ASSERT_EQ(job->GetJobTask(readTask), 0u);
    std::vector<BDC_OperationInterface*> operations;
    ASSERT_EQ(readTask->GetOperations(operations), 0u);
    std::vector<OperationRowRange> ranges;
    operations[0]->GetRowRanges(ranges);
    ASSERT_EQ(ranges.size(), 1u);
    BDC_OperatorInterface* noteOperator = nullptr;
    EXPECT_EQ(Find<BDC_JobNoteType>(m_root, note)->GetOperator(noteOperator), 0u);
    VariableNumber* value = nullptr;
    ASSERT_EQ(Find<BDC_NonLogTime>(m_root, nonLogTime)->GetNonLogTimeValue(value), 0u);
    EXPECT_NEAR(InAcres(*value), 0.5, 1e-9);
    std::vector<BDC_NameIDPair> fields;
    ASSERT_EQ(job->GetJobFieldList(fields), 0u);
    EXPECT_EQ(fields.size(), 2u);

    // Destroying the job takes every member out of the setup data.
    ASSERT_EQ(m_root->DeleteJobType(m_job), 0u);
    // The job, its note, its time record and its task are looked up by ERID, since the objects
    // themselves must not be touched after the deletion.
    for (const BDC_ERID& erid : {m_job, note, nonLogTime, jobTaskERID})
        EXPECT_EQ(m_root->FindEntity(erid), nullptr);
}

// Covers the area totals, the default planned area, duplicate definitions and the reading of odd
// status and sequence values.
TEST_F(Jobs, StatusesSequencesAndAreas)
{
    BDC_JobType* job = Job();
    VariableNumber total;
    // Without field definitions the total answers 2 and converts to 0 acres. A null output pointer
    // gives the same code.
    EXPECT_EQ(job->GetTotalPlannedFieldArea(&total), 2u);
    EXPECT_NEAR(InAcres(total), 0, 1e-9);
    EXPECT_EQ(job->GetTotalPlannedFieldArea(nullptr), 2u);

    VariableNumber twelve;
    // The field gets 12 ha, and the new definition's planned area is expected to match it: 12 *
    // 10000 / 4046.8564224 is about 29.65 acres. The representation tag 11 must carry over as
    // well.
    ASSERT_EQ(twelve.SetValueWithUnitIds(11, "ha", 12, "ha"), 0u);
    Find<BDC_Field>(m_root, m_north)->SetArea(twelve);
    ASSERT_EQ(job->NewJobFieldDefinition(m_north), 0u);
    BDC_JobFieldDefinitionInterface* definition = nullptr;
    ASSERT_EQ(job->GetJobFieldDefinition(m_north, definition), 0u);
    VariableNumber* planned = nullptr;
    ASSERT_EQ(definition->GetPlannedFieldArea(planned), 0u);
    EXPECT_NEAR(InAcres(*planned), 12 * 10000 / 4046.8564224, 0.005);
    ASSERT_NE(planned->GetRepresentation(), nullptr);
    EXPECT_EQ(planned->GetRepresentation()->GetDomainTag(), 11u);

    // Planned 10 and 5 ac; one processed area not valid.
    definition->SetPlannedFieldArea(new VariableNumber(AcresValue(10)));
    // An empty VariableNumber is not a valid area. The processed total leaves it out and still
    // succeeds, giving 0 + 3 = 3 acres.
    definition->SetProcessedFieldArea(new VariableNumber());
    ASSERT_EQ(job->NewJobFieldDefinition(m_south), 0u);
    job->GetJobFieldDefinition(m_south, definition);
    definition->SetPlannedFieldArea(new VariableNumber(AcresValue(5)));
    definition->SetProcessedFieldArea(new VariableNumber(AcresValue(3)));
    EXPECT_EQ(job->GetTotalPlannedFieldArea(&total), 0u);
    EXPECT_NEAR(InAcres(total), 15, 1e-9);
    // The same variable still holds 15 from the planned total. Getting 3 and not 18 shows that the
    // output is overwritten, not added to.
    EXPECT_EQ(job->GetTotalProcessedFieldArea(&total), 0u);
    EXPECT_NEAR(InAcres(total), 3, 1e-9);

    // A second definition for one field: deleting it leaves the first mapped.
    auto* twin = new BDC_JobFieldDefinition(m_north, job);
    job->AddJobFieldDefinition(twin);
    BDC_JobFieldDefinitionInterface* mapped = nullptr;
    // Taken after the twin was added and before it is deleted, so the comparison shows whether the
    // deletion changed what the lookup answers.
    job->GetJobFieldDefinition(m_north, mapped);
    delete twin;
    BDC_JobFieldDefinitionInterface* still = nullptr;
    ASSERT_EQ(job->GetJobFieldDefinition(m_north, still), 0u);
    EXPECT_EQ(still, mapped);
    EXPECT_EQ(job->DeleteJobFieldDefinition(m_south), 0u);
    // A second deletion finds nothing for this field and answers 4.
    EXPECT_EQ(job->DeleteJobFieldDefinition(m_south), 4u);

    // Status words and a sequence cut to 16 bits, as the file has them.
    const std::string jobERID = "{00000081-0000-1000-4000-e1e1e1000000}";
    // 65537 is 0x10001, so its low 16 bits leave a job sequence of 1. The field definition names
    // no field and is dropped, yet the load still ends with status 32. The second job spells its
    // status in lower case.
    ASSERT_EQ(LoadText(Document("<Job erid=\"" + jobERID + "\" name=\"j\" status=\"Canceled\" jobSequence=\"65537\">"
                                "<JobFieldDefinition status=\"Started\" fieldSequence=\"3\"><Notes>x</Notes>"
                                "</JobFieldDefinition></Job>"
                                "<Job erid=\"{00000082-0000-1000-4000-e1e1e1000000}\" name=\"k\" "
                                "status=\"canceled\" />")),
              32u)
        << Log();
    auto* read = Find<BDC_JobType>(m_root, BDC_UUID(jobERID).GetERID());
    ASSERT_NE(read, nullptr);
    std::int32_t status = 0;
    read->GetStatus(status);
    EXPECT_EQ(status, 5);
    std::uint32_t sequence = 0;
    read->GetJobSequence(sequence);
    EXPECT_EQ(sequence, 1u);
    EXPECT_TRUE(read->JobFieldDefinitions().empty());
    // The four words spell the second job's ERID from the text above. Its lower-case "canceled" is
    // not recognised and reads as 0, which is written back as an empty status.
    Find<BDC_JobType>(m_root, BDC_ERID::FromWords(0x82, 0x00001000, 0x4000e1e1, 0xe1000000))->GetStatus(status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(Write("jobs.fds"), 0);
    EXPECT_NE(testsupport::ReadFileBytes(PathOf("jobs.fds")).find("status=\"\" jobSequence=\"0\""), std::string::npos);
}

// Puts many kinds of entity that refer to one another into one file, to show that the references
// survive writing and reading together. A referenced entity is created before the one that points
// to it.
TEST_F(Jobs, EveryFamilyInOneFile)
{
    // Products, crops, templates, user-defined types and details.
    BDC_ERID herbicides, glyphosate, water, details, brand, variety, mixTemplate, tankFill, stones, big, machineType,
        machine, anOperator, task, planTask, note;
    m_root->NewChemicalType("herbicides", herbicides);
    Find<BDC_ChemicalType>(m_root, herbicides)->NewChemical("glyphosate", glyphosate);
    m_root->NewCarrier("water", water);
    m_root->NewProductDetails("label", details);
    Find<BDC_Chemical>(m_root, glyphosate)->AddProductDetailsRef(details);
    m_root->NewBrand("Acme", brand);
    // The crop carries the number 7, and the task below refers to it by that number instead of an
    // ERID.
    auto* crop = new BDC_Crop("Corn", 7);
    m_root->AddCrop(crop);
    crop->NewVariety("Early", variety);
    Find<BDC_CropVariety>(m_root, variety)->SetBrandRef(brand);
    m_root->NewProductMixTemplate("tank", mixTemplate);
    auto* mix = Find<BDC_ProductMixTemplate>(m_root, mixTemplate);
    mix->AddComponent(new BDC_ProductMixComponent(water, AcresValue(10), true));
    mix->AddComponent(new BDC_ProductMixComponent(glyphosate, AcresValue(1), false));
    m_root->NewTankFillCalculatorMixTemplate(tankFill);
    Find<BDC_TankFillCalculatorMixTemplate>(m_root, tankFill)->SetProductMixRef(mixTemplate);
    m_root->NewOtherType("stones", stones);
    m_root->NewUserDefinedTypeInstance(stones, "big", big);
    m_root->NewMachineType("tractor", machineType);
    m_root->NewMachine(machineType, "T1", machine, BDC_ERID(), "SN");
    m_root->NewOperator("Ann", anOperator);

    // A task, a plan task using the template, a job with its task.
    m_root->NewTask("spray", task);
    auto* rootTask = Find<BDC_Task>(m_root, task);
    rootTask->SetMachineRef(machine);
    rootTask->SetCropRef(7);
    BDC_OperationInterface* operation = nullptr;
    // The variable operation is reused for three owners, so the setters for one must run before
    // the next NewOperation call overwrites the pointer.
    rootTask->NewOperation(Member(1007, 5027), operation);
    dynamic_cast<BDC_Operation*>(operation)->SetProductERID(variety);
    dynamic_cast<BDC_Operation*>(operation)->AddUserDefinedTypeInstanceRef(big);
    Find<BDC_Field>(m_root, m_north)->NewPlanTask("plan", planTask);
    Find<BDC_PlanTask>(m_root, planTask)->NewOperation(Member(1007, 5027), operation);
    // No components are added to this mix, just the template's ERID. The two components counted
    // after the round trip correspond to the template's water and glyphosate.
    auto* planMix = new BDC_OperationProductMix();
    planMix->SetProductMixTemplateERID(mixTemplate);
    dynamic_cast<BDC_Operation*>(operation)->SetProductMix(planMix);
    dynamic_cast<BDC_Operation*>(operation)->SetProductMixInUse(true);
    BDC_JobType* job = Job();
    auto* jobTask = new BDC_JobTask("work", BDC_UUID().Generate().GetERID(), job);
    job->SetJobTask(jobTask);
    jobTask->SetOperatorRef(anOperator);
    jobTask->SetRelatedTask(task);
    jobTask->NewOperation(Member(1007, 5027), operation);
    dynamic_cast<BDC_Operation*>(operation)->SetTankFillMixInUse(true);
    dynamic_cast<BDC_Operation*>(operation)->SetTankFillMixERID(tankFill);
    job->NewJobNote(note);
    job->NewJobFieldDefinition(m_north);

    const std::string first = RoundTrip();
    // The trailing blank in the search strings keeps "<Crop " from matching "<CropVariety ".
    // Equipment is searched with its closing bracket, as it is expected without attributes.
    for (const char* element : {"<ChemicalType ", "<Chemical ", "<Crop ", "<CropVariety ", "<ProductMix ",
                                "<TankFillCalculatorMix ", "<UserDefinedType ", "<ProductDetails ", "<Task ",
                                "<PlanTask ", "<Job ", "<JobTask ", "<JobNote ", "<JobFieldDefinition ",
                                "<Equipment>", "<Brand "})
        EXPECT_NE(first.find(element), std::string::npos) << element;
    EXPECT_EQ(Log().find("couldn't match pattern"), std::string::npos) << Log();

    std::vector<BDC_OperationInterface*> operations;
    Find<BDC_PlanTask>(m_root, planTask)->GetOperations(operations);
    ASSERT_EQ(operations.size(), 1u);
    BDC_OperationProductMix* planned = nullptr;
    ASSERT_EQ(operations[0]->GetProductMix(planned), 0u);
    std::vector<BDC_OperationProductMixComponent*> components;
    EXPECT_EQ(planned->GetComponents(components), 0u);
    EXPECT_EQ(components.size(), 2u);
    // GetCrop succeeds only if the crop number stored in the task still leads to a crop after
    // reading.
    BDC_CropInterface* taskCrop = nullptr;
    EXPECT_EQ(Find<BDC_Task>(m_root, task)->GetCrop(taskCrop), 0u);
}
