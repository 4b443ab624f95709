#pragma once

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/TempDir.hpp"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

class RepresentationManager;
class UnitOfMeasure;
class UnitSystemManager;

using testsupport::AssertionRecorder;

// The program's unit and representation catalogues, loaded once for the test
// program from the shipped content in a data root of their own (created by
// the test environment in RepTestSupport.cpp).
namespace reptest {

const std::string& ShippedRoot();
// Points the file system at the shipped-content root again (other fixtures
// move it).
void UseShippedRoot();
UnitSystemManager* Units();
RepresentationManager* Representations();
UnitOfMeasure* U(const char* id);

} // namespace reptest

// A data root of the test's own with the shipped unit files (and, on request,
// the shipped representation files) in the versioned content folder.
class RepFilesFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void InstallShippedContent();
    void WriteContentFile(const std::string& name, const std::string& bytes);

    testsupport::TempDir m_root;
};
