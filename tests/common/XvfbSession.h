#pragma once
// An X server of a test's own for tests that open real windows: Xvfb on a
// free display number of a high range (parallel test processes take
// different ones), reachable only through its local socket (-nolisten tcp),
// with the openbox window manager running inside it. JUCE's
// X11 windows need a window manager: without one an X error ends the process.
//
// While the session lives, DISPLAY in this process's environment names it
// (child processes inherit it); the previous value comes back at the end.
//
//   XvfbSession x;
//   if (! x.isRunning())
//       GTEST_SKIP() << x.getError();
//
// Needs the Debian packages xvfb and openbox (scripts/setup.sh).

#include "Deadlines.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

class XvfbSession
{
public:
    explicit XvfbSession(int screenWidth = 1280, int screenHeight = 1024)
    {
        if (! startServer(screenWidth, screenHeight) || ! startWindowManager())
        {
            stop();
            return;
        }
        if (const char* old = std::getenv("DISPLAY"))
        {
            hadDisplay = true;
            oldDisplay = old;
        }
        setenv("DISPLAY", displayName.c_str(), 1);
        running = true;
    }

    ~XvfbSession()
    {
        if (running)
        {
            if (hadDisplay)
                setenv("DISPLAY", oldDisplay.c_str(), 1);
            else
                unsetenv("DISPLAY");
        }
        stop();
    }

    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    bool isRunning() const { return running; }
    // Why the session could not start.
    const std::string& getError() const { return error; }
    // ":N"
    const std::string& getDisplayName() const { return displayName; }

private:
    // Xvfb and openbox start within moments; a busy machine may take longer.
    static constexpr int kStartTimeoutMs = kStateDeadlineMs;

    // Starts a program found on PATH with its output discarded. Descriptors
    // without close-on-exec stay open in it. Returns the process id or -1.
    static pid_t spawn(const std::vector<std::string>& arguments, char** environment)
    {
        std::vector<char*> argv;
        for (const auto& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment);
        posix_spawn_file_actions_destroy(&actions);
        return failed != 0 ? -1 : pid;
    }

    static bool hasExited(pid_t pid)
    {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) == pid;
    }

    static void terminate(pid_t& pid)
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        for (int i = 0; i < 200; ++i)
        {
            if (hasExited(pid))
            {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }

    // Display numbers are taken from a high range, never :0 and its
    // neighbours: JUCE connects to ":0.0" when DISPLAY is not set, so a test
    // server there would be joined by every other JUCE program on the
    // machine and cut them off when it ends.
    static constexpr int kFirstDisplay = 200;
    static constexpr int kDisplayRange = 800;
    static constexpr int kDisplayAttempts = 20;

    bool startServer(int width, int height)
    {
        const int first = kFirstDisplay + (int) (getpid() % kDisplayRange);
        for (int attempt = 0; attempt < kDisplayAttempts; ++attempt)
        {
            const int number = kFirstDisplay + (first - kFirstDisplay + attempt * 37) % kDisplayRange;
            struct stat info {};
            if (stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &info) == 0)
                continue;  // taken
            bool couldStart = true;
            if (startServerOn(number, width, height, couldStart))
                return true;
            if (! couldStart)
                return false;
        }
        error = "Xvfb did not start on any of " + std::to_string(kDisplayAttempts) + " display numbers";
        return false;
    }

    // Starts Xvfb on display :number. couldStart is false when Xvfb itself
    // cannot be run (trying other numbers will not help).
    bool startServerOn(int number, int width, int height, bool& couldStart)
    {
        int fds[2] = { -1, -1 };
        if (pipe(fds) != 0)
        {
            error = "cannot create a pipe for Xvfb";
            couldStart = false;
            return false;
        }
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        serverPid = spawn({ "Xvfb", ":" + std::to_string(number), "-displayfd", std::to_string(fds[1]), "-nolisten",
                            "tcp", "-screen", "0", std::to_string(width) + "x" + std::to_string(height) + "x24" },
                          environ);
        close(fds[1]);
        if (serverPid < 0)
        {
            close(fds[0]);
            error = "cannot start Xvfb (Debian package xvfb)";
            couldStart = false;
            return false;
        }

        // Xvfb writes its display number and a newline once it accepts
        // clients, and exits (closing the pipe) when the display is taken.
        std::string written;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
        while (written.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        {
            pollfd p { fds[0], POLLIN, 0 };
            if (poll(&p, 1, 100) > 0)
            {
                char buffer[32];
                const auto n = read(fds[0], buffer, sizeof(buffer));
                if (n <= 0)
                    break;
                written.append(buffer, (size_t) n);
            }
        }
        close(fds[0]);
        if (written != std::to_string(number) + "\n")
        {
            terminate(serverPid);
            return false;
        }
        displayName = ":" + std::to_string(number);
        return true;
    }

    bool startWindowManager()
    {
        // openbox runs its --startup command once it manages the screen; the
        // command leaves a file behind that says so.
        char folderTemplate[] = "/tmp/tamro_xvfb_XXXXXX";
        if (mkdtemp(folderTemplate) == nullptr)
        {
            error = "cannot create a temporary folder";
            return false;
        }
        folder = folderTemplate;
        const std::string marker = folder + "/ready";

        std::vector<std::string> environment { "DISPLAY=" + displayName };
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0)
                environment.emplace_back(*e);
        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        windowManagerPid = spawn({ "openbox", "--sm-disable", "--startup", "touch " + marker }, envp.data());
        if (windowManagerPid < 0)
        {
            error = "cannot start openbox (Debian package openbox)";
            return false;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
        struct stat info {};
        while (stat(marker.c_str(), &info) != 0)
        {
            const bool exited = hasExited(windowManagerPid);
            if (exited || std::chrono::steady_clock::now() > deadline)
            {
                if (exited)
                    windowManagerPid = -1;
                error = "openbox did not start on " + displayName + " (is the openbox package installed?)";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    void stop()
    {
        terminate(windowManagerPid);
        terminate(serverPid);
        if (! folder.empty())
        {
            unlink((folder + "/ready").c_str());
            rmdir(folder.c_str());
            folder.clear();
        }
        running = false;
    }

    pid_t serverPid = -1;
    pid_t windowManagerPid = -1;
    std::string displayName, error, folder, oldDisplay;
    bool hadDisplay = false;
    bool running = false;
};
