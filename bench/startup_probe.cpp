// Start-up of a GUI program as the X server sees it: the time from exec to
// its window being mapped and to the first drawing into that window, then its
// resident memory once it has settled.
//
//   bench_startup_probe [--settle MS] [--pixel X,Y] -- PROGRAM [ARGS...]
//
// prints: mapped_ms=… painted_ms=… cpu_ms=… rss_kb=… gui_ms=… faults=… pixel=#RRGGBB
//
// The probe listens on the root window for new top-level windows and puts a
// DAMAGE watch on each as it is created; the server reports the first drawing
// into a window as it happens, so nothing is polled. A Qt window has no
// background of its own, so that first drawing is the program's own first
// frame. The pixel, read right after it, shows what was drawn. cpu_ms is the
// run time of all the program's threads up to then (schedstat), which a busy
// machine disturbs less than the wall clock; gui_ms that of the main thread
// alone, where the first frame is made; faults the minor page faults of the
// whole program up to then, each a page of memory touched for the first
// time, which the instruction count misses. Linux and X11 only; meant for a
// private Xvfb with no window manager.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

long rssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The run time of one thread, in ms.
double threadMs(pid_t pid, pid_t tid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) +
                       "/schedstat");
    double run = 0;
    stat >> run;
    return run / 1e6;
}

// Field 10 of /proc/PID/stat, counted after the name in brackets, which
// may hold spaces.
long minorFaults(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto end = line.rfind(')');
    if (end == std::string::npos)
        return -1;
    const char* p = line.c_str() + end + 1;
    for (int field = 3; field < 10; ++field) {
        while (*p == ' ')
            ++p;
        while (*p && *p != ' ')
            ++p;
    }
    return std::strtol(p, nullptr, 10);
}

double cpuMs(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR* dir = opendir(tasks.c_str())) {
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
            double run = 0;
            if (stat >> run)
                ns += run;
        }
        closedir(dir);
    }
    return ns / 1e6;
}

unsigned pixelAt(xcb_connection_t* c, xcb_window_t window, int x, int y)
{
    unsigned pixel = 0;
    auto* image = xcb_get_image_reply(c,
                                      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                                                    static_cast<int16_t>(x),
                                                    static_cast<int16_t>(y), 1, 1, ~0u),
                                      nullptr);
    if (image && xcb_get_image_data_length(image) >= 4)
        std::memcpy(&pixel, xcb_get_image_data(image), 4);
    free(image);
    return pixel;
}

struct Window {
    int width = 0;
    int height = 0;
    bool mapped = false;
    xcb_damage_damage_t damage = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    int settleMs = 1000;
    int px = 0, py = 0;
    int arg = 1;
    for (; arg < argc && std::strcmp(argv[arg], "--") != 0; ++arg) {
        if (std::strcmp(argv[arg], "--settle") == 0 && arg + 1 < argc)
            settleMs = std::atoi(argv[++arg]);
        else if (std::strcmp(argv[arg], "--pixel") == 0 && arg + 1 < argc)
            std::sscanf(argv[++arg], "%d,%d", &px, &py);
    }
    if (arg + 1 >= argc) {
        std::fprintf(stderr, "usage: bench_startup_probe [--settle MS] [--pixel X,Y] -- "
                             "PROGRAM [ARGS...]\n");
        return 2;
    }
    char** program = argv + arg + 1;

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_startup_probe: cannot open the display\n");
        return 2;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "bench_startup_probe: the X server has no DAMAGE\n");
        return 2;
    }
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* e = xcb_request_check(
            c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask))) {
        std::fprintf(stderr, "bench_startup_probe: cannot watch the root window\n");
        free(e);
        return 2;
    }

    const Clock::time_point t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, program[0], nullptr, nullptr, program, environ) != 0) {
        std::fprintf(stderr, "bench_startup_probe: cannot start %s\n", program[0]);
        return 2;
    }

    std::map<xcb_window_t, Window> windows;
    double mappedMs = -1, paintedMs = -1, cpu = -1, guiCpu = -1;
    long faults = -1;
    unsigned pixel = 0;
    xcb_window_t main = XCB_NONE;
    const int fd = xcb_get_file_descriptor(c);
    while (paintedMs < 0 && msSince(t0) < 30000) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (!event) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
            if (xcb_connection_has_error(c))
                break;
            continue;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            const xcb_damage_damage_t id = xcb_generate_id(c);
            windows[e->window] = {e->width, e->height, false, id};
            xcb_damage_create(c, id, e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(c);
        } else if (type == XCB_MAP_NOTIFY) {
            auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            auto it = windows.find(e->window);
            // Small or unknown windows are Qt's helpers, not the program's window.
            if (it != windows.end() && it->second.width >= 100 && it->second.height >= 100 &&
                main == XCB_NONE) {
                it->second.mapped = true;
                main = e->window;
                mappedMs = msSince(t0);
            }
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            auto* e = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            if (main != XCB_NONE && e->drawable == main) {
                const double at = msSince(t0);
                const double run = cpuMs(pid);
                const double gui = threadMs(pid, pid);
                const long faulted = minorFaults(pid);
                pixel = pixelAt(c, main, px, py);
                // Under load the server may report the exposure of the new
                // window before the program drew anything: still black.
                if ((pixel & 0xffffffu) != 0 || at - mappedMs > 5000) {
                    paintedMs = at;
                    cpu = run;
                    guiCpu = gui;
                    faults = faulted;
                } else {
                    // Emptied, so that the next drawing is reported again.
                    xcb_damage_subtract(c, windows[main].damage, XCB_NONE, XCB_NONE);
                    xcb_flush(c);
                }
            }
        }
        free(event);
    }

    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    const long rss = rssKb(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    xcb_disconnect(c);

    if (paintedMs < 0) {
        std::fprintf(stderr, "bench_startup_probe: no window was %s\n",
                     mappedMs < 0 ? "mapped" : "painted");
        return 1;
    }
    std::printf("mapped_ms=%.2f painted_ms=%.2f cpu_ms=%.2f rss_kb=%ld gui_ms=%.2f faults=%ld "
                "pixel=#%06X\n",
                mappedMs, paintedMs, cpu, rss, guiCpu, faults, pixel & 0xffffffu);
    return 0;
}
