// Image links.
#include "sharedimplementation/ImageLink.h"

TKRImageLink::~TKRImageLink()
{
    // Detach finds the channels through fSubject, so it has to run before the image is let go.
    Detach();
    fSubject = nullptr;
}

void TKRImageLink::Attach()
{
    if (!fSubject || !fListener)
        return;
    TKRCountedPtr<IChangeChannel> channel;
    // A channel the image fails to give is skipped without an error.
    if (fSubject->GetContentChannel(&channel) == KRNoErr && channel)
        channel->AddListener(fListener);
    if (fSubject->GetAttributeChannel(&channel) == KRNoErr && channel)
        channel->AddListener(fListener);
}

void TKRImageLink::Detach()
{
    if (!fSubject || !fListener)
        return;
    TKRCountedPtr<IChangeChannel> channel;
    if (fSubject->GetContentChannel(&channel) == KRNoErr && channel)
        channel->RemoveListener(fListener);
    if (fSubject->GetAttributeChannel(&channel) == KRNoErr && channel)
        channel->RemoveListener(fListener);
}

void TKRImageLink::Set(IKRImage* image)
{
    // The old image loses the listener first; once fSubject changes, its channels can't be reached
    // from here.
    Detach();
    fSubject = image;
    Attach();
}
