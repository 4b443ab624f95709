/*
 * Turns requests into byte vectors and plays them against the file task without a bus. The
 * builders lay out the frames a client would send and the answers a test expects, so a whole
 * exchange can be compared as bytes. ClientStandIn::Run makes a command from the request, checks
 * it, executes it on the ISOFSFileIO and turns it into response bytes. The file task's output has
 * to be the same Recorder the client was given, because Run looks there to learn whether the
 * command came back. The client's current directory carries over from one Run to the next.
 */
#pragma once

// Requests as a client puts them on the bus, and the communication task's
// part around the file task (checks, path resolution, the hand-over and the
// response), for the tests and the fuzz entry point.

#include "FileServer/ISOFSCommand.hpp"
#include "FileServer/ISOFSCommandFactory.hpp"
#include "FileServer/ISOFSFileIO.hpp"
#include "FileServer/ISOFSPathCommands.hpp"
#include "FileServer/ISOFSPaths.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace fstest {

using Bytes = std::vector<std::uint8_t>;

// Pads with 0xFF up to 8 bytes and leaves longer messages as they are: a close request of 3 bytes
// gets five bytes of padding, an open request with a 4-letter path is already 9 bytes long and
// gets none.
inline Bytes Frame(Bytes b)
{
    while (b.size() < 8)
        b.push_back(0xFF);
    return b;
}

