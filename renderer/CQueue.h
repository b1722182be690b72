// The renderer's intrusive list link: an element of a circular doubly linked list. A
// list head is a CQueue of its own whose links point to itself while the list is
// empty. Elements are appended before the head or put in front right after it.
#pragma once

class CQueue {
public:
    CQueue() : next(this), previous(this) {}
    // Unlinking stays with the owner of the list: an element destroyed while linked
    // would leave its neighbours pointing at freed memory.
    virtual ~CQueue() {}
    CQueue(const CQueue&) = delete;
    CQueue& operator=(const CQueue&) = delete;

    bool IsEmpty() const { return next == this; }
    // The first and last elements of a list whose head this is (the head itself when
    // the list is empty).
    CQueue* First() const { return next; }
    CQueue* Last() const { return previous; }

    // Puts element at the end of the list whose head this is.
    void Append(CQueue* element) { element->LinkBetween(previous, this); }
    // Puts element at the front of the list whose head this is.
    void PutInFront(CQueue* element) { element->LinkBetween(this, next); }
    // Joins the neighbours; the element then links to itself, so a second unlink
    // changes nothing.
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        next = previous = this;
    }

    CQueue* next;
    CQueue* previous;

private:
    void LinkBetween(CQueue* before, CQueue* after)
    {
        previous = before;
        next = after;
        before->next = this;
        after->previous = this;
    }
};
