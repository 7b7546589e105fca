// Does on purpose what the sanitizer run must catch, so that a build or an
// environment that quietly lost the sanitizers shows up as a failing test.
//   sanitizer_canary leak|overflow

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
void* volatile g_kept = nullptr; // volatile: the allocation must happen
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "leak") == 0) {
        g_kept = std::malloc(42);
        g_kept = nullptr; // no pointer left to it
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "overflow") == 0) {
        volatile int big = std::numeric_limits<int>::max();
        std::printf("%d\n", big + argc);
        return 0;
    }
    return 2;
}
