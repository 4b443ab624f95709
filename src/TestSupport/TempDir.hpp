#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes out of scope. Used as a data root per test.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "kx3test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string Str() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// Whole content of a file as bytes (empty when it cannot be read).
std::string ReadFileBytes(const std::filesystem::path& path);
// Writes (replacing) a file with the given bytes; creates parent folders.
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);
// Makes a named pipe (FIFO): a file that blocks whoever opens it for reading
// until a writer comes. False when it cannot be made.
bool MakeFifo(const std::filesystem::path& path);

}  // namespace testsupport
