// A PulseAudio server of a test's own, in a private runtime directory (no
// system service, never the user's), with a null sink of 44,100 Hz mono; its
// monitor recorded by parec when asked. Env() is what a program needs to find it.
// Idle, the null sink renders two seconds ahead, and takes none of it back
// once a stream has asked it for less, so that a stream's first sound waits
// for it (a desktop's card takes it back at once); `running` keeps a stream
// of silence playing with a short latency, as a busy desktop would.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

class PulseServer {
 public:
  static bool Installed(bool recorder) {
    return std::system("command -v pulseaudio > /dev/null") == 0 &&
           (!recorder || std::system("command -v parec > /dev/null && command -v pacat > /dev/null") == 0);
  }

  PulseServer(const std::filesystem::path& dir, bool record, bool running = false) : dir_(dir) {
    // The runtime directory is short whatever the test's name: a socket's
    // path may not be longer than 107 bytes.
    char runtime[] = "/tmp/dorvex-pulse.XXXXXX";
    if (!mkdtemp(runtime)) return;
    runtime_ = runtime;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "server.pa") << "load-module module-native-protocol-unix\n"
                                        "load-module module-null-sink sink_name=null rate=44100 channels=1 format=s16le\n"
                                        "set-default-sink null\n";
    server_ = Spawn("pulseaudio -n -F server.pa --daemonize=no --exit-idle-time=-1 --use-pid-file=no "
                    "--disable-shm=yes --log-target=file:" + (dir / "server.log").string());
    for (int i = 0; i < 100 && !std::filesystem::exists(Socket()); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!std::filesystem::exists(Socket())) return;
    running_ = true;
    if (running) {
      player_ = Spawn("pacat --raw --format=s16le --rate=44100 --channels=1 --latency-msec=10 < /dev/zero");
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    }
    if (!record) return;
    recorder_ = Spawn("parec -d null.monitor --format=s16le --rate=44100 --channels=1 --raw monitor.raw");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ~PulseServer() { Stop(); }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool Running() const { return running_; }
  std::string Log() const { return Read(dir_ / "server.log"); }
  std::map<std::string, std::string> Env() const {
    return {{"HOME", dir_.string()}, {"XDG_RUNTIME_DIR", runtime_.string()}, {"SDL_AUDIODRIVER", "pulseaudio"}};
  }
  // The monitor's samples, once the sink's last moments have reached it; stops the server.
  std::string Recording() {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Stop();
    return Read(dir_ / "monitor.raw");
  }

 private:
  std::filesystem::path Socket() const { return runtime_ / "pulse/native"; }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  pid_t Spawn(const std::string& command) {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(95);
      setenv("HOME", dir_.c_str(), 1);
      setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
      execl("/bin/sh", "sh", "-c", ("exec " + command + " 2>/dev/null").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }
  void Stop() {
    for (pid_t* p : {&recorder_, &player_, &server_})
      if (*p > 0) {
        kill(*p, SIGTERM);
        waitpid(*p, nullptr, 0);
        *p = -1;
      }
    std::error_code ignored;
    if (!runtime_.empty()) std::filesystem::remove_all(runtime_, ignored);
    runtime_.clear();
  }
  std::filesystem::path dir_, runtime_;
  bool running_ = false;
  pid_t server_ = -1, recorder_ = -1, player_ = -1;
};
