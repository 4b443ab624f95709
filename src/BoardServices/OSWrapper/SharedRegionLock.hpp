#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

// The lock over a shared data region's bytes, for one task that fills a
// region and another that copies it out: each holds it while it touches the
// bytes, so that no copy takes a fill half done. Null for an unknown region;
// a lock taken stays valid when the region goes while it is held.
std::shared_ptr<std::mutex> SharedData_RegionContentLock(std::uint32_t regionId);
