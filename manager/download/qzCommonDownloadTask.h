#pragma once
// The usual task: a URL, an optional POST body and an interlocked reference count (1 for the creator).
#include "manager/download/qzIDownloadTask.h"
#include <windows.h>

class qzCommonDownloadTask : public qzIDownloadTask
{
public:
    enum { GET = 0, POST = 1 };

    int getTaskType() override { return 0; }
    long addRef() override;
    long release() override;
    int getRequestType() override { return m_requestType; }
    std::string getPostData() override { return m_postData; }
    std::string getURL() override { return m_url; }

    void setURL(const std::string& url) { m_url = url; }
    void setRequestType(int type) { m_requestType = type; }
    void setPostData(const std::string& data) { m_postData = data; }

protected:
    ~qzCommonDownloadTask() override {}

private:
    volatile LONG m_refs = 1;
    std::string m_postData;
    std::string m_url;
    int m_requestType = GET;
};
