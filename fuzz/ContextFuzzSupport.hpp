#pragma once

// What the entry points over context records and files share: a record's
// bytes as it writes them, a read from bytes, and a context file put where
// the store looks for it with its header's CRC made right, so that the
// search reaches the records.
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/ContextBase.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FuzzSupport.hpp"
#include "IPC/IPCSerialize.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzsupport {

inline std::string Serialized(const ContextBase& object)
{
    std::string bytes(object.GetSerializedSize(), '\0');
    IPCSerialize serializer(bytes.data(), bytes.size());
    if (object.Serialize(serializer) != SC_SUCCESS || serializer.Remaining() != 0)
        Fail("a context does not serialise into the size it reserves");
    return bytes;
}

inline std::uint32_t Deserialize(ContextBase& object, std::string_view bytes)
{
    std::string copy(bytes);
    IPCSerialize serializer(copy.data(), copy.size());
    return object.Deserialize(serializer);
}

// A context read from input: what it writes must read again and write the
// same bytes.
template <typename Object>
void ExpectWrittenReadsBackTheSame(const Object& read)
{
    const std::string written = Serialized(read);
    Object second;
    if (Deserialize(second, written) != SC_SUCCESS)
        Fail("what was written does not read back");
    if (Serialized(second) != written)
        Fail("what was written reads back as something else");
}

// The data root of the run, with the context store started on it once.
inline void PrepareContextStore()
{
    Prepare();
    static const bool started = [] {
        FSSetDataRoot(DataRoot());
        ContextDataInitialize();
        return true;
    }();
    (void)started;
}

// A file long enough for a header gets the CRC of its content.
inline void MakeCrcRight(std::string& file)
{
    if (file.size() < CONTEXT_FILE_HEADER_SIZE)
        return;
    const std::uint32_t crc = ContextDataComputeCrc(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
    for (int i = 0; i < 4; ++i)
        file[12 + i] = static_cast<char>(crc >> (8 * i));
}

// The host path of the context file of the type.
inline std::string ContextFilePath(std::int32_t type)
{
    return FSHostPath(FSGetPath(0, 1, "ContextData", nullptr)) + "/" + ContextDataFileName(type);
}

} // namespace fuzzsupport
