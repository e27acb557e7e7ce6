// What the tests of the chassis, UPS, trap selection and front panel
// redundancy windows share: the window opened from the status window's
// button or menu as the user opens it (the status window then closed, so
// that its own polling stays out of the record), the sets the hub
// received, and a value handed to a window as the engine posts it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "orlntest.h"
#include "windowkit.h"

namespace orlntest {

class ModuleWindowTest : public OrlnTest {
protected:
    // The status window's button or menu command `id` (a board item when
    // `board` is given: TORV's menu command with the slot and port index),
    // then the window of `cls` it opened, its status window closed.
    HWND openFrom(int id, const char* cls, WORD board = 0, WORD portIndex = 0) {
        HWND status = openStatus();
        if (!status)
            return 0;
        // The board walk tells the status window each board's network.
        if (board)
            for (int i = 0; i < 6; ++i)
                advance(500);
        if (board)
            wintest::send(status, orln::kMsgTorvMenuCommand, WPARAM(id), MAKELPARAM(portIndex, board));
        else
            wintest::command(status, id);
        wintest::pumpUntilIdle();
        HWND w = wintest::findTopLevel(cls);
        DestroyWindow(status);
        wintest::pumpUntilIdle();
        advance(100);
        return w;
    }
    struct Set {
        std::string community, oid, value;
    };
    // The sets the hub received from the library, in order.
    std::vector<Set> sets() const {
        std::vector<Set> out;
        for (const Pdu& p : requests())
            if (p.type == "SetRequest")
                for (const auto& [oid, value] : p.bindings)
                    out.push_back({p.community, oid, value});
        return out;
    }
    // How many gets named an object (a dotted prefix).
    size_t reads(const std::string& prefix) const {
        size_t n = 0;
        for (const Pdu& p : requests())
            if (p.type != "SetRequest")
                for (const std::string& oid : p.oids)
                    n += oid.rfind(prefix, 0) == 0;
        return n;
    }
    // The device falls silent until `boxes` boxes have been shown (at most
    // 80 simulated seconds) and 10 seconds more, then answers again for 10
    // seconds; each request is tried once meanwhile.
    void outage(size_t boxes) {
        const testkit::NoRetries quick;
        wintest::setSocketPatience(20);
        ASSERT_NE(hub.control("silent on").find("ok"), std::string::npos);
        for (int i = 0; i < 40 && wintest::boxes().size() < boxes; ++i)
            advance(2000);
        for (int i = 0; i < 5; ++i)
            advance(2000);
        ASSERT_NE(hub.control("silent off").find("ok"), std::string::npos);
        wintest::restoreSocketPatience();
        for (int i = 0; i < 5; ++i)
            advance(2000);
    }
    // The registry's entry with the communities of `indexes` only.
    static void registerIndexes(std::initializer_list<WORD> indexes) {
        devreg::Device d;
        d.id = kDeviceId;
        d.ipv4 = kDeviceId;
        d.name = "orln-hub";
        for (WORD i : indexes)
            d.communities[i] = communityOf(i);
        ASSERT_TRUE(devreg::save(d));
    }
    // A number posted to the window as attribute `attribute`'s value.
    static void postNumber(HWND w, WPARAM attribute, uint32_t value) {
        wintest::send(w, orln::kMsgValue, attribute, LPARAM(&value));
    }
};

} // namespace orlntest
