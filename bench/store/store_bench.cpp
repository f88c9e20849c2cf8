// Loading the settings store next to reading its bytes: the floor is one read(2) loop over
// the same file, so the ratio shows what parsing adds. Keys and values in one key both
// scale, since either used to make the parse quadratic.
#include "store/registry_file.h"
#include "store/registry_text.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace nightglow::store;

// A store of `keys` sections with two values each, or one section of `values` values.
std::string StoreText(int keys, int valuesInOneKey)
{
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    char line[128];
    for (int k = 0; k < keys; ++k) {
        std::snprintf(line, sizeof line, "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Item%06d]\r\n", k);
        text += line;
        std::snprintf(line, sizeof line, "\"Name\"=\"/home/ann/shows/show%06d.ngq\"\r\n\"Speed\"=dword:%08x\r\n\r\n", k,
                      k);
        text += line;
    }
    if (valuesInOneKey > 0)
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvane\\Many]\r\n";
    for (int v = 0; v < valuesInOneKey; ++v) {
        std::snprintf(line, sizeof line, "\"Value%06d\"=dword:%08x\r\n", v, v);
        text += line;
    }
    return text;
}

class StoreFile {
public:
    StoreFile(int keys, int values)
    {
        std::string pattern = (fs::temp_directory_path() / "nightglow-store-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        path_ = (dir_ / "registry.reg").string();
        const std::string text = StoreText(keys, values);
        std::ofstream(path_, std::ios::binary) << text;
        bytes_ = static_cast<std::int64_t>(text.size());
    }
    ~StoreFile() { fs::remove_all(dir_); }
    const std::string& path() const { return path_; }
    std::int64_t bytes() const { return bytes_; }

private:
    fs::path dir_;
    std::string path_;
    std::int64_t bytes_ = 0;
};

void ReadBytes(benchmark::State& state, int keys, int values)
{
    StoreFile file(keys, values);
    std::string text;
    for (auto _ : state) {
        text.clear();
        const int fd = ::open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * file.bytes());
}

void Load(benchmark::State& state, int keys, int values)
{
    StoreFile file(keys, values);
    for (auto _ : state) {
        auto store = ReadStore(file.path());
        if (!store)
            state.SkipWithError("store did not load");
        benchmark::DoNotOptimize(store);
    }
    state.SetBytesProcessed(state.iterations() * file.bytes());
}

BENCHMARK_CAPTURE(ReadBytes, keys10000, 10000, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, keys10000, 10000, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadBytes, keys100000, 100000, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, keys100000, 100000, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadBytes, values40000, 0, 40000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Load, values40000, 0, 40000)->Unit(benchmark::kMillisecond);

// Prints each load's time as a multiple of reading the same bytes, from this run's figures.
// CPU time, which counts the kernel's part of reading: on a shared machine the wall clock
// mostly measures the neighbours.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [name, time] : times_) {
            if (name.rfind("Load/", 0) != 0)
                continue;
            const auto floor = times_.find("ReadBytes/" + name.substr(5));
            if (floor != times_.end() && floor->second > 0)
                std::printf("%-40s %6.1fx reading the bytes\n", name.c_str(), time / floor->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
