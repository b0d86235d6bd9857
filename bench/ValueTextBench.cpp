#include "ioctrl/ValueText.h"

#include <benchmark/benchmark.h>

namespace stelvane {
namespace {

// Writing a value text, as a numeric edit control does on every repaint.
void BM_ValueToStr(benchmark::State& State) {
  const auto Type = static_cast<TIODataType>(State.range(0));
  double Value = 0.7853981633974483;
  for (auto _ : State) {
    benchmark::DoNotOptimize(ValueToStr(Type, 3, "", Value));
    Value += 1e-9;
  }
}
BENCHMARK(BM_ValueToStr)->DenseRange(dtNumber, dtTimeSec);

// Reading typed texts of each kind back.
void BM_StrToValue(benchmark::State& State) {
  const char* const Texts[] = {"1234.567", "1.235e-4", "12.5%",
                               "45\xB0"
                               "30'45.25\"",
                               "1:02:03.4"};
  const std::string Text = Texts[State.range(0)];
  for (auto _ : State) {
    double Value = 0;
    benchmark::DoNotOptimize(StrToValue(Text, Value));
    benchmark::DoNotOptimize(Value);
  }
}
BENCHMARK(BM_StrToValue)->DenseRange(0, 4);

} // namespace
} // namespace stelvane
