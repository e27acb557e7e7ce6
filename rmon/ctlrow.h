// The life of an RMON control row as every window that owns one drives it
// through the row's EntryStatus column: the lowest free index from a walk
// of the table, the probe that says whether the agent holds a row there,
// and the sets of one step (create, modify, delete) issued one after the
// other, each waiting for the agent's answer to the one before.
#pragma once

#include <pollkit.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "windows.h"

namespace rmon {

// EntryStatus values, as the agent takes them.
constexpr uint16_t kStatusValid = 1;
constexpr uint16_t kStatusCreateRequest = 2;
constexpr uint16_t kStatusUnderCreation = 3;
constexpr uint16_t kStatusInvalid = 4;

// The free-index candidate: restarted at each walk of the table, moved up
// by each row whose index equals it. A get-next walk delivers rows in
// ascending order, so it ends at the lowest index no row holds; every row
// counts, also those of interfaces the window does not list.
class FreeIndex {
public:
    void restart() { candidate_ = 1; }
    void row(uint32_t index) {
        if (index == candidate_ && candidate_ < UINT16_MAX)
            ++candidate_;
    }
    uint16_t candidate() const { return candidate_; }

private:
    uint16_t candidate_ = 1;
};

// How the probe at the candidate ended. Only the agent's word that it has
// no such object frees the index: no answer at all (a wrong community in
// SNMP v1 usually gets none) or a reply we cannot use says nothing about
// the row, and creating there could take over another manager's row.
enum class ProbeEnd { Free, Unknown };
ProbeEnd ClassifyProbeEnd(LONG status);

// The owner text of the rows the console creates: the owner prefix and
// the management station's address, cut to `size` with its NUL.
void MakeOwnerText(char* out, size_t size);

// The sets of one step of a control row, issued in order; each goes out
// only when the agent accepted the one before, so a refused parameter
// never leaves a live row with the agent's defaults. A refused set on
// create withdraws the row (status `invalid`); on modify the row stays as
// the agent left it (underCreation) and the failure is reported.
class RowSetSequence {
public:
    enum class Outcome { Pending, Done, Failed };

    // `statusObject` is the table's EntryStatus column; `done` and `failed`
    // are the receiver's messages for each set's answer.
    void begin(CommClass cls, HWND receiver, const char* statusObject, uint32_t index, uint16_t done,
               uint16_t failed, bool create);
    void addNumber(const char* object, uint32_t value);
    void addText(const char* object, const char* text);
    void addOid(const char* object, const uint32_t* arcs, uint16_t count);
    void addStatus(uint16_t value) { addNumber(statusObject_, value); }

    // Issues the first set; Pending while sets are outstanding.
    Outcome start();
    // The receiver's handlers of its `done` and `failed` messages. Failed
    // comes once per step, after the withdrawal of a created row was
    // answered; `failureStatus()` then tells what the agent said.
    Outcome onDone();
    Outcome onFailed(LONG status);

    // The receiver goes: a row created by this sequence and not yet made
    // valid is withdrawn (status `invalid`), its answer going to no one, so
    // that no half-made row stays claimed on the agent until it ages out.
    // A row whose `valid` set is already out is left to become valid; a
    // modified row is left as it is. Called before the receiver's comm class
    // is closed; the sequence is idle afterwards.
    void abandon();

    bool busy() const { return state_ != State::Idle; }
    LONG failureStatus() const { return failure_; }
    uint32_t index() const { return index_; }

private:
    enum class State { Idle, Sending, Withdrawing };
    struct Item {
        std::string object;
        int kind; // 0 number, 1 text, 2 identifier
        uint32_t number;
        std::string text;
        std::vector<uint32_t> arcs;
    };
    bool issue(const Item& item);
    bool isStatus(size_t at, uint16_t value) const;
    Outcome next();
    Outcome fail(LONG status);

    CommClass cls_ = 0;
    HWND receiver_ = 0;
    const char* statusObject_ = "";
    uint32_t index_ = 0;
    uint16_t done_ = 0, failed_ = 0;
    bool create_ = false;
    std::vector<Item> items_;
    size_t at_ = 0;
    State state_ = State::Idle;
    LONG failure_ = 0;
    // The agent accepted this sequence's createRequest and the row was not
    // made valid or withdrawn since; kept from one step to the next of the
    // same row (the claim before a dialog, the sets after it).
    bool claimHeld_ = false;
};

} // namespace rmon
