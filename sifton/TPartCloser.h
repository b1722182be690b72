// Closes a loaded part tree however its handling ends: a window as windows close, any
// other part as a part. The extractor closes every tree it loaded with it.
#pragma once

class TKFLeafPart;

class TPartCloser {
public:
    explicit TPartCloser(TKFLeafPart* part) : fPart(part) {}
    ~TPartCloser() { Close(); }
    TPartCloser(const TPartCloser&) = delete;
    TPartCloser& operator=(const TPartCloser&) = delete;

    // Closes the tree now (once); what the closing raises is dropped, the tree is
    // released all the same.
    void Close();

private:
    TKFLeafPart* fPart;
};
