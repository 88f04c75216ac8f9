// Every bad skin file read as the program reads it, from a file named like a shipped skin:
// each gives the outcome of its kind, and reading writes nothing anywhere.
#include "BadSkinCorpus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using badskins::Status;

namespace {

const char* const kSkinName = "水晶眩蓝.skn";

std::vector<std::uint8_t> readAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void writeAll(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Name, size and modification time of everything under a folder.
std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> listing(const fs::path& dir)
{
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> seen;
    for (const auto& e : fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied)) {
        std::error_code ec;
        const auto size = e.is_regular_file(ec) ? e.file_size(ec) : 0;
        seen[e.path().string()] = {size, fs::last_write_time(e.path(), ec)};
    }
    return seen;
}

// A program folder of its own with an empty home beside it; the test runs inside it, as the
// program runs inside its folder, so "skins/<name>" is the relative path the program uses.
class BadSkins : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/maiduo-badskins-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "program" / "skins");
        fs::create_directories(root_ / "home");
        oldCwd_ = fs::current_path();
        fs::current_path(root_ / "program");
        ::setenv("HOME", (root_ / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "home" / ".config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root_ / "home" / ".cache").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root_ / "home" / ".local" / "share").c_str(), 1);
        good_ = readAll(MAIDUO_GOOD_SKIN);
        ASSERT_FALSE(good_.empty()) << "no shipped skin at " << MAIDUO_GOOD_SKIN;
    }
    void TearDown() override
    {
        fs::current_path(oldCwd_);
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    std::string relative() const { return std::string("skins/") + kSkinName; }
    fs::path path() const { return root_ / "program" / "skins" / kSkinName; }
    void clear() const
    {
        std::error_code ec;
        fs::remove_all(path(), ec);
    }

    skin::SkinLoadResult loadTimed(double& seconds) const
    {
        const auto start = std::chrono::steady_clock::now();
        auto r = skin::loadSkinFile(relative());
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return r;
    }

    void expectOutcome(const skin::SkinLoadResult& r, Status expected) const
    {
        EXPECT_EQ(badskins::statusName(r.status), std::string(badskins::statusName(expected))) << r.detail;
        switch (expected) {
        case Status::Loaded:
            EXPECT_NE(r.skin, nullptr);
            break;
        case Status::Missing:
            EXPECT_EQ(r.message, "");
            break;
        case Status::Damaged:
            EXPECT_EQ(r.message, skin::kOlderSkinFileMessage);
            break;
        case Status::CannotOpen:
            EXPECT_EQ(r.message.rfind("Cannot open file \"" + path().string() + "\". ", 0), 0u) << r.message;
            EXPECT_NE(r.message.back(), '.') << r.message;
            break;
        }
        if (expected != Status::Loaded) {
            EXPECT_EQ(r.skin, nullptr);
        }
    }

    fs::path root_;
    fs::path oldCwd_;
    std::vector<std::uint8_t> good_;
};

TEST_F(BadSkins, EveryBadFileGivesTheOutcomeOfItsKind)
{
    const auto corpus = badskins::makeCorpus(good_);
    std::map<std::string, int> kinds;
    double slowest = 0;
    std::string slowestName;
    for (const auto& bad : corpus) {
        SCOPED_TRACE(bad.name);
        clear();
        writeAll(path(), bad.bytes);
        double seconds = 0;
        const skin::SkinLoadResult r = loadTimed(seconds);
        expectOutcome(r, bad.expected);
        if (!bad.why.empty()) {
            EXPECT_NE(r.detail.find(bad.why), std::string::npos) << r.detail;
        }
        ++kinds[badskins::statusName(bad.expected)];
        if (seconds > slowest) {
            slowest = seconds;
            slowestName = bad.name;
        }
    }
    // A figure for the log, not a limit: a bad file must not take long to refuse.
    std::printf("%zu files:", corpus.size());
    for (const auto& [kind, n] : kinds) std::printf(" %s %d", kind.c_str(), n);
    std::printf("; slowest %s %.3f s\n", slowestName.c_str(), slowest);
    EXPECT_GE(corpus.size(), 100u);
}

TEST_F(BadSkins, WhatIsNotARegularFile)
{
    // No file at all, a folder, a dangling link: missing. A socket and a link loop cannot be
    // opened. A FIFO with no writer is refused at once as damaged, not waited on.
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
        Status expected;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path&) {}, Status::Missing},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, Status::Missing},
        {"folder-with-a-skin-inside",
         [](const fs::path& p) {
             fs::create_directory(p);
             writeAll(p / "skin.ini", {'x'});
         },
         Status::Missing},
        {"dangling-link", [](const fs::path& p) { fs::create_symlink("nowhere.skn", p); }, Status::Missing},
        {"link-loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, Status::CannotOpen},
        {"socket",
         [](const fs::path& p) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             // A relative name keeps the address short.
             const std::string rel = std::string("skins/") + kSkinName;
             std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", rel.c_str());
             ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << std::strerror(errno);
             ::close(s);
             ASSERT_TRUE(fs::is_socket(p));
         },
         Status::CannotOpen},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, Status::Damaged},
        {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, Status::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        c.make(path());
        double seconds = 0;
        expectOutcome(loadTimed(seconds), c.expected);
    }
}

