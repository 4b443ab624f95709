#!/usr/bin/env python3
"""Puts several test tools on the display's CAN buses over the UDP bridge.

The bridge joins two ends only: the display binds one port per bus and
takes frames from one peer port. This hub stands at those peer ports and
passes every frame it hears on a bus to every other end of that bus, as a
CAN bus does.

    scripts/udp-can-hub.py DISPLAY TOOL...

DISPLAY is the display's port of bus 0 and TOOL a tool's, with bus 1 two
above each (UdpBus0Port = 47100 and UdpBus1Port = 47102 in
NetworkSettings.sdm give 47100). The hub binds TOOL and TOOL + 2, and the
tool runs with "--udp TOOL+1 TOOL TOOL+3 TOOL+2". It binds 127.0.0.1 only
and runs until it is stopped.
"""

import select
import socket
import sys


def main():
    try:
        display, *tools = [int(a) for a in sys.argv[1:]]
    except ValueError:
        tools = []
    if not tools:
        print(__doc__.split("\n\n")[2], file=sys.stderr)
        return 2
    # Per bus: (the hub's socket, the port of the end it faces).
    ends = {}
    for bus in (0, 1):
        group = []
        for local, peer in [(display + 1, display)] + [(t, t + 1) for t in tools]:
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind(("127.0.0.1", local + 2 * bus))
            group.append((s, peer + 2 * bus))
        for s, peer in group:
            ends[s] = (peer, group)
    while True:
        for s in select.select(list(ends), [], [])[0]:
            try:
                frame, (_, port) = s.recvfrom(64)
            except OSError:
                continue
            peer, group = ends[s]
            if port != peer:
                continue  # only the end this socket faces
            for other, other_peer in group:
                if other is not s:
                    try:
                        other.sendto(frame, ("127.0.0.1", other_peer))
                    except OSError:
                        pass  # that end is not listening (yet)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(0)
