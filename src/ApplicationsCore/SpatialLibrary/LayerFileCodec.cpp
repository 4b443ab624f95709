/*
 * Encodes shape and raster layers into a pair of binary files and decodes them again. A save
 * builds the complete bytes in memory, takes g_filesLock and hands them to the file system's
 * replacing writes. A load takes the same lock, settles an interrupted replacement first, checks
 * size and CRC, and only then parses. Both files share one header format; a body that does not end
 * exactly at its last byte is refused, and a layer whose load breaks off midway is emptied. The
 * write hook has its own lock, taken inside g_filesLock and never the other way round.
 */
#include "SpatialLibrary/LayerFileCodec.hpp"

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/Crc.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LayerMoniker.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

constexpr char kShapeMagic[4] = {'F', 'D', 'S', 'H'};
constexpr char kDataMagic[4] = {'F', 'D', 'D', 'A'};
constexpr std::uint16_t kFormatVersion = 1;
constexpr std::uint8_t kProjectionGeographic = 0;
constexpr std::uint8_t kProjectionLocal = 1;
// Geometry byte of a column file written on its own, without a layer; ReadColumns does not look at
// this byte.
constexpr std::uint8_t kNoGeometry = 0xFF;
// Far beyond any field's layer; keeps a damaged length from asking for gigabytes.
constexpr std::int64_t kMaxFileSize = 256 * 1024 * 1024;
// Being equal to SC_FAIL, this status can go straight back to callers of Load, while kMissing is
// first mapped to a code of the layer interface.
constexpr std::uint32_t kDamaged = SC_FAIL;

// The standard CRC-32 (that of zip and PNG), so that any tool can check a file.
std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes)
{
    // The all-ones start value and the final inversion both belong to the checksum; changing
    // either would make existing files read as damaged.
    return ~Crc32Update(bytes.data(), std::uint32_t(bytes.size()), 0xFFFFFFFFu);
}

std::mutex g_hookLock;
FSSafeWriteHook g_hook;

// Held across every read and write of layer files: a load must not see half
// of a replacement of the pair, and the clean-up of an interrupted one must
// not run under a save that is writing the same names.
std::mutex g_filesLock;

FSSafeWriteHook CurrentHook()
{
    // The hook is returned by value, so a write works on its own copy and g_hookLock is free again
    // before any file is touched.
    std::lock_guard<std::mutex> lock(g_hookLock);
    return g_hook;
}

