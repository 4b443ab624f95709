/*
 * Registers the platform environment before the catalogue one during static initialisation;
 * GoogleTest sets them up in that order and owns both.
 */
#include <gtest/gtest.h>

#include "BuildPaths.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/RepresentationEnvironment.hpp"

namespace {
const auto* const g_platform = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_catalogues =
    ::testing::AddGlobalTestEnvironment(new testsupport::RepresentationEnvironment(NRV_CONTENT_DIR));
}  // namespace
