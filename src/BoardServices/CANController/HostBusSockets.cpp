#include "CANController/HostBusSockets.hpp"

#include <poll.h>
#include <unistd.h>

namespace HostBusSockets {

void ReceiveUntilWoken(const int (&sockets)[2], int wakeFd, const std::function<void(std::uint8_t bus)>& readBus)
{
    pollfd fds[3] = {{sockets[0], POLLIN, 0}, {sockets[1], POLLIN, 0}, {wakeFd, POLLIN, 0}};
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

void CloseAll(int (&sockets)[2])
{
    for (int& s : sockets) {
        if (s >= 0)
            close(s);
        s = -1;
    }
}

void Stop(std::thread& thread, int& wakeFd, int (&sockets)[2])
{
    if (thread.joinable()) {
        std::uint64_t one = 1;
        (void)!write(wakeFd, &one, sizeof one);
        thread.join();
    }
    if (wakeFd >= 0)
        close(wakeFd);
    wakeFd = -1;
    CloseAll(sockets);
}

} // namespace HostBusSockets
