#pragma once

#include <filesystem>
#include <string>

#include "PoolCompiler.hpp"

namespace poolgen {

// Writes the pool's files below a content folder laid out as the data root
// ("NAND Flash/sys/V_VERSION/<folder>/") and the header. A file whose bytes
// are already those is left alone, so that what depends on it is not rebuilt.
// False, with the reason in the diagnostics, when a file cannot be written.
bool WritePoolOutputs(const CompiledPool& pool, const std::filesystem::path& contentRoot,
                      const std::filesystem::path& header, Diagnostics& diagnostics);

// The folder of the pool's files below the content folder.
std::filesystem::path PoolFolder(const CompiledPool& pool, const std::filesystem::path& contentRoot);

} // namespace poolgen
