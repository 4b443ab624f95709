#include "FileServer/ISOFSOpenHandle.hpp"

#include "FileServer/ISOFSCommand.hpp"
#include "FileServer/ISOFSPaths.hpp"
#include "FileSystem/FSConfinedFolder.hpp"

#include <algorithm>
#include <new>

void ISOFSOpenHandle::CloseStream()
{
    if (file != nullptr)
        std::fclose(file);
    file = nullptr;
}

void ISOFSOpenHandle::ReadDirectory(const FSConfinedFolder& volume)
{
    if (path.empty())
        return;
    std::vector<HostDirEntry> found;
    if (!volume.List(path, found))
        return;
    struct Named {
        std::string upper;
        const HostDirEntry* entry;
    };
    std::vector<Named> order;
    order.reserve(found.size());
    for (const HostDirEntry& e : found)
        order.push_back(Named{ISOFSUpperCase(e.name), &e});
    std::sort(order.begin(), order.end(), [](const Named& a, const Named& b) {
        return a.upper != b.upper ? a.upper < b.upper : a.entry->name < b.entry->name;
    });
    for (const Named& n : order) {
        auto entry = std::unique_ptr<ISOFSDirEntry>(new (std::nothrow) ISOFSDirEntry);
        if (entry == nullptr)
            continue;
        entry->SetName(n.upper);
        entry->SetWriteTime(n.entry->writeTime);
        if (n.entry->kind == HostEntryKind::Directory) {
            entry->SetAttributes(ISOFS_ATTR_DIRECTORY);
            const std::int64_t count = volume.CountEntries(path + "/" + n.entry->name);
            entry->SetSize(count > 0 ? static_cast<std::uint32_t>(count) : 0);
        } else {
            entry->SetAttributes(ISOFS_ATTR_FILE);
            entry->SetSize(static_cast<std::uint32_t>(std::min<std::uint64_t>(n.entry->size, 0xFFFFFFFFu)));
        }
        entries.push_back(std::move(entry));
    }
}

std::int32_t ISOFSOpenHandle::ReadEntries(std::uint16_t count, std::unique_ptr<std::uint8_t[]>& buffer,
                                          std::uint16_t& length)
{
    const std::size_t left = entriesDelivered < entries.size() ? entries.size() - entriesDelivered : 0;
    if (left == 0 && count != 0)
        return ISOFS_END_OF_FILE;
    const std::size_t wanted = std::min<std::size_t>(count, left);
    std::size_t packed = 0;
    std::size_t taken = 0;
    while (taken < wanted) {
        const std::size_t next = entries[entriesDelivered + taken]->PackedSize();
        if (packed + next > 0xFFFF)
            break;
        packed += next;
        ++taken;
    }
    buffer.reset(new (std::nothrow) std::uint8_t[packed == 0 ? 1 : packed]);
    if (buffer == nullptr)
        return ISOFS_OUT_OF_MEMORY;
    std::uint8_t* at = buffer.get();
    for (std::size_t i = 0; i < taken; ++i) {
        const ISOFSDirEntry& e = *entries[entriesDelivered + i];
        e.Pack(at);
        at += e.PackedSize();
    }
    entriesDelivered += static_cast<std::uint32_t>(taken);
    length = static_cast<std::uint16_t>(packed);
    return ISOFS_SUCCESS;
}

std::int32_t ISOFSOpenHandle::SeekEntries(std::int32_t mode, std::int32_t offset, std::uint32_t& position)
{
    std::int64_t index = offset;
    if (mode == 1)
        index += entriesDelivered;
    else if (mode == 2)
        index += static_cast<std::int64_t>(entries.size());
    if (index < 0 || index >= static_cast<std::int64_t>(entries.size()))
        return ISOFS_END_OF_FILE;
    entriesDelivered = static_cast<std::uint32_t>(index);
    position = entriesDelivered;
    return ISOFS_SUCCESS;
}
