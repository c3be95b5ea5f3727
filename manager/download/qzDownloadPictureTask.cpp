/*
 * Fetches one widget's thumbnail and stores it as a file. The address is read from the widget at
 * each call of getURL, and onResult checks that the reply is a picture, saves it under a generated
 * name and posts an event with the widget and that name. Only a failed request asks for a retry.
 */
#include "manager/download/qzDownloadPictureTask.h"
#include "manager/data/ManagerEventSink.h"
#include "manager/data/ManagerLog.h"
#include "manager/data/WebAddress.h"
#include "manager/data/qzShowWidgetListEvent.h"
#include "share/qzNetwork.h"
#include <windows.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

int qzDownloadPictureTask::taskType()
{
    // Set once at the first call, so all picture tasks share one number that no other
    // wxNewEventType call returns.
    static const int type = wxNewEventType();
    return type;
}

std::string qzDownloadPictureTask::getURL()
{
    const std::string url = m_widget ? m_widget->getThumbnailURL().str() : std::string();
    return WebAddress::isHttpOrHttps(url) ? url : std::string();
}

bool qzDownloadPictureTask::isSameAs(qzIDownloadTask* other)
{
    // The type test must come first, because it makes the cast below valid. Widgets are compared
    // by address, so two tasks without a widget count as equal.
    if (!other || other->getTaskType() != taskType())
        return false;
    return static_cast<qzDownloadPictureTask*>(other)->getWidget() == getWidget();
}

std::string qzDownloadPictureTask::extensionOf(const std::string& url)
{
    // Only picture types: the server does not choose what kind of file lands in the thumbnail folder.
    static const char* const PictureExtensions[] = {".png", ".jpg", ".gif", ".bmp"};
    const size_t dot = url.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : url.substr(dot);
    // The comparison ignores case but the address's spelling is kept: "a.JPG" gives ".JPG", while
    // "a.jpg?w=80" matches nothing and gives ".png".
    for (const char* allowed : PictureExtensions)
        if (lstrcmpiA(extension.c_str(), allowed) == 0)
            return extension;
    return ".png";
}

std::string qzDownloadPictureTask::fileNameFor(long long seconds, const void* widget, const std::string& url)
{
    char prefix[48];
    // Seconds 1000 and address 0x1a2b give "3e81a2b". At most 16 and 8 hex digits are written,
    // since unsigned long has 32 bits on Windows, so the buffer suffices.
    snprintf(prefix, sizeof prefix, "%llx%lx", static_cast<unsigned long long>(seconds),
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(widget)));
    return prefix + extensionOf(url);
}

void qzDownloadPictureTask::onResult(bool ok, qzNetwork* network, bool* retry)
{
    if (!ok) {
        if (retry)
            *retry = true;
        return;
    }
    std::string header = network->getHeader();
    // Lower-casing lets "Image/PNG" match too. The cast to unsigned char is needed because tolower
    // is undefined for negative values.
    std::transform(header.begin(), header.end(), header.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    if (header.find("image") == std::string::npos || !m_widget) {
        QZ_MANAGER_LOG("We download non-image response from server, which we suppose to be image.");
        return;
    }
    const std::string name = fileNameFor(static_cast<long long>(time(nullptr)), m_widget.get(), getURL());
    const std::string path = m_widget->getThumbnailFolder().str() + name;
    if (!network->saveBodyToFile(path.c_str())) {
        QZ_MANAGER_LOG("the downloaded thumbnail could not be written: " + path);
        return;
    }
    // Posted only once the file is written, so a receiver can open it at once.
    qzShowWidgetListEvent* event = new qzShowWidgetListEvent(qzEVT_PICTURE_DOWNLOADED, -1);
    event->setWidget(m_widget.get());
    event->setFileName(name);
    ManagerEventSink::post(event);
}
