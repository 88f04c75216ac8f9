#include "SkinPacker.h"

#include "LzhufCodec.h"
#include "MemberName.h"
#include "SkinDescriptionParser.h"
#include "SkinLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using skin::MemberName;
using skin::Package;

namespace {

using Members = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;

bool readFile(const fs::path& path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st = {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "is a folder" : "not a regular file";
        ::close(fd);
        return false;
    }
    bytes.clear();
    std::uint8_t buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (bytes.size() + static_cast<std::size_t>(n) > 4 * std::size_t{skin::kMaxUnpackedSize} + 4) {
            error = "far too large for a skin file";
            ok = false;
        } else {
            bytes.insert(bytes.end(), buffer, buffer + n);
        }
    }
    ::close(fd);
    return ok;
}

// Writes through a temporary file beside the target, so a failed run leaves no half file.
bool writeFileAtomically(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        f.close();
        if (!f) {
            error = "cannot write " + temp.string() + ": " + std::strerror(errno);
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        error = "cannot write " + path.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// Text as the packer prints it: control characters (line breaks, terminal escapes), which a
// member name may hold, written as \n, \r, \t or \xNN, so every message and listed name
// stays one line.
std::string shown(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string s;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            s += "\\n";
        else if (c == '\r')
            s += "\\r";
        else if (c == '\t')
            s += "\\t";
        else if (u < 0x20 || u == 0x7F)
            s += std::string("\\x") + hex[u >> 4] + hex[u & 15];
        else
            s += c;
    }
    return s;
}

// The first pair of names that differ only in case, or empty.
std::string caseClash(const std::vector<std::string>& names)
{
    std::map<std::string, std::string> seen;
    for (const std::string& n : names) {
        auto [it, fresh] = seen.emplace(MemberName::lower(n), n);
        if (!fresh) return "\"" + it->second + "\" and \"" + n + "\"";
    }
    return {};
}

} // namespace

int SkinPacker::fail(const std::string& message)
{
    err_ << "maiduo-skinpack: " << shown(message) << '\n';
    return 1;
}

int SkinPacker::pack(const std::string& dir, const std::string& file, bool check)
{
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return fail(dir + ": not a folder");

    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        names.push_back(name);
    }
    if (ec) return fail(dir + ": " + ec.message());
    std::sort(names.begin(), names.end());

    auto description = std::find_if(names.begin(), names.end(),
                                    [](const std::string& n) { return MemberName::lower(n) == "skin.ini"; });
    if (description == names.end())
        description = std::find_if(names.begin(), names.end(), [](const std::string& n) {
            return MemberName::lower(n).find(".ini") != std::string::npos;
        });
    if (description == names.end()) return fail(dir + ": no description (skin.ini)");
    std::rotate(names.begin(), description, description + 1);

    if (names.size() > Package::kMaxMembers)
        return fail(dir + ": " + std::to_string(names.size()) + " files, more than a skin may hold (1001)");
    for (const std::string& n : names)
        if (!MemberName::fitsOnALine(n)) // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, to fail
            return fail(dir + ": \"" + n + "\" cannot be a member name (a line break)");
    if (const std::string clash = caseClash(names); !clash.empty())
        return fail(dir + ": " + clash + " differ only in case");

    Members members;
    std::uint64_t total = 0;
    for (const std::string& n : names) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!readFile(fs::path(dir) / n, bytes, error)) return fail((fs::path(dir) / n).string() + ": " + error);
        total += bytes.size() + n.size() + 6;
        if (total > skin::kMaxUnpackedSize) return fail(dir + ": the skin would be larger than 32 MiB unpacked");
        members.emplace_back(n, std::move(bytes));
    }

    const std::vector<std::uint8_t> package = Package::build(members);
    if (package.size() > skin::kMaxUnpackedSize) return fail(dir + ": the skin would be larger than 32 MiB unpacked");
    const std::vector<std::uint8_t> packed = skin::LzhufCodec::encode(package.data(), package.size());

    if (check) {
        const skin::SkinLoadResult r = skin::loadSkinData(packed.data(), packed.size());
        if (r.status != skin::SkinLoadResult::Status::Loaded)
            return fail(dir + ": the program would refuse this skin: " + r.detail);
    }
    std::string error;
    if (!writeFileAtomically(file, packed, error)) return fail(error);
    out_ << "packed " << members.size() << " files (" << package.size() << " bytes) into " << file << " ("
         << packed.size() << " bytes)\n";
    return 0;
}

