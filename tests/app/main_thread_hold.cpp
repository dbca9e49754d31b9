#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program (the arguments) and, on the lines read from standard
// input, holds its main thread while the others go on: "hold" once that
// thread waits in its event loop (poll), "go" to let it run again. Prints
// "held" and "going" when done; ends with the program's exit status once
// standard input has ended, and ends the program when it is terminated.

namespace {

pid_t program = 0;

void endProgram(int)
{
    kill(program, SIGKILL);
    std::_Exit(1);
}

// Whether the thread `tid` waits in poll() or ppoll().
bool polling(pid_t tid)
{
    std::ifstream file("/proc/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return file >> number && (number == SYS_poll || number == SYS_ppoll);
}

void say(const char *what)
{
    std::printf("%s\n", what);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: main_thread_hold PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const pid_t pid = fork();
    program = pid;
    std::signal(SIGTERM, endProgram);
    if (pid == 0) {
        // Its input is not the commands.
        std::freopen("/dev/null", "r", stdin);
        execv(argv[1], argv + 1);
        std::_Exit(127);
    }
    bool held = false;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line == "hold" && !held) {
            while (!polling(pid))
                usleep(1000);
            if (ptrace(PTRACE_SEIZE, pid, nullptr, nullptr) != 0 ||
                ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0) {
                std::fprintf(stderr, "ptrace: %s\n", std::strerror(errno));
                kill(pid, SIGKILL);
                return 77;
            }
            int status = 0;
            waitpid(pid, &status, __WALL);
            held = true;
            say("held");
        } else if (line == "go" && held) {
            ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
            held = false;
            say("going");
        }
    }
    if (held)
        ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
