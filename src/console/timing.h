// Sound and timing services on the clock-tick counter (about 18.2 ticks a second).
#pragma once

#include <cstdint>

namespace console {

// Waits for the next tick, then plays tune 1-10; any other n only waits.
void playTune(int16_t n);
// Waits until the tick counter has changed n times; n <= 0 returns at once.
void waitTicks(int16_t n);
// Calibration count for delayUnits.
int32_t loopsPerTick();
// Waits n units of about 1/44 of a tick each, given the loopsPerTick count.
void delayUnits(int16_t n, int32_t loops);
// The BIOS tick counter: ticks since midnight.
uint32_t tickCount();

}  // namespace console