// Builds a file image in memory, low byte first whatever the machine's byte order. Finish must be
// the last call and made once: it appends the CRC to the same buffer.
class Writer {
public:
    void Bytes(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    void U8(std::uint8_t v) { m_bytes.push_back(v); }
    void U16(std::uint16_t v)
    {
        U8(std::uint8_t(v));
        U8(std::uint8_t(v >> 8));
    }
    void U32(std::uint32_t v)
    {
        // The lowest byte goes first: 0x01020304 becomes 04 03 02 01, which Reader::Uint puts
        // together again.
        for (int i = 0; i < 4; ++i)
            U8(std::uint8_t(v >> (8 * i)));
    }
    void U64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            U8(std::uint8_t(v >> (8 * i)));
    }
    void F64(double v)
    {
        std::uint64_t bits;
        // Copying the bits keeps the exact double, where a cast to an integer would convert the
        // value. 1.0 has the bits 0x3FF0000000000000 and ends up as six 00 bytes, then F0 3F.
        std::memcpy(&bits, &v, 8);
        U64(bits);
    }
    void Text8(const std::string& s)
    {
        U8(std::uint8_t(s.size()));
        // The copy count goes through the same cast as the length byte, so prefix and text agree
        // and the reader stays in step.
        Bytes(s.data(), std::uint8_t(s.size()));
    }
    void Text16(const std::string& s)
    {
        U16(std::uint16_t(s.size()));
        Bytes(s.data(), std::uint16_t(s.size()));
    }
    std::vector<std::uint8_t>& Finish()
    {
        // The CRC is computed before U32 appends it, so it covers everything except itself. The
        // returned reference points into this writer and lives no longer than it does.
        U32(Crc32(m_bytes));
        return m_bytes;
    }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Walks a byte buffer it does not own, so the buffer must outlive it. The first read past the end
// sets a lasting failure, after which numbers come back as 0 and texts as empty; callers can
// therefore read several fields and check Ok once.
class Reader {
public:
    Reader(const std::uint8_t* p, std::size_t n) : m_p(p), m_n(n) {}
    bool Ok() const { return m_ok; }
    // Also 0 after a failure, so a test for having reached the end needs Ok as well.
    std::size_t Left() const { return m_ok ? m_n - m_at : 0; }
    const std::uint8_t* Take(std::size_t n)
    {
        // m_at never passes m_n, so the subtraction cannot wrap, whereas m_at + n could with a
        // huge length taken from the file.
        if (!m_ok || m_n - m_at < n) {
            m_ok = false;
            return nullptr;
        }
        const std::uint8_t* p = m_p + m_at;
        m_at += n;
        return p;
    }
    std::uint64_t Uint(int width)
    {
        const std::uint8_t* p = Take(std::size_t(width));
        std::uint64_t v = 0;
        for (int i = 0; p != nullptr && i < width; ++i)
            v |= std::uint64_t(p[i]) << (8 * i);
        return v;
    }
    std::uint8_t U8() { return std::uint8_t(Uint(1)); }
    std::uint16_t U16() { return std::uint16_t(Uint(2)); }
    std::uint32_t U32() { return std::uint32_t(Uint(4)); }
    double F64()
    {
        const std::uint64_t bits = Uint(8);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    std::string Text(int lengthWidth)
    {
        const std::size_t n = std::size_t(Uint(lengthWidth));
        const std::uint8_t* p = Take(n);
        return p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
    }

private:
    const std::uint8_t* m_p;
    std::size_t m_n;
    std::size_t m_at = 0;
    bool m_ok = true;
};

// The header fields a load uses. The extent is missing here because ReadHeader skips it.
struct Header {
    std::uint8_t geometry = kNoGeometry;
    std::uint8_t projectionKind = kProjectionGeographic;
    double referenceLatitude = 0.0;
    std::string unitId = "arcdeg";
    std::uint32_t count = 0;
};

void WriteHeader(Writer& w, const char (&magic)[4], std::uint8_t geometry, const IProjection* projection,
                 std::uint32_t count, const Extent& extent)
{
    // The order and widths from here on must match ReadHeader. With a null projection the header
    // takes 59 bytes: 4 + 2 + 1 + 1 + 8 for the fixed start, 7 for "arcdeg" with its length, 4 for
    // the count and 32 for the extent.
    w.Bytes(magic, 4);
    w.U16(kFormatVersion);
    w.U8(geometry);
    const auto* local = dynamic_cast<const LocalProjection*>(projection);
    w.U8(local ? kProjectionLocal : kProjectionGeographic);
    w.F64(local ? local->GetReferenceLatitude() : 0.0);
    w.Text8(projection ? projection->GetUnitId() : std::string("arcdeg"));
    w.U32(count);
    w.F64(extent.GetNorth());
    w.F64(extent.GetSouth());
    w.F64(extent.GetEast());
    w.F64(extent.GetWest());
}

bool ReadHeader(Reader& r, const char (&magic)[4], Header& h)
{
    const std::uint8_t* m = r.Take(4);
    // The magic is compared before the version is read, so a shape file under a column file's name
    // is refused here, as is any other format version.
    if (m == nullptr || std::memcmp(m, magic, 4) != 0 || r.U16() != kFormatVersion)
        return false;
    h.geometry = r.U8();
    h.projectionKind = r.U8();
    h.referenceLatitude = r.F64();
    h.unitId = r.Text(1);
    h.count = r.U32();
    // The four extent values are read only to move past them; the body starts right behind.
    for (int i = 0; i < 4; ++i)
        r.F64();
    return r.Ok() && (h.projectionKind == kProjectionGeographic || h.projectionKind == kProjectionLocal);
}

// The file's bytes without the CRC trailer; kMissing for a missing or empty
// file, kDamaged when it cannot be read or its CRC does not match.
std::uint32_t ReadWhole(const std::string& path, std::vector<std::uint8_t>& out)
{
    out.clear();
    const std::int64_t size = FSGetFileSize(path.c_str());
    if (size <= 0)
        return LayerFileCodec::kMissing;
    // Four bytes are the CRC alone; anything shorter would make the trailer arithmetic below run
    // in front of the buffer. The upper limit is tested before memory is reserved.
    if (size < 4 || size > kMaxFileSize)
        return kDamaged;
    std::FILE* f = FSOpenFile(path.c_str(), "rb");
    // A file that has a size but cannot be opened is reported as missing too, not as damaged.
    if (f == nullptr)
        return LayerFileCodec::kMissing;
    out.resize(std::size_t(size));
    const std::size_t n = std::fread(out.data(), 1, out.size(), f);
    std::fclose(f);
    if (n != out.size())
        return kDamaged;
    std::uint32_t stored = 0;
    // The trailer is low byte first: 78 56 34 12 gives 0x12345678. It is cut off before the check
    // because the CRC does not cover itself.
    for (int i = 0; i < 4; ++i)
        stored |= std::uint32_t(out[out.size() - 4 + i]) << (8 * i);
    out.resize(out.size() - 4);
    if (Crc32(out) != stored)
        return kDamaged;
    return SC_SUCCESS;
}

// A layer's two files, which are replaced as one.
std::array<std::string, 2> PairOf(const std::string& stem)
{
    // These must be the same two names that SaveFiles hands to FSWriteFilesTogether, or recovery
    // would look at other files.
    return {stem + ".fdShape", stem + ".fdData"};
}

// Turns a column file's path into the common stem of its pair: "L1.fdData" gives "L1". A path with
// another ending is used whole, so "L1.dat" leads to the pair "L1.dat.fdShape" and
// "L1.dat.fdData".
std::string StemOf(const std::string& columnFilePath)
{
    const std::string extension = ".fdData";
    if (columnFilePath.size() >= extension.size() &&
        columnFilePath.compare(columnFilePath.size() - extension.size(), extension.size(), extension) == 0)
        return columnFilePath.substr(0, columnFilePath.size() - extension.size());
    return columnFilePath;
}

// Finishes or undoes a replacement of the pair that a power loss cut short,
// so that what is read under the two names is one save's.
bool RecoverPair(const std::string& stem)
{
    // The callers hold g_filesLock already. The mutex is not recursive, so taking it here as well
    // would deadlock.
    const std::array<std::string, 2> pair = PairOf(stem);
    return FSRecoverFilesTogether(pair);
}

std::uint32_t WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // The temporary name is fixed for each path, so two saves of one file would collide on it;
    // g_filesLock, held by the callers, keeps them apart.
    const std::string temporary = path + ".tmp";
    return FSWriteFileSafely(path.c_str(), temporary.c_str(), bytes.data(), bytes.size(), CurrentHook()) ==
                   FSSafeWriteResult::Written
               ? SC_SUCCESS
               : SC_FILE_WRITE_ERROR;
}


void EncodeColumns(Writer& w, const std::vector<std::unique_ptr<SpatialColumn>>& columns)
{
    // A column takes 2 bytes plus its name, 1 for the type, 1 plus its unit id, 4 for the row
    // count and 4 per row. "Rate" in "kg" with 3 rows is 2 + 4 + 1 + 1 + 2 + 4 + 12 = 26 bytes.
    // Empty rows are written as well, so a value's position gives its row.
    for (const auto& column : columns) {
        w.Text16(column->GetName());
        w.U8(column->GetType());
        w.Text8(column->GetUnitId());
        w.U32(column->GetRowCount());
        for (std::uint32_t row = 0; row < column->GetRowCount(); ++row)
            w.U32(column->GetRaw(row));
    }
}

std::vector<std::uint8_t> ColumnFileBytes(const std::vector<std::unique_ptr<SpatialColumn>>& columns,
                                          std::uint8_t geometry, const IProjection* projection, const Extent& extent)
{
    Writer w;
    WriteHeader(w, kDataMagic, geometry, projection, std::uint32_t(columns.size()), extent);
    EncodeColumns(w, columns);
    // Finish returns a reference, so without the move the whole buffer would be copied; the writer
    // is local and is not used again.
    return std::move(w.Finish());
}

bool DecodeColumns(Reader& r, std::uint32_t count, std::vector<std::unique_ptr<SpatialColumn>>& out)
{
    UnitSystemManager* units = UnitSystemManager::GetManager();
    for (std::uint32_t i = 0; i < count && r.Ok(); ++i) {
        std::string name = r.Text(2);
        const std::uint8_t type = r.U8();
        std::string unitId = r.Text(1);
        const std::uint32_t rows = r.U32();
        // The row count is held against the bytes that remain before SetRowCount acts on it: with
        // 40 bytes left, at most 10 rows are believed.
        if (!r.Ok() || name.empty() || !SpatialColumn::IsKnownType(type) || rows > r.Left() / 4)
            return false;
        // Column names are unique within a file; a second column of the same name makes the whole
        // file damaged.
        for (const auto& c : out)
            if (c->GetName() == name)
                return false;
        // An id that finds no unit leaves the pointer null but does not fail the load, and the
        // column is still given the id. The lookup has to come before unitId is moved away below.
        UnitOfMeasure* unit = unitId.empty() || units == nullptr ? nullptr : units->FindUnitOfMeasure(unitId);
        auto column = std::make_unique<SpatialColumn>(std::move(name), type, unit, std::move(unitId));
        column->SetRowCount(rows);
        for (std::uint32_t row = 0; row < rows; ++row) {
            const std::uint32_t value = r.U32();
            // An empty marker is not passed to SetValue; the row stays as SetRowCount made it. Any
            // other value the column refuses fails the file.
            if (value != SpatialColumn::kEmpty && column->SetValue(row, value) != 0)
                return false;
        }
        out.push_back(std::move(column));
    }
    // Bytes left over after the last column mean that count and content disagree, so they count as
    // damage.
    return r.Ok() && r.Left() == 0;
}

std::uint32_t ReadColumns(const std::string& path, std::vector<std::unique_ptr<SpatialColumn>>& out)
{
    out.clear();
    std::vector<std::uint8_t> bytes;
    const std::uint32_t status = ReadWhole(path, bytes);
    if (status != SC_SUCCESS)
        return status;
    Reader r(bytes.data(), bytes.size());
    Header h;
    if (!ReadHeader(r, kDataMagic, h) || !DecodeColumns(r, h.count, out)) {
        // DecodeColumns appends as it goes, so a failure at the third column would otherwise leave
        // the first two behind.
        out.clear();
        return kDamaged;
    }
    return SC_SUCCESS;
}

// Reads the column file of a moniker with bit 1 into the layer's columns and
// gives them the moniker's units where it has them.
std::uint32_t LoadColumnsOf(const LayerMoniker& moniker, std::vector<std::unique_ptr<SpatialColumn>>& columns)
{
    // Without the data bit there is no column file to expect: this is a success, and the columns
    // are left as they are.
    if ((moniker.GetFilesMask() & LayerMoniker::kDataFile) == 0)
        return SC_SUCCESS;
    const std::uint32_t status = ReadColumns(moniker.GetPath(".fdData"), columns);
    if (status != SC_SUCCESS)
        return status;
    if (const LayerMoniker::ColumnUnits* units = moniker.GetColumnUnits()) {
        // Units are matched to columns by position, up to the shorter of the two lists. With three
        // columns and the units {A, null}, only the first column changes.
        for (std::size_t i = 0; i < columns.size() && i < units->size(); ++i)
            if ((*units)[i] != nullptr)
                columns[i]->SetUnitOfMeasure((*units)[i]);
    }
    return SC_SUCCESS;
}

std::unique_ptr<IProjection> ProjectionOf(const Header& h)
{
    if (h.projectionKind == kProjectionLocal)
        return std::make_unique<LocalProjection>(h.referenceLatitude, h.unitId);
    return std::make_unique<GeographicProjection>();
}

}  // namespace

