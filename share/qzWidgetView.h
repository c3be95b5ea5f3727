#pragma once
// One view row: a widget in a group at a position; in the desktop group also one instance.
#include "share/qzIView.h"
#include "share/qzRefCounted.h"
#include "share/AutoCleanComInterface.h"
#include <memory>

class qzLibraryCore;
class qzWidgetGroup;

class qzWidgetView : public qzRefCounted<qzWidgetView, qzIView>
{
public:
    qzWidgetView(const std::shared_ptr<qzLibraryCore>& core, int id, qzWidgetGroup* group, qzWidget* widget,
                 qzObjectIns* instance, long long position);

    qzWidget* getWidget() override;
    qzObjectIns* getObjectIns() override;
    qzIGroup* getGroup() override;
    long long getPosition() override;
    void setPosition(long long position) override;
    bool save(bool notify) override;
    bool isSameView(qzIView* other) override;
    bool isSelected() override;
    void setSelected(bool selected) override;
    bool isValid() override;
    bool remove() override;

    // Library side.
    int getDatabaseID() const { return m_id; }
    int groupId() const;
    void takePosition(long long position, bool force);
    // The row is gone (removed here, or with its group, widget or instance).
    void invalidate();
    // After its removal was committed: the view and its instance leave memory.
    void forgetRemovedRows();
    bool storePosition(long long position);

private:
    friend class qzRefCounted<qzWidgetView, qzIView>;
    ~qzWidgetView() override;

    std::shared_ptr<qzLibraryCore> m_core;
    int m_id;
    AutoCleanComInterface<qzWidgetGroup> m_group;
    AutoCleanComInterface<qzWidget> m_widget;
    AutoCleanComInterface<qzObjectIns> m_instance;
    long long m_position;
    bool m_dirty = false;
    bool m_selected = false;
    bool m_valid = true;
};
