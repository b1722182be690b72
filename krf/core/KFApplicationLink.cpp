/*
 * Keeps the installed application link in one static pointer that the setter swaps and the getters
 * read, null when unset.
 */
#include "core/KFApplicationLink.h"

namespace {

IKFApplicationLink* gLink = nullptr;

} // namespace

IKFApplicationLink* KFSetApplicationLink(IKFApplicationLink* link)
{
    IKFApplicationLink* before = gLink;
    gLink = link;
    return before;
}

IKFApplicationLink* KFGetApplicationLink() { return gLink; }

TKFOwner* KFGetApplicationOwner() { return gLink ? gLink->GetApplicationOwner() : nullptr; }
