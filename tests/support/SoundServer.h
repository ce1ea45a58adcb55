#pragma once
// A private sound server for a test: its own process, socket and folder, with one sink that
// writes what it plays, in real time, to a FIFO that the test reads. Nothing of the desktop's
// own sound is touched.

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

class TSoundServer {
  public:
    // `format` as the server names sample formats ("s16le", "s32le", "float32le", "u8").
    TSoundServer(const std::string& format, int rate) {
        const std::string fifo = Dir.File("capture");
        {
            std::ofstream script(Dir.File("server.pa"));
            script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << Socket()
                   << "\n"
                   << "load-module module-pipe-sink sink_name=capture file=" << fifo
                   << " format=" << format << " rate=" << rate
                   << " channels=2 use_system_clock_for_timing=yes\n"
                   << "set-default-sink capture\n";
        }
        Pid = fork();
        if (Pid == 0) {
            const std::string home = Dir.File("");
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
            setenv("PULSE_RUNTIME_PATH", home.c_str(), 1);
            setenv("PULSE_STATE_PATH", home.c_str(), 1);
            const std::string script = "--file=" + Dir.File("server.pa");
            const std::string log = Dir.File("server.log");
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                   "--use-pid-file=no", "--disable-shm=yes", "--log-target=stderr", script.c_str(),
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        // Ready when its socket and the sink's FIFO are there.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(Pid, &status, WNOHANG) == Pid) {
                Pid = -1;
                const std::string log = TTempDir::Read(Dir.File("server.log"));
                Why = WIFEXITED(status) && WEXITSTATUS(status) == 127
                          ? "pulseaudio is not installed"
                          : "pulseaudio did not start: " + log;
                OurFault = ScriptRefused(log);
                return;
            }
            if (std::filesystem::exists(Socket()) && std::filesystem::exists(fifo))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!std::filesystem::exists(Socket())) {
            Why = "pulseaudio made no socket within 15 s";
            Kill();
            return;
        }
        Fifo = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        Reader = std::thread([this] { Capture(); });
    }
    ~TSoundServer() {
        Kill();
        Reading = false;
        if (Reader.joinable())
            Reader.join();
        if (Fifo >= 0)
            close(Fifo);
    }
    TSoundServer(const TSoundServer&) = delete;
    TSoundServer& operator=(const TSoundServer&) = delete;

    // Empty when the server runs; else why it does not.
    const std::string& Problem() const { return Why; }
    // Whether it does not run for a fault of the test's own (the server refused the script
    // that sets up its sink) rather than a limit of the machine.
    bool ProblemIsOurs() const { return OurFault; }
    // For PULSE_SERVER.
    std::string Address() const { return "unix:" + Socket(); }
    // Everything the sink has played so far (silence included).
    std::vector<std::uint8_t> Captured() const {
        std::lock_guard guard(Lock);
        return Bytes;
    }
    std::size_t CapturedSize() const {
        std::lock_guard guard(Lock);
        return Bytes.size();
    }
    void Kill() {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
            Pid = -1;
        }
    }

  private:
    // The server's own words for a script it cannot take: a command it does not know, a
    // module that does not load with the arguments given.
    static bool ScriptRefused(const std::string& log) {
        for (const char* said :
             {"Unknown command", "Module load failed", "Failed to load module", "Failed to parse"})
            if (log.find(said) != std::string::npos)
                return true;
        return false;
    }
    bool OurFault = false;
    std::string Socket() const { return Dir.File("native"); }
    void Capture() {
        std::vector<std::uint8_t> buffer(65536);
        while (Reading) {
            pollfd ready{Fifo, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0)
                continue;
            const ssize_t n = read(Fifo, buffer.data(), buffer.size());
            if (n <= 0)
                continue;
            std::lock_guard guard(Lock);
            Bytes.insert(Bytes.end(), buffer.begin(), buffer.begin() + n);
        }
    }

    TTempDir Dir;
    pid_t Pid = -1;
    std::string Why;
    int Fifo = -1;
    std::atomic<bool> Reading{true};
    std::thread Reader;
    mutable std::mutex Lock;
    std::vector<std::uint8_t> Bytes;
};
