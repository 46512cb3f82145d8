#pragma once
// A disk that fills up half way: `grava` runs in a child process whose files can't grow past `limite`
// bytes (a write beyond fails as a full disk does). The child does no database work: it shares the
// parent's connection. Answers the child's exit code (what `grava` returned), -1 when it died.
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

inline int GravaComDiscoCheio(const std::function<int()>& grava, rlim_t limite = 1024) {
    const pid_t filho = fork();
    if (filho == 0) {
        alarm(60);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limite, limite};
        setrlimit(RLIMIT_FSIZE, &r);
        _exit(grava());
    }
    if (filho < 0) return -1;
    int estado = 0;
    if (waitpid(filho, &estado, 0) != filho || !WIFEXITED(estado)) return -1;
    return WEXITSTATUS(estado);
}
