#include "BmpDecoder.h"
#include "SkinFixture.h"
#include "SkinLoader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using skin::SkinLoadResult;
using Status = skin::SkinLoadResult::Status;
using namespace skintest;

namespace {

std::vector<std::uint8_t> le32(std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
    return bytes;
}

SkinLoadResult load(const std::vector<std::uint8_t>& file) { return skin::loadSkinData(file.data(), file.size()); }

struct DamagedCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> file; // the whole skin file
    const char* detail;                              // a part of the reason given
};

std::vector<std::uint8_t> withIni(const std::string& from, const std::string& to)
{
    auto f = SkinFixture::tiny();
    f.editIni(from, to);
    return f.file();
}

std::vector<std::uint8_t> withMember(const std::string& name, std::vector<std::uint8_t> bytes)
{
    auto f = SkinFixture::tiny();
    *f.find(name) = std::move(bytes);
    return f.file();
}

std::vector<std::uint8_t> withNames(const std::string& nameList)
{
    // A hand-made package: the given name list, every member empty.
    std::vector<std::uint8_t> p = le32(std::vector<std::uint8_t>(16, 0), 0, 20000);
    p = le32(p, 4, static_cast<std::uint32_t>(nameList.size()));
    p.insert(p.end(), nameList.begin(), nameList.end());
    const auto lines = static_cast<std::size_t>(std::count(nameList.begin(), nameList.end(), '\n'));
    p.insert(p.end(), 4 * lines, 0);
    return SkinFixture::packed(p);
}