void SpatialLayerSetWriteHook(FSSafeWriteHook hook)
{
    // A write that has already fetched its copy finishes with the previous hook; the new one
    // applies from the next write on.
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_hook = std::move(hook);
}

bool LayerFileCodec::Accepts(const LayerMoniker& moniker)
{
    // The file name is checked by itself before it is joined to the folder. Checking the
    // ".fdShape" path for length covers the ".fdData" path too, which is one character shorter.
    return (moniker.GetFilesMask() & LayerMoniker::kShapeFile) != 0 &&
           FSCheckPathPart(moniker.GetFileName().c_str(), "layer file name") &&
           CheckPath(moniker.GetPath(".fdShape"));
}

bool LayerFileCodec::CheckPath(const std::string& path)
{
    return path.size() < kFSMaxPath && FSCheckDevicePath(path.c_str(), "layer file");
}

std::uint32_t LayerFileCodec::ReadColumnFile(const std::string& path, std::vector<std::unique_ptr<SpatialColumn>>& out)
{
    out.clear();
    std::lock_guard<std::mutex> lock(g_filesLock);
    // Recovery comes before the read and under the same lock, so no save can start between the
    // two.
    if (!RecoverPair(StemOf(path)))
        return kDamaged;
    return ReadColumns(path, out);
}

