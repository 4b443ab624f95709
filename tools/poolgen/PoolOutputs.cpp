#include "PoolOutputs.hpp"

#include <fstream>
#include <iterator>

namespace poolgen {
namespace {

bool WriteIfChanged(const std::filesystem::path& path, const std::string& bytes, Diagnostics& diagnostics)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in && std::string(std::istreambuf_iterator<char>(in), {}) == bytes)
            return true;
    }
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        diagnostics.Error({path.string(), 0}, "cannot write the file");
        return false;
    }
    return true;
}

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

std::filesystem::path PoolFolder(const CompiledPool& pool, const std::filesystem::path& contentRoot)
{
    return contentRoot / "NAND Flash" / "sys" / "V_VERSION" / pool.settings.folder;
}

bool WritePoolOutputs(const CompiledPool& pool, const std::filesystem::path& contentRoot,
                      const std::filesystem::path& header, Diagnostics& diagnostics)
{
    const std::filesystem::path folder = PoolFolder(pool, contentRoot);
    const std::string& file = pool.settings.file;
    bool ok = WriteIfChanged(folder / file, Text(pool.base), diagnostics);
    for (const auto& [code, bytes] : pool.languages)
        ok = WriteIfChanged(folder / PoolCompiler::LanguageFileName(file, code), Text(bytes), diagnostics) && ok;
    ok = WriteIfChanged(folder / PoolCompiler::VTPlusFileName(file), Text(pool.vtPlus), diagnostics) && ok;
    return WriteIfChanged(header, pool.header, diagnostics) && ok;
}

} // namespace poolgen
