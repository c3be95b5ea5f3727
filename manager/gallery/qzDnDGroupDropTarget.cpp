#include "manager/gallery/qzDnDGroupDropTarget.h"
#include "manager/gallery/model/GalleryApp.h"
#include "manager/data/ManagerLog.h"
#include "manager/gallery/qzGroupDataSource.h"
#include "manager/gallery/model/qzINavMenu.h"
#include "manager/gallery/model/qzINavMenuItem.h"
#include "share/qzIGroup.h"
#include "share/qzLibrary.h"
#include <vector>

namespace {
// Where a group dropped on a group without a proper order goes.
const int kOrderBelowUnordered = 5;
}  // namespace

qzDnDGroupDropTarget::qzDnDGroupDropTarget(qzINavMenu* menu, qzINavMenuItem* item)
    : m_data(new qzGroupDataSource()), m_menu(menu), m_item(item)
{
    SetDataObject(m_data);
}

wxDragResult qzDnDGroupDropTarget::OnEnter(wxCoord, wxCoord, wxDragResult defaultResult)
{
    if (m_item && !m_item->isDragging())
        m_item->setDropHighlight(true);
    return defaultResult;
}

void qzDnDGroupDropTarget::OnLeave()
{
    endHover();
}

void qzDnDGroupDropTarget::endHover()
{
    if (m_item && !m_item->isDragging())
        m_item->setDropHighlight(false);
}

wxDragResult qzDnDGroupDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult defaultResult)
{
    if (!GetData()) {
        QZ_MANAGER_LOG("Failed to get drag and drop data");
        endHover();
        return wxDragNone;
    }
    return onDropGroup(x, y, defaultResult, m_data);
}

// The record may come from any process that knows the format: its addresses are compared with the
// menu's own rows before anything is asked of them, and its group address is never used. Every drop,
// refused or not, ends the row's highlight.
wxDragResult qzDnDGroupDropTarget::onDropGroup(wxCoord, wxCoord, wxDragResult defaultResult,
                                               qzGroupDataSource* data)
{
    endHover();
    qzINavMenuItem* dragged = data ? data->getMenuItem() : nullptr;
    if (!dragged || !m_menu || !m_item || dragged == m_item)
        return defaultResult;
    if (m_menu->indexOf(dragged) < 0 || !dragged->isDragging())
        return defaultResult;
    qzIGroup* draggedGroup = dragged->getGroup();
    qzIGroup* targetGroup = m_item->getGroup();
    if (!draggedGroup || !targetGroup)
        return defaultResult;

    int order = targetGroup->getDisplayOrder();
    if (order <= 0)
        order = kOrderBelowUnordered;
    else if (draggedGroup->getDisplayOrder() > order)
        order += 1;

    if (qzLibrary* library = galleryLibrary()) {
        std::vector<qzIGroup*> groups;
        groups.reserve(library->getWidgetGroupSize(false));
        library->getAllWidgetGrps(groups, false);
        library->beginDatabase();
        library->moveIGroupDisplayOrder(draggedGroup, order, groups);
        library->commitDatabase();
        for (qzIGroup* group : groups)
            if (group)
                group->Release();
    }
    m_menu->moveItem(dragged, m_item);
    return wxDragMove;
}
