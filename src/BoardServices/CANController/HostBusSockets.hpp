#pragma once

#include <cstdint>
#include <functional>
#include <thread>

// What the host backends share: a socket per bus, read by one thread that an
// event descriptor wakes when the backend closes.
namespace HostBusSockets {

// Waits on both buses' sockets (-1 for a bus left unconnected) and calls
// readBus for each one with data, until wakeFd is signalled.
void ReceiveUntilWoken(const int (&sockets)[2], int wakeFd, const std::function<void(std::uint8_t bus)>& readBus);

// Closes the sockets that are open and marks them closed.
void CloseAll(int (&sockets)[2]);

// Wakes and joins the receive thread, then closes the wake descriptor and the
// sockets.
void Stop(std::thread& thread, int& wakeFd, int (&sockets)[2]);

} // namespace HostBusSockets
