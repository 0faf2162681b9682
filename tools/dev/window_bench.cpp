// Latency and CPU of the window host, measured from outside as a person would
// see it: an X client that starts the game, watches its window's damage (the
// X server's record of what was drawn) and types with XTest.
//
//   window_bench [--keys N] [--key KEYSYM] [--cpu SECONDS] [--settle MS]
//                [--xserver-pid PID] [--wait-ms MS] [--timeout-ms MS] [--each 1] -- COMMAND [ARG ...]
//
// --key takes X key names, several separated by commas to be pressed in turn.
//
// It starts COMMAND (the game, whose environment takes it to the screen to
// measure), waits until its window "DORVEX" has shown its first frame and the
// screen has been still for --settle ms after --wait-ms, then:
//  * with --cpu S: the CPU time of the game's process (and of the X server's,
//    with --xserver-pid) over S seconds, and the window's updates a second;
//  * with --keys N: N presses of --key, each after a random part of a frame
//    and once the window is still, timed from the press to the first damage;
//    with --each 1 every press on a line of its own too (the monotonic clock's
//    time of the press in ms, and its latency), to set beside a trace of the game.
// Then it ends the game with SIGTERM.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {
double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The time a process's threads have run, in seconds: the scheduler's own
// count (/proc/PID/task/*/schedstat, in ns), not the tick-sampled user and
// system times, which miss or over-count a process that wakes in step with
// the timer tick. Threads that ended are not counted.
double CpuSeconds(pid_t pid) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task";
  double total = 0;
  if (DIR* tasks = opendir(dir.c_str())) {
    while (dirent* t = readdir(tasks)) {
      if (t->d_name[0] == '.') continue;
      std::ifstream in(dir + "/" + t->d_name + "/schedstat");
      unsigned long long ns = 0;
      if (in >> ns) total += double(ns) / 1e9;
    }
    closedir(tasks);
  }
  return total;
}

struct Options {
  int keys = 0;
  std::string key = "F3";
  double cpuSeconds = 0;
  double settleMs = 300;
  double waitMs = 3000;
  double timeoutMs = 500;  // a key with no damage by then changed nothing
  pid_t xserver = 0;
  bool each = false;
  std::vector<char*> command;
};

bool Parse(int argc, char** argv, Options& o) {
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return false;
    const char* v = argv[++i];
    if (a == "--keys") o.keys = std::atoi(v);
    else if (a == "--key") o.key = v;
    else if (a == "--cpu") o.cpuSeconds = std::atof(v);
    else if (a == "--settle") o.settleMs = std::atof(v);
    else if (a == "--wait-ms") o.waitMs = std::atof(v);
    else if (a == "--timeout-ms") o.timeoutMs = std::atof(v);
    else if (a == "--xserver-pid") o.xserver = pid_t(std::atoi(v));
    else if (a == "--each") o.each = std::atoi(v) != 0;
    else return false;
  }
  for (++i; i < argc; ++i) o.command.push_back(argv[i]);
  o.command.push_back(nullptr);
  return o.command.size() > 1;
}

class Watcher {
 public:
  explicit Watcher(Display* d) : d_(d) {
    int error;
    if (!XDamageQueryExtension(d_, &damageEvent_, &error)) {
      std::fprintf(stderr, "window_bench: the X server has no DAMAGE extension\n");
      std::exit(2);
    }
    XSelectInput(d_, DefaultRootWindow(d_), SubstructureNotifyMask);
  }

  // Reads the X events that came within timeoutMs; returns the time of the
  // first damage to the game's window among them, or a negative number.
  double Pump(double timeoutMs) {
    const double end = NowMs() + timeoutMs;
    double damagedAt = -1;
    for (;;) {
      while (XPending(d_)) {
        XEvent e;
        XNextEvent(d_, &e);
        const double at = NowMs();
        if (e.type == CreateNotify) Watch(e.xcreatewindow.window);
        if (e.type == damageEvent_ + XDamageNotify) {
          auto& de = reinterpret_cast<XDamageNotifyEvent&>(e);
          XDamageSubtract(d_, de.damage, None, None);
          if (IsGame(de.drawable)) {
            ++damages_;
            lastDamage_ = at;
            if (damagedAt < 0) damagedAt = at;
          }
        }
      }
      if (damagedAt >= 0) return damagedAt;
      const double left = end - NowMs();
      if (left <= 0) return -1;
      pollfd p{ConnectionNumber(d_), POLLIN, 0};
      poll(&p, 1, int(std::max(1.0, left)));
    }
  }

  // Waits until the window has had no damage for quietMs (at most 10 s).
  void WaitStill(double quietMs) {
    const double give = NowMs() + 10000;
    while (NowMs() < give) {
      Pump(5);
      if (NowMs() - lastDamage_ >= quietMs) return;
    }
  }

