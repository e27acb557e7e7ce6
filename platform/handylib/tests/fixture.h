// A test session with its own windows directory (so WIN.INI settings are
// the test's), a manual clock, recorded boxes, and one window class.
#pragma once

#include <gtest/gtest.h>
#include <tempdir.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "handylib.h"
#include "wintest.h"

namespace handytest {

class HandyTest : public ::testing::Test {
protected:
    HandyTest() {
        dir_ = tmp_.str();
        // The variable must be set before the reload, which is what makes the library pick up this
        // test's directory. The members, temporary folder included, are already built when this
        // body runs.
        setenv("HUBDESK_WINDIR", dir_.c_str(), 1);
        handylib::reloadSettings();
    }
    ~HandyTest() override {
        // Shutdown comes first, while the session and the folder still exist; members are
        // destroyed after this body. The last reload keeps this test's settings from reaching the
        // next one.
        handylib::shutdown();
        unsetenv("HUBDESK_WINDIR");
        handylib::reloadSettings();
    }

    const std::string& dir() const { return dir_; }
    void setting(const char* key, const char* value, const char* section = "HandyLib") {
        WriteProfileString(section, key, value);
        // Without the reload the library would go on using the settings it read earlier.
        handylib::reloadSettings();
    }
    void writeFile(const std::string& relative, const std::string& text) {
        std::filesystem::path p = std::filesystem::path(dir_) / relative;
        // Lets a test name a file in a folder not yet there, such as "help/orln.txt".
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    // A top-level window of a class with `extra` window bytes.
    static std::string testClass(int extra) {
        std::string name = "HandyTestWindow" + std::to_string(extra);
        WNDCLASS probe;
        // The class is registered on first use and found again afterwards. The byte count is part
        // of the name, so windows with different sizes get different classes.
        if (!GetClassInfo(0, name.c_str(), &probe)) {
            WNDCLASS wc{};
            wc.style = CS_GLOBALCLASS;
            wc.lpfnWndProc = DefWindowProc;
            wc.cbWndExtra = extra;
            wc.lpszClassName = name.c_str();
            RegisterClass(&wc);
        }
        return name;
    }
    HWND window(int extra = 16, DWORD style = WS_OVERLAPPEDWINDOW) {
        return CreateWindow(testClass(extra).c_str(), "test", style, 10, 10, 300, 200, 0, 0, 0,
                            nullptr);
    }
    HWND child(HWND parent, int id, int x = 0, int y = 0, int w = 60, int h = 20) {
        return CreateWindow(testClass(0).c_str(), "", WS_CHILD, x, y, w, h, parent,
                            static_cast<HMENU>(id), 0, nullptr);
    }

    wintest::Session session;

private:
    testkit::TempDir tmp_{"handylib"};
    std::string dir_;
};

}  // namespace handytest
