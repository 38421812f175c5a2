#pragma once

// The rubble executable run as a player or CI would run it: through the shell, with `env`
// settings, its standard output read and its standard error kept in the test's scratch folder.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Scratch.h"

namespace testenv {

struct RunOutput {
    int exitCode = -1;
    std::string out, err;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline RunOutput RunRubble(const std::string& env, const std::string& args) {
    const std::string errPath = ScratchPath("stderr.txt");
    const std::string cmd =
        "env " + env + " '" + RUBBLE_BINARY + "' " + args + " 2>'" + errPath + "'";
    RunOutput r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadFile(errPath);
    return r;
}

}  // namespace testenv
