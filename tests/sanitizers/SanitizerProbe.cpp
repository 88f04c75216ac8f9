// A fault of each kind the sanitizer build must report, one per run: proof that the settings
// are linked in and that no suppression reaches our own code.
//   maiduo-sanitizer-probe leak|heap-overflow|stack-use-after-return|signed-overflow
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

struct Node {
    Node* next = nullptr;
    char payload[40] = {};
};

Node* kept = nullptr;

__attribute__((noinline)) void leak()
{
    kept = new Node;
    kept = nullptr; // the only pointer to it is gone
}

__attribute__((noinline)) int heapOverflow(int size)
{
    // A size known only at run time: AddressSanitizer, not UBSan's object size check, sees it.
    auto* bytes = new unsigned char[size];
    std::memset(bytes, 1, size);
    const int value = bytes[size];
    delete[] bytes;
    return value;
}

__attribute__((noinline)) int* localAddress()
{
    int local[4] = {1, 2, 3, 4};
    int* volatile escaped = local;
    // NOLINTNEXTLINE(clang-analyzer-core.StackAddressEscape): the fault this probe is for
    return escaped;
}

__attribute__((noinline)) int signedOverflow(int value)
{
    return value + 1;
}

} // namespace

int main(int argc, char* argv[])
{
    const char* kind = argc > 1 ? argv[1] : "";
    volatile int sink = 0;
    if (std::strcmp(kind, "leak") == 0)
        leak();
    else if (std::strcmp(kind, "heap-overflow") == 0)
        sink = heapOverflow(argc + 14); // reads one past the end
    else if (std::strcmp(kind, "stack-use-after-return") == 0)
        sink = localAddress()[1];
    else if (std::strcmp(kind, "signed-overflow") == 0)
        sink = signedOverflow(std::numeric_limits<int>::max() - 2 + argc);
    else
        return 2;
    std::printf("%d\n", sink);
    return 0;
}
