// Which user of this machine is at the other end of a connection to the
// app: the owner of the client's socket, which the kernel knows for a local
// socket (SO_PEERCRED) and for a TCP connection over loopback (the socket
// diagnostics of the other end). Nothing is known of a connection from
// another machine.
#pragma once

#include <sys/types.h>

#include <optional>

namespace luma::app {

std::optional<uid_t> PeerUser(int connectedSocket);

}  // namespace luma::app
