// An object base and a list of object pointers, shaped like the class
// library's own, with only what the agent framework uses of them.
#pragma once

#include <cstddef>

namespace hubmfc {

class CObject {
public:
    virtual ~CObject() = default;
};

// An opaque place in a list; null is "no place".
struct PositionTag;
using POSITION = PositionTag*;

// A doubly linked list of object pointers. The list does not own the
// objects: whoever removes one deletes it.
class CObList {
public:
    explicit CObList(int nBlockSize = 10);
    ~CObList();
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;

    POSITION GetHeadPosition() const;
    // The object at pos; pos moves to the next place (null after the last).
    CObject* GetNext(POSITION& pos) const;
    POSITION AddTail(CObject* object);
    void RemoveAt(POSITION pos);
    void RemoveAll();
    int GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

private:
    struct Node;
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
};

}  // namespace hubmfc
