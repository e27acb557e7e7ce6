// The status window's test fixture: the window opened as the platform
// opens it on the simulated chassis (brk3.scenario), its cycles run on the
// manual clock, its boards read back through TORV, and the hub's PDU log
// read by template.
#pragma once

#include <torv.h>
#include <torvread.h>

#include <algorithm>
#include <string>
#include <vector>

#include "brk3test.h"
#include "handylib/tests/dialog_steps.h"
#include "status.h"

namespace brk3test {

// The boards of brk3.scenario: slot, ports, type.
struct ScenarioBoard {
    int slot;
    int ports;
    WORD type;
};
constexpr ScenarioBoard kBoards[] = {{1, 12, 20}, {2, 24, 21}, {3, 12, 49}, {4, 8, 51},
                                     {5, 4, 190}, {6, 8, 22},  {7, 2, 182}, {8, 0, 34}};
constexpr int kTokenRingSlots[] = {3, 4};

class StatusWindow : public Brk3Test {
protected:
    // Opens the window and lets its first cycle run through.
    HWND openAndSettle() {
        HWND w = openStatus();
        settle();
        return w;
    }
    // One poll period, and the cycle it starts.
    void cycle() { advance(kPollMs); }
    void settle() { advance(100); }
    static torv::ShownBoard boardOf(HWND w, int slot) {
        torv::ShownBoard b;
        torv::shownBoard(GetDlgItem(w, slot - 1), b);
        return b;
    }
    // The requests whose first object is `first` (a tail under the
    // enterprise) with `bindings` objects: one template's requests.
    std::vector<Pdu> polls(const std::string& first, size_t bindings, const std::string& type = "GetRequest") const {
        std::vector<Pdu> out;
        for (Pdu& p : requests())
            if (p.type == type && !p.oids.empty() && p.oids[0] == tail(first) && p.bindings.size() == bindings)
                out.push_back(std::move(p));
        return out;
    }
    // The value of the one binding of each set, by identifier.
    std::vector<std::pair<std::string, std::string>> setBindings() const {
        std::vector<std::pair<std::string, std::string>> out;
        for (const Pdu& p : sets())
            for (const auto& b : p.bindings)
                out.push_back(b);
        return out;
    }
    // A board item as the board control sends it: port index from 0.
    void boardItem(HWND w, WORD item, WORD slot, WORD port = 0) {
        wintest::send(w, TORVM_MENUCOMMAND, item, MAKELPARAM(port, slot));
        wintest::pumpUntilIdle();
        advance(100);
    }
    // A "Whole TORV" menu command.
    void menu(HWND w, WORD command) {
        wintest::menuCommand(w, command);
        advance(100);
    }
    // A port's number as the hub serves it (tail with board and port).
    int64_t portValue(const std::string& column, int slot, int port) const {
        return served(tail(column + "." + std::to_string(slot) + "." + std::to_string(port)));
    }
    // The number of a binding as the hub's record writes it ("INTEGER:2").
    static int64_t numberOf(const std::string& value) {
        const size_t colon = value.find(':');
        return std::strtoll(value.c_str() + (colon == std::string::npos ? 0 : colon + 1), nullptr, 10);
    }
    static std::string at(int slot, int port) { return "." + std::to_string(slot) + "." + std::to_string(port); }

    static constexpr uint32_t kPollMs = 5000;
};

} // namespace brk3test
