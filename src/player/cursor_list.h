// CursorList: the doubly linked list with a cursor shared by the command list, the check list, the
// compartment list and the compartments' own lists. An owning list deletes its entries when it is
// cleared; a non-owning one only its nodes.
#pragma once

#include <cstdint>

template <class T>
class CursorList {
public:
    struct Node {
        T* entry = nullptr;
        Node* next = nullptr;
        Node* prev = nullptr;
    };

    explicit CursorList(bool non_owning = false) : non_owning_(non_owning ? 1 : 0) {}
    ~CursorList() { Clear(); }
    CursorList(const CursorList&) = delete;
    CursorList& operator=(const CursorList&) = delete;

    // Unlinks every node from the head; deletes the entries unless the list is non-owning.
    void Clear() {
        while (head_) {
            Node* n = head_;
            head_ = n->next;
            if (head_) head_->prev = nullptr;
            if (!non_owning_) delete n->entry;
            delete n;
            --count_;
        }
        cursor_ = tail_ = nullptr;
    }
    // New node at the tail; the cursor moves to it.
    void Append(T* entry) {
        Node* n = new Node{entry, nullptr, tail_};
        if (n->prev) n->prev->next = n;
        else head_ = n;
        tail_ = cursor_ = n;
        ++count_;
    }
    // New node before the head; the cursor does not move. On an empty list this is Append.
    void PushFront(T* entry) {
        if (!head_) {
            Append(entry);
            return;
        }
        Node* n = new Node{entry, head_, nullptr};
        head_->prev = n;
        head_ = n;
        ++count_;
    }
    void Rewind() { cursor_ = head_; }
    T* Current() const { return cursor_ ? cursor_->entry : nullptr; }
    bool AtEnd() const { return cursor_ == nullptr; }
    // Cursor to the next node (the head when the cursor is null); that node's entry or null.
    T* Next() {
        cursor_ = cursor_ ? cursor_->next : head_;
        return Current();
    }
    // Unlinks the node at the cursor (deleting its entry unless non-owning); the cursor moves to
    // the next node.
    void RemoveCurrent() {
        Node* n = cursor_;
        if (!n) return;
        if (n->prev) n->prev->next = n->next;
        else head_ = n->next;
        if (n->next) n->next->prev = n->prev;
        else tail_ = n->prev;
        cursor_ = n->next;
        if (!non_owning_) delete n->entry;
        delete n;
        --count_;
    }
    // Unlinks the first node that holds entry (deleting the entry unless non-owning); a cursor on
    // that node moves to the next one. False when no node holds it.
    bool Remove(const T* entry) {
        Node* n = head_;
        while (n && n->entry != entry) n = n->next;
        if (!n) return false;
        Node* keep = cursor_ == n ? nullptr : cursor_;
        cursor_ = n;
        RemoveCurrent();
        if (keep) cursor_ = keep;
        return true;
    }
    // Entry of node n (0 the head), null outside the list; the cursor does not move.
    T* Nth(int n) const {
        if (n < 0) return nullptr;
        Node* node = head_;
        while (node && n-- > 0) node = node->next;
        return node ? node->entry : nullptr;
    }
    uint16_t Count() const { return count_; }
    bool NonOwning() const { return non_owning_ != 0; }
    Node* Head() const { return head_; }

private:
    Node* head_ = nullptr;
    Node* tail_ = nullptr;  // kept so that an append does not walk the list
    Node* cursor_ = nullptr;
    uint16_t count_ = 0;
    int16_t non_owning_ = 0;
};
