/*
 * Keeps the list as heap-allocated nodes linked both ways, where a POSITION is simply the node's
 * own address. Removing a node therefore invalidates each kept copy of its POSITION, while the
 * positions of other nodes stay good.
 */
#include "afx.h"

namespace hubmfc {

struct CObList::Node {
    CObject* object;
    Node* next;
    Node* prev;
};


CObList::CObList(int) {}

CObList::~CObList() { RemoveAll(); }

POSITION CObList::GetHeadPosition() const { return reinterpret_cast<POSITION>(head_); }

CObject* CObList::GetNext(POSITION& pos) const {
    Node* node = reinterpret_cast<Node*>(pos);
    if (!node)
        return nullptr;
    // pos moves on before the object is returned, so a caller that kept the old position may
    // remove it and continue from pos.
    pos = reinterpret_cast<POSITION>(node->next);
    return node->object;
}

POSITION CObList::AddTail(CObject* object) {
    Node* node = new Node{object, nullptr, tail_};
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
    return reinterpret_cast<POSITION>(node);
}

void CObList::RemoveAt(POSITION pos) {
    Node* node = reinterpret_cast<Node*>(pos);
    if (!node)
        return;
    (node->prev ? node->prev->next : head_) = node->next;
    (node->next ? node->next->prev : tail_) = node->prev;
    delete node;
    --count_;
}

void CObList::RemoveAll() {
    while (head_)
        RemoveAt(reinterpret_cast<POSITION>(head_));
}

}  // namespace hubmfc