const DamagedCase kDamaged[] = {
    {"EmptyData", [] { return std::vector<std::uint8_t>{}; }, "4-byte length"},
    {"OnlyPartOfTheLength", [] { return bytesOf(std::string("\x10\0", 2)); }, "4-byte length"},
    {"StreamCutShort",
     [] {
         auto f = SkinFixture::tiny().file();
         f.resize(f.size() / 2);
         return f;
     },
     "ends before"},
    {"NegativeLength", [] { return le32(SkinFixture::tiny().file(), 0, 0xFFFFFFF0u); }, "negative"},
    {"LengthAboveLimit", [] { return le32(SkinFixture::tiny().file(), 0, skin::kMaxUnpackedSize + 1); },
     "above the limit"},
    {"ZeroLength", [] { return le32(SkinFixture::tiny().file(), 0, 0); }, "16-byte header"},
    {"WrongVersion", [] { return SkinFixture::packed(le32(SkinFixture::tiny().package(), 0, 19999)); },
     "version tag 19999"},
    {"ForeignFile", [] { return bytesOf(std::string("\x20\0\0\0PK\3\4 some other kind of file", 32)); }, ""},
    {"NameListOverruns", [] { return SkinFixture::packed(le32(SkinFixture::tiny().package(), 4, 0x7FFFFFFF)); },
     "name list"},
    {"SizeOverruns",
     [] {
         const auto p = SkinFixture::tiny().package();
         const std::size_t list = p[4] | static_cast<std::size_t>(p[5]) << 8;
         return SkinFixture::packed(le32(p, 16 + list + std::size_t{4} * 2, 0x00FFFFFF)); // the third member
     },
     "runs past"},
    {"SizesTableOverruns",
     [] {
         auto p = le32(le32(std::vector<std::uint8_t>(16, 0), 0, 20000), 4, 12);
         const std::string names = "a.ini\nb.bmp\n";
         p.insert(p.end(), names.begin(), names.end());
         p.insert(p.end(), 4, 0); // one size of two
         return SkinFixture::packed(p);
     },
     "sizes run past"},
    {"TooManyMembers",
     [] {
         std::string names = "skin.ini\n";
         for (int i = 0; i < 1001; ++i) names += "m" + std::to_string(i) + "\n";
         return withNames(names);
     },
     "more than 1001"},
    {"NoDescription",
     [] {
         auto f = SkinFixture::tiny();
         f.remove("skin.ini");
         return f.file();
     },
     "no description"},
    {"BitmapMissing",
     [] {
         auto f = SkinFixture::tiny();
         f.remove("close.bmp");
         return f.file();
     },
     "close.bmp"},
    {"BitmapUndecodable", [] { return withMember("close.bmp", bytesOf("BM not really a bitmap at all........")); },
     "close.bmp"},
    {"BitmapEmpty", [] { return withMember("button.bmp", {}); }, "button.bmp"},
    {"BitmapNotBmp", [] { return withIni("Image = close.bmp", "Image = close.png"); }, ".bmp member"},
    {"RequiredKeyMissing", [] { return withIni("TextColor = #000000\r\n\r\n[Frame]", "\r\n[Frame]"); },
     "[Window] TextColor is missing"},
    {"RequiredSectionMissing", [] { return withIni("[PushButton]", "[Unused]"); }, "[PushButton] Image is missing"},
    {"MalformedColour", [] { return withIni("Color = #D4D0C8", "Color = grey"); }, "[Window] Color"},
    {"MalformedNumber", [] { return withIni("Top = 6", "Top = six"); }, "[Frame] Top"},
    {"NotAnIniLine", [] { return withIni("[Panel]", "[Panel"); }, "line"},
    {"FrameBitmapTooSmall", [] { return withIni("Top = 6", "Top = 7"); }, "smaller than"},
    {"CaptionStripNotInThree",
     [] {
         skin::Bitmap b;
         b.width = 10;
         b.height = 4;
         b.pixels.assign(40, 0xFF112233);
         return withMember("close.bmp", skin::BmpDecoder::encode24(b));
     },
     "multiple of 3"},
    {"CaptionButtonBelowTheTitleBar", [] { return withIni("Right = 8\r\nTop = 1", "Right = 8\r\nTop = 3"); },
     "[MaximizeButton] runs below the title bar"},
    {"PushButtonStripNotInFour", [] { return withIni("Image = button.bmp", "Image = frame.bmp"); }, "multiple of 4"},
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class Damaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(Damaged, GivesTheOlderSkinFileMessage)
{
    const SkinLoadResult r = load(GetParam().file());
    EXPECT_EQ(r.status, Status::Damaged) << r.detail;
    EXPECT_EQ(r.message, "This is Older Skin File\rPlease update to new version !");
    EXPECT_NE(r.detail.find(GetParam().detail), std::string::npos) << r.detail;
    EXPECT_EQ(r.skin, nullptr);
}

INSTANTIATE_TEST_SUITE_P(SkinFile, Damaged, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SkinLoader, LoadsTheTinySkin)
{
    const SkinLoadResult r = load(SkinFixture::tiny().file());
    ASSERT_EQ(r.status, Status::Loaded) << r.detail;
    ASSERT_NE(r.skin, nullptr);
    EXPECT_TRUE(r.message.empty());
    const auto& d = r.skin->description();
    EXPECT_EQ(d.name, "测试皮肤");
    EXPECT_EQ(d.frame.inactive, "frame_inactive.bmp");

    // Found by its lower-cased name; the transparent colour is see-through, the rest opaque.
    const skin::Bitmap* inactive = r.skin->bitmap("frame_inactive.bmp");
    ASSERT_NE(inactive, nullptr);
    EXPECT_EQ(inactive->width, 10);
    EXPECT_EQ(inactive->at(0, 0), 0x00FF00FFu);
    EXPECT_EQ(inactive->at(9, 0), 0x00FF00FFu);
    EXPECT_EQ(inactive->at(1, 0) >> 24, 0xFFu);
    EXPECT_EQ(r.skin->bitmap("close.bmp")->at(0, 0), 0x00FF00FFu);
    EXPECT_EQ(r.skin->bitmap("close.bmp")->at(1, 0) >> 24, 0xFFu);
    EXPECT_EQ(r.skin->bitmap("missing.bmp"), nullptr);
}

TEST(SkinLoader, LoadsAnUnpackedPackage)
{
    EXPECT_EQ(skin::loadSkinPackage(SkinFixture::tiny().package()).status, Status::Loaded);
    const SkinLoadResult r = skin::loadSkinPackage({});
    EXPECT_EQ(r.status, Status::Damaged);
    EXPECT_EQ(r.message, skin::kOlderSkinFileMessage);
}

TEST(SkinLoader, TransparentColourComesFromTheDescription)
{
    auto f = SkinFixture::tiny();
    f.editIni("TransparentColor = #FF00FF", "TransparentColor = #C8C8C8");
    const SkinLoadResult r = load(f.file());
    ASSERT_EQ(r.status, Status::Loaded) << r.detail;
    const skin::Bitmap* frame = r.skin->bitmap("frame.bmp");
    EXPECT_EQ(frame->at(0, 0), 0xFFFF00FFu);
    EXPECT_EQ(frame->at(4, 7), 0x00C8C8C8u);
}

TEST(SkinLoader, AcceptsTheLimits)
{
    // 1001 members, names with LF only and no final line ending, unused members that are not
    // bitmaps, and a description found by ".ini" anywhere in its name.
    auto f = SkinFixture::tiny();
    f.members.front().first = "Skin.INI.txt";
    while (f.members.size() < 1001) f.members.emplace_back("extra" + std::to_string(f.members.size()), bytesOf("x"));
    auto p = f.package();
    const std::size_t listLength = p[4] | static_cast<std::size_t>(p[5]) << 8 | static_cast<std::size_t>(p[6]) << 16;
    std::string list(p.begin() + 16, p.begin() + 16 + static_cast<std::ptrdiff_t>(listLength));
    std::string lf;
    for (char c : list)
        if (c != '\r') lf += c;
    lf.pop_back();
    std::vector<std::uint8_t> q(p.begin(), p.begin() + 16);
    q = le32(q, 4, static_cast<std::uint32_t>(lf.size()));
    q.insert(q.end(), lf.begin(), lf.end());
    q.insert(q.end(), p.begin() + 16 + static_cast<std::ptrdiff_t>(listLength), p.end());
    const SkinLoadResult r = load(SkinFixture::packed(q));
    EXPECT_EQ(r.status, Status::Loaded) << r.detail;
}

// A name is whatever its line holds: paths, "..", an empty line and control characters are
// names like any other, as a skin never turns one into a path. A skin made by another tool
// that keeps its bitmaps under "images\\" loads.
TEST(SkinLoader, AcceptsEveryName)
{
    auto f = SkinFixture::tiny();
    for (auto& [name, bytes] : f.members)
        if (name == "close.bmp") name = "images\\Close.BMP";
    f.editIni("Image = close.bmp", "Image = images\\close.bmp");
    for (const std::string& odd :
         std::vector<std::string>{"../up.bmp", "sub/x.bmp", "/etc/passwd", "..", ".", "", "..\\..\\x.bmp", "tab\tname",
                                  std::string("nul\0.bmp", 8), "\x01\x7f"})
        f.members.emplace_back(odd, bytesOf("not a bitmap, and named by no key"));
    const SkinLoadResult r = load(f.file());
    ASSERT_EQ(r.status, Status::Loaded) << r.detail;
    ASSERT_NE(r.skin->bitmap("images\\close.bmp"), nullptr);
    EXPECT_EQ(r.skin->description().closeButton.image, "images\\close.bmp");

    // A description under a path-like name is still the first member whose name holds ".ini".
    auto g = SkinFixture::tiny();
    g.members.front().first = "../Skin.ini";
    EXPECT_EQ(load(g.file()).status, Status::Loaded);
}

// --- files ---

TEST(SkinLoaderFile, MissingFileOrFolderSaysNothing)
{
    TempDir dir;
    writeFile(dir / "plain", {1, 2, 3});
    ::mkdir((dir / "folder.skn").c_str(), 0755);
    for (const std::string& path : {dir / "absent.skn", dir / "folder.skn", dir / "plain/child.skn"}) {
        const SkinLoadResult r = skin::loadSkinFile(path);
        EXPECT_EQ(r.status, Status::Missing) << path;
        EXPECT_TRUE(r.message.empty());
        EXPECT_EQ(r.skin, nullptr);
    }
}

TEST(SkinLoaderFile, LoadsAndRefusesLikeInMemory)
{
    TempDir dir;
    writeFile(dir / "good.skn", SkinFixture::tiny().file());
    writeFile(dir / "empty.skn", {});
    ::mkfifo((dir / "fifo.skn").c_str(), 0644); // must not block waiting for a writer
    EXPECT_EQ(skin::loadSkinFile(dir / "good.skn").status, Status::Loaded);
    EXPECT_EQ(skin::loadSkinFile(dir / "empty.skn").status, Status::Damaged);
    EXPECT_EQ(skin::loadSkinFile(dir / "fifo.skn").status, Status::Damaged);
}

// A relative path is reported expanded against the current directory. A symbolic link that
// points at itself exists but can never be opened, even by root.
TEST(SkinLoaderFile, CannotOpenNamesTheFullPath)
{
    TempDir dir;
    ::mkdir((dir / "skins").c_str(), 0755);
    ASSERT_EQ(::symlink("水晶眩蓝.skn", (dir / "skins/水晶眩蓝.skn").c_str()), 0);
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    const SkinLoadResult r = skin::loadSkinFile("skins/水晶眩蓝.skn");
    ASSERT_EQ(::chdir(cwd), 0);
    EXPECT_EQ(r.status, Status::CannotOpen);
    EXPECT_EQ(r.message,
              "Cannot open file \"" + dir.path() + "/skins/水晶眩蓝.skn\". Too many levels of symbolic links");
    EXPECT_EQ(r.skin, nullptr);
}

// A file without read permission. Root reads anything, so as root the load runs in a child
// process that has given up root for the "nobody" account.
TEST(SkinLoaderFile, PermissionDeniedCannotOpen)
{
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string path = dir / "locked.skn";
    writeFile(path, SkinFixture::tiny().file());
    ::chmod(path.c_str(), 0);

    std::string message;
    int status = -1;
    if (::geteuid() != 0) {
        const SkinLoadResult r = skin::loadSkinFile(path);
        status = static_cast<int>(r.status);
        message = r.message;
    } else {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            const SkinLoadResult r = skin::loadSkinFile(path);
            const std::string out = std::to_string(static_cast<int>(r.status)) + "\n" + r.message;
            const bool written = ::write(fds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
            ::_exit(written ? 0 : 4);
        }
        ::close(fds[1]);
        std::string out;
        char buf[512];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
        ::close(fds[0]);
        int wstatus = 0;
        ::waitpid(child, &wstatus, 0);
        if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 3) GTEST_SKIP() << "cannot give up root here";
        ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
        status = std::stoi(out.substr(0, out.find('\n')));
        message = out.substr(out.find('\n') + 1);
    }
    EXPECT_EQ(status, static_cast<int>(Status::CannotOpen));
    EXPECT_EQ(message, "Cannot open file \"" + path + "\". Permission denied");
}

TEST(SkinLoaderFile, TooManyOpenFilesCannotOpen)
{
    TempDir dir;
    writeFile(dir / "a.skn", SkinFixture::tiny().file());
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> held;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
    const int openError = errno;
    const SkinLoadResult r = skin::loadSkinFile(dir / "a.skn");
    for (int fd : held) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_EQ(openError, EMFILE);
    EXPECT_EQ(r.status, Status::CannotOpen);
    EXPECT_EQ(r.message, "Cannot open file \"" + (dir / "a.skn") + "\". Too many open files");
}

} // namespace
