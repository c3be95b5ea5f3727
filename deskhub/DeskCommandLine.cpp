#include "deskhub/DeskCommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include <boost/program_options.hpp>

#include "share/CErrLog.h"
#include "share/Utf8StringRet.h"

namespace po = boost::program_options;

namespace {

// The parser refuses "--name=" with nothing after the sign, yet an empty link is still a link: it becomes the name
// followed by an empty token. Every token goes to UTF-8 first, the form the link travels in.
std::vector<std::string> parserTokens(const std::vector<std::wstring>& args)
{
    std::vector<std::string> tokens;
    for (const std::wstring& arg : args) {
        const std::string token = convertWstringToUtf8(arg);
        if (token.size() > 3 && token.compare(0, 2, "--") == 0 && token.back() == '=' &&
            token.find('=') == token.size() - 1) {
            tokens.push_back(token.substr(0, token.size() - 1));
            tokens.emplace_back();
        } else {
            tokens.push_back(token);
        }
    }
    return tokens;
}

}  // namespace

DeskCommandLine DeskCommandLine::parse(const std::vector<std::wstring>& args)
{
    DeskCommandLine result;
    try {
        po::options_description description("Allowed options", 80, 40);
        description.add_options()("help", "Product help Message")("protocol", po::value<std::string>(),
                                                                  "The protocol URL");
        po::variables_map values;
        po::store(po::command_line_parser(parserTokens(args)).options(description).allow_unregistered().run(), values);
        po::notify(values);
        if (values.count("protocol")) {
            result.hasLink_ = true;
            result.link_ = values["protocol"].as<std::string>();
        }
    } catch (const std::exception& error) {
        // A broken line (an option without its value, an ambiguous prefix) must not keep the program from starting.
        CErrLog::Write(L".\\deskhubMain", __LINE__,
                L"The command line was not understood and is ignored: " + convertUtf8ToWstring(error.what()));
        result = DeskCommandLine();
        result.rejected_ = true;
    }
    return result;
}

std::vector<std::wstring> DeskCommandLine::processArguments()
{
    std::vector<std::wstring> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; argv && i < count; ++i)
        args.emplace_back(argv[i]);
    if (argv)
        LocalFree(argv);
    return args;
}