std::uint32_t LayerFileCodec::WriteColumnFile(const std::string& path,
                                              const std::vector<std::unique_ptr<SpatialColumn>>& columns)
{
    if (!CheckPath(path))
        return SC_FAIL;
    GeographicProjection geographic;
    Extent extent;
    // A column file written alone has no layer behind it, so its header carries no geometry, a
    // geographic projection and a default extent.
    const std::vector<std::uint8_t> bytes = ColumnFileBytes(columns, kNoGeometry, &geographic, extent);
    std::lock_guard<std::mutex> lock(g_filesLock);
    // A pending column file of an interrupted layer save would otherwise
    // replace this one at the next load.
    if (!RecoverPair(StemOf(path)))
        return SC_FILE_WRITE_ERROR;
    return WriteWhole(path, bytes);
}

std::uint32_t LayerFileCodec::Load(SpatialShapeLayer& layer, const LayerMoniker& moniker)
{
    if (!LayerFileCodec::Accepts(moniker))
        return SC_FAIL;
    std::lock_guard<std::mutex> lock(g_filesLock);
    if (!RecoverPair(moniker.GetPath("")))
        return SC_FAIL;
    std::vector<std::uint8_t> bytes;
    std::uint32_t status = ReadWhole(moniker.GetPath(".fdShape"), bytes);
    // The shape file is required, so its absence is an open error here, whereas the raster
    // overload reports kLayerNotLoaded.
    if (status != SC_SUCCESS)
        return status == kMissing ? SC_FILE_OPEN_ERROR : status;
    Reader r(bytes.data(), bytes.size());
    Header h;
    if (!ReadHeader(r, kShapeMagic, h) || h.geometry != std::uint8_t(layer.GetGeometryType()))
        return SC_FAIL;
    const std::unique_ptr<IProjection> source = ProjectionOf(h);
    const IProjection* target = layer.GetProjection();
    // A layer without a projection takes the coordinates exactly as they are stored.
    const bool same = target == nullptr || source->IsSameAs(*target);
    bool ok = true;
    // The count needs no limit of its own: each shape reads 4 bytes, so a count that is too large
    // ends at the first failed read.
    for (std::uint32_t s = 0; s < h.count && ok; ++s) {
        const std::uint32_t parts = r.U32();
        // A part takes at least its 4-byte count.
        ok = r.Ok() && parts <= r.Left() / 4;
        SpatialShape* shape = nullptr;
        layer.AddShape(shape);
        for (std::uint32_t p = 0; p < parts && ok; ++p) {
            const std::uint32_t points = r.U32();
            // A point is 8 + 8 + 4 = 20 bytes, so 100 remaining bytes allow at most 5 points.
            ok = r.Ok() && points <= r.Left() / 20;
            SpatialPart* part = nullptr;
            shape->AddPart(part);
            for (std::uint32_t i = 0; i < points && ok; ++i) {
                double x = r.F64();
                double y = r.F64();
                const std::uint32_t value = r.U32();
                if (!same)
                    ProjectCoordinates(source.get(), target, x, y);
                IPoint* point = nullptr;
                part->AddPoint(point);
                point->SetXY(x, y);
                // The value travels as its raw 32 bits; -1 is stored as 0xFFFFFFFF and comes back
                // as -1.
                point->SetValue(std::int32_t(value));
            }
        }
    }
    ok = ok && r.Ok() && r.Left() == 0;
    if (ok) {
        // Columns are read only once every shape has parsed, still under the lock, so both files
        // come from the same state on disk.
        status = LoadColumnsOf(moniker, layer.m_columns);
        ok = status == SC_SUCCESS;
    } else {
        status = SC_FAIL;
    }
    if (!ok) {
        // Shapes were added while parsing, so any failure, even one in the column file, empties
        // the layer instead of leaving part of it.
        layer.DeleteAllShapes();
        layer.m_columns.clear();
        return status == kMissing ? SC_FILE_OPEN_ERROR : status;
    }
    layer.ResetShapeCursor();
    return SC_SUCCESS;
}

