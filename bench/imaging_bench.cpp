// Composition against the floor of what libjpeg-turbo alone needs for the same work
// (decoding the shots at the chosen DCT scale and encoding one page), measured in the
// same run and printed as ratios; the chroma key in megapixels per second; and the peak
// memory of one print composition in a separate velano-tool process.
#include "chroma_key.h"
#include "codecs.h"
#include "compose.h"
#include "pattern_library.h"
#include "resample.h"
#include "screen_resolution.h"
#include "shots.h"

#include "eds/sim_jpeg.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using namespace velano::imaging;

namespace {

constexpr int kShotWidth = 6000;
constexpr int kShotHeight = 4000;
constexpr int kGrain = 24;

const fs::path kData = VELANO_BENCH_DATA;

std::string shotPath(int k)
{
    return (kData / "home" / "tmp" / ("shot" + std::to_string(k) + ".jpg")).string();
}

// The installation the benchmark composes in: four 24-megapixel shots, a frame overlay,
// entry 1 with four slots and entry 2 with one. Made once, kept in the build folder.
void prepareInstallation()
{
    const fs::path home = kData / "home";
    fs::create_directories(home / "tmp");
    fs::create_directories(home / "FRAMES");
    setenv("VELANO_HOME", home.c_str(), 1);
    setenv("VELANO_REGISTRY_DIR", (kData / "registry").c_str(), 1);
    for (int k = 1; k <= 4; ++k)
        if (!fs::exists(shotPath(k))) {
            std::cerr << "making " << shotPath(k) << "\n";
            writeJpeg(velano::bench::photoLike(kShotWidth, kShotHeight, k, kGrain), shotPath(k), 95);
        }
    const std::string frame = (home / "FRAMES" / "frame.png").string();
    if (!fs::exists(frame)) {
        Image overlay = Image::rgba(1795, 1204);
        overlay.fill(0, 0, 0, 0);
        for (int y = 0; y < overlay.height(); ++y)
            for (int x = 0; x < overlay.width(); ++x) {
                const bool border =
                    x < 40 || y < 40 || x >= 1755 || y >= 1164 || (x > 890 && x < 905) || (y > 595 && y < 610);
                if (border) {
                    uint8_t *p = overlay.pixel(x, y);
                    p[0] = 200;
                    p[1] = 30 + (x % 50);
                    p[2] = 60;
                    p[3] = 230;
                }
            }
        writePng(overlay, frame, 6);
    }
    std::ofstream(home / "config.ini", std::ios::binary)
        << "[FRAMES]\r\ncount=2\r\n"
           "[FRAMES1]\r\nname=frame.png\r\nW=152\r\nH=102\r\n"
           "X1=4\r\nY1=4\r\nW1=70\r\nH1=46\r\nX2=78\r\nY2=4\r\nW2=70\r\nH2=46\r\n"
           "X3=4\r\nY3=52\r\nW3=70\r\nH3=46\r\nX4=78\r\nY4=52\r\nW4=70\r\nH4=46\r\n"
           "[FRAMES2]\r\nname=frame.png\r\nW=152\r\nH=102\r\nX1=4\r\nY1=4\r\nW1=144\r\nH1=94\r\n";
}

ComposeRequest request(int entry, int slots, int dpi, int threads)
{
    ComposeRequest r;
    r.pattern = PatternEntry::load(kFrames, entry);
    for (int k = 1; k <= slots; ++k)
        r.shots.push_back(shotPath(k));
    r.dpi = dpi;
    r.preview = dpi < 300;
    r.threads = threads;
    return r;
}

// Shots of the simulated camera (6000 x 4000), for the preview after the last shot.
std::string simulatedShotPath(int k)
{
    return (kData / "home" / "tmp" / ("sim" + std::to_string(k) + ".jpg")).string();
}

void prepareSimulatedShots()
{
    for (int k = 1; k <= 4; ++k)
        if (!fs::exists(simulatedShotPath(k))) {
            std::cerr << "making " << simulatedShotPath(k) << "\n";
            std::ofstream(simulatedShotPath(k), std::ios::binary)
                << velano::eds::detail::makePhotoLikeJpeg(kShotWidth, kShotHeight, static_cast<unsigned>(k));
        }
}

// The box the booth's "TakePhoto" page shows a new shot in: 7/10 of a 1920 x 1080 window.
constexpr int kShotBoxWidth = 1344;
constexpr int kShotBoxHeight = 756;

// What the booth does as a shot arrives: the page's look at the shot is asked for first,
// then the composition's prefetch, so one decode serves both.
void shotArrives(const ComposeRequest &request, const std::string &shot)
{
    prefetchShotFitting(shot, kShotBoxWidth, kShotBoxHeight);
    prefetchComposition(request);
}

// The "TakePhoto" page's copy of the shot, made on a thread of its own.
void showShot(const std::string &shot)
{
    benchmark::DoNotOptimize(encodeJpeg(shotFitting(shot, kShotBoxWidth, kShotBoxHeight), 90).size());
}

// The booth's preview as the guest waits for it: the earlier shots were decoded (and
// shown) as they arrived, during the next countdown; the overlay was decoded for an
// earlier guest. Timed from the moment the last shot is saved: its decode, the page's
// look at it beside the composition (both on the machine's cores, as in the booth), and
// the whole composition, archive copy and "tmp/tmp.jpg" included.
void previewAfterLastShot(benchmark::State &state, int entry, int slots, int dpi)
{
    prepareSimulatedShots();
    clearDecodeCache();
    ComposeRequest r = request(entry, slots, dpi, 0);
    for (int k = 1; k <= slots; ++k)
        r.shots[k - 1] = simulatedShotPath(k);
    for (int k = 1; k < slots; ++k) {
        shotArrives(r, r.shots[k - 1]);
        showShot(r.shots[k - 1]);
    }
    Compose(r); // an earlier guest's preview: the overlay is decoded
    const fs::path last = simulatedShotPath(slots);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new file for the last shot each round, as the camera saves one.
        const fs::path fresh = kData / "home" / "tmp" / ("last" + std::to_string(round++ % 2) + ".jpg");
        fs::copy_file(last, fresh, fs::copy_options::overwrite_existing);
        r.shots[slots - 1] = fresh.string();
        state.ResumeTiming();
        shotArrives(r, fresh.string());
        std::thread look(showShot, fresh.string());
        benchmark::DoNotOptimize(Compose(r).page.width());
        look.join();
    }
    state.counters["dpi"] = dpi;
}

