#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "OSWrapper/FileDescriptor.hpp"

// What the host backends share: a socket per bus, read by one thread that an
// event descriptor wakes when the backend closes.
namespace HostBusSockets {

// Waits on both buses' sockets (invalid for a bus left unconnected) and calls
// readBus for each one with data, until wakeFd is signalled.
void ReceiveUntilWoken(const FileDescriptor (&sockets)[2], const FileDescriptor& wakeFd,
                       const std::function<void(std::uint8_t bus)>& readBus);

// Closes the sockets that are open.
void CloseAll(FileDescriptor (&sockets)[2]);

// Wakes and joins the receive thread, then closes the wake descriptor and the
// sockets.
void Stop(std::thread& thread, FileDescriptor& wakeFd, FileDescriptor (&sockets)[2]);

} // namespace HostBusSockets
