// Stand-in for a companion program: writes its working folder and its
// arguments to the file named by VX_RECORD_FILE (each followed by a NUL byte,
// so that blanks, quotes and line breaks survive), then waits VX_SLEEP_MS
// milliseconds and, when VX_WAIT_FOR_FILE names a file, until that file
// exists, and ends with the exit code VX_EXIT_CODE, or by a crash when
// VX_CRASH is set.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

int numberFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* recordFile = std::getenv("VX_RECORD_FILE")) {
        std::string record;
        char cwd[4096] = {};
        if (getcwd(cwd, sizeof cwd)) {
            record += cwd;
        }
        record += '\0';
        for (int i = 1; i < argc; ++i) {
            record += argv[i];
            record += '\0';
        }
        // Written under a temporary name first, so a test waiting for the file
        // never reads half of it.
        const std::string partial = std::string(recordFile) + ".part";
        if (std::FILE* f = std::fopen(partial.c_str(), "wb")) {
            std::fwrite(record.data(), 1, record.size(), f);
            std::fclose(f);
            std::rename(partial.c_str(), recordFile);
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(numberFromEnvironment("VX_SLEEP_MS")));
    if (const char* awaited = std::getenv("VX_WAIT_FOR_FILE")) {
        while (access(awaited, F_OK) != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (std::getenv("VX_CRASH")) {
        // Killed rather than aborted: no core file is left behind.
        std::raise(SIGKILL);
    }
    return numberFromEnvironment("VX_EXIT_CODE");
}
