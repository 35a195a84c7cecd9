// Runs one command and prints its wall time in seconds, its peak resident
// memory in KiB (ru_maxrss from wait4), its exit status, and its user and
// system processor times in seconds.
//   chrono COMMAND [ARGUMENTS...]
// A small process of its own forks the command: a child's peak memory
// starts from its parent's, so the parent must weigh less than any
// assembler measured (a Python parent would hide them all).
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: chrono COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    timespec debut{}, fin{};
    clock_gettime(CLOCK_MONOTONIC, &debut);
    const pid_t pid = fork();
    if (pid == 0) {
        const int nul = open("/dev/null", O_RDWR);
        dup2(nul, 0);
        dup2(nul, 1);
        dup2(nul, 2);
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int statut = 0;
    rusage usage{};
    wait4(pid, &statut, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &fin);
    const double secondes = double(fin.tv_sec - debut.tv_sec) + double(fin.tv_nsec - debut.tv_nsec) / 1e9;
    const auto en_secondes = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    std::printf("%.6f %ld %d %.6f %.6f\n", secondes, usage.ru_maxrss, WIFEXITED(statut) ? WEXITSTATUS(statut) : 128,
                en_secondes(usage.ru_utime), en_secondes(usage.ru_stime));
    return 0;
}
