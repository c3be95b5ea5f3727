// Bodies of the gallery operations that other parts of the manager define, for as long as this tree does
// not hold them yet: each block is compiled only while no source of manager/ defines them (see CMakeLists.txt).
// The tests never rely on what these do.
#include "manager/MyApp.h"
#include "manager/qzAddToFolderWindow.h"
#include "manager/qzManagerWindow.h"
#include "manager/qzNavMenuItem.h"
#include "share/qzIGroup.h"
#include "share/qzIView.h"

#ifdef QZ_STAND_IN_ROW_TILES
// The four calls that take a single view only forward to the Impl versions below, so what happens
// to the view's reference is decided there.
bool qzNavMenuItem::addView(qzIView* view) { return addViewImpl(view, true, nullptr); }
bool qzNavMenuItem::insertView(qzIView* view, int position) { return insertViewImpl(view, position, true, nullptr); }
bool qzNavMenuItem::insertViews(std::vector<qzIView*>&, std::vector<int>*) { return false; }
bool qzNavMenuItem::removeViews(std::vector<qzIView*>&) { return false; }
bool qzNavMenuItem::removeView(qzIView* view) { return removeViewImpl(view, true, nullptr); }
bool qzNavMenuItem::removeWidget(qzIWidget*) { return false; }
bool qzNavMenuItem::removePage(qzIPageView*) { return false; }
bool qzNavMenuItem::removePageAt(int) { return false; }
void qzNavMenuItem::collectViews(std::vector<qzIView*>&, bool, bool) {}
bool qzNavMenuItem::onWidgetChanged(qzIWidget*, qzIWidget*) { return false; }
// Updates nest: each beginUpdate must be matched by one endUpdate, or the depth does not return to
// its earlier value.
void qzNavMenuItem::beginUpdate() { ++m_updateDepth; }
bool qzNavMenuItem::endUpdate(bool) { --m_updateDepth; return true; }
void qzNavMenuItem::collectAllViews(std::vector<qzIView*>&) {}
// Unlike the insert and add versions, removal leaves the view's reference alone; its caller still
// owns it.
bool qzNavMenuItem::removeViewImpl(qzIView*, bool, bool*) { return false; }
bool qzNavMenuItem::insertViewImpl(qzIView* view, int, bool, bool*)
{
    // The view comes with a reference that this call takes over, even when it returns false.
    // Without the release a refused view would leak.
    if (view)
        view->Release();
    return false;
}
// The same ownership as in insertViewImpl: the reference is consumed whatever the result, so a
// caller must not release the view again.
bool qzNavMenuItem::addViewImpl(qzIView* view, bool, bool*)
{
    if (view)
        view->Release();
    return false;
}
void qzNavMenuItem::shiftViewPositions(int, int, int) {}
qzIPageItemView* qzNavMenuItem::removeItemViewAt(int, int) { return nullptr; }
#endif

#ifdef QZ_STAND_IN_APP_GROUP_EVENTS
// The event handlers receive a reference of their own and have to give it up, even though they do
// nothing with the object. A null argument is accepted.
void MyApp::onGroupAdded(qzIGroup* group) { if (group) group->Release(); }
void MyApp::onGroupRemoved(qzIGroup* group) { if (group) group->Release(); }
void MyApp::onGroupRenamed(qzIGroup* group) { if (group) group->Release(); }
void MyApp::onViewAdded(qzIView* view) { if (view) view->Release(); }
#endif

#ifdef QZ_STAND_IN_MAIN_WINDOW
void qzManagerWindow::onViewInserted(qzIView* view, int) { if (view) view->Release(); }
// This view arrives as a raw pointer wrapper, without a reference to give up, so there is no
// release here as there is in onViewInserted.
void qzManagerWindow::onViewRemoved(RawPtr<qzIView>) {}
// There is no menu and no browser here, so callers get null and have to check for it.
qzINavMenu* qzManagerWindow::getNavMenu() { return nullptr; }
qzIManagerBrowser* qzManagerWindow::getBrowser() { return nullptr; }
void qzManagerWindow::showSearchControls(bool) {}
#endif

#ifdef QZ_STAND_IN_ADD_TO_FOLDER_WINDOW
// The base window still has to be built with the real parent and id, since it has no other way to
// learn them; the first argument is not used.
qzAddToFolderWindow::qzAddToFolderWindow(int, wxWindow* parent, int id)
    : qzBmpBlendWindow(parent, id, wxT("qzAddToFolderWindow"))
{
}
qzAddToFolderWindow::~qzAddToFolderWindow() {}
void qzAddToFolderWindow::setTask(const AutoCleanComInterface<qzISelectGroupTask>&, int) {}
void qzAddToFolderWindow::onRestore(bool) {}
void qzAddToFolderWindow::OnActivate(wxActivateEvent&) {}
void qzAddToFolderWindow::onPaintAction(qzPaintActionEvent&) {}
#endif