std::uint32_t LayerFileCodec::Load(RasterGridLayer& layer, const LayerMoniker& moniker)
{
    if (!LayerFileCodec::Accepts(moniker))
        return SC_FAIL;
    std::lock_guard<std::mutex> lock(g_filesLock);
    if (!RecoverPair(moniker.GetPath("")))
        return SC_FAIL;
    std::vector<std::uint8_t> bytes;
    std::uint32_t status = ReadWhole(moniker.GetPath(".fdShape"), bytes);
    if (status == kMissing)
        return kLayerNotLoaded;
    if (status != SC_SUCCESS)
        return SC_FAIL;
    Reader r(bytes.data(), bytes.size());
    Header h;
    if (!ReadHeader(r, kShapeMagic, h))
        return SC_FAIL;
    // A valid file of another geometry is answered like a missing one, not as a failure.
    if (h.geometry != std::uint8_t(LayerGeometry::RasterGrid))
        return kLayerNotLoaded;
    // These reads mirror the order in which Save writes the grid: four doubles and two 32-bit
    // counts, 40 bytes, with nothing after them.
    const double originX = r.F64(), originY = r.F64(), width = r.F64(), height = r.F64();
    const std::uint32_t columns = r.U32(), rows = r.U32();
    if (!r.Ok() || r.Left() != 0)
        return SC_FAIL;
    const std::unique_ptr<IProjection> source = ProjectionOf(h);
    if (layer.GetProjection() != nullptr && !source->IsSameAs(*layer.GetProjection()))
        return SC_FAIL;  // a grid cannot be reprojected cell by cell
    if (layer.SetGrid(originX, originY, width, height, columns, rows) != SC_SUCCESS)
        return SC_FAIL;
    status = LoadColumnsOf(moniker, layer.m_columns);
    if (status == SC_SUCCESS) {
        for (const auto& column : layer.m_columns)
            if (column->GetRowCount() > std::uint64_t(columns) * rows)
                status = SC_FAIL;
    }
    if (status != SC_SUCCESS) {
        // The grid is already set at this point, so a column failure has to clear it again;
        // failures before SetGrid leave the layer untouched.
        layer.Clear();
        return status == kMissing ? kLayerNotLoaded : SC_FAIL;
    }
    return SC_SUCCESS;
}