std::optional<std::vector<std::uint8_t>> SkinPacker::readSkinFile(const std::string& file)
{
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readFile(file, bytes, error)) {
        fail(file + ": " + error);
        return std::nullopt;
    }
    return bytes;
}

std::optional<Package> SkinPacker::readPackage(const std::string& file, std::size_t* packedSize)
{
    const auto bytes = readSkinFile(file);
    if (!bytes) return std::nullopt;
    if (packedSize) *packedSize = bytes->size();
    std::vector<std::uint8_t> unpacked;
    const auto status = skin::LzhufCodec::decode(bytes->data(), bytes->size(), unpacked, skin::kMaxUnpackedSize);
    if (status != skin::LzhufCodec::Status::Ok) {
        fail(file + ": damaged skin file: " + skin::LzhufCodec::describe(status));
        return std::nullopt;
    }
    std::string why;
    auto package = Package::parse(std::move(unpacked), &why);
    if (!package) fail(file + ": damaged skin file: " + why);
    return package;
}

int SkinPacker::unpack(const std::string& file, const std::string& dir)
{
    const auto package = readPackage(file);
    if (!package) return 1;
    std::vector<std::string> names;
    for (const auto& m : package->members()) {
        // The program reads any name, but here a name becomes a path: one that could leave the
        // folder (or name no file at all) stops the unpack before anything is written.
        if (!MemberName::isPlain(m.name))
            return fail(file + ": member \"" + m.name
                        + "\" has no plain name, so it cannot be a file; nothing unpacked");
        names.push_back(m.name);
    }
    if (const std::string clash = caseClash(names); !clash.empty())
        return fail(file + ": members " + clash + " differ only in case");

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail(dir + ": " + ec.message());
    // Every name is a plain name (checked above), so openat() on the folder cannot leave it;
    // O_NOFOLLOW keeps a planted symbolic link from redirecting a write.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return fail(dir + ": " + std::strerror(errno));
    int result = 0;
    for (const auto& m : package->members()) {
        const int fd = ::openat(dirFd, m.name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            result = fail((fs::path(dir) / m.name).string() + ": " + std::strerror(errno));
            break;
        }
        const std::string_view bytes = package->bytes(m);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        const bool closed = ::close(fd) == 0;
        if (done != bytes.size() || !closed) {
            result = fail((fs::path(dir) / m.name).string() + ": " + std::strerror(errno));
            break;
        }
    }
    ::close(dirFd);
    if (result == 0) out_ << "unpacked " << package->members().size() << " files into " << dir << '\n';
    return result;
}

int SkinPacker::list(const std::string& file)
{
    std::size_t packedSize = 0;
    const auto package = readPackage(file, &packedSize);
    if (!package) return 1;
    out_ << "version " << Package::kVersion << ", " << package->members().size() << " members, " << packedSize
         << " bytes packed\n";
    for (const auto& m : package->members()) out_ << m.size << '\t' << shown(m.name) << '\n';
    return 0;
}

int SkinPacker::check(const std::string& file)
{
    const skin::SkinLoadResult r = skin::loadSkinFile(file);
    switch (r.status) {
    case skin::SkinLoadResult::Status::Missing:
        return fail(file + ": no such file");
    case skin::SkinLoadResult::Status::CannotOpen:
        return fail(r.message);
    case skin::SkinLoadResult::Status::Damaged:
        return fail(file + ": damaged skin file: " + r.detail);
    case skin::SkinLoadResult::Status::Loaded:
        break;
    }
    // Loaded: also point out keys the engine ignores, as they are usually typing errors.
    if (const auto package = readPackage(file)) {
        std::vector<std::string> warnings;
        std::string error;
        if (const auto* ini = package->description())
            skin::SkinDescriptionParser::parse(package->bytes(*ini), &error, &warnings);
        for (const auto& w : warnings) err_ << "maiduo-skinpack: warning: " << file << ": " << w << '\n';
    }
    const auto& d = r.skin->description();
    out_ << file << ": ok, skin \"" << d.name << "\"";
    if (!d.author.empty()) out_ << " by " << d.author;
    out_ << ", " << skin::SkinDescriptionParser::bitmapNames(d).size() << " bitmaps\n";
    return 0;
}
