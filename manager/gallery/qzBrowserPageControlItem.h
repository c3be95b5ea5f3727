#pragma once
// One button of the pager: a toggle button that is also a selectable item of the pager's button row. A number
// button shows its page + 1 and is as wide as that number's digits need; selected, it is drawn in yellow.
#include "toolkit/qzBitmapToggleButton.h"
#include "toolkit/qzISelectedLayoutListItem.h"

class qzBrowserPageControlItem : public qzBitmapToggleButton, public qzISelectedLayoutListItem
{
public:
    static constexpr int Height = 14;

    qzBrowserPageControlItem(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                             const wxBitmap& bitmap, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name, const wxFont& font);

    // Shows page + 1, sized to its digits; nothing changes when that number shows already.
    void setPageNumber(int page);
    // -1 until a number is set.
    int getPageNumber() const { return m_number; }
    int getPage() const { return m_number - 1; }
    static int widthFor(int number);

    wxPoint getPosition() override { return GetPosition(); }
    wxSize getSize() override { return GetSize(); }
    bool moveTo(const wxPoint& position, HDWP batch) override;
    wxWindow* getWindow() override { return this; }
    qzITransObject* getTransObject() override { return static_cast<qzTransChild*>(this); }
    void enableItem(bool enable) override { Enable(enable); }
    void destroyItem() override { Destroy(); }

    void setSelected(bool selected) override;
    bool isSelected() override { return isToggled(); }
    void onSelectionChanged() override {}

private:
    int m_number = -1;
};
