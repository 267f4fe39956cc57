/*
 * Finds the user id at the other end of a connected socket, or gives nullopt when it cannot be
 * told. PeerUser branches on the socket's own address family: a Unix socket is answered from its
 * peer credentials, any other must have a loopback peer and is looked up through the kernel's
 * socket diagnostics. For that lookup both addresses are first brought to one family. A failed
 * system call also ends in nullopt, so callers must be ready for an unknown user.
 */
#include "peer_user.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace luma::app {
namespace {

bool IsLoopback(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return (ntohl(reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr) >> 24) == 127;
    if (address.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
        if (IN6_IS_ADDR_LOOPBACK(&a)) return true;
        return IN6_IS_ADDR_V4MAPPED(&a) && a.s6_addr[12] == 127;
    }
    return false;
}

// An IPv4 peer of an IPv6 socket is an IPv4 socket at the other end.
void Unmap(sockaddr_storage& address) {
    if (address.ss_family != AF_INET6) return;
    // This must be a copy, since the storage it comes from is wiped before the new address is
    // written into it.
    const auto six = reinterpret_cast<const sockaddr_in6&>(address);
    if (!IN6_IS_ADDR_V4MAPPED(&six.sin6_addr)) return;
    sockaddr_in four{};
    four.sin_family = AF_INET;
    four.sin_port = six.sin6_port;
    std::memcpy(&four.sin_addr, &six.sin6_addr.s6_addr[12], 4);
    std::memset(&address, 0, sizeof address);
    std::memcpy(&address, &four, sizeof four);
}

// Port and address stay in network byte order, as the request wants them. An IPv6 address fills 16
// bytes at where, an IPv4 one only the first four, so the caller must have zeroed the rest.
void Put(const sockaddr_storage& address, __be16& port, __be32* where) {
    if (address.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(address);
        port = a.sin_port;
        std::memcpy(where, &a.sin_addr, 4);
    } else {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(address);
        port = a.sin6_port;
        std::memcpy(where, &a.sin6_addr, 16);
    }
}

// The owner of the TCP socket that goes from `from` to `to`, asked of the kernel.
std::optional<uid_t> OwnerOfTcpSocket(const sockaddr_storage& from, const sockaddr_storage& to) {
    const int netlink = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (netlink < 0) return std::nullopt;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } ask{};
    ask.header.nlmsg_len = sizeof ask;
    ask.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    // Without a dump flag the kernel looks up the one socket with these addresses and ports
    // instead of listing many.
    ask.header.nlmsg_flags = NLM_F_REQUEST;
    ask.request.sdiag_family = static_cast<__u8>(from.ss_family);
    ask.request.sdiag_protocol = IPPROTO_TCP;
    ask.request.idiag_states = ~0u;
    Put(from, ask.request.id.idiag_sport, ask.request.id.idiag_src);
    Put(to, ask.request.id.idiag_dport, ask.request.id.idiag_dst);
    // The socket's cookie is not known here; this value tells the kernel not to compare it.
    ask.request.id.idiag_cookie[0] = ask.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    std::optional<uid_t> owner;
    if (::send(netlink, &ask, sizeof ask, 0) == static_cast<ssize_t>(sizeof ask)) {
        alignas(nlmsghdr) char answer[8192];
        const ssize_t n = ::recv(netlink, answer, sizeof answer, 0);
        // One socket was asked for: the answer is its record, or an error.
        const auto* h = reinterpret_cast<const nlmsghdr*>(answer);
        // An error answer has another message type and leaves owner empty. The length is checked
        // before the record's uid is read.
        if (n > 0 && NLMSG_OK(h, static_cast<std::size_t>(n)) &&
            h->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
            h->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg)))
            owner = static_cast<const inet_diag_msg*>(NLMSG_DATA(h))->idiag_uid;
    }
    ::close(netlink);
    return owner;
}

}  // namespace

std::optional<uid_t> PeerUser(int connectedSocket) {
    sockaddr_storage local{}, peer{};
    socklen_t size = sizeof local;
    if (::getsockname(connectedSocket, reinterpret_cast<sockaddr*>(&local), &size) != 0)
        return std::nullopt;
    if (local.ss_family == AF_UNIX) {
        ucred credentials{};
        socklen_t length = sizeof credentials;
        if (::getsockopt(connectedSocket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
            return std::nullopt;
        return credentials.uid;
    }
    size = sizeof peer;
    if (::getpeername(connectedSocket, reinterpret_cast<sockaddr*>(&peer), &size) != 0 ||
        !IsLoopback(peer))
        return std::nullopt;
    Unmap(local);
    Unmap(peer);
    // The request has room for one address family only, so a mixed pair cannot be asked about.
    if (local.ss_family != peer.ss_family) return std::nullopt;
    // The peer comes first because the client's socket is wanted: seen from its end, the peer
    // address is the source and ours the destination. The other order would name this process's
    // own socket.
    return OwnerOfTcpSocket(peer, local);
}

}  // namespace luma::app
