#pragma once
// The manager's notice of views changed elsewhere. The library does not report the manager's own changes.
class qzIView;

class qzIManagerCallback
{
public:
    virtual ~qzIManagerCallback() {}
    // Hands one reference to the view over.
    virtual bool onViewChanged(qzIView* view, int position) = 0;
};
