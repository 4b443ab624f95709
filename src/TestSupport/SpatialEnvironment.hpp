#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TestSupport/TempDir.hpp"

namespace testsupport {

// The shipped unit catalogue in a temporary data root (projections take their
// units from it) and the spatial library's single instance, once for a test
// program: register it with
// ::testing::AddGlobalTestEnvironment(new testsupport::SpatialEnvironment(NRV_CONTENT_DIR)).
class SpatialEnvironment : public ::testing::Environment {
public:
    explicit SpatialEnvironment(std::string contentDir) : m_contentDir(std::move(contentDir)) {}
    void SetUp() override;
    void TearDown() override;

private:
    std::string m_contentDir;
    std::unique_ptr<TempDir> m_root;
};

} // namespace testsupport
