// A counted image and a listener of its two change channels, for whatever listens to an
// image (a converted image to its source, the image part to what it shows).
#pragma once

#include "KRChangeNotification.h"
#include "KRCountedPtrHelper.h"
#include "sharedimplementation/ImageInterfaces.h"

class TKRImageLink {
public:
    explicit TKRImageLink(IChangeListener* listener = nullptr) : fListener(listener) {}
    // Detaches and lets the image go.
    ~TKRImageLink();
    TKRImageLink(const TKRImageLink&) = delete;
    TKRImageLink& operator=(const TKRImageLink&) = delete;

    // The listener on, respectively off, the image's content and attribute channels;
    // nothing without an image.
    void Attach();
    void Detach();
    // Detaches, takes the image (counted; null empties the link) and attaches again.
    void Set(IKRImage* image);
    IKRImage* Get() const { return fSubject.Get(); }
    IChangeListener* GetListener() const { return fListener; }
    void SetListener(IChangeListener* listener) { fListener = listener; }

private:
    TKRCountedPtr<IKRImage> fSubject;
    IChangeListener* fListener;
};
