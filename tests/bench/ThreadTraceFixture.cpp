// A program whose threads do known work, for tst_threadtrace:
//   threadtrace_fixture <how> <threads> <wake-ups>
// says "ready", waits for a byte on its input, then starts <threads> threads
// that each sleep and wake <wake-ups> times (1 ms apart) and, by <how>:
//   end    end right after
//   stay   stay until the end of the program
//   burn   run on a CPU for <wake-ups> ms instead, then end
//   exit   end, and the program with them
// says "done <n>", n the times its threads were put on a CPU by their own
// count, waits for another byte and ends (exit code 0).
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// The times the calling thread was put on a CPU: once per switch away, and
// once for the run it is in.
long runsOfThisThread()
{
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw + 1;
}

bool waitForByte()
{
    char byte = 0;
    return ::read(0, &byte, 1) == 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    const std::string how = argv[1];
    const int count = std::atoi(argv[2]);
    const int wakeUps = std::atoi(argv[3]);
    // A thread that sleeps throughout, as a program's helpers do.
    std::thread sleeper([] { ::pause(); });
    sleeper.detach();
    say("ready\n");
    if (!waitForByte())
        return 1;

    std::vector<std::thread> threads;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    long runs = 0;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&] {
            if (how == "burn") {
                // CPU time, not wall time: the same work however busy the machine is.
                timespec used{};
                volatile unsigned spin = 0;
                do {
                    for (int k = 0; k < 10000; ++k)
                        spin = spin + 1;
                    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
                } while (used.tv_sec * 1000 + used.tv_nsec / 1000000 < wakeUps);
            } else {
                for (int k = 0; k < wakeUps; ++k)
                    ::usleep(1000);
            }
            {
                const std::lock_guard lock(mutex);
                runs += runsOfThisThread();
            }
            if (how == "stay") {
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return release; });
            }
        });
    }
    if (how != "stay") {
        for (std::thread &thread : threads)
            thread.join();
        threads.clear();
    } else {
        // The threads wait for the end once their wake-ups are done.
        ::usleep(useconds_t(wakeUps) * 1000 + 200000);
    }
    {
        const std::lock_guard lock(mutex);
        const std::string done = "done " + std::to_string(runs) + "\n";
        say(done.c_str());
    }
    if (how == "exit")
        std::exit(3);
    if (!waitForByte())
        return 1;
    {
        const std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    for (std::thread &thread : threads)
        thread.join();
    say("bye\n");
    return 0;
}