namespace {

// Shared path of both Save overloads: body appends the layer's own part behind the header, in the
// order the matching Load reads it. Both images are complete before g_filesLock is taken, so the
// lock does not cover the encoding.
template <typename Layer, typename Body>
std::uint32_t SaveFiles(Layer& layer, LayerMoniker& moniker, std::uint32_t flag, std::uint32_t count, Body body,
                        const std::vector<std::unique_ptr<SpatialColumn>>& columns)
{
    if (!LayerFileCodec::Accepts(moniker))
        return SC_FAIL;
    // Set before the write, so the flag stays set if the write fails; the extent is handed over
    // only after success.
    moniker.SetModified(1);
    const Extent extent = layer.GetGeographicExtent();
    Writer w;
    WriteHeader(w, kShapeMagic, std::uint8_t(layer.GetGeometryType()), layer.GetProjection(), count, extent);
    body(w);
    // A reference into w, which must therefore stay alive and unchanged until the write is done.
    const std::vector<std::uint8_t>& shapeBytes = w.Finish();
    // A nonzero flag saves the shape file alone, even if the moniker also names a column file.
    const bool withColumns = flag == 0 && (moniker.GetFilesMask() & LayerMoniker::kDataFile) != 0;
    std::vector<std::uint8_t> columnBytes;
    if (withColumns)
        columnBytes = ColumnFileBytes(columns, std::uint8_t(layer.GetGeometryType()), layer.GetProjection(), extent);

    std::lock_guard<std::mutex> lock(g_filesLock);
    std::uint32_t status = SC_SUCCESS;
    if (withColumns) {
        // Both files, or neither: a grid whose cells changed would otherwise
        // load with the other save's cells.
        const FSFileSetMember pair[] = {{moniker.GetPath(".fdShape"), shapeBytes.data(), shapeBytes.size()},
                                        {moniker.GetPath(".fdData"), columnBytes.data(), columnBytes.size()}};
        if (FSWriteFilesTogether(pair, CurrentHook()) != FSSafeWriteResult::Written)
            status = SC_FILE_WRITE_ERROR;
    } else if (!RecoverPair(moniker.GetPath(""))) {
        // The column file kept by this save must be the one that was loaded.
        status = SC_FILE_WRITE_ERROR;
    } else {
        status = WriteWhole(moniker.GetPath(".fdShape"), shapeBytes);
    }
    if (status != SC_SUCCESS) {
        DebugPrintf("SpatialLibrary: could not write %s\n", moniker.GetPath(".fdShape").c_str());
        return status;
    }
    moniker.SetExtent(extent);
    return SC_SUCCESS;
}

}  // namespace

