// A private X server for tests and benchmarks of the presenter.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "windows.h"
#include "winsnapshot.h"

extern char** environ;

namespace wintest {

// An X server of our own: -displayfd picks a free display number, so
// parallel tests never meet.
class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", "640x480x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // Xvfb writes the display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (pid_ && poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = 0;
    std::string name_;
};

// The screen of the display, cut to the window, compared with the window's
// own picture; both are saved beside `stem` ("<folder>/<name>", then
// ".png" and "-screen.png"). `display` is "DISPLAY=:n " for the commands.
inline hubwin::PngComparison screenAgainstPicture(HWND w, const std::string& display, const std::string& stem) {
    hubwin::PngComparison none;
    if (!hubwin::saveWindowPng(w, stem + ".png")) return none;
    RECT r;
    GetWindowRect(w, &r);
    std::string crop = std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
                       std::to_string(r.left) + "+" + std::to_string(r.top);
    std::string grab = display + "xwd -root -silent | convert xwd:- -crop " + crop + " +repage " + stem + "-screen.png";
    if (std::system(grab.c_str()) != 0) return none;
    return hubwin::comparePng(stem + "-screen.png", stem + ".png", 8, 0.0);
}

}  // namespace wintest
