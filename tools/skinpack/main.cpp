#include "SkinPacker.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "Usage: maiduo-skinpack COMMAND ...\n"
    "Packs skin folders into skin files for 麦朵网络电视 and takes them apart.\n"
    "\n"
    "  pack [--no-check] DIR FILE.skn  pack the description (skin.ini) and every other file of DIR;\n"
    "                                  refuses a skin the program would not load, unless --no-check\n"
    "  unpack FILE.skn DIR             write every member of FILE.skn into DIR\n"
    "  list FILE.skn                   show the version, the members and their sizes\n"
    "  check FILE.skn                  read FILE.skn as the program would, bitmaps included\n"
    "  --help                          show this text\n"
    "\n"
    "Exit status: 0 done, 1 a bad input (a one-line error says why), 2 a bad command line.\n";

int usageError(const std::string& what)
{
    std::cerr << "maiduo-skinpack: " << what << " (try --help)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usageError("no command given");
    const std::string command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    args.erase(args.begin());
    try {
        SkinPacker packer(std::cout, std::cerr);
        if (command == "pack") {
            bool check = true;
            if (!args.empty() && args[0] == "--no-check") {
                check = false;
                args.erase(args.begin());
            }
            if (args.size() != 2) return usageError("pack needs DIR and FILE.skn");
            return packer.pack(args[0], args[1], check);
        }
        if (command == "unpack") {
            if (args.size() != 2) return usageError("unpack needs FILE.skn and DIR");
            return packer.unpack(args[0], args[1]);
        }
        if (command == "list" || command == "check") {
            if (args.size() != 1) return usageError(command + " needs FILE.skn");
            return command == "list" ? packer.list(args[0]) : packer.check(args[0]);
        }
        return usageError("unknown command \"" + command + "\"");
    } catch (const std::exception& e) {
        std::cerr << "maiduo-skinpack: " << e.what() << '\n';
        return 1;
    }
}