std::uint32_t LayerFileCodec::Save(SpatialShapeLayer& layer, LayerMoniker& moniker, std::uint32_t flag)
{
    auto body = [&layer](Writer& w) {
        for (const auto& shape : layer.m_shapes) {
            // The count written here must equal the number of parts the loop below writes, because
            // Load relies on it to find the next shape. The loop ends at the first index GetPart
            // refuses.
            w.U32(shape->GetPartCount());
            SpatialPart* part = nullptr;
            for (std::uint32_t p = 0; shape->GetPart(p, part) == 0; ++p) {
                w.U32(part->GetPointCount());
                IPoint* point = nullptr;
                for (std::uint32_t i = 0; part->GetPoint(i, point) == 0; ++i) {
                    w.F64(point->GetX());
                    w.F64(point->GetY());
                    w.U32(std::uint32_t(point->GetValue()));
                }
            }
        }
    };
    return SaveFiles(layer, moniker, flag, layer.GetShapeCount(), body, layer.m_columns);
}

std::uint32_t LayerFileCodec::Save(RasterGridLayer& layer, LayerMoniker& moniker, std::uint32_t flag)
{
    auto body = [&layer](Writer& w) {
        w.F64(layer.m_originX);
        w.F64(layer.m_originY);
        w.F64(layer.m_cellWidth);
        w.F64(layer.m_cellHeight);
        w.U32(layer.m_gridColumns);
        w.U32(layer.m_gridRows);
    };
    // A raster file holds one grid, hence the count of 1; the raster Load does not use it.
    return SaveFiles(layer, moniker, flag, 1, body, layer.m_columns);
}
