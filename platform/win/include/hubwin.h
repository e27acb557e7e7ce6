// What this window layer offers beyond the classic API: waiting on the
// network engines' sockets from the message loop, and the switches that
// tests use (allocation failures, the message box recorder).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "wintypes.h"

namespace hubwin {

// ---- File descriptors waited on by the message loop ---------------------
// The loop polls every watched descriptor whenever it looks for work
// (GetMessage, PeekMessage, WaitMessage) and calls the callback with the
// events that came (POLLIN, POLLERR, ...). The callback typically reads a
// datagram and posts a message. Callbacks may watch and unwatch.
using FdCallback = std::function<void(int fd, short revents)>;

// Answers an id above 0, or 0 for a negative descriptor or no callback.
int watchFd(int fd, short events, FdCallback callback);
bool unwatchFd(int id);
// How many answers the owner of a watch still waits for (datagrams in
// flight); the test harness pumps until every watch has 0.
void setFdAwaiting(int id, int outstanding);
int fdsAwaiting();

// ---- Memory ------------------------------------------------------------
// Makes the nth allocation from now fail (1 = the next one), counting
// GlobalAlloc, LocalAlloc, growing re-allocations and loaded resources;
// 0 turns it off. With every = true, that one and all later ones fail.
void failNthAllocation(int nth, bool every = false);
// Allocations made since the process started (to find n for the above).
long allocationCount();
// Live global and local blocks (leak checks in tests).
size_t liveGlobalBlocks();
size_t liveLocalBlocks();

// ---- Message boxes -----------------------------------------------------
struct RecordedBox {
    HWND owner = 0;
    std::string text;
    std::string caption;
    bool hasCaption = false;  // false for a null caption
    UINT style = 0;
    int answer = 0;
};
// With recording on, MessageBox draws nothing: it records the box and
// answers the next scripted answer, else what the answerer gives, else the
// box's default button (IDOK for an OK or OK/Cancel box).
void recordMessageBoxes(bool on);
bool recordingMessageBoxes();
// True only when boxes are recorded because a test asked for it; a program
// that asked nothing shows its boxes on a display when it has one.
bool recordingRequested();
const std::vector<RecordedBox>& recordedBoxes();
void clearRecordedBoxes();
void scriptMessageBoxAnswer(int answer);
// Called for a box that has no scripted answer; may pump messages (the
// box is modal, so messages go on while it is up). 0 from it means
// "the default button".
void setMessageBoxAnswerer(std::function<int(const RecordedBox&)> answerer);
int messageBeeps();

// ---- Loop state ---------------------------------------------------------
// True once WM_QUIT has been posted and not yet taken by the outermost loop.
bool quitPending();
// Forgets a pending quit (tests that end one program run and start another).
void clearQuit();
// When the loop would wait with nothing that could ever wake it (a manual
// clock, no timer due, no descriptor), it calls this; answer true when you
// did something that may have produced work. Without it such a wait
// aborts the process with a message, rather than hang a test forever.
void setStarvedHandler(std::function<bool()> handler);
// Under a manual clock, how long (real time) a loop with nothing else to do
// waits for an awaited datagram before it counts as starved: 5000 ms unless
// set. With no datagram awaited it does not wait at all.
void setAwaitPatience(int ms);
// Tests whose peers are simulated in other processes: a call that returns
// once every peer has answered (or dropped) what it was sent, such as a
// round trip to each. Before a wait on an awaited answer gives up, the loop
// calls it and reads what came, so that a peer slowed by a busy machine is
// never taken for one that does not answer. Empty: no peers to ask.
void setPeerBarrier(std::function<void()> barrier);
// Calls the barrier, when there is one and an answer is awaited, and runs
// the callbacks of the descriptors then ready; answers whether any was.
bool settlePeers();

}  // namespace hubwin

namespace hubwin {
// Waits up to timeoutMs (real time) for a watched descriptor and runs the
// callbacks of those ready; answers whether any was.
bool pumpDescriptors(int timeoutMs);
}  // namespace hubwin

namespace hubwin {
// Draws the parent's background (its WM_ERASEBKGND, else its class brush)
// under a child that has none of its own (a transparent label), so the
// child's new text is not drawn over its old one. Only where the child's
// DC (its paint DC) lets it draw.
void paintParentBackground(HWND child, HDC childDc);
}  // namespace hubwin

namespace hubwin {
// The text clipboard the edit fields cut, copy and paste through. Under
// the presenter it is the display's CLIPBOARD selection, so text comes
// from and goes to other X programs; otherwise it is kept in the process.
void setClipboardText(const std::string& text);
std::string clipboardText();
}  // namespace hubwin

namespace hubwin {
// What GetWinFlags answers (a test switch: 0 is real mode).
void setWinFlags(DWORD flags);
}  // namespace hubwin

namespace hubwin {
// The width in pixels that a font's dialog units (list box tab stops) are
// quarters of: the letters' average width, or the Windows face's own for
// a face that stands in for one of Windows' bitmap faces.
int dialogBaseWidth(HFONT font);
}  // namespace hubwin

namespace hubwin {
// A text that its control cannot show whole: a static's text or a
// button's caption wider (or, wrapped, taller) than the room the control
// draws it in, or a list box line wider than the list's rows when the
// list cannot scroll sideways. Sizes in pixels.
struct OverflowingText {
    HWND control = 0;
    std::string className;  // "static", "button" or "listbox"
    std::string text;
    int width = 0, height = 0;          // what the text needs
    int roomWidth = 0, roomHeight = 0;  // what the control gives it
};
// Every such text of the visible window and its visible descendants, in
// window order: the standard classes' and those of any class whose library
// told how it lays out its text.
std::vector<OverflowingText> overflowingTexts(HWND window);
using TextOverflowMeasure = void (*)(HWND control, std::vector<OverflowingText>& out);
void setTextOverflowMeasure(const char* className, TextOverflowMeasure measure);
}  // namespace hubwin
