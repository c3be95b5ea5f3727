/*
 * Builds the search page's path from the encoded text and the kind's name, then lets CCfgFile put
 * the server in front.
 */
#include "manager/data/SearchAddress.h"
#include "manager/data/WebAddress.h"
#include "share/CCfgFile.h"

namespace SearchAddress {

const char* kindName(int kind)
{
    switch (kind) {
    case KindKeyword:
        return "keyword";
    case KindAuthor:
        return "author";
    default:
        return "tag";
    }
}

std::string build(const std::string& utf8Text, int kind)
{
    // No extra characters are kept and the hex digits are lower case: "a&b" as KindTag gives
    // /Widgets/search/?value=a%26b&type=tag.
    const std::string path =
        "/Widgets/search/?value=" + WebAddress::percentEncode(utf8Text, "", true) + "&type=" + kindName(kind);
    return CCfgFile::serverUrl(path.c_str());
}

}
