#include "CANController/HostBusSockets.hpp"

#include <poll.h>
#include <unistd.h>

namespace HostBusSockets {

void ReceiveUntilWoken(const FileDescriptor (&sockets)[2], const FileDescriptor& wakeFd,
                       const std::function<void(std::uint8_t bus)>& readBus)
{
    pollfd fds[3] = {{sockets[0].Get(), POLLIN, 0}, {sockets[1].Get(), POLLIN, 0}, {wakeFd.Get(), POLLIN, 0}};
    for (;;) {
        if (poll(fds, 3, -1) < 0)
            continue;
        if (fds[2].revents)
            return;
        for (std::uint8_t bus = 0; bus < 2; ++bus)
            if (fds[bus].revents & POLLIN)
                readBus(bus);
    }
}

void CloseAll(FileDescriptor (&sockets)[2])
{
    for (FileDescriptor& s : sockets)
        s.Reset();
}

void Stop(std::thread& thread, FileDescriptor& wakeFd, FileDescriptor (&sockets)[2])
{
    if (thread.joinable()) {
        std::uint64_t one = 1;
        (void)!write(wakeFd.Get(), &one, sizeof one);
        thread.join();
    }
    wakeFd.Reset();
    CloseAll(sockets);
}

} // namespace HostBusSockets
