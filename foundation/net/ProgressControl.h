// What the web retrieval engine needs of a progress bar; the library's progress control
// implements it, tests fake it.
#pragma once

class IProgressControl {
public:
    virtual ~IProgressControl() = default;
    // The bar's minimum becomes the smaller, its maximum the larger of the two values.
    virtual void SetRange(int a, int b) = 0;
    // Answers the previous position.
    virtual int SetPos(int pos) = 0;
};
