// What the tests of the statistics family (statistics, frame sizes,
// protocols) share: the windows opened by their create functions as the
// status window calls them, the level's instance of the hub's objects, and
// the values the hub serves by MIB name.
#pragma once

#include <widgread.h>

#include <string>

#include "brk3test.h"

namespace brk3test {

using StatsCreate = HWND(FAR PASCAL*)(HWND, HINSTANCE, int, int, WORD, WORD, WORD, WORD, LPCSTR, const DWORD FAR*);

// A level as the status window opens it: slot and port index from 0.
struct Level {
    const char* name;
    WORD level;
    WORD slot;
    WORD port;
};
constexpr Level kLevels[] = {{"device", 0, 0, 0}, {"board", 1, 1, 0}, {"port", 2, 1, 2}};

class StatsFamilyTest : public Brk3Test {
protected:
    // The create function `name` with the status window's arguments (its
    // parent, x 10, y 10), the window shown as the status window shows it.
    HWND openWith(const char* name, WORD slot, WORD port, WORD zero, WORD level, const char* community = kCommunity) {
        if (!hostWindow)
            hostWindow = CreateWindow("static", "hubdesk", WS_POPUP, 0, 0, 10, 10, 0, 0, GetModuleHandle(nullptr),
                                      nullptr);
        auto create = reinterpret_cast<StatsCreate>(GetProcAddress(library, name));
        EXPECT_TRUE(create) << name;
        if (!create)
            return 0;
        const DWORD agent = kDeviceId;
        HWND w = create(hostWindow, library, 10, 10, slot, port, zero, level, community, &agent);
        if (w && IsWindow(w))
            ShowWindow(w, SW_SHOW);
        wintest::pumpUntilIdle();
        return w;
    }
    HWND open(const char* name, const Level& l) { return openWith(name, l.slot, l.port, 0, l.level); }
    // The instance of the level's objects on the hub: port index + 1.
    static std::string instanceOf(const Level& l) {
        if (l.level == 0)
            return ".0";
        if (l.level == 1)
            return "." + std::to_string(l.slot);
        return "." + std::to_string(l.slot) + "." + std::to_string(l.port + 1);
    }
    // A counter the hub serves, by name, at the level's instance.
    int64_t servedAt(const std::string& name, const Level& l) const {
        const std::string oid = k4test::oidOf(name, instanceOf(l));
        EXPECT_FALSE(oid.empty()) << name;
        return served(oid);
    }
    // The gets the hub received for `name` at the level's instance.
    size_t getsOf(const std::string& name, const Level& l) const {
        const std::string oid = k4test::oidOf(name, instanceOf(l));
        size_t n = 0;
        for (const Pdu& p : requests())
            for (const std::string& o : p.oids)
                n += p.type == "GetRequest" && p.community == kCommunity && o == oid;
        return n;
    }
    // The pie's slices: their values, or their colours.
    static std::vector<DWORD> slices(HWND pie, bool colours = false) {
        widglib::ShownPie shown;
        EXPECT_TRUE(widglib::shownPie(pie, shown));
        std::vector<DWORD> out;
        for (const widglib::ShownSlice& s : shown.slices)
            out.push_back(colours ? s.colour : s.value);
        return out;
    }
    // A value message as the engine posts it (attribute id, a number).
    static void sendValue(HWND w, WPARAM attr, uint32_t value) { wintest::send(w, 2027, attr, LPARAM(&value)); }
};

} // namespace brk3test
