#include "CormiraKX3UIApp/PageStandIns/KXBoundaryOffsets.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"

KXBoundaryOffsets::KXBoundaryOffsets(UIHandlerRouter* router)
    : KXEasyStartPage(router, kx3::cormira::KXBoundaryOffsets.id, "KXBoundaryOffsets", {})
{
}