// Low byte first, and bits above the sixteenth are dropped: 260 goes in as 04 01, but 65536 would
// go in as 0. Texts whose length is written here must therefore stay below 65536 bytes.
inline void PutU16(Bytes& b, std::size_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutText(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }

inline Bytes Open(std::uint8_t tan, std::uint8_t flags, const std::string& path)
{
    Bytes b{0x20, tan, flags};
    PutU16(b, path.size());
    PutText(b, path);
    return Frame(b);
}

// The offset may be negative. It is made unsigned before the shifts, so -1 goes out as four FF
// bytes and -2 as FE FF FF FF. The result is 8 bytes long by itself and needs no padding.
inline Bytes Seek(std::uint8_t tan, std::uint8_t handle, std::uint8_t mode, std::int32_t offset)
{
    const auto o = static_cast<std::uint32_t>(offset);
    return {0x21, tan, handle, mode, std::uint8_t(o), std::uint8_t(o >> 8), std::uint8_t(o >> 16), std::uint8_t(o >> 24)};
}

// The count means bytes for a file handle and entries for a directory handle; the frame looks the
// same for both.
inline Bytes Read(std::uint8_t tan, std::uint8_t handle, std::uint16_t count, std::uint8_t hidden = 0)
{
    return {0x22, tan, handle, std::uint8_t(count), std::uint8_t(count >> 8), hidden, 0xFF, 0xFF};
}

inline Bytes Write(std::uint8_t tan, std::uint8_t handle, const std::string& data)
{
    Bytes b{0x23, tan, handle};
    PutU16(b, data.size());
    PutText(b, data);
    return Frame(b);
}

inline Bytes Close(std::uint8_t tan, std::uint8_t handle) { return Frame({0x24, tan, handle}); }

inline Bytes GetCurrentDirectory(std::uint8_t tan) { return Frame({0x10, tan}); }

// Change directory (0x11), attributes (0x32), date and time (0x34): the path
// after a 4-byte header.
inline Bytes PathRequest(std::uint8_t code, std::uint8_t tan, const std::string& path)
{
    Bytes b{code, tan};
    PutU16(b, path.size());
    PutText(b, path);
    return Frame(b);
}

// Delete (0x31) and set attributes (0x33): a flags byte, then the path.
inline Bytes FlagPathRequest(std::uint8_t code, std::uint8_t tan, std::uint8_t flags, const std::string& path)
{
    Bytes b{code, tan, flags};
    PutU16(b, path.size());
    PutText(b, path);
    return Frame(b);
}

// Both lengths come before both texts, so the destination can be found only by skipping as many
// bytes as the source length says.
inline Bytes Move(std::uint8_t tan, const std::string& source, const std::string& destination)
{
    Bytes b{0x30, tan, 0};
    PutU16(b, source.size());
    PutU16(b, destination.size());
    PutText(b, source);
    PutText(b, destination);
    return Frame(b);
}

// The fixed part is 9 bytes with the name length, so Frame adds nothing here, even for an empty
// name.
inline Bytes InitializeVolume(std::uint8_t tan, const std::string& name)
{
    Bytes b{0x40, tan, 0, 0, 0, 0, 0};
    PutU16(b, name.size());
    PutText(b, name);
    return Frame(b);
}

// Also the expected answer for a success that carries no data, with error 0, as for a close.
inline Bytes Error(std::uint8_t code, std::uint8_t tan, std::uint8_t error)
{
    return {code, tan, error, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
}

// Takes the first part by value, so the caller's vector stays unchanged and can be used in further
// expectations.
inline Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One packed directory entry: name length, name, attributes, date, time,
// size.
inline Bytes Entry(const std::string& name, std::uint8_t attributes, std::uint32_t size, std::uint16_t date,
                   std::uint16_t time)
{
    // The name length has one byte, so a name may have at most 255. An entry takes 10 bytes more
    // than its name: ABC.TXT packs to 17.
    Bytes b{std::uint8_t(name.size())};
    PutText(b, name);
    b.push_back(attributes);
    PutU16(b, date);
    PutU16(b, time);
    // The two halves together give a 32-bit size, low byte first: 300 becomes 2C 01 00 00.
    PutU16(b, size & 0xFFFF);
    PutU16(b, size >> 16);
    return b;
}

// What a read of a directory answers: the byte count, then the entries.
inline Bytes Entries(std::uint8_t tan, const Bytes& packed)
{
    // The count is in bytes, not entries: entries of 17 and 14 bytes are announced as 31.
    Bytes b{0x22, tan, 0};
    PutU16(b, packed.size());
    return Frame(Cat(b, packed));
}

// What the file task handed back and reported.
struct Recorder : ISOFSFileIOOutput {
    void ReportVolumeStatus(std::uint32_t openHandles, std::uint32_t volumeState) override
    {
        reports.emplace_back(openHandles, volumeState);
    }
    void ReturnCommand(ISOFSCommand* command) override { returned.push_back(command); }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> reports;
    // Not owned. A command made in Run is gone when Run ends, so older pointers here may only be
    // compared, never followed.
    std::vector<ISOFSCommand*> returned;
};

// One client of the communication task, without the bus: it checks each
// request as that task does, hands it to the file task and builds the answer.
class ClientStandIn {
public:
    // Keeps references only; both objects must outlive the client.
    ClientStandIn(ISOFSFileIO& io, Recorder& out) : m_io(io), m_out(out) {}

    // The response's bytes; empty when the file task kept the command.
    Bytes Run(const Bytes& request)
    {
        ISOProcessDataMessage message;
        if (message.SetDataLength(static_cast<std::uint32_t>(request.size())) == 0)
            return {};
        std::memcpy(message.GetData(), request.data(), request.size());
        auto command = ISOFSMakeCommand(nullptr, message);
        if (command == nullptr)
            return Error(request[0], request.size() > 1 ? request[1] : 0, ISOFS_NOT_SUPPORTED);
        Check(*command);
        if (command->GetErrorCode() == ISOFS_SUCCESS) {
            // Remembering the count matters because a new command can get the address of a
            // destroyed one. Comparing only the last pointer could then take an old entry for this
            // command's return.
            const std::size_t before = m_out.returned.size();
            m_io.ExecuteCommand(command.get());
            if (m_out.returned.size() == before || m_out.returned.back() != command.get())
                return {};
            if (auto* cd = dynamic_cast<ISOFSCmdChangeCurrentDirectory*>(command.get());
                cd != nullptr && cd->GetErrorCode() == ISOFS_SUCCESS)
                currentDirectory = cd->GetNewCurrentDirectory();
        }
        ISOProcessDataMessage response;
        // A command refused by Check comes straight here with its error set, so the file task
        // never sees it.
        if (!command->BuildResponse(response))
            return {};
        return Bytes(response.GetData(), response.GetData() + response.dataLength);
    }

    // Relative paths are resolved against this. It changes only after a change of directory was
    // executed with success; a refused one leaves the old directory in force.
    std::string currentDirectory = "\\\\CFCARD";

private:
    // Leaves the command either ready to execute, with resolved paths, or with an error code that
    // makes Run skip the execution.
    void Check(ISOFSCommand& command)
    {
        const std::int32_t code = command.GetFunctionCode();
        auto* pathCommand = dynamic_cast<ISOFSPathCommand*>(&command);
        // This request carries no path of its own, so the client's directory is filled in. It is
        // already absolute and is left out of the resolving below.
        if (code == ISOFS_FC_GET_CURRENT_DIRECTORY)
            pathCommand->SetPath(currentDirectory);
        // A malformed request ends here, before its paths are looked at.
        if (!command.IsRequestValid()) {
            command.SetErrorCode(ISOFS_OTHER_ERROR);
            return;
        }
        // Decides which error a bad path gives: open and change directory blame the destination
        // name, the other path commands the source name.
        const bool destination = code == ISOFS_FC_CHANGE_CURRENT_DIRECTORY || code == ISOFS_FC_OPEN_FILE;
        if (pathCommand != nullptr && code != ISOFS_FC_GET_CURRENT_DIRECTORY) {
            const std::string resolved = ISOFSResolvePath(currentDirectory, pathCommand->GetPath());
            if (!ISOFSValidatePath(resolved))
                command.SetErrorCode(destination ? ISOFS_INVALID_DESTINATION_NAME : ISOFS_INVALID_SOURCE_NAME);
            else
                pathCommand->SetPath(resolved);
        }
        // Both paths are resolved and checked before either is stored, so a refused move keeps its
        // original paths. The source is checked first: if both are bad, the answer names the
        // source.
        if (auto* move = dynamic_cast<ISOFSCmdMoveFile*>(&command)) {
            const std::string source = ISOFSResolvePath(currentDirectory, move->GetSourcePath());
            const std::string target = ISOFSResolvePath(currentDirectory, move->GetDestinationPath());
            if (!ISOFSValidatePath(source))
                command.SetErrorCode(ISOFS_INVALID_SOURCE_NAME);
            else if (!ISOFSValidatePath(target))
                command.SetErrorCode(ISOFS_INVALID_DESTINATION_NAME);
            else {
                move->SetSourcePath(source);
                move->SetDestinationPath(target);
            }
        }
    }

    ISOFSFileIO& m_io;
    Recorder& m_out;
};

}  // namespace fstest