// The preview at "auto" on a 1920 x 1080 screen, as the demo composes it.
int autoDpi()
{
    return photoBoxDpi(152, 102, kReferenceScreen);
}

// The floor: decode each shot at the scale composition picks for its slot, encode a page.
void floorRun(benchmark::State &state, int entry, int slots, int dpi)
{
    const PatternEntry pattern = PatternEntry::load(kFrames, entry);
    const JpegInfo info = readJpegInfo(shotPath(1));
    Image page = Image::rgb(mmToPixelsTrunc(152, dpi), mmToPixelsTrunc(102, dpi));
    page.fill(200, 180, 160);
    for (auto _ : state) {
        for (int k = 1; k <= slots; ++k) {
            const SlotMm mm = pattern.slot(k);
            const Size cover =
                CoverSize(info.width, info.height, mmToPixelsRound(mm.w, dpi), mmToPixelsRound(mm.h, dpi));
            benchmark::DoNotOptimize(readJpeg(shotPath(k), cover.width, cover.height));
        }
        benchmark::DoNotOptimize(encodeJpeg(page, 95));
    }
}

void composeRun(benchmark::State &state, int entry, int slots, int dpi, int threads)
{
    const ComposeRequest r = request(entry, slots, dpi, threads);
    Compose(r); // the first run archives the shots
    for (auto _ : state) {
        // Every shot and the overlay decoded from their files, as in a program of its own.
        state.PauseTiming();
        clearDecodeCache();
        state.ResumeTiming();
        benchmark::DoNotOptimize(Compose(r).page.width());
    }
}

void BM_Floor_K4_Print(benchmark::State &s)
{
    floorRun(s, 1, 4, 300);
}
void BM_Floor_K1_Print(benchmark::State &s)
{
    floorRun(s, 2, 1, 300);
}
void BM_Floor_K4_Preview(benchmark::State &s)
{
    floorRun(s, 1, 4, 72);
}
void BM_Compose_K4_Print_1Thread(benchmark::State &s)
{
    composeRun(s, 1, 4, 300, 1);
}
void BM_Compose_K4_Print_2Threads(benchmark::State &s)
{
    composeRun(s, 1, 4, 300, 2);
}
void BM_Compose_K1_Print_1Thread(benchmark::State &s)
{
    composeRun(s, 2, 1, 300, 1);
}
void BM_Compose_K4_Preview_1Thread(benchmark::State &s)
{
    composeRun(s, 1, 4, 72, 1);
}

void BM_PreviewAfterLastShot_K4_Auto(benchmark::State &s)
{
    previewAfterLastShot(s, 1, 4, autoDpi());
}
void BM_PreviewAfterLastShot_K1_Auto(benchmark::State &s)
{
    previewAfterLastShot(s, 2, 1, autoDpi());
}
void BM_PreviewAfterLastShot_K4_72(benchmark::State &s)
{
    previewAfterLastShot(s, 1, 4, 72);
}

