#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SpatialLibrary/Extent.hpp"

class UnitOfMeasure;

// Names the files of one stored layer and carries back what a save changed.
// Lent out by the catalog's items; the library only reads the names and
// writes the modified flag and the extent.
class LayerMoniker {
public:
    using ColumnUnits = std::vector<UnitOfMeasure*>;

    static constexpr std::uint8_t kShapeFile = 0x01;
    static constexpr std::uint8_t kDataFile = 0x02;

    LayerMoniker() = default;
    LayerMoniker(std::string folder, std::string fileName, std::uint8_t filesMask)
        : m_folder(std::move(folder)), m_fileName(std::move(fileName)), m_filesMask(filesMask)
    {
    }

    // Ends in a backslash.
    const std::string& GetFolder() const { return m_folder; }
    void SetFolder(std::string folder) { m_folder = std::move(folder); }
    const std::string& GetFileName() const { return m_fileName; }
    void SetFileName(std::string fileName) { m_fileName = std::move(fileName); }
    std::uint8_t GetFilesMask() const { return m_filesMask; }
    void SetFilesMask(std::uint8_t mask) { m_filesMask = mask; }
    // Not owned; null when the columns keep the units the file names.
    ColumnUnits* GetColumnUnits() const { return m_columnUnits; }
    void SetColumnUnits(ColumnUnits* units) { m_columnUnits = units; }
    std::uint8_t GetModified() const { return m_modified; }
    void SetModified(std::uint8_t modified) { m_modified = modified; }
    void GetExtent(Extent& out) const { out = m_extent; }
    void SetExtent(const Extent& extent) { m_extent = extent; }

    // folder + file name + extension.
    std::string GetPath(const char* extension) const { return m_folder + m_fileName + extension; }

private:
    std::string m_folder;
    std::string m_fileName;
    std::uint8_t m_filesMask = 0;
    ColumnUnits* m_columnUnits = nullptr;
    std::uint8_t m_modified = 0;
    Extent m_extent;
};