// What a child process writes back: status, whether a skin came, message and detail, each
// ended by a NUL; and the result made again from it (the skin itself stays behind).
std::string serialise(const skin::SkinLoadResult& r)
{
    std::string out;
    for (const std::string& field :
         {std::to_string(static_cast<int>(r.status)), std::string(r.skin ? "1" : "0"), r.message, r.detail}) {
        out += field;
        out += '\0';
    }
    return out;
}

std::vector<std::string> fieldsOf(const std::string& out)
{
    std::vector<std::string> fields;
    for (std::size_t at = 0, end; (end = out.find('\0', at)) != std::string::npos; at = end + 1)
        fields.push_back(out.substr(at, end - at));
    return fields;
}

// Exit codes of the child below besides 0.
enum : int { kCannotDropRoot = 3, kCannotWriteBack = 4, kFolderClosed = 5 };

// Loads the skin in a child process that has given up root (and its groups) for the "nobody"
// account; out gets what it wrote back. The wait status of the child.
int loadAsNobody(const std::string& relative, std::string& out)
{
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(kCannotDropRoot);
        // Only the file's own mode may refuse it, never the folder it is in.
        if (::access("skins", R_OK | X_OK) != 0) ::_exit(kFolderClosed);
        const std::string said = serialise(skin::loadSkinFile(relative));
        const bool written = ::write(fds[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(written ? 0 : kCannotWriteBack);
    }
    ::close(fds[1]);
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int wstatus = 0;
    if (::waitpid(child, &wstatus, 0) != child) return -1;
    return wstatus;
}

// Root reads a file whatever its mode, so as root the load runs in a child process that has
// given up root; the folders stay open to it.
TEST_F(BadSkins, AFileThatCannotBeReadByItsOwner)
{
    writeAll(path(), good_);
    fs::permissions(path(), fs::perms::none);
    if (::geteuid() != 0) {
        double seconds = 0;
        expectOutcome(loadTimed(seconds), Status::CannotOpen);
        return;
    }
    const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                      | fs::perms::others_exec;
    for (const fs::path& dir : {root_, root_ / "program", root_ / "program" / "skins"}) fs::permissions(dir, open);

    std::string out;
    const int wstatus = loadAsNobody(relative(), out);
    ASSERT_NE(wstatus, -1) << std::strerror(errno);
    if (WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == kCannotDropRoot) GTEST_SKIP() << "cannot give up root here";
    ASSERT_TRUE(WIFEXITED(wstatus)) << "the child ended by a signal";
    ASSERT_NE(WEXITSTATUS(wstatus), kFolderClosed) << "the skins folder is closed to the unprivileged account";
    ASSERT_EQ(WEXITSTATUS(wstatus), 0);

    const std::vector<std::string> fields = fieldsOf(out);
    ASSERT_EQ(fields.size(), 4u) << out;
    skin::SkinLoadResult r;
    r.status = static_cast<Status>(std::stoi(fields[0]));
    r.message = fields[2];
    r.detail = fields[3];
    EXPECT_EQ(fields[1], "0") << "a skin came back from a file that cannot be read";
    expectOutcome(r, Status::CannotOpen);
}

TEST_F(BadSkins, ReadingWritesNothing)
{
    // The program folder and the home folder stay as they were, whatever the file held.
    const auto corpus = badskins::makeCorpus(good_);
    for (const auto& bad : corpus) {
        clear();
        writeAll(path(), bad.bytes);
        const auto before = listing(root_);
        skin::loadSkinFile(relative());
        ASSERT_EQ(listing(root_), before) << bad.name;
    }
    EXPECT_TRUE(fs::is_empty(root_ / "home"));
}

} // namespace
