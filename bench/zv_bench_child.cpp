// Runs a program as its only child and writes that child's own figures to a file: processor time
// (user and system, ms) and peak resident memory (KiB). Being small, it hands the child next to
// nothing through the fork, so the peak is the program's alone and not the caller's.
//     zv_bench_child <figures file> <program> [arguments...]
// Exits with the program's exit status (128 + the signal when a signal ended it).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: zv_bench_child <figures file> <program> [arguments...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror("exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("wait4");
        return 2;
    }
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    // Written whole under another name and renamed: the caller reads the file as soon as it is there.
    const std::string part = std::string(argv[1]) + ".part";
    if (FILE* out = std::fopen(part.c_str(), "w")) {
        const bool written =
            std::fprintf(out, "%.3f %.3f %ld\n", ms(usage.ru_utime), ms(usage.ru_stime), usage.ru_maxrss) > 0;
        if (std::fclose(out) == 0 && written)
            std::rename(part.c_str(), argv[1]);
        else
            std::remove(part.c_str());
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
