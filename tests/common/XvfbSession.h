#pragma once

// A private X display for tests that show real windows: starts Xvfb on a
// display number it picks itself (-displayfd, local socket only), then the
// openbox window manager inside it (without a window manager JUCE's X11 code
// hits an X error that ends the process), and points DISPLAY at it for this
// process and the processes it starts. Everything is stopped and DISPLAY
// restored when the session ends.
//
// Usage:
//   XvfbSession x;
//   if (! x.isRunning())
//       GTEST_SKIP() << x.failure();
//
// Plain POSIX, no JUCE: usable from any test program.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

class XvfbSession
{
public:
    explicit XvfbSession (int width = 1280, int height = 800)
    {
        if (! onPath ("Xvfb"))
        {
            why = "Xvfb is not installed";
            return;
        }
        if (! onPath ("openbox"))
        {
            why = "openbox is not installed";
            return;
        }
        if (! startServer (width, height) || ! startWindowManager())
        {
            stop();
            return;
        }

        if (const char* old = std::getenv ("DISPLAY"))
        {
            hadDisplay = true;
            oldDisplay = old;
        }
        setenv ("DISPLAY", name.c_str(), 1);
        running = true;
    }

    ~XvfbSession()
    {
        if (running)
        {
            if (hadDisplay)
                setenv ("DISPLAY", oldDisplay.c_str(), 1);
            else
                unsetenv ("DISPLAY");
        }
        stop();
    }

    bool isRunning() const noexcept { return running; }
    // The display name, e.g. ":7".
    const std::string& display() const noexcept { return name; }
    // Why no display could be started.
    const std::string& failure() const noexcept { return why; }

    XvfbSession (const XvfbSession&) = delete;
    XvfbSession& operator= (const XvfbSession&) = delete;

private:
    static bool onPath (const std::string& program)
    {
        const char* path = std::getenv ("PATH");
        std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
        size_t start = 0;

        while (start <= dirs.size())
        {
            const size_t end = dirs.find (':', start);
            const std::string dir = dirs.substr (start, end == std::string::npos ? std::string::npos : end - start);

            if (! dir.empty() && access ((dir + "/" + program).c_str(), X_OK) == 0)
                return true;
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return false;
    }

    // Output of the started programs goes nowhere; the test's output stays readable.
    static void silenceOutput()
    {
        const int devNull = open ("/dev/null", O_RDWR);
        if (devNull >= 0)
        {
            dup2 (devNull, STDIN_FILENO);
            dup2 (devNull, STDOUT_FILENO);
            dup2 (devNull, STDERR_FILENO);
            if (devNull > STDERR_FILENO)
                close (devNull);
        }
    }

    bool startServer (int width, int height)
    {
        int fds[2];
        if (pipe (fds) != 0)
        {
            why = "no pipe for Xvfb";
            return false;
        }

        const std::string fd = std::to_string (fds[1]);
        const std::string screen = std::to_string (width) + "x" + std::to_string (height) + "x24";

        serverPid = fork();
        if (serverPid == 0)
        {
            close (fds[0]);
            silenceOutput();
            execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(),
                    (char*) nullptr);
            _exit (127);
        }
        close (fds[1]);

        if (serverPid < 0)
        {
            close (fds[0]);
            why = "could not start Xvfb";
            return false;
        }

        // Xvfb writes the display number once it accepts connections.
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);

        while (std::chrono::steady_clock::now() < deadline)
        {
            pollfd p { fds[0], POLLIN, 0 };
            if (poll (&p, 1, 100) <= 0)
                continue;

            char c = 0;
            const auto got = read (fds[0], &c, 1);
            if (got <= 0 || c == '\n')
                break;
            number += c;
        }
        close (fds[0]);

        if (number.empty())
        {
            why = "Xvfb did not start";
            return false;
        }

        name = ":" + number;
        return true;
    }

    bool startWindowManager()
    {
        // Made before fork: the child only calls what is safe there. openbox
        // runs the startup command once it manages the screen.
        const std::string displayVariable = "DISPLAY=" + name;
        const std::string readyFile = "/tmp/xvfbsession_wm_ready_" + std::to_string (getpid()) + "_" + name.substr (1);
        const std::string startup = "touch " + readyFile;
        unlink (readyFile.c_str());

        wmPid = fork();
        if (wmPid == 0)
        {
            silenceOutput();
            execlp ("env", "env", displayVariable.c_str(), "openbox", "--sm-disable", "--startup", startup.c_str(),
                    (char*) nullptr);
            _exit (127);
        }

        if (wmPid < 0)
        {
            why = "could not start openbox";
            return false;
        }

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (15);
        bool ready = false;

        while (! ready && std::chrono::steady_clock::now() < deadline)
        {
            if (waitpid (wmPid, nullptr, WNOHANG) != 0)
            {
                wmPid = -1;
                why = "openbox ended at once";
                return false;
            }
            ready = access (readyFile.c_str(), F_OK) == 0;
            if (! ready)
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        unlink (readyFile.c_str());

        if (! ready)
            why = "openbox did not start";
        return ready;
    }

    static void end (pid_t& pid)
    {
        if (pid <= 0)
            return;

        kill (pid, SIGTERM);

        for (int i = 0; i < 50; ++i)
        {
            if (waitpid (pid, nullptr, WNOHANG) != 0)
            {
                pid = -1;
                return;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }

    void stop()
    {
        end (wmPid);
        end (serverPid);
        running = false;
    }

    pid_t serverPid = -1;
    pid_t wmPid = -1;
    bool running = false;
    bool hadDisplay = false;
    std::string oldDisplay;
    std::string name;
    std::string why;
};
