#include "deskhub/DeskCommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include <boost/program_options.hpp>

#include "deskhub/DeskRoutines.h"

namespace po = boost::program_options;

DeskCommandLine DeskCommandLine::parse(const std::vector<std::wstring>& args)
{
    DeskCommandLine result;
    try {
        po::options_description description("Allowed options", 80, 40);
        description.add_options()("help", "Product help Message")("protocol", po::value<std::string>(),
                                                                  "The protocol URL");
        po::variables_map values;
        po::store(po::wcommand_line_parser(args).options(description).allow_unregistered().run(), values);
        po::notify(values);
        if (values.count("protocol")) {
            result.hasLink_ = true;
            result.link_ = values["protocol"].as<std::string>();
        }
    } catch (const std::exception& error) {
        // A broken line (an option without its value, an ambiguous prefix) must not keep the program from starting.
        logText(L".\\deskhubMain", __LINE__,
                L"The command line was not understood and is ignored: " + std::wstring(error.what(), error.what() + strlen(error.what())));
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
