/*
 * Runs the sets of one control-row step as a state machine moved on by the agent's answers. A step
 * is begin, then the add functions, then start; each answer given to onDone sends the next item,
 * until Done. After a refusal in a create step, onFailed first sends a withdrawal and Failed is
 * returned only once that is answered. The queue, at_ and state_ carry the step from message to
 * message, while claimHeld_ can outlive it, so that abandon knows whether a claimed row must be
 * given back.
 */
#include "ctlrow.h"

#include <cstring>

#include "rmon.h"

namespace rmon {

namespace {
// The SNMP error-status an agent gives a get of an object it does not hold.
constexpr LONG kNoSuchName = 2;
} // namespace

ProbeEnd ClassifyProbeEnd(LONG status) { return status == kNoSuchName ? ProbeEnd::Free : ProbeEnd::Unknown; }

void MakeOwnerText(char* out, size_t size) {
    // With size 0 nothing is written, not even a NUL.
    if (!size)
        return;
    char address[20] = {};
    GetManagerAddress(address, sizeof address);
    size_t n = 0;
    // Stopping at n + 1 < size keeps the last byte for the NUL: a size of 8 takes at most 7
    // characters.
    for (const char* p : {kOwnerPrefix, static_cast<const char*>(address)})
        for (; *p && n + 1 < size; ++p)
            out[n++] = *p;
    out[n] = 0;
}

void RowSetSequence::begin(CommClass cls, HWND receiver, const char* statusObject, uint32_t index, uint16_t done,
                           uint16_t failed, bool create) {
    // A claim carries over only to another create step on the same class and index, as when the
    // fill step follows the claim step.
    if (!create || cls != cls_ || index != index_)
        claimHeld_ = false;
    cls_ = cls;
    receiver_ = receiver;
    // Only the pointer is kept, so the name must outlive the sequence. begin must also come before
    // the add functions, because it empties the queue.
    statusObject_ = statusObject;
    index_ = index;
    done_ = done;
    failed_ = failed;
    create_ = create;
    items_.clear();
    at_ = 0;
    state_ = State::Idle;
    failure_ = 0;
}

void RowSetSequence::addNumber(const char* object, uint32_t value) { items_.push_back({object, 0, value, {}, {}}); }

void RowSetSequence::addText(const char* object, const char* text) {
    items_.push_back({object, 1, 0, text ? text : "", {}});
}

void RowSetSequence::addOid(const char* object, const uint32_t* arcs, uint16_t count) {
    items_.push_back({object, 2, 0, {}, std::vector<uint32_t>(arcs, arcs + count)});
}

bool RowSetSequence::issue(const Item& item) {
    const uint32_t instance = index_;
    uint16_t length = 1;
    // A number travels in the value argument itself with length 1; text and identifiers pass a
    // pointer into the item, with their count of characters or arcs.
    uintptr_t value = item.number;
    if (item.kind == 1) {
        length = static_cast<uint16_t>(item.text.size());
        value = reinterpret_cast<uintptr_t>(item.text.data());
    } else if (item.kind == 2) {
        length = static_cast<uint16_t>(item.arcs.size());
        value = reinterpret_cast<uintptr_t>(item.arcs.data());
    }
    return SET(cls_, receiver_, item.object.c_str(), length, value, 1, &instance, done_, failed_) != 0;
}

bool RowSetSequence::isStatus(size_t at, uint16_t value) const {
    if (at >= items_.size())
        return false;
    const Item& item = items_[at];
    return item.object == statusObject_ && item.kind == 0 && item.number == value;
}

void RowSetSequence::abandon() {
    const bool sending = state_ == State::Sending;
    // A createRequest still unanswered may yet be taken: withdraw after it.
    const bool claiming = sending && create_ && isStatus(at_, kStatusCreateRequest);
    // The row's last word is already on its way.
    const bool ending = sending && (isStatus(at_, kStatusValid) || isStatus(at_, kStatusInvalid));
    // In Withdrawing the invalid set is already out, so no second one is sent.
    if ((claimHeld_ || claiming) && !ending && state_ != State::Withdrawing) {
        const uint32_t instance = index_;
        SET(cls_, 0, statusObject_, 1, kStatusInvalid, 1, &instance, 0, 0);
    }
    claimHeld_ = false;
    items_.clear();
    at_ = 0;
    state_ = State::Idle;
}

RowSetSequence::Outcome RowSetSequence::start() {
    at_ = 0;
    state_ = State::Sending;
    return next();
}

RowSetSequence::Outcome RowSetSequence::next() {
    // An empty queue is Done straight from start, with no message to follow.
    if (at_ >= items_.size()) {
        state_ = State::Idle;
        return Outcome::Done;
    }
    if (!issue(items_[at_]))
        return fail(POLLKIT_UNKNOWN_NAME); // nothing went out for it
    return Outcome::Pending;
}

RowSetSequence::Outcome RowSetSequence::fail(LONG status) {
    failure_ = status;
    // A refused createRequest leaves no row to withdraw.
    const bool claim = isStatus(at_, kStatusCreateRequest);
    // Refused at the second item of createRequest, type, valid, the row exists and invalid is
    // sent; failure_ keeps the first refusal's status. If the withdrawal cannot be issued, Failed
    // is returned at once.
    if (create_ && !claim) {
        state_ = State::Withdrawing;
        Item withdraw{statusObject_, 0, kStatusInvalid, {}, {}};
        if (issue(withdraw))
            return Outcome::Pending;
    }
    state_ = State::Idle;
    return Outcome::Failed;
}

RowSetSequence::Outcome RowSetSequence::onDone() {
    if (state_ == State::Withdrawing) {
        state_ = State::Idle;
        claimHeld_ = false;
        return Outcome::Failed;
    }
    if (state_ != State::Sending)
        return Outcome::Pending; // an answer of a step that is over
    // Looks at the item just answered, so it has to come before at_ moves on.
    if (isStatus(at_, kStatusCreateRequest))
        claimHeld_ = true;
    else if (isStatus(at_, kStatusValid) || isStatus(at_, kStatusInvalid))
        claimHeld_ = false;
    ++at_;
    return next();
}

RowSetSequence::Outcome RowSetSequence::onFailed(LONG status) {
    if (state_ == State::Withdrawing) {
        state_ = State::Idle;
        claimHeld_ = false; // it was tried; the agent ages out what it kept
        return Outcome::Failed;
    }
    if (state_ != State::Sending)
        return Outcome::Pending;
    return fail(status);
}

} // namespace rmon
