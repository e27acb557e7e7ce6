// Test pieces of the request engines: an agent on the agent framework,
// served from the message loop on a loopback port, whose objects the tests
// set; a window that records what it is sent; and (from testkit.h) the
// environment that points the engines at the default MIB database and the
// agent's port.
#pragma once

// The agent framework first: the window layer's memory flags are macros.
#include <agentcore/agent.h>

#include <arpa/inet.h>
#include <hubwin.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <windows.h>
#include <wintest.h>

#include <cstdlib>
#include <initializer_list>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "snmpcore.h"
#include "testkit.h"

namespace enginetest {

using namespace agentcore;

// A column of a table: one value per instance, get and get-next in
// instance order.
class Column : public MANAGEDOBJECT {
public:
    explicit Column(const char* oid)
        : MANAGEDOBJECT(CFOID(oid), MO_READWRITE, nullptr), length_(CFOID(oid).LENGTH()) {}
    std::map<std::vector<uint32_t>, CFTV> rows;

    int16_t GET_INSTANCE(CFOID& name, int16_t kind) override {
        std::vector<uint32_t> inst(name.ARCS() + length_, name.ARCS() + name.LENGTH());
        if (kind == 3) {
            auto it = rows.upper_bound(inst);
            if (it == rows.end())
                return rc::NO_SUCH_NAME;
            name.DEL_IDS(static_cast<int16_t>(inst.size()));
            name.ADD_IDS(static_cast<int16_t>(it->first.size()), it->first.data());
            return 1;
        }
        return rows.count(inst) ? 1 : rc::NO_SUCH_NAME;
    }
    int16_t MO_GET(CFTV& value) override {
        auto it = rows.find(instanceOf());
        if (it == rows.end())
            return rc::NO_SUCH_NAME;
        value = it->second;
        return 1;
    }
    int16_t MO_SET(const CFTV& value) override {
        rows[instanceOf()] = value;
        return 1;
    }

private:
    std::vector<uint32_t> instanceOf() const {
        return std::vector<uint32_t>(name_->ARCS() + length_, name_->ARCS() + name_->LENGTH());
    }
    int16_t length_;
};

// The agent: answers from the message loop while `answering`.
class Agent {
public:
    Agent() : socket_(0, CFIPADDRESS("127.0.0.1")) {
        AGENTCORE_SETTINGS s;
        s.readCommunity = "public";
        s.writeCommunity = "private";
        CONFIGURE(s);
        static const bool groupMade = MORESOURCE::INITIALIZE() >= 0;
        (void)groupMade;
        agent_ = std::make_unique<SNMPAGENT>(&socket_, nullptr, nullptr);
        watch_ = hubwin::watchFd(socket_.WAIT_HANDLE(), POLLIN, [this](int, short) {
            if (answering)
                agent_->HANDLE_ONCE(0);
        });
    }
    ~Agent() {
        hubwin::unwatchFd(watch_);
        agent_.reset();
    }
    uint16_t port() const { return socket_.LOCAL_PORT(); }
    // Throws away what has arrived (a silent agent's datagrams).
    void drain() {
        AUTHINFO auth;
        CFBUFFER buffer(4096);
        while (socket_.SOCKET_LISTEN(auth, buffer, 0) == 1)
            ;
    }
    bool answering = true;

private:
    UDPSOCKET socket_;
    std::unique_ptr<SNMPAGENT> agent_;
    int watch_ = 0;
};

// A window that records every message in its range.
struct Received {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<uint8_t> block; // a copy of what lParam pointed to, when asked for
};

class Recorder {
public:
    Recorder();
    ~Recorder();
    HWND hwnd() const { return hwnd_; }
    std::vector<Received> messages;
    // Value messages: their lParam points to a record whose form each
    // attribute id gives: 'n' a number, 's' counted bytes, 'o' an
    // identifier, 'd' a double, or a fixed size in bytes (DORIC blocks).
    UINT valueMessage = 0;
    std::map<WPARAM, char> kinds;
    std::map<UINT, size_t> fixedBlocks;
    std::function<void(const Received&)> onMessage;
    static Recorder* of(HWND hwnd);

private:
    HWND hwnd_ = 0;
};

inline std::map<HWND, Recorder*>& recorders() {
    static std::map<HWND, Recorder*> m;
    return m;
}

inline LRESULT CALLBACK recorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Recorder* r = Recorder::of(hwnd);
    if (r && msg >= 1000 && msg < 0x7000) {
        Received m{msg, wParam, lParam, {}};
        const uint8_t* p = reinterpret_cast<const uint8_t*>(lParam);
        if (msg == r->valueMessage && p) {
            size_t n = 0;
            switch (r->kinds.count(wParam) ? r->kinds[wParam] : 'n') {
            case 's': {
                uint16_t c;
                std::memcpy(&c, p, 2);
                n = 2u + c;
                break;
            }
            case 'o': {
                uint32_t c;
                std::memcpy(&c, p, 4);
                n = 4u + 4u * c;
                break;
            }
            case 'd':
                n = 8;
                break;
            default:
                n = 4;
            }
            m.block.assign(p, p + n);
        }
        if (auto it = r->fixedBlocks.find(msg); it != r->fixedBlocks.end() && p)
            m.block.assign(p, p + it->second);
        r->messages.push_back(m);
        if (r->onMessage)
            r->onMessage(m);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

inline Recorder::Recorder() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = recorderProc;
        wc.lpszClassName = "EngineTestRecorder";
        registered = RegisterClass(&wc) != 0;
    }
    hwnd_ = CreateWindow("EngineTestRecorder", "", 0, 0, 0, 10, 10, 0, 0, 0, nullptr);
    recorders()[hwnd_] = this;
}

inline Recorder::~Recorder() {
    recorders().erase(hwnd_);
    if (IsWindow(hwnd_))
        DestroyWindow(hwnd_);
}

inline Recorder* Recorder::of(HWND hwnd) {
    auto it = recorders().find(hwnd);
    return it == recorders().end() ? nullptr : it->second;
}

// The engines' environment and a free port, as every folder's tests get
// them.
using testkit::freePort;
using testkit::NoRetries;
using testkit::useTestEnvironment;

inline uint32_t loopback() { return 0x0100007F; } // 127.0.0.1 as stored

// The number in a value record.
inline uint32_t number(const Received& m) {
    uint32_t v = 0;
    std::memcpy(&v, m.block.data(), 4);
    return v;
}

inline std::string bytesText(const Received& m) {
    uint16_t c = 0;
    std::memcpy(&c, m.block.data(), 2);
    return std::string(reinterpret_cast<const char*>(m.block.data()) + 2, c);
}

inline double real(const Received& m) {
    double v = 0;
    std::memcpy(&v, m.block.data(), 8);
    return v;
}

} // namespace enginetest
