#include "BuildPaths.hpp"
#include "UIAppFixture.hpp"

namespace uiapp_test {

const char* ShippedContentDir() { return NRV_CONTENT_DIR; }

}  // namespace uiapp_test
