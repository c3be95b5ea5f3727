#pragma once
// A recommended widget's tile: the thumbnail with, beside it, the widget's name as a link to its page on
// the web site and its description. It shows no tags.
#include "manager/gallery/qzSingleWidgetView.h"

class qzBitmapLabelURLButton;
class qzTransPanel;

class qzRecommandWidgetView : public qzSingleWidgetView
{
public:
    static const wxSize TileSize;

    qzRecommandWidgetView(qzITransObject* parentObject, bool transparent, wxWindow* parent, wxWindowID id,
                          const wxPoint& pos, const wxSize& size, long style, const wxString& name, int features);
    ~qzRecommandWidgetView() override;

    void setView(AutoCleanComInterface<qzIView> view) override;
    // No name label: the title link stands for it.
    qzStaticText* createNameLabel() override;
    void createNameFont() override;
    void updateWidget(qzIWidget* previous) override;
    qzIPageItemView* clone(qzITransObject* parentObject, wxWindow* parent) override;

    qzBitmapLabelURLButton* getTitleLink() const { return m_titleLink; }
    qzStaticText* getDescriptionText() const { return m_descriptionText; }

private:
    void setTitle(const wxString& name, bool withTooltip);

    qzTransPanel* m_infoPanel = nullptr;
    qzStaticText* m_descriptionText = nullptr;
    qzBitmapLabelURLButton* m_titleLink = nullptr;
};
