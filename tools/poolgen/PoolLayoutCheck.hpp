#pragma once

#include <cstdint>

#include "PoolDefinition.hpp"

namespace poolgen {

// The height of every area the terminal draws a data mask in.
inline constexpr std::int32_t kDataMaskHeight = 480;

// Refuses every child of a data mask that is placed, or reaches, outside the
// mask (the pool's data mask width by 480): the terminal clips it, so an
// operator never sees or touches that part. A child whose size the sources
// leave open (an object pointer, an object without width) is held to its
// origin only.
void CheckDataMaskChildrenInside(const PoolDefinition& pool, Diagnostics& diagnostics);

} // namespace poolgen
