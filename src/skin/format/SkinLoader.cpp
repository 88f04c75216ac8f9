#include "SkinLoader.h"

#include "BmpDecoder.h"
#include "LzhufCodec.h"
#include "Package.h"
#include "SkinDescriptionParser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace skin {

const char* const kOlderSkinFileMessage = "This is Older Skin File\rPlease update to new version !";

namespace {

SkinLoadResult damaged(std::string detail)
{
    SkinLoadResult r;
    r.status = SkinLoadResult::Status::Damaged;
    r.message = kOlderSkinFileMessage;
    r.detail = std::move(detail);
    return r;
}

std::string absolutePath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
}

// The system's error text without trailing blanks, line breaks and full stops.
std::string errorText(int error)
{
    std::string text = std::strerror(error);
    while (!text.empty() && std::strchr(" \t\r\n.", text.back()) != nullptr) text.pop_back();
    return text;
}

SkinLoadResult cannotOpen(const std::string& path, int error)
{
    SkinLoadResult r;
    r.status = SkinLoadResult::Status::CannotOpen;
    r.message = "Cannot open file \"" + absolutePath(path) + "\". " + errorText(error);
    r.detail = r.message;
    return r;
}

SkinLoadResult loadPackage(std::vector<std::uint8_t> unpacked)
{
    std::string why;
    std::optional<Package> package = Package::parse(std::move(unpacked), &why);
    if (!package) return damaged(why);
    const Package::Member* ini = package->description();
    if (!ini) return damaged("no description (no member name contains \".ini\")");

    std::optional<SkinDescription> description = SkinDescriptionParser::parse(package->bytes(*ini), &why);
    if (!description) return damaged(ini->name + ": " + why);

    std::map<std::string, Bitmap> bitmaps;
    for (const std::string& name : SkinDescriptionParser::bitmapNames(*description)) {
        const Package::Member* member = package->find(name);
        if (!member) return damaged("bitmap \"" + name + "\" is not in the package");
        const std::string_view bytes = package->bytes(*member);
        std::optional<Bitmap> bitmap =
            BmpDecoder::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &why);
        if (!bitmap) return damaged(member->name + ": " + why);
        const Rgb key = description->transparentColor & 0x00FFFFFFu;
        for (std::uint32_t& px : bitmap->pixels)
            if ((px & 0x00FFFFFFu) == key) px = key;
        bitmaps.emplace(name, std::move(*bitmap));
    }
    if (!SkinDescriptionParser::checkBitmaps(*description, bitmaps, &why)) return damaged(why);

    SkinLoadResult r;
    r.status = SkinLoadResult::Status::Loaded;
    r.skin = std::make_shared<const Skin>(std::move(*description), std::move(bitmaps));
    return r;
}

SkinLoadResult load(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> unpacked;
    const LzhufCodec::Status status = LzhufCodec::decode(data, size, unpacked, kMaxUnpackedSize);
    if (status != LzhufCodec::Status::Ok) return damaged(LzhufCodec::describe(status));
    return loadPackage(std::move(unpacked));
}

// Reads the whole file; a stream for the largest allowed package is never longer than this.
constexpr std::uint64_t kMaxFileSize = 4 + 4 * static_cast<std::uint64_t>(kMaxUnpackedSize);

SkinLoadResult loadFile(const std::string& path)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) return SkinLoadResult{};
        return cannotOpen(path, error);
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st = {};
    if (::fstat(fd, &st) != 0) return cannotOpen(path, errno);
    if (S_ISDIR(st.st_mode)) return SkinLoadResult{};
    if (!S_ISREG(st.st_mode)) return damaged("not a regular file");

    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(fileSize, kMaxFileSize)));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return cannotOpen(path, errno);
        }
        if (n == 0) break; // the file shrank while we read it: what we have is all there is
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return load(bytes.data(), bytes.size());
}

// Loading never throws: running out of memory or any other failure is a damaged file.
template <typename F> SkinLoadResult guarded(F&& load) noexcept
{
    try {
        return load();
    } catch (const std::bad_alloc&) {
        return damaged("out of memory");
    } catch (const std::exception& e) {
        return damaged(e.what());
    } catch (...) {
        return damaged("unexpected failure");
    }
}

} // namespace

SkinLoadResult loadSkinData(const std::uint8_t* data, std::size_t size)
{
    return guarded([&] { return load(data, size); });
}

SkinLoadResult loadSkinPackage(std::vector<std::uint8_t> package)
{
    return guarded([&] { return loadPackage(std::move(package)); });
}

SkinLoadResult loadSkinFile(const std::string& path)
{
    return guarded([&] { return loadFile(path); });
}

} // namespace skin
