#include <gtest/gtest.h>

#include <vector>

#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "FDSRPartitions.hpp"
#include "TestSupport/AssertionRecorder.hpp"

namespace {

using ConfigReader = FDSRPartitions;

BDC_ERID Id(std::uint8_t last)
{
    std::uint8_t bytes[16] = {};
    bytes[15] = last;
    return BDC_ERID(bytes);
}

VariableNumber Rate(double value)
{
    VariableNumber number;
    number.SetValueWithUnitId(31, "l1ha-1", value);
    return number;
}

TEST_F(ConfigReader, OperationsAndTheirControllers)
{
    FDSRConfigDataObject object(m_config);
    FDSRLogTask& task = object.GetLogTask();
    task.AddLogOperationGroup(8, 0);
    task.AddLogOperationGroup(12, 1);
    task.GetLogOperationGroup(8)->GetLogOperation(0)->ControllerParameters.ControllerType = 19;
    task.GetLogOperationGroup(8)->GetLogOperation(0)->ControllerParameters.ComPort = 2;
    task.GetLogOperationGroup(8)->GetLogOperation(0)->ControllerParameters.OperationType = 3;
    task.GetLogOperationGroup(8)->GetLogOperation(0)->Prescription.SetRxID(Id(7));
    object.SetConfigurationNumber(4);
    object.GetChangeCode().SetMinorCode(FDSR_MINOR_CHANGE_CODE_RX_ID);

    FDSRConfigDataObjectReader reader(&object);
    std::int32_t first[4] = {};
    EXPECT_TRUE(reader.GetFirstOperationIds(first));
    EXPECT_EQ(std::vector<std::int32_t>(first, first + 4), (std::vector<std::int32_t>{8, 12, 20, 20}));
    std::uint32_t number = 0;
    EXPECT_TRUE(reader.GetConfigurationNumber(number));
    EXPECT_EQ(number, 4u);
    FDSRConfigChangeCode code;
    EXPECT_TRUE(reader.GetChangeCode(code));
    EXPECT_TRUE(code.IsMinorSet(FDSR_MINOR_CHANGE_CODE_RX_ID));
    EXPECT_TRUE(reader.HasOperations());
    EXPECT_TRUE(reader.HasPrescription());

    FDSRControllerParameters parameters;
    EXPECT_TRUE(reader.GetControllerParameters(8, parameters));
    EXPECT_EQ(parameters.ControllerType, 19u);
    EXPECT_EQ(parameters.OperationType, 8u);
    EXPECT_EQ(reader.GetControllerComPort(8), 2u);
    EXPECT_EQ(reader.GetControllerOpType(8), 8u);
    EXPECT_EQ(reader.GetControllerOpType(4), 20u);
    EXPECT_EQ(reader.GetControllerType(4), 0u);
    EXPECT_FALSE(reader.GetControllerParameters(4, parameters));
    EXPECT_EQ(parameters.ControllerType, 0u);
    EXPECT_EQ(parameters.OperationType, 4u);
    double multiplier = 0;
    EXPECT_TRUE(reader.GetRxMultiplier(12, multiplier));
    EXPECT_EQ(multiplier, 100.0);
    BDC_ERID rx;
    EXPECT_FALSE(reader.GetRxID(12, rx));
    EXPECT_TRUE(reader.GetRxID(8, rx));
    EXPECT_EQ(rx, Id(7));
}

TEST_F(ConfigReader, DualAwareQueriesReadTheSecondOperation)
{
    FDSRConfigDataObject object(m_config);
    FDSRLogOperationGroup* group = object.GetLogTask().AddLogOperationGroup(FDSR_OP_TASK_TYPE_APPLICATION_1, 0);
    auto* first = dynamic_cast<FDSRLogProductMix*>(group->GetLogOperation(0)->GetProduct());
    first->TankMixId = Id(1);
    first->Carrier.Rate = Rate(90);
    FDSRConfigDataObjectReader reader(&object);
    BDC_ERID id;
    EXPECT_FALSE(reader.IsDualOperation(FDSR_OP_TASK_TYPE_APPLICATION_1));
    EXPECT_TRUE(reader.GetTankMixERID(FDSR_OP_TASK_TYPE_APPLICATION_1, id));
    EXPECT_EQ(id, Id(1));
    VariableNumber rate;
    EXPECT_TRUE(reader.GetCarrierRate(FDSR_OP_TASK_TYPE_APPLICATION_1, rate));
    EXPECT_EQ(rate.GetSourceValue(), 90.0);

    auto* second = dynamic_cast<FDSRLogProductMix*>(group->AddLogOperation(FDSR::FDSR_OP_CONFIG_DUAL)->GetProduct());
    second->TankMixId = Id(2);
    second->Carrier.Rate = VariableNumber();
    second->GetIngredient(5)->ProductId = Id(3);
    EXPECT_TRUE(reader.IsDualOperation(FDSR_OP_TASK_TYPE_APPLICATION_1));
    EXPECT_TRUE(reader.GetTankMixERID(FDSR_OP_TASK_TYPE_APPLICATION_1, id));
    EXPECT_EQ(id, Id(2));
    // An empty rate is a state of the data, not a caller's error.
    EXPECT_FALSE(reader.GetCarrierRate(FDSR_OP_TASK_TYPE_APPLICATION_1, rate));
    EXPECT_TRUE(reader.GetIngredientProductERID(FDSR_OP_TASK_TYPE_APPLICATION_1, 5, id));
    EXPECT_EQ(id, Id(3));
    EXPECT_FALSE(reader.GetIngredientProductERID(FDSR_OP_TASK_TYPE_APPLICATION_1, 6, id));
    EXPECT_TRUE(reader.HasProductMix(FDSR_OP_TASK_TYPE_APPLICATION_1));
    EXPECT_FALSE(reader.HasProductMix(FDSR_OP_TASK_TYPE_HARVEST_1));
}

TEST_F(ConfigReader, ProductUseAndHarvestLoad)
{
    FDSRConfigDataObject object(m_config);
    FDSRLogOperationGroup* group = object.GetLogTask().AddLogOperationGroup(FDSR_OP_TASK_TYPE_HARVEST_1, 0);
    auto* use = dynamic_cast<FDSRLogProductUse*>(group->GetLogOperation(0)->GetProduct());
    use->Type = 6;
    use->VarietyId = Id(4);
    use->LotNumber = "L-17";
    auto* load = dynamic_cast<FDSRHarvestLoad*>(group->GetLogOperation(0)->GetLoad());
    load->SetModuleId("M1");
    load->SetLoadNumber(3);
    group->GetLogOperation(0)->Attributes.LoadCart = Id(5);

    FDSRConfigDataObjectReader reader(&object);
    std::int32_t type = 0;
    EXPECT_TRUE(reader.GetProductUseType(FDSR_OP_TASK_TYPE_HARVEST_1, type));
    EXPECT_EQ(type, 6);
    BDC_ERID id;
    EXPECT_TRUE(reader.GetProductUseVarietyERID(FDSR_OP_TASK_TYPE_HARVEST_1, 0, id));
    EXPECT_EQ(id, Id(4));
    EXPECT_FALSE(reader.GetProductUseVarietyERID(FDSR_OP_TASK_TYPE_HARVEST_1, 1, id));
    std::string text;
    EXPECT_TRUE(reader.GetProductUseLotNumber(FDSR_OP_TASK_TYPE_HARVEST_1, 0, text));
    EXPECT_EQ(text, "L-17");
    EXPECT_TRUE(reader.GetModuleID(FDSR_OP_TASK_TYPE_HARVEST_1, text));
    EXPECT_EQ(text, "M1");
    std::int32_t loadNumber = 0;
    EXPECT_TRUE(reader.GetLoadNumber(FDSR_OP_TASK_TYPE_HARVEST_1, loadNumber));
    EXPECT_EQ(loadNumber, 3);
    float turnOut = 0;
    EXPECT_FALSE(reader.GetTurnOut(FDSR_OP_TASK_TYPE_HARVEST_1, turnOut));
    EXPECT_TRUE(reader.GetLoadCartERID(FDSR_OP_TASK_TYPE_HARVEST_1, id));
    EXPECT_EQ(id, Id(5));
    EXPECT_FALSE(reader.GetLoadNumber(FDSR_OP_TASK_TYPE_SEEDING_1, loadNumber));
}

TEST_F(ConfigReader, EquipmentMetersAndSections)
{
    FDSRConfigDataObject object(m_config);
    FDSRRunTimeDataObject runTime(m_runtime);
    object.SetRunTimeDataObject(&runTime);
    object.AddEquipment(1, 1, 3, 0, 0)->Settings.LoggingFrequency = 2;
    FDSREquipmentConfiguration* implement = object.AddEquipment(0, 100, 1, 7, 2);
    implement->Settings.LoggingFrequency = 5;
    implement->Settings.ControlFrequency = 0;
    implement->Settings.AddMeter(100, 0, 101, 2, 1, 2, 3, 4, 5, 3, 51, "l1ha-1", 0);
    FDSRSection section;
    section.SectionId = 102;
    runTime.AddSection(&section);

    FDSRConfigDataObjectReader reader(&object);
    FDSRMeter* meter = nullptr;
    EXPECT_TRUE(reader.GetMeter(101, meter));
    EXPECT_EQ(meter->EquipmentId, 100u);
    EXPECT_FALSE(reader.GetMeter(103, meter));
    EXPECT_EQ(meter, nullptr);
    FDSRSection* found = nullptr;
    EXPECT_TRUE(reader.GetSection(102, found));
    EXPECT_EQ(found->SectionId, 102u);
    FDSREquipmentSettings::MeterList meters;
    EXPECT_TRUE(reader.GetMeterList(100, &meters));
    EXPECT_EQ(meters.size(), 1u);
    EXPECT_FALSE(reader.GetMeterList(100, nullptr));
    EXPECT_FALSE(reader.GetMeterList(7, &meters));
    std::uint32_t frequency = 0;
    EXPECT_TRUE(reader.GetMaximumLoggingFrequency(frequency));
    EXPECT_EQ(frequency, 5u);
    EXPECT_TRUE(reader.GetMaximumControlFrequency(frequency));
    EXPECT_EQ(frequency, 1u);
}

TEST(ConfigReaderWithoutObject, AnswersFalse)
{
    FDSRConfigDataObjectReader reader;
    std::int32_t first[4] = {1, 2, 3, 4};
    EXPECT_TRUE(reader.GetFirstOperationIds(first));
    EXPECT_EQ(std::vector<std::int32_t>(first, first + 4), (std::vector<std::int32_t>{20, 20, 20, 20}));
    FDSRConfigChangeCode code;
    code.SetMinorCode(3);
    EXPECT_FALSE(reader.GetChangeCode(code));
    EXPECT_FALSE(code.IsAnyMinorSet());
    EXPECT_EQ(reader.GetImplementDataRevision(), 0);
    BDC_ERID id;
    EXPECT_FALSE(reader.GetFieldERID(id));
    EXPECT_FALSE(reader.HasOperations());
    EXPECT_EQ(reader.GetControllerOpType(8), 20u);
    std::uint32_t frequency = 0;
    EXPECT_FALSE(reader.GetMaximumLoggingFrequency(frequency));
    EXPECT_EQ(frequency, 1u);

    testsupport::AssertionRecorder asserts;
    FDSRConfigDataObjectReader onNothing(static_cast<FDSRConfigDataObject*>(nullptr));
    EXPECT_TRUE(asserts.Saw("ConfigDataObject != NULL"));
}

}  // namespace
