#pragma once
// What a menu row does when it is activated and deactivated.
class qzIManagerBrowser;
struct _qzPageSet;

class qzIToggleGrpButtonClickAction
{
public:
    virtual ~qzIToggleGrpButtonClickAction() {}
    // Puts the row's pages into the browser, building them when it has none.
    virtual bool onToggledOn(qzIManagerBrowser* browser) = 0;
    // The menu has already taken the pages out of the browser; pageIndex is the page that was shown.
    virtual bool onToggledOff(qzIManagerBrowser* browser, _qzPageSet* pages, int pageIndex) = 0;
};