void BM_ChromaKey(benchmark::State &state)
{
    const Image photo = velano::bench::photoLike(1795, 1204, 7, kGrain);
    const ChromaKeyTuning tuning;
    for (auto _ : state)
        benchmark::DoNotOptimize(ChromaKeyToPng(photo, tuning).data());
    state.SetItemsProcessed(state.iterations() * photo.width() * photo.height());
}

// Peak resident memory of one print composition of four shots, in its own process.
void BM_PeakMemory_K4_Print(benchmark::State &state)
{
    long peakKb = 0;
    for (auto _ : state) {
        const pid_t pid = fork();
        if (pid == 0) {
            const std::string pattern = (kData / "home" / "FRAMES" / "thumb" / "img1.jpg").string();
            const std::string out = (kData / "home" / "tmp" / "peak.jpg").string();
            const std::string s1 = shotPath(1), s2 = shotPath(2), s3 = shotPath(3), s4 = shotPath(4);
            std::freopen("/dev/null", "w", stdout);
            execl(VELANO_TOOL, VELANO_TOOL, "compose", "--pattern", pattern.c_str(), "--shot", s1.c_str(), "--shot",
                  s2.c_str(), "--shot", s3.c_str(), "--shot", s4.c_str(), "--out", out.c_str(), nullptr);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("velano-tool compose failed");
        peakKb = usage.ru_maxrss;
    }
    state.counters["peak_MB"] = peakKb / 1024.0;
}

BENCHMARK(BM_Floor_K4_Print)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Compose_K4_Print_1Thread)->Unit(benchmark::kMillisecond)->UseRealTime();
// CPU time of both threads, not only of the calling one.
BENCHMARK(BM_Compose_K4_Print_2Threads)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Floor_K1_Print)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Compose_K1_Print_1Thread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Floor_K4_Preview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Compose_K4_Preview_1Thread)->Unit(benchmark::kMillisecond)->UseRealTime();
// CPU time of every thread: the last shot is decoded on a worker.
BENCHMARK(BM_PreviewAfterLastShot_K4_Auto)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PreviewAfterLastShot_K1_Auto)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PreviewAfterLastShot_K4_72)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_ChromaKey)->Unit(benchmark::kMillisecond); // items per second of CPU time: per core
BENCHMARK(BM_PeakMemory_K4_Print)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The machine may be shared: wall-clock times then include waiting for a core, so the
// CPU times are printed beside them (for two threads, the CPU time of both: only the
// wall-clock time shows what the second thread gains). Keeps the median of every benchmark to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const std::string name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            m_medians[name] = run.GetAdjustedRealTime();
            m_cpu[name] = run.GetAdjustedCPUTime();
            if (auto items = run.counters.find("items_per_second"); items != run.counters.end())
                m_rates[name] = items->second.value;
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char *compose, const char *floor) {
            if (m_medians.count(compose) && m_medians.count(floor))
                std::printf("%-30s wall %7.1f ms = %.2f x floor (%.1f ms) | cpu %7.1f ms = %.2f x floor (%.1f ms)\n",
                            compose, m_medians[compose], m_medians[compose] / m_medians[floor], m_medians[floor],
                            m_cpu[compose], m_cpu[compose] / m_cpu[floor], m_cpu[floor]);
        };
        std::printf("\nMedians as ratios to the floor measured in this run:\n");
        ratio("BM_Compose_K4_Print_1Thread", "BM_Floor_K4_Print");
        ratio("BM_Compose_K4_Print_2Threads", "BM_Floor_K4_Print");
        ratio("BM_Compose_K1_Print_1Thread", "BM_Floor_K1_Print");
        ratio("BM_Compose_K4_Preview_1Thread", "BM_Floor_K4_Preview");
        for (const char *preview :
             {"BM_PreviewAfterLastShot_K4_Auto", "BM_PreviewAfterLastShot_K1_Auto", "BM_PreviewAfterLastShot_K4_72"})
            if (m_medians.count(preview))
                std::printf("%-34s wall %6.1f ms after the last shot (goal: 60 ms) | cpu of all threads %6.1f ms\n",
                            preview, m_medians[preview], m_cpu[preview]);
        if (m_rates.count("BM_ChromaKey"))
            std::printf("%-30s %7.1f megapixels per second of CPU time (one thread)\n", "BM_ChromaKey",
                        m_rates["BM_ChromaKey"] / 1e6);
    }

private:
    std::map<std::string, double> m_medians;
    std::map<std::string, double> m_cpu;
    std::map<std::string, double> m_rates;
};

} // namespace

int main(int argc, char **argv)
{
    prepareInstallation();
    std::vector<char *> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).starts_with("--benchmark_repetitions");
    if (!given) {
        args.push_back(repetitions.data());
        args.push_back(aggregates.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
