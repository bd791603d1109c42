/*
 * Reads the options, prepares the server and runs it until a signal asks it to stop; bad options
 * and a failed preparation end the program before that.
 */
#include "options.h"
#include "server.h"

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

int main(int argc, char **argv) {
    using namespace devserver;
    const std::vector<std::string> args(argv + 1, argv + argc);
    int exitCode = 0;
    std::string message;
    const std::optional<Options> options = parseOptions(args, exitCode, message);
    if (!options) {
        std::fputs(message.c_str(), exitCode == 0 ? stdout : stderr);
        if (exitCode != 0)
            std::fputs("\n", stderr);
        return exitCode;
    }

    // Termination stopSignals are taken by one waiting thread, which stops the server in an orderly way.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Blocked before the server is built, because new threads inherit the mask; a thread without
    // it could take the signal and end the process at once.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a closed connection then returns an error and does not kill the process.
    std::signal(SIGPIPE, SIG_IGN);

    DevServer server(*options);
    std::string error;
    if (!server.prepare(error)) {
        std::fprintf(stderr, "devserver: %s\n", error.c_str());
        return 1;
    }
    std::thread([&server, stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        std::fprintf(stderr, "devserver: stopping (signal %d)\n", received);
        server.stop();
    }).detach();
    return server.run();
}
