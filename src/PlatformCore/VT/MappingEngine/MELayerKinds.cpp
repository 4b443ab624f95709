/*
 * Maps a create command to a function that makes an empty layer of the matching kind. The layer
 * gets its contents only when the same request is passed to its HandleMessage.
 */
#include "MappingEngine/MELayerKinds.hpp"

#include "MappingEngine/MEABLineLayer.hpp"
#include "MappingEngine/MECircleLayer.hpp"
#include "MappingEngine/MEGridLayer.hpp"
#include "MappingEngine/MEIconLayer.hpp"
#include "MappingEngine/MELineLayer.hpp"
#include "MappingEngine/MEMovingIconLayer.hpp"
#include "MappingEngine/MEPathLayer.hpp"
#include "MappingEngine/MERasterImageLayer.hpp"

#include <new>

namespace {

template <typename Layer>
std::unique_ptr<MELayer> Make()
{
    // Gives a null pointer when memory runs out, which differs from the null factory returned for
    // a command without a kind.
    return std::unique_ptr<MELayer>(new (std::nothrow) Layer);
}

}  // namespace

MELayerFactory MEBuiltInLayerFactory(std::uint32_t createCommand)
{
    switch (createCommand) {
    case ME_CMD_CREATE_GRID_LAYER: return &Make<MEGridLayer>;
    // One class serves both commands, as MELineLayer tells line from polygon by the command when
    // it handles the request.
    case ME_CMD_CREATE_LINE_LAYER:
    case ME_CMD_CREATE_POLYGON_LAYER: return &Make<MELineLayer>;
    case ME_CMD_CREATE_PATH_LAYER:
    case ME_CMD_CREATE_SECTIONAL_PATH_LAYER: return &Make<MEPathLayer>;
    case ME_CMD_CREATE_AB_LINE_LAYER: return &Make<MEABLineLayer>;
    case ME_CMD_CREATE_CIRCLE_LAYER: return &Make<MECircleLayer>;
    case ME_CMD_CREATE_RASTER_IMAGE_LAYER: return &Make<MERasterImageLayer>;
    case ME_CMD_CREATE_ICON_LAYER: return &Make<MEIconLayer>;
    case ME_CMD_CREATE_MOVING_ICON_LAYER: return &Make<MEMovingIconLayer>;
    default: return nullptr;
    }
}