  Window game() const { return game_; }
  long damages() const { return damages_; }

 private:
  void Watch(Window w) {
    XDamageCreate(d_, w, XDamageReportNonEmpty);
    XSelectInput(d_, w, PropertyChangeMask);
  }
  bool IsGame(Drawable w) {
    if (game_) return w == game_;
    char* name = nullptr;
    bool is = XFetchName(d_, w, &name) && name && std::strcmp(name, "DORVEX") == 0;
    if (name) XFree(name);
    if (is) game_ = w;
    return is;
  }

  Display* d_;
  int damageEvent_ = 0;
  Window game_ = 0;
  long damages_ = 0;
  double lastDamage_ = 0;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p / 100.0 * double(v.size())))];
}

void MeasureCpu(Watcher& w, pid_t game, const Options& o) {
  const double t0 = NowMs(), c0 = CpuSeconds(game), x0 = o.xserver ? CpuSeconds(o.xserver) : 0;
  const long d0 = w.damages();
  while (NowMs() - t0 < o.cpuSeconds * 1000) w.Pump(100);
  const double seconds = (NowMs() - t0) / 1000;
  std::printf("cpu: dorvex %.2f %% of a core", 100 * (CpuSeconds(game) - c0) / seconds);
  if (o.xserver) std::printf(", X server %.2f %%", 100 * (CpuSeconds(o.xserver) - x0) / seconds);
  std::printf(", %.1f updates/s over %.0f s\n", double(w.damages() - d0) / seconds, seconds);
}

// The keys of --key, a comma-separated list pressed in turn.
std::vector<KeyCode> KeyCodes(Display* d, const std::string& list) {
  std::vector<KeyCode> codes;
  std::istringstream in(list);
  for (std::string name; std::getline(in, name, ',');) {
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (code == 0) {
      std::fprintf(stderr, "window_bench: no key %s\n", name.c_str());
      return {};
    }
    codes.push_back(code);
  }
  return codes;
}

void MeasureKeys(Display* d, Watcher& w, const Options& o) {
  const std::vector<KeyCode> codes = KeyCodes(d, o.key);
  if (codes.empty()) return;
  std::mt19937 random(17);
  std::vector<double> ms;
  int missed = 0;
  for (int i = 0; i < o.keys; ++i) {
    const KeyCode code = codes[size_t(i) % codes.size()];
    w.WaitStill(o.settleMs);
    w.Pump(std::uniform_real_distribution<double>(0, 16.7)(random));  // any phase of the frame
    XSetInputFocus(d, w.game(), RevertToParent, CurrentTime);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XFlush(d);
    const double sent = NowMs();
    const double damaged = w.Pump(o.timeoutMs);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
    if (damaged < 0) ++missed;
    else ms.push_back(damaged - sent);
    if (o.each) std::printf("key at %.3f ms: %.2f ms\n", sent, damaged < 0 ? -1.0 : damaged - sent);
  }
  const double within = double(std::count_if(ms.begin(), ms.end(), [](double v) { return v <= 16.7; }));
  std::printf("key %s to the first damage, %zu keys: p50 %.1f ms, p90 %.1f ms, max %.1f ms, %.0f %% within 16.7 ms",
              o.key.c_str(), ms.size(), Percentile(ms, 50), Percentile(ms, 90), Percentile(ms, 100),
              ms.empty() ? 0.0 : 100 * within / double(ms.size()));
  if (missed) std::printf(", %d without any change", missed);
  std::printf("\n");
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: window_bench [--keys N] [--key KEYSYM] [--cpu SECONDS] [--settle MS] [--wait-ms MS]\n"
                 "                    [--timeout-ms MS] [--xserver-pid PID] [--each 1] -- COMMAND [ARG ...]\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "window_bench: cannot open the display\n");
    return 2;
  }
  int event, error, major, minor;
  if (o.keys && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
    std::fprintf(stderr, "window_bench: the X server has no XTEST extension\n");
    return 2;
  }
  Watcher w(d);
  XSync(d, False);
  const double started = NowMs();
  const pid_t game = fork();
  if (game == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);  // the game's text screen is not ours to print
    execvp(o.command[0], o.command.data());
    std::perror("window_bench: exec");
    _exit(127);
  }
  const double first = w.Pump(10000);
  if (first < 0) {
    std::fprintf(stderr, "window_bench: no frame from the game within 10 s\n");
    kill(game, SIGTERM);
    return 1;
  }
  std::printf("first frame %.1f ms after exec\n", first - started);
  while (NowMs() - started < o.waitMs) w.Pump(50);
  if (o.cpuSeconds > 0) MeasureCpu(w, game, o);
  if (o.keys > 0) MeasureKeys(d, w, o);
  kill(game, SIGTERM);
  int status = 0;
  waitpid(game, &status, 0);
  XCloseDisplay(d);
  return 0;
}
