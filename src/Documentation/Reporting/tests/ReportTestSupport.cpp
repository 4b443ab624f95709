#include "ReportTestSupport.hpp"

#include <gtest/gtest.h>

#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "TestSupport/ProgramSetupRoot.hpp"

namespace reporttest {

std::string Document(const std::string& body)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") +
           "<ISO11783_TaskData VersionMajor=\"2\" VersionMinor=\"0\" ManagementSoftwareManufacturer=\"Farm "
           "Office\" ManagementSoftwareVersion=\"1.0\" DataTransferOrigin=\"1\">" +
           body + "</ISO11783_TaskData>";
}

BDC_SetupRoot* SetupRoot() { return testsupport::ProgramSetupRoot(); }

void AddImplementType(const std::string& name, unsigned value)
{
    BDC_SetupRoot* root = SetupRoot();
    BDC_SetupRootLock lock(root);
    BDC_ERID machineType;
    EXPECT_EQ(0u, root->NewMachineType("Tractors for " + name, machineType));
    BDC_ERID implementType;
    EXPECT_EQ(0u, root->NewImplementType(name, implementType, machineType));
    BDC_ImplementType* type = nullptr;
    ASSERT_EQ(0u, root->GetImplementType(implementType, type));
    type->SetImplementTypeValue(value);
}

}  // namespace reporttest
