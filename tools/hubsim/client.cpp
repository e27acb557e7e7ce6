/*
 * Sends one SNMP get or get-next over loopback UDP and has the simulator answer it within the same
 * call. The two public requests differ only in a flag to ask, which encodes and sends the message,
 * gives the simulator one pass and decodes the reply. The constructor opens the socket without
 * reporting failure; ask then returns false. Name and value are read from the reply once its error
 * status is zero.
 */
#include "client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "agentcore/agent.h"

namespace hubsim {

using namespace agentcore;

LoopbackClient::LoopbackClient(Simulator& sim, const std::string& community)
    : sim_(sim), community_(community), socket_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}

LoopbackClient::~LoopbackClient() {
    if (socket_ >= 0)
        ::close(socket_);
}

bool LoopbackClient::get(CFOID& name, CFTV& value) { return ask(false, name, value); }
bool LoopbackClient::next(CFOID& name, CFTV& value) { return ask(true, name, value); }

bool LoopbackClient::ask(bool next, CFOID& name, CFTV& value) {
    errorStatus = 0;
    if (socket_ < 0)
        return false;
    ASN1SNMP_MESSAGE m;
    CFSTRING community(community_.c_str());
    if (next)
        m.CREATE_GETNEXT_REQUEST(community, CFINTEGER(id_));
    else
        m.CREATE_GET_REQUEST(community, CFINTEGER(id_));
    ++id_;
    m.ADD_VARBIND(name);
    uint8_t area[4096];
    uint16_t used = 0;
    if (m.ENCODE_TO(area, sizeof area, used) < 0)
        return false;
    sockaddr_in agent{};
    agent.sin_family = AF_INET;
    agent.sin_port = htons(sim_.port());
    agent.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::sendto(socket_, area, used, 0, reinterpret_cast<sockaddr*>(&agent), sizeof agent) < 0)
        return false;
    // The datagram is on the loopback already: one pass serves it.
    sim_.runOnce(0);
    // Does not wait: the reply must be there after that one pass. Blocking would hang, as this
    // same thread is the one that runs the simulator.
    ssize_t n = ::recv(socket_, area, sizeof area, MSG_DONTWAIT);
    if (n <= 0)
        return false;
    ASN1SNMP_MESSAGE answer;
    if (answer.DECODE_FROM(area, static_cast<uint16_t>(n)) < 0)
        return false;
    CFINTEGER status;
    answer.GET_PDU_ERROR_STATUS(status);
    errorStatus = status;
    if (errorStatus != 0)
        return false;
    answer.RESET_LIST_TO_BEGIN();
    return answer.GET_NEXT_VARBIND(name, value) >= 0;
}

}  // namespace hubsim
