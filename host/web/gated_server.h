// The HTTP server under the sheet server: cpp-httplib's routing and request
// handling, with the connections themselves held differently from the
// library's own way, where a worker keeps a connection (and waits on it)
// from its first byte to its last:
//  * until a request has begun with the token, and between the requests of a
//    kept-alive connection, the ConnectionGate holds it, not a worker;
//  * a worker takes one request at a time, with short read time-outs;
//  * answers go out at once (TCP_NODELAY): the browser's kept-alive
//    connection would otherwise wait on the acknowledgement of each answer's
//    first part before its last part is sent.
#pragma once

#include <httplib.h>

#include <mutex>
#include <string>

#include "host/web/connection_gate.h"

namespace luma::host::web {

class GatedServer : public httplib::Server {
  public:
    explicit GatedServer(std::string token, ConnectionGateLimits limits = {});
    ~GatedServer() override;
    GatedServer(const GatedServer&) = delete;
    GatedServer& operator=(const GatedServer&) = delete;

    // Before listening.
    void Open();
    // Closes every connection and ends the listening. Safe to call twice.
    void Close();

    // From a request handler: the connection is closed after this answer
    // (a body that was refused lies unread in it).
    static void CloseAfterReply();

  private:
    class Workers;
    bool process_and_close_socket(socket_t sock) override;
    void Admit(int socket, std::string read, int answered);
    void Serve(int socket, std::string read, int answered);
    void SetWorkers(httplib::TaskQueue* workers);

    ConnectionGate gate_;
    std::mutex workersMutex_;
    httplib::TaskQueue* workers_ = nullptr;  // while the library's listening runs
};

}  // namespace luma::host::web
