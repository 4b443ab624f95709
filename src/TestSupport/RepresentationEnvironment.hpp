#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport/TempDir.hpp"

namespace testsupport {

// The shipped unit and representation catalogues, loaded once for a test
// program from a temporary data root of their own: register it with
// ::testing::AddGlobalTestEnvironment(new testsupport::RepresentationEnvironment(NRV_CONTENT_DIR)).
// Tests may point the data root elsewhere afterwards; the catalogues stay.
class RepresentationEnvironment : public ::testing::Environment {
public:
    explicit RepresentationEnvironment(std::string contentDir) : m_contentDir(std::move(contentDir)) {}
    void SetUp() override;
    void TearDown() override;

private:
    std::string m_contentDir;
    std::unique_ptr<TempDir> m_root;  // none when the root is the parent process's
    std::string m_rootPath;
};

} // namespace testsupport
