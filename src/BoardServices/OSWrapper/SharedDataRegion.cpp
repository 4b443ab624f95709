#include "OSWrapper/SharedDataRegion.hpp"

// First cut: the interface only.
SharedDataRegion::SharedDataRegion() = default;
SharedDataRegion::~SharedDataRegion()
{
    for (auto* p : Partitions)
        delete p;
}
void SharedDataRegion::SetName(const char* name) { Name = name ? name : ""; }
MemoryPartition* SharedDataRegion::AddPartition(std::uint32_t, std::uint32_t, const char*) { return nullptr; }
StatusCode SharedDataRegion::Create() { return SC_SD_CREATE_ERROR; }
StatusCode SharedDataRegion::Destroy() { return SC_SUCCESS; }
