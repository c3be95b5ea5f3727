#pragma once
// The server's update description: a YAML map with "version", "downloadFile"
// and the optional "extension". Parsing never throws; every rejection says why.
#include "share/qzCVersion.h"

#include <string>

struct UpdateReply {
    enum class Kind { Update, NoUpdate, Invalid };

    Kind kind = Kind::Invalid;
    qzCVersion version;
    std::string downloadFile;
    std::string extension;  // with its dot; ".exe" when the reply gave none
    std::string problem;    // the log text for NoUpdate and Invalid

    static UpdateReply parse(const std::string& body);

    // A dot and 1 to 8 ASCII letters or digits: the extension becomes part of a file name.
    static bool isAcceptedExtension(const std::string& extension);
    // An absolute http or https address with a host.
    static bool isAcceptedDownloadAddress(const std::string& address);

    static const size_t MaxBodyBytes = 64 * 1024;
};
