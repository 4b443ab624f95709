#pragma once

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/Assert.hpp"
#include "TestSupport/TempDir.hpp"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

class RepresentationManager;
class UnitOfMeasure;
class UnitSystemManager;

// Collects the expressions reported through the assertion facility while in
// scope, so a test can check which report a fault produced (outside such a
// scope every report fails the test).
class AssertionRecorder {
public:
    AssertionRecorder() { m_previous = SetAssertionHandler(&Record); }
    ~AssertionRecorder()
    {
        SetAssertionHandler(m_previous);
        Clear();
    }
    std::vector<std::string> Expressions() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Store();
    }
    bool Saw(const std::string& expression) const
    {
        for (const auto& e : Expressions())
            if (e == expression)
                return true;
        return false;
    }
    bool Empty() const { return Expressions().empty(); }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Store().clear();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Store()
    {
        static std::vector<std::string> s;
        return s;
    }
    static void Record(const char* expression, const char*, int)
    {
        std::lock_guard<std::mutex> lock(Mutex());
        Store().push_back(expression);
    }
    AssertionHandler m_previous;
};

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
