#pragma once
// Downloads a widget's server thumbnail into the thumbnail folder and posts qzEVT_PICTURE_DOWNLOADED.
#include "manager/download/qzCommonDownloadTask.h"
#include "share/AutoCleanComInterface.h"
#include "share/qzIWidget.h"

class qzDownloadPictureTask : public qzCommonDownloadTask
{
public:
    static int taskType();
    int getTaskType() override { return taskType(); }
    // The widget's thumbnail address; empty (the task is dropped) without a widget or a web address.
    std::string getURL() override;
    // Same widget object.
    bool isSameAs(qzIDownloadTask* other) override;
    // A failed request is retried; a reply that is no picture is logged and dropped.
    void onResult(bool ok, qzNetwork* network, bool* retry) override;

    // Takes over the caller's reference.
    void setWidget(qzIWidget* widget) { m_widget.attach(widget); }
    qzIWidget* getWidget() const { return m_widget.get(); }

    // "." and 1 to 3 ASCII letters or digits from the address's end, else ".png": the name stays a plain
    // file name in the thumbnail folder.
    static std::string extensionOf(const std::string& url);
    // <seconds hex><widget address hex><extension>.
    static std::string fileNameFor(long long seconds, const void* widget, const std::string& url);

private:
    AutoCleanComInterface<qzIWidget> m_widget;
};
