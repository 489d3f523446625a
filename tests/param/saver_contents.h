// The two contents that param_saver writes in turn.
#pragma once

constexpr int kOldSeed = 1111;
constexpr int kNewSeed = 2222;
