// A benchmark of work a user waits on, next to its floor: each iteration runs the work, then
// (untimed) the floor, and the benchmark prints the work's time over the floor's as x_floor
// (processor time) and x_floor_wall (wall time). Taking them in turn keeps the ratio meaningful
// when the machine's speed drifts.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace quindle::bench {

struct Moment {
    double cpu;
    double wall;

    static Moment Now() {
        timespec cpu{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        const auto wall = std::chrono::steady_clock::now().time_since_epoch();
        return {static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9,
                std::chrono::duration<double>(wall).count()};
    }
};

template <typename Work, typename Floor>
void RunAgainstFloor(benchmark::State& state, Work work, Floor floor) {
    double workCpu = 0, workWall = 0, floorCpu = 0, floorWall = 0;
    for (auto _ : state) {
        const Moment start = Moment::Now();
        work();
        const Moment worked = Moment::Now();
        state.PauseTiming();
        const Moment floorStart = Moment::Now();
        floor();
        const Moment floorEnd = Moment::Now();
        state.ResumeTiming();
        workCpu += worked.cpu - start.cpu;
        workWall += worked.wall - start.wall;
        floorCpu += floorEnd.cpu - floorStart.cpu;
        floorWall += floorEnd.wall - floorStart.wall;
    }
    if (floorCpu > 0) state.counters["x_floor"] = workCpu / floorCpu;
    if (floorWall > 0) state.counters["x_floor_wall"] = workWall / floorWall;
}

}  // namespace quindle::bench
