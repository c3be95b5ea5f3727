/*
 * Turns the body of a server reply into an UpdateReply that is either usable as a whole or
 * rejected. parse checks size, YAML shape, version, address and extension in that order, and the
 * first check that does not pass ends it through rejected, so a reply of Kind::Update has passed
 * them all. Server text passes through loggable before it is quoted in a problem, and yaml-cpp's
 * exceptions become Invalid replies.
 */
#include "upgrader/UpdateReply.h"

#include <yaml-cpp/yaml.h>

#include <cctype>

namespace {

// Builds a fresh reply, so fields already read from a refused body do not reach the caller.
UpdateReply rejected(UpdateReply::Kind kind, const std::string& problem)
{
    UpdateReply reply;
    reply.kind = kind;
    reply.problem = problem;
    return reply;
}

// Server text as it may enter the log: no line breaks or other control bytes (a reply could forge log lines
// in a log that goes out with crash reports), and not more than a line's worth.
std::string loggable(const std::string& text)
{
    const size_t limit = 200;
    std::string out;
    for (size_t i = 0; i < text.size() && i < limit; ++i) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, fall
        // below 0x20 and turn into question marks.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    }
    // A text of 250 bytes becomes its first 200 and "...", 203 in all.
    return text.size() > limit ? out + "..." : out;
}

// Only the text is lowered, so the prefix has to be given in lower case.
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

// Defined keys only: yaml-cpp hands out an undefined node for a missing key,
// and reading it as text would throw a message that does not name the key.
bool readScalar(const YAML::Node& root, const char* key, std::string& value, std::string& problem)
{
    const YAML::Node node = root[key];
    if (!node.IsDefined()) {
        problem = std::string("YAML excetion: missing key ") + key;
        return false;
    }
    // A key without a value counts as empty text, and parse decides what that means: no update for
    // "version", a refusal for "downloadFile", ".exe" for "extension".
    if (node.IsNull()) {
        value.clear();
        return true;
    }
    if (!node.IsScalar()) {
        problem = std::string("YAML excetion: key ") + key + " is not a scalar";
        return false;
    }
    value = node.as<std::string>();
    return true;
}

}  // namespace

bool UpdateReply::isAcceptedExtension(const std::string& extension)
{
    // The sizes include the dot: ".exe" passes with 4, "." is too short, and ".tar.gz" fails below
    // at its second dot.
    if (extension.size() < 2 || extension.size() > 9 || extension[0] != '.')
        return false;
    for (size_t i = 1; i < extension.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(extension[i]);
        // The range is tested first because isalnum follows the locale and could accept bytes
        // above 127.
        if (c > 127 || !std::isalnum(c))
            return false;
    }
    return true;
}

bool UpdateReply::isAcceptedDownloadAddress(const std::string& address)
{
    size_t hostStart = 0;
    if (startsWithNoCase(address, "http://"))
        hostStart = 7;
    else if (startsWithNoCase(address, "https://"))
        hostStart = 8;
    else
        return false;
    if (hostStart >= address.size() || address[hostStart] == '/' || address[hostStart] == ':')
        return false;
    // An address is ASCII (anything else comes percent-encoded); other bytes may not even be UTF-8.
    for (unsigned char c : address) {
        if (c <= ' ' || c >= 127 || c == '\\')
            return false;
    }
    return true;
}

UpdateReply UpdateReply::parse(const std::string& body)
{
    // Tested before YAML::Load, so an oversized body is never parsed; exactly 65536 bytes still
    // pass.
    if (body.size() > MaxBodyBytes)
        return rejected(Kind::Invalid, "Update information larger than " + std::to_string(MaxBodyBytes) + " bytes");
    try {
        const YAML::Node root = YAML::Load(body);
        if (!root.IsMap())
            return rejected(Kind::Invalid, "Update information is not a YAML map");
        UpdateReply reply;
        std::string versionText;
        if (!readScalar(root, "version", versionText, reply.problem))
            return rejected(Kind::Invalid, reply.problem);
        // An empty version means there is nothing to offer, while a missing "version" key was
        // already Invalid above.
        if (versionText.empty())
            return rejected(Kind::NoUpdate, "The server names no version");
        reply.version = qzCVersion::convertVersionFromStr(versionText.c_str());
        if (reply.version.isEmpty())
            return rejected(Kind::NoUpdate, "The server's version is empty: " + loggable(versionText));
        if (!readScalar(root, "downloadFile", reply.downloadFile, reply.problem))
            return rejected(Kind::Invalid, reply.problem);
        if (!isAcceptedDownloadAddress(reply.downloadFile))
            return rejected(Kind::Invalid, "Refused download address: " + loggable(reply.downloadFile));
        // readScalar reports a missing key as a problem, so the optional key is looked up first.
        if (root["extension"].IsDefined() && !readScalar(root, "extension", reply.extension, reply.problem))
            return rejected(Kind::Invalid, reply.problem);
        if (reply.extension.empty())
            reply.extension = ".exe";
        if (!isAcceptedExtension(reply.extension))
            return rejected(Kind::Invalid, "Refused pack extension: " + loggable(reply.extension));
        reply.kind = Kind::Update;
        return reply;
    } catch (const YAML::ParserException&) {
        // ParserException derives from YAML::Exception, so its handler must come first to be
        // reached.
        return rejected(Kind::Invalid, "Parse Update information from server error\n");
    } catch (const YAML::Exception& error) {
        return rejected(Kind::Invalid, "YAML excetion: " + loggable(error.what()));
    }
}
